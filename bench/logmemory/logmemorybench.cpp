// Memory of the logging pipeline when the queue brings large and hostile messages: 3 000 mutated
// context messages of up to 3 MiB (long strings, deep nesting, line breaks, wrong types, bodies
// over the 16 MiB cap) go through ServiceRabbit.onMessage with the real logger (buffer of 1 000
// events, file output off); the resident memory is printed after a warm-up and at the end,
// with the buffer's bytes.
//
//   logmemorybench [COUNT]      (3000 by default)

#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "IntakeTestSupport.h"
#include "app/services/intake/ServiceRabbit.h"
#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LoggerSetup.h"

using namespace intaketest;

namespace {

long rssKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

QByteArray mutated(const Json& base, const std::string& own, std::mt19937& random, int i) {
    Json context = base;
    context["terminalId"] = kPosTerminal;
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3u << 20)(random);
    switch (i % 6) {
        case 0:  // a long dish name
            context["order"]["orderItems"][0]["primary"]["name"] = std::string(size, 'x');
            break;
        case 1: {  // deep nesting where an object is expected
            std::string deep(std::min<std::size_t>(size / 2, 200000), '[');
            deep += std::string(deep.size(), ']');
            QByteArray body = bytes(task(own, context));
            body.replace("\"orderItems\":[",
                         QByteArray("\"x\":") + deep.c_str() + ",\"orderItems\":[");
            return body;
        }
        case 2:  // line breaks and control characters in a long text
            context["greetingText"] = std::string(size / 4, '\n') + std::string(size / 4, '\x1b');
            break;
        case 3:  // a wrong type deep inside, with a long text beside it
            context["order"]["number"] = std::string(size, '7');
            break;
        case 4:  // over the cap
            if (i % 60 == 4) return QByteArray((16 << 20) + 1, ' ');
            context["greetingText"] = std::string(size, 'g');
            break;
        default:  // many small strings
            for (std::size_t k = 0; k < size / 4096; ++k)
                context["greetingPromoImages"].push_back(std::string(4000, 'p'));
            break;
    }
    return bytes(task(own, context));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    std::ifstream in(VITREL_BENCH_CONTEXT);
    const Json base = Json::parse(in);

    IntakeEnvironment env({}, false);
    env.pair();
    support::logging::registerLogger(false);
    const auto buffer = ServiceRegistry::instance().get<support::logging::LimitedConsoleOutput>();
    const auto rabbit = env.get<app::services::ServiceRabbit>();
    std::mt19937 random(42);

    const long start = rssKiB();
    long warm = 0;
    for (int i = 0; i < count; ++i) {
        rabbit->onMessage(mutated(base, env.terminalId(), random, i));
        QCoreApplication::processEvents();
        if (i == 99) warm = rssKiB();
    }
    const long end = rssKiB();
    std::printf("messages: %d, dropped for size: %llu\n", count,
                static_cast<unsigned long long>(rabbit->oversizedDropped()));
    std::printf(
        "RSS at start: %ld KiB, after 100: %ld KiB, after %d: %ld KiB (%+ld KiB since the "
        "start)\n",
        start, warm, count, end, end - start);
    std::printf("log buffer: %zu events, %zu bytes\n", buffer->size(), buffer->bytes());
    return 0;
}

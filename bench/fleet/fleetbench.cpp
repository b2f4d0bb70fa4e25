// A fleet of displays on one broker: N display intakes in this process (the product's AMQP
// client, connection manager and message intake with its own terminal id, exchange and
// exclusive queue each; no screen), and one POS publisher per display in a child process.
//
//   steady:  every POS publishes one app context a second (a 200-line order for every tenth
//            display, a greeting for the others), spread evenly over the second; the latency
//            from the publish to the display's EventAppContextChanged (median, p99) and the
//            contexts that never arrived
//   restart: the broker is stopped and started again with scripts/broker.sh; the time from
//            the broker accepting connections again until every display is bound and has taken
//            a context published after that, the peak of the displays' connection attempts per
//            second while the broker accepts them, and whether the newest context of every POS
//            reached its display in the end
//   memory:  the resident size of this process (displays only: the POS side is the child) / N
//
//   fleetbench --displays N [--steady SECONDS] [--broker-dir FOLDER] [--deadline SECONDS]
//              [--attempt-interval MS]
//
// Without --broker-dir the restart is skipped. The broker account is read as BrokerDriver.h
// describes (VITREL_BENCH_AMQP_PORT and friends); the intake runs with the product's waits
// (--attempt-interval replaces the 1500 ms between the TCP attempts of one connect, to see what
// that spacing does to the fleet).
// The last line is
//   fleet N=… p99=… ms rebound_all=… s peak_attempts=…/s lost=… rss_per_display=… KiB
// The POS side is a separate process so that its connections cost neither the displays' event
// loop nor their memory; both processes stamp messages with the monotonic clock, which they
// share.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <amqp.h>
#include <amqp_framing.h>
#include <amqp_tcp_socket.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BrokerDriver.h"
#include "app/models/EventAppContextChanged.h"
#include "app/services/amqp/AmqpService.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "platform/PrivateData.h"
#include "support/amqp/AmqpClient.h"
#include "support/events/ToolsEventBus.h"
#include "support/secrets/SecretCipher.h"
#include "support/secrets/SecretProtector.h"

using namespace vitrel;
using namespace std::chrono_literals;
using app::services::AmqpService;
using app::services::ServiceAppContext;
using app::services::ServicePayloads;
using app::services::ServiceRabbit;
using app::services::ServiceTerminals;
using support::amqp::AmqpClient;
using support::format::Json;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}
double seconds(std::int64_t ns) {
    return double(ns) / 1e9;
}

struct Options {
    int displays = 100;
    int steadySeconds = 30;
    int deadlineSeconds = 120;
    int attemptIntervalMs = 1500;
    std::string brokerDir;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--displays")
            options.displays = std::max(1, std::stoi(value));
        else if (key == "--steady")
            options.steadySeconds = std::max(1, std::stoi(value));
        else if (key == "--deadline")
            options.deadlineSeconds = std::max(10, std::stoi(value));
        else if (key == "--broker-dir")
            options.brokerDir = value;
        else if (key == "--attempt-interval")
            options.attemptIntervalMs = std::stoi(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            std::exit(2);
        }
    }
    return options;
}

bool bigOrder(int index) {
    return index % 10 == 0;
}

// ---------------------------------------------------------------------------------------------
// The POS side (child process): plain librabbitmq, no Qt.

/// A message body with "@@G@@" (greeting), "@@T@@" (created at) placeholders, cut into pieces.
struct BodyTemplate {
    std::vector<std::string> pieces;  // text, placeholder, text, placeholder, ..., text

    explicit BodyTemplate(const std::string& text) {
        std::size_t from = 0;
        while (true) {
            const std::size_t at = text.find("@@", from);
            if (at == std::string::npos) break;
            pieces.push_back(text.substr(from, at - from));
            pieces.push_back(text.substr(at, 5));
            from = at + 5;
        }
        pieces.push_back(text.substr(from));
    }
    std::string fill(const std::string& greeting, const std::string& createdAt) const {
        std::string out;
        out.reserve(pieces[0].size() * 2 + 64);
        for (const std::string& piece : pieces) {
            if (piece == "@@G@@")
                out += greeting;
            else if (piece == "@@T@@")
                out += createdAt;
            else
                out += piece;
        }
        return out;
    }
};

std::string isoNowUtc() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return text;
}

struct Pos {
    std::string exchange;
    BodyTemplate body;
    amqp_connection_state_t conn = nullptr;
    bool channelOpen = false;
    std::int64_t seq = 0;        // last sequence number handed to the socket
    std::int64_t retryAtNs = 0;  // no connect before this
};

struct PosStats {
    std::int64_t published = 0;
    std::int64_t connects = 0;
    std::int64_t channelCloses = 0;
    std::int64_t drops = 0;
};

void drop(Pos& pos, PosStats& stats, std::mt19937& random) {
    if (pos.conn) {
        amqp_destroy_connection(pos.conn);
        pos.conn = nullptr;
        ++stats.drops;
    }
    pos.channelOpen = false;
    // The POS side retries about once a second, spread, so it is no herd of its own.
    pos.retryAtNs = nowNs() + 500'000'000 + std::int64_t(random() % 1000) * 1'000'000;
}

bool connectPos(Pos& pos, const app::models::RabbitMQConfig& account, PosStats& stats,
                std::mt19937& random) {
    pos.conn = amqp_new_connection();
    amqp_socket_t* socket = amqp_tcp_socket_new(pos.conn);
    timeval timeout{2, 0};
    amqp_set_handshake_timeout(pos.conn, &timeout);
    amqp_set_rpc_timeout(pos.conn, &timeout);
    if (!socket ||
        amqp_socket_open_noblock(socket, account.host().c_str(), std::stoi(account.port()),
                                 &timeout) != AMQP_STATUS_OK) {
        drop(pos, stats, random);
        return false;
    }
    const amqp_rpc_reply_t login =
        amqp_login(pos.conn, account.vhost().c_str(), 0, 131072, 0, AMQP_SASL_METHOD_PLAIN,
                   account.user().c_str(), account.password().c_str());
    if (login.reply_type != AMQP_RESPONSE_NORMAL) {
        drop(pos, stats, random);
        return false;
    }
    ++stats.connects;
    return true;
}

bool openChannel(Pos& pos, PosStats& stats, std::mt19937& random) {
    amqp_channel_open(pos.conn, 1);
    if (amqp_get_rpc_reply(pos.conn).reply_type != AMQP_RESPONSE_NORMAL) {
        drop(pos, stats, random);
        return false;
    }
    pos.channelOpen = true;
    return true;
}

/// Reads what the broker sent without waiting: a closed channel (missing exchange) is
/// acknowledged and reopened later, a closed or broken connection is dropped.
void drain(Pos& pos, PosStats& stats, std::mt19937& random) {
    while (pos.conn) {
        amqp_frame_t frame;
        timeval zero{0, 0};
        const int status = amqp_simple_wait_frame_noblock(pos.conn, &frame, &zero);
        if (status == AMQP_STATUS_TIMEOUT) break;
        if (status != AMQP_STATUS_OK) {
            drop(pos, stats, random);
            return;
        }
        if (frame.frame_type != AMQP_FRAME_METHOD) continue;
        if (frame.payload.method.id == AMQP_CHANNEL_CLOSE_METHOD) {
            amqp_channel_close_ok_t ok{};
            amqp_send_method(pos.conn, frame.channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
            pos.channelOpen = false;
            ++stats.channelCloses;
        } else if (frame.payload.method.id == AMQP_CONNECTION_CLOSE_METHOD) {
            amqp_connection_close_ok_t ok{};
            amqp_send_method(pos.conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
            drop(pos, stats, random);
            return;
        }
    }
    if (pos.conn) amqp_maybe_release_buffers(pos.conn);
}

void publish(Pos& pos, PosStats& stats, std::mt19937& random) {
    const std::int64_t seq = pos.seq + 1;
    const std::string greeting = std::to_string(seq) + ":" + std::to_string(nowNs());
    const std::string body = pos.body.fill(greeting, isoNowUtc());
    amqp_basic_properties_t properties{};
    properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
    properties.content_type = amqp_cstring_bytes("application/json");
    properties.delivery_mode = 1;
    const amqp_bytes_t name = amqp_cstring_bytes(pos.exchange.c_str());
    const amqp_bytes_t bytes{body.size(), const_cast<char*>(body.data())};
    if (amqp_basic_publish(pos.conn, 1, name, name, 0, 0, &properties, bytes) != AMQP_STATUS_OK) {
        drop(pos, stats, random);
        return;
    }
    pos.seq = seq;
    ++stats.published;
}

/// Publishes for every display once a second until "stop" arrives on `commands`, then writes
/// "last <index> <seq>" per display and a "pos ..." summary to `results`.
[[noreturn]] void runPosSide(const std::vector<std::string>& terminalIds, int commands,
                             int results) {
    const app::models::RabbitMQConfig account = bench::brokerAccount();
    const int count = int(terminalIds.size());
    std::mt19937 random(std::random_device{}());
    std::vector<Pos> fleet;
    fleet.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Json context = bigOrder(i) ? bench::orderContext(200) : intaketest::context("");
        context["terminalId"] = intaketest::kPosTerminal;
        context["greetingText"] = "@@G@@";
        Json body = intaketest::task(terminalIds[std::size_t(i)], context, "@@T@@");
        fleet.push_back(Pos{ServiceRabbit::exchangeName(terminalIds[std::size_t(i)]),
                            BodyTemplate(body.dump())});
    }
    // Wait for "go", then publish from a few threads (a slow login holds up only its slice)
    // until "stop" or the end of the pipe.
    char buffer[64];
    if (read(commands, buffer, 3) <= 0) _exit(1);
    const int threads = std::min(count, 16);
    std::vector<PosStats> stats(static_cast<std::size_t>(threads));
    std::atomic<bool> stop{false};
    const std::int64_t start = nowNs();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::mt19937 random(std::random_device{}());
            PosStats& own = stats[std::size_t(t)];
            for (std::int64_t round = 0; !stop; ++round) {
                // A slice held up (a slow login, a busy machine) skips the rounds it missed
                // instead of publishing them back to back.
                round = std::max(round, (nowNs() - start) / 1'000'000'000 - 1);
                for (int i = t; i < count && !stop; i += threads) {
                    const std::int64_t due =
                        start + round * 1'000'000'000 + std::int64_t(i) * 1'000'000'000 / count;
                    const std::int64_t wait = due - nowNs();
                    if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
                    Pos& pos = fleet[std::size_t(i)];
                    if (!pos.conn && nowNs() >= pos.retryAtNs)
                        connectPos(pos, account, own, random);
                    if (pos.conn) drain(pos, own, random);
                    if (pos.conn && !pos.channelOpen) openChannel(pos, own, random);
                    if (pos.conn && pos.channelOpen) publish(pos, own, random);
                }
            }
        });
    }
    while (read(commands, buffer, sizeof buffer) < 0 && errno == EINTR) {
    }
    stop = true;
    for (std::thread& worker : workers) worker.join();
    PosStats total;
    for (const PosStats& own : stats) {
        total.published += own.published;
        total.connects += own.connects;
        total.channelCloses += own.channelCloses;
        total.drops += own.drops;
    }
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "last " + std::to_string(i) + " " + std::to_string(fleet[std::size_t(i)].seq) + "\n";
    out += "pos side: published " + std::to_string(total.published) + ", connects " +
           std::to_string(total.connects) + ", channels closed by the broker " +
           std::to_string(total.channelCloses) + ", connections dropped " +
           std::to_string(total.drops) + "\n";
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n = write(results, out.data() + written, out.size() - written);
        if (n <= 0) break;
        written += std::size_t(n);
    }
    _exit(0);
}

// ---------------------------------------------------------------------------------------------
// The display side.

struct Display {
    int index = 0;
    std::string terminalId;
    std::shared_ptr<support::storage::ToolsStorage> storage;
    std::shared_ptr<ServicePayloads> payloads;
    std::shared_ptr<ServiceTerminals> terminals;
    std::shared_ptr<ServiceAppContext> context;
    std::shared_ptr<ServiceRabbit> rabbit;
    QPointer<AmqpService> hookedManager;
    QPointer<AmqpClient> hookedClient;
    std::int64_t lastSeq = 0;
    std::int64_t listenings = 0;
    std::int64_t listeningAfterNs = -1;  // first set-up after the broker answered again
    std::int64_t firstContextAfterNs = -1;
};

struct Fleet {
    std::vector<std::unique_ptr<Display>> displays;
    std::vector<double> steadyLatenciesMs;
    std::vector<std::int64_t> attemptsNs;
    std::int64_t steadyFromNs = std::numeric_limits<std::int64_t>::max();
    std::int64_t steadyToNs = std::numeric_limits<std::int64_t>::max();
    std::int64_t steadyLost = 0;
    std::int64_t answeredNs = -1;  // the broker accepts connections again
    std::int64_t lastEventNs = 0;
    std::int64_t lateDetections = 0;
    bool measuring = false;

    /// The display's context changed: record what arrived.
    void take(Display& d, std::int64_t arrivedNs) {
        const auto& context = d.context->context();
        if (!context || !context->greetingText()) return;
        const std::string& greeting = *context->greetingText();
        std::int64_t seq = 0;
        std::int64_t sentNs = 0;
        const char* begin = greeting.data();
        const char* end = begin + greeting.size();
        auto [colon, ec] = std::from_chars(begin, end, seq);
        if (ec != std::errc() || colon == end) return;
        std::from_chars(colon + 1, end, sentNs);
        if (seq == d.lastSeq) return;
        if (sentNs >= steadyFromNs && sentNs <= steadyToNs) {
            steadyLatenciesMs.push_back(double(arrivedNs - sentNs) / 1e6);
            if (d.lastSeq > 0 && seq > d.lastSeq + 1) steadyLost += seq - d.lastSeq - 1;
        }
        if (answeredNs >= 0 && sentNs >= answeredNs && d.firstContextAfterNs < 0)
            d.firstContextAfterNs = arrivedNs;
        d.lastSeq = seq;
    }

    /// Follows each display's current manager and client (they are replaced after a spent
    /// budget), to count connection attempts and to see deliveries.
    void hook() {
        for (auto& dp : displays) {
            Display& d = *dp;
            AmqpService* manager = d.rabbit->manager();
            if (!manager) continue;
            if (manager != d.hookedManager) {
                d.hookedManager = manager;
                QObject::connect(manager, &AmqpService::connectionAttempt, manager,
                                 [this](int) { attemptsNs.push_back(nowNs()); });
            }
            AmqpClient* client = manager->client();
            if (client && client != d.hookedClient) {
                d.hookedClient = client;
                // Connected after the intake's own slot: runs right after it took the message.
                QObject::connect(client, &AmqpClient::message, client,
                                 [this, &d](const QByteArray&) { take(d, lastEventNs); });
            }
        }
    }

    /// Catches what the hooks missed (a client replaced between two hook passes).
    void sweep() {
        const std::int64_t now = nowNs();
        for (auto& dp : displays) {
            const std::int64_t before = dp->lastSeq;
            take(*dp, now);
            if (dp->lastSeq != before) ++lateDetections;
        }
    }
};

void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}
void spinFor(std::chrono::milliseconds duration) {
    spinUntil([] { return false; }, duration);
}

/// Runs scripts/broker.sh with the event loop going; returns its exit code.
int brokerScript(const QString& command, const std::string& folder, const std::string& port) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VITREL_BROKER_AMQP_PORT", QString::fromStdString(port));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(VITREL_BROKER_SCRIPT), {command, QString::fromStdString(folder)});
    bool finished = false;
    QObject::connect(&process, &QProcess::finished, [&] { finished = true; });
    spinUntil([&] { return finished || process.state() == QProcess::NotRunning; }, 300s);
    return process.exitCode();
}

/// Polls the broker's port until a TCP connect succeeds (from its own thread).
class AnswerProbe {
public:
    AnswerProbe(const std::string& host, int port) {
        m_thread = std::thread([this, host, port] {
            while (!m_stop) {
                const int fd = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(std::uint16_t(port));
                inet_pton(AF_INET, host.c_str(), &address.sin_addr);
                const bool ok =
                    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                close(fd);
                if (ok) {
                    m_answeredNs = nowNs();
                    return;
                }
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~AnswerProbe() {
        m_stop = true;
        m_thread.join();
    }
    std::int64_t answeredNs() const { return m_answeredNs; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_answeredNs{-1};
    std::thread m_thread;
};

std::int64_t statusValue(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
    }
    return -1;
}

/// User + system CPU time of a process in seconds (from /proc).
double cpuSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

long brokerPid(const std::string& folder) {
    std::ifstream in(folder + "/rabbitmq.pid");
    long pid = -1;
    in >> pid;
    return pid;
}

std::size_t openFds() {
    return std::size_t(
        QDir("/proc/self/fd")
            .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::AllEntries)
            .size());
}

/// Per second from `fromUs` (wall clock, microseconds) until `toUs`: the connections the broker
/// accepted, from its log, that were not a POS connection (those send no connection name).
std::map<std::int64_t, int> brokerAccepts(const std::string& folder, std::int64_t fromUs,
                                          std::int64_t toUs) {
    std::map<std::int64_t, int> perSecond;
    const QStringList logs =
        QDir(QString::fromStdString(folder + "/log")).entryList({"*@localhost.log"}, QDir::Files);
    if (logs.isEmpty()) return perSecond;
    std::ifstream in(folder + "/log/" + logs.first().toStdString());
    std::map<std::string, std::int64_t> accepted;  // Erlang pid -> accepted at
    std::map<std::string, bool> named;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 40) continue;
        const QDateTime at = QDateTime::fromString(QString::fromStdString(line.substr(0, 19)),
                                                   "yyyy-MM-dd HH:mm:ss");
        if (!at.isValid()) continue;
        QDateTime utc = at;
        utc.setTimeSpec(Qt::UTC);
        const std::int64_t us = utc.toMSecsSinceEpoch() * 1000 + std::stoll(line.substr(20, 6));
        if (us < fromUs || us > toUs) continue;
        const std::size_t mark = line.find("accepting AMQP connection <");
        if (mark != std::string::npos) {
            const std::size_t begin = mark + 26;
            accepted[line.substr(begin, line.find('>', begin) - begin + 1)] = us;
            continue;
        }
        const std::size_t connection = line.find("] <");
        if (connection != std::string::npos && line.find("authenticated") != std::string::npos) {
            const std::size_t begin = connection + 2;
            const std::string pid = line.substr(begin, line.find('>', begin) - begin + 1);
            named[pid] = line.find("_vitrel-app)") != std::string::npos;
        }
    }
    for (const auto& [pid, us] : accepted) {
        const auto it = named.find(pid);
        if (it != named.end() && !it->second) continue;  // a POS connection
        ++perSecond[(us - fromUs) / 1'000'000];
    }
    return perSecond;
}

std::int64_t wallUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options options = parse(argc, argv);
    const int n = options.displays;
    const app::models::RabbitMQConfig account = bench::brokerAccount();

    // Terminal ids first, so the POS side can be forked before any thread exists.
    std::mt19937_64 random(std::random_device{}());
    std::vector<std::string> terminalIds;
    for (int i = 0; i < n; ++i) {
        char id[64];
        std::snprintf(id, sizeof id, "fleet-%05d-%016llx", i,
                      static_cast<unsigned long long>(random()));
        terminalIds.emplace_back(id);
    }
    int toPos[2];
    int fromPos[2];
    if (pipe(toPos) != 0 || pipe(fromPos) != 0) return 1;
    const pid_t posPid = fork();
    if (posPid < 0) return 1;
    if (posPid == 0) {
        close(toPos[1]);
        close(fromPos[0]);
        runPosSide(terminalIds, toPos[0], fromPos[1]);
    }
    close(toPos[0]);
    close(fromPos[1]);

    QCoreApplication application(argc, argv);
    // The shared services (preferences, secrets, event bus); each display gets its own
    // preferences folder, terminal id, pairing, context holder and intake below.
    intaketest::IntakeEnvironment shared({}, false);
    QTemporaryDir folders;
    const std::int64_t rssBaseKiB = statusValue("/proc/self/status", "VmRSS");

    Fleet fleet;
    auto subscription = shared.bus->subscribe<app::models::EventAppContextChanged>(
        [&fleet](const app::models::EventAppContextChanged&) { fleet.lastEventNs = nowNs(); });
    const Json pairing = {
        {"seconds_left", 540},
        {"payload",
         {{"connection",
           {{"terminal_id", intaketest::kPosTerminal}, {"component_name", "vitrel-plugin"}}},
          {"terminal_info",
           {{"terminal", {{"id", "t-1"}, {"name", "Касса 1"}}},
            {"terminal_group", {{"id", "g-1"}, {"name", "Зал"}}},
            {"restaurant",
             {{"name", "Пекарня"}, {"company_name", "ООО Пример"}, {"address", "ул. 1"}}}}}}}};
    auto config = shared.get<app::config::Config>();
    app::services::ServiceRabbitTimings timings;  // the product's waits
    timings.attemptInterval = std::chrono::milliseconds(options.attemptIntervalMs);
    for (int i = 0; i < n; ++i) {
        auto d = std::make_unique<Display>();
        d->index = i;
        d->terminalId = terminalIds[std::size_t(i)];
        const std::string folder = (folders.path() + "/d" + QString::number(i)).toStdString();
        std::filesystem::create_directories(folder);
        d->storage = std::make_shared<support::storage::ToolsStorage>(folder);
        d->storage->init();
        d->storage->putString(ServiceTerminals::kKeyTerminalId, d->terminalId);
        d->payloads = std::make_shared<ServicePayloads>(d->storage);
        d->payloads->init();
        d->payloads->setData(app::models::RootPayload::fromJson(pairing));
        d->terminals = std::make_shared<ServiceTerminals>(ServiceTerminals::Collaborators{
            .config = config,
            .storage = d->storage,
            .protector = std::make_shared<support::secrets::SecretProtector>(
                platform::userSecretCipher(folder)),
            .payloads = d->payloads,
            .device = nullptr,
            .client = nullptr,
            .contextReceiver = nullptr,
            .queueListener = {}});
        d->terminals->init();
        if (d->terminals->terminalId() != d->terminalId) {
            std::fprintf(stderr, "display %d: terminal id not taken\n", i);
            return 1;
        }
        d->context = std::make_shared<ServiceAppContext>(shared.bus);
        d->rabbit =
            std::make_shared<ServiceRabbit>(ServiceRabbit::Collaborators{.terminals = d->terminals,
                                                                         .payloads = d->payloads,
                                                                         .context = d->context,
                                                                         .now = {},
                                                                         .resubscribe = {},
                                                                         .brokerCaFile = {}},
                                            timings);
        Display* raw = d.get();
        QObject::connect(d->rabbit.get(), &ServiceRabbit::listening, [&fleet, raw] {
            ++raw->listenings;
            if (fleet.answeredNs >= 0 && raw->listeningAfterNs < 0) raw->listeningAfterNs = nowNs();
        });
        fleet.displays.push_back(std::move(d));
    }
    QTimer hookTimer;
    QObject::connect(&hookTimer, &QTimer::timeout, [&fleet] { fleet.hook(); });
    hookTimer.start(20);
    QTimer sweepTimer;
    QObject::connect(&sweepTimer, &QTimer::timeout, [&fleet] { fleet.sweep(); });
    sweepTimer.start(250);

    // Start listening: a till's display starts whenever the till does, so starts are spread
    // (50 a second) rather than measured as a herd.
    const std::int64_t startNs = nowNs();
    for (auto& d : fleet.displays) {
        d->rabbit->startListen(account);
        fleet.hook();
        if (d->index % 5 == 4) spinFor(100ms);
    }
    const auto allListening = [&fleet] {
        return std::all_of(fleet.displays.begin(), fleet.displays.end(),
                           [](const auto& d) { return d->listenings > 0; });
    };
    spinUntil(allListening, std::chrono::seconds(options.deadlineSeconds + n / 10));
    if (!allListening()) {
        std::fprintf(stderr, "not every display started listening\n");
        kill(posPid, SIGKILL);
        return 1;
    }
    std::printf("started %d displays in %.1f s\n", n, seconds(nowNs() - startNs));
    const std::int64_t rssIdleKiB = statusValue("/proc/self/status", "VmRSS");

    // Steady state.
    if (write(toPos[1], "go\n", 3) != 3) return 1;
    spinFor(5s);
    const long broker = options.brokerDir.empty() ? -1 : brokerPid(options.brokerDir);
    const double brokerCpuBefore = broker > 0 ? cpuSeconds(broker) : 0;
    const double posCpuBefore = cpuSeconds(posPid);
    const double ownCpuBefore = cpuSeconds(getpid());
    fleet.steadyFromNs = nowNs();
    spinFor(std::chrono::seconds(options.steadySeconds));
    fleet.steadyToNs = nowNs();
    const double window = seconds(fleet.steadyToNs - fleet.steadyFromNs);
    const double ownCpu = (cpuSeconds(getpid()) - ownCpuBefore) / window;
    const double posCpu = (cpuSeconds(posPid) - posCpuBefore) / window;
    const double brokerCpu = broker > 0 ? (cpuSeconds(broker) - brokerCpuBefore) / window : -1;
    spinFor(2s);
    std::vector<double> latencies = fleet.steadyLatenciesMs;
    std::sort(latencies.begin(), latencies.end());
    const double p50 = latencies.empty() ? -1 : bench::percentile(latencies, 0.50);
    const double p99 = latencies.empty() ? -1 : bench::percentile(latencies, 0.99);
    const double worst = latencies.empty() ? -1 : latencies.back();
    const std::int64_t rssKiB = statusValue("/proc/self/status", "VmRSS");
    const std::int64_t threads = statusValue("/proc/self/status", "Threads");
    std::printf(
        "steady: %zu contexts in %.0f s, median %.2f ms, p99 %.2f ms, max %.1f ms, lost %lld\n",
        latencies.size(), window, p50, p99, worst, static_cast<long long>(fleet.steadyLost));
    std::printf(
        "cpu (cores): displays %.2f, pos side %.2f, broker %.2f; broker rss %lld KiB\n", ownCpu,
        posCpu, brokerCpu,
        static_cast<long long>(
            broker > 0 ? statusValue("/proc/" + std::to_string(broker) + "/status", "VmRSS") : -1));
    std::printf(
        "process: rss %lld KiB (%lld before the displays, %lld listening idle), "
        "%lld threads, %zu fds\n",
        static_cast<long long>(rssKiB), static_cast<long long>(rssBaseKiB),
        static_cast<long long>(rssIdleKiB), static_cast<long long>(threads), openFds());

    // Broker restart.
    double reboundAll = -1;
    double boundAll = -1;
    double peakAttempts = 0;
    int notRebound = 0;
    if (!options.brokerDir.empty()) {
        fleet.attemptsNs.clear();
        const std::int64_t stopNs = nowNs();
        if (brokerScript("stop", options.brokerDir, account.port()) != 0)
            std::fprintf(stderr, "broker stop failed\n");
        const std::int64_t stoppedNs = nowNs();
        std::int64_t answeredNs = -1;
        std::int64_t answeredWallUs = -1;
        {
            AnswerProbe probe(account.host(), std::stoi(account.port()));
            QProcess starter;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("VITREL_BROKER_AMQP_PORT", QString::fromStdString(account.port()));
            starter.setProcessEnvironment(environment);
            starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            starter.start(QStringLiteral(VITREL_BROKER_SCRIPT),
                          {QStringLiteral("start"), QString::fromStdString(options.brokerDir)});
            spinUntil([&] { return probe.answeredNs() >= 0; }, 300s);
            answeredNs = probe.answeredNs();
            answeredWallUs = wallUs() - (nowNs() - answeredNs) / 1000;
            fleet.answeredNs = answeredNs;
            const auto allRebound = [&fleet] {
                return std::all_of(fleet.displays.begin(), fleet.displays.end(),
                                   [](const auto& d) { return d->firstContextAfterNs >= 0; });
            };
            spinUntil(allRebound, std::chrono::seconds(options.deadlineSeconds));
            spinUntil([&] { return starter.state() == QProcess::NotRunning; }, 120s);
        }
        std::int64_t lastRebound = answeredNs;
        std::int64_t lastBound = answeredNs;
        for (const auto& d : fleet.displays) {
            if (d->firstContextAfterNs < 0) ++notRebound;
            lastRebound = std::max(lastRebound, d->firstContextAfterNs);
            lastBound = std::max(lastBound, d->listeningAfterNs);
        }
        const long restarted = brokerPid(options.brokerDir);
        if (restarted > 0)
            std::printf("restart: the new broker used %.1f s of CPU from its start until now\n",
                        cpuSeconds(restarted));
        reboundAll = notRebound ? -1 : seconds(lastRebound - answeredNs);
        boundAll = seconds(lastBound - answeredNs);
        // Attempts per second: while the broker was away (refused at once) and once it accepts
        // them again, until the last display was back.
        std::map<std::int64_t, int> down;
        std::map<std::int64_t, int> up;
        for (std::int64_t at : fleet.attemptsNs) {
            if (answeredNs >= 0 && at >= answeredNs) {
                if (at <= lastRebound) ++up[(at - answeredNs) / 1'000'000'000];
            } else {
                ++down[(at - stopNs) / 1'000'000'000];
            }
        }
        int peakDown = 0;
        for (const auto& [second, count] : down) peakDown = std::max(peakDown, count);
        double peakSeen = 0;
        for (const auto& [second, count] : up) peakSeen = std::max<double>(peakSeen, count);
        // What the broker saw: its log's accepted connections, the POS side's left out.
        const std::map<std::int64_t, int> accepts =
            brokerAccepts(options.brokerDir, answeredWallUs - 1'000'000,
                          answeredWallUs + (lastRebound - answeredNs) / 1000);
        int acceptedTotal = 0;
        for (const auto& [second, count] : accepts) {
            peakAttempts = std::max<double>(peakAttempts, count);
            acceptedTotal += count;
        }
        // The log is written late under load and may miss connections; the displays' own count
        // is a lower bound. The figure is the larger of the two.
        peakAttempts = std::max(peakAttempts, peakSeen);
        std::printf(
            "restart: the broker accepted %d display connections from 1 s before it "
            "answered until the last display was back; per second:",
            acceptedTotal);
        for (const auto& [second, count] : accepts)
            std::printf(" %lld:%d", static_cast<long long>(second - 1), count);
        std::printf(
            "\nrestart: attempts the displays reported after the broker answered (a lower "
            "bound: a manager's first attempt can pass unseen): peak %.0f/s\n",
            peakSeen);
        std::printf(
            "restart: stop took %.1f s, broker answered %.1f s after the stop; "
            "attempts while away %zu (peak %d/s, refused), after it answered %d "
            "(peak %.0f/s)\n",
            seconds(stoppedNs - stopNs), seconds(answeredNs - stopNs),
            fleet.attemptsNs.size() - std::size_t([&] {
                int total = 0;
                for (const auto& [s, c] : up) total += c;
                return total;
            }()),
            peakDown,
            [&] {
                int total = 0;
                for (const auto& [s, c] : up) total += c;
                return total;
            }(),
            peakAttempts);
        std::printf("restart: attempts per second after the broker answered:");
        for (const auto& [second, count] : up)
            std::printf(" %lld:%d", static_cast<long long>(second), count);
        std::printf(
            "\nrestart: all bound %.1f s, all took a new context %.1f s after the broker "
            "answered; %d never did\n",
            boundAll, reboundAll, notRebound);
    }

    // The newest context of every POS must reach its display.
    if (write(toPos[1], "stop\n", 5) != 5) return 1;
    std::string results;
    char buffer[65536];
    while (true) {
        const ssize_t got = read(fromPos[0], buffer, sizeof buffer);
        if (got <= 0) break;
        results.append(buffer, std::size_t(got));
    }
    waitpid(posPid, nullptr, 0);
    std::vector<std::int64_t> newest(std::size_t(n), 0);
    std::istringstream lines(results);
    std::string line;
    std::string posSummary;
    while (std::getline(lines, line)) {
        if (line.rfind("last ", 0) == 0) {
            std::istringstream fields(line.substr(5));
            int index = 0;
            std::int64_t seq = 0;
            fields >> index >> seq;
            if (index >= 0 && index < n) newest[std::size_t(index)] = seq;
        } else {
            posSummary = line;
        }
    }
    const auto newestArrived = [&] {
        for (const auto& d : fleet.displays)
            if (d->lastSeq < newest[std::size_t(d->index)]) return false;
        return true;
    };
    // A loaded machine delays deliveries by seconds: give them time before calling one lost.
    spinUntil(newestArrived, 30s);
    int missingNewest = 0;
    for (const auto& d : fleet.displays)
        if (d->lastSeq < newest[std::size_t(d->index)]) ++missingNewest;
    std::printf("%s\nnewest context missing on %d displays; late detections %lld\n",
                posSummary.c_str(), missingNewest, static_cast<long long>(fleet.lateDetections));

    const std::int64_t lost = fleet.steadyLost + missingNewest;
    std::printf("memory: %.0f KiB per display over the process before the displays\n",
                double(rssKiB - rssBaseKiB) / n);
    std::printf(
        "fleet N=%d p99=%.1f ms rebound_all=%.1f s peak_attempts=%.0f/s lost=%lld "
        "rss_per_display=%.0f KiB\n",
        n, p99, reboundAll, peakAttempts, static_cast<long long>(lost), double(rssKiB) / n);
    std::fflush(stdout);
    // Hundreds of clients closing one by one would only add minutes; the broker drops their
    // connections and exclusive queues when the process ends.
    std::_Exit(0);
}

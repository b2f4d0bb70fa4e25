// pos-sim: the customer display's outside world in one program, for the demo and for
// end-to-end tests. See README.md beside this file.

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "pos-sim/PosSim.h"

int main(int argc, char* argv[]) {
    // Pictures are drawn off screen; no display server is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pos-sim"));

    vitrel::tools::possim::SimSettings settings;
    if (const auto error = settings.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "pos-sim: %s\n", qPrintable(*error));
        return 2;
    }
    vitrel::tools::possim::PosSim sim(settings);
    if (const auto error = sim.start()) {
        std::fprintf(stderr, "pos-sim: %s\n", qPrintable(*error));
        return 1;
    }
    // Scripts and tests read the port from this line.
    std::printf("pos-sim listening on http://127.0.0.1:%u\n", unsigned(sim.port()));
    std::fflush(stdout);
    return app.exec();
}

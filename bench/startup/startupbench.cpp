// Start-up of the display: process start to the first frame shown, and the memory then.
//
//   startupbench [--runs N] [--display PATH] [--config FILE | --no-config] [--warm]
//                [--bare PATH | --no-bare]
//
// Each run starts vitrel-display offscreen with --exit-after-first-frame and a data folder of
// its own (a fresh, empty one per run; with --warm one folder kept across runs, so that every
// run but the first finds its preferences and caches). The time is taken from just before the
// process is started to the moment its "first frame shown after" line arrives; the display's
// own figure (from entering main) is printed beside it. The resident memory is read from
// /proc/<pid>/status when the line arrives; the peak resident memory of the whole run comes
// from the exit status. Medians are printed at the end. The default configuration is the
// demo's (tools/pos-sim/display-config.json); no backend needs to run, the display quits
// before its first request could be answered.
//
// Each run also starts the bare Qt Quick program (barequick: a similar static two-panel scene,
// no services) the same way; the ratio of the two medians is the display's start-up cost over
// what Qt Quick itself needs for such a picture on this machine.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int runs = 15;
    std::string display = VITREL_DISPLAY;
    std::optional<std::string> config = std::string(VITREL_DEMO_CONFIG);
    bool warm = false;
    std::optional<std::string> bare = std::string(VITREL_BARE_QUICK);
};

struct Sample {
    double firstFrameMs = 0;      // process start to the line, measured here
    double inProcessMs = 0;       // the display's own figure, from entering main
    std::optional<double> rssMb;  // resident memory when the line arrived
    double peakRssMb = 0;         // peak resident memory of the run
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "startupbench: %s\n", message.c_str());
    std::exit(1);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + arg);
            return argv[++i];
        };
        if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--display")
            options.display = value();
        else if (arg == "--config")
            options.config = value();
        else if (arg == "--no-config")
            options.config.reset();
        else if (arg == "--warm")
            options.warm = true;
        else if (arg == "--bare")
            options.bare = value();
        else if (arg == "--no-bare")
            options.bare.reset();
        else
            fail("unknown argument " + arg);
    }
    return options;
}

std::optional<double> residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return std::nullopt;
}

std::filesystem::path makeDataFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vitrel-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("cannot create a temporary folder");
    return pattern;
}

Sample runOnce(const Options& options, const std::filesystem::path& dataFolder, bool bare = false) {
    int out[2];
    if (pipe(out) != 0) fail("pipe failed");
    const std::string logPath = (dataFolder / "startupbench-stderr.txt").string();

    std::vector<std::string> args = {options.display, "--data-dir", dataFolder.string(),
                                     "--exit-after-first-frame"};
    if (options.config) {
        args.push_back("--config");
        args.push_back(*options.config);
    }
    if (bare) args = {*options.bare};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int err = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);

    Sample sample;
    std::string text;
    bool seen = false;
    const auto deadline = started + std::chrono::seconds(30);
    while (!seen) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[512];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        const auto at = text.find("first frame shown after ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            sample.firstFrameMs =
                std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            sample.rssMb = residentMb(pid);
            sample.inProcessMs =
                std::atof(text.c_str() + at + std::strlen("first frame shown after "));
            seen = true;
            if (!bare && text.find("shell/AppRoot.qml", at) == std::string::npos)
                fail("the display showed its start-up failure window; see " + logPath);
        }
    }
    close(out[0]);
    if (!seen) kill(pid, SIGKILL);

    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!seen) fail("no first frame within 30 s; the display's messages are in " + logPath);
    sample.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    if (access(options.display.c_str(), X_OK) != 0)
        fail("no display program at " + options.display);

    std::printf("display: %s\nconfig:  %s\ndata:    %s\n", options.display.c_str(),
                options.config ? options.config->c_str() : "(none)",
                options.warm ? "one folder kept across runs" : "a fresh folder per run");
    std::optional<std::filesystem::path> shared;
    if (options.warm) shared = makeDataFolder();

    if (options.bare && access(options.bare->c_str(), X_OK) != 0)
        fail("no program at " + *options.bare);
    std::vector<double> firstFrame, inProcess, rss, peak, bareFrame;
    for (int run = 1; run <= options.runs; ++run) {
        const auto folder = shared ? *shared : makeDataFolder();
        const Sample s = runOnce(options, folder);
        if (!shared) std::filesystem::remove_all(folder);
        std::printf(
            "run %2d: first frame %7.1f ms (in process %5.0f ms), RSS %s MB, peak %.1f MB\n", run,
            s.firstFrameMs, s.inProcessMs,
            s.rssMb ? std::to_string(*s.rssMb).substr(0, 5).c_str() : "  -  ", s.peakRssMb);
        if (options.bare) {
            const auto folder = makeDataFolder();
            const Sample b = runOnce(options, folder, true);
            std::filesystem::remove_all(folder);
            std::printf("        bare Qt Quick scene: first frame %7.1f ms\n", b.firstFrameMs);
            bareFrame.push_back(b.firstFrameMs);
        }
        firstFrame.push_back(s.firstFrameMs);
        inProcess.push_back(s.inProcessMs);
        if (s.rssMb) rss.push_back(*s.rssMb);
        peak.push_back(s.peakRssMb);
    }
    if (shared) std::filesystem::remove_all(*shared);

    std::printf(
        "\nmedian of %d runs: process start to first frame %.1f ms (target < 400), "
        "in process %.0f ms\n",
        options.runs, median(firstFrame), median(inProcess));
    if (!bareFrame.empty())
        std::printf(
            "median of %d runs: bare Qt Quick scene %.1f ms; display / bare = %.2f "
            "(target <= 1.5)\n",
            options.runs, median(bareFrame), median(firstFrame) / median(bareFrame));
    if (!rss.empty())
        std::printf(
            "median RSS after the first frame %.1f MB over %zu runs (target < 120), "
            "median peak %.1f MB\n",
            median(rss), rss.size(), median(peak));
    else
        std::printf("median peak RSS %.1f MB (target < 120)\n", median(peak));
    return 0;
}

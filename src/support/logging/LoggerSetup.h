#pragma once
// Building and rebuilding the application's logger, and the process-wide settings it reads.

#include <filesystem>
#include <optional>
#include <string_view>

#include "support/logging/Log.h"

#include "support/logging/LimitedFileOutput.h"

namespace vitrel::support::logging {

/// The application data folder; the log file is "app_logs.txt" directly in it. Set at start-up.
void setDataFolder(std::filesystem::path folder);
std::filesystem::path dataFolder();
/// dataFolder() / "app_logs.txt".
std::filesystem::path logFilePath();

/// When on, printed lines are also written to standard error (the --log-stderr option), from
/// the mirror level up.
void setStderrMirror(bool on);
bool stderrMirror();
/// The lowest level the mirror writes (the --log-level option); info unless set.
void setStderrLevel(Level level);
Level stderrLevel();
/// The lowest level written to standard error now: error without the mirror; with it the mirror
/// level, lowered to debug while the file output is switched on (the debug screen's switch).
Level stderrThreshold();
/// The level named by "trace", "debug", "info", "warning" or "error" (any case).
std::optional<Level> levelFromName(std::string_view name);

/// Registers the logger in the service registry: filter LogFilterAll, printer SupportPrinter and,
/// as outputs, the in-memory buffer LimitedConsoleOutput followed, when `fileOn`, by
/// LimitedFileOutput with `settings`. A registered buffer is kept with its lines; a registered
/// logger and file output are replaced (the file output is removed when `fileOn` is false). All
/// three are registered lazily.
void registerLogger(bool fileOn, FileOutputSettings settings = {});

/// Switches the file output on or off. Nothing happens when that state is already in force.
/// Otherwise the logger is rebuilt at once (keeping the file output's settings and the buffer
/// with its events); switched on, the file first receives the buffered events as they were
/// printed, with the times they happened, so that it holds the whole session once.
void updateLogger(bool fileOn);

}  // namespace vitrel::support::logging

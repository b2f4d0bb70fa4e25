#pragma once
// Building and rebuilding the application's logger, and the process-wide settings it reads.

#include <filesystem>

#include "support/logging/LimitedFileOutput.h"

namespace vitrel::support::logging {

/// The application data folder; the log file is "app_logs.txt" directly in it. Set at start-up.
void setDataFolder(std::filesystem::path folder);
std::filesystem::path dataFolder();
/// dataFolder() / "app_logs.txt".
std::filesystem::path logFilePath();

/// When on, every printed line is also written to standard error (the --log-stderr option).
void setStderrMirror(bool on);
bool stderrMirror();

/// Registers the logger in the service registry: filter LogFilterAll, printer SupportPrinter and,
/// as outputs, the in-memory buffer LimitedConsoleOutput followed, when `fileOn`, by
/// LimitedFileOutput with `settings`. A registered buffer is kept with its lines; a registered
/// logger and file output are replaced (the file output is removed when `fileOn` is false). All
/// three are registered lazily.
void registerLogger(bool fileOn, FileOutputSettings settings = {});

/// Switches the file output on or off. Nothing happens when that state is already in force.
/// Otherwise the logger is rebuilt at once (keeping the file output's settings) and the lines of
/// the old buffer are logged again at info level, 10 ms apart, on the event loop, so that the new
/// buffer and the file also hold them. Returns at once.
void updateLogger(bool fileOn);

}  // namespace vitrel::support::logging

#pragma once
// The display's files are its user's alone: the data folder holds the pairing, the guests'
// orders in the log file and the exports.

namespace vitrel::platform::posix {

/// Files and folders the process creates from now on are readable and writable by its user only
/// (0600 and 0700: the file mode creation mask 077).
void restrictNewFiles();

}  // namespace vitrel::platform::posix

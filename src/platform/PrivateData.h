#pragma once
// What the operating system does for the display's private data: the data folder holds the
// pairing, the guests' orders in the log file and the exports, and is its user's alone. Each
// platform folder implements these; the start-up hands them to the pieces that need them.

#include <filesystem>
#include <memory>

namespace vitrel::support::secrets {
class SecretCipher;
}

namespace vitrel::platform {

/// Files and folders the process creates from now on are readable and writable by its user only
/// (POSIX: 0600 and 0700, the file mode creation mask 077; Windows: the user profile's rules).
void restrictNewFiles();

/// The folder becomes 0700 and everything in it, at any depth, 0700 (folders) or 0600 (files);
/// symbolic links are left as they are. Gives how many entries were changed (0 when all were
/// private already, and always on Windows, where the user profile's access rules protect it).
/// Entries that cannot be changed are skipped.
int tightenPrivateFolder(const std::filesystem::path& folder);

/// Makes a rename inside the folder durable (POSIX); Windows commits renames with the file.
void syncFolder(const std::filesystem::path& folder);

/// The cipher that protects this user's secrets at rest. Windows: DPAPI for the current user;
/// elsewhere: libsodium secretbox with the key file "secret.key" (mode 0600) in `dataFolder`.
std::unique_ptr<support::secrets::SecretCipher> userSecretCipher(
    const std::filesystem::path& dataFolder);

}  // namespace vitrel::platform

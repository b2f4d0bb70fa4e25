/*
 * Keeps what the process stores on a POSIX system to its user. A creation mask covers files to
 * come, while a walk from the folder downwards narrows the modes of those that exist. Renames are
 * made durable by syncing the directory that holds them, and the cipher handed out keeps its key
 * file in the data folder.
 */
#include "platform/PrivateData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/SodiumSecretCipher.h"

namespace vitrel::platform {

namespace fs = std::filesystem;

namespace {

// True when the entry's mode was changed.
bool tighten(const fs::path& path, bool folder) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || fs::is_symlink(status)) return false;
    const fs::perms wanted =
        folder ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms current = status.permissions();
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    // A file at 0600 or 0700 passes as it is; one at 0644 has group and other bits, and a folder
    // at 0500 lacks the owner's write bit, so both go on.
    if ((current & others) == fs::perms::none && (current & wanted) == wanted) return false;
    // Owner bits beyond the wanted ones stay: a file at 0755 becomes 0700, not 0600.
    fs::permissions(path, (current & fs::perms::owner_all) | wanted, fs::perm_options::replace, ec);
    return !ec;
}

}  // namespace

void restrictNewFiles() {
    ::umask(S_IRWXG | S_IRWXO);
}

int tightenPrivateFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    // The folder goes first, since the walk below needs the owner's read and search bits on it.
    int changed = tighten(folder, true) ? 1 : 0;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const bool isFolder = it->is_directory(ec) && !it->is_symlink(ec);
        if (tighten(it->path(), isFolder)) ++changed;
    }
    return changed;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::unique_ptr<support::secrets::SecretCipher> userSecretCipher(const fs::path& dataFolder) {
    return std::make_unique<posix::SodiumSecretCipher>(dataFolder /
                                                       posix::SodiumSecretCipher::kKeyFileName);
}

}  // namespace vitrel::platform

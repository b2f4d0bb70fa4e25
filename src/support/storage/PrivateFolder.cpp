/*
 * Takes group and other access away from a folder tree, entry by entry, and counts the entries
 * whose mode really changed.
 */
#include "support/storage/PrivateFolder.h"

namespace vitrel::support::storage {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// True when the entry's mode was changed.
bool tighten(const fs::path& path, bool folder) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    // The status is that of the link itself, while fs::permissions() would follow it and change a
    // target that may lie outside the folder.
    if (ec || fs::is_symlink(status)) return false;
    const fs::perms wanted =
        folder ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms current = status.permissions();
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    if ((current & others) == fs::perms::none && (current & wanted) == wanted) return false;
    // The owner's existing bits survive: a file at 0644 becomes 0600, one at 0755 becomes 0700.
    fs::permissions(path, (current & fs::perms::owner_all) | wanted, fs::perm_options::replace, ec);
    return !ec;
}
#endif

}  // namespace

int tightenPrivateFolder(const fs::path& folder) {
#ifdef _WIN32
    (void)folder;
    return 0;
#else
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    int changed = tighten(folder, true) ? 1 : 0;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const bool isFolder = it->is_directory(ec) && !it->is_symlink(ec);
        // A subfolder gets its owner bits before increment() descends into it.
        if (tighten(it->path(), isFolder)) ++changed;
    }
    return changed;
#endif
}

}  // namespace vitrel::support::storage

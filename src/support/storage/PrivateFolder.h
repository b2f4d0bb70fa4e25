#pragma once
// Tightening a data folder made by an earlier version (0755, files 0644) to its user alone.

#include <filesystem>

namespace vitrel::support::storage {

/// The folder becomes 0700 and everything in it, at any depth, 0700 (folders) or 0600 (files);
/// symbolic links are left as they are. Gives how many entries were changed (0 when all were
/// private already, and always on Windows, where the user profile's access rules protect it).
/// Entries that cannot be changed are skipped.
int tightenPrivateFolder(const std::filesystem::path& folder);

}  // namespace vitrel::support::storage

#pragma once
// The names of folders looked up without regard to case, kept while the kernel reports every
// change to them (inotify), so that filling a folder with new names lists it once instead of at
// every name, and a name anyone makes there is never missed: each look-up first takes in the
// changes reported since the last. Only folders of local file systems are kept so, a bounded
// number of them.

#include <filesystem>
#include <optional>
#include <string>

// The first entry in byte order of folder whose folded name (FoldedCodePoints) is folded, or
// none: true with found set. False when the folder cannot be kept so (another kind of file
// system, no watch to be had, a folder that does not read): the caller lists it itself.
bool FindInWatchedFolder(const std::filesystem::path& folder, const std::u32string& folded,
                         std::optional<std::string>& found);

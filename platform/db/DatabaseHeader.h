#pragma once
// The header pages of a database file (on-disk structure 12), read before the engine opens it.
// A database may be several files: its header names the next one by its path, and the engine
// opens that file read-write at the attach, takes pages from it and writes pages into it,
// whatever the file is. The header's chain of pages is walked as the engine walks it.

#include <filesystem>
#include <string>

// The first continuation file that file's header pages name, as they spell it; empty when
// they name none, or when file holds no header that can be read (the engine's attach gives
// its own error then).
std::string ContinuationFileOf(const std::filesystem::path& file);

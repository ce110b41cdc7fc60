#pragma once
// A database is opened only when it is one file. A continuation named in its header, or a
// shadow, is a file the engine opens at the attach and writes, chosen by whoever made the
// database: another database of the user's would be overwritten, and a short file keeps the
// engine reading it for ever. The header shows a continuation before the engine opens the
// file; shadows are listed only in the database's RDB$FILES, read at the attach before any
// write.

#include <filesystem>

namespace Firebird {
class IAttachment;
}  // namespace Firebird

// Raises EFDDatabaseFilesError naming the continuation file that file's header names.
void CheckNoContinuationFile(const std::filesystem::path& file);
// Raises EFDDatabaseFilesError naming the first shadow or further file that the database
// attached from file lists in RDB$FILES.
void CheckNoFurtherFiles(Firebird::IAttachment* attachment, const std::filesystem::path& file);

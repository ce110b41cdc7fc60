#pragma once
// What the source files of TaaCDMData share beyond the class's header: the names of the
// check-out marker and of the folder copied file by file, and two readings of the entries below
// a folder.

#include <filesystem>
#include <system_error>

#include "platform/rtl/Types.h"
#include "platform/win/PathMap.h"

// The check-out marker, in Trn from the check-out until a check-in has stored the data (and in
// Org while a check-in replaces it).
inline const String kMarker = u"ssAbort.ini";
// The folder directly below Trn and Org that is copied file by file, not archived.
inline const String kNormal = u"_Normal";

// The folder below root that path names, from its "\" on; empty for root itself.
inline String RelativeBelow(const String& root, const String& path) {
  return path.size() > root.size() ? path.substr(root.size()) : String();
}

// Whether the entry behind a search record is a file or a folder as Windows knows them: a
// named pipe, a socket or a device made from Linux is neither, and an open of it could wait for
// ever. A link counts as what it leads to; one that leads nowhere is left to the archiver.
inline bool IsFileOrFolder(const String& path) {
  std::error_code error;
  const auto status = std::filesystem::status(MapWindowsPath(path).Path, error);
  return error || std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status);
}

#pragma once
// LHA archives as lists of members. Reading goes through liblhasa (headers of levels 0 to 3,
// every method it decodes); member names are taken from the raw header bytes, so that a
// code-page-932 name whose trail byte is 0x5C ("\") stays one name. Writing is ours: level-2
// headers, OS id "M", methods -lh5- (or -lh0- where packing does not pay), CRC-16 of data and
// header, names in code page 932. A written archive goes to a temporary file beside it, which
// replaces the archive only when everything was written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/win/FileTime.h"

struct TLhaMember {
  std::string Name;    // code page 932, folders separated by "\"; a folder entry ends without "\"
  std::string Method;  // "-lh5-", "-lh0-", "-lhd-" for a folder entry, ...
  std::uint64_t Length = 0;
  std::uint64_t PackedLength = 0;
  std::uint64_t PackedOffset = 0;  // where the packed data lies in the archive file
  std::uint16_t Crc = 0;
  Cardinal Attributes = 0x20;      // DOS attribute bits
  std::int64_t UnixTime = 0;       // last write, seconds since 1970 (UTC)
  std::vector<std::uint8_t> Packed;  // for a member to write: its packed data

  bool IsFolder() const { return Method == "-lhd-"; }
};

// Member times (seconds since 1970, UTC) and file times.
TFileTime LhaFileTime(std::int64_t unixTime);
std::int64_t LhaUnixTime(TFileTime fileTime);

// The members of an archive (a Windows path); none when the file is missing, unreadable or not
// a sound sequence of headers (each header whole, its data inside the file, then the end).
std::optional<std::vector<TLhaMember>> ReadLhaMembers(const String& archive);

// Decodes the members in turn (folder entries with no data), calling visit(index, member,
// data) with data checked against the member's CRC; a member that fails to decode, or a visit
// that answers false, ends it with false.
bool ForEachLhaMemberData(const String& archive,
                          const std::function<bool(std::size_t, const TLhaMember&, const std::vector<std::uint8_t>&)>& visit);

// The packed bytes of a member of an archive read earlier.
bool ReadPackedData(const String& archive, TLhaMember& member);

// A member for data: packed with -lh5-, or stored when that does not make it smaller.
TLhaMember PackLhaMember(std::string name, const std::vector<std::uint8_t>& data, Cardinal attributes,
                         std::int64_t unixTime);

// Writes the members (each with Packed filled) as the archive; false (the archive unchanged)
// when anything fails.
bool WriteLhaArchive(const String& archive, const std::vector<TLhaMember>& members);

#pragma once
// LHA archives as lists of members. Reading goes through liblhasa (headers of levels 0 to 3,
// every method it decodes), in pieces: no buffer is ever sized by what a header claims.
// Member names are taken from the raw header bytes, so that a code-page-932 name whose trail
// byte is 0x5C ("\") stays one name; the level-0 folder and link entries that liblhasa does
// not read (a name without a closing "/", or "name|target") are read here, and so are the
// 64-bit sizes of levels 1 to 3 where they go beyond 32 bits (liblhasa would take their low
// halves): such a member is decoded by its full length. Writing is ours: level-2 headers, OS
// id "M", methods -lh5- (or -lh0- where packing does not pay) and -lhd- for folders and links
// (a link as "name|target" with a Unix link mode, as LHA programs for Unix write it), CRC-16 of
// data and header, names in code page 932; files of at most 4 GiB - 1 are packed, larger
// members are only carried over from another archive. An archive is written member by member
// to a temporary file beside it, which replaces the archive only when everything was written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/win/FileTime.h"

class TFolderBeneath;

class TWinFile;

struct TLhaMember {
  std::string Name;    // code page 932, folders separated by "\"; a folder entry ends without "\"
  std::string Method;  // "-lh5-", "-lh0-", "-lhd-" for a folder entry, ...
  std::uint64_t Length = 0;
  std::uint64_t PackedLength = 0;
  std::uint64_t PackedOffset = 0;  // where the packed data lies in the archive file
  std::uint16_t Crc = 0;
  Cardinal Attributes = 0x20;      // DOS attribute bits
  std::int64_t UnixTime = 0;       // last write, seconds since 1970 (UTC)
  bool Link = false;               // a symbolic link (Name without its target)
  std::string LinkTarget;          // a link's target, as the archive gives it
  std::vector<std::uint8_t> Packed;  // for a member packed in memory: its packed data

  bool IsFolder() const { return Method == "-lhd-" && !Link; }
};

constexpr std::uint64_t LhaMaxLength = 0xFFFFFFFFu;

// Member times (seconds since 1970, UTC) and file times.
TFileTime LhaFileTime(std::int64_t unixTime);
std::int64_t LhaUnixTime(TFileTime fileTime);

// The members of an archive (a Windows path); none when the file is missing, unreadable or not
// a sound sequence of headers (each header whole, its data inside the file, then the end).
std::optional<std::vector<TLhaMember>> ReadLhaMembers(const String& archive);

// The data of the member being visited, decoded as it is read.
class TLhaMemberData {
 public:
  using TDecode = std::function<std::size_t(std::uint8_t* buffer, std::size_t size)>;
  TLhaMemberData(TDecode decode, const TLhaMember& member);

  // Up to size bytes; 0 at the end of the data, or where it no longer decodes.
  std::size_t Read(std::uint8_t* buffer, std::size_t size);
  // Whether all of the member's data was read and matched its CRC.
  bool Whole() const;
  // Reads the rest; Whole.
  bool ReadRest();

 private:
  TDecode FDecode;
  std::uint64_t FLength;
  std::uint16_t FExpected;
  std::uint64_t FDone = 0;
  std::uint16_t FCrc = 0;
};

// Visits the members in turn, calling visit(index, member, data); the visit may read the data
// or leave it. False when the headers are not sound or a visit answers false.
bool ForEachLhaMember(const String& archive,
                      const std::function<bool(std::size_t, const TLhaMember&, TLhaMemberData&)>& visit);

// A file written under a temporary name beside its target ("<target>.<process id>-<random>.tmp",
// made anew and never through a link, so that nobody can have laid a file of theirs in its
// way), which replaces the target only on Commit; otherwise the temporary file is removed.
class TLhaOutputFile {
 public:
  explicit TLhaOutputFile(const String& target);
  // The target spelled name inside a folder held open (FolderBeneath.h).
  TLhaOutputFile(const TFolderBeneath& folder, const std::string& name);
  // The temporary files in the folder (a Linux path) of processes that no longer run, left
  // there when such a process was killed while it wrote: each as the name of its target and
  // its own name.
  static std::vector<std::pair<std::string, std::string>> StaleTemporaries(const std::filesystem::path& folder);
  ~TLhaOutputFile();
  TLhaOutputFile(const TLhaOutputFile&) = delete;
  TLhaOutputFile& operator=(const TLhaOutputFile&) = delete;

  // Null when the temporary file could not be made.
  TWinFile* File() const { return FFile.get(); }
  bool Write(const std::uint8_t* data, std::size_t size);
  // Gives the file the last write time and the DOS attributes when given, flushes and closes
  // it and renames it over the target; a read-only target is replaced only with
  // replaceReadOnly.
  bool Commit(const TFileTime* lastWrite = nullptr, std::optional<Cardinal> attributes = std::nullopt,
              bool replaceReadOnly = false);

 private:
  void Open(const std::filesystem::path& folder, const std::string& name);

  std::filesystem::path FTarget;
  std::filesystem::path FTemporary;
  std::unique_ptr<TWinFile> FFile;
  bool FCommitted = false;
};

// An archive written member by member; Commit ends it and replaces the archive with it.
class TLhaArchiveWriter {
 public:
  explicit TLhaArchiveWriter(const String& archive);

  bool IsOpen() const { return FOutput.File() != nullptr; }
  // A member of an archive read earlier, its packed data copied as it is.
  bool Copy(const String& from, const TLhaMember& member);
  // A member packed in memory (PackLhaMember), or a folder entry.
  bool Add(const TLhaMember& member);
  enum class TPack { Done, Unreadable, TooLarge, Failed };
  // The file as the member (Name, Attributes and UnixTime given): -lh5-, or stored when that
  // does not make it smaller; read in pieces.
  TPack Pack(TLhaMember member, const String& file);
  bool Commit();

 private:
  bool WriteHeader(const TLhaMember& member);
  bool StoreFrom(TWinFile& source, std::uint64_t dataAt, TLhaMember& member);

  String FArchive;
  TLhaOutputFile FOutput;
};

// A member for data: packed with -lh5-, or stored when that does not make it smaller.
TLhaMember PackLhaMember(std::string name, const std::vector<std::uint8_t>& data, Cardinal attributes,
                         std::int64_t unixTime);

// Writes the members (each with Packed filled) as the archive; false (the archive unchanged)
// when anything fails.
bool WriteLhaArchive(const String& archive, const std::vector<TLhaMember>& members);

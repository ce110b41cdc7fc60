/*
 * Offers the archiver's entry points over the command runner and the archive reader. Unlha parses
 * a command line and runs it, while the other archive entries read members directly. Opening an
 * archive stores its path and member list in a table under a new handle; the find entries walk
 * that stored list, with the mask and position kept beside it, until the handle is closed. Work
 * that can throw runs inside Guarded, which turns an exception into the entry's failure value.
 */
#include "platform/libs/Unlha32.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/libs/LhaArchive.h"
#include "platform/libs/LhaCommand.h"
#include "platform/rtl/Cp932.h"
#include "platform/win/FileTime.h"
#include "platform/win/Library.h"
#include "platform/win/WinFile.h"

namespace {

// What a handle stands for. Members is a snapshot taken at opening, so later changes to the
// archive file don't show in a search; Next is the index of the first member not yet examined.
struct TOpenArchive {
  String Path;
  std::vector<TLhaMember> Members;
  String Mask;
  std::size_t Next = 0;
};

// Built on first use and shared by all entries that take a handle. Nothing here locks it.
std::map<HARC, TOpenArchive>& OpenArchives() {
  static std::map<HARC, TOpenArchive> archives;
  return archives;
}

String Text(const char* ansi) { return ansi == nullptr ? String() : AnsiToString(ansi); }

// No exception leaves the library: the entry answers as it does for a failure; Unlha tells a
// failed allocation from anything else by its code.
template <class Result, class Work>
Result Guarded(Result failure, Result memoryFailure, Work&& work) {
  // Exceptions must stop here, since the caller reaches the entry through a plain function
  // signature and expects a result value.
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return memoryFailure;
  } catch (...) {
    return failure;
  }
}

// For entries with a single failure value: a failed allocation answers like any other exception.
template <class Result, class Work>
Result Guarded(Result failure, Work&& work) {
  return Guarded(failure, failure, std::forward<Work>(work));
}

int Unlha(std::uintptr_t, const char* commandLine, char*, Cardinal) {
  return Guarded(LHA_ERROR_UNEXPECTED, LHA_ERROR_ENOUGH_MEMORY, [&] {
    TLhaCommand command;
    // The null test has to come first, because the parser takes a string made from this pointer.
    if (commandLine == nullptr || !ParseLhaCommand(commandLine, command)) return LHA_ERROR_COMMAND_NAME;
    return RunLhaCommand(command);
  });
}

bool UnlhaCheckArchive(const char* fileName, int mode) {
  return Guarded(false, [&] {
    const String archive = Text(fileName);
    if (!ReadLhaMembers(archive)) return false;
    // Reading the member list has already checked the headers, so any mode but 2 passes at this
    // point. Mode 2 goes through the archive again and decodes each member's data.
    return mode != 2 || ForEachLhaMember(archive, [](std::size_t, const TLhaMember&, TLhaMemberData& data) {
             return data.ReadRest();
           });
  });
}

int UnlhaGetFileCount(const char* archiveFile) {
  return Guarded(-1, [&] {
    const auto members = ReadLhaMembers(Text(archiveFile));
    // An archive without members gives 0, which differs from the -1 of one that can't be read.
    return members ? static_cast<int>(members->size()) : -1;
  });
}

bool UnlhaSetCursorMode(bool) { return true; }

HARC UnlhaOpenArchive(std::uintptr_t, const char* fileName, Cardinal) {
  return Guarded(HARC{0}, [&] {
    static HARC last = 0;
    const String path = Text(fileName);
    std::optional<std::vector<TLhaMember>> members = ReadLhaMembers(path);
    if (!members) return HARC{0};
    // Incrementing first makes the first handle 1 and keeps 0 free for "none". Numbers aren't
    // reused after closing, so a stale handle isn't mistaken for a newer archive.
    OpenArchives()[++last] = TOpenArchive{path, std::move(*members), String(), 0};
    return last;
  });
}

// Erasing releases the member list and search state; an unknown or already closed handle erases
// nothing and gives -1.
int UnlhaCloseArchive(HARC archive) {
  return Guarded(-1, [&] { return OpenArchives().erase(archive) == 1 ? 0 : -1; });
}

void Fill(const TLhaMember& member, INDIVIDUALINFO& info) {
  // Clears what an earlier find left in the caller's record, and supplies the zero bytes that end
  // the texts copied below.
  info = INDIVIDUALINFO();
  info.dwOriginalSize = static_cast<Cardinal>(member.Length);
  info.dwCompressedSize = static_cast<Cardinal>(member.PackedLength);
  info.dwCRC = member.Crc;
  // Per mille in whole numbers: 300 bytes packed from 1200 give 300 * 1000 / 1200 = 250. An empty
  // member gets 0, which avoids dividing by zero.
  info.wRatio = member.Length == 0 ? 0 : static_cast<Word>(member.PackedLength * 1000 / member.Length);
  TFileTime local = 0;
  // DOS date and time fields carry local time, so the conversion comes before the packing.
  FileTimeToLocalFileTime(LhaFileTime(member.UnixTime), local);
  FileTimeToDosDateTime(local, info.wDate, info.wTime);
  // At most 512 bytes are copied into a field of 513, so the last byte stays zero and a longer
  // name is cut off.
  const std::size_t length = std::min(member.Name.size(), FNAME_MAX32);
  std::memcpy(info.szFileName, member.Name.data(), length);
  std::strncpy(info.szMode, member.Method.c_str(), sizeof(info.szMode) - 1);
}

int FindFrom(TOpenArchive& open, INDIVIDUALINFO* info) {
  while (open.Next < open.Members.size()) {
    // Next moves on before the mask is tested, so members that don't match are passed for good and
    // the following call starts after the one returned.
    const TLhaMember& member = open.Members[open.Next++];
    if (!LhaMemberMatches(AnsiToString(member.Name), open.Mask)) continue;
    if (info != nullptr) Fill(member, *info);
    return 0;
  }
  return -1;
}

int UnlhaFindFirst(HARC archive, const char* wildName, INDIVIDUALINFO* info) {
  return Guarded(-1, [&] {
    const auto found = OpenArchives().find(archive);
    if (found == OpenArchives().end()) return -1;
    // A null or empty mask searches with "*.*".
    found->second.Mask = wildName == nullptr || *wildName == '\0' ? String(u"*.*") : Text(wildName);
    // Restarts the search; each handle has one position, so a new FindFirst gives up the search in
    // progress on it.
    found->second.Next = 0;
    return FindFrom(found->second, info);
  });
}

int UnlhaFindNext(HARC archive, INDIVIDUALINFO* info) {
  return Guarded(-1, [&] {
    const auto found = OpenArchives().find(archive);
    // Continues with the mask and position that UnlhaFindFirst stored for this handle, so that
    // call has to come before.
    return found == OpenArchives().end() ? -1 : FindFrom(found->second, info);
  });
}

int UnlhaGetArcFileName(HARC archive, char* buffer, int size) {
  return Guarded(-1, [&] {
    const auto found = OpenArchives().find(archive);
    if (found == OpenArchives().end() || buffer == nullptr || size <= 0) return -1;
    const AnsiString name = StringToAnsi(found->second.Path);
    // The ending zero needs room too: a path of 10 bytes requires a size of at least 11. A buffer
    // that is too small is left untouched, not filled with part of the path.
    if (name.size() >= static_cast<std::size_t>(size)) return -1;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
  });
}

Cardinal UnlhaGetArcFileSize(HARC archive) {
  return Guarded(static_cast<Cardinal>(-1), [&] {
    const auto found = OpenArchives().find(archive);
    if (found == OpenArchives().end()) return static_cast<Cardinal>(-1);
    // The size is asked of the file at each call, not remembered from opening. Shared reading and
    // writing lets this succeed while others have the file open.
    const std::unique_ptr<TWinFile> file =
        CreateFile(found->second.Path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    return file ? static_cast<Cardinal>(file->Size()) : static_cast<Cardinal>(-1);
  });
}

Word UnlhaGetVersion() { return Unlha32Version; }

}  // namespace

void RegisterUnlha32() {
  RegisterBuiltinModule(TBuiltinModule{
      Unlha32Name,
      true,
      {
          BuiltinEntry<TUnlha>("Unlha", Unlha),
          BuiltinEntry<TUnlhaCheckArchive>("UnlhaCheckArchive", UnlhaCheckArchive),
          BuiltinEntry<TUnlhaGetFileCount>("UnlhaGetFileCount", UnlhaGetFileCount),
          BuiltinEntry<TUnlhaSetCursorMode>("UnlhaSetCursorMode", UnlhaSetCursorMode),
          BuiltinEntry<TUnlhaOpenArchive>("UnlhaOpenArchive", UnlhaOpenArchive),
          BuiltinEntry<TUnlhaCloseArchive>("UnlhaCloseArchive", UnlhaCloseArchive),
          BuiltinEntry<TUnlhaFindFirst>("UnlhaFindFirst", UnlhaFindFirst),
          BuiltinEntry<TUnlhaFindNext>("UnlhaFindNext", UnlhaFindNext),
          BuiltinEntry<TUnlhaGetArcFileName>("UnlhaGetArcFileName", UnlhaGetArcFileName),
          BuiltinEntry<TUnlhaGetArcFileSize>("UnlhaGetArcFileSize", UnlhaGetArcFileSize),
          BuiltinEntry<TUnlhaGetVersion>("UnlhaGetVersion", UnlhaGetVersion),
      }});
}

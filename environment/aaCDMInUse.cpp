#include "environment/aaCDMInUse.h"

#include <algorithm>
#include <cstdint>

#include "environment/aaCDMFolder.h"
#include "foundation/ssFilePattern.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/ShareMode.h"

namespace {

constexpr char16_t kDatabaseExtension[] = u".KFB";
// The engine's header page: the page type at 0 (1, the header), the page size at 16 and the
// on-disk structure's version at 18 (its high bit set for the engine's own structures).
constexpr std::size_t kHeaderBytes = 20;
// The smallest page the engine writes.
constexpr Integer kHeadBytes = 1024;
constexpr unsigned char kHeaderPageType = 1;
constexpr std::uint16_t kOdsEngineFlag = 0x8000;

std::uint16_t Word16(const unsigned char* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

bool IsPageSize(std::uint16_t size) {
  for (std::uint16_t page = 1024; page != 0 && page <= 32768; page = static_cast<std::uint16_t>(page * 2)) {
    if (size == page) return true;
  }
  return false;
}

// What a cut leaves of a database file: nothing, zeros where its header was, or a header of the
// engine over a file that is not a whole number of its pages. Files of other contents are no
// database of the engine and not judged.
bool IsBrokenDatabase(const String& File) {
  try {
    TFileStream stream(File, fmOpenRead | fmShareDenyNone);
    unsigned char head[kHeadBytes] = {};
    const Int64 size = stream.Size();
    const Integer read = stream.Read(head, kHeadBytes);
    if (size == 0 || std::all_of(head, head + read, [](unsigned char b) { return b == 0; })) return true;
    if (read < static_cast<Integer>(kHeaderBytes) || head[0] != kHeaderPageType ||
        (Word16(head + 18) & kOdsEngineFlag) == 0) {
      return false;
    }
    const std::uint16_t pageSize = Word16(head + 16);
    return !IsPageSize(pageSize) || size % pageSize != 0;
  } catch (const Exception&) {
    // The packer's open reports it.
    return false;
  }
}

}  // namespace

std::unique_ptr<TFolderFilesHold> HoldAgainstWriters(const String& Folder) {
  return TFolderFilesHold::Take(Folder, kShareRead, kShareRead | kShareDelete);
}

String FindBrokenDatabase(const String& Folder) {
  String broken;
  WalkFolderTree(Folder, nullptr, [&](const String& folder, const TSearchRec& rec) {
    if (!broken.empty() || IsLinkEntry(rec) || !SameText(ExtractFileExt(rec.Name), kDatabaseExtension)) return;
    const String file = folder + u"\\" + rec.Name;
    if (IsBrokenDatabase(file)) broken = file;
  });
  return broken;
}

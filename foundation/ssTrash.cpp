/*
 * Works out where a recycled file goes and touches nothing on disk. SetPath stores source and
 * base, refuses an empty source or a drive root as base, then lets ComputePaths build the three
 * results from two parts: a base folder chosen by the form of the destination, and a mirror of the
 * source's own folder. NormalizeFolder strips the outer delimiters from both, so that they can be
 * joined with single ones. Failures leave as ETrashException, whose code picks the message.
 */
#include "foundation/ssTrash.h"

#include "foundation/ssComFolder.h"
#include "foundation/ssDateUty.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"

namespace {

// Indexed directly by the code of ETrashException, so order and length must match the codes 0 to
// 3.
const char16_t* const kTrashMessages[] = {
    u"プロパティ値が正しくセットされていません。\r\n引数を再度確認して正しく指定してください。",
    u"移動先フォルダの編集が正しく処理出来ません。\r\n引数(移動先)を再度確認して正しく指定してください。",
    u"移動先フォルダ指定にルートを指定出来ません。\r\n移動先フォルダを、再度確認して指定し直してください。",
    u"移動元のUNCと、移動先のUNCが制限事項から外れています。\r\nUNCフォルダの指定を確認して指定し直してください。",
};

// Up to and including the last "\"; t itself when it has none.
String FolderPartOrSelf(const String& t) {
  const std::size_t last = t.rfind(u'\\');
  return last == String::npos ? t : t.substr(0, last + 1);
}

// Cuts back to the whole folder, since a wildcard may sit inside a name: "C:\a\b*.txt" becomes
// "C:\a\". Without a "\" before the wildcard, the text in front of it is kept.
String CutAtWildcard(const String& t, char16_t wildcard) {
  const std::size_t at = t.find(wildcard);
  return at == String::npos ? t : FolderPartOrSelf(t.substr(0, at));
}

bool IsDriveRoot(const String& t) { return t.size() == 3 && t[1] == u':' && t[2] == u'\\'; }

bool IsDriveBased(const String& t) { return t.size() >= 2 && t[1] == u':'; }

}  // namespace

ETrashException::ETrashException(Integer Code)
    : Exception(kTrashMessages[Code]), ErrorCode(Code), ErrorMsg(kTrashMessages[Code]) {}

bool ssZELTrashPath::HasSource() const { return !FsSrc.empty(); }

bool ssZELTrashPath::IsUNCPath(const String& t) const { return t.starts_with(u"\\\\"); }

String ssZELTrashPath::FirstCharOf(const String& t) const { return t.empty() ? String() : t.substr(0, 1); }

String ssZELTrashPath::SecondCharOf(const String& t) const { return t.size() < 2 ? String() : t.substr(1, 1); }

String ssZELTrashPath::TimeStampText() const { return FormatEraDate(u"yyyymmddhhnn", CurrentDateTime()); }

String ssZELTrashPath::StripWildcards(const String& t) const { return CutAtWildcard(CutAtWildcard(t, u'*'), u'?'); }

String ssZELTrashPath::NormalizeFolder(const String& t) const {
  if (t.empty()) return String();
  String folder = FileExists(t) ? ExtractFilePath(t) : t;
  folder = StripWildcards(folder);
  // At most two, which covers the "\\" of a UNC name and the single one left by StripDrive.
  for (int i = 0; i < 2 && !folder.empty() && folder.front() == u'\\'; ++i) folder.erase(0, 1);
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  return folder;
}

String ssZELTrashPath::StripDrive(const String& t) const {
  const std::size_t colon = t.find(u':');
  return colon == String::npos ? t : t.substr(colon + 1);
}

String ssZELTrashPath::RelativePath(const String& a, const String& b) const {
  const String folderA = NormalizeFolder(a);
  const String folderB = NormalizeFolder(b);
  if (folderB.size() >= folderA.size()) return folderA;
  const Integer at = Pos(AnsiUpperCase(folderB), AnsiUpperCase(folderA));
  if (at == 0) return folderA;
  // Pos counts from 1 and the last 1 skips the delimiter: "srv\share\x" against "srv\share" gives
  // 0 + 9 + 1 = 10, which leaves "x".
  const std::size_t after = static_cast<std::size_t>(at - 1) + folderB.size() + 1;
  return after >= folderA.size() ? String() : folderA.substr(after);
}

void ssZELTrashPath::ComputePaths(const String& src, const String& dst) {
  // Emptied first, so a throw below leaves no paths of an earlier call.
  FRecycleRootPath.clear();
  FRecyclePath.clear();
  FRecycleDeletePath.clear();
  const std::size_t last = src.rfind(u'\\');
  const String folder = last == String::npos ? String() : src.substr(0, last + 1);
  const String stamp = TimeStampText();
  const bool unc = IsUNCPath(folder);
  // A source without any "\" has an empty folder and ends here too.
  if (!unc && !IsDriveBased(folder)) throw ETrashException(1);
  const bool singleDelimiter = dst.starts_with(u"\\") && !IsUNCPath(dst);
  if (unc && singleDelimiter) throw ETrashException(3);
  String base;
  String mirror = unc ? NormalizeFolder(folder) : NormalizeFolder(StripDrive(folder));
  if (dst.empty()) {
    const String bin = CommonFolder()->BinFolder();
    // A local source keeps its own drive: C:\Data\a.txt with the bin folder D:\App\Bin gives the
    // base C:\App\Bin and the mirror "Data".
    base = unc ? NormalizeFolder(bin) : FirstCharOf(folder) + u":\\" + NormalizeFolder(StripDrive(bin));
    if (unc) mirror = NormalizeFolder(StripDrive(folder));
  } else if (IsUNCPath(dst)) {
    base = u"\\\\" + NormalizeFolder(dst);
    if (unc) mirror = RelativePath(folder, dst);
  } else if (singleDelimiter) {
    base = FirstCharOf(folder) + u":\\" + NormalizeFolder(dst);
  } else {
    base = NormalizeFolder(dst);
  }
  FRecycleDeletePath = base + u"\\Recycle";
  FRecycleRootPath = FRecycleDeletePath + u"\\" + stamp;
  // A drive root mirrors to nothing: the run's folder itself, without a doubled "\".
  FRecyclePath = mirror.empty() ? FRecycleRootPath + u"\\" : FRecycleRootPath + u"\\" + mirror + u"\\";
}

void ssZELTrashPath::SetPath(const String& sSrc, const String& sDst) {
  FsSrc = sSrc;
  FsDst = sDst;
  if (!HasSource()) throw ETrashException(0);
  if (IsDriveRoot(FsDst)) throw ETrashException(2);
  ComputePaths(FsSrc, FsDst);
  // ComputePaths of this class fills both whenever it returns; the test catches an override that
  // does not.
  if (FRecycleRootPath.empty() || FRecyclePath.empty()) throw ETrashException(1);
}

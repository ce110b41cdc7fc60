/*
 * Expands, splits and matches Windows paths as text; the only thing asked of the system is the
 * Linux working folder, at most once, to seed the current folder. FullPathName classifies a path,
 * completes a relative one from the current folders until it has a root, then cuts the rest into
 * components, normalizes and rejoins them. SplitFullPath makes the same cuts without normalizing.
 * Mask matching stands apart: text becomes code points, the mask becomes tokens, and a memoized
 * recursion compares them. The current folders live in one static object, which a first lookup,
 * SetCurrentFolder or ResetCurrentFolders marks as initialized.
 */
#include "platform/win/WinPath.h"

#include <map>

#include "platform/win/PathMap.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kSeparator = u'\\';

bool IsAsciiLetter(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }

char16_t UpperLetter(char16_t ch) { return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch; }

// Looks at two characters only, so it holds for "C:dir" as well as "C:\dir"; callers that need an
// absolute path must check the third themselves.
bool HasDrivePrefix(const String& path) { return path.size() >= 2 && path[1] == u':' && IsAsciiLetter(path[0]); }

// "\\?\" or "\\.\" (with either separator): the third character tells which.
bool HasDevicePrefix(const String& path, char16_t marker) {
  return path.size() >= 4 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) && path[2] == marker &&
         IsPathSeparator(path[3]);
}

// Never yields an empty component, however many separators stand together. The callers below rely
// on this when they glue a folder and a name with a separator that may already be there.
std::vector<String> SplitComponents(const String& text) {
  std::vector<String> components;
  String current;
  for (char16_t ch : text) {
    if (!IsPathSeparator(ch)) {
      current += ch;
      continue;
    }
    if (!current.empty()) components.push_back(current);
    current.clear();
  }
  if (!current.empty()) components.push_back(current);
  return components;
}

bool AllDots(const String& s) { return s.find_first_not_of(u'.') == String::npos; }

String StripTrailing(String s, const String& characters) {
  const auto end = s.find_last_not_of(characters);
  s.erase(end == String::npos ? 0 : end + 1);
  return s;
}

// Resolves "." and "..", and drops the trailing dots (and, on the last, spaces) Windows drops.
std::vector<String> NormalizeComponents(const std::vector<String>& raw, bool endsWithSeparator,
                                        bool& trailingSeparator) {
  // Components kept so far; ".." pops the last one and does nothing when none is left, which is
  // what keeps a path from climbing above its root.
  std::vector<String> result;
  trailingSeparator = endsWithSeparator;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const String& component = raw[i];
    const bool last = i + 1 == raw.size();
    if (component == u".") continue;
    if (component == u"..") {
      if (!result.empty()) result.pop_back();
      continue;
    }
    if (last && !endsWithSeparator) {
      String trimmed = StripTrailing(component, u". ");
      // A last component of only dots and spaces vanishes but leaves its separator: "C:\a\..."
      // becomes "C:\a\", whereas "C:\a\." becomes "C:\a".
      if (trimmed.empty()) {
        trailingSeparator = true;
        continue;
      }
      result.push_back(std::move(trimmed));
      continue;
    }
    // Reached by inner components, and by the last one when a separator follows it. Only dots are
    // cut here, not spaces, and a name of three or more dots stays whole, since cutting it would
    // leave an empty component.
    result.push_back(AllDots(component) ? component : StripTrailing(component, u"."));
  }
  return result;
}

String JoinRootAndComponents(const String& root, const std::vector<String>& components, bool trailingSeparator) {
  String path = root;
  for (const String& component : components) path += kSeparator + component;
  // A bare root gets its separator even when none was asked for, because "C:" alone would mean the
  // current folder of that drive, not its root.
  if (components.empty() || trailingSeparator) path += kSeparator;
  return path;
}

// Leaves position on the separator that ended the name, or at the end of path.
String TakeName(const String& path, std::size_t& position) {
  String name;
  while (position < path.size() && !IsPathSeparator(path[position])) name += path[position++];
  return name;
}

// "\\server\share" of a UNC path and the text after it; false when the share is missing.
bool SplitUncRoot(const String& path, String& root, String& rest) {
  std::size_t position = 2;
  const String server = TakeName(path, position);
  // Steps over the separator after the server. For "\\server" this lands beyond the end, hence the
  // size check before the share is read. For "\\srv\sh\a" the root is "\\srv\sh" and the rest
  // "\a".
  ++position;
  const String share = position < path.size() ? TakeName(path, position) : String();
  if (server.empty() || share.empty()) return false;
  root = u"\\\\" + server + kSeparator + share;
  rest = path.substr(position);
  return true;
}

String ExpandAbsolute(const String& root, const String& rest) {
  // Met by a UNC path that stops at its share: "\\srv\sh" stays without a final separator, while
  // "\\srv\sh\" keeps its own.
  if (rest.empty()) return root;
  const bool endsWithSeparator = !rest.empty() && IsPathSeparator(rest.back());
  bool trailingSeparator = false;
  const std::vector<String> components = NormalizeComponents(SplitComponents(rest), endsWithSeparator, trailingSeparator);
  return JoinRootAndComponents(root, components, trailingSeparator);
}

// The root carries no final separator, so a path that starts with one can be appended directly. A
// folder with neither a drive nor a share counts as being on C:.
String RootOf(const String& fullPath) {
  if (HasDrivePrefix(fullPath)) return fullPath.substr(0, 2);
  String root;
  String rest;
  if (SplitUncRoot(fullPath, root, rest)) return root;
  return u"C:";
}

// The emulated current folders.
struct TCurrentFolders {
  bool Initialized = false;
  String Current;                       // the current folder, a full path
  std::map<char16_t, String> ByDrive;   // the last current folder of each drive
};

TCurrentFolders& Folders() {
  static TCurrentFolders folders;
  return folders;
}

// "C:\dir\" loses its last separator but "C:\" keeps it, as "C:" would no longer name the root.
String WithoutTrailingSeparator(String path) {
  const bool driveRoot = path.size() == 3 && HasDrivePrefix(path);
  if (!driveRoot && path.size() > 1 && path.back() == kSeparator) path.pop_back();
  return path;
}

TCurrentFolders& InitializedFolders() {
  TCurrentFolders& folders = Folders();
  if (folders.Initialized) return folders;
  folders.Initialized = true;
  folders.Current = u"C:\\";
  std::error_code error;
  const fs::path linuxFolder = fs::current_path(error);
  if (error) return folders;
  const std::optional<String> windowsFolder = LinuxToWindowsPath(linuxFolder);
  if (windowsFolder && HasDrivePrefix(*windowsFolder)) SetCurrentFolder(*windowsFolder);
  return folders;
}

// Windows' mask matching over code points, with the mask turned into its DOS tokens.
enum class TMaskToken { Literal, Star, DosStar, QuestionMark, DosDot };

// Ch is set for Literal only and is already case-folded, so the matcher folds just the name's
// side.
struct TMaskItem {
  TMaskToken Token;
  char32_t Ch;
};

std::u32string CodePoints(const String& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair so that "?" takes a whole character: D83D DE00 gives 10000 + F400 +
      // 200 = 1F600 (hex). An unpaired surrogate passes through as it is.
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    points += ch;
  }
  return points;
}

// The token for "*" or "." depends on the character after it. "*.*" becomes DosStar, DosDot, Star;
// "*.txt" becomes DosStar and four literals.
std::vector<TMaskItem> MaskItems(const std::u32string& mask) {
  std::vector<TMaskItem> items;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char32_t next = i + 1 < mask.size() ? mask[i + 1] : U'\0';
    switch (mask[i]) {
      case U'?':
        items.push_back({TMaskToken::QuestionMark, 0});
        break;
      case U'*':
        items.push_back({next == U'.' ? TMaskToken::DosStar : TMaskToken::Star, 0});
        break;
      case U'.':
        if (next == U'\0' || next == U'?' || next == U'*') {
          items.push_back({TMaskToken::DosDot, 0});
        } else {
          items.push_back({TMaskToken::Literal, U'.'});
        }
        break;
      default:
        items.push_back({TMaskToken::Literal, FoldFileNameChar(mask[i])});
    }
  }
  return items;
}

// Backtracking matcher that remembers each pair of mask item and name position, so masks with many
// stars do not repeat work. It keeps a reference to the name, which must outlive it.
class TMaskMatcher {
 public:
  TMaskMatcher(const std::u32string& name, std::vector<TMaskItem> items)
      : FName(name), FItems(std::move(items)), FLastDot(name.rfind(U'.')),
        FMemo((FItems.size() + 1) * (name.size() + 1), -1) {}

  bool Matches() { return Match(0, 0); }

 private:
  bool Match(std::size_t item, std::size_t at) {
    // One row per item and one column per position, each with an extra slot for the end; -1 is
    // unknown, 0 no, 1 yes. The reference survives the recursion because FMemo never changes size
    // and deeper calls only touch later rows.
    signed char& memo = FMemo[item * (FName.size() + 1) + at];
    if (memo < 0) memo = Compute(item, at) ? 1 : 0;
    return memo == 1;
  }

  bool Compute(std::size_t item, std::size_t at) {
    const std::size_t end = FName.size();
    if (item == FItems.size()) return at == end;
    const TMaskItem& current = FItems[item];
    switch (current.Token) {
      case TMaskToken::Literal:
        return at < end && FoldFileNameChar(FName[at]) == current.Ch && Match(item + 1, at + 1);
      case TMaskToken::Star:
        return MatchAnyRun(item, at, end);
      case TMaskToken::DosStar:
        // Never swallows the name's last dot.
        return MatchAnyRun(item, at, FLastDot != std::u32string::npos && at <= FLastDot ? FLastDot : end);
      case TMaskToken::QuestionMark:
        // Consumes nothing here, so "a?.txt" matches "a.txt", yet "a?b" does not match "a.b"
        // because the dot is still there for "b" to meet.
        if (at == end || FName[at] == U'.') return Match(item + 1, at);
        return Match(item + 1, at + 1);
      case TMaskToken::DosDot:
        // Lets "*.*" match "readme": DosStar runs to the end, DosDot matches there without a dot,
        // and Star takes an empty run.
        if (at == end) return Match(item + 1, at);
        return FName[at] == U'.' && Match(item + 1, at + 1);
    }
    return false;
  }

  bool MatchAnyRun(std::size_t item, std::size_t from, std::size_t limit) {
    for (std::size_t to = from; to <= limit; ++to) {
      if (Match(item + 1, to)) return true;
    }
    return false;
  }

  const std::u32string& FName;
  // Must stay declared before FMemo, whose size is computed from it during construction.
  std::vector<TMaskItem> FItems;
  std::size_t FLastDot;
  std::vector<signed char> FMemo;
};

}  // namespace

bool IsPathSeparator(char16_t ch) { return ch == u'\\' || ch == u'/'; }

// The order of the tests matters: literal and device prefixes also begin with two separators, and
// a UNC path also begins with one, so the narrower forms come first.
TPathKind WindowsPathKind(const String& path) {
  if (path.empty()) return TPathKind::pkEmpty;
  if (HasDevicePrefix(path, u'?')) return TPathKind::pkLiteral;
  if (HasDevicePrefix(path, u'.')) return TPathKind::pkDevice;
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) return TPathKind::pkUnc;
  if (IsPathSeparator(path[0])) return TPathKind::pkRootRelative;
  if (HasDrivePrefix(path)) {
    return path.size() >= 3 && IsPathSeparator(path[2]) ? TPathKind::pkDriveAbsolute : TPathKind::pkDriveRelative;
  }
  return TPathKind::pkRelative;
}

String FullPathName(const String& path) {
  switch (WindowsPathKind(path)) {
    case TPathKind::pkEmpty:
      return String();
    case TPathKind::pkLiteral:
    case TPathKind::pkDevice:
      return path;
    case TPathKind::pkDriveAbsolute:
      return ExpandAbsolute(String{UpperLetter(path[0]), u':'}, path.substr(2));
    case TPathKind::pkDriveRelative: {
      // Drops the drive, keeping the leading separator. With D:\work current, "D:a" gives
      // "\work\a" and so "D:\work\a"; at the root the doubled separator of "\\a" collapses in the
      // split.
      const String base = CurrentFolderOfDrive(path[0]).substr(2);
      const String rest = path.substr(2);
      return ExpandAbsolute(String{UpperLetter(path[0]), u':'}, rest.empty() ? base : base + kSeparator + rest);
    }
    case TPathKind::pkUnc: {
      String root;
      String rest;
      if (!SplitUncRoot(path, root, rest)) return path;
      return ExpandAbsolute(root, rest);
    }
    case TPathKind::pkRootRelative:
      // The joined path has a drive or share root, so the recursion goes one level deep.
      return FullPathName(RootOf(CurrentFolder()) + path);
    case TPathKind::pkRelative:
      return FullPathName(CurrentFolder() + kSeparator + path);
  }
  return String();
}

bool SplitFullPath(const String& fullPath, TPathParts& parts) {
  // Cleared first, so parts left over from an earlier call never survive a failure.
  parts = TPathParts();
  String path = fullPath;
  if (WindowsPathKind(path) == TPathKind::pkLiteral) {
    path = path.substr(4);
    if (path.size() >= 4 && SameFileName(path.substr(0, 3), u"UNC") && IsPathSeparator(path[3])) {
      // Turns "\\?\UNC\srv\sh\a" back into "\\srv\sh\a" so that the UNC case below can cut it.
      path = u"\\\\" + path.substr(4);
    }
  }
  switch (WindowsPathKind(path)) {
    case TPathKind::pkDriveAbsolute:
      parts.Root = String{UpperLetter(path[0]), u':'};
      // Not normalized: "..", and trailing dots or spaces, stay in the components, so ordinary
      // paths should go through FullPathName first.
      parts.Components = SplitComponents(path.substr(2));
      return true;
    case TPathKind::pkUnc: {
      String rest;
      if (!SplitUncRoot(path, parts.Root, rest)) return false;
      parts.IsUnc = true;
      parts.Components = SplitComponents(rest);
      return true;
    }
    default:
      return false;
  }
}

String JoinPathParts(const TPathParts& parts) { return JoinRootAndComponents(parts.Root, parts.Components, false); }

// Judges single characters only, so ".", ".." and names ending in a dot or space pass.
bool IsValidFileName(const String& name) {
  if (name.empty()) return false;
  for (char16_t ch : name) {
    if (ch < 0x20 || String(u"<>:\"/\\|?*").find(ch) != String::npos) return false;
  }
  return true;
}

bool HasWildcards(const String& text) { return text.find_first_of(u"*?") != String::npos; }

bool MatchesWindowsMask(const String& name, const String& mask) {
  // Held in a local because the matcher refers to it rather than copying it.
  const std::u32string points = CodePoints(name);
  return TMaskMatcher(points, MaskItems(CodePoints(mask))).Matches();
}

char16_t CurrentDrive() {
  const String& current = InitializedFolders().Current;
  // A UNC current folder has no drive letter, which the null character reports.
  return HasDrivePrefix(current) ? current[0] : u'\0';
}

String CurrentFolderOfDrive(char16_t letter) {
  letter = UpperLetter(letter);
  const TCurrentFolders& folders = InitializedFolders();
  if (HasDrivePrefix(folders.Current) && folders.Current[0] == letter) return folders.Current;
  const auto found = folders.ByDrive.find(letter);
  if (found != folders.ByDrive.end()) return found->second;
  return String{letter, u':', kSeparator};
}

String CurrentFolder() { return InitializedFolders().Current; }

void SetCurrentFolder(const String& fullPath) {
  TCurrentFolders& folders = Folders();
  // Keeps a later first lookup from replacing this folder with the Linux one.
  folders.Initialized = true;
  folders.Current = WithoutTrailingSeparator(fullPath);
  // A UNC folder leaves the table alone, so each drive still remembers its own last folder.
  if (HasDrivePrefix(folders.Current)) folders.ByDrive[UpperLetter(folders.Current[0])] = folders.Current;
}

void ResetCurrentFolders() {
  TCurrentFolders& folders = Folders();
  // Stays set, so the Linux working folder is not consulted again after a reset.
  folders.Initialized = true;
  folders.Current = u"C:\\";
  folders.ByDrive.clear();
}

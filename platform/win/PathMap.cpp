#include "platform/win/PathMap.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win/Prefix.h"
#include "platform/win/WatchedFolders.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"

namespace fs = std::filesystem;

namespace {

// Case mapping of all of Unicode comes from the C.UTF-8 locale, which Debian always ships;
// without it names fold by ASCII alone.
locale_t CaseLocale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::u32string FoldedCodePoints(const String& text) {
  std::u32string points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    points += FoldFileNameChar(ch);
  }
  return points;
}

std::u32string OpenedNameKey(const String& name) {
  const std::size_t end = name.find_last_not_of(u". ");
  return FoldedCodePoints(end == String::npos ? name : name.substr(0, end + 1));
}

String FoldedUnits(const String& name) {
  String folded;
  folded.reserve(name.size());
  for (char16_t c : name) folded += static_cast<char16_t>(FoldFileNameChar(c));
  return folded;
}

namespace {

bool EntryExists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// When a folder's entries last changed; none when it cannot be read.
std::optional<timespec> LastChange(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return info.st_mtim;
}

// The entries found without regard to case, kept while their folder is unchanged: a name
// that a program spells otherwise than the disk (a "trn" for "Trn") is found by reading the
// folder once, not at every use.
class TFoldedNames {
 public:
  std::optional<std::string> Find(const fs::path& folder, const std::u32string& folded, timespec changed) {
    const std::lock_guard<std::mutex> hold(FLock);
    const auto found = FNames.find({folder.string(), folded});
    if (found == FNames.end()) return std::nullopt;
    const auto& [when, entry] = found->second;
    if (when.tv_sec != changed.tv_sec || when.tv_nsec != changed.tv_nsec || !EntryExists(folder / entry)) {
      FNames.erase(found);
      return std::nullopt;
    }
    return entry;
  }

  void Keep(const fs::path& folder, const std::u32string& folded, timespec changed, const std::string& entry) {
    const std::lock_guard<std::mutex> hold(FLock);
    // A bound on what a walk over many such names keeps.
    if (FNames.size() >= kMostKept) FNames.clear();
    FNames.insert_or_assign({folder.string(), folded}, std::pair(changed, entry));
  }

 private:
  static constexpr std::size_t kMostKept = 4096;
  std::mutex FLock;
  std::map<std::pair<std::string, std::u32string>, std::pair<timespec, std::string>> FNames;
};

TFoldedNames& FoldedNames() {
  static TFoldedNames names;
  return names;
}

// Whether a name on disk folds to folded; an ASCII name, the usual case, without converting it.
bool FoldsTo(const std::string& candidate, const std::u32string& folded) {
  const bool ascii = std::all_of(candidate.begin(), candidate.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return FoldedCodePoints(Utf8ToString(candidate)) == folded;
  if (candidate.size() != folded.size()) return false;
  for (std::size_t i = 0; i < candidate.size(); ++i) {
    const char c = candidate[i];
    if (static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 32 : c) != folded[i]) return false;
  }
  return true;
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The part of path below root, when root holds it (compared component by component).
std::optional<fs::path> RelativeUnder(const fs::path& root, const fs::path& path) {
  auto rootPart = root.begin();
  auto pathPart = path.begin();
  for (; rootPart != root.end(); ++rootPart, ++pathPart) {
    if (rootPart->empty()) continue;
    if (pathPart == path.end() || *rootPart != *pathPart) return std::nullopt;
  }
  fs::path rest;
  for (; pathPart != path.end(); ++pathPart) {
    if (!pathPart->empty()) rest /= *pathPart;
  }
  return rest;
}

String WindowsTail(const fs::path& rest) {
  String tail;
  for (const fs::path& part : rest) {
    if (!tail.empty()) tail += u'\\';
    tail += Utf8ToString(part.string());
  }
  return tail;
}

struct TRootCandidate {
  fs::path LinuxRoot;
  String WindowsRoot;  // "C:" or "\\server\share"
};

std::vector<TRootCandidate> RootCandidates() {
  std::vector<TRootCandidate> candidates;
  for (char16_t letter : MappedDrives()) {
    if (std::optional<fs::path> root = DriveRoot(letter)) candidates.push_back({*root, String{letter, u':'}});
  }
  std::error_code error;
  for (const fs::directory_entry& server : fs::directory_iterator(DosDevicesPath() / "unc", error)) {
    std::error_code inner;
    for (const fs::directory_entry& share : fs::directory_iterator(server.path(), inner)) {
      fs::path root = fs::canonical(share.path(), inner);
      if (inner) continue;
      candidates.push_back({root, u"\\\\" + Utf8ToString(server.path().filename().string()) + u"\\" +
                                      Utf8ToString(share.path().filename().string())});
    }
  }
  return candidates;
}

std::size_t Depth(const fs::path& path) { return static_cast<std::size_t>(std::distance(path.begin(), path.end())); }

// Finds the Linux folder of the root of a full path; sets the error when there is none.
std::optional<fs::path> MapRoot(const TPathParts& parts, Cardinal& error) {
  if (!parts.IsUnc) {
    const char16_t letter = parts.Root[0];
    std::optional<fs::path> root = DriveRoot(letter);
    if (!root) error = IsDriveMapped(letter) ? ERROR_NOT_READY : ERROR_PATH_NOT_FOUND;
    return root;
  }
  const std::size_t separator = parts.Root.find(u'\\', 2);
  std::optional<fs::path> root = UncRoot(parts.Root.substr(2, separator - 2), parts.Root.substr(separator + 1));
  if (!root) error = ERROR_BAD_NETPATH;
  return root;
}

// How many leading components exist spelled as given, tried for all of them and for all but
// the last (the usual new file) by one look-up each; Path becomes root with those components.
// Each component found so is what the look-up one by one would find first.
std::size_t ExactlySpelled(const fs::path& root, const std::vector<String>& components, fs::path& path) {
  path = root;
  if (components.empty()) return 0;
  fs::path parent = root;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) parent /= StringToUtf8(components[i]);
  const fs::path whole = parent / StringToUtf8(components.back());
  if (EntryExists(whole)) {
    path = whole;
    return components.size();
  }
  if (components.size() < 2 || !EntryExists(parent)) return 0;
  path = parent;
  return components.size() - 1;
}

bool IsMappableComponent(const String& component) {
  return IsValidFileName(component) && component != u"." && component != u"..";
}

}  // namespace

char32_t FoldFileNameChar(char32_t ch) {
  if (ch < 0x80) return ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
  const locale_t locale = CaseLocale();
  if (locale == static_cast<locale_t>(nullptr)) return ch;
  return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(ch), locale));
}

bool SameFileName(const String& a, const String& b) { return FoldedCodePoints(a) == FoldedCodePoints(b); }

std::optional<std::string> FindNameInFolder(const fs::path& folder, const String& name) {
  std::string exact = StringToUtf8(name);
  if (EntryExists(folder / exact)) return exact;
  const std::u32string folded = FoldedCodePoints(name);
  if (std::optional<std::string> watched; FindInWatchedFolder(folder, folded, watched)) return watched;
  const std::optional<timespec> changed = LastChange(folder);
  if (changed) {
    if (std::optional<std::string> known = FoldedNames().Find(folder, folded, *changed)) return known;
  }
  std::optional<std::string> best;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::string candidate = entry.path().filename().string();
    if (!FoldsTo(candidate, folded)) continue;
    if (!best || candidate < *best) best = std::move(candidate);
  }
  if (best && changed) FoldedNames().Keep(folder, folded, *changed, *best);
  return best;
}

TMappedPath MapWindowsPath(const String& windowsPath) {
  TMappedPath result;
  result.FullPath = FullPathName(windowsPath);
  const TPathKind kind = WindowsPathKind(result.FullPath);
  if (kind == TPathKind::pkEmpty) {
    result.Error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  if (kind == TPathKind::pkDevice) {
    result.Error = ERROR_FILE_NOT_FOUND;
    return result;
  }
  TPathParts parts;
  if (!SplitFullPath(result.FullPath, parts) || !std::all_of(parts.Components.begin(), parts.Components.end(), IsMappableComponent)) {
    result.Error = ERROR_INVALID_NAME;
    return result;
  }
  std::optional<fs::path> root = MapRoot(parts, result.Error);
  if (!root) return result;
  result.IsRoot = parts.Components.empty();
  const std::size_t spelled = ExactlySpelled(*root, parts.Components, result.Path);
  if (spelled == parts.Components.size()) {
    result.Exists = true;
    return result;
  }
  bool found = true;
  for (std::size_t i = spelled; i < parts.Components.size(); ++i) {
    const String& component = parts.Components[i];
    std::optional<std::string> onDisk = found ? FindNameInFolder(result.Path, component) : std::nullopt;
    // A missing folder on the way, or a last name below something that is no folder.
    const bool last = i + 1 == parts.Components.size();
    if (!onDisk && found && (!last || !IsFolder(result.Path))) result.Error = ERROR_PATH_NOT_FOUND;
    found = found && onDisk.has_value();
    result.Path /= onDisk ? *onDisk : StringToUtf8(component);
  }
  result.Exists = found;
  return result;
}

std::optional<TMappedPath> ExistingMappedPath(const String& windowsPath) {
  TMappedPath mapped = MapWindowsPath(windowsPath);
  if (mapped.Error != ERROR_SUCCESS) {
    SetLastError(mapped.Error);
    return std::nullopt;
  }
  if (!mapped.Exists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  return mapped;
}

std::optional<TMappedPath> ExistingNonRoot(const String& windowsPath) {
  std::optional<TMappedPath> mapped = ExistingMappedPath(windowsPath);
  if (!mapped || !mapped->IsRoot) return mapped;
  SetLastError(ERROR_ACCESS_DENIED);
  return std::nullopt;
}

std::optional<fs::path> ExistingLinuxPath(const String& windowsPath) {
  std::optional<TMappedPath> mapped = ExistingMappedPath(windowsPath);
  if (!mapped) return std::nullopt;
  return std::move(mapped->Path);
}

namespace {

// The kernel's resolution of an existing path through an O_PATH descriptor; none with error
// clear when the path does not exist, none with error set when it cannot be looked up.
std::optional<fs::path> KernelResolved(const fs::path& path, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  char target[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  ::close(fd);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || target[0] != '/') {
    error = std::make_error_code(std::errc::not_supported);
    return std::nullopt;
  }
  return fs::path(std::string(target, static_cast<std::size_t>(length)));
}

}  // namespace

fs::path ResolvedLinuxPath(const fs::path& path, std::error_code& error) {
  error.clear();
  if (!path.is_absolute()) return fs::weakly_canonical(path, error);
  // Each shorter head is looked up once the longer one is missing: the kernel finds none
  // past a missing component, so the first head found is the longest that exists.
  fs::path head = path;
  std::vector<fs::path> missing;
  while (true) {
    std::optional<fs::path> resolved = KernelResolved(head, error);
    if (resolved) {
      for (auto name = missing.rbegin(); name != missing.rend(); ++name) *resolved /= *name;
      return resolved->lexically_normal();
    }
    if (error == std::errc::not_supported || (!error && !head.has_relative_path())) {
      return fs::weakly_canonical(path, error);
    }
    if (error) return {};
    missing.push_back(head.filename());
    head = head.parent_path();
  }
}

std::optional<String> LinuxToWindowsPath(const fs::path& linuxPath) {
  std::error_code error;
  fs::path given = fs::absolute(linuxPath, error).lexically_normal();
  if (error) return std::nullopt;
  if (!given.has_filename() && given.has_relative_path()) given = given.parent_path();
  const fs::path resolved = ResolvedLinuxPath(given, error);
  if (error) return std::nullopt;
  const std::vector<TRootCandidate> candidates = RootCandidates();
  // As Wine names a path: by a drive, a link inside the drive kept as it was given; a share
  // only when no drive holds the path.
  for (const bool drives : {true, false}) {
    const TRootCandidate* best = nullptr;
    fs::path bestRest;
    for (const TRootCandidate& candidate : candidates) {
      if ((candidate.WindowsRoot.size() == 2) != drives) continue;
      for (const fs::path* path : {&std::as_const(given), &resolved}) {
        std::optional<fs::path> rest = RelativeUnder(candidate.LinuxRoot, *path);
        if (!rest || (best && Depth(candidate.LinuxRoot) <= Depth(best->LinuxRoot))) continue;
        best = &candidate;
        bestRest = *rest;
      }
    }
    if (!best) continue;
    const String tail = WindowsTail(bestRest);
    if (drives) return best->WindowsRoot + u"\\" + tail;
    return tail.empty() ? best->WindowsRoot : best->WindowsRoot + u"\\" + tail;
  }
  return std::nullopt;
}

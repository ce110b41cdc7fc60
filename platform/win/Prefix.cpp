/*
 * Turns drive letters and UNC shares into Linux folders by following symbolic links under the
 * prefix's dosdevices folder, and creates and removes those links. The look-ups derive the prefix
 * path anew, and what stays in memory between them is the resolved drive roots, shared behind a
 * mutex. MapDrive and MapUncShare check the letter or names and then the target before ReplaceLink
 * touches the disk. TTemporaryPrefix swaps WINEPREFIX for the whole process, so nested objects
 * must be destroyed in reverse order of creation, or an outer prefix is restored wrongly.
 */
#include "platform/win/Prefix.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "platform/rtl/Exception.h"
#include "platform/win/PathMap.h"
#include "platform/win/PrivateGroup.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"

namespace fs = std::filesystem;

namespace {

// The error code must come from a std::filesystem call: its value is taken as an errno and turned
// into the Windows error that the exception carries.
[[noreturn]] void RaiseFileSystemError(const std::error_code& error) {
  RaiseOSError(ErrorFromErrno(error.value()));
}

fs::path HomeFolder() {
  // An empty HOME counts as unset; the account database comes next, and "/" is the last resort, so
  // the result is never empty for want of HOME.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

char DriveLinkLetter(char16_t letter) { return static_cast<char>(std::tolower(static_cast<int>(letter))); }

// The link names are lower case, so 'D' and 'd' both give dosdevices/d:. Callers check the letter
// with IsDriveLetter first, since tolower is defined only for values of an unsigned char and EOF.
fs::path DriveLink(char16_t letter) { return DosDevicesPath() / (std::string(1, DriveLinkLetter(letter)) + ":"); }

void RequireDriveLetter(char16_t letter) {
  if (!IsDriveLetter(letter)) throw EArgumentException(u"ドライブ文字が正しくありません。");
}

// The drive target as the link will resolve it, refusing the Linux root.
void RequireSafeTarget(const fs::path& linkFolder, const fs::path& target) {
  // A relative link target counts from the folder that holds the link, not from the working
  // folder, so it is joined to that folder before it is judged.
  const fs::path absolute = target.is_absolute() ? target : linkFolder / target;
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  // Comparing the resolved path also catches roundabout spellings: "/tmp/.." comes out as "/" and
  // is refused. When resolving fails, the path is at least normalized as text.
  if ((error ? absolute.lexically_normal() : resolved) == fs::path("/")) {
    throw EArgumentException(u"ドライブにルート フォルダーは割り当てられません。");
  }
}

void ReplaceLink(const fs::path& link, const fs::path& target) {
  std::error_code error;
  fs::create_directories(link.parent_path(), error);
  if (error) RaiseFileSystemError(error);
  // The result of the removal is not looked at, because a name still in the way makes the creation
  // of the link fail, and that error is raised.
  fs::remove(link, error);
  fs::create_directory_symlink(target, link, error);
  if (error) RaiseFileSystemError(error);
}

// What a drive's link says and the folder it leads to, by which a resolved root is known again
// without resolving every component of its path.
struct TLinkFacts {
  std::string Target;
  dev_t Device = 0;
  ino_t Inode = 0;
  mode_t Mode = 0;
};

// None when the entry is no link or leads nowhere.
std::optional<TLinkFacts> ReadLinkFacts(const fs::path& link) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  // readlink cuts a long target without saying so, so a completely filled buffer counts as
  // unknown. It writes no terminating null either, hence the explicit length below.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  struct stat status{};
  if (::stat(link.c_str(), &status) != 0) return std::nullopt;
  return TLinkFacts{std::string(target, static_cast<std::size_t>(length)), status.st_dev, status.st_ino, status.st_mode};
}

// The roots resolved, by their links, kept while a link reads the same and leads to the same folder.
class TKnownRoots {
 public:
  std::optional<fs::path> Find(const fs::path& link, const TLinkFacts& facts) {
    const std::lock_guard<std::mutex> hold(FLock);
    const auto found = FRoots.find(link.string());
    if (found == FRoots.end()) return std::nullopt;
    const TLinkFacts& known = found->second.first;
    // A drive mapped anew is noticed here by its changed target text, so MapDrive and UnmapDrive
    // need not clear anything. Device and inode catch a link that reads the same but now leads to
    // another folder.
    if (known.Target != facts.Target || known.Device != facts.Device || known.Inode != facts.Inode) return std::nullopt;
    return found->second.second;
  }

  void Keep(const fs::path& link, const TLinkFacts& facts, const fs::path& root) {
    const std::lock_guard<std::mutex> hold(FLock);
    // A bound on what many prefixes in one process leave.
    if (FRoots.size() >= kMostKept) FRoots.clear();
    FRoots.insert_or_assign(link.string(), std::pair(facts, root));
  }

 private:
  static constexpr std::size_t kMostKept = 256;
  std::mutex FLock;
  std::map<std::string, std::pair<TLinkFacts, fs::path>> FRoots;
};

TKnownRoots& KnownRoots() {
  static TKnownRoots roots;
  return roots;
}

}  // namespace

fs::path PrefixPath() {
  // An empty WINEPREFIX is treated like a missing one.
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return prefix;
  return HomeFolder() / ".wine";
}

fs::path DosDevicesPath() { return PrefixPath() / "dosdevices"; }

std::optional<TForeignFolder> ForeignPrefixFolder() {
  for (const fs::path& folder : {PrefixPath(), DosDevicesPath()}) {
    struct stat status{};
    // A folder that stat cannot reach is passed over here; one that refuses entry is the business
    // of UnreachablePrefixFolder.
    if (::stat(folder.c_str(), &status) != 0) continue;
    if (status.st_uid != ::geteuid()) return TForeignFolder{folder, TForeignCause::fcOtherOwner};
    if ((status.st_mode & S_IWOTH) != 0) return TForeignFolder{folder, TForeignCause::fcAnyoneMayWrite};
    // The group's accounts are looked up only when the group write bit is set, as that may walk
    // the whole account database.
    if ((status.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(status.st_gid, status.st_uid)) {
      return TForeignFolder{folder, TForeignCause::fcGroupMayWrite};
    }
  }
  return std::nullopt;
}

std::optional<fs::path> UnreachablePrefixFolder() {
  for (const fs::path& folder : {PrefixPath(), DosDevicesPath()}) {
    struct stat status{};
    // Two cases in one condition: when stat fails, only EACCES counts, so a missing folder is not
    // reported; when it succeeds, the folder is reported if search permission is lacking.
    if (::stat(folder.c_str(), &status) != 0 ? errno == EACCES : ::access(folder.c_str(), X_OK) != 0) return folder;
  }
  return std::nullopt;
}

bool IsDriveLetter(char16_t letter) { return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'); }

std::optional<fs::path> DriveRoot(char16_t letter) {
  if (!IsDriveLetter(letter)) return std::nullopt;
  const fs::path link = DriveLink(letter);
  std::optional<TLinkFacts> facts = ReadLinkFacts(link);
  if (facts && !S_ISDIR(facts->Mode)) return std::nullopt;
  // Without facts the entry may still be a plain folder instead of a link, so it goes on to the
  // full resolution below, but its root is not kept.
  if (facts) {
    if (std::optional<fs::path> known = KnownRoots().Find(link, *facts)) return known;
  }
  std::error_code error;
  fs::path root = fs::canonical(link, error);
  if (error || !fs::is_directory(root, error)) return std::nullopt;
  if (facts) KnownRoots().Keep(link, *facts, root);
  return root;
}

bool IsDriveMapped(char16_t letter) {
  if (!IsDriveLetter(letter)) return false;
  std::error_code error;
  // symlink_status looks at the link itself and does not follow it, which is why a dangling link
  // still counts as mapped.
  return fs::exists(fs::symlink_status(DriveLink(letter), error));
}

Cardinal MappedDriveMask() {
  Cardinal mask = 0;
  // With C: and Z: mapped, bits 2 and 25 are set, giving 0x2000004. The shift relies on
  // MappedDrives returning upper case letters only.
  for (char16_t letter : MappedDrives()) mask |= 1u << (letter - u'A');
  return mask;
}

std::vector<char16_t> MappedDrives() {
  // One listing of the links instead of a look-up of each letter.
  std::vector<char16_t> letters;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(DosDevicesPath(), error)) {
    const std::string name = entry.path().filename().string();
    // The exact length of two leaves out "unc" and names such as "c::", which Wine uses for
    // devices.
    if (name.size() == 2 && name[1] == ':' && name[0] >= 'a' && name[0] <= 'z') {
      letters.push_back(static_cast<char16_t>(u'A' + (name[0] - 'a')));
    }
  }
  // A directory listing comes in no particular order. A missing dosdevices folder gives an empty
  // list.
  std::sort(letters.begin(), letters.end());
  return letters;
}

std::optional<fs::path> UncRoot(const String& server, const String& share) {
  const fs::path unc = DosDevicesPath() / "unc";
  // The spelling found on disk for the server is used to search for the share, since Linux tells
  // case apart at each level.
  const std::optional<std::string> serverName = FindNameInFolder(unc, server);
  if (!serverName) return std::nullopt;
  const std::optional<std::string> shareName = FindNameInFolder(unc / *serverName, share);
  if (!shareName) return std::nullopt;
  std::error_code error;
  fs::path root = fs::canonical(unc / *serverName / *shareName, error);
  if (error || !fs::is_directory(root, error)) return std::nullopt;
  return root;
}

void CreatePrefix(const fs::path& root) {
  std::error_code error;
  for (const char* folder : {"dosdevices", "drive_c/windows/system32", "drive_c/users/Public"}) {
    fs::create_directories(root / folder, error);
    if (error) RaiseFileSystemError(error);
  }
  // The folder it points to exists by now, so the drive works at once. On an existing prefix the
  // folders are kept and just this link is replaced.
  ReplaceLink(root / "dosdevices" / "c:", "../drive_c");
}

void MapDrive(char16_t letter, const fs::path& target) {
  RequireDriveLetter(letter);
  RequireSafeTarget(DosDevicesPath(), target);
  ReplaceLink(DriveLink(letter), target);
}

void UnmapDrive(char16_t letter) {
  RequireDriveLetter(letter);
  std::error_code error;
  // Removing a link that is not there is no error, so unmapping an unmapped letter succeeds
  // silently.
  fs::remove(DriveLink(letter), error);
  if (error) RaiseFileSystemError(error);
}

void MapUncShare(const String& server, const String& share, const fs::path& target) {
  if (!IsValidFileName(server) || !IsValidFileName(share)) {
    throw EArgumentException(u"共有名が正しくありません。");
  }
  // The share's link lies one level deeper than unc, so a relative target counts from the server's
  // folder, unlike in MapDrive.
  const fs::path serverFolder = DosDevicesPath() / "unc" / StringToUtf8(server);
  RequireSafeTarget(serverFolder, target);
  ReplaceLink(serverFolder / StringToUtf8(share), target);
}

TTemporaryPrefix::TTemporaryPrefix() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/winprefix-XXXXXX";
  // mkdtemp writes the generated name over the X's in pattern, so FBase can be set only after this
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) RaiseOSError(ErrorFromErrno(errno));
  FBase = pattern;
  FRoot = FBase / "prefix";
  // Saved before setenv replaces it. A variable that was set but empty is kept as an empty string,
  // so the destructor can tell it from one that was not set.
  if (const char* previous = std::getenv("WINEPREFIX")) FPreviousPrefix = previous;
  CreatePrefix(FRoot);
  ::setenv("WINEPREFIX", FRoot.c_str(), 1);
  ResetCurrentFolders();
}

TTemporaryPrefix::~TTemporaryPrefix() {
  if (FPreviousPrefix) {
    ::setenv("WINEPREFIX", FPreviousPrefix->c_str(), 1);
  } else {
    ::unsetenv("WINEPREFIX");
  }
  ResetCurrentFolders();
  // remove_all removes links as links, so drive targets outside the folder stay untouched.
  std::error_code error;
  // The condition keeps an empty path or a bare "/" from ever reaching remove_all. The error is
  // dropped, as a destructor must not throw.
  if (FBase.has_relative_path()) fs::remove_all(FBase, error);
}

fs::path TTemporaryPrefix::MakeFolder(const std::string& name) const {
  fs::path folder = FBase / name;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) RaiseFileSystemError(error);
  return folder;
}

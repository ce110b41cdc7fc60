/*
 * Resolves shell folder numbers to Windows paths through tables. A known-folder id is first
 * translated to such a number, and both queries end in ShellFolderPath, which takes the configured
 * registry value, else the table's default, and leaves the folders that depend on the Windows
 * bitness to Wow64Folder. That lookup does not ask whether the folder exists; SHGetFolderPath adds
 * the check or the creation and turns the outcome into a result code.
 */
#include "platform/win/KnownFolders.h"

#include <iterator>

#include "platform/win/Environment.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemInfo.h"

namespace {

// Values under this key may hold variables such as %USERPROFILE%, so FromRegistry expands them;
// those under the next key are returned as read.
constexpr char16_t kUserShellFoldersKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr char16_t kShellFoldersKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct TShellFolder {
  Integer Csidl;
  HKEY Root;              // where its registry entries live; 0 when it has none
  const char16_t* Value;  // its name under the shell-folder keys
  const char16_t* Default;
};

// Searched from the top by number, so a folder with a fixed default needs just a row here. Rows
// with root 0 have a null Value, which is not used because FromRegistry returns before reading it.
constexpr TShellFolder kShellFolders[] = {
    {CSIDL_DESKTOP, HKEY_CURRENT_USER, u"Desktop", u"%USERPROFILE%\\Desktop"},
    {CSIDL_DESKTOPDIRECTORY, HKEY_CURRENT_USER, u"Desktop", u"%USERPROFILE%\\Desktop"},
    {CSIDL_PERSONAL, HKEY_CURRENT_USER, u"Personal", u"%USERPROFILE%\\Documents"},
    {CSIDL_FAVORITES, HKEY_CURRENT_USER, u"Favorites", u"%USERPROFILE%\\Favorites"},
    {CSIDL_MYMUSIC, HKEY_CURRENT_USER, u"My Music", u"%USERPROFILE%\\Music"},
    {CSIDL_MYVIDEO, HKEY_CURRENT_USER, u"My Video", u"%USERPROFILE%\\Videos"},
    {CSIDL_MYPICTURES, HKEY_CURRENT_USER, u"My Pictures", u"%USERPROFILE%\\Pictures"},
    {CSIDL_APPDATA, HKEY_CURRENT_USER, u"AppData", u"%USERPROFILE%\\AppData\\Roaming"},
    {CSIDL_LOCAL_APPDATA, HKEY_CURRENT_USER, u"Local AppData", u"%USERPROFILE%\\AppData\\Local"},
    {CSIDL_STARTMENU, HKEY_CURRENT_USER, u"Start Menu", u"%APPDATA%\\Microsoft\\Windows\\Start Menu"},
    {CSIDL_PROGRAMS, HKEY_CURRENT_USER, u"Programs", u"%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs"},
    {CSIDL_STARTUP, HKEY_CURRENT_USER, u"Startup",
     u"%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {CSIDL_RECENT, HKEY_CURRENT_USER, u"Recent", u"%APPDATA%\\Microsoft\\Windows\\Recent"},
    {CSIDL_SENDTO, HKEY_CURRENT_USER, u"SendTo", u"%APPDATA%\\Microsoft\\Windows\\SendTo"},
    {CSIDL_TEMPLATES, HKEY_CURRENT_USER, u"Templates", u"%APPDATA%\\Microsoft\\Windows\\Templates"},
    {CSIDL_FONTS, HKEY_CURRENT_USER, u"Fonts", u"%windir%\\Fonts"},
    {CSIDL_COMMON_APPDATA, HKEY_LOCAL_MACHINE, u"Common AppData", u"%ProgramData%"},
    {CSIDL_COMMON_DOCUMENTS, HKEY_LOCAL_MACHINE, u"Common Documents", u"%PUBLIC%\\Documents"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, HKEY_LOCAL_MACHINE, u"Common Desktop", u"%PUBLIC%\\Desktop"},
    {CSIDL_COMMON_STARTMENU, HKEY_LOCAL_MACHINE, u"Common Start Menu",
     u"%ProgramData%\\Microsoft\\Windows\\Start Menu"},
    {CSIDL_COMMON_PROGRAMS, HKEY_LOCAL_MACHINE, u"Common Programs",
     u"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs"},
    {CSIDL_COMMON_STARTUP, HKEY_LOCAL_MACHINE, u"Common Startup",
     u"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {CSIDL_COMMON_TEMPLATES, HKEY_LOCAL_MACHINE, u"Common Templates", u"%ProgramData%\\Microsoft\\Windows\\Templates"},
    {CSIDL_COMMON_MUSIC, HKEY_LOCAL_MACHINE, u"CommonMusic", u"%PUBLIC%\\Music"},
    {CSIDL_COMMON_PICTURES, HKEY_LOCAL_MACHINE, u"CommonPictures", u"%PUBLIC%\\Pictures"},
    {CSIDL_COMMON_VIDEO, HKEY_LOCAL_MACHINE, u"CommonVideo", u"%PUBLIC%\\Videos"},
    {CSIDL_PROFILE, 0, nullptr, u"%USERPROFILE%"},
    {CSIDL_WINDOWS, 0, nullptr, u"%windir%"},
    {CSIDL_SYSTEM, 0, nullptr, u"%windir%\\system32"},
    {CSIDL_PROGRAM_FILES, 0, nullptr, u"%ProgramFiles%"},
    {CSIDL_PROGRAM_FILES_COMMON, 0, nullptr, u"%CommonProgramFiles%"},
};

struct TKnownFolder {
  KNOWNFOLDERID Id;
  Integer Csidl;
};

// Each number here must be one that ShellFolderPath resolves, by the table above or, like
// CSIDL_PROGRAM_FILESX86, by Wow64Folder. FOLDERID_ProgramFilesX64 has no row, and that is what
// makes its query fail.
constexpr TKnownFolder kKnownFolders[] = {
    {FOLDERID_Desktop, CSIDL_DESKTOP},           {FOLDERID_Documents, CSIDL_PERSONAL},
    {FOLDERID_LocalAppData, CSIDL_LOCAL_APPDATA}, {FOLDERID_Profile, CSIDL_PROFILE},
    {FOLDERID_ProgramData, CSIDL_COMMON_APPDATA}, {FOLDERID_ProgramFiles, CSIDL_PROGRAM_FILES},
    {FOLDERID_ProgramFilesX86, CSIDL_PROGRAM_FILESX86}, {FOLDERID_PublicDocuments, CSIDL_COMMON_DOCUMENTS},
    {FOLDERID_RoamingAppData, CSIDL_APPDATA},     {FOLDERID_System, CSIDL_SYSTEM},
    {FOLDERID_Windows, CSIDL_WINDOWS},
};

String WithoutTrailingDelimiter(String path) {
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  return path;
}

String FromRegistry(const TShellFolder& folder) {
  if (folder.Root == 0) return String();
  // A value found here ends the lookup even when it is empty: the second key is not read, and
  // ShellFolderPath then uses the default.
  if (const auto value = RegistryReadText(folder.Root, kUserShellFoldersKey, folder.Value, KEY_WOW64_64KEY)) {
    return ExpandEnvironmentStrings(*value);
  }
  return RegistryReadText(folder.Root, kShellFoldersKey, folder.Value, KEY_WOW64_64KEY).value_or(String());
}

// The folders that differ between a 32-bit and a 64-bit Windows.
String Wow64Folder(Integer csidl) {
  const bool wow64 = Is64BitWindows();
  switch (csidl) {
    case CSIDL_SYSTEMX86:
      return ExpandEnvironmentStrings(wow64 ? u"%windir%\\syswow64" : u"%windir%\\system32");
    case CSIDL_PROGRAM_FILESX86:
      return ExpandEnvironmentStrings(wow64 ? u"%ProgramFiles(x86)%" : u"%ProgramFiles%");
    case CSIDL_PROGRAM_FILES_COMMONX86:
      return ExpandEnvironmentStrings(wow64 ? u"%CommonProgramFiles(x86)%" : u"%CommonProgramFiles%");
    default:
      // The empty text for an unknown number is what SHGetFolderPath reports as E_INVALIDARG.
      return String();
  }
}

}  // namespace

String ShellFolderPath(Integer csidl) {
  // Flags share the integer with the number and would spoil the comparison: 0x801A, CSIDL_APPDATA
  // with the create flag, becomes 0x001A.
  csidl &= ~CSIDL_FLAG_MASK;
  for (const auto& folder : kShellFolders) {
    if (folder.Csidl != csidl) continue;
    const String configured = FromRegistry(folder);
    return WithoutTrailingDelimiter(configured.empty() ? ExpandEnvironmentStrings(folder.Default) : configured);
  }
  return WithoutTrailingDelimiter(Wow64Folder(csidl));
}

// The unnamed parameter is ignored, so SHGFP_TYPE_DEFAULT gives the same path as
// SHGFP_TYPE_CURRENT, a configured one included.
HRESULT SHGetFolderPath(Integer csidl, Cardinal, String& path) {
  path = ShellFolderPath(csidl);
  if (path.empty()) return E_INVALIDARG;
  // Tested before the create flag, so with both flags given nothing is created.
  if ((csidl & CSIDL_FLAG_DONT_VERIFY) || DirectoryExists(path)) return S_OK;
  if ((csidl & CSIDL_FLAG_CREATE) && ForceDirectories(path)) return S_OK;
  path.clear();
  return E_FAIL;
}

HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID& id, Cardinal flags, String& path) {
  path.clear();
  for (const auto& known : kKnownFolders) {
    // The known-folder flags for creating and not verifying are the CSIDL flag bits.
    if (known.Id == id) {
      // Other bits of flags are dropped, so they cannot change the folder number.
      const Integer csidl = known.Csidl | static_cast<Integer>(flags & (CSIDL_FLAG_CREATE | CSIDL_FLAG_DONT_VERIFY));
      return SHGetFolderPath(csidl, SHGFP_TYPE_CURRENT, path);
    }
  }
  return E_FAIL;
}

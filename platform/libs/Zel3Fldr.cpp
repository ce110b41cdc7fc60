/*
 * Works out the suite's folders from registry settings, with defaults for those unset. Bin, Data,
 * Temp and Shared fall back to a folder below the company root, which is itself a setting with a
 * default; the documents and application data folders fall back to shell folders. A setting of the
 * wrong type is kept apart from an unset one and makes the entry answer null. Results are
 * converted to code page 932 and held in a buffer per entry.
 */
#include "platform/libs/Zel3Fldr.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Cp932.h"
#include "platform/win/Environment.h"
#include "platform/win/KnownFolders.h"
#include "platform/win/Library.h"
#include "platform/win/Registry.h"

namespace {

// A configured folder: nothing when unset, a broken environment when of another type.
struct TSetting {
  bool Broken = false;
  std::optional<String> Value;
};

// A value that can't be read counts as unset, so the caller uses its default.
TSetting ReadSetting(const String& name) {
  Cardinal type = REG_NONE;
  std::vector<Byte> data;
  if (!RegistryReadValue(HKEY_LOCAL_MACHINE, Zel3FldrSettingsKey, name, type, data)) return {};
  // A value that exists but isn't text must not fall back to the default: Broken carries that to
  // the callers.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return TSetting{true, std::nullopt};
  const String text = RegistryDataString(data);
  // Only REG_EXPAND_SZ has its variables replaced; in a REG_SZ value a "%" stays as written.
  return TSetting{false, type == REG_EXPAND_SZ ? ExpandEnvironmentStrings(text) : text};
}

// Stops at three characters so that "C:\" keeps its root: "C:\ZEL\\" becomes "C:\ZEL", while "C:\"
// stays.
String WithoutTrailingDelimiter(String path) {
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  return path;
}

String ComSpecDrive() {
  const String comSpec = GetEnvironmentVariable(u"ComSpec");
  if (comSpec.empty()) return u"C";
  // Takes the drive from the first character and raises it to upper case: "c:\windows\cmd.exe"
  // gives "C", as 'c' (99) less 32 is 'C' (67).
  const char16_t letter = comSpec[0];
  return String(1, letter >= u'a' && letter <= u'z' ? static_cast<char16_t>(letter - 32) : letter);
}

std::optional<String> CompanyRoot() {
  const TSetting root = ReadSetting(u"CompanyRootFolder");
  if (root.Broken) return std::nullopt;
  // With nothing set and ComSpec on drive C, this is "C:\ZEL".
  return WithoutTrailingDelimiter(root.Value.value_or(ComSpecDrive() + u":\\ZEL"));
}

// The setting, else the default folder below the company root.
std::optional<String> SuiteFolder(const String& name, const String& below) {
  const TSetting setting = ReadSetting(name);
  if (setting.Broken) return std::nullopt;
  if (setting.Value) return WithoutTrailingDelimiter(*setting.Value);
  // The root is read only when the folder has no setting of its own, so a broken root doesn't
  // affect folders that are set.
  const auto root = CompanyRoot();
  if (!root) return std::nullopt;
  // A root of "C:\ZEL" and "Bin" give "C:\ZEL\Bin".
  return *root + u"\\" + below;
}

std::optional<String> ShellBackedFolder(const String& name, Integer csidl) {
  const TSetting setting = ReadSetting(name);
  if (setting.Broken) return std::nullopt;
  return WithoutTrailingDelimiter(setting.Value.value_or(ShellFolderPath(csidl)));
}

// The text handed to the caller, kept per entry as the library keeps it.
const char* Answer(std::string& buffer, const std::optional<String>& folder) {
  if (!folder) return nullptr;
  buffer = StringToAnsi(*folder);
  return buffer.c_str();
}

const char* GetCompanyRootFolder() {
  // The returned pointer leads into this buffer and holds until the next call of the same entry;
  // calls of the other entries don't disturb it.
  static std::string buffer;
  return Answer(buffer, CompanyRoot());
}

const char* GetBinFolder() {
  static std::string buffer;
  return Answer(buffer, SuiteFolder(u"BinFolder", u"Bin"));
}

const char* GetDataFolder() {
  static std::string buffer;
  return Answer(buffer, SuiteFolder(u"DataFolder", u"Data"));
}

const char* GetTempFolder() {
  static std::string buffer;
  return Answer(buffer, SuiteFolder(u"TempFolder", u"Temp"));
}

const char* GetSharedFolder() {
  static std::string buffer;
  return Answer(buffer, SuiteFolder(u"SharedFolder", u"Shared"));
}

const char* GetMyDocumentsFolder() {
  static std::string buffer;
  return Answer(buffer, ShellBackedFolder(u"MyDocumentsFolder", CSIDL_PERSONAL));
}

const char* GetAllUsersAppDataFolder(const char* addPath) {
  static std::string buffer;
  const TSetting setting = ReadSetting(u"AllUsersAppDataFolder");
  if (setting.Broken) return nullptr;
  String folder = WithoutTrailingDelimiter(setting.Value.value_or(ShellFolderPath(CSIDL_COMMON_APPDATA) + u"\\ZEL"));
  String added = addPath == nullptr ? String() : AnsiToString(addPath);
  while (!added.empty() && added.front() == u'\\') added.erase(0, 1);
  // Leading backslashes are gone by now, so joining adds exactly one: "D:\Z" with "\\App\" gives
  // "D:\Z\App". An argument that is null, empty or only backslashes leaves the base folder as it
  // is.
  if (!added.empty()) folder = WithoutTrailingDelimiter(folder + u"\\" + added);
  return Answer(buffer, folder);
}

}  // namespace

// Registered as not system-wide, so the library is found only where a file of its name lies.
void RegisterZel3Fldr() {
  RegisterBuiltinModule(TBuiltinModule{
      Zel3FldrName,
      false,
      {
          BuiltinEntry<TZelGetFolder>("ZEL_GetBinFolder", GetBinFolder),
          BuiltinEntry<TZelGetFolder>("ZEL_GetDataFolder", GetDataFolder),
          BuiltinEntry<TZelGetFolder>("ZEL_GetTempFolder", GetTempFolder),
          BuiltinEntry<TZelGetFolder>("ZEL_GetSharedFolder", GetSharedFolder),
          BuiltinEntry<TZelGetFolder>("ZEL_GetCompanyRootFolder", GetCompanyRootFolder),
          BuiltinEntry<TZelGetFolder>("ZEL_GetMyDocumentsFolder", GetMyDocumentsFolder),
          BuiltinEntry<TZelGetAllUsersAppDataFolder>("ZEL_GetAllUsersAppDataFolder", GetAllUsersAppDataFolder),
      }});
}

/*
 * Builds the Windows view of the environment as one table and answers lookups and expansions from
 * it. BuildTable fills the table layer by layer; a later Set replaces an earlier value, so the
 * order of its calls decides which source wins. SetEnvironmentVariable touches neither the table
 * nor environ: it appends to a list that BuildTable replays last, and raises a counter.
 * CurrentTable takes a snapshot of the sources at each call and rebuilds the table when it differs
 * from the one before.
 */
#include "platform/win/Environment.h"

#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "platform/rtl/StrUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/WinError.h"

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace {

constexpr char16_t kMachineEnvironmentKey[] = u"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr char16_t kUserEnvironmentKey[] = u"Environment";
constexpr char16_t kUserShellFoldersKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr char16_t kCurrentVersionKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion";

// Variables by name without regard to case, each keeping the spelling it was first set with.
class TEnvironmentTable {
 public:
  // Setting "Path" to a and then "PATH" to b leaves one entry, "Path" with b. After a Remove, the
  // next Set decides the spelling anew.
  void Set(const String& name, const String& value) {
    auto [it, added] = FEntries.try_emplace(FoldedUnits(name), name, value);
    if (!added) it->second.second = value;
  }
  void Remove(const String& name) { FEntries.erase(FoldedUnits(name)); }
  // The pointer leads into the table: a later Set of the same name changes what it shows, and
  // Remove invalidates it.
  const String* Find(const String& name) const {
    const auto it = FEntries.find(FoldedUnits(name));
    return it == FEntries.end() ? nullptr : &it->second.second;
  }
  std::vector<std::pair<String, String>> Entries() const {
    std::vector<std::pair<String, String>> entries;
    for (const auto& [folded, entry] : FEntries) entries.push_back(entry);
    return entries;
  }

 private:
  std::map<String, std::pair<String, String>> FEntries;
};

// No Value means removal, which differs from an empty text: that leaves the variable set.
struct TChange {
  String Name;
  std::optional<String> Value;
};

// Kept in the order made, since the last change to a name has to win when they are replayed.
std::vector<TChange>& Changes() {
  static std::vector<TChange> changes;
  return changes;
}

// Counts the changes of this process, so that a table built before one is known as stale.
unsigned& ChangeGeneration() {
  static unsigned generation = 0;
  return generation;
}

// Works in one pass, and inserted values are not expanded again. With OS as Windows_NT and X not
// set, "%OS%-%X%" gives "Windows_NT-%X%". The closing sign of an unknown name is used up with it
// and does not open the next name.
String Expand(const String& text, const TEnvironmentTable& table) {
  String out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find(u'%', pos);
    if (open == String::npos) {
      out.append(text, pos);
      break;
    }
    out.append(text, pos, open - pos);
    const std::size_t close = text.find(u'%', open + 1);
    if (close == String::npos) {
      out.append(text, open);
      break;
    }
    const String* value = table.Find(text.substr(open + 1, close - open - 1));
    // "%%" encloses an empty name and stays as two signs.
    if (close > open + 1 && value != nullptr) {
      out += *value;
    } else {
      out.append(text, open, close - open + 1);
    }
    pos = close + 1;
  }
  return out;
}

// Needs the separator after the colon: "C:\" qualifies, "C:" and "C:x" do not.
bool IsDriveForm(const String& value) {
  return value.size() >= 3 && value[1] == u':' && (value[2] == u'\\' || value[2] == u'/');
}

// Copies the entries, so that CurrentTable can compare them with a later state of environ.
std::vector<std::string> ProcessVariables() {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) variables.emplace_back(*entry);
  return variables;
}

void AddProcessVariables(TEnvironmentTable& table, const std::vector<std::string>& variables) {
  for (const std::string& text : variables) {
    const std::size_t equals = text.find('=');
    // Entries without a name or without "=" are passed over. The first "=" divides, so "A=b=c"
    // sets A to "b=c".
    if (equals == 0 || equals == std::string::npos) continue;
    const String value = Utf8ToString(text.substr(equals + 1));
    if (IsPosixPathValue(value)) continue;
    table.Set(Utf8ToString(text.substr(0, equals)), value);
  }
}

// The machine's own folders, from the native view, where the 64-bit and the x86 ones are told apart.
String MachineTextOr(const String& name, const String& fallback) {
  return RegistryReadText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name, KEY_WOW64_64KEY).value_or(fallback);
}

void AddProgramFolders(TEnvironmentTable& table) {
  const auto machine = MachineTextOr;
  if (!Is64BitWindows()) {
    const String programFiles = machine(u"ProgramFilesDir", u"C:\\Program Files");
    table.Set(u"ProgramFiles", programFiles);
    table.Set(u"CommonProgramFiles", machine(u"CommonFilesDir", programFiles + u"\\Common Files"));
    table.Set(u"PROCESSOR_ARCHITECTURE", u"x86");
    return;
  }
  // Falls back in two steps: the W6432 value, then the plain one, then the fixed path. The inner
  // call is an argument, so it runs even when the outer value exists.
  const String native = machine(u"ProgramW6432Dir", machine(u"ProgramFilesDir", u"C:\\Program Files"));
  const String x86 = machine(u"ProgramFilesDir (x86)", u"C:\\Program Files (x86)");
  const String commonNative = machine(u"CommonW6432Dir", machine(u"CommonFilesDir", native + u"\\Common Files"));
  const String commonX86 = machine(u"CommonFilesDir (x86)", x86 + u"\\Common Files");
  // The program is a 32-bit process: its own program folders are the x86 ones.
  table.Set(u"ProgramFiles", x86);
  table.Set(u"ProgramFiles(x86)", x86);
  table.Set(u"ProgramW6432", native);
  table.Set(u"CommonProgramFiles", commonX86);
  table.Set(u"CommonProgramFiles(x86)", commonX86);
  table.Set(u"CommonProgramW6432", commonNative);
  table.Set(u"PROCESSOR_ARCHITECTURE", u"x86");
  // Windows sets this for a 32-bit process on a 64-bit system, to tell it the real architecture.
  table.Set(u"PROCESSOR_ARCHITEW6432", u"AMD64");
}

// The registry text may refer to other variables, and a name the table lacks would stay in it as
// "%NAME%". What it refers to must be set before this call.
String UserFolder(const TEnvironmentTable& table, const String& name, const String& fallback) {
  const auto value = RegistryReadText(HKEY_CURRENT_USER, kUserShellFoldersKey, name);
  return value ? Expand(*value, table) : fallback;
}

void AddMachineVariables(TEnvironmentTable& table) {
  const String user = GetUserName();
  const String profile = u"C:\\users\\" + user;
  table.Set(u"SystemDrive", u"C:");
  table.Set(u"SystemRoot", GetWindowsDirectory());
  table.Set(u"windir", GetWindowsDirectory());
  table.Set(u"ComSpec", GetSystemDirectory() + u"\\cmd.exe");
  table.Set(u"OS", u"Windows_NT");
  table.Set(u"PATHEXT", u".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC");
  table.Set(u"Path", u"C:\\windows\\system32;C:\\windows;C:\\windows\\system32\\wbem;"
                     u"C:\\windows\\system32\\WindowsPowershell\\v1.0");
  table.Set(u"ProgramData", u"C:\\ProgramData");
  table.Set(u"ALLUSERSPROFILE", u"C:\\ProgramData");
  table.Set(u"PUBLIC", u"C:\\users\\Public");
  table.Set(u"USERNAME", user);
  table.Set(u"USERPROFILE", profile);
  table.Set(u"HOMEDRIVE", u"C:");
  table.Set(u"HOMEPATH", u"\\users\\" + user);
  table.Set(u"APPDATA", UserFolder(table, u"AppData", profile + u"\\AppData\\Roaming"));
  const String localAppData = UserFolder(table, u"Local AppData", profile + u"\\AppData\\Local");
  table.Set(u"LOCALAPPDATA", localAppData);
  table.Set(u"TEMP", localAppData + u"\\Temp");
  table.Set(u"TMP", localAppData + u"\\Temp");
  table.Set(u"COMPUTERNAME", GetComputerName());
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  table.Set(u"NUMBER_OF_PROCESSORS", Utf8ToString(std::to_string(info.dwNumberOfProcessors)));
  AddProgramFolders(table);
}

// References are expanded against the table as it stands at that moment, so a value sees those
// before it in the same key, but for later ones still the earlier layers.
void AddRegistryVariables(TEnvironmentTable& table, HKEY root, const String& key) {
  for (const auto& value : RegistryReadValues(root, key)) {
    if (value.Type != REG_SZ && value.Type != REG_EXPAND_SZ) continue;
    String text = RegistryDataString(value.Data);
    if (value.Type == REG_EXPAND_SZ) text = Expand(text, table);
    const String* machinePath = table.Find(u"Path");
    // Only the user's Path extends what is there: "C:\a" from the layers before and "C:\b" from
    // the user give "C:\a;C:\b". Other names simply replace the earlier value.
    if (root == HKEY_CURRENT_USER && SameText(value.Name, u"Path") && machinePath != nullptr) {
      text = *machinePath + u";" + text;
    }
    table.Set(value.Name, text);
  }
}

// Goes from the weakest source to the strongest. The registry layers expand references and extend
// Path from what the earlier steps left, so they cannot be moved up.
TEnvironmentTable BuildTable(const std::vector<std::string>& processVariables) {
  TEnvironmentTable table;
  AddProcessVariables(table, processVariables);
  AddMachineVariables(table);
  AddRegistryVariables(table, HKEY_LOCAL_MACHINE, kMachineEnvironmentKey);
  AddRegistryVariables(table, HKEY_CURRENT_USER, kUserEnvironmentKey);
  for (const auto& change : Changes()) {
    if (change.Value) {
      table.Set(change.Name, *change.Value);
    } else {
      // Removing at the end hides the variable whichever layer it came from, and again at each
      // rebuild.
      table.Remove(change.Name);
    }
  }
  return table;
}

// What a table is made of. A hive stands for its file as it is now: the store hands out a new
// hive whenever the file changed, and holding the old one keeps its address from being reused.
// The Windows version decides the program-files folders; a test may fix it.
struct TTableSources {
  std::vector<std::string> ProcessVariables;
  std::shared_ptr<const TRegistryHive> MachineHive;
  std::shared_ptr<const TRegistryHive> UserHive;
  std::optional<TWindowsVersion> VersionOverride;
  unsigned Changes = 0;

  // Hives are compared by address and not by content, which keeps the check at each lookup cheap.
  bool operator==(const TTableSources&) const = default;
};

// Building the table reads the registry some dozens of times and asks the system for the user
// and the machine; callers ask for one variable at a time, so the table is built again only
// when one of its sources changed.
const TEnvironmentTable& CurrentTable() {
  // Callers get a reference into this object; it holds until a later call rebuilds the table, so
  // it should not be kept across changes.
  static std::optional<std::pair<TTableSources, TEnvironmentTable>> built;
  TTableSources sources{ProcessVariables(), RegistryStore::Read(TRegistryHiveKind::rhMachine),
                        RegistryStore::Read(TRegistryHiveKind::rhUser), WindowsVersionOverride(),
                        ChangeGeneration()};
  // The sources were taken before building. If one changes during the build, the next call sees a
  // difference and builds again.
  if (!built || !(built->first == sources)) {
    TEnvironmentTable table = BuildTable(sources.ProcessVariables);
    built.emplace(std::move(sources), std::move(table));
  }
  return built->second;
}

}  // namespace

bool IsPosixPathValue(const String& value) {
  // The drive form has to be ruled out first: in "C:/x" the part after the colon begins with "/"
  // and would pass for a POSIX path.
  if (value.empty() || IsDriveForm(value)) return false;
  if (value[0] == u'~' && (value.size() == 1 || value[1] == u'/')) return true;
  std::size_t start = 0;
  // Tests each part between colons, and one that begins with "/" is enough: "bin:/usr/bin" counts.
  // With a colon at the very end, start equals the size, and the search then finds nothing and
  // ends the loop.
  while (start <= value.size()) {
    if (start < value.size() && value[start] == u'/') return true;
    const std::size_t colon = value.find(u':', start);
    if (colon == String::npos) break;
    start = colon + 1;
  }
  return false;
}

bool GetEnvironmentVariable(const String& name, String& value) {
  const TEnvironmentTable& table = CurrentTable();
  const String* found = table.Find(name);
  // value is left as it was when the variable is missing.
  if (found == nullptr) return FailWith(ERROR_ENVVAR_NOT_FOUND);
  value = *found;
  return true;
}

String GetEnvironmentVariable(const String& name) {
  String value;
  return GetEnvironmentVariable(name, value) ? value : String();
}

bool SetEnvironmentVariable(const String& name, const std::optional<String>& value) {
  // "=" separates name and value in an environment entry, so a name cannot contain it. Removing a
  // variable that is not set succeeds.
  if (name.empty() || name.find(u'=') != String::npos) return FailWith(ERROR_INVALID_PARAMETER);
  Changes().push_back(TChange{name, value});
  ++ChangeGeneration();
  return true;
}

void ResetEnvironmentVariables() {
  Changes().clear();
  // The counter goes on instead of returning to 0, where it could match the one an older table was
  // built with.
  ++ChangeGeneration();
}

std::vector<std::pair<String, String>> GetEnvironmentStrings() { return CurrentTable().Entries(); }

String ExpandEnvironmentStrings(const String& text) { return Expand(text, CurrentTable()); }

String GetTempPath() {
  const TEnvironmentTable& table = CurrentTable();
  String path = GetWindowsDirectory();
  for (const char16_t* name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
    // An empty value counts as not set. This also ensures that path has a last character to look
    // at below, provided the Windows folder is not empty.
    if (const String* value = table.Find(name); value != nullptr && !value->empty()) {
      path = *value;
      break;
    }
  }
  if (path.back() != u'\\') path += u'\\';
  return path;
}

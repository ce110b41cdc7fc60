/*
 * Imitates the Windows loader for modules whose entry addresses are registered in tables
 * beforehand. A load builds candidate paths, lets FindAt judge each one, and either adds a
 * reference to a loaded module or hands out a new handle, which is a key into the Loaded table and
 * not an address. GetProcAddress goes from the handle to the folded file name and from there to
 * the registered entries. All this state, with the modules and entries marked absent, sits in the
 * one TLoader that Loader returns.
 */
#include "platform/win/Library.h"

#include <filesystem>
#include <map>
#include <set>

#include "platform/win/Environment.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"

namespace {

constexpr char16_t kFirebirdModule[] = u"fbembed.dll";

struct TLoadedModule {
  String Key;   // folded file name
  String Path;  // Windows path it was found at
  TModuleKind Kind = TModuleKind::mkBuiltin;
  int References = 0;
};

struct TLoader {
  std::map<String, TBuiltinModule> Modules;  // by folded file name
  // Consulted by FindAt only, so marking a module absent stops new searches but leaves one that is
  // already loaded in place.
  std::set<String> AbsentModules;
  // Folded module name with the entry name, which keeps its case because GetProcAddress compares
  // it exactly.
  std::set<std::pair<String, std::string>> AbsentEntries;
  std::map<HMODULE, TLoadedModule> Loaded;
  std::optional<String> ProgramFile;
  // The counter only moves on, from 0x10000000 to 0x10010000 and so forth, so the number of a
  // freed module does not go to the next one loaded.
  HMODULE NextHandle = 0x10000000;
};

// Built on the first call, so a module can be registered from another file's static initializer,
// whatever the order of those.
TLoader& Loader() {
  static TLoader loader;
  return loader;
}

String FileNameOf(const String& path) {
  const std::size_t delimiter = path.find_last_of(u"\\/:");
  return delimiter == String::npos ? path : path.substr(delimiter + 1);
}

bool HasFolder(const String& name) { return name.find_first_of(u"\\/:") != String::npos; }

// Windows adds ".dll" to a name without an extension; a trailing dot means "no extension".
String WithDefaultExtension(const String& fileName) {
  const String name = FileNameOf(fileName);
  if (!name.empty() && name.back() == u'.') return fileName.substr(0, fileName.size() - 1);
  // Only the file name is tested for a dot: "C:\my.dir\mod" still becomes "C:\my.dir\mod.dll".
  if (name.find(u'.') == String::npos) return fileName + u".dll";
  return fileName;
}

String JoinPath(const String& folder, const String& name) {
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) return folder + name;
  return folder + u"\\" + name;
}

enum class TFound { fNone, fBuiltin, fFirebird, fNotBuiltin };

// Whether the module of candidate's file name is found at candidate (a full Windows path).
TFound FindAt(const String& candidate) {
  const String key = FoldedUnits(FileNameOf(candidate));
  TLoader& loader = Loader();
  // Comes first so that an absent mark overrides the Firebird name, a file on disk and a
  // system-wide module alike.
  if (loader.AbsentModules.contains(key)) return TFound::fNone;
  // No file is asked for, so the first candidate folder is taken as its place.
  if (key == FoldedUnits(kFirebirdModule)) return TFound::fFirebird;
  const auto module = loader.Modules.find(key);
  const bool builtin = module != loader.Modules.end();
  if (FileExists(candidate)) return builtin ? TFound::fBuiltin : TFound::fNotBuiltin;
  // A system-wide module needs no file on disk, but without one it is found in the system folder
  // only.
  const bool inSystemFolder = SameFileName(ExtractFileDir(candidate), GetSystemDirectory());
  if (builtin && module->second.SystemWide && inSystemFolder) return TFound::fBuiltin;
  return TFound::fNone;
}

HMODULE FindLoaded(const String& key, const std::optional<String>& path) {
  for (auto& [handle, module] : Loader().Loaded) {
    if (module.Key != key) continue;
    // Without a path the first module of that name in handle order is taken, whichever folder it
    // came from.
    if (path && !SameFileName(module.Path, *path)) continue;
    return handle;
  }
  return 0;
}

HMODULE AddReference(HMODULE handle) {
  // The handle must be a loaded one, since operator[] would add an empty module for an unknown
  // key.
  ++Loader().Loaded[handle].References;
  return handle;
}

HMODULE LoadFound(const String& path, TFound found) {
  const String key = FoldedUnits(FileNameOf(path));
  // The same name and path share one handle; the same name from another folder gets its own.
  if (const HMODULE loaded = FindLoaded(key, path)) return AddReference(loaded);
  TLoader& loader = Loader();
  const HMODULE handle = loader.NextHandle;
  loader.NextHandle += 0x10000;
  const TModuleKind kind = found == TFound::fFirebird ? TModuleKind::mkFirebirdClient : TModuleKind::mkBuiltin;
  loader.Loaded[handle] = TLoadedModule{key, path, kind, 1};
  return handle;
}

std::vector<String> SplitPathVariable(const String& value) {
  std::vector<String> folders;
  std::size_t start = 0;
  while (start <= value.size()) {
    // A missing ";" gives npos, cut to the length, and the next start then lies past the end and
    // stops the loop. Empty pieces are dropped: "C:\a;;C:\b" gives two folders.
    const std::size_t end = std::min(value.find(u';', start), value.size());
    if (end > start) folders.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

}  // namespace

void RegisterBuiltinModule(TBuiltinModule module) {
  // The key has to be made before the module, and its name with it, is moved away.
  const String key = FoldedUnits(module.Name);
  Loader().Modules.insert_or_assign(key, std::move(module));
}

bool IsBuiltinModule(const String& name) { return Loader().Modules.contains(FoldedUnits(FileNameOf(name))); }

void SetModuleAbsent(const String& name, bool absent) {
  const String key = FoldedUnits(FileNameOf(name));
  if (absent) {
    Loader().AbsentModules.insert(key);
  } else {
    Loader().AbsentModules.erase(key);
  }
}

void SetEntryAbsent(const String& moduleName, const std::string& entryName, bool absent) {
  auto entry = std::make_pair(FoldedUnits(FileNameOf(moduleName)), entryName);
  if (absent) {
    Loader().AbsentEntries.insert(std::move(entry));
  } else {
    Loader().AbsentEntries.erase(entry);
  }
}

void ResetAbsentModules() {
  Loader().AbsentModules.clear();
  Loader().AbsentEntries.clear();
}

String ProgramFileName() {
  if (Loader().ProgramFile) return *Loader().ProgramFile;
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return String();
  return LinuxToWindowsPath(exe).value_or(String());
}

void SetProgramFileName(const std::optional<String>& fileName) { Loader().ProgramFile = fileName; }

// The order matters because the first hit ends the search: a module found in the system folders
// wins over one in the current folder or on Path.
std::vector<String> DefaultDllSearchPath() {
  std::vector<String> folders;
  if (const String program = ProgramFileName(); !program.empty()) folders.push_back(ExtractFileDir(program));
  folders.push_back(GetSystemDirectory());
  folders.push_back(GetWindowsDirectory() + u"\\system");
  folders.push_back(GetWindowsDirectory());
  folders.push_back(GetCurrentDirectory());
  for (const auto& folder : SplitPathVariable(GetEnvironmentVariable(u"Path"))) folders.push_back(folder);
  return folders;
}

HMODULE LoadLibrary(const String& fileName) { return LoadLibraryFromSearchPath(fileName, DefaultDllSearchPath()); }

HMODULE LoadLibraryFromSearchPath(const String& fileName, const std::vector<String>& searchPath) {
  if (fileName.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const String name = WithDefaultExtension(fileName);
  std::vector<String> candidates;
  if (HasFolder(name)) {
    // A name with a folder or drive has this single candidate; the search path is not used for it.
    candidates.push_back(FullPathName(name));
  } else {
    // A bare name matches a module already loaded from any folder before the search path is looked
    // at.
    if (const HMODULE loaded = FindLoaded(FoldedUnits(name), std::nullopt)) return AddReference(loaded);
    for (const auto& folder : searchPath) candidates.push_back(FullPathName(JoinPath(folder, name)));
  }
  for (const auto& candidate : candidates) {
    const TFound found = FindAt(candidate);
    if (found == TFound::fNone) continue;
    // A file that exists but has no registered module ends the search; later folders are not
    // tried.
    if (found == TFound::fNotBuiltin) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return 0;
    }
    return LoadFound(candidate, found);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return 0;
}

bool FreeLibrary(HMODULE module) {
  auto& loaded = Loader().Loaded;
  const auto it = loaded.find(module);
  if (it == loaded.end()) return FailWith(ERROR_INVALID_HANDLE);
  // Each successful load counts, so two loads need two frees before the handle becomes invalid.
  if (--it->second.References == 0) loaded.erase(it);
  return true;
}

HMODULE GetModuleHandle(const String& moduleName) {
  const String name = WithDefaultExtension(moduleName);
  const String key = FoldedUnits(FileNameOf(name));
  // No reference is added, so the handle stays valid only as long as the loads behind it.
  const HMODULE handle = HasFolder(name) ? FindLoaded(key, FullPathName(name)) : FindLoaded(key, std::nullopt);
  if (handle == 0) SetLastError(ERROR_MOD_NOT_FOUND);
  return handle;
}

String GetModuleFileName(HMODULE module) {
  if (module == 0) return ProgramFileName();
  const auto it = Loader().Loaded.find(module);
  if (it == Loader().Loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return String();
  }
  return it->second.Path;
}

FARPROC GetProcAddress(HMODULE module, const std::string& procName) {
  TLoader& loader = Loader();
  const auto loaded = loader.Loaded.find(module);
  if (loaded == loader.Loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto builtin = loader.Modules.find(loaded->second.Key);
  // An absent entry, an unknown name and a module without a registered table all end in
  // ERROR_PROC_NOT_FOUND.
  if (builtin != loader.Modules.end() && !loader.AbsentEntries.contains({loaded->second.Key, procName})) {
    for (const auto& entry : builtin->second.Entries) {
      if (entry.Name == procName) return entry.Address;
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

TModuleKind GetModuleKind(HMODULE module) {
  const auto it = Loader().Loaded.find(module);
  // An unknown handle gives mkBuiltin too and sets no error, so the result does not show that a
  // handle is valid.
  return it == Loader().Loaded.end() ? TModuleKind::mkBuiltin : it->second.Kind;
}

std::string FirebirdClientLibraryPath() {
  static const char* const kCandidates[] = {
      "/usr/lib/x86_64-linux-gnu/libfbclient.so.2", "/usr/lib/aarch64-linux-gnu/libfbclient.so.2",
      "/usr/lib/i386-linux-gnu/libfbclient.so.2",   "/usr/lib64/libfbclient.so.2",
      "/usr/lib/libfbclient.so.2",
  };
  std::error_code error;
  for (const char* candidate : kCandidates) {
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  // A bare name without a folder, which dlopen would look up in the system's library paths.
  return "libfbclient.so.2";
}

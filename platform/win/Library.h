#pragma once
// The library loader. A library is never native code taken from a file: loading a DLL by name
// or path resolves to a built-in module, a set of C++ functions registered under the DLL's
// file name (platform/libs registers the suite's libraries and the system's). A module is
// found in a folder when a file of its name lies there, or, for a module installed
// system-wide, when the folder is the system folder. So a test decides where a library is
// found by placing files, and can make any library absent.
//
// A bare name is looked for along the search path (the program's folder, the system folder,
// the Windows folder, the current folder, then the folders of Path), unless the caller gives
// its own; a name with a folder is looked for there only. A module already loaded under the
// same file name (or path) is handed out again. The name "fbembed.dll", with any folder and in
// any case, stands for the system's Firebird client library.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/win/WinError.h"

using HMODULE = std::uintptr_t;  // 0: none
// An entry point; cast it to its documented signature (GetProcAddressAs does).
using FARPROC = void (*)();

struct TBuiltinEntry {
  std::string Name;  // exported name, compared with regard to case as Windows does
  FARPROC Address;
};

template <class Function>
TBuiltinEntry BuiltinEntry(std::string name, Function* address) {
  return TBuiltinEntry{std::move(name), reinterpret_cast<FARPROC>(address)};
}

struct TBuiltinModule {
  String Name;              // the DLL's file name, such as "ZEL3FLDR.DLL"
  bool SystemWide = false;  // installed in the system folder, as the system's own DLLs are
  std::vector<TBuiltinEntry> Entries;
};

// Registers a module, replacing one of the same name (compared without regard to case).
void RegisterBuiltinModule(TBuiltinModule module);
bool IsBuiltinModule(const String& name);

// Test switches: an absent module is found nowhere (its files are ignored); an absent entry
// is missing from its module. Modules already loaded stay loaded.
void SetModuleAbsent(const String& name, bool absent);
void SetEntryAbsent(const String& moduleName, const std::string& entryName, bool absent);
void ResetAbsentModules();

// The program's own file in Windows form: the Windows path of /proc/self/exe, or the path a
// test has set (for programs that run outside every drive); "" when it has none.
String ProgramFileName();
void SetProgramFileName(const std::optional<String>& fileName);

std::vector<String> DefaultDllSearchPath();

// The module handle, or 0 with the last error: ERROR_MOD_NOT_FOUND when no folder holds the
// module, ERROR_BAD_EXE_FORMAT when the file found is no built-in module.
HMODULE LoadLibrary(const String& fileName);
HMODULE LoadLibraryFromSearchPath(const String& fileName, const std::vector<String>& searchPath);
// Releases one load; the module goes when the last is released.
bool FreeLibrary(HMODULE module);
// The handle of a loaded module by file name or path; 0 when it is not loaded.
HMODULE GetModuleHandle(const String& moduleName);
// The Windows path the module was found at; the program's file for 0.
String GetModuleFileName(HMODULE module);

// nullptr with ERROR_PROC_NOT_FOUND for a name the module does not export (the Firebird
// client exports nothing through this loader: its path is for the database layer).
FARPROC GetProcAddress(HMODULE module, const std::string& procName);

template <class Function>
Function* GetProcAddressAs(HMODULE module, const std::string& procName) {
  return reinterpret_cast<Function*>(GetProcAddress(module, procName));
}

enum class TModuleKind { mkBuiltin, mkFirebirdClient };
TModuleKind GetModuleKind(HMODULE module);
// The Linux path of the system's Firebird client library, which "fbembed.dll" stands for.
std::string FirebirdClientLibraryPath();

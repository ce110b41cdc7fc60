#pragma once
// The environment a Windows program sees on this machine. Names are compared without regard
// to case. From weakest to strongest:
//   1. the process's own variables whose values are not POSIX paths (HOME, PATH, TMPDIR and
//      the like would read as nonsense where Windows paths are expected);
//   2. the machine's variables as Windows (or Wine) sets them for every program: SystemDrive
//      "C:", SystemRoot and windir "C:\windows", ComSpec "C:\windows\system32\cmd.exe",
//      USERPROFILE "C:\users\<user>", TEMP and TMP in the user's AppData\Local\Temp, the
//      program-files folders of a 32-bit program (ProgramW6432 on a 64-bit Windows), ...;
//   3. the prefix's registry: HKLM\System\CurrentControlSet\Control\Session Manager\Environment,
//      then HKCU\Environment (REG_EXPAND_SZ values expanded; a user Path is appended to the
//      machine's);
//   4. this process's own changes through SetEnvironmentVariable.

#include <optional>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/win/WinError.h"

// False with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
bool GetEnvironmentVariable(const String& name, String& value);
// The value, or "" when the variable is not set.
String GetEnvironmentVariable(const String& name);
// Sets the variable for this process; no value removes it.
bool SetEnvironmentVariable(const String& name, const std::optional<String>& value);
// Forgets every change made through SetEnvironmentVariable.
void ResetEnvironmentVariables();
// The whole table, sorted by name as Windows sorts its environment block.
std::vector<std::pair<String, String>> GetEnvironmentStrings();

// Replaces each %NAME% of a variable that is set by its value. A name that is not set stays as
// written, both percent signs included, and so does a "%" without a closing one.
String ExpandEnvironmentStrings(const String& text);

// The temporary folder as Windows finds it: TMP, else TEMP, else USERPROFILE, else the Windows
// folder; always with a trailing "\".
String GetTempPath();

// Whether a value is a POSIX path or path list ("/usr/bin:/bin", "~/x"), which the Windows
// view leaves out.
bool IsPosixPathValue(const String& value);

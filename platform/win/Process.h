#pragma once
// Processes as the system's process snapshot lists them, from /proc. A process's image name
// is the last element of its argv[0] when that is a Windows path (a program running under
// Wine carries its Windows path there), else the file name of /proc/PID/exe; processes that
// have ended (zombies) are not listed, and processes that cannot be read are skipped.

#include <optional>
#include <vector>

#include "platform/rtl/Types.h"

struct TProcessEntry {
  Cardinal ProcessID = 0;
  Cardinal ParentProcessID = 0;
  String ExeFile;  // the image name, such as "DiVadi.exe"
};

std::vector<TProcessEntry> ProcessSnapshot();
// The entry of one process; none when it is not running.
std::optional<TProcessEntry> ProcessEntry(Cardinal processId);
// The full path of a process's image in Windows form: its Windows argv[0], else the Windows
// form of /proc/PID/exe; none when it has neither.
std::optional<String> ProcessImagePath(Cardinal processId);
// Whether a process with that image name runs; the name is compared without regard to case
// (ASCII letters), and a folder in front of it is ignored.
bool IsProcessRunning(const String& exeName);
// The system's process-id enumeration: the idle process (id 0) first, as Windows lists it,
// then the running processes. At most cb / 4 ids are written; bytesReturned tells the bytes
// written. False with ERROR_INVALID_PARAMETER for a missing buffer.
bool EnumProcesses(Cardinal* processIds, Cardinal cb, Cardinal& bytesReturned);

Cardinal GetCurrentProcessId();

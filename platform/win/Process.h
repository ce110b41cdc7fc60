#pragma once
// Processes as the system's process snapshot lists them, from /proc.
//
// The machine is the prefix: the snapshot lists the processes that run in it, as a Windows
// machine lists its own. A program under Wine (its /proc/PID/exe is Wine's loader) runs in the
// prefix that Wine runs it for: its WINEPREFIX, else ~/.wine of its home. Any other process
// runs in the prefix when its program file lies in the prefix's folder or in the folder of one
// of its drives (but for a drive that is the whole Linux machine). The calling process is
// always listed. Processes that have ended (zombies), end while they are read, or cannot be
// read are skipped.
//
// A process's image name is the last element of its argv[0] (split at "\" and "/") for a
// program under Wine, which leaves argv[0] as it was typed; for another process, the last
// element of a Windows-form argv[0], else the file name of /proc/PID/exe.

#include <optional>
#include <vector>

#include "platform/rtl/Types.h"

struct TProcessEntry {
  Cardinal ProcessID = 0;
  Cardinal ParentProcessID = 0;
  String ExeFile;  // the image name, such as "DiVadi.exe"
};

std::vector<TProcessEntry> ProcessSnapshot();
// The entry of one process of the Linux machine, in the prefix or not; none when it is not
// running.
std::optional<TProcessEntry> ProcessEntry(Cardinal processId);
// The full path of a process's image in Windows form: for a program under Wine its argv[0]
// (a Windows path as given, a relative one against the process's working folder, a Linux
// path mapped through the drives), else its Windows argv[0] or the Windows form of
// /proc/PID/exe; none when it has none.
std::optional<String> ProcessImagePath(Cardinal processId);
// Whether a process of the snapshot has that image name; the name is compared without regard
// to case (ASCII letters), and a folder in front of it is ignored.
bool IsProcessRunning(const String& exeName);
// The system's process-id enumeration over the snapshot: the idle process (id 0) first, as
// Windows lists it, then the running processes. At most cb / 4 ids are written;
// bytesReturned tells the bytes written. False with ERROR_INVALID_PARAMETER for a missing
// buffer.
bool EnumProcesses(Cardinal* processIds, Cardinal cb, Cardinal& bytesReturned);

Cardinal GetCurrentProcessId();

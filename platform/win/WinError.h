#pragma once
// Windows error codes and the per-thread last error. Every operation of the Windows-machine
// layer that reports failure by its result leaves the reason here, as the system's calls do.

#include "platform/rtl/Types.h"

constexpr Cardinal ERROR_SUCCESS = 0;
constexpr Cardinal ERROR_INVALID_FUNCTION = 1;
constexpr Cardinal ERROR_FILE_NOT_FOUND = 2;
constexpr Cardinal ERROR_PATH_NOT_FOUND = 3;
constexpr Cardinal ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr Cardinal ERROR_ACCESS_DENIED = 5;
constexpr Cardinal ERROR_INVALID_HANDLE = 6;
constexpr Cardinal ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr Cardinal ERROR_INVALID_DRIVE = 15;
constexpr Cardinal ERROR_CURRENT_DIRECTORY = 16;
constexpr Cardinal ERROR_NOT_SAME_DEVICE = 17;
constexpr Cardinal ERROR_NO_MORE_FILES = 18;
constexpr Cardinal ERROR_WRITE_PROTECT = 19;
constexpr Cardinal ERROR_NOT_READY = 21;
constexpr Cardinal ERROR_WRITE_FAULT = 29;
constexpr Cardinal ERROR_READ_FAULT = 30;
constexpr Cardinal ERROR_SHARING_VIOLATION = 32;
constexpr Cardinal ERROR_LOCK_VIOLATION = 33;
constexpr Cardinal ERROR_HANDLE_EOF = 38;
constexpr Cardinal ERROR_NOT_SUPPORTED = 50;
constexpr Cardinal ERROR_BAD_NETPATH = 53;
constexpr Cardinal ERROR_FILE_EXISTS = 80;
constexpr Cardinal ERROR_INVALID_PARAMETER = 87;
constexpr Cardinal ERROR_DISK_FULL = 112;
constexpr Cardinal ERROR_INSUFFICIENT_BUFFER = 122;
constexpr Cardinal ERROR_INVALID_NAME = 123;
constexpr Cardinal ERROR_MOD_NOT_FOUND = 126;
constexpr Cardinal ERROR_PROC_NOT_FOUND = 127;
constexpr Cardinal ERROR_NEGATIVE_SEEK = 131;
constexpr Cardinal ERROR_DIR_NOT_EMPTY = 145;
constexpr Cardinal ERROR_BAD_PATHNAME = 161;
constexpr Cardinal ERROR_BUSY = 170;
constexpr Cardinal ERROR_ALREADY_EXISTS = 183;
constexpr Cardinal ERROR_BAD_EXE_FORMAT = 193;
constexpr Cardinal ERROR_ENVVAR_NOT_FOUND = 203;
constexpr Cardinal ERROR_FILENAME_EXCED_RANGE = 206;
constexpr Cardinal ERROR_MORE_DATA = 234;
constexpr Cardinal ERROR_NO_MORE_ITEMS = 259;
constexpr Cardinal ERROR_DIRECTORY = 267;
constexpr Cardinal ERROR_BADDB = 1009;
constexpr Cardinal ERROR_BADKEY = 1010;
constexpr Cardinal ERROR_KEY_DELETED = 1018;
constexpr Cardinal ERROR_NO_MEDIA_IN_DRIVE = 1112;
constexpr Cardinal ERROR_IO_DEVICE = 1117;
constexpr Cardinal ERROR_OLD_WIN_VERSION = 1150;
constexpr Cardinal ERROR_PRIVILEGE_NOT_HELD = 1314;
constexpr Cardinal ERROR_CANT_RESOLVE_FILENAME = 1921;
constexpr Cardinal ERROR_NOT_CONNECTED = 2250;

// The calling thread's last error.
Cardinal GetLastError();
void SetLastError(Cardinal code);

// The Windows code for a POSIX errno value (ERROR_IO_DEVICE for what has no closer match).
Cardinal ErrorFromErrno(int error);
// Whether the code is one that only writing the bytes meets (a full disk, a write or device
// fault), as against creating, opening or replacing a file.
bool IsWriteFailure(Cardinal code);
// Sets the last error from errno and returns false, for the common failure path.
bool FailWithErrno(int error);
// Sets the last error to code and returns false.
bool FailWith(Cardinal code);

// A short text for an error code, as the system's message table would give it.
String SysErrorMessage(Cardinal code);
// Raises EOSError with the code and its text.
[[noreturn]] void RaiseOSError(Cardinal code);
[[noreturn]] void RaiseLastOSError();

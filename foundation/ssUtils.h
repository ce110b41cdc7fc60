#pragma once
// Process-level routines shared by the library: the floating-point environment, sleeping, a
// wait that keeps the user interface alive, the I/O exception, token privileges, the module
// kind and a class-ancestry test by name. None keeps state.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/win/FileAttributes.h"

// Extended precision and round to nearest. Floating-point exceptions stay masked: a trap would
// crash the libraries that share the process, so callers check results instead.
void ResetFpuControlWord();

// Suspends the thread; a negative time counts as 0.
void SleepMs(Integer Milliseconds);

// Sleeps 1 ms and lets the application process its pending messages, repeatedly, until more
// than Milliseconds have passed; always at least once. Message handlers run meanwhile, and an
// exception of one passes to the caller.
void WaitWithMessages(Integer Milliseconds);

// The I/O exception "I/Oエラー (Code)" with ErrorCode Code, for the caller to raise.
EInOutError CreateIoError(Integer Code);

// EWriteError "ファイル <FileName> に書き込めません。" followed by the error's text.
[[noreturn]] void RaiseFileWriteError(const String& FileName, Cardinal Error);
// Replaces the file's whole contents (ReplaceFileContents: the old contents stay on failure).
// A failure of writing the bytes (a full disk, a device fault) raises as RaiseFileWriteError,
// any other EFCreateError "ファイル <FileName> を作成できません。" followed by the error's text.
// Written, when given, receives the facts of the file put in place.
void ReplaceFileText(const String& FileName, const AnsiString& Text, TFileInformation* Written = nullptr);

// There are no token privileges to adjust on this system: always False.
bool EnablePrivilege(const String& PrivilegeName, Cardinal Attributes);

// The system runs as programs, never inside a library: always False.
bool IsModuleDll();

// Whether Obj's class or one of its ancestors has the name ClassName, ASCII letters compared
// in either case; False for a missing object.
bool InheritsFromName(const TObject* Obj, const String& ClassName);

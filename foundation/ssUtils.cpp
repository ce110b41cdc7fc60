/*
 * Small process-level helpers over the platform layer. ReplaceFileText turns an error code into
 * one of two exceptions, WaitWithMessages alternates short sleeps with message processing, and
 * InheritsFromName climbs an object's class chain. They need no order of calls.
 */
#include "foundation/ssUtils.h"

#include "platform/rtl/FloatingPoint.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileOperations.h"
#include "platform/win/WinError.h"

void ResetFpuControlWord() { InitFloatingPoint(); }

void SleepMs(Integer Milliseconds) {
  Sleep(Milliseconds > 0 ? static_cast<Cardinal>(Milliseconds) : 0);
}

void WaitWithMessages(Integer Milliseconds) {
  const Cardinal start = GetTickCount();
  Cardinal elapsed = 0;
  // The comparison is made in 64 bits, so a negative time ends after one pass; 0 goes on until the
  // tick count has moved.
  do {
    Sleep(1);
    ProcessMessages();
    // The unsigned difference stays right across a wrap of the counter.
    elapsed = GetTickCount() - start;
  } while (static_cast<Int64>(elapsed) <= Milliseconds);
}

EInOutError CreateIoError(Integer Code) {
  return EInOutError(Format(u"I/Oエラー (%d)", Code), Code);
}

void RaiseFileWriteError(const String& FileName, Cardinal Error) {
  throw EWriteError(u"ファイル " + FileName + u" に書き込めません。" + SysErrorMessage(Error));
}

void ReplaceFileText(const String& FileName, const AnsiString& Text, TFileInformation* Written) {
  const Cardinal error = ReplaceFileContents(FileName, Text, Written);
  if (error == ERROR_SUCCESS) return;
  if (IsWriteFailure(error)) RaiseFileWriteError(FileName, error);
  throw EFCreateError(u"ファイル " + FileName + u" を作成できません。" + SysErrorMessage(error));
}

bool EnablePrivilege(const String& /*PrivilegeName*/, Cardinal /*Attributes*/) { return false; }

bool IsModuleDll() { return false; }

bool InheritsFromName(const TObject* Obj, const String& ClassName) {
  if (Obj == nullptr) return false;
  // Starts at the object's own class, so that name matches too, and climbs through Parent until it
  // is null above the root.
  for (const TClass* cls = Obj->ClassType(); cls != nullptr; cls = cls->Parent) {
    const String name(cls->Name, cls->Name + std::char_traits<char>::length(cls->Name));
    if (SameText(name, ClassName)) return true;
  }
  return false;
}

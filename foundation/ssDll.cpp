/*
 * Owns at most one library handle and looks up entry points in it. Load goes through the candidate
 * paths and keeps the first that loads; GetFuncAddress then needs that handle. Both end by setting
 * the error flag that isLoadErr returns.
 */
#include "foundation/ssDll.h"

#include "foundation/ssComFolder.h"
#include "platform/rtl/Cp932.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/FileUtils.h"

namespace {

const TPublishedProperties<TssDll> registered(
    {StringProperty<TssDll>(u"DllName", &TssDll::DllName, &TssDll::SetDllName),
     EventProperty(u"OnError", u"TNotifyEvent")});

}  // namespace

TssDll::TssDll(TComponent* AOwner) : TComponent(AOwner) {}

TssDll::~TssDll() { Unload(); }

void TssDll::SetDllName(const String& Value) {
  if (Value == FDllName) return;
  // Must precede the new name, so that a handle never stays open under a name it was not loaded
  // from.
  Unload();
  FDllName = Value;
}

bool TssDll::TryLoad(const String& FileName) {
  FDllHandle = LoadLibrary(FileName);
  return FDllHandle != 0;
}

bool TssDll::Load() {
  // Frees the earlier handle, which the next LoadLibrary result would otherwise overwrite.
  Unload();
  FisLoadErr = false;
  if (ExtractFilePath(FDllName).empty()) {
    const String programFolder = ExtractFilePath(ProgramFileName());
    if (!programFolder.empty() && TryLoad(programFolder + FDllName)) return true;
    if (TryLoad(CommonFolder()->BinFolder() + u"\\" + FDllName)) return true;
  }
  if (TryLoad(FDllName)) return true;
  ReportError();
  return false;
}

FARPROC TssDll::GetFuncAddress(const AnsiString& lpszProc) {
  FARPROC address = FDllHandle == 0 ? nullptr : GetProcAddress(FDllHandle, lpszProc);
  // Rewritten by each lookup, so a later success clears an earlier failure.
  FisLoadErr = address == nullptr;
  if (FisLoadErr && OnError) OnError(this);
  return address;
}

FARPROC TssDll::GetFuncAddress(const String& lpszProc) { return GetFuncAddress(StringToAnsi(lpszProc)); }

void TssDll::Unload() {
  if (FDllHandle != 0) FreeLibrary(FDllHandle);
  FDllHandle = 0;
  FisLoadErr = false;
}

void TssDll::ReportError() {
  FisLoadErr = true;
  if (OnError) OnError(this);
}

#pragma once
// A component that loads one library and resolves its entry points. Failures are reported by
// results, isLoadErr and OnError, never by exceptions.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/win/Library.h"

class TssDll : public TComponent {
  CLASS_INFO(TssDll, TComponent)

 public:
  explicit TssDll(TComponent* AOwner);
  ~TssDll() override;

  const String& DllName() const { return FDllName; }
  // A different name unloads the library first.
  void SetDllName(const String& Value);
  bool isLoadErr() const { return FisLoadErr; }

  // A name without a folder is tried in the program's folder, then in the suite's bin folder,
  // then through the system's search; a name with a folder only as given. False (isLoadErr,
  // OnError) when nothing loads.
  bool Load();
  // nullptr when no library is loaded or the entry is missing; isLoadErr tells which way the
  // last lookup went, and a missing entry fires OnError.
  FARPROC GetFuncAddress(const AnsiString& lpszProc);
  // The name is looked up in code page 932.
  FARPROC GetFuncAddress(const String& lpszProc);
  void Unload();

  HMODULE DllHandle() const { return FDllHandle; }

  TNotifyEvent OnError;

 private:
  bool TryLoad(const String& FileName);
  void ReportError();

  String FDllName;
  HMODULE FDllHandle = 0;
  bool FisLoadErr = false;
};

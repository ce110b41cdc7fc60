#pragma once
// The companion e-filing program's data-control library "NxDtCtrl.dll", built in. That
// program does not run here, so by default the library cannot be loaded anywhere; a test puts
// in the answers it needs (SetNxDtCtrlAnswers), after which the library is found where a file
// "NxDtCtrl.dll" lies, as the real one would be. Both entries take the client's code text
// (office and client codes, code page 932), the personal code and the system id:
//   CheckDataOnSV  the state of the client's data on the server, as an integer
//   GetDataPath    the folder of the client's data on the server (code page 932); the text
//                  stays valid until the next call

#include <functional>
#include <string>

#include "platform/rtl/Types.h"

inline constexpr char16_t NxDtCtrlName[] = u"NxDtCtrl.dll";

using TCheckDataOnSV = int(const char* code, int kojinCode, const char* systemId);
using TNxGetDataPath = const char*(const char* code, int kojinCode, const char* systemId);

struct TNxDtCtrlAnswers {
  std::function<int(const std::string& code, int kojinCode, const std::string& systemId)> CheckDataOnSV;
  std::function<std::string(const std::string& code, int kojinCode, const std::string& systemId)> GetDataPath;
};

// The library becomes loadable with these answers (an answer left empty gives -1 and "").
void SetNxDtCtrlAnswers(TNxDtCtrlAnswers answers);
// Back to the default: not loadable.
void ClearNxDtCtrlAnswers();

// Registers the module with the loader, not loadable; again is harmless.
void RegisterNxDtCtrl();

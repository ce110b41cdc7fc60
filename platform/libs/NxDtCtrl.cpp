/*
 * Forwards the two entries of the module to answers that a program puts in beforehand. One
 * optional record holds them: setting it also makes the module loadable, and clearing it makes it
 * absent again, so the record and the loader's state change together.
 */
#include "platform/libs/NxDtCtrl.h"

#include <optional>

#include "platform/win/Library.h"

namespace {

std::optional<TNxDtCtrlAnswers>& Answers() {
  static std::optional<TNxDtCtrlAnswers> answers;
  return answers;
}

int CheckDataOnSV(const char* code, int kojinCode, const char* systemId) {
  const auto& answers = Answers();
  // An entry can be left unset while the other is given, so both the record and its function are
  // tested.
  if (!answers || !answers->CheckDataOnSV) return -1;
  return answers->CheckDataOnSV(code ? code : "", kojinCode, systemId ? systemId : "");
}

const char* GetDataPath(const char* code, int kojinCode, const char* systemId) {
  // Static, because the caller gets a bare pointer into it; the next call overwrites the text.
  static std::string path;
  const auto& answers = Answers();
  path = answers && answers->GetDataPath ? answers->GetDataPath(code ? code : "", kojinCode, systemId ? systemId : "")
                                         : std::string();
  return path.c_str();
}

}  // namespace

void SetNxDtCtrlAnswers(TNxDtCtrlAnswers answers) {
  Answers() = std::move(answers);
  SetModuleAbsent(NxDtCtrlName, false);
}

void ClearNxDtCtrlAnswers() {
  Answers().reset();
  SetModuleAbsent(NxDtCtrlName, true);
}

void RegisterNxDtCtrl() {
  RegisterBuiltinModule(TBuiltinModule{NxDtCtrlName,
                                       false,
                                       {
                                           BuiltinEntry<TCheckDataOnSV>("CheckDataOnSV", CheckDataOnSV),
                                           BuiltinEntry<TNxGetDataPath>("GetDataPath", GetDataPath),
                                       }});
  // Answers set before this call keep the module loadable.
  if (!Answers()) SetModuleAbsent(NxDtCtrlName, true);
}

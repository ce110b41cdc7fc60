#pragma once
// A headless application in a fresh installation of the suite, a second fixed drive D:, and
// the answers to the modal dialogs that the environment shows: each dialog that comes up is
// handed to the next answer, which reads it and closes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "screen/ssMsgDlg.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace environment_test {

inline std::string Utf8(const String& s) { return StringToUtf8(s); }

// Every file below a folder, as relative Windows paths.
inline std::set<std::string> FilesBelow(const String& folder) {
  std::set<std::string> files;
  const std::optional<std::filesystem::path> root = ExistingLinuxPath(folder);
  if (!root) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*root)) {
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), *root).generic_string());
  }
  return files;
}


// The contents of a file, or "<missing>".
inline std::string ReadText(const String& path) {
  const std::optional<std::filesystem::path> file = ExistingLinuxPath(path);
  if (!file) return "<missing>";
  std::ifstream in(*file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The modal form on top, if any.
inline TCustomForm* ModalForm() {
  for (Integer i = Screen()->FormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen()->Forms(i);
    if (form->Visible() && form->FormState().Contains(fsModal)) return form;
  }
  return nullptr;
}

// The texts of every label on a form, joined by new lines.
inline String LabelTexts(const TWinControl& parent) {
  String texts;
  for (Integer i = 0; i < parent.ControlCount(); ++i) {
    const TControl* control = parent.Controls(i);
    const auto* label = dynamic_cast<const TCustomLabel*>(control);
    if (label != nullptr && !label->Caption().empty()) texts += label->Caption() + u"\n";
    if (const auto* inner = dynamic_cast<const TWinControl*>(control)) texts += LabelTexts(*inner);
  }
  return texts;
}

// Each modal form that comes up is given to the next answer; Shown keeps the caption and the
// label texts of each. A form still up when no answer is left is closed with mrAbort.
class TModalAnswers {
 public:
  using TAnswer = std::function<void(TCustomForm& form)>;

  explicit TModalAnswers(std::vector<TAnswer> answers) : FAnswers(std::move(answers)) {
    FTimer = SetTimerProc(10, [this] { Step(); });
  }
  ~TModalAnswers() { KillTimerProc(FTimer); }
  TModalAnswers(const TModalAnswers&) = delete;
  TModalAnswers& operator=(const TModalAnswers&) = delete;

  std::vector<String> Shown;

  // Clicks the button of that kind of a message dialog (Retry, Cancel, Yes, No ...).
  static TAnswer Press(TssMDialogBtnKind kind) {
    return [kind](TCustomForm& form) {
      auto& dialog = dynamic_cast<TfmMDialog&>(form);
      dialog.Button(kind)->Click();
    };
  }
  // Runs a step (such as mending a drive), then clicks the button.
  static TAnswer After(std::function<void()> step, TssMDialogBtnKind kind) {
    return [step = std::move(step), kind](TCustomForm& form) {
      step();
      Press(kind)(form);
    };
  }
  static TAnswer Close() {
    return [](TCustomForm& form) { form.SetModalResult(mrOk); };
  }

 private:
  void Step() {
    TCustomForm* form = ModalForm();
    if (form == nullptr || form->ModalResult() != mrNone) return;
    Shown.push_back(form->Caption() + u"\n" + LabelTexts(*form));
    if (FNext < FAnswers.size()) return FAnswers[FNext++](*form);
    form->SetModalResult(mrAbort);
  }

  std::vector<TAnswer> FAnswers;
  std::size_t FNext = 0;
  std::uintptr_t FTimer = 0;
};

// The suite at C:\ZEL on drive C: and an empty fixed drive D:.
class EnvironmentTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    DriveD = Suite.Prefix().MakeFolder("drive_d");
    MapDrive(u'D', DriveD);
  }

  // Writes a file with the given contents (a Windows path, its folders created).
  static void Put(const String& path, const AnsiString& bytes = "x") { fixtures::TSuiteInstallation::WriteFile(path, bytes); }

  fixtures::TSuiteInstallation Suite;
  std::filesystem::path DriveD;
};

}  // namespace environment_test

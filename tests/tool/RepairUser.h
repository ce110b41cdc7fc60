#pragma once
// A user of the repair tool for the headless tests: it clicks "復旧開始" once, answers every
// box with its OK button and notes what each showed, and closes the form when it stays open
// after its run.

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "screen/ssMsgDlg.h"
#include "tool/TQVBugRestoreMain.h"

namespace repair_test {

enum class TBoxIcon { None, Error, Information, Other };

// One summary box as the user saw it.
struct TSummary {
  String Title;
  String Msg;
  String SubMsg;
  TColor Color = clNone;
  TBoxIcon Icon = TBoxIcon::None;
  std::vector<String> Buttons;
};

// What one run of the tool showed, and how it ended.
struct TRun {
  int ExitCode = -1;
  std::vector<String> Boxes;  // the plain message boxes, default handler's included
  std::vector<TSummary> Summaries;
  bool FormSeen = false;
  String KanyoInfo;             // the client label when the button was clicked
  bool LeftOpen = false;        // the form stayed open after its run
  bool ButtonEnabledLeft = true;
};

inline TBoxIcon IconOf(const TfmMDialog& dialog) {
  if (dialog.IconImage() == nullptr) return TBoxIcon::None;
  const HICON icon = dialog.IconImage()->Picture()->Icon()->Handle();
  if (icon == TssMessageDialog::GetIconHandle(mtError)) return TBoxIcon::Error;
  if (icon == TssMessageDialog::GetIconHandle(mtInformation)) return TBoxIcon::Information;
  return TBoxIcon::Other;
}

template <class T>
inline T* FindChild(TWinControl& parent) {
  for (Integer i = 0; i < parent.ControlCount(); ++i) {
    if (auto* child = dynamic_cast<T*>(parent.Controls(i))) return child;
  }
  return nullptr;
}

// Plays the user: clicks "復旧開始" once, answers every box with its OK button (a question
// without one with No) and notes what it showed, and closes the form when it stays open after
// its run. AtSummary runs once while the first box with an OK button is open, before its OK.
class TUser {
 public:
  // Click is the input API's click on a control of a form.
  using TClick = std::function<void(TCustomForm* Form, const TControl* Control)>;

  TUser(TRun& run, TClick click, std::function<void()> atSummary = nullptr)
      : FRun(run), FClick(std::move(click)), FAtSummary(std::move(atSummary)) {
    FTimer = SetTimerProc(20, [this] { Tick(); });
  }
  ~TUser() { KillTimerProc(FTimer); }
  TUser(const TUser&) = delete;
  TUser& operator=(const TUser&) = delete;

 private:
  void Tick() {
    // A guard against a run that never ends, not a measure of speed.
    if (++FTicks > 5000) return Application()->Terminate();
    TfmRestoreMain* form = nullptr;
    TCustomForm* box = nullptr;
    bool answeredShown = false;
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      TCustomForm* shown = Screen()->Forms(i);
      if (auto* main = dynamic_cast<TfmRestoreMain*>(shown)) {
        form = main;
      } else if (shown->Visible()) {
        // A box of another kind or caption at the same place is a new one.
        const bool answered =
            shown == FAnswered && typeid(*shown) == *FAnsweredType && shown->Caption() == FAnsweredCaption;
        answeredShown = answeredShown || answered;
        if (!answered) box = shown;
      }
    }
    // A box answered a moment ago may still be closing; a later box may reuse its place.
    if (!answeredShown) FAnswered = nullptr;
    if (box != nullptr) return Answer(*box);
    if (form == nullptr || !form->Visible()) return;
    FRun.FormSeen = true;
    if (!FClicked) return ClickStart(*form);
    if (FAnswered != nullptr || ++FIdle < 10) return;
    FRun.LeftOpen = true;
    FRun.ButtonEnabledLeft = form->btnRestoreStart->Enabled();
    form->Close();
  }

  void Answer(TCustomForm& box) {
    FIdle = 0;
    FAnswered = &box;
    FAnsweredType = &typeid(box);
    FAnsweredCaption = box.Caption();
    if (auto* dialog = dynamic_cast<TfmMDialog*>(&box)) return AnswerSummary(*dialog);
    const TLabel* label = FindChild<TLabel>(box);
    FRun.Boxes.push_back(label != nullptr ? label->Caption() : String());
    Press(box, FindChild<TButton>(box));
  }

  void AnswerSummary(TfmMDialog& dialog) {
    TSummary summary{dialog.Caption(), dialog.MsgLabel()->Caption(), dialog.SubMsgLabel()->Caption(),
                     dialog.Color(),   IconOf(dialog),               {}};
    for (Integer i = 0; i < dialog.ButtonPanel()->ControlCount(); ++i) {
      if (auto* button = dynamic_cast<TssButton*>(dialog.ButtonPanel()->Controls(i))) {
        summary.Buttons.push_back(button->Caption());
      }
    }
    FRun.Summaries.push_back(summary);
    if (FAtSummary && dialog.Button(dbkOk) != nullptr) std::exchange(FAtSummary, nullptr)();
    // A question without OK (the client data manager's, of another program) is answered No.
    Press(dialog, dialog.Button(dbkOk) != nullptr ? dialog.Button(dbkOk) : dialog.Button(dbkNo));
  }

  void ClickStart(TfmRestoreMain& form) {
    FClicked = true;
    FRun.KanyoInfo = form.lblKanyoInfo->Caption();
    Press(form, form.btnRestoreStart);
  }

  void Press(TCustomForm& form, const TControl* button) {
    if (button == nullptr) return Application()->Terminate();
    FClick(&form, button);
  }

  TRun& FRun;
  TClick FClick;
  std::function<void()> FAtSummary;
  std::uintptr_t FTimer = 0;
  Integer FTicks = 0;
  Integer FIdle = 0;
  bool FClicked = false;
  const TCustomForm* FAnswered = nullptr;
  const std::type_info* FAnsweredType = nullptr;
  String FAnsweredCaption;
};

}  // namespace repair_test

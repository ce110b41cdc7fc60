/*
 * Publishes Kind, carries it over to the base bitmap button and picks from it what a click does.
 * Ordinary kinds are handed down as they are, while the exit kinds become a base close button with
 * their own caption. For those, Click sends WM_CLOSE to the application's windows instead of
 * clicking.
 */
#include "screen/ssButton.h"

#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/TypInfo.h"

namespace {

bool IsExitKind(TssBitBtnKind Kind) { return Kind == bkAllExit || Kind == bkExitToMain; }

String ExitCaption(TssBitBtnKind Kind) { return Kind == bkAllExit ? u"プログラムの終了(&X)" : u"処理終了(&Q)"; }

const TPublishedProperties<TssButton> registered(
    {EnumProperty<TssButton>(u"Kind", u"TssBitBtnKind",
                             {u"bkCustom", u"bkOK", u"bkCancel", u"bkHelp", u"bkYes", u"bkNo", u"bkClose", u"bkAbort",
                              u"bkRetry", u"bkIgnore", u"bkAll", u"bkAllExit", u"bkExitToMain"},
                             &TssButton::Kind, &TssButton::SetKind)});

}  // namespace

TssButton::TssButton(TComponent* AOwner) : TssOrgBitButton(AOwner) {}

void TssButton::SetKind(TssBitBtnKind Value) {
  if (Value == FKind) return;
  if (IsExitKind(Value)) {
    // The base kind goes first, because setting it brings its own caption and glyph, which the
    // next two calls replace.
    TssOrgBitButton::SetKind(bkxClose);
    SetGlyph(nullptr);
    SetCaption(ExitCaption(Value));
  } else {
    // The base kind is already bkxClose: only a change of it brings back its caption and glyph.
    if (IsExitKind(FKind) && Value == bkClose) TssOrgBitButton::SetKind(bkxCustom);
    TssOrgBitButton::SetKind(static_cast<TBitBtnKind>(Value));
  }
  FKind = Value;
}

void TssButton::Click() {
  if (!IsExitKind(FKind) || GetParentForm(this) == nullptr) return TssOrgBitButton::Click();
  const bool allExit = FKind == bkAllExit;
  TApplication* application = Application();
  TCustomForm* mainForm = application->MainForm();
  // The handles are taken first: closing a form may change the application's components.
  std::vector<HWND> others;
  for (Integer i = 0; i < application->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TWinControl*>(application->Components(i));
    if (control != nullptr && control != mainForm) others.push_back(control->Handle());
  }
  const HWND mainHandle = mainForm != nullptr ? mainForm->Handle() : 0;
  for (HWND handle : others) {
    // Closing one form may destroy another, so each handle is tested again just before its
    // message.
    if (IsWindowHandle(handle)) SendMessage(handle, WM_CLOSE, 0, 0);
  }
  // The main form comes last: SendMessage returns only after a window has handled its WM_CLOSE.
  if (allExit && IsWindowHandle(mainHandle)) SendMessage(mainHandle, WM_CLOSE, 0, 0);
}

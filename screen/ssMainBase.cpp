/*
 * Shows a form modally in a loop of its own and can delay its disappearance. ShowModalEx positions
 * the form and runs RunModalLoop; with a close delay the form stays visible after the loop until
 * TimerTick hides it, and a Free in that time is put off to the same tick. While Following holds,
 * moves and size changes are copied to the reference form. fSaveWidth, fSaveHeight and
 * fBeforeMaximized hold the state that Activate puts back.
 */
#include "screen/ssMainBase.h"

#include "foundation/aaComFolder.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"

namespace {

constexpr Integer LeaveAlone = -10000;
constexpr Cardinal TickInterval = 150;
constexpr Cardinal DefaultCloseDelay = 500;

const TPublishedProperties<TssMainFmBase> registered(
    {BoolProperty<TssMainFmBase>(u"ParentFormVisible", &TssMainFmBase::ParentFormVisible,
                                 &TssMainFmBase::SetParentFormVisible),
     BoolProperty<TssMainFmBase>(u"OldStyle", &TssMainFmBase::OldStyle, &TssMainFmBase::SetOldStyle),
     BoolProperty<TssMainFmBase>(u"IdfMainBase", &TssMainFmBase::IdfMainBase, &TssMainFmBase::SetIdfMainBase)});

// The unit's start and end: the suite's common-folder object lives while the process runs.
class TMainBaseUnit {
 public:
  TMainBaseUnit() { TaaCommonFolder::CreateObject(); }
  ~TMainBaseUnit() { TaaCommonFolder::FreeObject(); }
  TMainBaseUnit(const TMainBaseUnit&) = delete;
  TMainBaseUnit& operator=(const TMainBaseUnit&) = delete;
};

// The static is made by the first constructor call and destroyed at process end; later forms share
// it.
void StartUnit() { static TMainBaseUnit unit; }

}  // namespace

TssMainFmBase::TssMainFmBase(TComponent* AOwner) : TssFormFmBase(AOwner) { StartUnit(); }

TssMainFmBase::TssMainFmBase(TComponent* AOwner, TCreateNew tag) : TssFormFmBase(AOwner, tag) { StartUnit(); }

TssMainFmBase::~TssMainFmBase() {
  if (Timer != nullptr) Timer->Free();
}

void TssMainFmBase::AfterDesign() {
  TssFormFmBase::AfterDesign();
  fBeforeMaximized = WindowState() == wsMaximized;
}

void TssMainFmBase::DoCreate() {
  TssFormFmBase::DoCreate();
  PlaceOnCreate();
  ChangeSize(FormSizeMem()->Width());
  // Another living form or a module DLL brings the delayed close; a program's first form gets
  // neither timer nor delay here.
  if (LivingFormCount() > 1 || IsModuleDll()) {
    MakeTimer();
    FCloseDelay = DefaultCloseDelay;
  }
  fNeedActivate = true;
}

void TssMainFmBase::MakeTimer() {
  if (Timer != nullptr) return;
  Timer = NewComponent<TTimer>(this);
  Timer->SetEnabled(false);
  Timer->SetInterval(TickInterval);
  Timer->SetOnTimer([this](TObject* Sender) { TimerTick(Sender); });
}

void TssMainFmBase::Free() {
  if (!Visible() || Timer == nullptr || !Timer->Enabled()) return TComponent::Free();
  // The object outlives this call: bDestroy leaves the release to TimerTick, so that the form
  // stays visible for its delay.
  if (FCloseDelay != 0) {
    bDestroy = true;
    return;
  }
  Timer->SetOnTimer(nullptr);
  TComponent::Free();
}

void TssMainFmBase::TimerTick(TObject*) {
  ++TimerCount;
  // The form stays while it is in the foreground and the delay has not run out: with ticks of 150
  // and a delay of 500, the third tick reaches 450 and the fourth, at 600, hides it.
  if (GetForegroundWindow() == HandleValue() && Timer->Interval() * TimerCount <= FCloseDelay) return;
  TimerCount = 0;
  Hide();
  Timer->SetEnabled(false);
  SetFormStateFlag(fsModal, false);
  if (!bDestroy) return;
  bDestroy = false;
  // Destroyed once this tick is over, not inside its own timer's handler.
  Release();
}

void TssMainFmBase::SetShowPos(Integer ATop, Integer ALeft) {
  if (ATop != LeaveAlone) MoveForm(ATop, ALeft);
}

void TssMainFmBase::ChangeSize(Integer NewWidth) {
  TssFormFmBase::ChangeSize(NewWidth);
  // Taken after the base has zoomed, so that Activate puts back the new size and not the old one.
  fBeforeMaximized = WindowState() == wsMaximized;
  fSaveWidth = Width();
  fSaveHeight = Height();
}

TModalResult TssMainFmBase::ShowModalEx(Integer ATop, Integer ALeft) {
  SetInExMethod(true);
  const auto shown = ScopeExit([this] { SetInExMethod(false); });
  SetShowPosEx(ATop, ALeft);
  RunModalLoop();
  return ModalResult();
}

void TssMainFmBase::RunModalLoop() {
  CancelDrag();
  if (Visible() || !Enabled() || FormState().Contains(fsModal) || FormStyle() == fsMDIChild) {
    throw EInvalidOperation(u"CannotShowModal");
  }
  if (HWND capture = GetCapture(); capture != 0) SendMessage(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();

  SetFormStateFlag(fsModal, true);
  Application()->ModalStarted();
  ActiveWindow = GetActiveWindow();
  SaveCursor = Screen()->Cursor();
  Screen()->SetCursor(crDefault);
  const Integer cursorCount = Screen()->CursorCount();
  WindowList = DisableTaskWindows(0);
  // WndProc drops CM_ACTIVATE while this is False, so the activation during Show is skipped and
  // the Perform below does it.
  fNeedActivate = false;

  // Runs also when the loop throws. The other windows are enabled before SetActiveWindow, as a
  // window must be enabled to be activated. With a delay, fsModal stays set until TimerTick.
  const auto finished = ScopeExit([this, cursorCount] {
    bDestroy = false;
    if (FCloseDelay != 0) {
      MakeTimer();
      Timer->SetInterval(TickInterval);
      Timer->SetEnabled(true);
      TimerCount = 0;
    } else {
      Hide();
      SetFormStateFlag(fsModal, false);
    }
    Screen()->SetCursor(Screen()->CursorCount() == cursorCount ? SaveCursor : crDefault);
    EnableTaskWindows(WindowList);
    WindowList.clear();
    if (FCloseDelay == 0 && ActiveWindow != 0 && IsWindow(ActiveWindow)) SetActiveWindow(ActiveWindow);
    Application()->ModalFinished();
  });
  TssFormFmBase::Show(LeaveAlone, LeaveAlone);
  fNeedActivate = true;
  SetModalResult(mrNone);
  if (fOldStyle) {
    Application()->ProcessMessages();
    Perform(CM_ACTIVATE);
    // The messages or the activation may already have set a result; the loop below is then not
    // entered, so the close is handled here.
    if (ModalResult() != mrNone) CloseModal();
  } else {
    Perform(CM_ACTIVATE);
  }
  while (ModalResult() == mrNone) {
    Application()->HandleMessage();
    if (Application()->Terminated()) {
      SetModalResult(mrCancel);
    } else if (ModalResult() != mrNone) {
      // If CloseModal puts the result back to mrNone, the loop goes on.
      CloseModal();
    }
  }
  Perform(CM_DEACTIVATE);
}

void TssMainFmBase::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ACTIVATE:
      if (fNeedActivate) TssFormFmBase::WndProc(Message);
      return;
    case WM_CLOSE: return WMClose(Message);
    case WM_MOVE: return WMMove(Message);
    case WM_SIZE: return WMSize(Message);
    default: TssFormFmBase::WndProc(Message);
  }
}

// An MDI child closes to its icon when it has a minimize button, and otherwise stays.
void TssMainFmBase::WMClose(TMessage&) {
  if (FormStyle() != fsMDIChild) return CloseWith(caHide);
  CloseWith(BorderIcons().Contains(biMinimize) ? caMinimize : caNone);
}

bool TssMainFmBase::Following() const { return !fParentFormVisible && InExMethod() && MovingFlag(); }

TssMainFmBase* TssMainFmBase::AsMainBase(TCustomForm* Form) const {
  return InheritsFromName(Form, u"TssMainFmBase") ? dynamic_cast<TssMainFmBase*>(Form) : nullptr;
}

void TssMainFmBase::WMMove(TMessage& Message) {
  if (Following()) {
    TCustomForm* reference = FindReferenceForm(this);
    if (reference != nullptr && reference != this) {
      reference->SetTop(Top());
      reference->SetLeft(Left());
    }
  }
  TssFormFmBase::WndProc(Message);
}

void TssMainFmBase::WMSize(TMessage& Message) {
  TssFormFmBase::WndProc(Message);
  // fInResize is set while another form's Resize imposes its bounds, which must not be saved as
  // this form's own size.
  if (Screen()->ActiveForm() != this || fInResize) return;
  if (Message.WParam == SIZE_MAXIMIZED) {
    fBeforeMaximized = true;
  } else if (Message.WParam == SIZE_RESTORED) {
    fBeforeMaximized = false;
    if (fNeedSaveSize) {
      fSaveWidth = Width();
      fSaveHeight = Height();
    }
  }
}

void TssMainFmBase::Activate() {
  const bool mainForm = Application()->MainForm() == this;
  if (mainForm || (InExMethod() && !fFollowChildSizeOnShowModalEx)) {
    if (!fBeforeMaximized || fInResize) {
      // Keeps WMSize from saving between the two calls: with 900 x 700 saved and a present height
      // of 600, SetWidth would turn fSaveHeight into 600 before SetHeight reads it.
      fNeedSaveSize = false;
      SetWidth(fSaveWidth);
      SetHeight(fSaveHeight);
      fNeedSaveSize = true;
    } else {
      SetWindowState(wsMaximized);
    }
  }
  TssFormFmBase::Activate();
}

void TssMainFmBase::Resize() {
  TssFormFmBase::Resize();
  if (!Following()) return;
  TCustomForm* reference = FindReferenceForm(this);
  if (reference == nullptr || reference == this) return;
  TWinControl* activeControl = Screen()->ActiveControl();
  if (WindowState() == wsMaximized) {
    // The main form is not maximized along, though it does take over a normal size below.
    if (reference == Application()->MainForm()) return;
    reference->SetWindowState(wsMaximized);
  } else {
    reference->SetWindowState(wsNormal);
    TssMainFmBase* follower = AsMainBase(reference);
    if (follower != nullptr) follower->fInResize = true;
    reference->SetBounds(Left(), Top(), Width(), Height());
    if (follower != nullptr) follower->fInResize = false;
  }
  // Changing the reference form may move the focus, so the control that had it gets it back.
  if (activeControl != nullptr && activeControl->CanFocus()) activeControl->SetFocus();
}

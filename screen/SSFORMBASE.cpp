/*
 * Gives forms their common behaviour on top of TForm: remembered place, zoom, centring,
 * minimize-all and a self-drawn caption. DoCreate must run first: it counts the form, makes the
 * zoom engine and records the design position that SetShowPos later scales. Messages enter through
 * WndProc, and a showing leads from CM_SHOWINGCHANGED to WM_SHOWWINDOW, where a pending restore
 * handler is run. The forms share the size memory, the count of living forms and the application's
 * one OnRestore handler. Activate and Deactivate work as a pair on the application window's style
 * and system menu.
 */
#include "screen/SSFORMBASE.h"

#include "foundation/ssOSVer.h"
#include "foundation/ssUtils.h"
#include "foundation/ssZelReg.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemInfo.h"
#include "screen/ssAdjFormPos.h"
#include "screen/ssWin7Uty.h"
#include "screen/ssXPTheme.h"

namespace {

// Compared with ATop alone; when it matches, ALeft is ignored as well.
constexpr Integer LeaveAlone = -10000;

const TPublishedProperties<TssFormFmBase> registered(
    {EnumProperty<TssFormFmBase>(u"Position", u"TPosition",
                                 {u"poDesigned", u"poDefault", u"poDefaultPosOnly", u"poDefaultSizeOnly",
                                  u"poScreenCenter", u"poDesktopCenter", u"poMainFormCenter", u"poOwnerFormCenter"},
                                 &TssFormFmBase::Position, &TssFormFmBase::SetPosition),
     BoolProperty<TssFormFmBase>(u"LargeCaption", &TssFormFmBase::LargeCaption, &TssFormFmBase::SetLargeCaption),
     BoolProperty<TssFormFmBase>(u"AllMinimize", &TssFormFmBase::AllMinimize, &TssFormFmBase::SetAllMinimize),
     BoolProperty<TssFormFmBase>(u"AutoGridScaled", &TssFormFmBase::AutoGridScaled,
                                 &TssFormFmBase::SetAutoGridScaled),
     IntegerProperty<TssFormFmBase>(u"ClearKey", &TssFormFmBase::ClearKey, &TssFormFmBase::SetClearKey),
     EventProperty(u"OnChangeSize", u"TChangeSizeEvent"),
     EventProperty(u"OnEndSessionQuery", u"TQueryEndSessionEvent")});

// Held in a function so that the count is ready at its first use, whatever the order of static
// initialisation.
Integer& LivingForms() {
  static Integer count = 0;
  return count;
}

// The form whose ApplicationRestore the application's OnRestore calls, so that a form going
// away can take its handler back.
TssFormFmBase*& RestoreForm() {
  static TssFormFmBase* form = nullptr;
  return form;
}

// The unit's start step, made at the first form.
void StartUnit() {
  // The initialiser of a local static runs once, at the first call, so later forms leave the
  // control word as it is.
  static const bool started = [] {
    ResetFpuControlWord();
    return true;
  }();
  (void)started;
}

bool AboveWinXP() { return TssOSVer().isAboveWinXP(); }

// "DisableLargeCaption" of the current user, read without creating its key.
bool LargeCaptionDisabled() {
  TssZELRegistry registry(u"Common");
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(u"Ferncast", false)) return false;
  // A missing value, one of another type and an integer other than 1 all leave the large caption
  // allowed.
  if (registry.GetDataType(u"DisableLargeCaption") != TRegDataType::rdInteger) return false;
  return registry.ReadInteger(u"DisableLargeCaption") == 1;
}

// The system's caption font: the stock system font, as there are no non-client metrics here.
std::unique_ptr<TFont> GetCaptionFont() {
  auto font = std::make_unique<TFont>();
  // UseLargeCaption compares the font's Size in points, which depends on the pixels per inch set
  // here.
  font->SetPixelsPerInch(Screen()->PixelsPerInch());
  font->SetHandle(GetStockFont(SYSTEM_FONT));
  return font;
}

// With false the call gives the window's own copy of the menu, which can be edited; with true it
// would throw the edits away.
HMENU ApplicationSysMenu() { return GetSystemMenu(Application()->Handle(), false); }

}  // namespace

Integer LivingFormCount() { return LivingForms(); }

// ---- Creation and destruction

TssFormFmBase::TssFormFmBase(TComponent* AOwner) : TForm(AOwner) {}

TssFormFmBase::TssFormFmBase(TComponent* AOwner, TCreateNew tag) : TForm(AOwner, tag) {}

TssFormFmBase::~TssFormFmBase() {
  // OnRestore holds a lambda with a pointer to this form. A handler that belongs to another form
  // is left in place.
  if (RestoreForm() == this) {
    Application()->OnRestore = nullptr;
    RestoreForm() = nullptr;
  }
  // The zoom engine was given a pointer to this form, so it goes while the form is still whole.
  fFormResize.reset();
  fCaptionFont.reset();
  // The order of the test matters: a form whose DoCreate never counted it must not lower the
  // count. With two living forms the first destroyed takes the count to 1 and returns here; the
  // second reaches 0 and goes on to store its place.
  if (!fLiving || --LivingForms() > 0) return;
  if (TssFormSizeMem* memory = FormSizeMem()) {
    memory->SetTop(Top());
    memory->SetLeft(Left());
  }
  try {
    FreeFormSizeMem();
  } catch (...) {
    // A destructor cannot pass the error on; PutKakusyukuInfo reports write errors.
  }
}

void TssFormFmBase::AfterDesign() {
  SetAutoScroll(false);
  FFirstDisp = true;
  // The design's handler is saved before it is replaced. This may run only once per form: a second
  // run would save the wrapper itself, and HelpHandler would then call itself without end.
  FOnHelp = OnHelp;
  OnHelp = [this](Word Command, Integer Data, bool& CallHelp) { return HelpHandler(Command, Data, CallHelp); };
  fCaption = Caption();
}

void TssFormFmBase::DoCreate() {
  AfterDesign();
  StartUnit();
  CreateFormSizeMem();
  // Counted only once the size memory exists. If creating it raises, fLiving is still false and
  // the destructor leaves the count alone.
  ++LivingForms();
  fLiving = true;
  fFormResize = std::make_unique<TssFormResize>(this);
  FMovingFlag = true;
  // Position and size are recorded before TForm::DoCreate, because an OnCreate handler run there
  // may already move or resize the form.
  fDsnTop = Top();
  fDsnLeft = Left();
  fFormResize->SetDsnHeight(Height());
  fFormResize->SetDsnWidth(Width());
  fOrgAutoScroll = AutoScroll();
  TForm::DoCreate();
}

// ---- Placement and position

void TssFormFmBase::PlaceOnCreate() {
  TssFormSizeMem* memory = FormSizeMem();
  if (memory == nullptr) return;
  // A width of -1 means that none is remembered. The count is 1 only if DoCreate has already
  // counted this form, so this must be called after it. Later forms with a remembered width stay
  // where they are.
  if (LivingFormCount() == 1 && memory->Width() != -1) return MoveForm(memory->Top(), memory->Left());
  if (memory->Width() != -1) return;
  // A form of 800 by 600 on a screen of 1280 by 1024 gets Top 212 and Left 240. Setting the width
  // below keeps later forms out of this branch.
  MoveForm((Screen()->Height() - Height()) / 2, (Screen()->Width() - Width()) / 2);
  memory->SetWidth(800);
}

void TssFormFmBase::MoveForm(Integer ATop, Integer ALeft) {
  // Resizing is refused while the form moves.
  FMovingFlag = false;
  // The flag comes back even when SetTop or SetLeft raises; otherwise CanResize would refuse every
  // later change of size.
  const auto moved = ScopeExit([&] { FMovingFlag = true; });
  SetTop(ATop);
  SetLeft(ALeft);
}

bool TssFormFmBase::CanResize(Integer& NewWidth, Integer& NewHeight) {
  return FMovingFlag && TForm::CanResize(NewWidth, NewHeight);
}

void TssFormFmBase::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (FInhibitDisp) return;
  TForm::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TssFormFmBase::SetShowPos(Integer ATop, Integer ALeft) {
  if (ATop == LeaveAlone) return;
  // Only the design position is scaled; ATop and ALeft are added as pixels. If the zoom turns a
  // design position of 100, 50 into 200, 100, the arguments 10, 20 move the form to 210, 120.
  // Without a reference form the arguments are the place itself.
  if (FindReferenceForm(this) != nullptr && fFormResize) {
    Integer top = fDsnTop;
    Integer left = fDsnLeft;
    fFormResize->AbsolutePosition(top, left);
    ATop += top;
    ALeft += left;
  }
  MoveForm(ATop, ALeft);
}

void TssFormFmBase::SetShowPosEx(Integer ATop, Integer ALeft) {
  if (ATop == LeaveAlone) return;
  SetNewPosEx(ATop, ALeft);
}

void TssFormFmBase::SetNewPosEx(Integer ATop, Integer ALeft) {
  // Scaling comes before the reference is added, since the reference form's Top and Left are
  // already in pixels.
  if (fFormResize) fFormResize->AbsolutePosition(ATop, ALeft);
  MoveForm(ReferenceTop() + ATop, ReferenceLeft() + ALeft);
}

void TssFormFmBase::GetNowPosEx(Integer& ATop, Integer& ALeft) {
  // The steps of SetNewPosEx in reverse order: first the reference is taken off, then the rest is
  // brought back to design units.
  ATop = Top() - ReferenceTop();
  ALeft = Left() - ReferenceLeft();
  if (fFormResize) fFormResize->RelativePosition(ATop, ALeft);
}

void TssFormFmBase::SetNewPos(Integer ATop, Integer ALeft) {
  SetNewPosEx(ATop, ALeft);
  // SetNewPosEx scaled its own copies, so these values are still in design units, as SetShowPos
  // expects of them.
  fDsnTop = ATop;
  fDsnLeft = ALeft;
}

void TssFormFmBase::GetNowPos(Integer& ATop, Integer& ALeft) {
  // The stored design position, which does not follow the form when it is moved by other means;
  // GetNowPosEx measures the actual place.
  ATop = fDsnTop;
  ALeft = fDsnLeft;
}

Integer TssFormFmBase::ReferenceTop() {
  TCustomForm* reference = FindReferenceForm(this);
  // The search can return this form itself, for example when it is the main form. Measured against
  // itself, the form would drift by its own Top at each SetNewPosEx, so the size memory serves
  // instead.
  if (reference != nullptr && reference != this) return reference->Top();
  return FormSizeMem() != nullptr ? FormSizeMem()->Top() : 0;
}

Integer TssFormFmBase::ReferenceLeft() {
  TCustomForm* reference = FindReferenceForm(this);
  if (reference != nullptr && reference != this) return reference->Left();
  return FormSizeMem() != nullptr ? FormSizeMem()->Left() : 0;
}

TCustomForm* TssFormFmBase::FindReferenceForm(const TCustomForm* Form) {
  auto* owner = dynamic_cast<TCustomForm*>(Form->Owner());
  if (owner != nullptr && InheritsFromName(owner, u"TssMainFmBase")) return owner;
  // A dialog hands the question on to its own owner, so a form opened from a dialog of a main form
  // is placed relative to that main form.
  if (owner != nullptr && InheritsFromName(owner, u"TssDlgFmBase")) return FindReferenceForm(owner);
  TApplication* application = Application();
  TCustomForm* main = application->MainForm();
  if (main != nullptr && InheritsFromName(main, u"TssMainFmBase") && application->ShowMainForm()) return main;
  // Last resort: the first visible form in the application's component order, which may be Form
  // itself.
  for (Integer i = 0; i < application->ComponentCount(); ++i) {
    auto* form = dynamic_cast<TCustomForm*>(application->Components(i));
    if (form != nullptr && InheritsFromName(form, u"TForm") && form->Visible()) return form;
  }
  return nullptr;
}

void TssFormFmBase::SetPosition(TPosition Value) {
  TForm::SetPosition(Value);
  FBeforePosition = Value;
}

// ---- Showing

void TssFormFmBase::Show(Integer ATop, Integer ALeft) {
  // A showing uses up the platform's position rule, so the rule kept in FBeforePosition is handed
  // over again each time.
  TForm::SetPosition(FBeforePosition);
  SetShowPos(ATop, ALeft);
  TForm::Show();
}

TModalResult TssFormFmBase::ShowModal(Integer ATop, Integer ALeft) {
  TForm::SetPosition(FBeforePosition);
  SetShowPos(ATop, ALeft);
  return TForm::ShowModal();
}

void TssFormFmBase::ShowEx(Integer ATop, Integer ALeft) {
  // The flag stays set while the form is shown; DoHide clears it for a form that is not modal.
  fInExMethod = true;
  TForm::SetPosition(FBeforePosition);
  SetNewPosEx(ATop, ALeft);
  TForm::Show();
}

TModalResult TssFormFmBase::ShowModalEx(Integer ATop, Integer ALeft) {
  fInExMethod = true;
  TForm::SetPosition(FBeforePosition);
  SetNewPosEx(ATop, ALeft);
  // DoHide leaves the flag alone while the form is modal, so it is cleared here when ShowModal
  // returns or raises.
  const auto shown = ScopeExit([&] { fInExMethod = false; });
  return TForm::ShowModal();
}

void TssFormFmBase::DoHide() {
  if (!FormState().Contains(fsModal)) fInExMethod = false;
  TForm::DoHide();
}

// Posted, not sent: the call returns first, and the form closes when the message loop gets to the
// message.
void TssFormFmBase::CloseEx() { PostMessage(Handle(), WM_CLOSE, 0, 0); }

std::optional<TPoint> TssFormFmBase::CentredPosition() const {
  TScreen* screen = Screen();
  const bool mdiChild = FormStyle() == fsMDIChild;
  TCustomForm* main = Application()->MainForm();
  // The result may be negative: a form 1000 wide in an area 800 wide that starts at 0 gets X =
  // -100.
  auto centreIn = [this](const TRect& area) {
    return TPoint{area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2};
  };
  // An MDI child is placed in client coordinates of the main form, so the area starts at 0, 0.
  // Call this only when main is not null.
  auto mainClient = [main]() { return Bounds(0, 0, main->ClientWidth(), main->ClientHeight()); };
  switch (FBeforePosition) {
    case poScreenCenter:
      return centreIn(mdiChild && main != nullptr ? mainClient() : Bounds(0, 0, screen->Width(), screen->Height()));
    case poMainFormCenter:
      if (mdiChild) {
        return centreIn(main != nullptr ? mainClient() : Bounds(0, 0, screen->Width(), screen->Height()));
      }
      [[fallthrough]];
    case poOwnerFormCenter: {
      const TCustomForm* reference = main;
      if (FBeforePosition == poOwnerFormCenter) {
        if (auto* owner = dynamic_cast<const TCustomForm*>(Owner())) reference = owner;
      }
      // With no reference, or when the form would be centred on itself, the screen is used.
      if (reference == nullptr || reference == this) return centreIn(Bounds(0, 0, screen->Width(), screen->Height()));
      return centreIn(reference->BoundsRect());
    }
    case poDesktopCenter: return centreIn(mdiChild && main != nullptr ? mainClient() : screen->DesktopRect());
    default: return std::nullopt;
  }
}

void TssFormFmBase::ApplyPosition() {
  std::optional<TPoint> centre = CentredPosition();
  if (!centre || (centre->X >= 0 && centre->Y >= 0)) return TForm::ApplyPosition();
  // The platform stops its centring at 0; a negative centre position is kept.
  {
    // The platform still goes through its own positioning, but SetBounds ignores the move. The
    // block must end before the SetBounds below, which would otherwise be ignored too.
    const TRestoreOnExit<bool> inhibit(FInhibitDisp, true);
    TForm::ApplyPosition();
  }
  SetBounds(centre->X, centre->Y, Width(), Height());
}

void TssFormFmBase::CMShowingChanged(TMessage& Message) {
  TForm::WndProc(Message);
  if (FFirstDisp) {
    // Cleared before the adjustment, so a further showing message raised by it cannot start it
    // again. The first display is used up even when FAutoAdjustFormPos is off.
    FFirstDisp = false;
    if (FAutoAdjustFormPos) AdjustFormPos(this, FindReferenceForm(this));
  }
  // The layer shows and hides the window here, where the system would send WM_SHOWWINDOW.
  Perform(WM_SHOWWINDOW, Visible() ? 1 : 0, 0);
}

// ---- Zoom and size memory

Integer TssFormFmBase::NowFormWidth() const { return FormSizeMem() != nullptr ? FormSizeMem()->Width() : -1; }

void TssFormFmBase::ChangeSize(Integer NewWidth) {
  if (fFormResize) fFormResize->ChangeSize(NewWidth, fAutoGridScaled);
  if (OnChangeSize) OnChangeSize(NewWidth);
}

void TssFormFmBase::Resize() {
  // A change made to AutoScroll elsewhere lasts only until the next resize, when the value
  // recorded in DoCreate returns.
  SetAutoScroll(fOrgAutoScroll);
  TForm::Resize();
}

void TssFormFmBase::ChangeTopLeft() {
  if (TssFormSizeMem* memory = FormSizeMem()) MoveForm(memory->Top(), memory->Left());
}

void TssFormFmBase::GetKakusyukuInfo() {
  TssFormSizeMem* memory = FormSizeMem();
  if (memory == nullptr) return;
  memory->Get();
  if (fFormResize) fFormResize->ChangeSize(memory->Width(), fAutoGridScaled);
}

void TssFormFmBase::PutKakusyukuInfo() {
  TssFormSizeMem* memory = FormSizeMem();
  if (memory == nullptr) return;
  memory->SetTop(Top());
  memory->SetLeft(Left());
  memory->Put();
}

// ---- Other

bool TssFormFmBase::HasPublishedProp(const TComponent* Component, const String& Name) const {
  return IsPublishedProp(Component, Name);
}

TShortCut TssFormFmBase::GetClearKey() const { return FClearKey; }

void TssFormFmBase::SetClearKey(TShortCut Value) {
  if (Value == FClearKey) return;
  FClearKey = Value;
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* component = Components(i);
    // The existence test comes first because GetOrdProp raises for a property that is not
    // published. Components with ParentClearKey off keep their own key.
    if (!HasPublishedProp(component, u"ParentClearKey") || GetOrdProp(component, u"ParentClearKey") == 0) continue;
    // Switched off and on so that the setter sees a change. FClearKey already holds the new key by
    // now, for components that ask the form for it.
    SetPropValue(component, u"ParentClearKey", u"False");
    SetPropValue(component, u"ParentClearKey", u"True");
  }
}

bool TssFormFmBase::HelpHandler(Word Command, Integer Data, bool& CallHelp) {
  CallHelp = false;
  if (FOnHelp) return FOnHelp(Command, Data, CallHelp);
  // With no handler from the design, true together with CallHelp false marks the request as
  // handled and opens no help.
  return true;
}

void TssFormFmBase::SetLargeCaption(bool Value) {
  if (Value == fLargeCaption) return;
  fLargeCaption = Value;
  // The parameter 1 asks for the whole frame. Without a window handle there is nothing to repaint
  // yet.
  if (BorderStyle() != bsNone && HandleAllocated()) Perform(WM_NCPAINT, 1, 0);
}

// ---- Messages

void TssFormFmBase::WndProc(TMessage& Message) {
  // The handlers pass messages on through TForm::WndProc; calling WndProc from them would lead
  // straight back here.
  switch (Message.Msg) {
    case CM_SHOWINGCHANGED: return CMShowingChanged(Message);
    case WM_SETCURSOR: return WMSetCursor(Message);
    case WM_SYSCOMMAND: return WMSysCommand(Message);
    case WM_SHOWWINDOW: return WMShowWindow(Message);
    case WM_QUERYENDSESSION: return WMQueryEndSession(Message);
    case WM_PAINT: return WMPaint(Message);
    case WM_SETTEXT: return WMSetText(Message);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return WMGetText(Message);
    default: TForm::WndProc(Message);
  }
}

void TssFormFmBase::WMSetCursor(TMessage& Message) {
  if (Enabled()) return TForm::WndProc(Message);
  ::SetCursor(Screen()->Cursors(crHourGlass));
  // A result of 1 ends the cursor handling, so the hourglass of a disabled form is not replaced.
  Message.Result = 1;
}

void TssFormFmBase::WMSysCommand(TMessage& Message) {
  if (Message.WParam == SC_MINIMIZE) {
    if (fAllMinimize) return MinimizeAll();
    // A plain minimize must not run a handler left by an earlier minimize-all.
    Application()->OnRestore = nullptr;
    return TForm::WndProc(Message);
  }
  // The system uses the low four bits of the command itself: 0xF063 masked gives 0xF060, which is
  // SC_CLOSE.
  if ((Message.WParam & 0xFFF0) == SC_CLOSE && TssOSVer().isAboveWin7() &&
      !TssWin7Utils::CanCloseBySysMenu(Handle())) {
    Message.Result = 0;
    return;
  }
  TForm::WndProc(Message);
}

void TssFormFmBase::MinimizeAll() {
  TApplication* application = Application();
  if (TCustomForm* main = application->MainForm()) {
    // Read before Hide, since ApplicationRestore gives the main form this visibility back.
    ftmpVisible = main->Visible();
    application->SetShowMainForm(false);
    main->Hide();
  }
  application->Minimize();
  // Set only after the hiding and minimizing. Hiding a main form of this class performs
  // WM_SHOWWINDOW, and WMShowWindow would take the handler and run it at once.
  application->OnRestore = [this](TObject* Sender) { ApplicationRestore(Sender); };
  RestoreForm() = this;
}

void TssFormFmBase::WMShowWindow(TMessage& Message) {
  TForm::WndProc(Message);
  // Taken out and cleared before the call, because the handler changes visibility and so can bring
  // another WM_SHOWWINDOW here; that one then finds nothing to run. The explicit nullptr is
  // needed, as a moved-from function has no defined content.
  TNotifyEvent restore = std::move(Application()->OnRestore);
  Application()->OnRestore = nullptr;
  RestoreForm() = nullptr;
  if (restore) restore(Application());
}

void TssFormFmBase::ApplicationRestore(TObject*) {
  TApplication* application = Application();
  TCustomForm* main = application->MainForm();
  if (main == this) {
    SetVisible(true);
    application->RestoreTopMosts();
  } else if (main != nullptr) {
    main->SetVisible(ftmpVisible);
    // The main form goes behind the other windows without being moved, resized or activated, so it
    // does not cover this form.
    SetWindowPos(main->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (TWinControl* control = Screen()->ActiveControl(); control != nullptr && control->CanFocus()) {
      control->SetFocus();
    }
  }
  // The handler serves for one restore. WMShowWindow has cleared it already, but the application
  // can also call it directly.
  application->OnRestore = nullptr;
  RestoreForm() = nullptr;
}

void TssFormFmBase::WMQueryEndSession(TMessage& Message) {
  if (!OnEndSessionQuery) return TForm::WndProc(Message);
  Message.Result = OnEndSessionQuery() ? 1 : 0;
  // A refusal ends here with 0; only a consent reaches TForm.
  if (Message.Result != 0) TForm::WndProc(Message);
}

// ---- Modal forms and the application window

bool TssFormFmBase::IsModalSubForm() const {
  return Application()->MainForm() != this && FormState().Contains(fsModal);
}

void TssFormFmBase::Activate() {
  if (IsModalSubForm()) {
    const HWND application = Application()->Handle();
    const auto style = static_cast<Cardinal>(GetWindowLong(application, GWL_STYLE));
    // Only a form with a minimize box enables the application window, and only if it was disabled.
    // The flag tells Deactivate to undo just that.
    if ((WindowStyle() & WS_MINIMIZEBOX) != 0 && (style & WS_DISABLED) != 0) {
      SetWindowLong(application, GWL_STYLE, static_cast<Integer>(style & ~WS_DISABLED));
      fDisableApplication = true;
    }
    CutApplicationSysMenu();
  }
  TForm::Activate();
}

void TssFormFmBase::CutApplicationSysMenu() {
  HMENU menu = ApplicationSysMenu();
  // A menu that is already empty keeps the states saved before, so a repeated Activate does not
  // overwrite them.
  if (GetMenuItemCount(menu) <= 0) return;
  auto cut = [menu](Cardinal item, Cardinal flags) {
    // The state must be read before the item is deleted. A missing item gives -1, which
    // RestoreApplicationSysMenu takes as an item to leave out.
    Integer state = GetMenuState(menu, item, flags);
    DeleteMenu(menu, item, flags);
    return state;
  };
  fSysMenu[0] = cut(SC_RESTORE, MF_BYCOMMAND);
  fSysMenu[1] = cut(SC_MINIMIZE, MF_BYCOMMAND);
  fSysMenu[3] = cut(SC_CLOSE, MF_BYCOMMAND);
  // The slots follow the positions in the restored menu: Restore, Minimize, separator, Close. The
  // separator has no command of its own, so it is cut last, when the deletions have brought it to
  // position 0.
  fSysMenu[2] = cut(0, MF_BYPOSITION);
  fDisableSysMenu = true;
}

void TssFormFmBase::Deactivate() {
  if (fDisableApplication) {
    fDisableApplication = false;
    const HWND application = Application()->Handle();
    // The style is read afresh, so other bits changed since Activate are kept.
    const auto style = static_cast<Cardinal>(GetWindowLong(application, GWL_STYLE));
    SetWindowLong(application, GWL_STYLE, static_cast<Integer>(style | WS_DISABLED));
  }
  if (fDisableSysMenu) {
    fDisableSysMenu = false;
    RestoreApplicationSysMenu();
  }
  TForm::Deactivate();
}

void TssFormFmBase::RestoreApplicationSysMenu() {
  // Drops the edited copy and brings back the standard menu; the handle must be fetched again
  // afterwards.
  GetSystemMenu(Application()->Handle(), true);
  HMENU menu = ApplicationSysMenu();
  DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
  // The platform's new-style controls leave Move out of the application's menu too.
  DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
  // Runs from the last position down, so that a deletion does not shift items still to be handled:
  // removing position 2 first would move Close from 3 to 2.
  for (Integer position = 3; position >= 0; --position) {
    const Integer state = fSysMenu[position];
    if (state == -1) {
      DeleteMenu(menu, position, MF_BYPOSITION);
    } else {
      // Only the grayed and disabled bits are put back; with neither set, the item is enabled.
      EnableMenuItem(menu, position, MF_BYPOSITION | (static_cast<Cardinal>(state) & (MF_GRAYED | MF_DISABLED)));
    }
  }
}

// ---- The large caption

bool TssFormFmBase::UseLargeCaption() const {
  if (!fLargeCaption || !DrawsOwnFrame() || LargeCaptionDisabled()) return false;
  const bool aboveXP = AboveWinXP();
  std::unique_ptr<TFont> font = GetCaptionFont();
  // The caption font must have 9 points, or 8 above Windows XP; with other sizes the platform
  // draws the caption.
  if (font->Size() != 9 && !(aboveXP && font->Size() == 8)) return false;
  if (Screen()->PixelsPerInch() != 96) return false;
  if (aboveXP && TssXPTheme::IsThemeActive()) return false;
  // DrawLargeCaption writes in 11 points, about 15 pixels at 96 per inch (11 * 96 / 72), which
  // needs a bar of some height.
  return GetSystemMetrics(SM_CYCAPTION) >= 18;
}

void TssFormFmBase::WMSetText(TMessage& Message) {
  // LParam points to a String here, not to a character buffer. The copy remains available while
  // WMGetText reports an empty caption.
  if (Message.LParam != 0) fCaption = *reinterpret_cast<const String*>(Message.LParam);
  TForm::WndProc(Message);
}

void TssFormFmBase::WMGetText(TMessage& Message) {
  // While WMPaint has the flag set, a caller that asks for the text gets an empty string and
  // length 0.
  if (!fEmptyCaption) return TForm::WndProc(Message);
  if (Message.Msg == WM_GETTEXT && Message.LParam != 0) reinterpret_cast<String*>(Message.LParam)->clear();
  Message.Result = 0;
}

void TssFormFmBase::Update() { Perform(WM_PAINT); }

void TssFormFmBase::WMPaint(TMessage& Message) {
  if (!HandleAllocated() || Window() == nullptr || BorderStyle() == bsNone || !UseLargeCaption()) {
    return TForm::WndProc(Message);
  }
  // The frame is drawn afresh with an empty caption, and the caption drawn over it.
  TMessage frame{WM_NCPAINT, 1, 0, 0};
  TForm::WndProc(frame);
  {
    const TRestoreOnExit<bool> empty(fEmptyCaption, true);
    TForm::WndProc(Message);
  }
  // Handlers run during the painting may have begun to destroy the form; nothing more is drawn
  // then.
  if (ComponentState().Contains(csDestroying)) return;
  // Copied afresh for each paint, because DrawLargeCaption changes the size of the font it is
  // given.
  fCaptionFont->Assign(GetCaptionFont().get());
  DrawLargeCaption(*fCaptionFont, Active());
}

void TssFormFmBase::DrawLargeCaption(TFont& Font, bool Active) {
  Font.SetSize(11);
  TDeviceContext dc(Window()->Surface());
  HFONT old = SelectObject(&dc, Font.Handle());
  SetBkMode(&dc, TRANSPARENT);
  TRect rect = CaptionTextRect();
  // The margin is taken off before the text is fitted, so it counts against the available width.
  rect.Left += 3;
  SetTextColor(&dc, GetSysColor(Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  const String text = FitCaptionText(&dc, rect);
  TEXTMETRIC metrics;
  GetTextMetrics(&dc, metrics);
  // Centres the ascent, not the full text height, then lifts it by 2: with Top 4, height 18 and
  // ascent 12, y is 4 + 3 - 2 = 5.
  const Integer y = rect.Top + (rect.Height() - metrics.tmAscent) / 2 - 2;
  ExtTextOut(&dc, rect.Left, y, ETO_CLIPPED, &rect, text, nullptr);
  // The old font goes back before the device context ends, so Font's handle is no longer selected
  // there.
  SelectObject(&dc, old);
  Window()->Present(rect);
}

String TssFormFmBase::FitCaptionText(HDC DC, const TRect& Rect) const {
  auto width = [DC](const String& s) {
    TSize size;
    GetTextExtentPoint32(DC, s, size);
    return size.cx;
  };
  String text = fCaption;
  size_t count = fCaption.size();
  // Drops one character at a time and measures with the dots added: "Settings" becomes
  // "Setting...", then "Settin...". At count 0 the dots alone remain, and the clipping in
  // DrawLargeCaption cuts them if they are still too wide.
  while (Rect.Width() < width(text) && count > 0) {
    --count;
    // A surrogate pair stays whole.
    if (count > 0 && IsHighSurrogate(fCaption[count - 1])) --count;
    text = fCaption.substr(0, count) + u"...";
  }
  return text;
}

TRect TssFormFmBase::CaptionTextRect() const {
  const TFormBorderStyle style = BorderStyle();
  const bool sizeable = style == bsSizeable || style == bsSizeToolWin;
  const bool toolWindow = style == bsToolWindow || style == bsSizeToolWin;
  const Integer frameX = GetSystemMetrics(sizeable ? SM_CXFRAME : SM_CXDLGFRAME);
  const Integer frameY = GetSystemMetrics(sizeable ? SM_CYFRAME : SM_CYDLGFRAME);
  // Window coordinates. A sizeable form 400 wide with frame 4, caption 19, button 18 and icon 16
  // starts with 4, 4, 396, 23; with system menu and minimize box, Left becomes 20 and Right 396 -
  // 20 - 40 = 336.
  TRect rect = Rect(frameX, frameY, Width() - frameX, frameY + GetSystemMetrics(toolWindow ? SM_CYSMCAPTION : SM_CYCAPTION));
  if (!BorderIcons().Contains(biSystemMenu)) return rect;
  const Integer button = GetSystemMetrics(toolWindow ? SM_CXSMSIZE : SM_CXSIZE);
  if (style != bsDialog && !toolWindow) rect.Left += GetSystemMetrics(SM_CXSMICON);
  rect.Right -= button + 2;
  // One of the two icons is enough to reserve room for both buttons, as Windows then shows the
  // pair.
  const bool minMax = style != bsDialog && !toolWindow &&
                      (BorderIcons().Contains(biMinimize) || BorderIcons().Contains(biMaximize));
  if (minMax) {
    rect.Right -= 2 * button + 4;
  } else if (BorderIcons().Contains(biHelp)) {
    rect.Right -= button + 2;
  }
  return rect;
}

/*
 * Builds a modal message box in code, sizes it to its text and returns the button pressed. Execute
 * finds the owning form, creates a TfmMDialog, fills in texts, buttons, position, focus, icon and
 * colour, then calls AdjustPos, and these steps must come first because the layout measures what
 * they created. The dialog form draws its buttons from one table, keeps them by kind in Fbtn and
 * carries each result in the button's Tag, which becomes the modal result. For fbkZEL owners it
 * also shares the form size memory, which it creates and later frees only if there was none.
 */
#include "screen/ssMsgDlg.h"

#include <algorithm>
#include <limits>

#include "foundation/ssUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/TypInfo.h"
#include "screen/SSFORMBASE.h"

namespace {

// One row of the button table. Result ends up in the button's Tag and from there becomes the modal
// result, so dmrNone marks a button that does not close the dialog.
struct TDialogButton {
  TssMDialogBtnKind Kind;
  const char16_t* Name;
  const char16_t* Caption;
  TssMDialogModalResult Result;
};

// Left to right on the dialog.
const TDialogButton DialogButtons[] = {
    {dbkYes, u"btnYes", u"はい(&Y)", dmrYes},
    {dbkOk, u"btnOk", u"OK", dmrOk},
    {dbkNo, u"btnNo", u"いいえ(&N)", dmrNo},
    {dbkContinue, u"btnContinue", u"続行", dmrContinue},
    {dbkAbort, u"btnAbort", u"中止(&A)", dmrAbort},
    {dbkRetry, u"btnRetry", u"再試行(&R)", dmrRetry},
    {dbkClose, u"btnClose", u"閉じる(&C)", dmrClose},
    {dbkIgnore, u"btnIgnore", u"無視(&I)", dmrIgnore},
    {dbkAll, u"btnAll", u"すべて", dmrAll},
    {dbkReInput, u"btnReInput", u"再入力(&R)", dmrReInput},
    {dbkCancel, u"btnCancel", u"ｷｬﾝｾﾙ", dmrCancel},
    {dbkHelp, u"btnHelp", u"ﾍﾙﾌﾟ(&H)", dmrNone},
};

// Enum order, which is not the order on the dialog: for {dbkCancel, dbkAbort} FirstKind gives
// dbkCancel, while btnAbort stands leftmost. A new kind needs an entry here, in DialogButtons and
// in BtnKindNames, and a larger Fbtn.
constexpr TssMDialogBtnKind AllKinds[] = {dbkYes,   dbkOk,  dbkNo,   dbkCancel, dbkAbort,   dbkRetry,
                                          dbkClose, dbkIgnore, dbkAll, dbkHelp, dbkReInput, dbkContinue};

// The first kind of a set that is not empty, in the order of the kinds.
TssMDialogBtnKind FirstKind(TssMDialogBtnKinds Kinds) {
  // An empty set would dereference the end of the array. SetButtons returns before this call for
  // an empty set, and IsDefaultButtonStored tests Contains first.
  return *std::find_if(std::begin(AllKinds), std::end(AllKinds),
                       [Kinds](TssMDialogBtnKind kind) { return Kinds.Contains(kind); });
}

// The system icon of each dialog type; 0 for none.
const Integer IconIds[] = {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION, 0};

const String DialogFontGothic = u"ＭＳ ゴシック";
const String DialogFontPGothic = u"ＭＳ Ｐゴシック";

bool IsForm(const TObject* Component) { return InheritsFromName(Component, u"TForm"); }

// The specific base names are tested before TForm, since a form derived from one of them would
// otherwise be classed as fbkSTD.
TssFormBaseKind FormBaseKind(const TObject* Form) {
  for (const char16_t* name : {u"TssFormFmBase", u"TssQRepFmBase", u"TfmZelBase00"}) {
    if (InheritsFromName(Form, name)) return fbkZEL;
  }
  if (InheritsFromName(Form, u"TfmVolkBase00")) return fbkVOLK;
  if (IsForm(Form)) return fbkSTD;
  return fbkNONE;
}

// The Japanese font of the dialog's own parts.
void SetJapaneseFont(TFont& Font, const String& Name) {
  Font.SetName(Name);
  Font.SetCharset(SHIFTJIS_CHARSET);
  Font.SetColor(clWindowText);
}

const std::vector<String> BtnKindNames = {u"dbkYes",   u"dbkOk",     u"dbkNo",  u"dbkCancel",
                                          u"dbkAbort", u"dbkRetry",  u"dbkClose", u"dbkIgnore",
                                          u"dbkAll",   u"dbkHelp",   u"dbkReInput", u"dbkContinue"};

const TPublishedProperties<TssMDialogOption> registeredOption(
    {EnumProperty<TssMDialogOption>(u"Position", u"TPosition",
                                    {u"poDesigned", u"poDefault", u"poDefaultPosOnly", u"poDefaultSizeOnly",
                                     u"poScreenCenter", u"poDesktopCenter", u"poMainFormCenter",
                                     u"poOwnerFormCenter"},
                                    &TssMDialogOption::Position, &TssMDialogOption::SetPosition),
     BoolProperty<TssMDialogOption>(u"ScreenCenter", &TssMDialogOption::ScreenCenter,
                                    &TssMDialogOption::SetScreenCenter),
     IntegerProperty<TssMDialogOption>(u"Top", &TssMDialogOption::Top, &TssMDialogOption::SetTop),
     IntegerProperty<TssMDialogOption>(u"Left", &TssMDialogOption::Left, &TssMDialogOption::SetLeft)});

const TPublishedProperties<TssMessageDialog> registeredDialog(
    {EnumProperty<TssMessageDialog>(u"DefaultButton", u"TssMDialogBtnKind", BtnKindNames,
                                    &TssMessageDialog::DefaultButton, &TssMessageDialog::SetDefaultButton),
     SetProperty<TssMessageDialog, TssMDialogBtnKind>(u"Buttons", u"TssMDialogBtnKinds", &TssMessageDialog::Buttons,
                                                      &TssMessageDialog::SetButtons, dbkContinue),
     StringProperty<TssMessageDialog>(u"Title", &TssMessageDialog::Title, &TssMessageDialog::SetTitle),
     StringProperty<TssMessageDialog>(u"Msg", &TssMessageDialog::Msg, &TssMessageDialog::SetMsg),
     StringProperty<TssMessageDialog>(u"SystemName", &TssMessageDialog::SystemName,
                                      &TssMessageDialog::SetSystemName),
     IntegerProperty<TssMessageDialog>(u"ErrorCode", &TssMessageDialog::ErrorCode, &TssMessageDialog::SetErrorCode),
     EnumProperty<TssMessageDialog>(u"IconType", u"TMsgDlgType",
                                    {u"mtWarning", u"mtError", u"mtInformation", u"mtConfirmation", u"mtCustom"},
                                    &TssMessageDialog::IconType, &TssMessageDialog::SetIconType),
     IntegerProperty<TssMessageDialog>(u"Color", &TssMessageDialog::Color, &TssMessageDialog::SetColor),
     ObjectProperty<TssMessageDialog, TssMDialogOption>(u"PosOption", u"TssMDialogOption",
                                                        &TssMessageDialog::PosOption, &TssMessageDialog::SetPosOption),
     IntegerProperty<TssMessageDialog>(u"HelpContext", &TssMessageDialog::HelpContext,
                                       &TssMessageDialog::SetHelpContext),
     EventProperty(u"OnAdjustPos", u"TAdjustPosEvent")});

}  // namespace

// ---- TssMDialogOption

void TssMDialogOption::Assign(const TPersistent* Source) {
  // The cast also gives nullptr for a null Source, which then changes nothing. The fields are
  // copied directly, so the position and its ScreenCenter flag arrive as a matching pair.
  const auto* option = dynamic_cast<const TssMDialogOption*>(Source);
  if (option == nullptr) return;
  FPosition = option->FPosition;
  FScreenCenter = option->FScreenCenter;
  FTop = option->FTop;
  FLeft = option->FLeft;
}

// Keeps FScreenCenter equal to (FPosition == poScreenCenter). The flag is written directly because
// SetScreenCenter(false) would turn a new poDefault into poDesigned.
void TssMDialogOption::SetPosition(TPosition Value) {
  if (Value == FPosition) return;
  FPosition = Value;
  FScreenCenter = Value == poScreenCenter;
}

// The early return matters: with poMainFormCenter the flag is already false, so setting False
// again keeps that position instead of replacing it with poDesigned.
void TssMDialogOption::SetScreenCenter(bool Value) {
  if (Value == FScreenCenter) return;
  FScreenCenter = Value;
  FPosition = Value ? poScreenCenter : poDesigned;
}

// ---- TfmMDialog

TfmMDialog::TfmMDialog(TComponent* AOwner) : TForm(AOwner, CreateNewForm) {
  SetName(u"fmMDialog");
  const Integer ppi = Screen()->PixelsPerInch();
  SetPixelsPerInch(ppi);
  SetScaled(false);
  SetAutoScroll(false);
  SetAutoSize(false);
  SetLeft(0);
  SetTop(0);
  SetBorderIcons({});
  SetBorderStyle(bsDialog);
  SetClientWidth(300);
  SetClientHeight(96);
  // Lets the form see F9 in FormKeyDown before the focused button handles the key.
  SetKeyPreview(true);

  // Without an owner the application's main form decides the look, and the dialog then has no
  // owner offset in AdjustPos.
  const TObject* kindSource = AOwner != nullptr ? static_cast<const TObject*>(AOwner) : Application()->MainForm();
  FFormKind = FormBaseKind(kindSource);
  if (FFormKind == fbkZEL) {
    // The cast relies on each class name that FormBaseKind maps to fbkZEL belonging to a control.
    Font()->Assign(static_cast<const TControl*>(kindSource)->Font());
  } else {
    SetJapaneseFont(*Font(), FFormKind == fbkNONE ? DialogFontPGothic : DialogFontGothic);
    Font()->SetSize(FFormKind == fbkNONE ? 9 : 12);
    Font()->SetStyle({});
  }

  lblMsg = NewComponent<TssLabel>(this);
  lblMsg->SetParent(this);
  lblMsg->SetTop(15);
  // 1152 is 12 x 96, so the text keeps about the same pixel height at other resolutions: 12 points
  // at 96 ppi, 8 points at 144 ppi. The integer division rounds down.
  if (FFormKind == fbkZEL) lblMsg->Font()->SetSize(1152 / ppi);

  pnlBtn = NewComponent<TssPanel>(this);
  pnlBtn->SetParent(this);
  pnlBtn->SetAlign(alBottom);
  pnlBtn->SetHeight(34);
  pnlBtn->SetBevelOuter(bvNone);
  SetJapaneseFont(*pnlBtn->Font(), DialogFontPGothic);
  if (FFormKind == fbkZEL) pnlBtn->Font()->SetSize(Font()->Size() * 96 / ppi);

  lblSubMsg = NewComponent<TssLabel>(this);
  lblSubMsg->SetParent(pnlBtn);
  // Just below the buttons, which are 25 high at the top of the panel. The panel's 34 pixels leave
  // 4 for this label until SetSubMsg adds its height.
  lblSubMsg->SetTop(30);
  lblSubMsg->Font()->SetSize(FFormKind == fbkZEL ? 11 * 96 / ppi : 11);

  OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
  FfmResize = std::make_unique<TssFormResize>(this);
}

TfmMDialog::~TfmMDialog() {
  FreeButtons();
  // A size memory that a form of the system took over meanwhile is that form's to free.
  if (FCreateFlg && FormSizeMem() != nullptr && LivingFormCount() == 0) {
    try {
      FreeFormSizeMem();
    } catch (const Exception&) {
      // The write cannot leave a destructor; the memory is freed all the same.
    }
  }
}

// Clears the slots and the count too, so that SetButtons can fill the panel again from the left
// edge and a repeated call does nothing.
void TfmMDialog::FreeButtons() {
  for (TssButton*& button : Fbtn) {
    if (button == nullptr) continue;
    // Taken off the panel while whole, so that the form and the screen forget its focus.
    button->SetParent(nullptr);
    button->Free();
    button = nullptr;
  }
  fButtonCount = 0;
}

void TfmMDialog::SetButtons(TssMDialogBtnKinds Value) {
  FreeButtons();
  // The substitute is stored in FButtonKinds as well, so that the F9 test sees the buttons really
  // made.
  if (Value.Empty()) Value = {dbkYes};
  FButtonKinds = Value;
  for (const TDialogButton& button : DialogButtons) {
    if (Value.Contains(button.Kind)) CreateDialogButton(button.Kind);
  }
}

void TfmMDialog::CreateDialogButton(TssMDialogBtnKind Kind) {
  const TDialogButton& entry = *std::find_if(std::begin(DialogButtons), std::end(DialogButtons),
                                             [Kind](const TDialogButton& b) { return b.Kind == Kind; });
  auto* button = NewComponent<TssButton>(this);
  button->SetParent(pnlBtn);
  const bool ownFontSize = FFormKind == fbkZEL || FFormKind == fbkVOLK;
  if (ownFontSize) button->Font()->SetSize(1056 / Screen()->PixelsPerInch());
  button->Font()->SetName(DialogFontPGothic);
  // Each step is the width of 90 plus a gap of 8, so the third button starts at 196. LayoutDialog
  // later shifts the whole row to the middle.
  button->SetBounds(fButtonCount * 98, 0, 90, 25);
  button->SetTabOrder(fButtonCount);
  button->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
  button->SetName(entry.Name);
  button->SetTag(entry.Result);
  button->SetCaption(entry.Caption);
  // Makes Esc act as a click on this button.
  if (Kind == dbkCancel) button->SetCancel(true);
  // One pixel less of (negative) height: a slightly smaller font for the half-width captions.
  if (ownFontSize && (Kind == dbkCancel || Kind == dbkHelp)) button->Font()->SetHeight(button->Font()->Height() + 1);
  Fbtn[Kind] = button;
  ++fButtonCount;
}

// Needs SetButtons first, as Fbtn is empty before it. With the default dbkYes and the buttons OK
// and Cancel, the focus goes to OK.
void TfmMDialog::SetDefaultButton(TssMDialogBtnKind Kind) {
  if (TssButton* button = Fbtn[Kind]) {
    if (ActiveControl() != button) SetActiveControl(button);
    return;
  }
  SetActiveControl(pnlBtn->FindNextControl(nullptr, true, true, false));
}

void TfmMDialog::SetMsg(const String& Value) { lblMsg->SetCaption(Value); }

void TfmMDialog::SetSubMsg(const String& Value) {
  lblSubMsg->SetCaption(Value);
  // Each call with text adds the height again, so it is meant to be called once per form, as
  // Execute does.
  if (!Value.empty()) pnlBtn->SetHeight(pnlBtn->Height() + lblSubMsg->Height());
}

void TfmMDialog::SetIconType(TMsgDlgType Value) {
  if (imgIcon != nullptr) imgIcon->Free();
  // Cleared before the early return, because LayoutDialog and AdjustPos take a non-null pointer
  // for a living image.
  imgIcon = nullptr;
  HICON icon = TssMessageDialog::GetIconHandle(Value);
  if (icon == nullptr) return;
  imgIcon = NewComponent<TssImage>(this);
  imgIcon->SetName(u"imgIcon");
  imgIcon->SetParent(this);
  imgIcon->SetLeft(14);
  imgIcon->SetTop(13);
  imgIcon->SetAutoSize(true);
  imgIcon->Picture()->Icon()->SetHandle(icon);
}

void TfmMDialog::AdjustPos() {
  SetClientWidth(300);
  SetClientHeight(96 + (lblSubMsg->Caption().empty() ? 0 : lblSubMsg->Height()));
  if (FFormKind == fbkZEL) {
    if (FormSizeMem() == nullptr) {
      CreateFormSizeMem();
      // Marks the memory as made here, which is the condition for the destructor to free it.
      FCreateFlg = true;
    }
    // A width of -1 falls back to 800.
    const Integer width = FormSizeMem()->Width() == -1 ? 800 : FormSizeMem()->Width();
    FfmResize->ChangeSize(width, true);
    // The zoom may have moved the label and the icon up; they never start higher than their
    // original 15 and 13.
    if (lblMsg->Top() < 15) lblMsg->SetTop(15);
    if (imgIcon != nullptr && imgIcon->Top() < 13) imgIcon->SetTop(13);
    Integer top = Top();
    Integer left = Left();
    FfmResize->AbsolutePosition(top, left);
    // Adds the owner form's corner: a converted position of 20, 30 with the owner at 100, 200
    // gives 120, 230. An owner that is not a form adds nothing.
    if (const auto* owner = dynamic_cast<const TControl*>(Owner()); owner != nullptr && IsForm(owner)) {
      top += owner->Top();
      left += owner->Left();
    }
    SetTop(top);
    SetLeft(left);
  }
  // Comes last because it measures the labels and buttons after the zoom.
  LayoutDialog();
}

void TfmMDialog::LayoutDialog() {
  Integer W = 90;
  Integer MinLeft = std::numeric_limits<Integer>::max();
  Integer MaxRight = 0;
  for (const TssButton* button : Fbtn) {
    if (button == nullptr) continue;
    W = button->Width();
    MinLeft = std::min(MinLeft, button->Left());
    MaxRight = std::max(MaxRight, button->Left() + button->Width());
  }
  // Otherwise MinLeft would still hold the Integer maximum in the shift below.
  if (fButtonCount == 0) MinLeft = 0;
  const Integer iconWidth = imgIcon != nullptr ? imgIcon->Width() : 0;
  // A message wider than the screen allows wraps, so that the buttons and the error code stay
  // on the screen.
  WrapLabelWithin(*lblMsg, WidestDialogClient() - 56 - iconWidth);
  // The widest need wins: a 400-pixel message with a 32-pixel icon needs 488, three buttons need
  // 98 x 3 + 36 = 330, so the client becomes 488 wide.
  SetClientWidth(std::max({ClientWidth(), lblMsg->Width() + 56 + iconWidth, (W + 8) * fButtonCount + 36,
                           lblSubMsg->Width() + 10}));
  const Integer height = lblMsg->Height() + pnlBtn->Height() + 32;
  // Only grows: a 16-pixel label needs 16 + 34 + 32 = 82 and leaves the height of 96 alone.
  if (height >= ClientHeight()) SetClientHeight(height);
  lblMsg->SetLeft(imgIcon != nullptr ? iconWidth + 32 : 32);
  // Right-aligned with a margin of 5. It reads the panel's width, so the client width must be set
  // before.
  lblSubMsg->SetLeft(pnlBtn->Width() - lblSubMsg->Width() - 5);
  // Two buttons span 0 to 188; in a client of 300 the shift is 112 / 2 + 2 = 58. Laying out again
  // gives (300 - 246 - 58) / 2 + 2 = 0, so the row stays put.
  const Integer shift = (ClientWidth() - MaxRight - MinLeft) / 2 + 2;
  for (TssButton* button : Fbtn) {
    if (button != nullptr) button->SetLeft(button->Left() + shift);
  }
}

// F9 answers No, but only when that button is offered. mrNo and dmrNo are both 7, so the cast in
// Execute yields dmrNo.
void TfmMDialog::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_F9 || !FButtonKinds.Contains(dbkNo)) return;
  Fmr = dmrNo;
  SetActiveControl(nullptr);
  SetModalResult(mrNo);
  Hide();
}

void TfmMDialog::ButtonClick(TObject* Sender) {
  auto* button = static_cast<TssButton*>(Sender);
  Fmr = static_cast<TssMDialogModalResult>(button->Tag());
  if (button == Fbtn[dbkHelp]) Application()->HelpContext(HelpContext());
  // Help ends here with the dialog still open; the other results are non-zero and end the modal
  // loop below.
  if (Fmr == dmrNone) return;
  SetActiveControl(nullptr);
  SetModalResult(Fmr);
}

// ---- TssMessageDialog

TssMessageDialog::TssMessageDialog(TComponent* AOwner)
    : TComponent(AOwner),
      FOwner(AOwner != nullptr ? AOwner : Application()),
      FPos(std::make_unique<TssMDialogOption>()) {}

TssMessageDialog::~TssMessageDialog() = default;

HICON TssMessageDialog::GetIconHandle(TMsgDlgType IconType) {
  // Indexed by the enum value, so IconIds must keep the order of TMsgDlgType. The icons are shared
  // system ones that nobody has to destroy.
  const Integer id = IconIds[IconType];
  return id == 0 ? nullptr : LoadIcon(0, id);
}

void TssMessageDialog::SetButtons(TssMDialogBtnKinds Value) {
  FButtons = Value;
  // Outside loading a default that is not in the set is kept; the dialog then focuses its first
  // button.
  if (!ComponentState().Contains(csLoading)) return;
  // The default button is stored only when it is in the set and not its first kind.
  if (Value.Empty()) {
    FDefaultBtn = dbkYes;
    return;
  }
  if (Value.Contains(FDefaultBtn)) return;
  FDefaultBtn = FirstKind(Value);
}

// For {dbkYes, dbkNo} the default dbkNo is stored and dbkYes is not.
bool TssMessageDialog::IsDefaultButtonStored() const {
  return FButtons.Contains(FDefaultBtn) && FDefaultBtn != FirstKind(FButtons);
}

// System name "ABC" with code 12 gives "[ABC] エラーコード：0012". With neither the result is empty and
// the button panel keeps its height.
String TssMessageDialog::SubMessage() const {
  String result;
  if (!FSystemName.empty()) result = u"[" + FSystemName + u"]";
  if (FErrorCode > 0) result += u" エラーコード：" + Format(u"%4.4d", FErrorCode);
  return result;
}

// The owner search overwrites FOwner, so a later call starts from the form found. If no form is in
// the chain it ends as nullptr and the dialog is made without owner.
TssMDialogModalResult TssMessageDialog::Execute() {
  while (FOwner != nullptr && !IsForm(FOwner)) FOwner = FOwner->Owner();
  // The dialog goes with Execute, also when an exception passes.
  const auto release = ScopeExit([this] {
    // The pointer is still null when creating the form failed.
    if (fmMDialog != nullptr) fmMDialog->Free();
    fmMDialog = nullptr;
  });
  fmMDialog = NewComponent<TfmMDialog>(FOwner);

  fmMDialog->SetCaption(FTitle.empty() ? Application()->Title() : FTitle);
  fmMDialog->SetHelpContext(FHelpContext);
  fmMDialog->SetMsg(FMsg);
  fmMDialog->SetSubMsg(SubMessage());
  TssMDialogBtnKinds buttons = FButtons;
  // Help alone would leave no button that closes the dialog, so Yes is added. Only the local copy
  // changes, not the Buttons property.
  if (buttons.Empty() || buttons == TssMDialogBtnKinds{dbkHelp}) buttons.Include(dbkYes);
  fmMDialog->SetButtons(buttons);
  fmMDialog->SetPosition(FPos->Position());
  if (FPos->Position() == poDesigned) {
    fmMDialog->SetTop(FPos->Top());
    fmMDialog->SetLeft(FPos->Left());
  }
  fmMDialog->SetDefaultButton(FDefaultBtn);
  fmMDialog->SetIconType(FIconType);
  if (FColor != fmMDialog->Color()) {
    fmMDialog->SetColor(FColor);
    fmMDialog->ButtonPanel()->SetColor(FColor);
  }
  fmMDialog->AdjustPos();
  // Runs after AdjustPos, so the handler gets the final size and its position is not overwritten
  // by the layout.
  if (OnAdjustPos) {
    Integer top = fmMDialog->Top();
    Integer left = fmMDialog->Left();
    OnAdjustPos(top, left, fmMDialog->Height(), fmMDialog->Width());
    fmMDialog->SetTop(top);
    fmMDialog->SetLeft(left);
  }
  FModalResult = static_cast<TssMDialogModalResult>(fmMDialog->ShowModal());
  return FModalResult;
}

/*
 * Builds the drive-choosing dialog in code and turns the user's choice into an index of the
 * caller's candidate list. The messages and the hidden ssCmbBoxDRV must be filled before the form
 * is shown, because FormShow reads both to arrange the text and to add the free space to the
 * visible drive box. A click on OK looks up the chosen letter in the hidden list, sets its
 * ItemIndex and ends the form.
 */
#include "environment/aaCDMDRV.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "screen/ssButton.h"
#include "screen/ssCombo.h"
#include "screen/ssDrvCbBox.h"
#include "screen/ssLabel.h"
#include "screen/ssSysMenu.h"

namespace {

constexpr Integer kLineHeight = 20;
// From here on a candidate entry holds its free space: " (空き:n,nnnMB)".
constexpr std::size_t kFreeSpaceStart = 9;

void UseFont(TControl& control, const String& name, Integer pixels) {
  control.Font()->SetName(name);
  // A negative height sets the height of the characters themselves; a positive one would include
  // the internal leading.
  control.Font()->SetHeight(-pixels);
}

TssLabel* NewLabel(TfmaaCDMDrv* form, const String& name, Integer left, Integer top, Integer width,
                   const String& caption) {
  auto* label = new TssLabel(form);
  label->SetName(name);
  label->SetParent(form);
  // FormShow puts other texts in later, so the width is fixed here and does not follow the
  // caption.
  label->SetAutoSize(false);
  label->SetBounds(left, top, width, 16);
  label->SetLayout(tlCenter);
  label->SetCaption(caption);
  return label;
}

}  // namespace

TfmaaCDMDrv::TfmaaCDMDrv(TComponent* AOwner) : TssDlgFmBase(AOwner) {
  SetName(u"fmaaCDMDrv");
  SetBorderIcons({biSystemMenu});
  SetBorderStyle(bsSingle);
  SetCaption(u"ドライブの選択");
  SetColor(clBtnFace);
  UseFont(*this, u"ＭＳ ゴシック", 16);
  SetPosition(poScreenCenter);
  SetScaled(false);
  SetClientWidth(461);
  SetClientHeight(203);
  // These two captions stand only until FormShow, which replaces or hides each of them.
  ssLb_Msg1 = NewLabel(this, u"ssLb_Msg1", 38, 20, 384, u"指定された関与先データを当パソコンに作成します。");
  ssLb_Msg2 = NewLabel(this, u"ssLb_Msg2", 38, 50, 288, u"作成するドライブを指定してください。");
  ssCmbBoxDRV = new TssComboBox(this);
  ssCmbBoxDRV->SetName(u"ssCmbBoxDRV");
  ssCmbBoxDRV->SetParent(this);
  ssCmbBoxDRV->SetBounds(72, 90, 300, 24);
  ssCmbBoxDRV->SetStyle(csDropDownList);
  ssCmbBoxDRV->SetVisible(false);
  ssCmbBoxDRV->SetTabStop(false);
  UseFont(*ssCmbBoxDRV, u"ＭＳ Ｐゴシック", 16);
  ssCmbBoxDRV->SetItemHeight(16);
  ssDriveComboBox = new TssDriveComboBox(this);
  ssDriveComboBox->SetName(u"ssDriveComboBox");
  ssDriveComboBox->SetParent(this);
  ssDriveComboBox->SetBounds(12, 90, 436, 25);
  ssDriveComboBox->SetVisibleDriveType({dcvDRIVE_FIXED});
  ssDriveComboBox->SetDropDownWidth(400);
  UseFont(*ssDriveComboBox, u"ＭＳ ゴシック", 19);
  ssBtOK = new TssButton(this);
  ssBtOK->SetName(u"ssBtOK");
  ssBtOK->SetParent(this);
  ssBtOK->SetBounds(190, 150, 89, 25);
  ssBtOK->SetCaption(u"ＯＫ");
  UseFont(*ssBtOK, u"ＭＳ Ｐゴシック", 15);

  // Enter goes on to the next tab stop; ssCmbBoxDRV, hidden and no tab stop, is passed over.
  const TKeyEvent enterMovesOn = [this](TObject* Sender, Word& Key, TShiftState) {
    if (Key == VK_RETURN) SelectNext(static_cast<TWinControl*>(Sender), true, true);
  };
  ssCmbBoxDRV->OnKeyDown = enterMovesOn;
  ssDriveComboBox->OnKeyDown = enterMovesOn;
  ssBtOK->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) SelectNext(ssBtOK, false, true);
  };
  ssBtOK->OnClick = [this](TObject* Sender) { ssBtOKClick(Sender); };
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
}

void TfmaaCDMDrv::FormCreate(TObject*) {
  TssSystemMenu menu(this);
  // Without SC_CLOSE in the system menu Windows greys the title bar's close button too.
  menu.DeleteItem(SC_CLOSE);
}

// Runs at most once per show, for the one message line that is missing. With the constructor's
// bounds the OK button goes from 150 to 130, still clear of ssDriveComboBox, which ends at 115.
void TfmaaCDMDrv::DropLine() {
  SetHeight(Height() - kLineHeight);
  for (TControl* control : std::initializer_list<TControl*>{ssLb_Msg2, ssCmbBoxDRV, ssBtOK}) {
    control->SetTop(control->Top() - kLineHeight);
  }
}

// With both messages the layout stays; with only the first, the second label is hidden; without
// the first, its label is hidden and the second shows its message or a default text.
void TfmaaCDMDrv::FormShow(TObject*) {
  if (!FMsgLabel1.empty()) {
    ssLb_Msg1->SetCaption(FMsgLabel1);
    if (!FMsgLabel2.empty()) {
      ssLb_Msg2->SetCaption(FMsgLabel2);
    } else {
      ssLb_Msg2->SetVisible(false);
      DropLine();
    }
  } else {
    ssLb_Msg1->SetVisible(false);
    DropLine();
    ssLb_Msg2->SetCaption(FMsgLabel2.empty() ? String(u"処理先のドライブを選択してください。") : FMsgLabel2);
  }
  TStrings& candidates = *ssCmbBoxDRV->Items();
  for (Integer i = 0; i < ssDriveComboBox->DriveCount(); ++i) {
    TssDrvComboInfo* drive = ssDriveComboBox->Drives(i);
    for (Integer k = 0; k < candidates.Count(); ++k) {
      const String entry = candidates.Strings(k);
      // In " D ﾄﾞﾗｲﾌﾞ (空き:1,234MB)" the letter is at 1 and the six half-width units of ﾄﾞﾗｲﾌﾞ at 3
      // to 8, so the text from 9 on is " (空き:1,234MB)". The size test also keeps entry[1] within
      // the string.
      if (entry.size() > kFreeSpaceStart && entry[1] == drive->DriveLetter()) {
        drive->SetText(drive->Text() + entry.substr(kFreeSpaceStart));
      }
    }
  }
}

void TfmaaCDMDrv::ssBtOKClick(TObject*) {
  const String chosen = UpperCase(String(1, ssDriveComboBox->Drive()));
  const TStrings& candidates = *ssCmbBoxDRV->Items();
  // Stays 0, the first candidate, when the chosen drive is not in the list.
  Integer index = 0;
  for (Integer k = 0; k < candidates.Count(); ++k) {
    const String entry = candidates.Strings(k);
    if (entry.size() > 1 && UpperCase(entry.substr(1, 1)) == chosen) {
      index = k;
      break;
    }
  }
  // Set before the modal result, since the caller reads the choice from this list. With candidates
  // C and E, choosing E gives 1.
  ssCmbBoxDRV->SetItemIndex(index);
  SetModalResult(mrOk);
}

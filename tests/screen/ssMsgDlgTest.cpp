/*
 * Drives TssMessageDialog through its real modal loop and checks what the user would see and get
 * back. A test sets up the message component, passes Run a list of steps and lets Execute block; a
 * timer finds the visible TfmMDialog in the screen's form list and hands it to the steps, one per
 * tick. The steps inspect layout, fonts and pixels or press keys and buttons, and the last one has
 * to close the dialog. Two owner classes exist for their class names, which decide the form kind
 * and with it fonts and zoom. The closing tests show no dialog and check which properties count as
 * stored.
 */
#include "screen/ssMsgDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Resources.h"
#include "platform/win/Library.h"
#include "screen/SSFORMBASE.h"
#include "tests/fixtures/MessageDialogStyle.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

using TStep = std::function<void(TfmMDialog& Dialog)>;

// A form whose class name says it is a form of the other product line.
class TfmVolkBase00 : public TForm {
  CLASS_INFO(TfmVolkBase00, TForm)

 public:
  explicit TfmVolkBase00(TComponent* owner) : TForm(owner, CreateNewForm) {}
};

// A form of the system's own line by its class name that is no form base, so that no form of
// the system lives while its dialog is shown.
class TfmZelBase00 : public TForm {
  CLASS_INFO(TfmZelBase00, TForm)

 public:
  explicit TfmZelBase00(TComponent* owner) : TForm(owner, CreateNewForm) {}
};

class ssMsgDlgTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Application()->SetTitle(u"復旧ツール");
  }

  // Runs Execute; once the dialog is up, each step runs on a later turn of its modal loop. A
  // dialog still open well after the last step is ended with mrAbort, which no test expects.
  static TssMDialogModalResult Run(TssMessageDialog& dialog, const std::vector<TStep>& steps) {
    std::size_t next = 0;
    Integer idle = 0;
    // The timer has to be set before Execute, which does not return until the dialog closes. A
    // tick that finds no visible dialog uses up no step, so a slow start does no harm.
    std::uintptr_t timer = SetTimerProc(20, [&] {
      TfmMDialog* shown = ShownDialog();
      if (shown == nullptr) return;
      // The index moves on before the step runs, so a tick that fires while a step handles
      // messages takes the next step and does not repeat this one.
      if (next < steps.size()) return steps[next++](*shown);
      // Counting starts once the steps are used up, and the 21st idle tick ends the dialog.
      if (++idle > 20) shown->SetModalResult(mrAbort);
    });
    TssMDialogModalResult result = dialog.Execute();
    // The callback refers to locals of this function, so the timer must be gone before they are.
    KillTimerProc(timer);
    EXPECT_EQ(next, steps.size()) << "every step ran";
    return result;
  }

  static TfmMDialog* ShownDialog() {
    // Searches by type and visibility, so other forms and a dialog object that is not showing are
    // passed over; null means that no dialog is up.
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      auto* dialog = dynamic_cast<TfmMDialog*>(Screen()->Forms(i));
      if (dialog != nullptr && dialog->Visible()) return dialog;
    }
    return nullptr;
  }

  // The names of the buttons from left to right, and their captions.
  static std::vector<String> ButtonsLeftToRight(const TfmMDialog& dialog, bool captions) {
    // Sorted by position, because the panel may list its controls in another order than the one on
    // the screen. Children that are not a TssButton are left out.
    std::vector<const TControl*> buttons;
    const TssPanel* panel = dialog.ButtonPanel();
    for (Integer i = 0; i < panel->ControlCount(); ++i) {
      if (dynamic_cast<const TssButton*>(panel->Controls(i)) != nullptr) buttons.push_back(panel->Controls(i));
    }
    std::sort(buttons.begin(), buttons.end(), [](const TControl* a, const TControl* b) { return a->Left() < b->Left(); });
    std::vector<String> result;
    for (const TControl* button : buttons) result.push_back(captions ? button->Caption() : button->Name());
    return result;
  }

  static void ClickButton(TfmMDialog& dialog, TssMDialogBtnKind kind) {
    TssButton* button = dialog.Button(kind);
    ASSERT_NE(button, nullptr);
    TRect area = ClientBounds(button);
    Click(&dialog, CenterPoint(area));
  }

  // How many of the icon's opaque pixels the dialog shows unchanged.
  static std::pair<Integer, Integer> IconPixelsShown(TfmMDialog& dialog, HICON icon) {
    cairo_surface_t* image = IconSurface(icon);
    cairo_surface_flush(image);
    const TRect area = ClientBounds(dialog.IconImage());
    Integer opaque = 0;
    Integer shown = 0;
    for (Integer y = 0; y < cairo_image_surface_get_height(image); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image) +
                                                               y * cairo_image_surface_get_stride(image));
      for (Integer x = 0; x < cairo_image_surface_get_width(image); ++x) {
        // Pixels below full alpha blend with the background and have no fixed colour to expect. At
        // full alpha the stored channels are the plain colour, since premultiplying changes
        // nothing there.
        if ((row[x] >> 24) != 0xFF) continue;
        ++opaque;
        const TColorRef colour = RGB(static_cast<Byte>(row[x] >> 16), static_cast<Byte>(row[x] >> 8),
                                     static_cast<Byte>(row[x]));
        if (ClientPixel(&dialog, {area.Left + x, area.Top + y}) == colour) ++shown;
      }
    }
    return {opaque, shown};
  }
};

TEST_F(ssMsgDlgTest, EachStyleShowsItsTextsButtonsDefaultColourAndIcon) {
  // One dialog set-up with what it must show and return. The entries below give the fields of
  // Dialog without braces of their own, so a field added to or moved in TMessageDialogStyle shifts
  // the values after it.
  struct Style {
    const char* Name;
    fixtures::TMessageDialogStyle Dialog;
    // Expected.
    String Caption;
    String SubMessage;
    std::vector<String> Names;
    std::vector<String> Captions;
    TssMDialogBtnKind Focused;
    TStep Answer;
    TssMDialogModalResult Result;
  };
  auto press = [](Cardinal keySym, String text = u"") {
    return [keySym, text](TfmMDialog& dialog) { PressKey(&dialog, keySym, text); };
  };
  // The buttons come out in a fixed order however the set is written: Cancel, No, Yes shows as
  // Yes, No, Cancel. An error code is padded to four digits, 3 giving 0003, while 12345 stays
  // whole; code 0 with no system name leaves the sub-message empty. An empty caption falls back to
  // the application's title. F9 answers No where No is offered and otherwise does nothing, so the
  // Return after it still picks the focused All.
  const Style styles[] = {
      {"information, OK, Enter", u"確認", u"処理が終了しました。", u"復旧ツール", 3, {dbkOk}, dbkYes, mtInformation,
       clBtnFace, u"確認", u"[復旧ツール] エラーコード：0003", {u"btnOk"}, {u"OK"}, dbkOk, press(XK_Return), dmrOk},
      {"question, Yes No Cancel, Escape", u"", u"保存しますか？", u"復旧ツール", 0, {dbkCancel, dbkNo, dbkYes}, dbkNo,
       mtConfirmation, clBtnFace, u"復旧ツール", u"[復旧ツール]", {u"btnYes", u"btnNo", u"btnCancel"},
       {u"はい(&Y)", u"いいえ(&N)", u"ｷｬﾝｾﾙ"}, dbkNo, press(XK_Escape), dmrCancel},
      {"error in yellow, a long code, a click", u"エラー", u"ファイルが開けません。", u"", 12345, {dbkOk}, dbkOk, mtError,
       clYellow, u"エラー", u" エラーコード：12345", {u"btnOk"}, {u"OK"}, dbkOk,
       [](TfmMDialog& dialog) { ClickButton(dialog, dbkOk); }, dmrOk},
      {"warning, abort retry ignore, an access key", u"警告", u"ディスクが見つかりません。", u"", 0,
       {dbkIgnore, dbkRetry, dbkAbort}, dbkRetry, mtWarning, clBtnFace, u"警告", u"",
       {u"btnAbort", u"btnRetry", u"btnIgnore"}, {u"中止(&A)", u"再試行(&R)", u"無視(&I)"}, dbkRetry, press('i', u"i"),
       dmrIgnore},
      {"help alone gets Yes", u"", u"続けます。", u"", 0, {dbkHelp}, dbkHelp, mtCustom, clBtnFace, u"復旧ツール", u"",
       {u"btnYes", u"btnHelp"}, {u"はい(&Y)", u"ﾍﾙﾌﾟ(&H)"}, dbkHelp, press('y', u"y"), dmrYes},
      {"continue, all, re-input and close, F9 without No", u"", u"選んでください。", u"", 0,
       {dbkClose, dbkReInput, dbkAll, dbkContinue}, dbkAll, mtCustom, clBtnFace, u"復旧ツール", u"",
       {u"btnContinue", u"btnClose", u"btnAll", u"btnReInput"}, {u"続行", u"閉じる(&C)", u"すべて", u"再入力(&R)"},
       dbkAll,
       [](TfmMDialog& dialog) {
         PressKey(&dialog, XK_F9);
         PressKey(&dialog, XK_Return);
       },
       dmrAll},
      {"F9 takes No", u"", u"削除しますか？", u"", 0, {dbkYes, dbkNo}, dbkYes, mtConfirmation, clBtnFace, u"復旧ツール",
       u"", {u"btnYes", u"btnNo"}, {u"はい(&Y)", u"いいえ(&N)"}, dbkYes, press(XK_F9), dmrNo},
      {"a default not offered falls to the first button", u"", u"了解。", u"", 0, {dbkOk}, dbkNo, mtCustom, clBtnFace,
       u"復旧ツール", u"", {u"btnOk"}, {u"OK"}, dbkOk, press(XK_Return), dmrOk},
  };

  for (const Style& style : styles) {
    SCOPED_TRACE(style.Name);
    TssMessageDialog message(nullptr);
    fixtures::ApplyStyle(message, style.Dialog);

    // Runs as the first step, with the answering step on a later tick. A failed ASSERT leaves this
    // lambda but not the test, so the answer still comes and closes the dialog.
    auto inspect = [&](TfmMDialog& dialog) {
      EXPECT_EQ(dialog.Caption(), style.Caption);
      EXPECT_EQ(dialog.MsgLabel()->Caption(), style.Dialog.Message);
      EXPECT_EQ(dialog.SubMsgLabel()->Caption(), style.SubMessage);
      EXPECT_EQ(ButtonsLeftToRight(dialog, false), style.Names);
      EXPECT_EQ(ButtonsLeftToRight(dialog, true), style.Captions);
      TssButton* focused = dialog.Button(style.Focused);
      ASSERT_NE(focused, nullptr);
      EXPECT_EQ(dialog.ActiveControl(), focused);
      EXPECT_TRUE(focused->Focused());
      if (TssButton* cancel = dialog.Button(dbkCancel)) {
        EXPECT_TRUE(cancel->Cancel());
      }

      // Layout: the message right of the icon, the row of buttons centred.
      const Integer iconWidth = dialog.IconImage() != nullptr ? dialog.IconImage()->Width() : 0;
      EXPECT_EQ(dialog.MsgLabel()->Left(), iconWidth + 32);
      EXPECT_GE(dialog.ClientWidth(), dialog.MsgLabel()->Width() + 56 + iconWidth);
      auto control = [&dialog](const String& name) { return static_cast<const TControl*>(dialog.FindComponent(name)); };
      const TRect leftmost = ClientBounds(control(style.Names.front()));
      const TRect rightmost = ClientBounds(control(style.Names.back()));
      // With equal margins, the left edge of the first button plus the right edge of the last is
      // the client width: in 300 pixels, 100 + 200. The allowance of 6 lets the row sit 3 pixels
      // off centre.
      EXPECT_NEAR(leftmost.Left + rightmost.Right, dialog.ClientWidth(), 6);
      EXPECT_EQ(leftmost.Top, dialog.ButtonPanel()->Top());

      // Pixels: the colour of the form and of the button panel, and the icon.
      dialog.PaintWindowNow();
      // Both points lie close to the right edge, away from the texts and buttons: the upper one on
      // the form, the lower one on the button panel, which must take the same colour.
      EXPECT_EQ(ClientPixel(&dialog, {dialog.ClientWidth() - 3, 3}), ColorToRGB(style.Dialog.Colour));
      EXPECT_EQ(ClientPixel(&dialog, {dialog.ClientWidth() - 3, dialog.ClientHeight() - 2}),
                ColorToRGB(style.Dialog.Colour));
      HICON icon = TssMessageDialog::GetIconHandle(style.Dialog.Icon);
      ASSERT_EQ(dialog.IconImage() != nullptr, icon != nullptr);
      if (icon != nullptr) {
        EXPECT_EQ(ClientBounds(dialog.IconImage()).TopLeft(), Point(14, 13));
        auto [opaque, shown] = IconPixelsShown(dialog, icon);
        // Without a lower bound, an icon with no opaque pixels would pass as 0 of 0.
        EXPECT_GT(opaque, 100);
        EXPECT_EQ(shown, opaque);
      }
    };
    EXPECT_EQ(Run(message, {inspect, style.Answer}), style.Result);
    EXPECT_EQ(message.ModalResult(), style.Result);
    EXPECT_EQ(ShownDialog(), nullptr);
  }
}

TEST_F(ssMsgDlgTest, TheHelpButtonShowsHelpAndLeavesTheDialogOpen) {
  TssMessageDialog message(nullptr);
  message.SetButtons({dbkOk, dbkHelp});
  message.SetHelpContext(77);
  bool stillOpen = false;
  // Help must not end the modal loop: the second step runs on a later tick and has to find the
  // dialog still visible before its OK closes it.
  EXPECT_EQ(Run(message, {[](TfmMDialog& dialog) { ClickButton(dialog, dbkHelp); },
                          [&stillOpen](TfmMDialog& dialog) {
                            stillOpen = dialog.Visible();
                            ClickButton(dialog, dbkOk);
                          }}),
            dmrOk);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Application()->HelpContextValue(), 77);
}

TEST_F(ssMsgDlgTest, TwelveButtonsAndALongMessageWidenTheDialog) {
  TssMessageDialog message(nullptr);
  TssMDialogBtnKinds all;
  // Walks the kinds by their numbers, so it covers all twelve as long as dbkYes stays the first
  // and dbkContinue the last.
  for (Integer kind = dbkYes; kind <= dbkContinue; ++kind) all.Include(static_cast<TssMDialogBtnKind>(kind));
  message.SetButtons(all);
  Integer twelveWidth = 0;
  Run(message, {[&twelveWidth](TfmMDialog& dialog) {
                  twelveWidth = dialog.ClientWidth();
                  ClickButton(dialog, dbkCancel);
                }});
  // Twelve slots of 98 pixels and 36 more make 1212. The buttons alone set this width, as no
  // message was given.
  EXPECT_EQ(twelveWidth, 98 * 12 + 36);

  message.SetButtons({dbkOk});
  message.SetIconType(mtWarning);
  message.SetMsg(String(60, u'長'));
  Run(message, {[](TfmMDialog& dialog) {
                  // With a single button the message decides the width, so the sum that is a lower
                  // bound in the style test is met exactly here.
                  EXPECT_EQ(dialog.ClientWidth(), dialog.MsgLabel()->Width() + 56 + dialog.IconImage()->Width());
                  EXPECT_GT(dialog.ClientWidth(), 600);
                  PressKey(&dialog, XK_Return);
                }});
}

// On a screen of 1024 x 768 a message longer than the screen is wide wraps, so that the whole
// dialog, its button and its error code stay on the screen, and the message stays whole.
TEST_F(ssMsgDlgTest, AMessageWiderThanTheScreenWrapsAndKeepsButtonAndErrorCodeOnIt) {
  TssMessageDialog message(nullptr);
  message.SetButtons({dbkOk});
  message.SetIconType(mtError);
  message.SetSystemName(u"復旧ツール");
  message.SetErrorCode(5);
  const String text = u"データベース C:\\ZEL\\Data\\Zu2015\\0001\\00001\\Trn\\Y40DATA.KFB の表 SAGENSEN "
                      u"は、復旧ツールが読み書きする形と異なります。15 列目は ADDRESS2 のはずですが、EXTRA です。";
  message.SetMsg(text);
  Run(message, {[&](TfmMDialog& dialog) {
                  const TRect work = Screen()->WorkAreaRect();
                  const TRect bounds = dialog.BoundsRect();
                  EXPECT_GE(bounds.Left, work.Left);
                  EXPECT_LE(bounds.Right, work.Right);
                  const TssLabel* label = dialog.MsgLabel();
                  // Wrapping must not write line breaks into the caption, so it still equals the
                  // text that was set.
                  EXPECT_EQ(label->Caption(), text);
                  EXPECT_GT(label->Height(), 2 * label->Font()->Size()) << "more than one line";
                  EXPECT_LE(label->Left() + label->Width(), dialog.ClientWidth());
                  EXPECT_LE(label->Top() + label->Height(), dialog.ButtonPanel()->Top());
                  const TssButton* ok = dialog.Button(dbkOk);
                  EXPECT_LE(ok->Left() + ok->Width(), dialog.ClientWidth());
                  const TssLabel* sub = dialog.SubMsgLabel();
                  EXPECT_EQ(sub->Caption(), u"[復旧ツール] エラーコード：0005");
                  EXPECT_GE(sub->Left(), 0);
                  EXPECT_LE(sub->Left() + sub->Width(), dialog.ClientWidth());
                  PressKey(&dialog, XK_Return);
                }});
}

TEST_F(ssMsgDlgTest, ASubMessageMakesTheButtonPanelAndTheDialogHigher) {
  TssMessageDialog message(nullptr);
  message.SetMsg(u"一行");
  Integer plainPanel = 0;
  Integer plainHeight = 0;
  Run(message, {[&](TfmMDialog& dialog) {
                  plainPanel = dialog.ButtonPanel()->Height();
                  plainHeight = dialog.ClientHeight();
                  PressKey(&dialog, XK_Return);
                }});
  EXPECT_EQ(plainPanel, 34);
  EXPECT_EQ(plainHeight, 96);

  message.SetSystemName(u"復旧ツール");
  Run(message, {[&](TfmMDialog& dialog) {
                  const Integer sub = dialog.SubMsgLabel()->Height();
                  // Panel and dialog grow by the same height, so the 62 pixels above the panel (96
                  // - 34) stay as they were.
                  EXPECT_EQ(dialog.ButtonPanel()->Height(), 34 + sub);
                  EXPECT_EQ(dialog.ClientHeight(), 96 + sub);
                  EXPECT_EQ(dialog.SubMsgLabel()->Left() + dialog.SubMsgLabel()->Width(), dialog.ClientWidth() - 5);
                  PressKey(&dialog, XK_Return);
                }});
}

TEST_F(ssMsgDlgTest, TheOwnerKindChoosesTheFonts) {
  auto* volk = NewComponent<TfmVolkBase00>(Application());
  auto* plain = NewForm(Bounds(0, 0, 400, 300));
  struct Case {
    TComponent* Owner;
    TssFormBaseKind Kind;
    String Face;
    Integer Size;
    Integer ButtonSize;
  };
  // An owner of neither product line counts as fbkSTD. Without an owner the kind is fbkNONE, with
  // the smaller proportional font.
  for (const Case& c : {Case{volk, fbkVOLK, u"ＭＳ ゴシック", 12, 11}, Case{plain, fbkSTD, u"ＭＳ ゴシック", 12, 12},
                        Case{nullptr, fbkNONE, u"ＭＳ Ｐゴシック", 9, 9}}) {
    TssMessageDialog message(c.Owner);
    message.SetButtons({dbkYes, dbkCancel});
    Run(message, {[&c](TfmMDialog& dialog) {
                    EXPECT_EQ(dialog.FormKind(), c.Kind);
                    EXPECT_EQ(dialog.Font()->Name(), c.Face);
                    EXPECT_EQ(dialog.Font()->Size(), c.Size);
                    EXPECT_EQ(dialog.Font()->Charset(), SHIFTJIS_CHARSET);
                    EXPECT_EQ(dialog.Owner(), c.Owner);
                    EXPECT_EQ(dialog.Button(dbkYes)->Font()->Name(), u"ＭＳ Ｐゴシック");
                    EXPECT_EQ(dialog.Button(dbkYes)->Font()->Size(), c.ButtonSize);
                    // The half-width caption of Cancel takes a slightly smaller font beside the 11-point ones.
                    const Integer smaller = c.Kind == fbkVOLK ? 1 : 0;
                    // Font heights that give the character size are negative, so adding 1 makes
                    // the font smaller: 11 points at 96 dpi is -15 and becomes -14.
                    EXPECT_EQ(dialog.Button(dbkCancel)->Font()->Height(), dialog.Button(dbkYes)->Font()->Height() + smaller);
                    PressKey(&dialog, XK_Return);
                  }});
  }
}

TEST_F(ssMsgDlgTest, ADesignedPositionAndOnAdjustPosPlaceTheDialog) {
  TssMessageDialog message(nullptr);
  message.PosOption()->SetScreenCenter(false);
  message.PosOption()->SetTop(40);
  message.PosOption()->SetLeft(70);
  Integer seenTop = 0;
  // The handler gets the place by reference and may change it before the dialog is shown: Left
  // goes from 70 to 75, while Top stays at 40.
  message.OnAdjustPos = [&seenTop](Integer& Top, Integer& Left, const Integer, const Integer) {
    seenTop = Top;
    Left += 5;
  };
  Run(message, {[](TfmMDialog& dialog) {
                  EXPECT_EQ(dialog.Left(), 75);
                  EXPECT_EQ(dialog.Top(), 40);
                  PressKey(&dialog, XK_Return);
                }});
  EXPECT_EQ(seenTop, 40);
  EXPECT_EQ(message.PosOption()->Position(), poDesigned);
}

TEST_F(ssMsgDlgTest, ADialogOfTheSystemsFormsIsZoomedPlacedByItsOwnerAndWritesTheSizeMemoryItMade) {
  // The ini file takes its name from the program: Repair.exe goes with Repair_ss.ini in its own
  // folder.
  SetProgramFileName(String(u"C:\\Zel\\Tool\\Repair.exe"));
  // The program name is global state, so a destructor puts it back however the test ends, also
  // after a failed assertion.
  struct TProgramReset {
    ~TProgramReset() { SetProgramFileName(std::nullopt); }
  } programReset;
  const std::filesystem::path folder = Prefix.DriveC() / "Zel" / "Tool";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // dialog is run.
  std::ofstream(folder / "Repair_ss.ini") << "[FORMBASE]\r\nWidth=1024\r\nTop=0\r\nLeft=0\r\n";
  Screen()->SetMonitors({{Rect(0, 0, 1280, 1024), TRect{}}});
  auto* owner = NewComponent<TfmZelBase00>(Application());
  owner->SetBounds(100, 50, 640, 480);
  owner->Font()->SetName(u"ＭＳ 明朝");
  owner->Font()->SetSize(10);

  TssMessageDialog message(owner);
  message.SetMsg(u"修復します。");
  message.SetButtons({dbkOk});
  message.PosOption()->SetScreenCenter(false);
  message.PosOption()->SetTop(100);
  message.PosOption()->SetLeft(200);
  Run(message, {[](TfmMDialog& dialog) {
                  EXPECT_EQ(dialog.FormKind(), fbkZEL);
                  EXPECT_EQ(dialog.Font()->Name(), u"ＭＳ 明朝") << "the owner's font";
                  // The zoom is 1024 / 800 = 1.28, so 10 points give 12.8, rounded to 13. In the
                  // same way 90 gives 115.2 and becomes 115, 34 gives 43.52 and becomes 44, and
                  // 300 gives 384.
                  EXPECT_EQ(dialog.Font()->Size(), 13) << "10 points zoomed";
                  // 1024 / 800 of the design: 90 x 25 buttons, a 34-pixel panel, a 300-pixel client area.
                  EXPECT_EQ(dialog.Button(dbkOk)->Width(), 115);
                  EXPECT_EQ(dialog.ButtonPanel()->Height(), 44);
                  EXPECT_GE(dialog.ClientWidth(), 384);
                  // Design units at the zoom, relative to the owner.
                  EXPECT_EQ(dialog.Top(), 50 + 128);
                  // The design offsets 100 and 200 become 128 and 256 and are added to the owner's
                  // corner, top 50 and left 100.
                  EXPECT_EQ(dialog.Left(), 100 + 256);
                  // If this fails, the key below is not pressed and Run's idle count closes the
                  // dialog.
                  ASSERT_NE(FormSizeMem(), nullptr);
                  PressKey(&dialog, XK_Return);
                }});
  EXPECT_EQ(FormSizeMem(), nullptr) << "the dialog made the size memory and freed it";
  std::stringstream written;
  written << std::ifstream(folder / "Repair_ss.ini").rdbuf();
  EXPECT_NE(written.str().find("Width=1024"), std::string::npos) << written.str();
}

TEST_F(ssMsgDlgTest, TheFormWriterStoresTheDefaultButtonOnlyWhereLoadingWouldNotGiveIt) {
  struct TCase {
    TssMDialogBtnKinds Buttons;
    TssMDialogBtnKind Default;
    bool Stored;
  };
  // A default counts as stored when it is offered and is not the lowest kind in the set. With OK
  // and Cancel, a default of Cancel is stored and one of OK is not.
  const TCase cases[] = {
      {{dbkYes, dbkNo}, dbkNo, true},
      {{dbkOk, dbkCancel}, dbkCancel, true},
      {{dbkYes, dbkNo}, dbkYes, false},        // the first kind of the set
      {{dbkCancel, dbkOk}, dbkOk, false},      // first by the kinds' order, not by the writing
      {{dbkOk}, dbkNo, false},                 // not offered
      {{}, dbkYes, false},
  };
  for (const TCase& c : cases) {
    TssMessageDialog message(nullptr);
    message.SetButtons(c.Buttons);
    message.SetDefaultButton(c.Default);
    EXPECT_EQ(message.IsDefaultButtonStored(), c.Stored) << "buttons " << c.Buttons.Bits() << ", default " << c.Default;
  }
}

TEST_F(ssMsgDlgTest, TheFormWriterStoresThePositionUnlessDesignedAndThePlaceOnlyOffCentre) {
  TssMDialogOption option;
  EXPECT_TRUE(option.IsPositionStored()) << "screen-centred from the start";
  EXPECT_FALSE(option.IsPlaceStored());

  option.SetScreenCenter(false);
  EXPECT_EQ(option.Position(), poDesigned);
  EXPECT_FALSE(option.IsPositionStored());
  EXPECT_TRUE(option.IsPlaceStored());

  // Neither designed nor screen-centred, so both the position and the place have to be stored.
  option.SetPosition(poMainFormCenter);
  EXPECT_TRUE(option.IsPositionStored());
  EXPECT_TRUE(option.IsPlaceStored()) << "not centred on the screen";

  option.SetPosition(poScreenCenter);
  EXPECT_FALSE(option.IsPlaceStored());
}

}  // namespace

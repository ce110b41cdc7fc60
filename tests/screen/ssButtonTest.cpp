/*
 * Checks TssButton, which adds two exit kinds to the kinds of its base button, and TssPanel, which
 * draws its caption its own way. The button tests click on a form among several shown ones and
 * look at which forms stay visible and whether the application has terminated. The panel tests
 * paint the form once and then read pixels back, comparing panels with each other instead of with
 * stored pictures.
 */
#include "screen/ssButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/ssPanel.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

class ssButtonTest : public ScreenTest {
 protected:
  static TssButton* NewButton(TCustomForm* form, TssBitBtnKind kind) {
    auto* button = NewComponent<TssButton>(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 140, 25);
    button->SetKind(kind);
    return button;
  }

  // A main form and two further forms, all shown.
  void ShowThreeForms() {
    // The first form created through the application becomes its main form, which the two exit
    // kinds treat differently, so Main has to come first.
    Application()->CreateForm(Main);
    Main->SetBounds(0, 0, 400, 300);
    Dialog = NewForm(Bounds(50, 50, 300, 120));
    Other = NewForm(Bounds(80, 80, 300, 120));
    for (TForm* form : {Main, Dialog, Other}) form->Show();
  }

  TForm* Main = nullptr;
  TForm* Dialog = nullptr;
  TForm* Other = nullptr;
};

TEST_F(ssButtonTest, ExitToMainClosesEveryFormButTheMainForm) {
  ShowThreeForms();
  // The button sits on Dialog, so the click also closes the form that holds the button.
  TssButton* button = NewButton(Dialog, bkExitToMain);
  bool clicked = false;
  button->OnClick = [&clicked](TObject*) { clicked = true; };
  button->Click();
  EXPECT_FALSE(Dialog->Visible());
  EXPECT_FALSE(Other->Visible());
  EXPECT_TRUE(Main->Visible());
  EXPECT_FALSE(Application()->Terminated());
  EXPECT_FALSE(clicked) << "the exit kinds do not run OnClick";
}

TEST_F(ssButtonTest, AllExitClosesTheMainFormTooWhichEndsTheProgram) {
  ShowThreeForms();
  NewButton(Dialog, bkAllExit)->Click();
  EXPECT_FALSE(Other->Visible());
  EXPECT_TRUE(Application()->Terminated());
}

TEST_F(ssButtonTest, ExitKindsAreCloseButtonsWithoutGlyphAndCloseGetsItsOwnBack) {
  TForm* form = NewForm(Bounds(0, 0, 300, 100));
  TssButton* button = NewButton(form, bkAllExit);
  EXPECT_EQ(button->Caption(), u"プログラムの終了(&X)");
  EXPECT_TRUE(button->Glyph()->Empty());
  button->SetKind(bkExitToMain);
  EXPECT_EQ(button->Caption(), u"処理終了(&Q)");

  // Coming from an exit kind, which has an empty glyph, bkClose has to bring its own 36-pixel
  // strip back.
  button->SetKind(bkClose);
  EXPECT_EQ(button->Caption(), u"閉じる(&C)");
  EXPECT_EQ(button->Glyph()->Width(), 36);
  // TssButton has a Kind of its own, so the base's value is reached through the qualified name.
  EXPECT_EQ(button->TssOrgBitButton::Kind(), bkxClose);
}

TEST_F(ssButtonTest, TheFirstElevenKindsDriveTheBaseKind) {
  TForm* form = NewForm(Bounds(0, 0, 300, 100));
  TssButton* button = NewButton(form, bkNo);
  EXPECT_EQ(button->TssOrgBitButton::Kind(), bkxNo);
  EXPECT_EQ(button->Caption(), u"いいえ(&N)");
  EXPECT_TRUE(button->Cancel());
  EXPECT_EQ(button->ModalResult(), mrNo);
}

class ssPanelTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewForm(Bounds(0, 0, 400, 300));
  }

  TssPanel* NewPanel(const String& caption, Integer top, Integer height) {
    auto* panel = NewComponent<TssPanel>(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, top, 120, height);
    // With no bevel the caption is the only ink on the panel, which InkRows relies on.
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(caption);
    return panel;
  }

  // The panel's pixels as seen in the form.
  std::vector<TColorRef> Pixels(const TssPanel* panel) {
    // This reads what is already on the form and does not repaint, so the caller has to run
    // PaintWindowNow first.
    std::vector<TColorRef> pixels;
    for (Integer y = 0; y < panel->Height(); ++y) {
      for (Integer x = 0; x < panel->Width(); ++x) pixels.push_back(ClientPixel(Form, {panel->Left() + x, panel->Top() + y}));
    }
    return pixels;
  }

  // The first and last rows with ink, relative to the panel.
  std::pair<Integer, Integer> InkRows(const TssPanel* panel) {
    // The panel's colour may be a system colour, so it is resolved to RGB before it is compared
    // with painted pixels.
    const TColorRef face = ColorToRGB(panel->Color());
    Integer first = -1;
    Integer last = -1;
    for (Integer y = 0; y < panel->Height(); ++y) {
      for (Integer x = 0; x < panel->Width(); ++x) {
        if (ClientPixel(Form, {panel->Left() + x, panel->Top() + y}) == face) continue;
        if (first < 0) first = y;
        last = y;
        // One inked pixel settles the row. A panel without ink returns {-1, -1}.
        break;
      }
    }
    return {first, last};
  }

  TForm* Form = nullptr;
};

TEST_F(ssPanelTest, WithoutAcceleratorCharactersTheAmpersandIsShown) {
  TssPanel* literal = NewPanel(u"A&B", 10, 30);
  literal->SetShowAccelChar(false);
  // A doubled ampersand is drawn as a single one, which gives the picture that the literal caption
  // has to match.
  TssPanel* escaped = NewPanel(u"A&&B", 50, 30);
  // Here the ampersand marks B as the accelerator and is not drawn itself, so the picture has to
  // differ.
  TssPanel* accelerated = NewPanel(u"A&B", 90, 30);
  Form->PaintWindowNow();
  EXPECT_EQ(Pixels(literal), Pixels(escaped));
  EXPECT_NE(Pixels(literal), Pixels(accelerated));
}

TEST_F(ssPanelTest, TheCaptionSitsOnOneLineInTheMiddleWhateverTheHeight) {
  TssPanel* low = NewPanel(u"中央", 10, 31);
  TssPanel* high = NewPanel(u"中央", 60, 81);
  Form->PaintWindowNow();
  auto [lowTop, lowBottom] = InkRows(low);
  auto [highTop, highBottom] = InkRows(high);
  // A first row of -1 means that nothing was drawn, and the differences below would then say
  // nothing about centring.
  ASSERT_GE(lowTop, 0);
  // The extra height is split evenly above and below: (81 - 31) / 2 = 25 rows. Both heights are
  // odd, so halving rounds the same way for both.
  EXPECT_EQ(highTop - lowTop, 25);
  EXPECT_EQ(highBottom - lowBottom, 25);
}

TEST_F(ssPanelTest, OnPaintRunsAfterThePanelPaintedItself) {
  TssPanel* panel = NewPanel(u"", 10, 30);
  // The patch covers 0 to 4 in both directions. (2, 2) stays red only if the handler draws after
  // the panel, while (8, 8) shows the face the panel painted.
  panel->OnPaint = [panel](TObject* sender) {
    EXPECT_EQ(sender, panel);
    panel->Canvas()->Brush()->SetColor(clRed);
    panel->Canvas()->FillRect(Rect(0, 0, 5, 5));
  };
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, {panel->Left() + 2, panel->Top() + 2}), ColorToRGB(clRed));
  EXPECT_EQ(ClientPixel(Form, {panel->Left() + 8, panel->Top() + 8}), ColorToRGB(clBtnFace));
}

}  // namespace

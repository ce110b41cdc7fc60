/*
 * Drives a combo box with keys, characters, mouse clicks and timers on a shown form, and checks
 * the selection, text and change events that result. The fixture builds the box under test with
 * fifteen items and a second box that takes the focus first, so a test decides when the control is
 * entered. Time is the simulated clock Now: a pause after a key moves it by hand, and handling
 * messages carries it on until a timer can fire. Tests therefore set the properties, focus, type,
 * let the clock run and only then look at the result.
 */
#include "screen/ssCombo.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditMenu.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "screen/ssDrvCbBox.h"
#include "screen/ssFmResize.h"
#include "screen/ssUIConfig.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

class TTestCombo : public TssComboBox {
  CLASS_INFO(TTestCombo, TssComboBox)

 public:
  explicit TTestCombo(TComponent* AOwner) : TssComboBox(AOwner) {}
  using TssComboBox::FisAboveME;
};

class ComboTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewForm(Bounds(100, 100, 400, 300));
    Combo = NewComponent<TTestCombo>(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(20, 20, 150, 21);
    // The names count from 1 and ItemIndex from 0, so index 11 is 項目12. The expected texts and
    // indexes in the tests differ by this one.
    for (Integer i = 1; i <= 15; ++i) Combo->Items()->Add(u"項目" + IntToStr(i));
    Combo->OnChange = [this](TObject*) { ++Changes; };
    Other = NewComponent<TTestCombo>(Form);
    Other->SetParent(Form);
    Other->SetBounds(20, 240, 150, 21);
    // Tab order 0 puts this box before Combo, so showing the form gives it the focus.
    Other->SetTabOrder(0);
    Form->Show();
    Application()->ProcessMessages();
  }

  // Sends the focus through Other first, so Combo sees a real entry even if it had the focus
  // already. Handling the messages afterwards finishes what the entry has posted before the test
  // goes on.
  void Focus() {
    if (!Other->Focused()) Other->SetFocus();
    Combo->SetFocus();
    Application()->ProcessMessages();
  }

  // Sends the key to Combo directly, wherever the focus is. The pause only moves the clock and
  // handles no messages here, so a test that waits for the timer needs RunFor.
  void Type(Word key, Cardinal pauseAfter = 0) {
    PerformKey(Combo, key);
    // The key codes of the digits equal their characters, so the same value serves for both
    // messages.
    if (key >= '0' && key <= '9') Combo->Perform(WM_CHAR, key);
    Now += pauseAfter;
  }

  // Handles messages until the clock has moved on by the given time. The loop ends only because
  // handling messages advances Now.
  void RunFor(Cardinal milliseconds) {
    Cardinal start = Now;
    while (Now - start < milliseconds) Application()->HandleMessage();
  }

  TForm* Form = nullptr;
  TTestCombo* Combo = nullptr;
  // Holds the focus until a test gives it to the combo box.
  TTestCombo* Other = nullptr;
  // Counts on through a whole test. A test that selects an item while preparing sets it back to 0
  // before the part it measures.
  Integer Changes = 0;
};

TEST_F(ComboTest, DigitsTypedWithin180msFormOneNumberSelectedWhenTheTimerFires) {
  Combo->SetNumberStart0(false);
  Combo->SetNumberSelect(true);
  Focus();
  // The 2 comes 100 ms after the 1, inside the 180 ms, so the digits join to 12. Counting from
  // one, that is index 12 - 1 = 11.
  Type('1', 100);
  Type('2');
  EXPECT_EQ(Combo->ItemIndex(), -1) << "nothing is chosen before the timer fires";
  RunFor(200);
  EXPECT_EQ(Combo->ItemIndex(), 11) << "1 then 2 selects the twelfth item";
  EXPECT_EQ(Combo->Text(), u"項目12");
  EXPECT_EQ(Changes, 1);

  // After 300 ms of handled messages the number 1 is finished, so the 2 stands alone and gives
  // index 1 instead of 11.
  Type('1');
  RunFor(300);
  EXPECT_EQ(Combo->ItemIndex(), 0);
  Type('2');
  RunFor(200);
  EXPECT_EQ(Combo->ItemIndex(), 1) << "digits 300 ms apart are two numbers: the second one counts";
}

TEST_F(ComboTest, ZeroFromOneSelectsNothingAndWaitsForANewNumber) {
  Combo->SetNumberStart0(false);
  Combo->SetNumberSelect(true);
  Combo->SetItemIndex(4);
  Focus();
  // Counting from one, 0 names no item, so index 4 stays. The 3 that follows gives index 3 - 1 =
  // 2.
  Type('0');
  RunFor(200);
  EXPECT_EQ(Combo->ItemIndex(), 4);
  Type('3');
  RunFor(200);
  EXPECT_EQ(Combo->ItemIndex(), 2);
}

TEST_F(ComboTest, EnterWhileTheTimerRunsSelectsAtOnce) {
  Combo->SetNumberSelect(true);
  Focus();
  // No RunFor follows, so the selection has to come from Enter and not from the timer running out.
  Type('7');
  Type(VK_RETURN);
  EXPECT_EQ(Combo->ItemIndex(), 7) << "numbers from 0";
}

TEST_F(ComboTest, ANumberBeyondTheLastItemClearsTheSelectionAndLongNumbersStopGrowing) {
  Combo->SetNumberStart0(false);
  Combo->SetNumberSelect(true);
  Combo->SetItemIndex(3);
  Focus();
  // 16 is one past the last item. It replaces index 3 with -1, whereas the 0 of the earlier test
  // left the selection alone.
  Type('1');
  Type('6');
  RunFor(200);
  EXPECT_EQ(Combo->ItemIndex(), -1) << "16 of 15 items";
  // Twelve nines would overflow a 32-bit number; the number stops past the item count.
  for (Integer i = 0; i < 12; ++i) Type('9', 10);
  RunFor(200);
  EXPECT_EQ(Combo->ItemIndex(), -1);
  // Were the nines still held, a 5 would only lengthen a number already too large and leave -1.
  // Index 4 shows that it started over.
  Type('5');
  RunFor(200);
  EXPECT_EQ(Combo->ItemIndex(), 4) << "the next number begins afresh";
}

TEST_F(ComboTest, SwitchingNumberSelectOffLeavesADropDownList) {
  Combo->SetNumberSelect(true);
  EXPECT_EQ(Combo->GetStyle(), csOwnerDrawFixed);
  Combo->SetStyle(csDropDown);
  EXPECT_EQ(Combo->GetStyle(), csOwnerDrawFixed) << "every style request gives owner-draw while on";
  Combo->SetItemIndex(6);
  // The csDropDown requested above is not kept for later: switching off gives csDropDownList. The
  // selection has to survive this change of style.
  Combo->SetNumberSelect(false);
  EXPECT_EQ(Combo->GetStyle(), csDropDownList);
  EXPECT_EQ(Combo->ItemIndex(), 6);
}

TEST_F(ComboTest, AReadOnlyListShowsThePreviousItemAgainWithoutAChangeEvent) {
  Combo->SetStyle(csDropDownList);
  Combo->SetItemIndex(2);
  Combo->SetReadOnly(true);
  // Selecting index 2 above raised an event of its own, which must not count here.
  Changes = 0;
  Focus();
  Combo->SetDroppedDown(true);
  // Down moves to index 3 in the open list and Enter would accept it. The read-only box goes back
  // to index 2, which is 項目3.
  Type(VK_DOWN);
  Type(VK_RETURN);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Text(), u"項目3");
  EXPECT_EQ(Changes, 0);
}

TEST_F(ComboTest, TheEditableStyleRaisesAtMostTwoChangeEventsBetweenResets) {
  Combo->SetStyle(csDropDown);
  // All four steps change the selection, but only two raise an event. The text still follows to
  // the last one, index 4.
  for (Integer i = 1; i <= 4; ++i) Combo->SetItemIndex(i);
  EXPECT_EQ(Combo->Text(), u"項目5");
  EXPECT_EQ(Changes, 2);
  Combo->SetText(u"b");
  EXPECT_EQ(Changes, 3) << "setting the text resets the count";
  Combo->SetStyle(csDropDownList);
  // The count stands at 3 and each of the four selections adds one, which makes 7.
  for (Integer i = 1; i <= 4; ++i) Combo->SetItemIndex(i);
  EXPECT_EQ(Changes, 7) << "other styles raise every change";
}

TEST_F(ComboTest, TheMaximumWidthCountsDisplayColumnsForTypingAndPasting) {
  Combo->SetStyle(csDropDown);
  // The limit is in columns: a half-width letter takes one and a full-width character two. "ab"
  // takes 2, あ fills it to 4, and い would need 6.
  Combo->SetMaxLenMoji(4);
  Combo->SetText(u"ab");
  Focus();
  Combo->EditPart()->SetSelStart(2);
  Combo->Perform(WM_CHAR, u'あ');
  Combo->Perform(WM_CHAR, u'い');
  EXPECT_EQ(Combo->Text(), u"abあ") << "one full-width character fits, a second does not";

  Combo->SetText(u"ab");
  Combo->EditPart()->SetSelStart(2);
  Clipboard()->SetAsText(u"かきく");
  // 0x16 is the character of Ctrl+V. Of the six columns on the clipboard only two are free, so か
  // alone goes in.
  Combo->Perform(WM_CHAR, 0x16);
  EXPECT_EQ(Combo->Text(), u"abか") << "a paste adds only what fits";

  Combo->SetText(u"abcd");
  Combo->EditPart()->SetSelStart(4);
  Combo->Perform(WM_CHAR, 0x16);
  EXPECT_EQ(Combo->Text(), u"abcd") << "a full text takes nothing";
}

TEST_F(ComboTest, TheEditPartUndoesACutPasteAndTyping) {
  Combo->SetStyle(csDropDown);
  Combo->SetMaxLenMoji(4);
  Combo->SetText(u"ab");
  Focus();
  Combo->EditPart()->SetSelStart(2);
  Clipboard()->SetAsText(u"かきく");
  Combo->Perform(WM_CHAR, 0x16);
  ASSERT_EQ(Combo->Text(), u"abか");
  // 0x1A is the character of Ctrl+Z. It has to take back the shortened paste just like an ordinary
  // one.
  Combo->Perform(WM_CHAR, 0x1A);
  EXPECT_EQ(Combo->Text(), u"ab") << "the cut paste is undoable";

  // 0 lifts the limit, so x and y can follow "ab". One Ctrl+Z then removes both, as typing in a
  // row is a single undo step.
  Combo->SetMaxLenMoji(0);
  Combo->EditPart()->SetSelStart(2);
  Combo->Perform(WM_CHAR, u'x');
  Combo->Perform(WM_CHAR, u'y');
  Combo->Perform(WM_CHAR, 0x1A);
  EXPECT_EQ(Combo->Text(), u"ab") << "a typed run";
}

TEST_F(ComboTest, TheEditPartsMenuTakesTheKeysTheBoxIsGiven) {
  Combo->SetStyle(csDropDown);
  Combo->SetText(u"項目3");
  Focus();
  const Integer index = Combo->ItemIndex();
  // Releasing the right button over the edit part opens its menu. The keys below go to the box,
  // yet the open menu must take them.
  Combo->EditPart()->Perform(WM_RBUTTONUP, 0, MakeLParam(10, 10));
  ASSERT_EQ(EditMenuOwner(), Combo->EditPart());
  PerformKey(Combo, VK_DOWN);
  EXPECT_EQ(Combo->ItemIndex(), index) << "Down moves in the menu, not in the list";
  // Escape closes the menu and nothing else: the list stays shut and the text stays as it was.
  PerformKey(Combo, VK_ESCAPE);
  EXPECT_EQ(EditMenuOwner(), nullptr);
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->Text(), u"項目3");
}


TEST_F(ComboTest, AnEditableComboConsumesEnterOnlyUnderAWidthLimit) {
  struct TCase {
    Integer MaxLenMoji;
    bool Reaches;
  };
  const TCase cases[] = {{0, true}, {4, false}};
  Combo->SetStyle(csDropDown);
  bool reached = false;
  // The handler can only set the flag, so each case clears it before sending Enter.
  Combo->OnKeyPress = [&reached](TObject*, char16_t& key) { reached = reached || key == u'\r'; };
  Focus();
  for (const TCase& c : cases) {
    Combo->SetMaxLenMoji(c.MaxLenMoji);
    reached = false;
    Combo->Perform(WM_CHAR, u'\r');
    EXPECT_EQ(reached, c.Reaches) << "MaxLenMoji " << c.MaxLenMoji;
  }
}
TEST_F(ComboTest, TheFirstPressOpensTheListWithItsOwnWidthAndTheNextGoesToTheList) {
  Combo->SetStyle(csDropDownList);
  Combo->SetDropDownWidth(260);
  Click(Form, {30, 30});
  Application()->ProcessMessages();
  EXPECT_TRUE(Combo->Focused());
  ASSERT_TRUE(Combo->DroppedDown());
  EXPECT_EQ(Combo->DroppedRect().Width(), 260);

  TRect list = Combo->DroppedRect();
  // Skips one pixel of border and three whole rows, then goes two pixels into the fourth row,
  // which is index 3.
  Click(Form, {list.Left + 20, list.Top + 1 + Combo->ItemHeight() * 3 + 2});
  Application()->ProcessMessages();
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 3) << "the click in the list chose the fourth item";
  EXPECT_EQ(Changes, 1);
}

TEST_F(ComboTest, TheDownKeyOpensTheListUnlessTheWheelTurnedJustBefore) {
  Combo->SetStyle(csDropDownList);
  Focus();
  Type(VK_DOWN);
  EXPECT_TRUE(Combo->DroppedDown());
  Type(VK_ESCAPE);
  EXPECT_FALSE(Combo->DroppedDown());
  // The wheel distance is the signed high word of WPARAM. The cast to Word keeps the sign of -120
  // from spilling beyond those 16 bits.
  Combo->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, 0);
  Type(VK_DOWN);
  EXPECT_FALSE(Combo->DroppedDown()) << "after a wheel turn Down moves the selection";
  EXPECT_GE(Combo->ItemIndex(), 0);
}

TEST_F(ComboTest, NumbersOfElevenItemsFromZeroEndInTheSameColumn) {
  Combo->Font()->SetName(u"ＭＳ ゴシック");
  Combo->SetNumberSelect(true);
  Combo->SetNumberVisible(true);
  while (Combo->Items()->Count() > 11) Combo->Items()->Delete(11);
  // The same text on each line leaves the number as the only difference between them. Eleven items
  // counted from 0 end with 10, so the widest number has two digits.
  for (Integer i = 0; i < 11; ++i) Combo->Items()->Put(i, u"ア");
  Focus();
  Combo->SetDroppedDown(true);
  Form->PaintWindowNow();
  TRect list = Combo->DroppedRect();
  // Each line reads number, space, "ア": the column where the item text begins is the same on
  // the line of 0 and on the line of 10, and the single digit leaves a blank before it.
  auto runsOfLine = [&](Integer line) {
    Integer y = list.Top + 1 + line * Combo->ItemHeight() + Combo->ItemHeight() / 2;
    TPoint at = WindowPoint(Form, {0, y});
    TPoint from = WindowPoint(Form, {list.Left, y});
    return InkRuns(Form->Surface(), at.Y, from.X + 1, from.X + 80, ColorToRGB(clWindow));
  };
  auto first = runsOfLine(0);
  auto tenth = runsOfLine(10);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(tenth.empty());
  EXPECT_EQ(first.back().first, tenth.back().first) << "the item texts begin in one column";
  EXPECT_GT(first.front().first, tenth.front().first) << "0 is padded with one leading space";
}

TEST_F(ComboTest, TheEditPartShowsTheActiveEditColourWhileFocused) {
  Combo->SetStyle(csDropDown);
  // With no text the sampled pixel shows the background and never part of a letter.
  Combo->SetText(u"");
  TPoint inside{Combo->Left() + 60, Combo->Top() + 10};
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, inside), ColorToRGB(clWindow));
  Focus();
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, inside), ColorToRGB(TssUIConfig::GetInstance()->ActiveEditBackColor()));
  Other->SetFocus();
  Application()->ProcessMessages();
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, inside), ColorToRGB(clWindow)) << "leaving the control ends the colour";
}

TEST_F(ComboTest, EntryDropsTheListAndParksThePointerBesideTheControl) {
  Combo->SetStyle(csDropDownList);
  Combo->SetDefaultDropDown(true);
  // Puts the pointer 20 pixels below the box, where the list will drop, so that the entry has a
  // reason to move it.
  TPoint below = Combo->ClientToScreen({30, Combo->Height() + 20});
  Mouse()->SetCursorPos(below);
  Focus();
  EXPECT_TRUE(Combo->DroppedDown()) << "DefaultDropDown opens the list on entry";
  EXPECT_EQ(Mouse()->CursorPos(), (TPoint{0, 0})) << "the pointer left the band of the list";
  RunFor(200);
  TPoint topLeft = Combo->ClientToScreen({0, 0});
  EXPECT_EQ(Mouse()->CursorPos(), (TPoint{topLeft.X - 4, topLeft.Y + 4})) << "then it comes back beside the control";
}

TEST_F(ComboTest, TheFormZoomScalesTheDropDownWidthAndKeepsNumberSelection) {
  Combo->SetNumberSelect(true);
  Combo->SetDropDownWidth(200);
  {
    TssFormResize engine(Form);
    // Taking the present width as the design width makes 800 the unscaled size, so 1000 scales by
    // 1.25 and 200 becomes 250.
    engine.SetDsnWidth(Form->Width());
    engine.SetDsnHeight(Form->Height());
    engine.ChangeSize(1000, true);
    EXPECT_EQ(Combo->DropDownWidth(), 250) << "1000 / 800 of the design width";
    EXPECT_TRUE(Combo->NumberSelect());
    engine.ChangeSize(800, true);
    EXPECT_EQ(Combo->DropDownWidth(), 200);
  }
}

TEST_F(ComboTest, TheFormZoomShrinksAndRestoresBothComboBoxesOwnFontsLikeALabels) {
  const Integer ppi = Screen()->PixelsPerInch();
  // The resolution belongs to the shared screen, so it is put back even when an ASSERT leaves the
  // test early.
  const auto restore = ScopeExit([ppi] { Screen()->SetPixelsPerInch(ppi); });
  Screen()->SetPixelsPerInch(120);
  auto* drives = NewComponent<TssDriveComboBox>(Form);
  drives->SetParent(Form);
  drives->SetBounds(20, 60, 150, 21);
  auto* label = NewComponent<TLabel>(Form);
  label->SetParent(Form);
  const Integer design = -17;
  const std::vector<TControl*> controls{Combo, drives, label};
  for (TControl* control : controls) control->Font()->SetHeight(design);
  TssFormResize engine(Form);
  engine.SetDsnWidth(Form->Width());
  engine.SetDsnHeight(Form->Height());
  engine.ChangeSize(1024, true);
  // Plain scaling of -17 gives -22. If the label had that height, the comparisons below would pass
  // without meeting the special rule for own fonts.
  ASSERT_NE(label->Font()->Height(), MulDiv(design, 1024, 800)) << "at a high DPI own fonts go one point below their size";
  EXPECT_EQ(Combo->Font()->Height(), label->Font()->Height());
  EXPECT_EQ(drives->Font()->Height(), label->Font()->Height());
  engine.ChangeSize(800, true);
  for (TControl* control : controls) EXPECT_EQ(control->Font()->Height(), design);
}

}  // namespace

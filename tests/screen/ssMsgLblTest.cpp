/*
 * Exercises TssMessageLabel as a user would: text wrapped inside a clip rectangle, a caret,
 * selecting, copying and scrolling. NewLabel builds a label on the fixture's shown form in a
 * fixed-pitch 10-pixel font, and the tests send it key and mouse messages and read back view
 * lines, positions and image pixels. A position is a column in UTF-16 units and the index of a
 * view line, so it changes its meaning when the wrapping changes. The expected values follow from
 * the cell width, the clip size and a row height of font plus line spacing.
 */
#include "screen/ssMsgLbl.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/TypInfo.h"
#include "screen/ssFmResize.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

// "ＭＳ ゴシック" at 10 pixels em: a full-width character is 10 pixels wide, a half-width one 5.
constexpr Integer Cell = 10;

class ssMsgLblTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewForm(Bounds(0, 0, 400, 300));
    // A control can take the focus only on a form that is showing, so the key and caret tests
    // depend on this.
    Form->Show();
  }

  // A label made in code, its lines set and its updates allowed.
  TssMessageLabel* NewLabel(const std::vector<String>& lines, Integer clipWidth = 90, Integer clipHeight = 90) {
    auto* label = NewComponent<TssMessageLabel>(Form);
    label->SetParent(Form);
    label->Font()->SetName(u"ＭＳ ゴシック");
    label->Font()->SetHeight(-Cell);
    label->SetBounds(10, 10, 200, 150);
    label->ClipRect()->SetRect(Rect(5, 5, 5 + clipWidth, 5 + clipHeight));
    for (const String& line : lines) label->Lines()->Add(line);
    // A new label starts with its updates held back; without this call its view lines would stay
    // empty however many lines were added.
    label->EndUpdate();
    return label;
  }

  static std::vector<String> ViewLines(const TssMessageLabel* label) {
    std::vector<String> lines;
    for (Integer i = 0; i < label->ViewLineCount(); ++i) lines.push_back(label->ViewLine(i));
    return lines;
  }

  static void Press(TssMessageLabel* label, Word key, const std::vector<Word>& modifiers = {}, Integer times = 1) {
    for (Integer i = 0; i < times; ++i) PerformKey(label, key, modifiers);
  }

  // A mouse message at a point of the label's client area.
  static void Mouse(TssMessageLabel* label, Cardinal msg, WPARAM keys, TPoint client) {
    label->Perform(msg, keys, MakeLParam(client.X + 2, client.Y + 2));  // past the 2-pixel edge
  }

  TForm* Form = nullptr;
};

TEST_F(ssMsgLblTest, ShowsNothingUntilUpdatesAreAllowed) {
  auto* label = NewComponent<TssMessageLabel>(Form);
  label->SetParent(Form);
  label->Lines()->Add(u"本文");
  EXPECT_EQ(label->ViewLineCount(), 0);
  label->EndUpdate();
  EXPECT_EQ(ViewLines(label), std::vector<String>{u"本文"});
}

TEST_F(ssMsgLblTest, WrapsEachLineIntoPiecesThatFitTheClipWidth) {
  struct Case {
    const char* Name;
    Integer ClipWidth;
    Integer Pitch;
    std::vector<String> Lines;
    std::vector<String> Expected;
  };
  // A width of 45 holds four cells of 10, and 22 holds four half-width ones of 5. With pitch 2
  // three cells take 36, and a fourth would need at least 46. An empty line still yields a view
  // line of its own. The surrogate pair is one 10-pixel character: after the 5 of the letter a it
  // would end at 15, past the clip width of 12.
  const Case cases[] = {
      {"four cells", 45, 0, {u"一二三四五六七八九十", u"", u"ab"}, {u"一二三四", u"五六七八", u"九十", u"", u"ab"}},
      {"half-width", 22, 0, {u"abcdefgh"}, {u"abcd", u"efgh"}},
      {"pitch 2: a cell and its pitch below the rest", 45, 2, {u"一二三四五六七"}, {u"一二三", u"四五六", u"七"}},
      // A clip narrower than one character still takes one per view line, a surrogate pair
      // whole.
      {"narrower than a character", 4, 0, {u"一a𠀋b"}, {u"一", u"a", u"𠀋", u"b"}},
      {"pair at the edge", 12, 0, {u"a𠀋"}, {u"a", u"𠀋"}},
  };
  for (const Case& c : cases) {
    TssMessageLabel* label = NewLabel(c.Lines, c.ClipWidth);
    label->SetPitch(c.Pitch);
    EXPECT_EQ(ViewLines(label), c.Expected) << c.Name;
  }
}

TEST_F(ssMsgLblTest, WithoutWordWrapTheViewLinesAreTheLines) {
  TssMessageLabel* label = NewLabel({u"一二三四五六七八九十", u"b"}, 45);
  label->SetWordWrap(false);
  EXPECT_EQ(ViewLines(label), (std::vector<String>{u"一二三四五六七八九十", u"b"}));
  // Unwrapped, the widest line counts whole, 100 pixels, although the clip shows 45.
  EXPECT_EQ(label->MaxWidth(), 10 * Cell);
}

TEST_F(ssMsgLblTest, AViewLineOutsideTheListRaisesTheListIndexError) {
  TssMessageLabel* label = NewLabel({u"一二三四五六", u"b"}, 45);
  // Four cells fit in a view line, so the six-character line makes two and b a third; -1 and 3 lie
  // just outside 0 to 2.
  ASSERT_EQ(label->ViewLineCount(), 3);
  for (Integer index : {-1, 3}) {
    EXPECT_THROW(label->ViewLine(index), EListError) << index;
    EXPECT_THROW(label->SetViewLine(index, u"x"), EListError) << index;
  }
  label->SetWordWrap(false);
  // Without wrapping two lines are left, so index 2, valid a moment ago, is now out of range.
  EXPECT_THROW(label->ViewLine(2), EListError);
}

TEST_F(ssMsgLblTest, WritingAViewLineReplacesItsPieceOfTheLine) {
  TssMessageLabel* label = NewLabel({u"一二三四五六"}, 45);
  label->SetViewLine(1, u"あい");
  EXPECT_EQ(label->Lines()->Strings(0), u"一二三四あい");
  EXPECT_EQ(ViewLines(label), (std::vector<String>{u"一二三四", u"あい"}));
}

TEST_F(ssMsgLblTest, CountsTheRowsThatTheClipShows) {
  TssMessageLabel* label = NewLabel({u"a"});
  const Integer font = label->FontHeight();
  // The default line spacing is 2. With a font height of 10, say, a row is 12: a clip of 72 shows
  // 6 rows, 83 shows 7 and 82 still 6, because the 10 pixels left over do not exceed the font.
  const Integer row = font + 2;
  struct Case {
    Integer ClipHeight;
    Integer Rows;
  };
  // A last row counts when the letters themselves fit: the remainder must exceed the font.
  const Case cases[] = {{6 * row, 6}, {6 * row + font + 1, 7}, {6 * row + font, 6}, {font, 0}};
  for (const Case& c : cases) {
    label->ClipRect()->SetBottom(label->ClipRect()->Top() + c.ClipHeight);
    EXPECT_EQ(label->VisibleRows(), c.Rows) << c.ClipHeight;
  }
}

TEST_F(ssMsgLblTest, TheClipRectangleStaysInsideTheClientArea) {
  TssMessageLabel* label = NewLabel({u"a"});
  label->HandleNeeded();
  label->ClipRect()->SetBottom(1000);
  label->ClipRect()->SetLeft(-4);
  // An edge out of range is limited, not refused: 1000 is cut to the client height and -4 raised
  // to 0.
  EXPECT_EQ(label->ClipRect()->Bottom(), label->ClientHeight());
  EXPECT_EQ(label->ClipRect()->Left(), 0);
}

TEST_F(ssMsgLblTest, APointWithNoVisibleRowFallsOnTheFirstLine) {
  TssMessageLabel* label = NewLabel({u"一二三", u"b"}, 90, 3);
  ASSERT_EQ(label->VisibleRows(), 0);
  TPoint pos;
  // The point is two cells right of the clip's left edge at 5, so column 2 comes out although
  // there is no row to hit.
  ASSERT_NO_THROW(pos = label->PixelToPos(5 + 2 * Cell, 6));
  EXPECT_EQ(pos.Y, 0);
  EXPECT_EQ(pos.X, 2);
}

TEST_F(ssMsgLblTest, ShiftAndTheArrowKeysSelectAndAnyPlainKeyCollapses) {
  TssMessageLabel* label = NewLabel({u"一二三四五六七八", u"あいう", u"abc"}, 45);
  label->SetFocus();
  Press(label, VK_RIGHT, {VK_SHIFT}, 2);
  EXPECT_EQ(label->SelText(), u"一二");
  Press(label, VK_DOWN, {VK_SHIFT}, 2);
  // The first line wraps into two view lines, so two steps down from (2, 0) reach the line あいう.
  // The break between its halves appears as CR LF in the selection, though the line itself has
  // none.
  EXPECT_EQ(label->SelText(), u"一二三四\r\n五六七八\r\nあい");
  EXPECT_TRUE(label->Selecting());
  Press(label, VK_RIGHT);
  EXPECT_EQ(label->SelText(), u"");
  EXPECT_EQ(label->CaretPosition(), (TPoint{3, 2}));
  // Without CanSelect, Shift moves nothing.
  label->SetCanSelect(false);
  Press(label, VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(label->SelText(), u"");
  EXPECT_EQ(label->CaretPosition(), (TPoint{3, 2}));
  // Ctrl+End and Ctrl+Home go to the ends of the text.
  Press(label, VK_END, {VK_CONTROL});
  // Three lines make four view lines here, so the last has index 3.
  EXPECT_EQ(label->CaretPosition(), (TPoint{3, 3}));
  Press(label, VK_HOME, {VK_CONTROL});
  EXPECT_EQ(label->CaretPosition(), (TPoint{0, 0}));
}

TEST_F(ssMsgLblTest, LeftAndRightStepOverASurrogatePairWhole) {
  TssMessageLabel* label = NewLabel({u"a\U0002000Bb\U0002000B"});
  label->SetFocus();
  // Columns count UTF-16 units: the pairs take 1 to 3 and 4 to 6, so 2 and 5 must not occur. The
  // repeated 6, like the repeated 0 on the way back, is a step with nowhere left to go.
  const Integer right[] = {1, 3, 4, 6, 6};
  for (Integer expected : right) {
    Press(label, VK_RIGHT);
    EXPECT_EQ(label->CaretPosition(), (TPoint{expected, 0}));
  }
  const Integer left[] = {4, 3, 1, 0, 0};
  for (Integer expected : left) {
    Press(label, VK_LEFT);
    EXPECT_EQ(label->CaretPosition(), (TPoint{expected, 0}));
  }
  Press(label, VK_RIGHT);
  Press(label, VK_RIGHT, {VK_SHIFT});
  EXPECT_EQ(label->SelText(), u"\U0002000B");
}

TEST_F(ssMsgLblTest, PageDownMovesTheCaretAndTheViewByTheVisibleRows) {
  std::vector<String> lines;
  for (Integer i = 0; i < 20; ++i) lines.push_back(u"行" + IntToStr(i));
  TssMessageLabel* label = NewLabel(lines, 90, 90);
  const Integer rows = label->VisibleRows();
  ASSERT_GT(rows, 1);
  label->SetFocus();
  Press(label, VK_NEXT);
  EXPECT_EQ(label->CaretPosition().Y, rows);
  // Twenty lines leave a full page below the first one, so the view start is not held back by the
  // last page.
  EXPECT_EQ(label->ViewLineStart(), rows);
  Press(label, VK_PRIOR);
  EXPECT_EQ(label->CaretPosition().Y, 0);
  EXPECT_EQ(label->ViewLineStart(), 0);
}

TEST_F(ssMsgLblTest, TheWheelScrollsOneViewLineAndStopsAtTheLastPage) {
  std::vector<String> lines(10, u"x");
  TssMessageLabel* label = NewLabel(lines, 90, 3 * 14);
  const Integer last = label->ViewLineCount() - label->VisibleRows();
  for (Integer i = 1; i <= 12; ++i) {
    // The high word of wParam carries the turn of the wheel, and -120 is one notch down. Twelve
    // notches over ten lines run past the last start, where the view must stay.
    label->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(MakeLParam(0, -120)), 0);
    EXPECT_EQ(label->ViewLineStart(), std::min(i, last)) << i;
  }
}

TEST_F(ssMsgLblTest, DraggingWithTheLeftButtonSelects) {
  TssMessageLabel* label = NewLabel({u"一二三四五六", u"abc"}, 60);
  // The clip's left edge is at 5, so the press falls at column 1 and the move at column 4: the
  // selection covers columns 1 to 3.
  Mouse(label, WM_LBUTTONDOWN, MK_LBUTTON, {5 + Cell, 6});
  Mouse(label, WM_MOUSEMOVE, MK_LBUTTON, {5 + 4 * Cell, 6});
  EXPECT_EQ(label->SelText(), u"二三四");
  EXPECT_TRUE(label->Focused());
  // Below the clip rectangle the selection grows by one line per message, to the position
  // under the pointer in that line.
  Mouse(label, WM_MOUSEMOVE, MK_LBUTTON, {5 + 4 * Cell, 140});
  // The clip ends at 95, so y = 140 is below it. The pointer is 40 pixels in, but abc is 15 wide,
  // so the column stops at its end, 3.
  EXPECT_EQ(label->SelEndPos(), (TPoint{3, 1}));
  Mouse(label, WM_LBUTTONUP, 0, {5 + 4 * Cell, 140});
  Mouse(label, WM_MOUSEMOVE, 0, {5, 6});
  EXPECT_EQ(label->SelEndPos(), (TPoint{3, 1}));
}

TEST_F(ssMsgLblTest, CopiesTheSelectionToTheClipboardByMenuAndShortcut) {
  TssMessageLabel* label = NewLabel({u"一二三四五六", u"abc"}, 45);
  label->SetFocus();
  Press(label, 'A', {VK_CONTROL});
  EXPECT_EQ(label->SelText(), u"一二三四\r\n五六\r\nabc");
  // Known content, so that the check after Ctrl+C proves that the clipboard was written.
  Clipboard()->SetAsText(u"before");
  Press(label, 'C', {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), u"一二三四\r\n五六\r\nabc");
  // Ctrl+A leaves the caret in the last view line, so Home collapses the selection at the start of
  // abc and the later Shift+Right takes its first letter.
  Press(label, VK_HOME);
  label->PopupMenu()->Popup(0, 0);
  EXPECT_FALSE(label->CopyItem()->Enabled());
  EXPECT_TRUE(label->SelectAllItem()->Enabled());
  Press(label, VK_RIGHT, {VK_SHIFT});
  label->PopupMenu()->Popup(0, 0);
  EXPECT_TRUE(label->CopyItem()->Enabled());
  label->CopyItem()->Click();
  EXPECT_EQ(Clipboard()->AsText(), u"a");
  label->SetCanSelect(false);
  label->PopupMenu()->Popup(0, 0);
  EXPECT_FALSE(label->CopyItem()->Enabled());
  EXPECT_FALSE(label->SelectAllItem()->Enabled());
}

TEST_F(ssMsgLblTest, TheSelectionIsInvertedOnTheImage) {
  TssMessageLabel* label = NewLabel({u"一二三四", u"あいう"}, 60);
  TCanvas* image = label->Image()->Canvas();
  const Integer middle = label->FontHeight() / 2;
  EXPECT_EQ(ColorToRGB(image->Pixels(Cell + 1, 0)), ColorToRGB(clWhite));
  label->SetFocus();
  Press(label, VK_RIGHT);
  Press(label, VK_RIGHT, {VK_SHIFT}, 2);
  // Inside the selected cells the white background is black now; outside it stays white.
  EXPECT_EQ(ColorToRGB(image->Pixels(Cell + 1, 0)), ColorToRGB(clBlack));
  // The selection covers columns 1 and 2 of the first row, x from 10 to 29 on the image, which has
  // no clip offset. This point has a selected x but lies in the second row; the next one lies just
  // past the selection's right end.
  EXPECT_EQ(ColorToRGB(image->Pixels(3 * Cell - 1, middle + label->FontHeight())), ColorToRGB(clWhite));
  EXPECT_EQ(ColorToRGB(image->Pixels(3 * Cell + 1, 0)), ColorToRGB(clWhite));
}

TEST_F(ssMsgLblTest, SwitchingWordWrapResetsTheScrollAndTheSelection) {
  std::vector<String> lines(12, u"一二三四五六");
  TssMessageLabel* label = NewLabel(lines, 45, 42);
  label->SetViewLineStart(5);
  label->SetFocus();
  Press(label, VK_RIGHT, {VK_SHIFT});
  // Without wrapping the 24 view lines become 12, so the old scroll position and selection would
  // point at other text.
  label->SetWordWrap(false);
  EXPECT_EQ(label->ViewLineStart(), 0);
  EXPECT_EQ(label->HorzPos(), 0);
  EXPECT_EQ(label->SelStartPos(), (TPoint{0, 0}));
  EXPECT_EQ(label->SelEndPos(), (TPoint{0, 0}));
}

TEST_F(ssMsgLblTest, TheVerticalBarFollowsTheViewAndScrollsIt) {
  std::vector<String> lines(10, u"x");
  TssMessageLabel* label = NewLabel(lines, 90, 3 * 14);
  label->SetScrollBar(ssVertical);
  label->HandleNeeded();
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(label->HandleValue(), SB_VERT, info));
  // The range is zero-based: ten lines run from 0 to 9.
  EXPECT_EQ(info.nMax, 9);
  EXPECT_EQ(static_cast<Integer>(info.nPage), label->VisibleRows());
  label->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  label->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(label->ViewLineStart(), 1 + label->VisibleRows());
  label->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(label->ViewLineStart(), 10 - label->VisibleRows());
  label->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(label->ViewLineStart(), 0);
}

TEST_F(ssMsgLblTest, FewerLinesBringTheViewBackIntoTheLines) {
  struct Case {
    const char* Name;
    TScrollStyle Bar;
    Integer Lines;
    Integer Start;
  };
  const Case cases[] = {{"no bar, one line", ssNone, 1, 0},
                        {"a bar that the one line disables", ssVertical, 1, 0},
                        {"no bar, five lines", ssNone, 5, 2}};
  for (const Case& c : cases) {
    TssMessageLabel* label = NewLabel(std::vector<String>(10, u"x"), 90, 3 * 14);
    label->SetScrollBar(c.Bar);
    label->HandleNeeded();
    label->SetViewLineStart(7);
    ASSERT_EQ(label->ViewLineStart(), 7) << c.Name;
    TStringList fewer;
    for (Integer i = 0; i < c.Lines; ++i) fewer.Add(u"y");
    label->SetLines(&fewer);
    EXPECT_EQ(label->ViewLineStart(), c.Start) << c.Name;
    EXPECT_EQ(label->VertPos(), c.Start) << c.Name;
  }
}

TEST_F(ssMsgLblTest, TheScrollStepBaseRoundsOnlyTheShareOfTheWidestCharacter) {
  struct Case {
    Integer FontHeight;
    Integer Width;  // half-width h, full-width 2h: h + 0.3 h rounded, halves to even
  };
  // The half widths are 5, 10 and 15, and their shares 1.5, 3 and 4.5 round to 2, 3 and 4.
  // Rounding the whole sum would turn 6.5 into 6 and 19.5 into 20, so the first and last cases
  // tell the two ways apart.
  const Case cases[] = {{-10, 7}, {-20, 13}, {-30, 19}};
  TssMessageLabel* label = NewLabel({u"a"});
  for (const Case& c : cases) {
    label->Font()->SetHeight(c.FontHeight);
    EXPECT_EQ(label->FontWidth(), c.Width) << c.FontHeight;
  }
}

TEST_F(ssMsgLblTest, TheFormZoomScalesTheGeometryAndComesBackToTheDesign) {
  TssMessageLabel* label = NewLabel({u"一二三四五六七八九十"});
  label->SetLineSpacing(4);
  label->SetPitch(8);
  TssFormResize engine(Form);
  engine.SetDsnWidth(Form->Width());
  engine.SetDsnHeight(Form->Height());
  engine.ChangeSize(1000, true);
  // Going from 800 to 1000 is a zoom of 1.25: 5 becomes 6.25 and is kept as 6, and 95 becomes
  // 118.75 and comes out as 118.
  EXPECT_EQ(label->ClipRect()->Rect(), Rect(6, 6, 118, 118));
  EXPECT_EQ(label->LineSpacing(), 5);
  EXPECT_EQ(label->Pitch(), 10);
  EXPECT_EQ(label->Lines()->Text(), u"一二三四五六七八九十\r\n") << "the lines come back after the zoom";
  EXPECT_TRUE(label->CanUpdate());
  engine.ChangeSize(800, true);
  // The exact design values must return, which scaling the rounded ones would not give: 118 x 0.8
  // is 94.4, not 95.
  EXPECT_EQ(label->ClipRect()->Rect(), Rect(5, 5, 95, 95));
  EXPECT_EQ(label->LineSpacing(), 4);
  EXPECT_EQ(label->Pitch(), 8);
}

TEST_F(ssMsgLblTest, StartsWithTheDefaultsOfItsPublishedProperties) {
  // Made without NewLabel, which sets a clip rectangle of its own and would hide the default.
  auto* label = NewComponent<TssMessageLabel>(Form);
  EXPECT_EQ(label->ClipRect()->Rect(), Rect(5, 5, 95, 95));
  EXPECT_EQ(label->Color(), clWhite);
  EXPECT_FALSE(label->TabStop());
  struct Case {
    const char16_t* Name;
    Int64 Value;
  };
  const Case cases[] = {{u"LineSpacing", 2}, {u"Pitch", 0}, {u"WordWrap", 1},       {u"CanSelect", 1},
                        {u"ScrollBar", ssNone}, {u"BorderStyle", bsSingle}};
  for (const Case& c : cases) {
    const TPropInfo* info = GetPropInfo(label, c.Name);
    ASSERT_NE(info, nullptr) << StringToUtf8(c.Name);
    // Read through the published property information, so a property that is not published fails
    // as well; a Boolean comes back as 0 or 1.
    EXPECT_EQ(info->GetOrd(label), c.Value) << StringToUtf8(c.Name);
  }
  EXPECT_EQ(label->PopupMenu()->Items(0)->Caption(), u"コピー");
  EXPECT_EQ(label->PopupMenu()->Items(1)->Caption(), u"すべて選択");
}

TEST_F(ssMsgLblTest, AMissingOwnerIsRefused) {
  for (const auto& make : std::vector<std::function<void()>>{[] { TssClipRect rect(nullptr); },
                                                             [] { TssMsgLblStrings lines(nullptr); }}) {
    try {
      make();
      ADD_FAILURE() << "made without an owner";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Ownerがセットされていません。");
    }
  }
}

TEST_F(ssMsgLblTest, TheCaretExistsWhileTheLabelHasTheFocus) {
  TssMessageLabel* label = NewLabel({u"一二三"});
  auto* other = NewComponent<TssMessageLabel>(Form);
  other->SetParent(Form);
  other->SetTop(200);
  label->SetFocus();
  EXPECT_EQ(CaretState().Owner, label->HandleValue());
  EXPECT_TRUE(CaretState().Visible());
  Press(label, VK_RIGHT);
  // The clip's corner at (5, 5) plus one cell to the right.
  EXPECT_EQ(CaretState().Position, (TPoint{5 + Cell, 5}));
  other->SetFocus();
  EXPECT_NE(CaretState().Owner, label->HandleValue());
}

}  // namespace

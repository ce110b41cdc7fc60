/*
 * Checks how TssLabel spreads, aligns and breaks its caption, by painting real labels and
 * measuring where the ink falls. The fixture makes a new white form for each test, NewLabel puts
 * labels on it in a fixed-pitch font, and CharacterStarts paints the form and turns one row of
 * pixels into the left edges of the characters. The tests compare those edges, or the computed
 * pitch and line lists, with sums worked out from the 10-pixel cell. Form and label must both stay
 * white, as ink is whatever differs from white.
 */
#include "screen/ssLabel.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/StringList.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

// "ＭＳ ゴシック" at 10 pixels em: every full-width character is 10 pixels wide.
constexpr Integer Cell = 10;
const String Square = u"■";

class ssLabelTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewForm(Bounds(0, 0, 300, 200));
    Form->SetColor(clWhite);
  }

  TssLabel* NewLabel(const String& caption, Integer width, TAlignment alignment = taLeftJustify) {
    auto* label = NewComponent<TssLabel>(Form);
    label->SetParent(Form);
    label->Font()->SetName(u"ＭＳ ゴシック");
    label->Font()->SetHeight(-Cell);
    label->SetAutoSize(false);
    label->SetAlignment(alignment);
    // ControlCount grows with each label put on the form, so the labels of one test land in rows
    // 30 pixels apart and, being 20 high, do not overlap.
    label->SetBounds(20, 20 + 30 * Form->ControlCount(), width, 20);
    label->SetColor(clWhite);
    label->SetCaption(caption);
    return label;
  }

  // Where the ink of each character of the label's first line begins, in label coordinates.
  std::vector<Integer> CharacterStarts(TssLabel* label, Integer line = 0) {
    Form->HandleNeeded();
    Form->PaintWindowNow();
    TRect area = ClientBounds(label);
    TPoint window = WindowPoint(Form, area.TopLeft());
    std::vector<Integer> starts;
    Integer y = window.Y + line * label->Canvas()->TextHeight(Square) + Cell / 2 + 1;
    // The scan goes 4 pixels past the label's right edge, so ink that spills over shows up as an
    // extra or a shifted run.
    for (auto [start, end] : InkRuns(Form->Surface(), y, window.X, window.X + label->Width() + 4, 0xFFFFFF)) {
      starts.push_back(start - window.X);
    }
    return starts;
  }

  TForm* Form = nullptr;
};

TEST_F(ssLabelTest, SelfPitchSpreadsTheCaptionAndGivesTheLeftoverPixelsToTheMiddleCharacters) {
  // Five characters 50 pixels wide over 65: pitch (65 - 50) div 4 = 3, three pixels left over,
  // given to the characters at indexes 1, 2 and 3.
  TssLabel* label = NewLabel(String(5, Square[0]), 65);
  label->AlignmentOptions()->SetSelfPitch(true);
  EXPECT_EQ(label->Pitch(), 3);

  std::vector<Integer> starts = CharacterStarts(label);
  ASSERT_EQ(starts.size(), 5u);
  std::vector<Integer> steps;
  for (std::size_t i = 1; i < starts.size(); ++i) steps.push_back(starts[i] - starts[i - 1]);
  EXPECT_EQ(steps, (std::vector<Integer>{14, 14, 14, 13}));
}

TEST_F(ssLabelTest, SelfPitchCentresOneCharacterAndLeavesAWideCaptionUnpitched) {
  TssLabel* reference = NewLabel(Square, 65);
  TssLabel* single = NewLabel(Square, 65);
  single->AlignmentOptions()->SetSelfPitch(true);
  // Eight characters need 80 pixels, more than the 65 there are, so nothing is left to share out.
  TssLabel* wide = NewLabel(String(8, Square[0]), 65);
  wide->AlignmentOptions()->SetSelfPitch(true);

  EXPECT_EQ(single->Pitch(), 0);
  EXPECT_EQ(wide->Pitch(), 0);
  ASSERT_EQ(CharacterStarts(reference).size(), 1u);
  // Measured against the left-aligned label, which cancels any blank margin inside the glyph's
  // cell: (65 - 10) / 2 moves the square by 27 pixels.
  EXPECT_EQ(CharacterStarts(single).at(0), CharacterStarts(reference).at(0) + (65 - Cell) / 2);
}

TEST_F(ssLabelTest, ASurrogatePairCountsAsOneCharacter) {
  TssLabel* label = NewLabel(u"\U00020BB7田", 65);
  Integer width = label->Canvas()->TextWidth(label->Caption());
  // Two characters have one gap, which takes the whole leftover width. Counting the pair's two
  // UTF-16 units separately would make two gaps and halve the result.
  EXPECT_EQ(label->SelfPitchValue(), 65 - width);
}

TEST_F(ssLabelTest, ARightAlignedPitchedLabelEndsEveryLineAtItsRightEdge) {
  TssLabel* left = NewLabel(String(3, Square[0]), 100);
  left->SetPitch(2);
  TssLabel* right = NewLabel(String(3, Square[0]) + u"\r\n" + Square, 100, taRightJustify);
  right->SetPitch(2);

  std::vector<Integer> leftStarts = CharacterStarts(left);
  ASSERT_EQ(leftStarts.size(), 3u);
  EXPECT_EQ(leftStarts[1] - leftStarts[0], Cell + 2);
  // The last character's cell ends at 100: the line starts at 100 - (3 x 10 + 2 x 2).
  const Integer lineStart = 100 - (3 * Cell + 2 * 2);
  std::vector<Integer> firstLine = CharacterStarts(right);
  ASSERT_EQ(firstLine.size(), 3u);
  EXPECT_EQ(firstLine[0], leftStarts[0] + lineStart);
  // The first line starts at 66, so its third cell starts at 66 + 2 x 12 = 90, the same place as a
  // lone character ending at 100.
  EXPECT_EQ(CharacterStarts(right, 1), (std::vector<Integer>{firstLine[2]}));
}

TEST_F(ssLabelTest, AnAutoSizedRightAlignedPitchedLabelKeepsItsRightEdge) {
  TssLabel* label = NewLabel(String(4, Square[0]), 100, taRightJustify);
  label->SetPitch(3);
  label->SetAutoSize(true);
  EXPECT_EQ(label->Width(), 4 * Cell + 3 * 3);
  // The label was placed at 20 with a width of 100; shrinking to 49 has to move its left edge to
  // 71.
  EXPECT_EQ(label->Left() + label->Width(), 120);
}

TEST_F(ssLabelTest, LinesKeepEmptyLinesWhileWrapLinesDropThem) {
  TssLabel* label = NewLabel(u"a\r\nb\n", 100);
  TStringList lines;
  label->BuildLines(lines);
  EXPECT_EQ(lines.Text(), u"a\r\nb\r\n\r\n");
  label->BuildWrapLines(lines, label->ClientRect());
  EXPECT_EQ(lines.Text(), u"a\r\nb\r\n");
}

TEST_F(ssLabelTest, WrapLinesBreakByCharactersCountingThePitch) {
  // Each character counts 10 + 2; the first of a line one less when not left-aligned.
  struct Case {
    TAlignment Alignment;
    Integer Width;
    String Expected;
  };
  // Three characters count 36, too wide for 35 when left-aligned, but 35 and a fit with the one
  // pixel off. The last case gives the left-aligned label that missing pixel.
  const Case cases[] = {
      {taLeftJustify, 35, u"あい\r\nうえ\r\nお\r\n"},
      {taRightJustify, 35, u"あいう\r\nえお\r\n"},
      {taCenter, 35, u"あいう\r\nえお\r\n"},
      {taLeftJustify, 36, u"あいう\r\nえお\r\n"},
  };
  for (const Case& c : cases) {
    TssLabel* label = NewLabel(u"あいうえお", c.Width, c.Alignment);
    label->SetPitch(2);
    label->SetWordWrap(true);
    TStringList lines;
    label->BuildWrapLines(lines, label->ClientRect());
    EXPECT_EQ(lines.Text(), c.Expected) << "alignment " << c.Alignment << ", width " << c.Width;
  }
}

TEST_F(ssLabelTest, AlignmentOptionsTakeOnlyTheirOwnKind) {
  TssLabel* label = NewLabel(u"あいう", 80);
  TssAlignmentOptions options(nullptr);
  options.SetSelfPitch(true);
  label->SetAlignmentOptions(&options);
  EXPECT_TRUE(label->AlignmentOptions()->SelfPitch());
  EXPECT_EQ(label->Pitch(), (80 - 3 * Cell) / 2);
  TFont font;
  EXPECT_THROW(label->AlignmentOptions()->Assign(&font), EConvertError);
}

}  // namespace

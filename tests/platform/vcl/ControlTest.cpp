/*
 * Checks how controls get their place, size, font and colour by setting properties and reading
 * back exact results. One test covers the rounding of MulDiv alone, and the scaling tests expect
 * numbers rounded the same way. The other tests share a fixture that builds a form of 400 x 300
 * holding a panel of 200 x 100 at its origin, with most child controls placed inside that panel.
 * The expected rectangles are worked out from these sizes, so a change to the fixture's bounds
 * changes them too.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

TEST(MulDivTest, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    Integer Value, Numerator, Denominator, Expected;
  };
  // 5 * 3 / 2 is 7.5 and gives 8, and -7.5 gives -8, while 11 * 1024 / 800 is 14.08 and gives 14.
  // A zero denominator and a result beyond the Integer range both give -1.
  const Case cases[] = {{5, 3, 2, 8},     {-5, 3, 2, -8}, {7, 1, 2, 4},          {10, 1024, 800, 13},
                        {11, 1024, 800, 14}, {-12, 1024, 800, -15}, {3, 1, 0, -1}, {0x7FFFFFFF, 2, 1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.Value, c.Numerator, c.Denominator), c.Expected) << c.Value << "*" << c.Numerator << "/" << c.Denominator;
  }
}

class ControlTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = MakeComponent<TForm>(nullptr, CreateNewForm);
    Form->SetBounds(0, 0, 400, 300);
    Host = Panel(Form.get(), Bounds(0, 0, 200, 100));
  }
  void TearDown() override {
    // The form goes while the base fixture still stands. Host was created with the form as its
    // owner, so the pointer is not to be used after this.
    Form.reset();
    VclTest::TearDown();
  }

  TPanel* Panel(TWinControl* parent, const TRect& bounds) {
    auto* panel = NewComponent<TPanel>(Form.get());
    // With no bevel, aligned children reach the panel's own edges, which the expected rectangles
    // count on.
    panel->SetBevelOuter(bvNone);
    panel->SetParent(parent);
    panel->SetBoundsRect(bounds);
    return panel;
  }

  TComponentPtr<TForm> Form;
  TPanel* Host = nullptr;
};

TEST_F(ControlTest, AlignedChildrenStackInThePlatformsOrder) {
  TPanel* a = Panel(Host, Bounds(0, 0, 10, 20));
  a->SetAlign(alTop);
  TPanel* b = Panel(Host, Bounds(0, 500, 10, 30));
  b->SetAlign(alTop);
  TPanel* c = Panel(Host, Bounds(0, 0, 10, 10));
  c->SetAlign(alBottom);
  TPanel* d = Panel(Host, Bounds(0, 0, 10, 15));
  d->SetAlign(alBottom);
  TPanel* e = Panel(Host, Bounds(0, 0, 25, 10));
  e->SetAlign(alLeft);
  TPanel* f = Panel(Host, Bounds(0, 0, 10, 10));
  f->SetAlign(alClient);

  // The strips above take 20 + 30 and those below 10 + 15 of the height of 100, which leaves 50 to
  // 75. The left panel takes 25 columns of that band and the client panel the rest.
  EXPECT_EQ(a->BoundsRect(), Rect(0, 0, 200, 20));
  EXPECT_EQ(b->BoundsRect(), Rect(0, 20, 200, 50)) << "B lay below A, so it stays below";
  EXPECT_EQ(c->BoundsRect(), Rect(0, 90, 200, 100)) << "C's bottom edge was lower than D's";
  EXPECT_EQ(d->BoundsRect(), Rect(0, 75, 200, 90));
  EXPECT_EQ(e->BoundsRect(), Rect(0, 50, 25, 75));
  EXPECT_EQ(f->BoundsRect(), Rect(25, 50, 200, 75));

  // Top 1 sends a bottom-aligned control innermost; doing it from the lowest design Top
  // upwards gives the design's order back.
  c->SetTop(1);
  // C's bottom edge is now 1 + 10 = 11 against D's 90, so D goes to the bottom. D's own move then
  // puts its edge at 16 against C's 85, and they change places again.
  EXPECT_EQ(d->Top(), 85);
  EXPECT_EQ(c->Top(), 75);
  d->SetTop(1);
  EXPECT_EQ(c->Top(), 90);
  EXPECT_EQ(d->Top(), 75);

  Host->SetHeight(200);
  EXPECT_EQ(c->BoundsRect(), Rect(0, 190, 200, 200));
  EXPECT_EQ(f->BoundsRect(), Rect(25, 50, 200, 175));
}

TEST_F(ControlTest, AnchorsKeepDistancesWhenTheParentGrows) {
  TPanel* right = Panel(Host, Bounds(150, 10, 40, 20));
  right->SetAnchors({akRight, akTop});
  TPanel* both = Panel(Host, Bounds(10, 40, 180, 20));
  both->SetAnchors({akLeft, akRight, akTop});
  TPanel* bottom = Panel(Host, Bounds(10, 70, 20, 20));
  bottom->SetAnchors({akLeft, akBottom});

  // Host grows by 100 x 50. The first panel keeps its gap of 200 - 190 = 10 on the right and
  // moves, the second keeps both gaps and widens by 100, and the third keeps 10 below and moves
  // down 50.
  Host->SetBounds(0, 0, 300, 150);
  EXPECT_EQ(right->BoundsRect(), Bounds(250, 10, 40, 20));
  EXPECT_EQ(both->BoundsRect(), Bounds(10, 40, 280, 20));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(10, 120, 20, 20));
}

// A place read back from a damaged file may lie at the Integer limits: the far edges stop there.
TEST_F(ControlTest, AFormAtTheIntegerLimitsKeepsItsPlaceAndItsSize) {
  constexpr Integer most = std::numeric_limits<Integer>::max();
  constexpr Integer least = std::numeric_limits<Integer>::min();
  Form->SetBounds(most, least, 400, 300);
  // The right edge would be most + 400 and stops at most, so the width can't be had from the
  // edges: 400 has to be kept on its own.
  EXPECT_EQ(Form->BoundsRect(), Rect(most, least, most, least + 300));
  EXPECT_EQ(Form->Width(), 400);
  EXPECT_EQ(Host->ClientToScreen(Point(10, 10)).X, most);
  Form->SetBounds(least, most - 10, 400, 300);
  EXPECT_EQ(Form->BoundsRect(), Rect(least, most - 10, least + 400, most));
  EXPECT_EQ(Form->Height(), 300);
  EXPECT_EQ(Host->ScreenToClient(Point(most, least)), Point(most, least));
}

TEST_F(ControlTest, ScaleByScalesEdgesAndFontsWithTheWrittenRounding) {
  Host->SetBounds(10, 20, 100, 50);
  Host->SetParentFont(false);
  Host->Font()->SetHeight(-12);
  TPanel* thin = Panel(Host, Bounds(10, 10, 1, 20));
  TPanel* next = Panel(Host, Bounds(11, 10, 30, 20));
  next->Font()->SetHeight(-10);
  auto* label = NewComponent<TLabel>(Form.get());
  label->SetParent(Host);
  label->SetAutoSize(false);
  label->SetBounds(50, 30, 40, 15);
  next->Constraints()->SetMinWidth(30);

  Host->ScaleBy(1024, 800);

  // The factor is 1.28, applied to edges and not to sizes. The label shows the difference: its
  // bottom 45 becomes 57.6, so 58, whereas its top 38 plus a scaled height of 19 would give 57.
  // Scaling shared edges alike is also what keeps thin and next touching, both at 11 * 1.28 =
  // 14.08, so 14.
  EXPECT_EQ(Host->BoundsRect(), Rect(13, 26, 141, 90));
  EXPECT_EQ(thin->Width(), 1) << "a one-pixel control stays one pixel wide";
  EXPECT_EQ(next->Left(), thin->Left() + thin->Width()) << "neighbours stay adjacent";
  EXPECT_EQ(next->Width(), 38);
  EXPECT_EQ(next->Constraints()->MinWidth(), 38);
  EXPECT_EQ(Host->Font()->Height(), -15);
  EXPECT_EQ(next->Font()->Height(), -13);
  EXPECT_EQ(label->Font()->Height(), -15) << "a parent font follows the parent";
  EXPECT_EQ(label->BoundsRect(), Rect(64, 38, 115, 58));
}

TEST_F(ControlTest, AFormScalesItsClientAreaAndKeepsItsPlace) {
  Form->SetBounds(100, 50, 800, 600);
  Form->Constraints()->SetMinWidth(400);
  Form->Font()->SetHeight(-12);
  // The frame takes 8 x 27 of the form and is not scaled: 792 * 1.28 = 1013.76 gives a client
  // width of 1014.
  ASSERT_EQ(Form->ClientWidth(), 792);
  ASSERT_EQ(Form->ClientHeight(), 573);
  Form->ScaleBy(1024, 800);
  EXPECT_EQ(Form->Left(), 100);
  EXPECT_EQ(Form->Top(), 50);
  EXPECT_EQ(Form->ClientWidth(), 1014);
  EXPECT_EQ(Form->ClientHeight(), 733);
  EXPECT_EQ(Form->Constraints()->MinWidth(), 512);
  EXPECT_EQ(Form->Font()->Height(), -15);
  EXPECT_EQ(Host->BoundsRect(), Rect(0, 0, 256, 128));
}

TEST_F(ControlTest, ConstraintsAndCanResizeLimitSizesButNotMoves) {
  class TFixedPanel : public TPanel {
   public:
    using TPanel::TPanel;

   protected:
    bool CanResize(Integer&, Integer&) override { return false; }
  };
  auto* fixed = NewComponent<TFixedPanel>(Form.get());
  fixed->SetParent(Host);
  fixed->SetBounds(5, 5, 999, 999);
  // 185 x 41 is the size the panel had before SetBounds.
  EXPECT_EQ(fixed->BoundsRect(), Bounds(5, 5, 185, 41)) << "the size is refused, the move is not";

  Host->Constraints()->SetMaxWidth(150);
  EXPECT_EQ(Host->Width(), 150) << "a new constraint applies at once";
  Host->SetWidth(80);
  Host->Constraints()->SetMinHeight(120);
  EXPECT_EQ(Host->BoundsRect(), Bounds(0, 0, 80, 120));
}

TEST_F(ControlTest, FontsAndColoursComeFromTheParentUntilSetOnTheControl) {
  auto* label = NewComponent<TLabel>(Form.get());
  label->SetParent(Host);
  Host->SetColor(clRed);
  Host->Font()->SetName(u"ＭＳ ゴシック");
  EXPECT_EQ(label->Color(), clRed);
  EXPECT_EQ(label->Font()->Name(), u"ＭＳ ゴシック");

  // Setting a value on the label itself ends its following of the parent, so the changes to Host
  // below pass it by.
  label->Font()->SetHeight(-20);
  label->SetColor(clYellow);
  Host->Font()->SetName(u"ＭＳ 明朝");
  Host->SetColor(clBlue);
  EXPECT_FALSE(label->ParentFont());
  EXPECT_EQ(label->Font()->Name(), u"ＭＳ ゴシック");
  EXPECT_EQ(label->Color(), clYellow);

  // Turning the flags on again takes over the parent's present values at once, without a further
  // change to Host.
  label->SetParentFont(true);
  label->SetParentColor(true);
  EXPECT_EQ(label->Font()->Name(), u"ＭＳ 明朝");
  EXPECT_EQ(label->Color(), clBlue);
}

}  // namespace

/*
 * Checks how forms are placed on a fixed layout of two monitors, first through the point and
 * rectangle tests and then through AdjustFormPos. A form that still counts as visible stays put,
 * while a lost one is centred on monitor 0 or on the monitor picked from its reference form. The
 * expected positions are worked out from the bounds in SetUp, so a change to that layout makes the
 * case tables wrong.
 */
#include "screen/ssAdjFormPos.h"

#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

// Two monitors side by side: 0 is 1024 x 768 at the origin, 1 is 800 x 600 to its right.
class AdjustFormPosTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Screen()->SetMonitors({{Rect(0, 0, 1024, 768), TRect{}}, {Rect(1024, 0, 1824, 600), TRect{}}});
  }

  static TForm* FormAt(const TRect& bounds) {
    auto* form = NewComponent<TForm>(Application(), CreateNewForm);
    form->SetBoundsRect(bounds);
    return form;
  }
};

TEST_F(AdjustFormPosTest, PointsOnTheRightAndBottomEdgesLieOnTheMonitor) {
  const TMonitor& monitor = *Screen()->Monitors(0);
  EXPECT_TRUE(PointOnMonitor(1024, 768, monitor));
  EXPECT_TRUE(PointOnMonitor(0, 0, monitor));
  EXPECT_FALSE(PointOnMonitor(1025, 10, monitor));
  EXPECT_FALSE(PointOnMonitor(10, -1, monitor));
  EXPECT_TRUE(RectOnMonitors(Rect(900, 10, 1200, 500)));
  // The corner (1200, 700) lies below monitor 1, which ends at 600, although both left corners are
  // on monitor 0.
  EXPECT_FALSE(RectOnMonitors(Rect(900, 500, 1200, 700)));
}

TEST_F(AdjustFormPosTest, WhereFormsGo) {
  struct Case {
    const char* Name;
    TRect Form;
    TPoint Expected;
  };
  // Centring 300 x 200 on monitor 0 gives (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284. With a
  // height of 900 the top would be -66, so it is held at 0.
  const Case cases[] = {
      {"visible", Bounds(100, 100, 300, 200), {100, 100}},
      {"right corner box on a monitor", Bounds(-100, 10, 400, 200), {-100, 10}},
      {"off every monitor", Bounds(3000, 100, 300, 200), {362, 284}},
      {"taller than the monitor", Bounds(3000, 100, 300, 900), {362, 0}},
  };
  for (const Case& c : cases) {
    TForm* form = FormAt(c.Form);
    AdjustFormPos(form, nullptr);
    EXPECT_EQ(form->BoundsRect().TopLeft(), c.Expected) << c.Name;
    form->Free();
  }
}

TEST_F(AdjustFormPosTest, ALostFormGoesToTheMonitorOfItsReferenceForm) {
  struct Case {
    TRect Reference;
    TPoint Expected;
  };
  // The centre on monitor 1 is 1024 + (800 - 300) / 2 = 1274 and (600 - 200) / 2 = 200.
  const Case cases[] = {
      {Bounds(1100, 50, 200, 100), {1274, 200}},  // top-left corner on monitor 1
      {Bounds(900, 50, 200, 100), {362, 284}},    // top-left corner on monitor 0 first
      {Bounds(-150, 650, 200, 100), {362, 284}},  // top-right corner on monitor 0
      {Bounds(-500, -500, 100, 100), {362, 284}}, // on none: monitor 0
  };
  for (const Case& c : cases) {
    TForm* reference = FormAt(c.Reference);
    TForm* form = FormAt(Bounds(5000, 100, 300, 200));
    AdjustFormPos(form, reference);
    EXPECT_EQ(form->BoundsRect().TopLeft(), c.Expected);
    form->Free();
    reference->Free();
  }
}

TEST_F(AdjustFormPosTest, AMaximizedFormIsNeverMoved) {
  TForm* form = FormAt(Bounds(100, 100, 300, 200));
  form->SetWindowState(wsMaximized);
  // The bounds are set after maximizing, so the form lies off both monitors when AdjustFormPos
  // sees it.
  form->SetBounds(5000, 5000, 300, 200);
  AdjustFormPos(form, nullptr);
  EXPECT_EQ(form->Left(), 5000);
}

}  // namespace

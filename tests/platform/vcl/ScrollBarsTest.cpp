/*
 * Checks the scroll state kept for each window and bar: how page and position are clamped, how it
 * is forgotten, and which scroll code a click gives.
 */
#include "platform/vcl/ScrollBars.h"

#include <gtest/gtest.h>

namespace {

// No real window stands behind this handle; it is only the key under which the state is kept.
constexpr HWND Window = 0x4242;

class ScrollBarsTest : public ::testing::Test {
 protected:
  // The state outlives a test, so it is dropped here for the next one to start without it.
  void TearDown() override { ForgetScrollBars(Window); }

  static SCROLLINFO Read() {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(Window, SB_VERT, info));
    return info;
  }
};

TEST_F(ScrollBarsTest, KeepsThePageInTheRangeAndThePositionBeforeTheLastPage) {
  struct Case {
    Integer Max;
    Cardinal Page;
    Integer Pos;
    Cardinal KeptPage;
    Integer KeptPos;
  };
  // The last position is maximum - page + 1: with 9 and 4 it is 6, so 8 becomes 6. A page of 20 is
  // cut to the 10 positions of 0 to 9, leaving only position 0.
  const Case cases[] = {
      {9, 4, 3, 4, 3}, {9, 4, 8, 4, 6}, {9, 4, -2, 4, 0}, {9, 20, 5, 10, 0}, {9, 0, 9, 0, 9},
  };
  for (const Case& c : cases) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = c.Max;
    info.nPage = c.Page;
    info.nPos = c.Pos;
    EXPECT_EQ(SetScrollInfo(Window, SB_VERT, info, true), c.KeptPos) << c.Pos;
    const SCROLLINFO kept = Read();
    EXPECT_EQ(kept.nPage, c.KeptPage) << c.Page;
    EXPECT_EQ(kept.nPos, c.KeptPos) << c.Pos;
  }
}

TEST_F(ScrollBarsTest, APositionAloneIsClampedToTheKeptRange) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = 5;
  info.nPage = 2;
  SetScrollInfo(Window, SB_VERT, info, true);
  // Only the position is taken now; the kept range and page limit it to 5 - 2 + 1 = 4.
  info.fMask = SIF_POS;
  info.nPos = 100;
  EXPECT_EQ(SetScrollInfo(Window, SB_VERT, info, true), 4);
  EXPECT_TRUE(IsScrollBarEnabled(Window, SB_VERT));
  EnableScrollBar(Window, SB_VERT, ESB_DISABLE_BOTH);
  EXPECT_FALSE(IsScrollBarEnabled(Window, SB_VERT));
  ForgetScrollBars(Window);
  SCROLLINFO none;
  none.fMask = SIF_ALL;
  EXPECT_FALSE(GetScrollInfo(Window, SB_VERT, none));
}

TEST_F(ScrollBarsTest, AClickOnTheBarGivesItsScrollCode) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 9;
  info.nPage = 5;
  info.nPos = 0;
  SetScrollInfo(Window, SB_VERT, info, true);
  // 16 x 100: arrows of 16, the thumb over the first half of the 68-pixel track.
  const TRect bar = Rect(0, 0, 16, 100);
  struct Case {
    Integer Y;
    Word Code;
  };
  // A page of 5 out of 10 makes the thumb 34 pixels long, from 16 to 50: 30 hits it and 70 lies
  // below.
  const Case cases[] = {{5, SB_LINEUP}, {95, SB_LINEDOWN}, {30, SB_ENDSCROLL}, {70, SB_PAGEDOWN}};
  for (const Case& c : cases) EXPECT_EQ(ScrollBarHitCode(Window, SB_VERT, bar, {8, c.Y}), c.Code) << c.Y;
  // At position 5 the thumb fills 50 to 84, so the same click now falls above it.
  info.fMask = SIF_POS;
  info.nPos = 5;
  SetScrollInfo(Window, SB_VERT, info, true);
  EXPECT_EQ(ScrollBarHitCode(Window, SB_VERT, bar, {8, 30}), SB_PAGEUP);
}

}  // namespace

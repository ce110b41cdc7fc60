/*
 * Checks that the two zoom modes exclude each other, and that a restore font survives a trip
 * through a string list except for its style.
 */
#include "screen/ssZoomFontEditor.h"

#include <gtest/gtest.h>

#include "platform/rtl/StringList.h"

namespace {

TEST(ZoomFontTest, ZoomAndAutoZoomExcludeEachOther) {
  TssAutoZoomFont font(nullptr);
  font.SetZoom(true);
  font.SetAutoZoom(true);
  EXPECT_FALSE(font.Zoom());
  // The mode switched on last wins, in either order.
  font.SetZoom(true);
  EXPECT_FALSE(font.AutoZoom());
  EXPECT_TRUE(font.IsFontSizeStored());
  TssZoomFont plain(nullptr);
  EXPECT_FALSE(plain.IsMaxLengthStored());
}

TEST(ZoomFontTest, TheRestoreFontGoesAsSevenStringsAndComesBackWithoutItsStyle) {
  TssAutoZoomFont written(nullptr);
  written.RestoreFont()->SetName(u"ＭＳ ゴシック");
  written.RestoreFont()->SetHeight(-16);
  // Bold is set only to show that it gets lost: the font read back must not have it.
  written.RestoreFont()->SetStyle({fsBold});
  TStringList lines;
  written.WriteRestoreFont(lines);
  ASSERT_EQ(lines.Count(), 7);
  EXPECT_EQ(lines.Strings(3), u"ＭＳ ゴシック");

  TssAutoZoomFont read(nullptr);
  lines.Put(5, String());  // an empty Size is skipped, the Height stands
  read.ReadRestoreFont(lines);
  EXPECT_TRUE(read.isRestoreFontLoaded());
  EXPECT_EQ(read.RestoreFont()->Name(), u"ＭＳ ゴシック");
  EXPECT_EQ(read.RestoreFont()->Height(), -16);
  EXPECT_FALSE(read.RestoreFont()->Style().Contains(fsBold));
}

}  // namespace

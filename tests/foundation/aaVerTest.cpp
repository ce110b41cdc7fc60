/*
 * Checks a version made of year, month and release text in its three notations: compact 201601,
 * display 2016年01月版 and the older 第16.01版. The compact reader raises on characters that are no
 * digits, while CreateFromVersionString answers unknown text with the empty version. A display
 * text can be laid over the generated one without changing the version. Comparison works on the
 * parsed parts, so versions read from different notations can be compared.
 */
#include "foundation/aaVer.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"

namespace {

struct TCompactCase {
  const char16_t* Compact;
  Integer Year;
  Integer Month;
  const char16_t* Release;
};

TEST(aaVerTest, ParsesTheCompactForm) {
  // The text is cut by position: four characters of year, two of month, the rest release. In "
  // 201601" that gives " 201", "60" and "1", hence year 201 and month 60. Fewer than six
  // characters give the empty version.
  const TCompactCase cases[] = {
      {u"201601", 2016, 1, u""},
      {u"2016017", 2016, 1, u"7"},
      {u"201601 A  ", 2016, 1, u" A"},  // trailing blanks go, inner ones stay
      {u"201601   ", 2016, 1, u""},
      {u"20160", 0, 0, u""},
      {u"", 0, 0, u""},
      {u" 201601", 201, 60, u"1"},  // leading blanks are not dropped
  };
  for (const auto& c : cases) {
    const TaaVersion version(c.Compact);
    EXPECT_EQ(version.VersionYYYY(), c.Year) << StringToUtf8(c.Compact);
    EXPECT_EQ(version.VersionMM(), c.Month) << StringToUtf8(c.Compact);
    EXPECT_EQ(version.ReleaseNo(), c.Release) << StringToUtf8(c.Compact);
  }
}

TEST(aaVerTest, PrintsTheDisplayAndTheOlderForm) {
  const TaaVersion version(u"201601");
  EXPECT_TRUE(version.IsGoodVersion());
  EXPECT_EQ(version.VersionString(), u"2016年01月版");
  EXPECT_EQ(version.DosVersionString(), u"第16.01版");
  EXPECT_EQ(TaaVersion(u"201512B").VersionString(), u"2015年12月版B");

  const TaaVersion empty;
  EXPECT_FALSE(empty.IsGoodVersion());
  // Blanks take the place of the digits, so the text keeps its width of four and two positions.
  EXPECT_EQ(empty.VersionString(), u"    年  月版");
  EXPECT_EQ(empty.DosVersionString(), u"第  .  版");
  // A year without a month is no good version either.
  EXPECT_EQ(TaaVersion(u"201600").VersionString(), u"    年  月版");
}

TEST(aaVerTest, AMalformedCompactTextRaisesAndLeavesTheFieldsReset) {
  TaaVersion version(u"201512X");
  EXPECT_THROW(version.SetVersion(u"2016AB"), EConvertError);
  // The old 201512X is dropped first and the year is stored before the month fails: 2016 stays,
  // with month 0 and no release. A caller that catches the exception no longer has the old
  // version.
  EXPECT_EQ(version.VersionYYYY(), 2016);
  EXPECT_EQ(version.VersionMM(), 0);
  EXPECT_EQ(version.ReleaseNo(), u"");
  EXPECT_THROW(TaaVersion(u"ABCD01"), EConvertError);
}

struct TTextCase {
  const char16_t* Text;
  Integer Year;
  Integer Month;
  const char16_t* Release;
  const char16_t* ReadBack;
};

TEST(aaVerTest, ParsesTheDisplayAndTheOlderFormAndReadsThemBack) {
  // Two-digit years from 80 on belong to the 1900s and those up to 79 to the 2000s, so 80 gives
  // 1980 and 79 gives 2079.
  const TTextCase cases[] = {
      {u"2015年12月版", 2015, 12, u"", u"2015年12月版"},
      {u"2016年01月版A", 2016, 1, u"A", u"2016年01月版A"},
      // Years below 2000 print in the older form.
      {u"第98.04版A", 1998, 4, u"A", u"第98.04版A"},
      {u"第80.01版", 1980, 1, u"", u"第80.01版"},
      {u"第79.01版", 2079, 1, u"", u"2079年01月版"},
      {u"第05.03版", 2005, 3, u"", u"2005年03月版"},
      // A one-digit month or any other text gives the empty version.
      {u"2016年1月版", 0, 0, u"", u"    年  月版"},
      {u"Version 3", 0, 0, u"", u"    年  月版"},
      {u"", 0, 0, u"", u"    年  月版"},
  };
  for (const auto& c : cases) {
    const TaaVersion version = TaaVersion::CreateFromVersionString(c.Text);
    EXPECT_EQ(version.VersionYYYY(), c.Year) << StringToUtf8(c.Text);
    EXPECT_EQ(version.VersionMM(), c.Month) << StringToUtf8(c.Text);
    EXPECT_EQ(version.ReleaseNo(), c.Release) << StringToUtf8(c.Text);
    // The text read back can differ from the input: 第05.03版 comes out in the display form because
    // its year is 2005.
    EXPECT_EQ(version.VersionString(), c.ReadBack) << StringToUtf8(c.Text);
  }
}

TEST(aaVerTest, TheOlderFormWriterDoesNotCheckItsMarks) {
  TaaVersion version(u"201601");
  // Only positions count: 98 in the second and third place, 04 in the fifth and sixth, and the
  // release from the eighth. The letters between them are skipped unread.
  version.SetDosVersionString(u"X98Y04ZR");
  EXPECT_EQ(version.VersionYYYY(), 1998);
  EXPECT_EQ(version.VersionMM(), 4);
  EXPECT_EQ(version.ReleaseNo(), u"R");
  version.SetDosVersionString(u"");
  EXPECT_FALSE(version.IsGoodVersion());
}

TEST(aaVerTest, TheDisplayTextWinsOverTheVersion) {
  TaaVersion version(u"201601");
  EXPECT_EQ(version.DispVersionString(), u"2016年01月版");
  version.SetDispVersionString(u"平成28年1月版");
  EXPECT_EQ(version.DispVersionString(), u"平成28年1月版");
  EXPECT_EQ(version.VersionString(), u"2016年01月版");
  version.Clear();
  EXPECT_FALSE(version.IsGoodVersion());
  // Clear removes the display text too; otherwise the old text would go on hiding the empty
  // version.
  EXPECT_EQ(version.DispVersionString(), u"    年  月版");
}

TEST(aaVerTest, ComparesYearThenMonthThenRelease) {
  // Releases compare as text with case: no release comes before A, and a small a comes after a
  // capital B. The empty version is below 201601 and equal to itself.
  const std::tuple<const char16_t*, const char16_t*, Integer> cases[] = {
      {u"201601", u"201601A", -1}, {u"201601A", u"201601", 1},   {u"201512", u"201601", -1},
      {u"201602", u"201601", 1},   {u"201601", u"201601", 0},    {u"201601a", u"201601B", 1},
      {u"", u"201601", -1},        {u"", u"", 0},
  };
  for (const auto& [left, right, expected] : cases) {
    EXPECT_EQ(TaaVersion(left).Compare(TaaVersion(right)), expected)
        << StringToUtf8(left) << " vs " << StringToUtf8(right);
  }
  const TaaVersion minimum(u"201601");
  EXPECT_GE(TaaVersion::CreateFromVersionString(u"2016年01月版").Compare(minimum), 0);
  EXPECT_LT(TaaVersion::CreateFromVersionString(u"第15.12版").Compare(minimum), 0);
}

TEST(aaVerTest, AssignCopiesTheVersionAndOnlyTheSourcesOwnDisplayText) {
  TaaVersion target(u"199901");
  target.SetDispVersionString(u"old");
  const TaaVersion source(u"201601A");
  // The source has no display text of its own, so the target's "old" has to go as well, or it
  // would describe the wrong version.
  target.Assign(source);
  EXPECT_EQ(target.VersionString(), u"2016年01月版A");
  EXPECT_EQ(target.DispVersionString(), u"2016年01月版A");  // the fallback, not a copied text

  TaaVersion shown(u"197503");
  shown.SetDispVersionString(u"昭和50年3月版");
  target.Assign(shown);
  EXPECT_EQ(target.VersionYYYY(), 1975);  // not turned into 2075 by the two-digit form
  EXPECT_EQ(target.DispVersionString(), u"昭和50年3月版");
}

}  // namespace

#include "datamodel/Y40ConstTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

template <std::size_t N>
std::size_t DistinctCount(const std::array<const char16_t*, N>& names) {
  return std::set<std::u16string>(names.begin(), names.end()).size();
}

// A name given twice would make a report or a paper stand for another.
TEST(Y40ConstTextsTest, NamesAreDistinct) {
  EXPECT_EQ(DistinctCount(MsgBarPictureNames), MsgBarPictureNames.size());
  EXPECT_EQ(DistinctCount(PrintPaperNames), PrintPaperNames.size());
  EXPECT_EQ(DistinctCount(PrintReportNames), PrintReportNames.size());
  EXPECT_EQ(DistinctCount(SelectedStaffCountFormats), SelectedStaffCountFormats.size());
  EXPECT_EQ(DistinctCount(MigrationErrorListTitles), MigrationErrorListTitles.size());
}

}  // namespace

/*
 * Checks the table of character groups, each a comma-separated text with single characters as
 * items. One test counts groups and members, and the other looks up chosen pairs by group index,
 * so inserting or reordering groups breaks it.
 */
#include "foundation/ssItaLst.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/ssMBCSUty.h"
#include "platform/rtl/Types.h"

namespace {

TEST(ssItaLstTest, GroupAndMemberCounts) {
  std::map<Integer, Integer> groupsBySize;
  Integer members = 0;
  for (const std::u16string_view group : ItaijiGroups) {
    const String text(group);
    const Integer count = CountCommaItems(text);
    for (Integer i = 0; i < count; ++i) {
      ASSERT_EQ(GetCommaItem(text, i).size(), 1u) << StringToUtf8(text);
    }
    ++groupsBySize[count];
    members += count;
  }
  EXPECT_EQ(ItaijiGroups.size(), 672u);
  EXPECT_EQ(members, 1421);
  // The sizes agree with both totals: 619+39+9+2+2+1 is 672 groups, and 1238+117+36+10+12+8 is
  // 1421 members.
  const std::map<Integer, Integer> expected = {{2, 619}, {3, 39}, {4, 9}, {5, 2}, {6, 2}, {8, 1}};
  EXPECT_EQ(groupsBySize, expected);
}

TEST(ssItaLstTest, CompatibilityIdeographsSurvive) {
  struct Case {
    int group;
    char16_t representative;
    char16_t compatibility;
  };
  // The second character is written as an escape because Unicode normalization of the source would
  // turn it into the first, and the pair would be lost.
  const Case cases[] = {
      {25, u'羽', u'\uFA1E'},  {38, u'益', u'\uFA17'},  {205, u'飼', u'\uFA2B'}, {233, u'諸', u'\uFA22'},
      {241, u'祥', u'\uFA1A'}, {263, u'神', u'\uFA19'}, {285, u'晴', u'\uFA12'}, {287, u'精', u'\uFA1D'},
      {363, u'猪', u'\uFA16'}, {371, u'塚', u'\uFA10'}, {382, u'都', u'\uFA26'}, {428, u'飯', u'\uFA2A'},
      {438, u'福', u'\uFA1B'}, {478, u'靖', u'\uFA1C'}, {504, u'隆', u'\uF9DC'},
  };
  for (const Case& c : cases) {
    const String group(ItaijiGroups[c.group]);
    EXPECT_EQ(GetCommaItem(group, 0), String(1, c.representative)) << c.group;
    EXPECT_EQ(GetCommaItem(group, 1), String(1, c.compatibility)) << c.group;
  }
}

}  // namespace

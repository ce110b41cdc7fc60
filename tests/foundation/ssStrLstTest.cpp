/*
 * Checks both directions of the comma text of TssStringList, which follow different rules. Writing
 * splits at commas and control characters and keeps blanks inside items, while reading quotes an
 * item that holds a blank or a quote, so that writing the result back restores the list.
 */
#include "foundation/ssStrLst.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<String> ItemsOf(const TStrings& list) {
  std::vector<String> items;
  for (Integer i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
  return items;
}

}  // namespace

TEST(ssStrLstTest, WritingSplitsAtCommasAndControlsOnly) {
  const struct {
    String Text;
    std::vector<String> Expected;
  } cases[] = {
      {u"a b, c", {u"a b", u" c"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a"}},
      {u"", {}},
      {u" a ", {u" a "}},
      {u"a\tb", {u"a", u"b"}},
      {u"\x01\x02x,\x03y", {u"x", u"y"}},
      {u"\"a,\"\"b\" ,c", {u"a,\"b", u" ", u"c"}},
      {u"\"x\"y", {u"x", u"y"}},
      {u"\"open", {u"open"}},
      {String(u"a\0b", 3), {u"a"}},
  };
  TssStringList list;
  // The leftover item shows that setting the text replaces the contents; later cases start from
  // the items of the one before.
  list.Add(u"old");
  for (const auto& c : cases) {
    list.SetSpaceDivCommaText(c.Text);
    EXPECT_EQ(ItemsOf(list), c.Expected) << StringToUtf8(c.Text);
  }
}

TEST(ssStrLstTest, ReadingIsThePlatformCommaText) {
  TssStringList list;
  list.Add(u"a b");
  list.Add(u"c");
  list.Add(u"x\"y");
  EXPECT_EQ(list.SpaceDivCommaText(), u"\"a b\",c,\"x\"\"y\"");
  list.SetSpaceDivCommaText(list.SpaceDivCommaText());
  EXPECT_EQ(ItemsOf(list), (std::vector<String>{u"a b", u"c", u"x\"y"}));
  list.Clear();
  list.Add(u"");
  EXPECT_EQ(list.SpaceDivCommaText(), u"\"\"");
}

TEST(ssStrLstTest, WritingIsOneUpdate) {
  TssStringList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.SetSpaceDivCommaText(u"a,b,c");
  // Three items added in one assignment raise a single change event.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.Count(), 3);
}

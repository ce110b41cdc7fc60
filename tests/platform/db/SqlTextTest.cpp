/*
 * Checks the text-level handling of a select's closing ORDER BY: cutting it off, splitting it into
 * items with direction and NULL placement, and reading an item as a column reference. It works on
 * strings alone and needs no database. Each test runs a table of inputs with their expected
 * results.
 */
#include <gtest/gtest.h>

#include "platform/db/SqlText.h"
#include "platform/rtl/Convert.h"

namespace {

TEST(SqlTextTest, TheClosingOrderGoesWhereNothingButTheOrderFollows) {
  // A clause is cut only if it ends the statement outside brackets, quotes and comments, and the
  // blanks before it stay. With ROWS, FIRST or SKIP the order decides which rows are returned, so
  // such a select comes back unchanged, as does one ending in FOR UPDATE.
  const struct {
    const char16_t* Sql;
    const char16_t* Unordered;
  } cases[] = {
      {u"select * from T order by ID", u"select * from T "},
      {u"select * from T\r\n ORDER   BY\r\nA desc, B nulls first", u"select * from T\r\n "},
      {u"select * from (select * from T order by A) q", u"select * from (select * from T order by A) q"},
      {u"select * from T where N = 'x order by y' order by A", u"select * from T where N = 'x order by y' "},
      {u"select * from T where N = 1 -- order by A", u"select * from T where N = 1 -- order by A"},
      {u"select * from T order by A rows 1 to 5", u"select * from T order by A rows 1 to 5"},
      {u"select * from T order by A for update", u"select * from T order by A for update"},
      {u"select BORDER, BY_A from T", u"select BORDER, BY_A from T"},
      {u"select \"ORDER\" from T order by 1", u"select \"ORDER\" from T "},
      {u"select first 10 * from T order by A", u"select first 10 * from T order by A"},
      {u"select skip 5 A from T order by A", u"select skip 5 A from T order by A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutClosingOrderBy(c.Sql), c.Unordered) << StringToUtf8(c.Sql);
  }
}

TEST(SqlTextTest, AnOrdersItemsKeepTheirDirectionAndTheirNullsPlace) {
  // The comma inside f(E, 1) does not split the item, the quoted desc is part of a name, and the
  // trailing comment is dropped. Without a NULLS clause, NULLs come first when ascending and last
  // when descending, as A and B show.
  const std::optional<TOrderedSelect> split = SplitClosingOrderBy(
      u"select * from T order by A, B desc, C nulls last, \"D desc\" DESC NULLS FIRST,"
      u" f(E, 1) ascending, F -- the last\r\n");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->Rows, u"select * from T ");
  const struct {
    const char16_t* Expression;
    bool Descending;
    bool NullsFirst;
  } expected[] = {{u"A", false, true},          {u"B", true, false},        {u"C", false, false},
                  {u"\"D desc\"", true, true}, {u"f(E, 1)", false, true}, {u"F", false, true}};
  // Must hold before the loop indexes both lists together.
  ASSERT_EQ(split->Order.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(split->Order[i].Expression, expected[i].Expression) << i;
    EXPECT_EQ(split->Order[i].Descending, expected[i].Descending) << i;
    EXPECT_EQ(split->Order[i].NullsFirst, expected[i].NullsFirst) << i;
  }
  // A select without a closing order gives an empty result.
  EXPECT_FALSE(SplitClosingOrderBy(u"select * from T"));
}

TEST(SqlTextTest, AnOrderItemNamesAColumnByPlaceOrByName) {
  // Position counts from 1 and is 0 for a reference by name, so the text 0 is no reference.
  // Unquoted names are raised to upper case. Quoted ones keep their case, and a doubled quote
  // inside stands for one. Expressions, three-part names and an empty quoted name give nothing.
  const struct {
    const char16_t* Expression;
    std::optional<TColumnReference> Reference;
  } cases[] = {
      {u"2", TColumnReference{2, u"", u""}},
      {u"name", TColumnReference{0, u"", u"NAME"}},
      {u"t.Name", TColumnReference{0, u"T", u"NAME"}},
      {u"\"t\".\"Na\"\"me\"", TColumnReference{0, u"t", u"Na\"me"}},
      {u"0", std::nullopt},
      {u"ID + 0", std::nullopt},
      {u"upper(NAME)", std::nullopt},
      {u"a.b.c", std::nullopt},
      {u"\"\"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Expression));
    const std::optional<TColumnReference> reference = ParseColumnReference(c.Expression);
    ASSERT_EQ(reference.has_value(), c.Reference.has_value());
    // Both sides are empty here, as the assertion above has shown, so there are no parts to
    // compare.
    if (!reference) continue;
    EXPECT_EQ(reference->Position, c.Reference->Position);
    EXPECT_EQ(reference->Qualifier, c.Reference->Qualifier);
    EXPECT_EQ(reference->Name, c.Reference->Name);
  }
}

}  // namespace

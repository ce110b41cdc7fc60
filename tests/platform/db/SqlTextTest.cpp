#include <gtest/gtest.h>

#include "platform/db/SqlText.h"
#include "platform/rtl/Convert.h"

namespace {

TEST(SqlTextTest, TheClosingOrderGoesWhereNothingButTheOrderFollows) {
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutClosingOrderBy(c.Sql), c.Unordered) << StringToUtf8(c.Sql);
  }
}

}  // namespace

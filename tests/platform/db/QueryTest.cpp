/*
 * Checks the query layer against a real database: parameters go in, rows come back as typed
 * fields, and failures surface as distinct exception types. Tests build statements with the
 * fixture's Query helper, bind parameters by name, then either execute the statement or open it
 * and walk the fetched rows. The fixture's schema gives each test an empty ITEMS table for typed
 * values and five STAFF rows for navigation, searching and counting. A query must be open before
 * its fields are read, and a change in the table shows only after it is closed and opened again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

class QueryTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    // Expected counts and positions below rest on these rows. Ordered by BUKACD and STAFFNO they
    // stand as inserted: Abe, Baba, Chiba, the NULL name, abe. The first and last differ only in
    // case, and STAFFNO 10 and 20 both occur twice, so that a search has more than one candidate.
    return u"CREATE TABLE ITEMS ("
           u"  ID INTEGER NOT NULL PRIMARY KEY,"
           u"  SMALLV SMALLINT, BIGV BIGINT, AMOUNT NUMERIC(18,4), RATE DOUBLE PRECISION,"
           u"  BORN DATE, STAMP TIMESTAMP, CODE CHAR(2), NAME VARCHAR(20),"
           u"  MEMO BLOB SUB_TYPE TEXT, FLAG BOOLEAN);"
           u"CREATE TABLE STAFF (BUKACD INTEGER, STAFFNO INTEGER, NAME VARCHAR(40));"
           u"INSERT INTO STAFF VALUES (1, 10, 'Abe');"
           u"INSERT INTO STAFF VALUES (1, 20, 'Baba');"
           u"INSERT INTO STAFF VALUES (2, 10, 'Chiba');"
           u"INSERT INTO STAFF VALUES (2, 20, NULL);"
           u"INSERT INTO STAFF VALUES (3, 30, 'abe');";
  }

  // Sets only the ID itself and leaves the other ten parameters to the callback. One that the
  // callback does not set goes in as NULL, which the NULL test relies on.
  void InsertItem(Integer id, const std::function<void(TFDQuery&)>& bind) {
    auto insert = Query(
        u"insert into ITEMS values (:ID, :SMALLV, :BIGV, :AMOUNT, :RATE, :BORN, :STAMP, :CODE,"
        u" :NAME, :MEMO, :FLAG)");
    insert->ParamByName(u"ID").SetAsInteger(id);
    bind(*insert);
    insert->ExecSQL();
  }

  std::unique_ptr<TFDQuery> OpenItem(Integer id) {
    // The statement says :ID and the next line asks for id, so this also needs parameter names to
    // be found whatever their case.
    auto select = Query(u"select * from ITEMS where ID = :ID");
    select->ParamByName(u"id").SetAsInteger(id);
    select->Open();
    return select;
  }
};

// Texts in the range of code page 932: half-width katakana, kanji, NEC and IBM extensions.
const String kJapanese = u"ｱｲｳ漢字①髙﨑～";

TEST_F(QueryTest, EveryTypeMakesTheRoundTrip) {
  const TDateTime born = EncodeDate(2015, 1, 31);
  const TDateTime stamp = EncodeDateTime(2016, 2, 29, 10, 20, 30, 456);
  // The line break must survive unchanged, and the length takes the text well beyond what a
  // VARCHAR could hold: 40000 characters of three bytes each are 120000 bytes in UTF-8.
  const String memo = u"一行目\r\n" + String(40000, u'字');
  InsertItem(1, [&](TFDQuery& q) {
    // The values sit at edges: the lowest SMALLINT, then a number too large for 32 bits, then a
    // negative amount using all four decimals, where raw -123456789 stands for -12345.6789. The
    // rate 0.125 is exact in binary, so it can be compared for equality.
    q.ParamByName(u"SMALLV").SetAsInteger(-32768);
    q.ParamByName(u"BIGV").SetAsLargeInt(1LL << 40);
    q.ParamByName(u"AMOUNT").SetAsCurrency(Currency::FromRaw(-123456789));
    q.ParamByName(u"RATE").SetAsFloat(0.125);
    q.ParamByName(u"BORN").SetAsDate(born);
    q.ParamByName(u"STAMP").SetAsDateTime(stamp);
    q.ParamByName(u"CODE").SetAsString(u"a");
    q.ParamByName(u"NAME").SetAsString(kJapanese);
    q.ParamByName(u"MEMO").SetAsString(memo);
    q.ParamByName(u"FLAG").SetAsBoolean(true);
  });
  auto row = OpenItem(1);
  EXPECT_EQ(row->FieldByName(u"SMALLV").AsInteger(), -32768);
  EXPECT_EQ(row->FieldByName(u"BIGV").AsLargeInt(), 1LL << 40);
  EXPECT_EQ(row->FieldByName(u"AMOUNT").AsCurrency(), Currency::FromRaw(-123456789));
  EXPECT_EQ(row->FieldByName(u"AMOUNT").AsString(), u"-12345.6789");
  EXPECT_EQ(row->FieldByName(u"RATE").AsFloat(), 0.125);
  EXPECT_EQ(row->FieldByName(u"BORN").AsDateTime(), born);
  EXPECT_EQ(row->FieldByName(u"BORN").AsString(), u"2015/01/31");
  EXPECT_EQ(row->FieldByName(u"STAMP").AsDateTime(), stamp);
  EXPECT_EQ(row->FieldByName(u"CODE").AsString(), u"a") << "CHAR padding is trimmed";
  EXPECT_EQ(row->FieldByName(u"NAME").AsString(), kJapanese);
  EXPECT_EQ(row->FieldByName(u"MEMO").AsString(), memo);
  EXPECT_TRUE(row->FieldByName(u"FLAG").AsBoolean());
}

TEST_F(QueryTest, NullReadsAsZeroOrEmptyAndEmptyTextStaysDistinct) {
  InsertItem(1, [](TFDQuery& q) { q.ParamByName(u"NAME").SetAsString(u""); });
  InsertItem(2, [](TFDQuery& q) {
    q.ParamByName(u"NAME").SetAsString(u"x");
    // Clearing after setting a text must leave NULL, not the earlier x and not an empty text.
    q.ParamByName(u"NAME").Clear();
  });
  auto empty = OpenItem(1);
  EXPECT_FALSE(empty->FieldByName(u"NAME").IsNull());
  EXPECT_EQ(empty->FieldByName(u"NAME").AsString(), u"");
  auto nulls = OpenItem(2);
  // Starts at 1 because field 0 is the ID, the one column of this row that has a value.
  for (Integer i = 1; i < nulls->FieldCount(); ++i) {
    const TField& field = nulls->Fields(i);
    SCOPED_TRACE(StringToUtf8(field.FieldName()));
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsString(), u"");
    EXPECT_EQ(field.AsInteger(), 0);
    EXPECT_EQ(field.AsCurrency(), Currency());
    EXPECT_EQ(field.AsDateTime(), 0.0);
    EXPECT_FALSE(field.AsBoolean());
  }
  // An aggregate over no rows still returns one row, holding NULL, and that NULL has to read as 0.
  EXPECT_EQ(
      ValueAsLargeInt(SelectValue(FConnection, u"select max(ID) as MAXID from ITEMS where ID > 9")),
      0);
}

TEST_F(QueryTest, FieldsDescribeTheirColumns) {
  // Selecting ID a second time forces a name clash, which is settled by calling the later column
  // ID_1. The sum has no table column behind it, so its type comes from the engine and its origin
  // is empty.
  auto query = Query(u"select i.*, i.ID, 1 + 1 as SUMMED from ITEMS i");
  query->Open();
  struct TCase {
    // Size means the number of decimals for AMOUNT, the declared length in characters for CODE and
    // NAME, and 0 for the other columns.
    const char16_t* Name;
    TFieldType Type;
    Integer Size;
  };
  const TCase cases[] = {
      {u"ID", TFieldType::ftInteger, 0},       {u"SMALLV", TFieldType::ftSmallint, 0},
      {u"BIGV", TFieldType::ftLargeint, 0},    {u"AMOUNT", TFieldType::ftBCD, 4},
      {u"RATE", TFieldType::ftFloat, 0},       {u"BORN", TFieldType::ftDate, 0},
      {u"STAMP", TFieldType::ftTimeStamp, 0},  {u"CODE", TFieldType::ftFixedWideChar, 2},
      {u"NAME", TFieldType::ftWideString, 20}, {u"MEMO", TFieldType::ftWideMemo, 0},
      {u"FLAG", TFieldType::ftBoolean, 0},     {u"ID_1", TFieldType::ftInteger, 0},
      {u"SUMMED", TFieldType::ftLargeint, 0},
  };
  // Stops the test on a mismatch, since the loop uses the field number as an index into cases.
  ASSERT_EQ(query->FieldCount(), static_cast<Integer>(std::size(cases)));
  for (Integer i = 0; i < query->FieldCount(); ++i) {
    const TField& field = query->Fields(i);
    EXPECT_EQ(field.FieldName(), cases[i].Name);
    EXPECT_EQ(field.DataType(), cases[i].Type) << StringToUtf8(cases[i].Name);
    EXPECT_EQ(field.Size(), cases[i].Size) << StringToUtf8(cases[i].Name);
  }
  EXPECT_EQ(query->FieldByName(u"name").Origin(), u"ITEMS.NAME");
  EXPECT_EQ(query->FieldByName(u"SUMMED").Origin(), u"");
}

TEST_F(QueryTest, ParametersAreBoundByNameAndNeverSpliced) {
  // Spliced into the statement, the quote after O would end the literal and the rest would be read
  // as SQL. Bound as a value, it comes back character for character.
  const String hostile = u"O'Hara'); delete from STAFF; --";
  auto insert = Query(u"insert into STAFF (BUKACD, STAFFNO, NAME) values (:N, :N, :TEXT)");
  EXPECT_EQ(insert->Params().Count(), 2) << "a name used twice is one parameter";
  insert->ParamByName(u"N").SetAsInteger(9);
  insert->ParamByName(u"TEXT").SetAsWideString(hostile);
  insert->ExecSQL();
  EXPECT_EQ(insert->RowsAffected(), 1);
  EXPECT_EQ(ValueAsString(SelectValue(FConnection, u"select NAME from STAFF where STAFFNO = 9")),
            hostile);
  // The five seeded rows plus the new one: the delete inside the text was never run.
  EXPECT_EQ(ValueAsLargeInt(SelectValue(FConnection, u"select count(*) from STAFF")), 6);

  // A colon within a literal, a block comment or a line comment does not start a parameter, so the
  // statement opens with nothing bound.
  auto quoted = Query(u"select ':NOPE' as T /* :NOR */ from RDB$DATABASE -- :NEVER");
  EXPECT_EQ(quoted->Params().Count(), 0);
  quoted->Open();
  EXPECT_EQ(quoted->Fields(0).AsString(), u":NOPE");
  EXPECT_THROW(quoted->ParamByName(u"NOPE"), EFDException);
}

TEST_F(QueryTest, NavigationWalksTheFetchedRows) {
  auto query = Query(u"select STAFFNO from STAFF order by BUKACD, STAFFNO");
  EXPECT_TRUE(query->IsEmpty());
  query->Open();
  EXPECT_EQ(query->RecordCount(), 5);
  std::vector<Integer> seen;
  // Eof becomes true only when Next is called on the last row, so the loop sees all five rows and
  // ends with the position still at 5.
  for (query->First(); !query->Eof(); query->Next()) seen.push_back(query->Fields(0).AsInteger());
  EXPECT_EQ(seen, (std::vector<Integer>{10, 20, 10, 20, 30}));
  EXPECT_EQ(query->RecNo(), 5) << "Eof stays on the last row";
  query->SetRecNo(2);
  EXPECT_EQ(query->Fields(0).AsInteger(), 20);
  EXPECT_FALSE(query->Eof());
  query->SetRecNo(9);
  EXPECT_EQ(query->RecNo(), 2) << "a number outside the rows moves nothing";
  // The first Prior goes from row 2 to row 1. The second has nowhere to go, so it sets Bof and
  // stays on row 1.
  query->Prior();
  query->Prior();
  EXPECT_TRUE(query->Bof());
  EXPECT_EQ(query->RecNo(), 1);

  auto none = Query(u"select * from STAFF where BUKACD = 99");
  none->Open();
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_TRUE(none->Eof());
  // Row numbers start at 1, so 0 means that there is no current row. The columns are still known,
  // and their fields read as NULL.
  EXPECT_EQ(none->RecNo(), 0);
  EXPECT_TRUE(none->FieldByName(u"NAME").IsNull());
}

TEST_F(QueryTest, TheResultStaysAsFetchedUntilReopened) {
  auto query = Query(u"select * from STAFF");
  query->Open();
  // The rows are deleted behind the open query, which goes on counting the five it fetched.
  FConnection.ExecSQL(u"delete from STAFF");
  EXPECT_EQ(query->RecordCount(), 5);
  query->Close();
  query->Open();
  EXPECT_TRUE(query->IsEmpty());
}

TEST_F(QueryTest, LocateFindsTheFirstMatchOrStaysPut) {
  auto query = Query(u"select * from STAFF order by BUKACD, STAFFNO");
  query->Open();
  // Keys are column names separated by semicolons, with blanks and case ignored, and Values holds
  // one value for each. STAFFNO 20 matches rows 2 and 4, and the lower one wins. A text is
  // converted for a number column, but one that is no number, such as ten, is simply not found. A
  // NULL key finds the NULL name in row 4.
  struct TCase {
    const char16_t* Keys;
    std::vector<TFieldValue> Values;
    TLocateOptions Options;
    Integer RecNo;  // 0: not found
  };
  const TCase cases[] = {
      {u"STAFFNO", {Int64{20}}, {}, 2},
      {u"BUKACD;STAFFNO", {Int64{2}, Int64{20}}, {}, 4},
      {u" bukacd ; staffno ", {String(u"2"), String(u"10")}, {}, 3},
      {u"NAME", {String(u"ABE")}, {}, 0},
      {u"NAME", {String(u"ABE")}, {TLocateOption::loCaseInsensitive}, 1},
      {u"NAME", {String(u"Ch")}, {TLocateOption::loPartialKey}, 3},
      {u"NAME", {TFieldValue()}, {}, 4},
      {u"STAFFNO", {String(u"ten")}, {}, 0},
      {u"STAFFNO", {Int64{99}}, {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Keys));
    // Each search starts from the last row. A match above it proves that the search begins at the
    // first row, and a failed one must leave the position at 5.
    query->SetRecNo(5);
    EXPECT_EQ(query->Locate(c.Keys, c.Values, c.Options), c.RecNo != 0);
    EXPECT_EQ(query->RecNo(), c.RecNo != 0 ? c.RecNo : 5);
  }
  // An unknown key column raises an error, unlike an unknown value, which only returns false.
  EXPECT_THROW(query->Locate(u"NOSUCH", Int64{1}), EFieldNotFound);
}

TEST_F(QueryTest, MissingFieldsHaveTheirOwnError) {
  auto query = Query(u"select * from STAFF");
  EXPECT_THROW(query->FieldByName(u"NAME"), EFDException) << "a closed query has no fields";
  // Handlers are tried in order, so the narrower error stands first and is reported before the
  // general one can accept it.
  try {
    query->FieldByName(u"NAME");
  } catch (const EFieldNotFound&) {
    ADD_FAILURE() << "a closed query is not a missing column";
  } catch (const EFDException&) {
  }
  query->Open();
  // FindField answers a missing column with a null pointer, where FieldByName raises an error.
  EXPECT_EQ(query->FindField(u"LINENO"), nullptr);
  EXPECT_NE(query->FindField(u"staffno"), nullptr);
  EXPECT_THROW(query->FieldByName(u"LINENO"), EFieldNotFound);
  EXPECT_THROW(query->Fields(-1), EFieldNotFound);
  // The messages name the table, and the field that the caller expected where it has one.
  const std::vector<std::pair<std::function<void()>, String>> cases = {
      {[&] { query->FieldByName(u"LINENO"); }, u"Field 'LINENO' not found in STAFF"},
      {[&] { query->Fields(3); }, u"Field index 3 is out of range (3 fields of STAFF)"},
      {[&] { query->Fields().At(3, u"LINENO"); }, u"Field LINENO (index 3) is out of range (3 fields of STAFF)"},
  };
  // STAFF has three columns, numbered 0 to 2, so index 3 is the first one out of range.
  for (const auto& [ask, message] : cases) {
    try {
      ask();
      ADD_FAILURE() << "no error for " << StringToUtf8(message);
    } catch (const EFieldNotFound& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST_F(QueryTest, ValuesConvertOrRaiseTheConversionError) {
  auto query = Query(
      u"select '12' as NUM, ' 7' as PADDED, 'abc' as WORD, '2015/03/04' as DAYTEXT,"
      u" '1' as YES from RDB$DATABASE");
  query->Open();
  EXPECT_EQ(query->FieldByName(u"NUM").AsInteger(), 12);
  EXPECT_EQ(query->FieldByName(u"NUM").AsCurrency(), Currency::FromInteger(12));
  EXPECT_EQ(query->FieldByName(u"PADDED").AsInteger(), 7);
  EXPECT_THROW(query->FieldByName(u"WORD").AsInteger(), EConvertError);
  EXPECT_THROW(query->FieldByName(u"WORD").AsCurrency(), EConvertError);
  EXPECT_EQ(query->FieldByName(u"DAYTEXT").AsDateTime(), EncodeDate(2015, 3, 4));
  EXPECT_TRUE(query->FieldByName(u"YES").AsBoolean());

  auto insert = Query(u"insert into ITEMS (ID, SMALLV) values (9, :V)");
  // The largest SMALLINT is 32767, so 40000 has to be refused rather than wrapped to a negative
  // number.
  insert->ParamByName(u"V").SetAsInteger(40000);
  EXPECT_THROW(insert->ExecSQL(), EConvertError) << "beyond SMALLINT";
  insert->ParamByName(u"V").SetAsString(u"x");
  EXPECT_THROW(insert->ExecSQL(), EConvertError);
  insert->ParamByName(u"V").SetAsString(u"12");
  // The same query works again after two failed conversions. Neither of them left a row behind, or
  // this insert would break the primary key on ID 9.
  insert->ExecSQL();
  EXPECT_EQ(ValueAsLargeInt(SelectValue(FConnection, u"select SMALLV from ITEMS")), 12);
}

TEST_F(QueryTest, EngineErrorsCarryTheEngineMessageAndCode) {
  constexpr Integer kUniqueKeyViolation = 335544665;
  auto insert = Query(u"insert into ITEMS (ID, NAME) values (:ID, :NAME)");
  insert->ParamByName(u"ID").SetAsInteger(1);
  insert->ParamByName(u"NAME").SetAsString(u"first");
  insert->ExecSQL();
  try {
    // Parameters keep their values after execution, so this sends the same ID again.
    insert->ExecSQL();
    ADD_FAILURE() << "the duplicate key went in";
  } catch (const EFDDBEngineException& e) {
    EXPECT_EQ(e.ErrorCode(), kUniqueKeyViolation);
    EXPECT_NE(StringToUtf8(e.Message()).find("PRIMARY or UNIQUE KEY"), std::string::npos);
  }
  // A fresh ID leaves the length of the name as the only reason to fail. The limit counts
  // characters, not bytes: 20 kanji fit, although they take 60 bytes in UTF-8.
  insert->ParamByName(u"ID").SetAsInteger(2);
  insert->ParamByName(u"NAME").SetAsString(String(21, u'字'));
  EXPECT_THROW(insert->ExecSQL(), EFDDBEngineException) << "21 characters into VARCHAR(20)";
  insert->ParamByName(u"NAME").SetAsString(String(20, u'字'));
  EXPECT_NO_THROW(insert->ExecSQL());
  EXPECT_THROW(Query(u"select * from NO_SUCH_TABLE")->Open(), EFDDBEngineException);
  EXPECT_THROW(Query(u"delete from STAFF")->Open(), EFDException) << "Open needs a select";
}

// A text parameter that the engine declares without room (compared with '') gets a slot that
// holds the text given later, or the text is refused as the engine refuses it: never written
// past its slot, never read as NULL.
TEST_F(QueryTest, ATextParameterDeclaredWithoutRoomTakesALaterText) {
  // The untyped :P stands after :A in one statement and before it in the other, so its slot is
  // tried in both places.
  const String sqls[] = {u"select count(*) from STAFF where NAME = :A or :P = ''",
                         u"select count(*) from STAFF where coalesce(:P, '') = '' or NAME = :A"};
  for (const String& sql : sqls) {
    SCOPED_TRACE(StringToUtf8(sql));
    auto select = Query(sql);
    select->ParamByName(u"A").SetAsString(u"Abe");
    select->ParamByName(u"P").Clear();
    select->Open();
    // With P NULL, the comparison in the first statement is unknown, so only Abe's row counts. In
    // the second, coalesce turns NULL into an empty text, the condition holds for every row, and
    // the count is 5.
    EXPECT_EQ(select->Fields(0).AsInteger(), sql.find(u"coalesce") == String::npos ? 1 : 5);
    select->Close();
    select->ParamByName(u"P").SetAsString(u"three-long-text");
    try {
      select->Open();
      // P now holds 15 characters and equals no empty text, so only Abe's row remains. Read as
      // NULL, it would give 5 again in the coalesce statement.
      EXPECT_EQ(select->Fields(0).AsInteger(), 1) << "the text was read as NULL";
    } catch (const EFDDBEngineException& e) {
      EXPECT_NE(StringToUtf8(e.Message()).find("string right truncation"), std::string::npos);
    }
  }
}

}  // namespace

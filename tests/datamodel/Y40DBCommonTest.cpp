// The database helpers: the byte-width check, the moves between fields and values, the
// change-flag assignments, the SQL texts and the table-wide operations.

#include "datamodel/Y40DBCommon.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "tests/datamodel/TextFieldTest.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

// Exercises the database helpers from the single value up to the whole table. The field tests read
// a field holding a given text, or fill a row of VALS through NewRow, post it and read it back
// through Stored. The change-flag tests need no database: they assign to a value and look at
// whether the flag went up. The SQL tests compare finished texts. The table tests run on the
// fixture tables, and the town copies work between two databases, whose contents are read through
// fresh modules.
std::unique_ptr<TssDate> Date(Integer y, Integer m, Integer d) {
  return TssDate::CreateFromSeireki(y, m, d);
}

// A database with a table of every storage kind, and one field holding a given text.
class FieldTest : public datamodel_test::TTextFieldTest {
 protected:
  // The base SetUp comes first, since it gives the module the database in which VALS is created.
  void SetUp() override {
    TTextFieldTest::SetUp();
    FModule.ADCommonConnection().ExecSQL(
        u"create table VALS (K INTEGER NOT NULL PRIMARY KEY, I INTEGER, N NUMERIC(18,4), "
        u"D DATE, TS TIMESTAMP, S VARCHAR(10))");
  }

  // A new row of VALS in edit state; Stored() posts it and reads it back.
  TFDQuery& NewRow() {
    FRow = FModule.CreateTmpQuery();
    FRow->Open(u"select * from VALS");
    FRow->Append();
    // The key is fixed, so only one row made this way can be posted in a database; a test that
    // needs several rounds cancels the row instead.
    FRow->FieldByName(u"K").SetAsInteger(1);
    return *FRow;
  }
  // Replacing FRow destroys the query that NewRow returned, so references to that row or its
  // fields end here. The values come from the database, not from the buffer that was just posted.
  TFDQuery& Stored() {
    FRow->Post();
    FRow = FModule.CreateTmpQuery();
    FRow->Open(u"select * from VALS");
    return *FRow;
  }

  std::unique_ptr<TFDQuery> FRow;
};

TEST(CheckTextByteLengthTest, CountsFullWidthCharactersTwice) {
  struct TCase {
    String Text;
    bool Fits;
  };
  // The limit is 10 bytes. Five full-width characters take 2 each and fill it exactly; one more
  // letter makes 11.
  const TCase cases[] = {{u"", true},
                         {u"abcdefghij", true},
                         {u"abcdefghijk", false},
                         {u"あいうえお", true},
                         {u"あいうえおa", false},
                         // Half-width kana take one byte each.
                         {u"ｱｲｳｴｵｶｷｸｹｺ", true}};
  for (const TCase& c : cases) {
    if (c.Fits) {
      // The check returns true or raises and has no false result for a long text, so the failing
      // cases are tested by the exception.
      EXPECT_TRUE(CheckTextByteLength(c.Text, 10)) << StringToUtf8(c.Text);
      continue;
    }
    try {
      CheckTextByteLength(c.Text, 10);
      ADD_FAILURE() << StringToUtf8(c.Text) << " passed";
    } catch (const ESizeError& e) {
      EXPECT_EQ(e.Message(), u"文字列が長すぎます");
    }
  }
}

TEST_F(FieldTest, NumbersFromFieldsTakeNullAndTheEmptyTextAsNull) {
  TQvNum num;
  // A value is set before each empty input, so the null afterwards must come from the call.
  num.SetAsInteger(7);
  FieldToNumInt(num, Holding(std::nullopt));
  EXPECT_TRUE(num.IsNull());
  num.SetAsInteger(7);
  FieldToNumInt(num, Holding(u""));
  EXPECT_TRUE(num.IsNull());
  FieldToNumInt(num, Holding(u"12"));
  EXPECT_EQ(num.AsInteger(), 12);
  // Only NULL and the empty text count as no number; other text that is not a number raises.
  EXPECT_THROW(FieldToNumInt(num, Holding(u"x")), EConvertError);

  TQvNum amount;
  FieldToNumCurr(amount, Holding(u""));
  EXPECT_TRUE(amount.IsNull());
  FieldToNumCurr(amount, Holding(u"12.5"));
  // Raw counts ten-thousandths, so 12.5 is 125000.
  EXPECT_EQ(amount.AsCurrency(), Currency::FromRaw(125000));
}

TEST_F(FieldTest, YesNoFieldsReadTheirCodesAndKeepTheDefaultOtherwise) {
  struct TCase {
    std::optional<String> Text;
    bool Boolean;  // FieldToBoolean with the default True
    TBool Tbool;   // FieldToTBool with the default blTrue
  };
  // The two readers differ on the same text. "0" is false as a boolean but no TBool code, so TBool
  // keeps its default; "9" is blFalse as a TBool but true as a boolean.
  const TCase cases[] = {{std::nullopt, true, blTrue}, {u"", true, blTrue}, {u"0", false, blTrue},
                         {u"1", true, blTrue},         {u"9", true, blFalse}, {u"2", true, blTrue}};
  for (const TCase& c : cases) {
    // Starts as the opposite of the default, so a reader that leaves the value untouched is
    // noticed.
    bool value = false;
    FieldToBoolean(value, Holding(c.Text), true);
    EXPECT_EQ(value, c.Boolean) << StringToUtf8(c.Text.value_or(u"NULL"));
    TBool tbool = blFalse;
    FieldToTBool(tbool, Holding(c.Text), blTrue);
    EXPECT_EQ(tbool, c.Tbool) << StringToUtf8(c.Text.value_or(u"NULL"));
  }
  bool value = false;
  TBool tbool = blFalse;
  // Unlike ReadTBoolCode, which gives its default for "Y", these two raise on text that is not a
  // number.
  EXPECT_THROW(FieldToBoolean(value, Holding(u"Y"), true), EConvertError);
  EXPECT_THROW(FieldToTBool(tbool, Holding(u"Y"), blTrue), EConvertError);
}

TEST_F(FieldTest, DatesFromFieldsTakeNullAndTheEmptyTextAsEmpty) {
  const auto date = Date(2015, 3, 1);
  FieldToDate(*date, Holding(std::nullopt));
  EXPECT_TRUE(date->IsEmpty());
  // Set again, because the call before has already emptied the date.
  date->SetSeireki(2015, 3, 1);
  FieldToDate(*date, Holding(u""));
  EXPECT_TRUE(date->IsEmpty());
  FModule.ADCommonConnection().ExecSQL(u"insert into VALS (K, TS) values (1, '2016-02-29 13:45')");
  auto row = FModule.CreateTmpQuery();
  row->Open(u"select TS from VALS");
  FieldToDate(*date, row->Fields(0));
  // SeirekiINT packs the date as year * 10000 + month * 100 + day.
  EXPECT_EQ(date->SeirekiINT(), 20160229);
  EXPECT_EQ(date->DateTime(), EncodeDate(2016, 2, 29)) << "the time of day is dropped";
}

TEST_F(FieldTest, NullValuesAreStoredAsNull) {
  TFDQuery& row = NewRow();
  // A null number and an empty date must arrive as NULL, not as 0 or some earliest date, which
  // would read back as real values.
  TQvNum null;
  TssDate empty;
  NumIntToField(row.FieldByName(u"I"), null);
  NumCurrToField(row.FieldByName(u"N"), null);
  DateToField(row.FieldByName(u"D"), empty);
  DateToField(row.FieldByName(u"TS"), empty);
  TFDQuery& stored = Stored();
  for (const char16_t* column : {u"I", u"N", u"D", u"TS"}) {
    EXPECT_TRUE(stored.FieldByName(column).IsNull()) << StringToUtf8(column);
  }
}

TEST_F(FieldTest, ValuesMakeTheRoundTripThroughTheirColumns) {
  TFDQuery& row = NewRow();
  TQvNum count;
  count.SetAsInteger(-42);
  TQvNum amount;
  // Uses all four decimals that NUMERIC(18,4) can hold, so rounding on the way would show.
  amount.SetAsCurrency(Currency::FromRaw(12345678));  // 1234.5678
  const auto date = Date(2015, 12, 31);
  NumIntToField(row.FieldByName(u"I"), count);
  NumCurrToField(row.FieldByName(u"N"), amount);
  DateToField(row.FieldByName(u"D"), *date);
  DateToField(row.FieldByName(u"TS"), *date);
  TFDQuery& stored = Stored();
  TQvNum readCount;
  TQvNum readAmount;
  TssDate readDate;
  TssDate readStamp;
  FieldToNumInt(readCount, stored.FieldByName(u"I"));
  FieldToNumCurr(readAmount, stored.FieldByName(u"N"));
  FieldToDate(readDate, stored.FieldByName(u"D"));
  FieldToDate(readStamp, stored.FieldByName(u"TS"));
  EXPECT_EQ(readCount.AsInteger(), -42);
  EXPECT_EQ(readAmount.AsCurrency(), amount.AsCurrency());
  EXPECT_EQ(readDate.SeirekiINT(), 20151231);
  EXPECT_EQ(readStamp.SeirekiINT(), 20151231);
}

TEST_F(FieldTest, YesNoValuesAreStoredAsTheirCodes) {
  struct TCase {
    bool Value;
    String BooleanCode;
    String TboolCode;
  };
  for (const TCase& c : {TCase{true, u"1", u"1"}, TCase{false, u"0", u"9"}}) {
    TFDQuery& row = NewRow();
    // Both codings go through the same field in turn: false is "0" as a boolean and "9" as a
    // TBool. The texts are read from the row being edited, and nothing is posted.
    BooleanToField(row.FieldByName(u"S"), c.Value);
    EXPECT_EQ(row.FieldByName(u"S").AsString(), c.BooleanCode);
    TBoolToField(row.FieldByName(u"S"), BooleanToTBool(c.Value));
    EXPECT_EQ(row.FieldByName(u"S").AsString(), c.TboolCode);
    // Drops the unposted row before the next round begins another with the same key.
    row.Cancel();
  }
  EXPECT_TRUE(TBoolToBoolean(blTrue));
  EXPECT_FALSE(TBoolToBoolean(blFalse));
}

TEST(ChangeFlagTest, NumbersRaiseTheFlagOnlyOnARealChange) {
  TQvNum num;
  bool changed = false;
  // Null means that there is no value, so putting 0 in its place is a real change even though both
  // might count as nothing in a sum.
  AssignIntChanged(num, changed, 0);
  EXPECT_TRUE(changed) << "0 into a null number";
  num.SetAsInteger(5);
  changed = false;
  AssignIntChanged(num, changed, 5);
  EXPECT_FALSE(changed);
  EXPECT_EQ(num.AsInteger(), 5);

  TQvNum amount;
  amount.SetAsCurrency(Currency::FromInteger(3));
  changed = false;
  AssignCurrChanged(amount, changed, Currency::FromInteger(3));
  EXPECT_FALSE(changed);
  AssignCurrChanged(amount, changed, Currency::FromInteger(4));
  EXPECT_TRUE(changed);
}

TEST(ChangeFlagTest, AssignNumChangedCopiesByKindAndClearsForANullSource) {
  TQvNum dest;
  TQvNum source;
  bool changed = false;
  AssignNumChanged(dest, source, changed);
  EXPECT_FALSE(changed) << "null into null";
  dest.SetAsInteger(8);
  AssignNumChanged(dest, source, changed);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(dest.IsNull());

  TQvNum amount;
  amount.SetAsCurrency(Currency::FromRaw(15000));
  // The flag is still up from the call before, so the test lowers it to see what this call does.
  changed = false;
  AssignNumChanged(dest, amount, changed);
  EXPECT_TRUE(changed);
  // dest held an integer before and takes over the kind of the source. Raw 15000 is 1.5, which an
  // integer copy would lose.
  EXPECT_EQ(dest.Kind(), pnkCurr);
  EXPECT_EQ(dest.AsCurrency(), Currency::FromRaw(15000));
}

TEST(ChangeFlagTest, TBoolChangesOnlyWhenTheMeaningChanges) {
  TBool field = blTrue;
  bool changed = false;
  // The new value comes as a plain bool and is compared by meaning: true equals blTrue, so nothing
  // changes.
  AssignTBoolChanged(field, changed, true);
  EXPECT_EQ(field, blTrue);
  EXPECT_FALSE(changed);
  AssignTBoolChanged(field, changed, false);
  EXPECT_EQ(field, blFalse);
  EXPECT_TRUE(changed);
}

TEST(ChangeFlagTest, ATooLongTextChangesNothing) {
  String field = u"old";
  bool changed = false;
  // Three full-width characters need 6 bytes and the limit is 5. The width is checked before
  // anything is assigned, so neither the text nor the flag moves. Two of them need 4 bytes and
  // pass below.
  EXPECT_THROW(AssignTextChanged(field, changed, u"あいう", 5), ESizeError);
  EXPECT_EQ(field, u"old");
  EXPECT_FALSE(changed);
  AssignTextChanged(field, changed, u"old", 5);
  EXPECT_FALSE(changed);
  AssignTextChanged(field, changed, u"あい", 5);
  EXPECT_EQ(field, u"あい");
  EXPECT_TRUE(changed);
}

TEST(ChangeFlagTest, DatesCompareByDateAndClearOnlyWhenSet) {
  TssDate dest;
  bool changed = false;
  // Clearing a date that is already empty is no change.
  ClearDateChanged(dest, changed);
  EXPECT_FALSE(changed);
  AssignDateChanged(dest, *Date(2015, 4, 1), changed);
  EXPECT_TRUE(changed);
  changed = false;
  AssignDateChanged(dest, *Date(2015, 4, 1), changed);
  EXPECT_FALSE(changed);
  // Assigning an empty date clears the target and counts as a change, since a date stood there.
  AssignDateChanged(dest, TssDate(), changed);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(dest.IsEmpty());
}

TEST(ChangeFlagTest, TheSecondFlagTellsWhetherThisAssignmentChangedTheValue) {
  TQvNum num;
  num.SetAsInteger(1);
  bool changed = true;  // raised by an earlier assignment
  bool changed2 = false;
  // The number is already 1, so changed2 stays down although changed was up before the call. The
  // first flag gathers changes over many assignments; the second lets a caller react to this one
  // alone.
  AssignIntChanged2(num, changed, changed2, 1);
  EXPECT_FALSE(changed2);
  AssignIntChanged2(num, changed, changed2, 2);
  EXPECT_TRUE(changed2);

  String text;
  bool textChanged = false;
  bool textChanged2 = false;
  AssignTextChanged2(text, textChanged, textChanged2, u"abc", 3);
  EXPECT_TRUE(textChanged);
  EXPECT_TRUE(textChanged2);
}

TEST(ChangeFlagTest, AMemoIsMeasuredWithoutItsLineBreaksAndStoredWithThem) {
  String field;
  bool changed = false;
  bool changed2 = false;
  // The text has six characters, but the pair \r\n is not counted, so four remain and just fit.
  AssignMemoChanged2(field, changed, u"ab\r\ncd", changed2, 4);
  EXPECT_EQ(field, u"ab\r\ncd");
  EXPECT_TRUE(changed);
  EXPECT_TRUE(changed2);
  // Without the line break this is five characters, one too many, and the earlier memo stays.
  EXPECT_THROW(AssignMemoChanged2(field, changed, u"abc\r\nde", changed2, 4), ESizeError);
  EXPECT_EQ(field, u"ab\r\ncd");
  // A lone line feed counts as a character.
  EXPECT_THROW(AssignMemoChanged2(field, changed, u"ab\ncd", changed2, 4), ESizeError);
}

TEST(SqlTextTest, TheBuildersFillTheirPlaceholders) {
  // Names and conditions appear in the text just as they are passed, so the caller has to supply
  // them as valid SQL. RDB$DB_KEY is named in its query because a star does not include it.
  const std::vector<std::pair<String, String>> cases = {
      {SqlSelectMax(u"SAGENSEN", u"ID"), u"select max(ID) as MAXID from SAGENSEN"},
      {SqlSelectOrdered(u"FUYO", u"FUYOID"), u"select * from FUYO order by FUYOID"},
      {SqlSelectWhereOrdered(u"T", u"K", u"A = 1"), u"select * from T where A = 1 order by K"},
      {SqlDeleteWhere(u"T", u"A = 1"), u"delete from T where A = 1"},
      {SqlSelectCount(u"FUYO", u"FUYOID"), u"select count(FUYOID) as COUNTID from FUYO"},
      {SqlDeleteAll(u"TOWN"), u"delete from TOWN"},
      {SqlSelectByDbKey(u"KANYO"), u"select KANYO.*, RDB$DB_KEY from KANYO order by RDB$DB_KEY"}};
  for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

TEST(SqlTextTest, BuildCodeInClauseJoinsTheStatesThatTakePart) {
  // etsNeedCalc takes no part, so a set with only that state gives the same empty text as an empty
  // set. A caller must be ready to get no condition at all.
  EXPECT_EQ(BuildCodeInClause(u"COL", {etsNeedCalc}), u"");
  EXPECT_EQ(BuildCodeInClause(u"COL", {}), u"");
  // The states come out in a fixed order, not as listed: 'a' for etsInit stands before 'c' for
  // etsSame.
  EXPECT_EQ(BuildCodeInClause(u"COL", {etsSame, etsInit}),
            u" ( COL = 'a'\r\n or \r\nCOL = 'c'\r\n ) ");
  // etsDifferent is left out as well, so one comparison remains, without an "or".
  EXPECT_EQ(BuildCodeInClause(u"COL", {etsDifferent, etsMuk_AltY}), u" ( COL = 'l'\r\n ) ");
}

TEST(SqlTextTest, AddOrLineSeparatesOnlyAfterTheFirstLine) {
  TssStringList list;
  // On an empty list nothing is added, so a condition does not begin with " or ".
  AddOrLine(list);
  EXPECT_EQ(list.Count(), 0);
  list.Add(u"A = 1");
  AddOrLine(list);
  EXPECT_EQ(list.Strings(1), u" or ");
}

TEST(IndexOfCodeCharTest, GivesTheIndexOrTheTopBit) {
  // The index serves as the ordinal: '9' is at 1 in "19", which is blFalse.
  EXPECT_EQ(IndexOfCodeChar(u'9', u"19"), 1);
  EXPECT_EQ(IndexOfCodeChar(u'1', u"19"), 0);
  // An unknown character gives the lowest integer and not -1, so a caller has to test for a
  // negative result rather than for -1.
  EXPECT_EQ(IndexOfCodeChar(u'2', u"19"), std::numeric_limits<Integer>::min());
}

// The table-wide operations over the fixture database.
class TableOperationTest : public ::testing::Test {
 protected:
  void SetUp() override { FModule.SetDatabaseFullPath(FDatabase.Path()); }

  void Exec(const String& sql) { FModule.ADCommonConnection().ExecSQL(sql); }

  // The ids run from 1 without gaps, so in the order of PAYDATAID a row's id equals its record
  // number.
  void AddPayments(Integer count) {
    for (Integer id = 1; id <= count; ++id) {
      Exec(u"insert into PAYDATA (PAYDATAID) values (" + IntToStr(id) + u")");
    }
  }

  // Takes the module as a parameter so that a test can read through another connection. NULL
  // becomes the text "NULL", which lets it stand in a list of expected values.
  std::vector<String> Column(ZOZConnectDataModule& module, const String& sql) {
    auto query = module.CreateTmpQuery();
    query->Open(sql);
    std::vector<String> values;
    for (query->First(); !query->Eof(); query->Next()) {
      values.push_back(query->Fields(0).IsNull() ? u"NULL" : query->Fields(0).AsString());
    }
    return values;
  }

  fixtures::TTestDatabase FDatabase;
  ZOZConnectDataModule FModule;
};

TEST_F(TableOperationTest, CountRecordsRestoresTheQuerysState) {
  AddPayments(7);
  TFDQuery& query = FModule.ADView();
  query.SQL().SetText(u"select * from PAYDATA order by PAYDATAID");
  // The query is closed here; it has to be counted all the same and be closed again afterwards.
  EXPECT_EQ(CountRecords(query), 7);
  EXPECT_FALSE(query.Active());

  query.Open();
  // Stands on the fifth of seven rows, so a count that ends on the first or last row is noticed.
  GotoRecNo(query, 5);
  EXPECT_EQ(CountRecords(query), 7);
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.RecNo(), 5);
  EXPECT_EQ(query.FieldByName(u"PAYDATAID").AsInteger(), 5);
  EXPECT_FALSE(query.FetchOptions().LiveWindowParanoic());
}

TEST_F(TableOperationTest, IsTableEmptyRestoresTheTablesState) {
  TFDTable& table = FModule.FDTable1();
  table.SetTableName(u"TOWN");
  EXPECT_TRUE(IsTableEmpty(table));
  EXPECT_FALSE(table.Active());
  Exec(u"insert into TOWN values (13101, '千代田区')");
  // The other starting state: a table that was open must still be open after the check.
  table.Open();
  EXPECT_FALSE(IsTableEmpty(table));
  EXPECT_TRUE(table.Active());
}

TEST_F(TableOperationTest, ShiftDateColumnOneYearMovesEveryDate) {
  Exec(u"insert into PAYDATA (PAYDATAID, SUPM) values (1, '2015-03-01')");
  Exec(u"insert into PAYDATA (PAYDATAID, SUPM) values (2, NULL)");
  // 2017 has no 29 February, so this date moves to the 28th. The first row shows that the step is
  // a calendar year and not 365 days: 2015-03-01 plus 365 days would be 2016-02-29. The NULL stays
  // NULL.
  Exec(u"insert into PAYDATA (PAYDATAID, SUPM) values (3, '2016-02-29')");
  ShiftDateColumnOneYear(FModule, u"PAYDATA", u"SUPM", u"PAYDATAID");
  const std::vector<String> expected = {u"2016-03-01", u"NULL", u"2017-02-28"};
  EXPECT_EQ(Column(FModule, u"select cast(SUPM as varchar(10)) from PAYDATA order by PAYDATAID"),
            expected);
}

TEST_F(TableOperationTest, ShiftDateColumnOneYearIsAllOrNothing) {
  Exec(u"insert into PAYDATA (PAYDATAID, SUPDATE) values (1, '2015-01-25')");
  Exec(u"insert into PAYDATA (PAYDATAID, SUPDATE) values (2, '2015-12-25')");
  // The second row cannot move: the first one's move must be undone.
  Exec(u"alter table PAYDATA add constraint PAYDAY_2016 check (SUPDATE < '2016-06-01')");
  // The first row would become 2016-01-25, which the constraint allows; the second would become
  // 2016-12-25, which it refuses.
  EXPECT_THROW(ShiftDateColumnOneYear(FModule, u"PAYDATA", u"SUPDATE", u"PAYDATAID"),
               EFDDBEngineException);
  EXPECT_FALSE(FModule.ADCommonConnection().InTransaction());
  const std::vector<String> unchanged = {u"2015-01-25", u"2015-12-25"};
  // A second connection sees only what was committed, so it proves that the first row's move did
  // not reach the database for good.
  ZOZConnectDataModule other;
  other.SetDatabaseFullPath(FDatabase.Path());
  EXPECT_EQ(Column(other, u"select cast(SUPDATE as varchar(10)) from PAYDATA order by PAYDATAID"),
            unchanged);
}

// The municipality table between the common database and the client's year database.
class CopyTownTableTest : public TableOperationTest {
 protected:
  static constexpr char16_t kCommonDir[] = u"C:\\ZEL\\Zu2015\\DB";

  // The base SetUp points FModule at the year database; FCommon then gets the common one, so a
  // test can fill both sides.
  void SetUp() override {
    TableOperationTest::SetUp();
    FCommonPath = fixtures::CreateCommonDatabase(kCommonDir);
    FCommon.SetDatabaseFullPath(FCommonPath);
    // CopyTownTable takes folders, so this is the folder of the year database and not the path of
    // its file.
    FYearDir = FDatabase.DataPath() + u"\\Trn";
  }

  void AddTown(ZOZConnectDataModule& module, Integer code, const String& name) {
    module.ADCommonConnection().ExecSQL(u"insert into TOWN values (" + IntToStr(code) + u", '" +
                                        name + u"')");
  }
  // Fresh modules, so that nothing read earlier is seen.
  std::vector<String> Towns(const String& database) {
    ZOZConnectDataModule module;
    module.SetDatabaseFullPath(database);
    // Sorted by code, so the expected lists do not depend on the order of insertion: 1100 comes
    // before 13101.
    return Column(module, u"select TOWNNAME from TOWN order by TOWNCD");
  }

  String FCommonPath;
  ZOZConnectDataModule FCommon;
  String FYearDir;
};

TEST_F(CopyTownTableTest, ModeZeroReplacesTheYearsTableByTheCommonOne) {
  AddTown(FCommon, 13101, u"千代田区");
  AddTown(FCommon, 1100, u"札幌市");
  // This town is only in the year's table and must be gone afterwards, since the copy replaces the
  // rows and does not merge them.
  AddTown(FModule, 99999, u"古い町");
  // The folder is given with a closing backslash here and without one in the other tests; both
  // forms must reach the same database.
  CopyTownTable(String(kCommonDir) + u"\\", FYearDir, 0);
  EXPECT_EQ(Towns(FDatabase.Path()), (std::vector<String>{u"札幌市", u"千代田区"}));
}

TEST_F(CopyTownTableTest, ModeOneReplacesTheCommonTableByTheYearsOne) {
  AddTown(FCommon, 13101, u"千代田区");
  AddTown(FModule, 27100, u"大阪市");
  CopyTownTable(kCommonDir, FYearDir, 1);
  EXPECT_EQ(Towns(FCommonPath), (std::vector<String>{u"大阪市"}));
}

TEST_F(CopyTownTableTest, ModeOneWithAnEmptyYearTableAndOtherModesChangeNothing) {
  AddTown(FCommon, 13101, u"千代田区");
  // The year's table is still empty. Copying it would wipe the common table, so mode 1 has to
  // leave that table alone.
  CopyTownTable(kCommonDir, FYearDir, 1);
  AddTown(FModule, 27100, u"大阪市");
  // Both tables now hold a different town, so a copy in either direction would be noticed.
  CopyTownTable(kCommonDir, FYearDir, 2);
  EXPECT_EQ(Towns(FCommonPath), (std::vector<String>{u"千代田区"}));
  EXPECT_EQ(Towns(FDatabase.Path()), (std::vector<String>{u"大阪市"}));
}

TEST_F(CopyTownTableTest, AFailedCopyLeavesTheDestinationAsItWas) {
  // The common table of this installation takes shorter names than the year's holds.
  FCommon.ADCommonConnection().ExecSQL(u"drop table TOWN");
  FCommon.ADCommonConnection().ExecSQL(
      u"create table TOWN (TOWNCD INTEGER NOT NULL PRIMARY KEY, TOWNNAME VARCHAR(4))");
  AddTown(FCommon, 13101, u"千代田区");
  AddTown(FModule, 1100, u"札幌市");
  // Six characters do not fit into the four of the common table, while the three of the town
  // before do.
  AddTown(FModule, 1101, u"札幌市中央区");
  EXPECT_THROW(CopyTownTable(kCommonDir, FYearDir, 1), EFDDBEngineException);
  // The old town is still there, so the removal of the former rows is undone together with the
  // rows already copied.
  EXPECT_EQ(Towns(FCommonPath), (std::vector<String>{u"千代田区"}));
}

}  // namespace

// The column tables on a small record of every kind of column: the round trip through a real
// row, NULLs reading as the defaults, a missing group taking no place, and the lookups.

#include "datamodel/Y40Columns.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/db/DatabaseError.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

// Runs a column table over a small record that has one column of each kind, against real database
// tables. ProbeColumns ties members to columns in row order, and reading and writing go through
// the row by position, so that order must match the create statements in SetUp. The tests write a
// filled record and read it back, read NULLs, leave out a column group, use a table that is too
// short, and look columns up. FPair[0] and FNotStored have no column and show what the column
// table leaves alone.
struct TProbe {
  TQvNum FNum;
  TQvNum FAmount;
  TssDate FDay;
  String FText;
  TBool FFlag = blFalse;
  TSex FSex = scInit;
  std::array<TQvNum, 2> FPair;
  bool FMark = false;
  String FNotStored;
};

using C = TY40Columns<TProbe>;

// P came with a later version, in the middle of the row.
const TY40ColumnTable<TProbe>& ProbeColumns() {
  // Built on the first call and shared afterwards, so the tests can compare addresses of its
  // columns. The 4 of T is its width in bytes, blTrue and scMale are what a NULL reads as, and the
  // 1 after P is its column group; the others belong to group 0.
  static const TY40ColumnTable<TProbe> table({
      C::Int<&TProbe::FNum>(u"N"),
      C::Curr<&TProbe::FAmount>(u"A"),
      C::Date<&TProbe::FDay>(u"D"),
      C::Text<&TProbe::FText>(u"T", 4),
      C::Flag<&TProbe::FFlag, blTrue>(u"F"),
      C::Code<&TProbe::FSex, scMale>(u"C"),
      C::Int<&TProbe::FPair, 1>(u"P", 1),
      C::Custom<&TProbe::FMark>(
          u"M", [](TProbe& r, const TField& f) { r.FMark = f.AsString() == u"Y"; },
          [](const TProbe& r, TField& f) { f.SetAsString(r.FMark ? u"Y" : u"N"); }),
  });
  return table;
}

// Passed as the guard to ReadAt and WriteAt, it tells them that the row has no column of group 1,
// which here means P.
bool BaseGroupOnly(Integer Group) { return Group == 0; }

class TY40ColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With only N and A, the row has no place for D at index 2.
    fixtures::ExecSql(FDatabase.Path(), u"create table PROBESHORT (N INTEGER, A NUMERIC(18,4))");
    for (const char16_t* table : {u"PROBE", u"PROBEOLD"}) {
      // The two tables differ only in P, which stands between C and M. M is therefore at index 7
      // in PROBE and at index 6 in PROBEOLD.
      const String p = String(table) == u"PROBE" ? u" P INTEGER," : u"";
      fixtures::ExecSql(FDatabase.Path(),
                        u"create table " + String(table) +
                            u" (N INTEGER, A NUMERIC(18,4), D DATE, T VARCHAR(4), F VARCHAR(1),"
                            u" C VARCHAR(1)," + p + u" M VARCHAR(1))");
    }
    FModule.SetDatabaseFullPath(FDatabase.Path());
  }

  // Each call reuses the module's one edit query, so it closes the result of the call before, and
  // a row being edited must be posted or cancelled first.
  TFDQuery& Open(const String& table) {
    TFDQuery& query = FModule.ADEdit();
    query.Close();
    query.SQL().SetText(u"select * from " + table + u" order by N");
    query.Open();
    return query;
  }

  fixtures::TTestDatabase FDatabase;
  ZOZConnectDataModule FModule;
};

// The values differ from those of a new record, so a member that is not carried over shows up. The
// text takes 2 + 1 = 3 bytes of the 4 allowed.
void Fill(TProbe& probe) {
  probe.FNum.SetAsInteger(7);
  probe.FAmount.SetAsCurrency(Currency::FromInteger(1234));
  probe.FDay.SetSeireki(2015, 3, 31);
  probe.FText = u"関a";
  probe.FFlag = blTrue;
  probe.FSex = scFemale;
  probe.FPair[1].SetAsInteger(42);
  probe.FMark = true;
}

// Compares only the members that have a column, so FPair[0] and FNotStored are left out.
void ExpectStoredEqual(const TProbe& a, const TProbe& b) {
  EXPECT_EQ(a.FNum.AsInteger(), b.FNum.AsInteger());
  EXPECT_EQ(a.FAmount.AsCurrency().Raw, b.FAmount.AsCurrency().Raw);
  EXPECT_EQ(a.FDay.SeirekiINT(), b.FDay.SeirekiINT());
  EXPECT_EQ(a.FText, b.FText);
  EXPECT_EQ(a.FFlag, b.FFlag);
  EXPECT_EQ(a.FSex, b.FSex);
  EXPECT_EQ(a.FPair[1].AsInteger(), b.FPair[1].AsInteger());
  EXPECT_EQ(a.FMark, b.FMark);
}

TEST_F(TY40ColumnsTest, EveryKindMakesTheRoundTripThroughARow) {
  TProbe written;
  Fill(written);
  TFDQuery& edit = Open(u"PROBE");
  edit.Append();
  // WriteAt only sets the fields; the row must be in insert or edit state before it and posted
  // after it.
  ProbeColumns().WriteAt(written, edit);
  edit.Post();
  // Reads the stored codes without the column table, so a mistake shared by its writer and reader
  // would still show: blTrue is "1", scFemale "2" and the mark "Y".
  EXPECT_EQ(fixtures::SelectText(FDatabase.Path(), u"select F || C || M from PROBE"),
            String(u"12Y"));

  TProbe read;
  ProbeColumns().ReadAt(read, Open(u"PROBE"), 0);
  ExpectStoredEqual(read, written);
  TProbe copied;
  copied.FNotStored = u"mine";
  ProbeColumns().Copy(copied, read);
  ExpectStoredEqual(copied, written);
  EXPECT_EQ(copied.FNotStored, u"mine");
}

TEST_F(TY40ColumnsTest, NullsReadAsNullNumbersEmptyValuesAndTheDefaults) {
  fixtures::ExecSql(FDatabase.Path(), u"insert into PROBE (N) values (NULL)");
  TProbe read;
  Fill(read);
  // Fill sets the flag to blTrue, which is also its default for NULL, so it is turned round to
  // prove that the read sets it.
  read.FFlag = blFalse;
  ProbeColumns().ReadAt(read, Open(u"PROBE"), 0);
  EXPECT_TRUE(read.FNum.IsNull());
  EXPECT_TRUE(read.FAmount.IsNull());
  EXPECT_TRUE(read.FDay.IsEmpty());
  EXPECT_EQ(read.FText, u"");
  EXPECT_EQ(read.FFlag, blTrue);
  EXPECT_EQ(read.FSex, scMale);
  EXPECT_TRUE(read.FPair[1].IsNull());
}

TEST_F(TY40ColumnsTest, AMissingGroupTakesNoPlaceAndKeepsItsMembers) {
  fixtures::ExecSql(FDatabase.Path(),
                    u"insert into PROBEOLD values (1, 2, '2015-01-01', 'x', '9', '0', 'Y')");
  struct TCase {
    const char* Table;
    bool Present;
  };
  for (const TCase& c : {TCase{"PROBE", true}, TCase{"PROBEOLD", false}}) {
    TFDQuery& query = Open(Utf8ToString(c.Table));
    // Both tables have a field at index 6, P in one and M in the other, so the mere presence of a
    // field there does not prove the group.
    EXPECT_EQ(ProbeColumns().IsGroupPresentAt(1, query, 0, query.FieldCount()), c.Present)
        << c.Table;
  }
  TProbe read;
  read.FPair[1].SetAsInteger(5);
  // With P skipped, M is read from index 6. If P kept its place, M would be looked for at index 7,
  // past the end of the row.
  ProbeColumns().ReadAt(read, Open(u"PROBEOLD"), 0, BaseGroupOnly);
  EXPECT_EQ(read.FPair[1].AsInteger(), 5);
  EXPECT_TRUE(read.FMark);
  // A stored '0' reads as scInit; the default scMale is not used for it.
  EXPECT_EQ(read.FSex, scInit);
}

// A table that lacks columns of every version is refused with the table and the first column
// that the row has no place for.
TEST_F(TY40ColumnsTest, ARowShorterThanTheTableNamesTheTableAndTheMissingColumn) {
  fixtures::ExecSql(FDatabase.Path(), u"insert into PROBESHORT values (1, 2)");
  const String message = u"Field D (index 2) is out of range (2 fields of PROBESHORT)";
  TProbe probe;
  try {
    ProbeColumns().ReadAt(probe, Open(u"PROBESHORT"), 0, BaseGroupOnly);
    ADD_FAILURE() << "the read found every column";
  } catch (const EFieldNotFound& e) {
    EXPECT_EQ(e.Message(), message);
  }
  TFDQuery& edit = Open(u"PROBESHORT");
  edit.Edit();
  try {
    ProbeColumns().WriteAt(probe, edit, BaseGroupOnly);
    ADD_FAILURE() << "the write found every column";
  } catch (const EFieldNotFound& e) {
    EXPECT_EQ(e.Message(), message);
  }
  // The failed write leaves the query in edit state, so the change is dropped without being
  // posted.
  edit.Cancel();
}

TEST(TY40ColumnTableTest, FindsColumnsByMemberAndNameAndChecksWidths) {
  const TY40ColumnTable<TProbe>& table = ProbeColumns();
  TProbe probe;
  ASSERT_NE(table.ColumnOf(probe, &probe.FText), nullptr);
  EXPECT_EQ(table.ColumnOf(probe, &probe.FText)->Bytes, 4);
  // Columns are found by the address of the member, and for an array by that of the element: P
  // belongs to FPair[1] alone.
  EXPECT_EQ(table.ColumnOf(probe, &probe.FPair[1])->Name, u"P");
  EXPECT_EQ(table.ColumnOf(probe, &probe.FPair[0]), nullptr);
  EXPECT_EQ(table.ColumnOf(probe, &probe.FNotStored), nullptr);
  // The search by name ignores case and returns the table's own column, here the eighth.
  EXPECT_EQ(table.Find(u"m"), &table[7]);
  EXPECT_EQ(table.Find(u"X"), nullptr);
  EXPECT_FALSE(table.IsGuarded(table[0]));
  EXPECT_TRUE(table.IsGuarded(table[6]));
  // Two full-width characters fill the 4 bytes exactly; the extra letter makes 5 and raises.
  EXPECT_TRUE(table.CheckWidth(table[3], u"関関"));
  EXPECT_THROW(table.CheckWidth(table[3], u"関関a"), ESizeError);

  TProbe source;
  Fill(source);
  // Only P is in group 1, so the 42 arrives while the 7 in the source's FNum does not.
  table.CopyGroup(probe, source, 1);
  EXPECT_EQ(probe.FPair[1].AsInteger(), 42);
  EXPECT_TRUE(probe.FNum.IsNull());
}

}  // namespace

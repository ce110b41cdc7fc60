// The six summary tables through their records and controllers, on a year database with the
// summary tables added.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40AssenSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40HoshuSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40ReSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SiyoSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumTables.h"
#include "BUILD/SOURCE/DBCLASS/Y40YuzuSum.h"
#include "foundation/QvNum.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// Gives the day in the same text form as a LASTUPDATE read back, so a stamp made by a write can be
// compared directly.
String Today() { return FormatDateTime(u"yyyy/mm/dd", Date()); }

// The fixture's base supplies kanyo, db and the SQL helpers; the script named here adds the
// summary tables that every test below relies on.
class SumTest : public TRecordTableTest {
 protected:
  SumTest() : TRecordTableTest("Y40SUM.sql") {}

  // A row of SASUM with a person count in SAJININ_1 and a kind code (or NULL).
  void SaRow(Integer id, const String& calcDiv, Integer jinin = 5) {
    // calcDiv is spliced in as an SQL literal, so a caller brings the quotes itself: u"'0'" for a
    // code, u"NULL" for none. The fixed old date lets a test tell whether a later write stamped
    // the row.
    Exec(u"insert into SASUM (ID, SAJININ_1, SAGOUKEICALCDIV, LASTUPDATE) values (" + IntToStr(id) +
         u", " + IntToStr(jinin) + u", " + calcDiv + u", '2015-01-01')");
  }
  // Reads the ids over a connection of its own, so a test sees the stored rows and not a
  // controller's loaded list. The order by makes the result comparable with a literal vector.
  std::vector<Integer> Ids(const String& table) {
    std::vector<Integer> ids;
    TFDConnection connection;
    fixtures::PointConnection(connection, db.Path());
    TFDQuery query;
    query.SetConnection(&connection);
    for (query.Open(u"select ID from " + table + u" order by ID"); !query.Eof(); query.Next()) {
      ids.push_back(query.Fields(0).AsInteger());
    }
    return ids;
  }
};

// A distinct value for every cell: the cell's place in its table, as an integer or an amount
// with four decimals as its item wants.
TQvNum CellValue(const TY40SumItem& item, Integer place) {
  // Place 3 becomes the integer 3, or the raw amount 31234, which is 3.1234. The digits after the
  // point show up any rounding on the way to the table and back.
  return item.IsCurrency ? CurrRaw(place * 10000 + 1234) : Int(place);
}

Integer LinesOf(const TY40SumItem& item) { return item.Lines == 0 ? 1 : item.Lines; }

// Every cell set, written, and read back by a second controller; and every column as the
// table holds it.
template <class TCtrl, class TRecord>
void ExpectRoundTrip(TKanyo& kanyo) {
  TCtrl writer(&kanyo);
  TRecord record(&kanyo);
  const TY40SumLayout& layout = record.Layout();
  // Counting starts at 1, so no cell is given zero, which could pass for a value that was never
  // stored.
  Integer place = 1;
  for (Integer k = 0; k < static_cast<Integer>(layout.Items.size()); ++k) {
    for (Integer i = 0; i < LinesOf(layout.Items[k]); ++i) {
      for (Integer j = 0; j < 3; ++j) record.SetCell(k, i, j, CellValue(layout.Items[k], place++));
    }
  }
  record.SetSummary(u"一行目\r\n二行目");
  record.SetETaxShinkokuDiv(etsSame);
  record.SetGoukeiCalcDiv(gcdMarge);
  writer.Write(&record);
  // The record is given no id before the write: Write issues one and puts it into the record, 1
  // for the first row of an empty table.
  ASSERT_EQ(record.Id().AsInteger(), 1) << StringToUtf8(layout.Table);

  // A second controller has to load the row from the table, so the checks do not merely see the
  // writer's copy.
  TCtrl reader(&kanyo);
  const TRecord* read = reader.IdFind(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->WriteMode(), wmUpdate);
  EXPECT_FALSE(read->IsAlt());
  // The count restarts and the loops run in the same order as the filling ones, so each cell is
  // matched with the value it was given. Changing one nesting means changing the other.
  place = 1;
  for (Integer k = 0; k < static_cast<Integer>(layout.Items.size()); ++k) {
    for (Integer i = 0; i < LinesOf(layout.Items[k]); ++i) {
      for (Integer j = 0; j < 3; ++j, ++place) {
        const TQvNum expected = CellValue(layout.Items[k], place);
        const TQvNum* cell = read->Cell(k, i, j);
        ASSERT_NE(cell, nullptr);
        ASSERT_FALSE(cell->IsNull()) << StringToUtf8(layout.Items[k].Name) << " " << i << " " << j;
        EXPECT_EQ(cell->Kind(), expected.Kind());
        // The kind decides which accessor can be compared: amounts through AsCurrency, the rest
        // through AsInteger.
        const bool same = expected.Kind() == pnkCurr ? cell->AsCurrency() == expected.AsCurrency()
                                                     : cell->AsInteger() == expected.AsInteger();
        EXPECT_TRUE(same) << StringToUtf8(layout.Items[k].Name) << " " << i << " " << j;
      }
    }
  }
  EXPECT_EQ(read->Summary(), u"一行目\r\n二行目");
  EXPECT_EQ(read->ETaxShinkokuDiv(), etsSame);
  EXPECT_EQ(read->GoukeiCalcDiv(), gcdMarge);
  // The test sets no date, so today's date here can only come from the write.
  EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd", read->LastUpDate().DateTime()), Today());
}

// What each table is expected to hold, stated apart from its layout: the width of its text and
// the client mark that a change of the text sets. A table of the list without a row here does
// not compile.
template <Integer TBytes, TListCalcDiv (TKanyo::*TMark)() const>
struct TExpectedOf {
  static constexpr Integer Bytes = TBytes;
  // A pointer to a const member function of TKanyo, called as (kanyo.*Mark)(), so one typed test
  // can read the mark belonging to its own table.
  static constexpr auto Mark = TMark;
};
template <class TRecord>
struct TExpected;
template <> struct TExpected<TSaSum> : TExpectedOf<180, &TKanyo::IsChangeSaSum> {};
template <> struct TExpected<TReSum> : TExpectedOf<120, &TKanyo::IsChangeReSum> {};
template <> struct TExpected<THoshuSum> : TExpectedOf<120, &TKanyo::IsChangeHoshuSum> {};
template <> struct TExpected<TSiyoSum> : TExpectedOf<120, &TKanyo::IsChangeSiyoSum> {};
template <> struct TExpected<TYuzuSum> : TExpectedOf<120, &TKanyo::IsChangeYuzuSum> {};
template <> struct TExpected<TAssenSum> : TExpectedOf<120, &TKanyo::IsChangeAsenSum> {};

// Unpacks the family's table list into the type list googletest wants. A table added to that list
// is therefore run through every SumTableTest case without a change here.
template <class TList>
struct TTestTypesOf;
template <class... TTables>
struct TTestTypesOf<TY40SumTableList<TTables...>> {
  using Types = ::testing::Types<TTables...>;
};

// Each table of the family's list.
template <class TTable>
class SumTableTest : public SumTest {};

using SumTables = TTestTypesOf<TY40SumTables>::Types;
TYPED_TEST_SUITE(SumTableTest, SumTables, TRecordClassName);

TYPED_TEST(SumTableTest, EveryColumnRoundTrips) {
  // The this-> is required: the fixture is a base that depends on the type parameter, so a bare
  // kanyo would not be looked up in it.
  ExpectRoundTrip<typename TypeParam::Ctrl, typename TypeParam::Record>(this->kanyo);
}

TEST_F(SumTest, NamedCellsLandInTheirColumns) {
  TSaSum sa(&kanyo);
  sa.SetSaGensen(1, 2, Yen(222));
  sa.SetSaGensen(2, 2, Yen(333));
  sa.SetSaTaxYuyo(1, Yen(44));
  TSaSumDBCtrl(&kanyo).Write(&sa);
  THoshuSum ho(&kanyo);
  ho.SetHoJininKojin(9, 2, Int(10));
  ho.SetCnt1011(1, 2, Int(12));
  THoshuSumDBCtrl(&kanyo).Write(&ho);
  TAssenSum ba(&kanyo);
  ba.SetBaPayTei(1, Yen(77));
  TAssenSumDBCtrl(&kanyo).Write(&ba);

  const struct {
    const char16_t* Sql;
    const char16_t* Value;
  } cases[] = {
      {u"select SAGENSENREV_2 from SASUM", u"222"},
      {u"select SAGENSEN_REV3 from SASUM", u"333"},
      {u"select SATAXYUYO_CALC from SASUM", u"44"},
      {u"select HOJININKOJIN_REV10 from HOSHUSUM", u"10"},
      {u"select CNT1011_REV2 from HOSHUSUM", u"12"},
      {u"select BAPAYTEI_CALC from ASSENSUM", u"77"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringToUtf8(Select(c.Sql)), StringToUtf8(c.Value)) << StringToUtf8(c.Sql);
  }
}

// An index outside the grid is not an error: getters return nullptr and setters do nothing. The
// limits differ by item: three lines for SaJinin, two for ReJinin and Cnt1011, ten for
// HoJininKojin, and no line index for BaJinin.
TEST_F(SumTest, IndicesOutsideAGridGiveNothingAndChangeNothing) {
  TSaSum sa(&kanyo);
  TReSum re(&kanyo);
  THoshuSum ho(&kanyo);
  TAssenSum ba(&kanyo);
  EXPECT_EQ(sa.SaJinin(3, 0), nullptr);
  EXPECT_EQ(sa.SaJinin(0, 3), nullptr);
  EXPECT_EQ(sa.SaJinin(-1, 0), nullptr);
  EXPECT_EQ(re.ReJinin(2, 0), nullptr);
  EXPECT_EQ(ho.HoJininKojin(10, 0), nullptr);
  EXPECT_EQ(ho.Cnt1011(2, 0), nullptr);
  EXPECT_EQ(ba.BaJinin(3), nullptr);
  // The far corner of the ten-line grid is still inside, which pins the limit from the other side.
  EXPECT_NE(ho.HoJininKojin(9, 2), nullptr);
  sa.SetSaJinin(3, 0, Int(1));
  re.SetRePay(0, 3, Yen(1));
  ho.SetCnt1011(2, 0, Int(1));
  ba.SetBaJinin(3, Int(1));
  ba.SetBaJinin(-1, Int(1));
  for (const TY40SumRecord* record : std::vector<const TY40SumRecord*>{&sa, &re, &ho, &ba}) {
    EXPECT_FALSE(record->IsAlt()) << StringToUtf8(record->Layout().Table);
  }
}

// A record class whose accessors name items its layout lacks.
class TMisnamedSum : public TY40SumRecord {
 public:
  // Borrows the real SASUM layout, so only the item names used by the accessors below are wrong.
  explicit TMisnamedSum(TKanyo* Kanyo) : TY40SumRecord(SaSumLayout(), Kanyo) {}
  Y40_SUM_GRID(SaPai, u"SAPAI")
  Y40_SUM_CELLS(SaTax, u"SATAX")
};

// Unlike a bad index, a bad item name throws. It does so when the accessor is called; constructing
// the record succeeds. The indices used are all 0, so the name alone is the cause.
TEST_F(SumTest, AnAccessorOfAnItemTheLayoutLacksFails) {
  TMisnamedSum record(&kanyo);
  EXPECT_THROW(record.SaPai(0, 0), EAssertionFailed);
  EXPECT_THROW(record.SetSaPai(0, 0, Int(1)), EAssertionFailed);
  EXPECT_THROW(record.SaTax(0), EAssertionFailed);
  EXPECT_THROW(record.SetSaTax(0, Yen(1)), EAssertionFailed);
  EXPECT_FALSE(record.IsAlt());
}

TYPED_TEST(SumTableTest, TheTextIsCheckedInBytesAndItsChangeMarksTheClient) {
  using Expected = TExpected<typename TypeParam::Record>;
  TKanyo& kanyo = this->kanyo;
  typename TypeParam::Record record(&kanyo);
  // Full-width characters count two bytes; the line breaks are not counted.
  const String fits = String(static_cast<std::size_t>(Expected::Bytes / 2 - 1), u'全') + u"\r\nab\r\n";
  // For a width of 120, fits holds 59 full-width characters (118 bytes) plus "ab", exactly 120;
  // the added "c" makes 121. The refused text must leave both the record and the client's mark
  // untouched.
  EXPECT_THROW(record.SetSummary(fits + u"c"), ESizeError);
  EXPECT_FALSE(record.IsAlt());
  EXPECT_EQ((kanyo.*Expected::Mark)(), lcInit);
  record.SetSummary(fits);
  // The line breaks are left out of the count but kept in the stored text.
  EXPECT_EQ(record.Summary(), fits);
  EXPECT_TRUE(record.IsAlt());
  EXPECT_EQ((kanyo.*Expected::Mark)(), lcNeedCalc);
}

TEST_F(SumTest, AnUnchangedTextLeavesTheClientsMark) {
  TSaSum same(&kanyo);
  // Starting from lcDone makes a wrongly set lcNeedCalc visible.
  kanyo.SetIsChangeSaSum(lcDone);
  same.SetSaSummary(u"");
  EXPECT_FALSE(same.IsAlt());
  EXPECT_EQ(kanyo.IsChangeSaSum(), lcDone);
}

TEST_F(SumTest, AssignCopiesEveryMemberAndOntoItselfKeepsThem) {
  TYuzuSum source(&kanyo);
  source.SetYuPayTei(2, Yen(9));
  source.SetYuSummary(u"memo");
  source.SetYuGoukeiCalcDiv(gcdReSendTeisei);
  TYuzuSum copy(&kanyo);
  copy.Assign(&source);
  EXPECT_EQ(copy.YuPayTei(2)->AsCurrency(), Currency::FromInteger(9));
  EXPECT_EQ(copy.YuSummary(), u"memo");
  EXPECT_EQ(copy.YuGoukeiCalcDiv(), gcdReSendTeisei);
  // The altered flag travels with the copy; Assign does not raise it by itself. A copy of a
  // freshly loaded record stays unaltered, which AnUnchangedOrVanishedRecordWritesNothing depends
  // on.
  EXPECT_TRUE(copy.IsAlt());
  // Guards against an Assign that clears its target before copying, which would lose the values
  // when source and target are the same record.
  copy.Assign(&copy);
  EXPECT_EQ(copy.YuPayTei(2)->AsCurrency(), Currency::FromInteger(9));
  EXPECT_EQ(copy.YuSummary(), u"memo");
}

TEST_F(SumTest, IdsStartAtOneAndADeletedTopIdIsIssuedAgain) {
  TSiyoSumDBCtrl ctrl(&kanyo);
  for (int n = 0; n < 3; ++n) {
    TSiyoSum record(&kanyo);
    // Nothing was set on the record, yet a row is written: a new record in append mode is saved
    // even when unaltered, whereas an unaltered one in update mode is skipped.
    ctrl.Write(&record);
  }
  EXPECT_EQ(Ids(u"SIYOSUM"), (std::vector<Integer>{1, 2, 3}));
  ctrl.Delete(ctrl.IdFind(3));
  TSiyoSum again(&kanyo);
  TSiyoSumDBCtrl(&kanyo).Write(&again);
  // With rows 1 and 2 left, the next id is 3 again. An id kept after its row was deleted can
  // therefore come to name a different row.
  EXPECT_EQ(again.Id().AsInteger(), 3);
}

// Both controllers exist before either writes, so the second must take account of the first one's
// new row when it issues its id.
TEST_F(SumTest, TwoControllersAppendingToOneTableNeverShareAnId) {
  TReSumDBCtrl first(&kanyo);
  TReSumDBCtrl second(&kanyo);
  TReSum a(&kanyo);
  TReSum b(&kanyo);
  first.Write(&a);
  second.Write(&b);
  EXPECT_EQ(Ids(u"RESUM"), (std::vector<Integer>{1, 2}));
}

TEST_F(SumTest, WritingTheControllersOwnRecordUpdatesItsRow) {
  SaRow(1, u"'0'");
  TSaSumDBCtrl ctrl(&kanyo);
  // This pointer is to a record in the controller's own list, so Write is handed something it
  // already holds and not a caller's copy.
  TSaSum* own = ctrl.List(0);
  ASSERT_NE(own, nullptr);
  own->SetSaJinin(0, 0, Int(8));
  ctrl.Write(own);
  EXPECT_EQ(Select(u"select SAJININ_1 from SASUM where ID = 1"), u"8");
  EXPECT_EQ(Select(u"select LASTUPDATE from SASUM where ID = 1"), Today());
  // Fetched through List again, to check what the controller hands out after the write and not the
  // earlier pointer.
  EXPECT_EQ(ctrl.List(0)->SaJinin(0, 0)->AsInteger(), 8);
}

TEST_F(SumTest, AnUnchangedOrVanishedRecordWritesNothing) {
  SaRow(1, u"'0'");
  TSaSumDBCtrl ctrl(&kanyo);
  TSaSum kept(&kanyo);
  kept.Assign(ctrl.IdFind(1));
  ctrl.Write(&kept);
  // The date from SaRow is still there, so the write was skipped altogether and did not just store
  // equal values.
  EXPECT_EQ(Select(u"select LASTUPDATE from SASUM where ID = 1"), u"2015/01/01");
  EXPECT_EQ(kept.WriteMode(), wmUpdate);

  kept.SetSaJinin(0, 0, Int(6));
  // The row is removed behind the controller's back, so the update finds nothing to change. It
  // neither throws nor inserts the row anew, and the altered flag is cleared all the same; a false
  // IsAlt is no proof that a row was stored.
  Exec(u"delete from SASUM");
  ctrl.Write(&kept);
  EXPECT_EQ(Rows(u"SASUM"), 0);
  EXPECT_FALSE(kept.IsAlt());
}

// Item 0 of the SASUM layout takes integers and item 2 takes amounts; each is given the other
// kind. SetCell accepts the value and the check comes at Write. A failed save leaves the record in
// append mode and no row behind.
TEST_F(SumTest, ACellOfTheOtherKindFailsTheSave) {
  const struct {
    Integer Item;
    TQvNum Value;
  } cases[] = {{0, Yen(1)}, {2, Int(1)}};
  for (const auto& c : cases) {
    TSaSumDBCtrl ctrl(&kanyo);
    TSaSum record(&kanyo);
    record.SetCell(c.Item, 0, 0, c.Value);
    EXPECT_THROW(ctrl.Write(&record), EDataInvalid) << c.Item;
    EXPECT_EQ(record.WriteMode(), wmAppend);
  }
  EXPECT_EQ(Rows(u"SASUM"), 0);
}

TEST_F(SumTest, DeleteMarksTheClientWhetherOrNotARowWent) {
  SaRow(1, u"'0'");
  TAssenSumDBCtrl assen(&kanyo);
  TAssenSum missing(&kanyo);
  // ASSENSUM has no row 4, yet the delete still asks for a recalculation.
  missing.SetId(Int(4));
  assen.Delete(&missing);
  EXPECT_EQ(kanyo.IsChangeAsenSum(), lcNeedCalc);

  TSaSumDBCtrl sa(&kanyo);
  sa.Delete(sa.IdFind(1));
  EXPECT_EQ(Rows(u"SASUM"), 0);
  EXPECT_EQ(kanyo.IsChangeSaSum(), lcNeedCalc);
  // A record that was never written has no id, and deleting it leaves the mark alone. The mark is
  // put back to lcDone first, since the delete before it had set lcNeedCalc.
  TSaSum unwritten(&kanyo);
  kanyo.SetIsChangeSaSum(lcDone);
  sa.Delete(&unwritten);
  EXPECT_EQ(kanyo.IsChangeSaSum(), lcDone);
}

TEST_F(SumTest, TheReSendDeleteKeepsTheOtherKinds) {
  const std::vector<String> codes{u"'0'", u"'1'", u"'2'", u"'3'", u"'4'", u"'5'", u"NULL", u"'x'"};
  // Ids follow the list from 1, so codes '1' to '4' are rows 2 to 5, and those go. Rows 7 (NULL)
  // and 8 (an unlisted code) stay: the delete must pick out the re-send codes and not remove
  // whatever is neither '0' nor '5'.
  for (std::size_t i = 0; i < codes.size(); ++i) SaRow(static_cast<Integer>(i + 1), codes[i]);
  TSaSumDBCtrl(&kanyo).DeleteReSendRecord();
  EXPECT_EQ(Ids(u"SASUM"), (std::vector<Integer>{1, 6, 7, 8}));
}

TEST_F(SumTest, TheRollOverDeletesTheReSendRowsInEveryMode) {
  const struct {
    TNextType Mode;
    std::vector<Integer> Left;
  } cases[] = {{ntNone, {1, 7}}, {ntDel, {}}, {ntMoji, {1, 7}}};
  for (const auto& c : cases) {
    // Every mode starts from the same three rows. Row 3, with code '2', goes in each of them;
    // ntDel takes the other two as well.
    Exec(u"delete from SASUM");
    SaRow(1, u"'0'");
    SaRow(3, u"'2'");
    SaRow(7, u"'5'");
    TSaSumDBCtrl(&kanyo).ExecNextYear(c.Mode);
    EXPECT_EQ(Ids(u"SASUM"), c.Left) << c.Mode;
  }
}

TEST_F(SumTest, TheTextRollOverEmptiesTheLastRowAndDatesEveryRow) {
  SaRow(1, u"'0'", 5);
  SaRow(7, u"'5'", 9);
  // Row 7, the one with the highest id, gets a value in each sort of column, so that what the
  // roll-over clears, resets and keeps can be told apart.
  Exec(
      u"update SASUM set SAPAY_REV3 = 12.5, SASUMMARY = '残す', SAETAXSHINKOKUDIV = 'c' where ID = "
      u"7");
  TSaSumDBCtrl(&kanyo).ExecNextYear(ntMoji);
  // In the last row the cells become NULL and not zero, both codes are reset ('c' to 'a', '5' to
  // '0') and the text stays. Row 1 keeps its count of 5 and only gets the new date.
  const struct {
    const char16_t* Sql;
    String Value;
  } cases[] = {
      {u"select SAJININ_1 from SASUM where ID = 1", u"5"},
      {u"select SAJININ_1 from SASUM where ID = 7", u"NULL"},
      {u"select SAPAY_REV3 from SASUM where ID = 7", u"NULL"},
      {u"select SASUMMARY from SASUM where ID = 7", u"残す"},
      {u"select SAETAXSHINKOKUDIV from SASUM where ID = 7", u"a"},
      {u"select SAGOUKEICALCDIV from SASUM where ID = 7", u"0"},
      {u"select SAGOUKEICALCDIV from SASUM where ID = 1", u"0"},
      {u"select LASTUPDATE from SASUM where ID = 1", Today()},
      {u"select LASTUPDATE from SASUM where ID = 7", Today()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringToUtf8(Select(c.Sql)), StringToUtf8(c.Value)) << StringToUtf8(c.Sql);
  }
  EXPECT_EQ(kanyo.IsChangeSaSum(), lcNeedCalc);
}

TEST_F(SumTest, TheTextRollOverOfAnEmptyTableChangesNothing) {
  // The only row is a re-send row, which is deleted first, so no last row remains to be emptied.
  // The client's mark stays at lcInit, so removing re-send rows this way does not set it either.
  SaRow(2, u"'1'");
  TSaSumDBCtrl(&kanyo).ExecNextYear(ntMoji);
  EXPECT_EQ(Rows(u"SASUM"), 0);
  EXPECT_EQ(kanyo.IsChangeSaSum(), lcInit);
}

TEST_F(SumTest, NullEmptyAndUnlistedCodesReadAsTheDefaults) {
  const struct {
    const char16_t* ETax;
    const char16_t* CalcDiv;
  } cases[] = {{u"NULL", u"NULL"}, {u"''", u"''"}, {u"'z'", u"'x'"}};
  Integer id = 0;
  for (const auto& c : cases) {
    ++id;
    // The cell columns are left out of the insert and so are NULL in each row.
    Exec(u"insert into YUZUSUM (ID, YUETAXSHINKOKUDIV, YUGOUKEICALCDIV) values (" +
         IntToStr(id) + u", " + c.ETax + u", " + c.CalcDiv + u")");
    TYuzuSumDBCtrl ctrl(&kanyo);
    const TYuzuSum* read = ctrl.IdFind(id);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->YuETaxShinkokuDiv(), etsInit) << StringToUtf8(c.ETax);
    EXPECT_EQ(read->YuGoukeiCalcDiv(), gcdInit) << StringToUtf8(c.CalcDiv);
    // An empty column gives a cell that exists and is null, unlike the nullptr returned for an
    // index outside the grid.
    EXPECT_TRUE(read->YuJinin(0)->IsNull());
  }
}

TEST_F(SumTest, ListOrderAndTheRowOfAKind) {
  SaRow(1, u"'0'");
  SaRow(2, u"'5'");
  SaRow(3, u"'5'");
  // Row 3 becomes older than row 2, so that id order and date order disagree.
  Exec(u"update SASUM set LASTUPDATE = '2014-01-01' where ID = 3");
  TSaSumDBCtrl ctrl(&kanyo);
  EXPECT_EQ(ctrl.Count(), 3);
  EXPECT_EQ(ctrl.List(-1), nullptr);
  EXPECT_EQ(ctrl.List(3), nullptr);
  // Rows 2 and 3 both have code '5'. CalcDivFind returns the first match in the current sort
  // order: row 2 by id, then row 3 once the order is by date.
  EXPECT_EQ(ctrl.CalcDivFind(gcdMarge)->Id().AsInteger(), 2);
  EXPECT_EQ(ctrl.CalcDivFind(gcdReSendMukou), nullptr);
  ctrl.SetSortOrder(doLastUpdate);
  EXPECT_EQ(ctrl.List(0)->Id().AsInteger(), 3);
  EXPECT_EQ(ctrl.CalcDivFind(gcdMarge)->Id().AsInteger(), 3);
  EXPECT_FALSE(ctrl.IsIdExist(9));
  EXPECT_EQ(ctrl.IdFind(9), nullptr);
}

TEST_F(SumTest, EachTableHasItsOwnChangeCounter) {
  THoshuSumDBCtrl hoshu(&kanyo);
  TSiyoSumDBCtrl siyo(&kanyo);
  // These first counts load both lists while the tables are empty. The rows then inserted by plain
  // SQL go past the controllers, so they move no counter.
  EXPECT_EQ(hoshu.Count(), 0);
  EXPECT_EQ(siyo.Count(), 0);
  Exec(u"insert into HOSHUSUM (ID) values (1)");
  Exec(u"insert into SIYOSUM (ID) values (1)");
  THoshuSumDBCtrl(&kanyo).Delete(nullptr);
  THoshuSum gone(&kanyo);
  gone.SetId(Int(5));
  // Deleting an id that has no row still moves the HOSHUSUM counter, which makes the other
  // controller of that table load again.
  THoshuSumDBCtrl(&kanyo).Delete(&gone);
  EXPECT_EQ(hoshu.Count(), 1);
  // SIYOSUM holds a row by now, but its own counter has not moved, so the loaded list still
  // answers 0. A shared counter would give 1 here.
  EXPECT_EQ(siyo.Count(), 0);
}

}  // namespace

// The three real-estate payment tables through their records and controllers, on a year
// database with the tables added: every column read and written, the record groups grown,
// shrunk and restored, the setters' marks and the table-wide statements.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40ArrayEx.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoAsen.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoSiyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoYuzu.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "foundation/QvNum.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// Each of these three structs pairs a record with its controller, so that one template argument
// picks a whole table for the helpers and typed tests below.
struct SiyoCase {
  using Record = TFudoSiyo;
  using Ctrl = TFudoSiyoDBCtrl;
};
struct YuzuCase {
  using Record = TFudoYuzu;
  using Ctrl = TFudoYuzuDBCtrl;
};
struct AsenCase {
  using Record = TFudoAsen;
  using Ctrl = TFudoAsenDBCtrl;
};

// The base class is handed the script of the three tables; the client and the database used below
// come from it as well.
class FudoTest : public TRecordTableTest {
 public:
  FudoTest() : TRecordTableTest("Y40FUDO.sql") {}

  // Every column of the row of that id as text (NULL as "NULL").
  std::map<String, String> Row(const String& table, Integer id) {
    // Reads over a connection of its own, so the answer is what the table holds and not what a
    // controller still keeps in a record.
    TFDConnection connection;
    fixtures::PointConnection(connection, db.Path());
    TFDQuery query;
    query.SetConnection(&connection);
    query.Open(u"select * from " + table + u" where ID = " + IntToStr(id));
    std::map<String, String> row;
    for (Integer i = 0; i < query.FieldCount(); ++i) {
      row[query.Fields(i).FieldName()] = fixtures::FieldText(query.Fields(i));
    }
    return row;
  }
};

// A distinct value of the column at place, as an SQL literal that fits its column.
template <class TRecord>
String Literal(const TY40Column<TRecord>& column, Integer place, Integer id) {
  // PARENTID equal to ID, together with PAGEINDEX 0 below, makes the row the first page of its own
  // group, the form that WriteFirstPage checks further down.
  if (column.Name == u"ID" || column.Name == u"PARENTID") return IntToStr(id);
  if (column.Name == u"PAGEINDEX") return u"0";
  // The line break inside the value shows whether a multi-line text survives reading and writing.
  // The place number keeps it distinct from other columns.
  if (column.Name == u"SUMMARY") return u"'一行目\r\n二行目" + IntToStr(place) + u"'";
  if (column.Name == u"ETAXSHINKOKUDIV") return u"'c'";
  if (column.Name == u"FIRSTSENDMARGEDIV") return u"'2'";
  switch (column.Kind) {
    case ckInt:
      return IntToStr(place);
    case ckCurr:
      return IntToStr(place) + u".1234";
    case ckDate:
      // The remainders keep the date valid: months run from 1 to 12 and days from 1 to 28, so even
      // February fits. Place 30 gives month 30 % 12 + 1 = 7 and day 30 % 28 + 1 = 3, hence
      // '2015-7-3'.
      return u"'2015-" + IntToStr(place % 12 + 1) + u"-" + IntToStr(place % 28 + 1) + u"'";
    case ckFlag:
      return u"'9'";
    case ckCode:
      return u"'2'";
    case ckText: {
      // Full-width characters up to the width: each counts two bytes.
      String text = IntToStr(place);
      // Fills the column as far as whole two-byte characters go. With place 12 and a width of 10,
      // the two digits leave room for four characters, 2 + 4 * 2 = 10 bytes; with a width of 9
      // only three fit and one byte stays free.
      for (Integer bytes = static_cast<Integer>(text.size()); bytes + 2 <= column.Bytes;
           bytes += 2) {
        // Padding goes in front, so the digits that make the value distinct stay at the end.
        text.insert(0, u"全");
      }
      return u"'" + text + u"'";
    }
    default:
      return u"NULL";
  }
}

// A row with a distinct value in every column is read by one controller and written back whole
// by another: every column comes back as it was (LASTUPDATE takes the time of the write).
template <class Case>
void ExpectEveryColumnRoundTrips(FudoTest& test, TKanyo& kanyo, const String& table) {
  constexpr Integer id = 7;
  String names;
  String values;
  Integer place = 1;
  for (const auto& column : Case::Record::Columns().Columns()) {
    names += (names.empty() ? u"" : u", ") + column.Name;
    values += (values.empty() ? u"" : u", ") + Literal(column, place++, id);
  }
  fixtures::ExecSql(test.db.Path(),
                    u"insert into " + table + u" (" + names + u") values (" + values + u")");
  std::map<String, String> before = test.Row(table, id);

  typename Case::Ctrl reader(&kanyo);
  typename Case::Record* page = reader.IdFind(id);
  // A failed ASSERT_NE leaves only this helper, so the calls for the other tables still run.
  ASSERT_NE(page, nullptr) << StringToUtf8(table);
  // Setting another Zip and then the old one leaves the content as it was read but marks the
  // record as altered, so the write has a reason to happen. The old value is copied first because
  // the first setter call replaces the member.
  const String zip = page->Zip();
  page->SetZip(u"1");
  page->SetZip(zip);
  // The record still belongs to reader, which must live until this write is done; the writing
  // controller is a temporary that has never listed the row.
  typename Case::Ctrl(&kanyo).Write(page);

  std::map<String, String> after = test.Row(table, id);
  before.erase(u"LASTUPDATE");
  after.erase(u"LASTUPDATE");
  // Row selects every column the table has, so this count catches a table column that the record's
  // column list lacks. The one taken off is LASTUPDATE, erased above.
  EXPECT_EQ(before.size(), Case::Record::Columns().Columns().size() - 1);
  for (const auto& [name, text] : before) {
    // A column absent from the second reading would come out of after[name] as an empty text and
    // so show up as a difference.
    EXPECT_EQ(StringToUtf8(after[name]), StringToUtf8(text))
        << StringToUtf8(table) << "." << StringToUtf8(name);
  }
}

TEST_F(FudoTest, EveryColumnOfEveryTableRoundTrips) {
  ExpectEveryColumnRoundTrips<SiyoCase>(*this, kanyo, u"FUDOSIYO");
  ExpectEveryColumnRoundTrips<YuzuCase>(*this, kanyo, u"FUDOYUZU");
  ExpectEveryColumnRoundTrips<AsenCase>(*this, kanyo, u"FUDOASEN");
}

// ---- Record groups, the same way in every table

template <class Case>
class FudoGroupTest : public FudoTest {
 protected:
  using Record = typename Case::Record;
  using Ctrl = typename Case::Ctrl;

  // The record is made only to ask for its layout. Its constructor wants a client that is not
  // const, while this method is const, hence the cast.
  String Table() const { return Record(const_cast<TKanyo*>(&kanyo)).Layout().Table; }
  // Works for the first page too, because that page carries its own id as PARENTID.
  String Group(Integer id) { return u"PARENTID = " + IntToStr(id); }
  // A first page with its header and an amount, written.
  Integer WriteFirstPage(Ctrl& ctrl) {
    Record first(&kanyo);
    first.SetName(u"山田不動産");
    first.SetAddress1(u"東京都千代田区");
    first.SetPayerName(u"支払者株式会社");
    first.SetHojinNo(u"1234567890123");
    // The value false is stored as '9', which is what ExpectHeaderOnEveryPage looks for on the
    // further pages.
    first.SetTeishutuDiv(false);
    first.SetPay(0, Yen(1000));
    ctrl.Write(&first);
    // The id is given out during the write, and the first page then becomes its own parent. The id
    // returned here therefore stands for the whole group in the calls that follow.
    EXPECT_EQ(first.ParentID(), first.Id().AsInteger());
    EXPECT_EQ(first.PageIndex(), 0);
    EXPECT_EQ(first.PageCount(), 1);
    return first.Id().AsInteger();
  }
  // Every page of the group carries the first page's header.
  void ExpectHeaderOnEveryPage(Integer id, Integer pages) {
    EXPECT_EQ(Rows(Table(), Group(id)), pages);
    EXPECT_EQ(
        Rows(Table(), Group(id) + u" and NAME = '山田不動産' and ADDRESS1 = '東京都千代田区'"
                                  u" and PAYERNAME = '支払者株式会社' and HOJINNO = '1234567890123'"
                                  u" and TEISHUTUDIV = '9'"),
        pages);
    // Exactly one distinct time means that the pages were stamped together. NULLs are not counted,
    // so a group without any time would give 0 and fail.
    EXPECT_EQ(Number(u"select count(distinct LASTUPDATE) from " + Table() + u" where " + Group(id)),
              1);
    // With indexes from 0 up, the row count, this distinct count and the maximum below leave only
    // 0 to pages - 1 without gaps. For three pages, 0, 1, 1 fails here and 0, 1, 3 fails at the
    // maximum.
    EXPECT_EQ(Number(u"select count(distinct PAGEINDEX) from " + Table() + u" where " + Group(id)),
              pages);
    EXPECT_EQ(Number(u"select max(PAGEINDEX) from " + Table() + u" where " + Group(id)), pages - 1);
  }
};

using FudoCases = ::testing::Types<SiyoCase, YuzuCase, AsenCase>;
TYPED_TEST_SUITE(FudoGroupTest, FudoCases, TRecordClassName);

// Follows one group through 1, 3, 5, 2 and again 3 pages, with the amounts as a trace: 1000 on the
// first page, 100 and 200 on the next two.
TYPED_TEST(FudoGroupTest, AGroupOfThreeGrowsToFiveShrinksToTwoAndIsRestoredWhole) {
  using Record = typename TypeParam::Record;
  typename TypeParam::Ctrl ctrl(&this->kanyo);
  const Integer id = this->WriteFirstPage(ctrl);
  this->kanyo.SetIsChangeFudoSiyo(lcInit);

  ctrl.SetPageCount(ctrl.IdFind(id), 3);
  this->ExpectHeaderOnEveryPage(id, 3);
  // A line amount on each further page, written through the controller's own record.
  for (Integer k = 1; k < 3; ++k) {
    Record* page = ctrl.PageIndexFind(id, k);
    ASSERT_NE(page, nullptr);
    // The new pages got the header from the first page when the group grew; only their amounts are
    // missing.
    EXPECT_EQ(page->Name(), u"山田不動産");
    EXPECT_EQ(page->PageCount(), 3);
    page->SetPay(0, Yen(100 * k));
    ctrl.Write(page);
  }
  // 1000 + 100 + 200 over the three pages.
  EXPECT_EQ(ctrl.GetPaySum(id).AsCurrency(), Currency::FromInteger(1300));
  // Copies of the three pages, kept aside.
  TY40ArrayEx kept;
  kept.SetIsOwner(true);
  std::vector<Integer> ids;
  for (Integer k = 0; k < 3; ++k) {
    auto copy = std::make_unique<Record>(&this->kanyo);
    copy->Assign(ctrl.PageIndexFind(id, k));
    ids.push_back(copy->Id().AsInteger());
    kept.Add(copy.release());
  }

  Record* detail = ctrl.IdFind(id);
  ASSERT_NE(detail, nullptr);
  ctrl.SetPageCount(detail, 5);
  EXPECT_EQ(detail->PageCount(), 5);
  EXPECT_EQ(detail->PageIndex(), 0) << "the caller's record is still the first page";
  this->ExpectHeaderOnEveryPage(id, 5);
  // Five rows are in the table, but the controller lists first pages only, so the count is 1 and
  // the id of a further page does not exist for it. PageIndexFind still reaches such a page.
  EXPECT_EQ(ctrl.Count(), 1);
  EXPECT_FALSE(ctrl.IsIdExist(ids[1]));
  Record* last = ctrl.PageIndexFind(id, 4);
  ASSERT_NE(last, nullptr);
  // A page added by growing takes the header and the parent id, but no amounts.
  EXPECT_EQ(last->Pay(0)->IsNull(), true);
  EXPECT_EQ(last->ParentID(), id);

  ctrl.SetPageCount(ctrl.IdFind(id), 2);
  this->ExpectHeaderOnEveryPage(id, 2);
  // Shrinking drops pages from the end: page 2 with its 200 is gone, and 1000 + 100 remain.
  EXPECT_EQ(ctrl.GetPaySum(id).AsCurrency(), Currency::FromInteger(1100));

  // The table holds two pages at this point and the copies three, so restoring has to bring back a
  // row that was deleted, not just update what is there.
  ctrl.RestoreGroup(kept);
  this->ExpectHeaderOnEveryPage(id, 3);
  EXPECT_EQ(ctrl.GetPaySum(id).AsCurrency(), Currency::FromInteger(1300));
  for (Integer k = 0; k < 3; ++k) {
    Record* page = ctrl.PageIndexFind(id, k);
    ASSERT_NE(page, nullptr);
    // Restored pages come back under their old ids, and the checks below expect the two filing
    // marks to have the same values on each page.
    EXPECT_EQ(page->Id().AsInteger(), ids[static_cast<std::size_t>(k)]);
    EXPECT_EQ(page->eTaxShinkokuDiv(), etsSame);
    EXPECT_EQ(page->FirstSendMargeDiv(), fsmNoAction);
  }
}

TYPED_TEST(FudoGroupTest, DeletingAnyPageRemovesTheWholeGroup) {
  typename TypeParam::Ctrl ctrl(&this->kanyo);
  const Integer id = this->WriteFirstPage(ctrl);
  const Integer other = this->WriteFirstPage(ctrl);
  ctrl.SetPageCount(ctrl.IdFind(id), 3);
  // The record handed in is the last page of three, yet the whole group goes; only the single page
  // of the other group is left.
  ctrl.Delete(ctrl.PageIndexFind(id, 2));
  EXPECT_EQ(this->Rows(this->Table(), this->Group(id)), 0);
  EXPECT_EQ(this->Rows(this->Table()), 1);
  EXPECT_EQ(ctrl.Count(), 1);
  EXPECT_NE(ctrl.IdFind(other), nullptr);
  // Down to no page at all, the first one included.
  ctrl.SetPageCount(ctrl.IdFind(other), 0);
  EXPECT_EQ(this->Rows(this->Table()), 0);
}

// An older database may hold one page index of a group twice: the page is found, written and
// restored all the same.
TYPED_TEST(FudoGroupTest, AGroupWithOnePageIndexTwiceIsReadAndWritten) {
  using Record = typename TypeParam::Record;
  // The group gets pages 0 and 1 the normal way and then row 90 as a second page 1.
  typename TypeParam::Ctrl ctrl(&this->kanyo);
  const Integer id = this->WriteFirstPage(ctrl);
  ctrl.SetPageCount(ctrl.IdFind(id), 2);
  const String table = this->Table();
  this->Exec(u"insert into " + table + u" (ID, PARENTID, PAGEINDEX) values (90, " +
             IntToStr(id) + u", 1)");

  Record* page = ctrl.PageIndexFind(id, 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PageIndex(), 1);
  // The count is that of the rows in the group, 3, and not that of the distinct page indexes,
  // which is 2.
  EXPECT_EQ(page->PageCount(), 3);
  // Which of the two rows with index 1 is found is left open, so the id comes from the record and
  // the amount is looked up under that id.
  const Integer pageId = page->Id().AsInteger();
  page->SetPay(0, Yen(500));
  ctrl.Write(page);
  EXPECT_EQ(this->Number(u"select cast(PAY_1 as integer) from " + table + u" where ID = " +
                         IntToStr(pageId)),
            500);

  TY40ArrayEx kept;
  kept.SetIsOwner(true);
  // Only two copies are kept for a group of three rows, one for each distinct index; restoring
  // from them must not raise.
  for (Integer k = 0; k < 2; ++k) {
    auto copy = std::make_unique<Record>(&this->kanyo);
    copy->Assign(ctrl.PageIndexFind(id, k));
    kept.Add(copy.release());
  }
  EXPECT_NO_THROW(ctrl.RestoreGroup(kept));
  EXPECT_EQ(ctrl.PageIndexFind(id, 1)->eTaxShinkokuDiv(), etsSame);
}

// ---- Mended faults

// A changed record that the controller itself returned is written from that record.
TEST_F(FudoTest, WritingTheListedRecordWritesItsOwnChanges) {
  // List and IdFind hand out the controller's own records. Writing one back must not read the row
  // again over the changes before they are stored, so both ways of getting the record are tried.
  TFudoSiyoDBCtrl ctrl(&kanyo);
  TFudoSiyo first(&kanyo);
  first.SetName(u"旧名");
  ctrl.Write(&first);
  TFudoSiyo* listed = ctrl.List(0);
  ASSERT_NE(listed, nullptr);
  listed->SetName(u"新しい名前");
  // The index counts from 0 and the columns from 1, so index 4 is KUBUN1_5.
  listed->SetKubun1(4, u"土地");
  ctrl.Write(listed);
  EXPECT_EQ(listed->Name(), u"新しい名前");
  EXPECT_FALSE(listed->IsAlt());
  EXPECT_EQ(Select(u"select NAME from FUDOSIYO"), u"新しい名前");
  EXPECT_EQ(Select(u"select KUBUN1_5 from FUDOSIYO"), u"土地");
  TFudoSiyo* found = ctrl.IdFind(first.Id().AsInteger());
  found->SetAssenName(u"仲介");
  ctrl.Write(found);
  EXPECT_EQ(Select(u"select ASSENNAME from FUDOSIYO"), u"仲介");
}

TEST_F(FudoTest, ANewIdStaysAboveAPageWrittenAfterTheControllerWasMade) {
  TFudoSiyoDBCtrl ctrl(&kanyo);
  // This row arrives after the controller was made; the next id has to be 5 + 1 = 6, where a count
  // from the empty table would start below it.
  Exec(u"insert into FUDOSIYO (ID, PARENTID, PAGEINDEX) values (5, 5, 0)");
  TFudoSiyo page(&kanyo);
  page.SetName(u"新しい明細");
  ctrl.Write(&page);
  EXPECT_EQ(page.Id().AsInteger(), 6);
  EXPECT_EQ(Rows(u"FUDOSIYO"), 2);
}

// An insert that fails while a group grows leaves the header on every page there is.
TEST_F(FudoTest, AFailedNewPageLeavesTheHeaderOnEveryPage) {
  TFudoSiyoDBCtrl ctrl(&kanyo);
  TFudoSiyo first(&kanyo);
  first.SetName(u"山田不動産");
  first.SetPayerName(u"支払者株式会社");
  ctrl.Write(&first);
  // The trigger names this exception, so it has to exist first.
  Exec(u"CREATE EXCEPTION PAGE_REFUSED 'page refused'");
  Exec(
      u"CREATE TRIGGER REFUSE_THIRD_PAGE FOR FUDOSIYO BEFORE INSERT AS BEGIN"
      u" IF (NEW.PAGEINDEX = 2) THEN EXCEPTION PAGE_REFUSED; END");
  TFudoSiyo* detail = ctrl.IdFind(first.Id().AsInteger());
  // Growing from 1 to 4 pages inserts page 1, and the trigger then refuses page 2. The error
  // reaches the caller, page 1 stays, and both rows must already carry the full header.
  EXPECT_THROW(ctrl.SetPageCount(detail, 4), EDatabaseError);
  EXPECT_EQ(Rows(u"FUDOSIYO"), 2);
  EXPECT_EQ(Rows(u"FUDOSIYO", u"NAME = '山田不動産' and PAYERNAME = '支払者株式会社'"), 2);
}

// The pages are counted in the database: a second call, or a call on a record read before the
// group grew, adds no page index twice.
TEST_F(FudoTest, ResizingTwiceOrFromAStaleRecordAddsNoDuplicatePages) {
  TFudoYuzuDBCtrl ctrl(&kanyo);
  TFudoYuzu first(&kanyo);
  ctrl.Write(&first);
  const Integer id = first.Id().AsInteger();
  // This copy still says one page after the group has grown to three. If SetPageCount trusted it,
  // the last call would add the indexes 1 and 2 once more.
  TFudoYuzu stale(&kanyo);
  stale.Assign(ctrl.IdFind(id));
  TFudoYuzu* detail = ctrl.IdFind(id);
  ctrl.SetPageCount(detail, 3);
  EXPECT_EQ(detail->PageCount(), 3);
  ctrl.SetPageCount(detail, 3);
  ctrl.SetPageCount(&stale, 3);
  // The record handed in is brought up to date as well, even when no page had to be added.
  EXPECT_EQ(stale.PageCount(), 3);
  EXPECT_EQ(Rows(u"FUDOYUZU"), 3);
  EXPECT_EQ(Number(u"select count(distinct PAGEINDEX) from FUDOYUZU"), 3);
  // A page never written cannot grow.
  TFudoYuzu fresh(&kanyo);
  // Asking for the one page that a fresh record stands for is accepted; only growing beyond it
  // raises.
  ctrl.SetPageCount(&fresh, 1);
  EXPECT_THROW(ctrl.SetPageCount(&fresh, 2), EAssertionFailed);
}

TEST_F(FudoTest, ATorihikiLineOutsideThePageRaisesTheRangeError) {
  TFudoAsen asen(&kanyo);
  asen.SetTorihiki(1, Yen(5000));
  // Valid indexes are 0 and 1. Outside them the setter raises while the getter answers nullptr,
  // and the refused calls leave both lines as they were.
  EXPECT_THROW(asen.SetTorihiki(2, Yen(1)), ERangeError);
  EXPECT_THROW(asen.SetTorihiki(-1, Yen(1)), ERangeError);
  EXPECT_EQ(asen.Torihiki(2), nullptr);
  EXPECT_EQ(asen.Torihiki(1)->AsCurrency(), Currency::FromInteger(5000));
  EXPECT_TRUE(asen.Torihiki(0)->IsNull());
}

TEST_F(FudoTest, AssignCopiesEveryMemberAndOntoItselfKeepsThem) {
  TFudoSiyo siyo(&kanyo);
  siyo.SetName(u"名前");
  siyo.SetPay(4, Yen(12));
  siyo.SetPayDay(*Ymd(2015, 3, 4));
  // An Assign that cleared the target before copying would lose everything here, as source and
  // target are the same record.
  siyo.Assign(&siyo);
  EXPECT_EQ(siyo.Name(), u"名前");
  EXPECT_EQ(siyo.Pay(4)->AsCurrency(), Currency::FromInteger(12));
  TFudoSiyo copy(&kanyo);
  copy.Assign(&siyo);
  EXPECT_EQ(copy.Name(), u"名前");
  EXPECT_EQ(copy.PayDay().DateTime(), siyo.PayDay().DateTime());
  // The source was altered by its setters, and the copy counts as altered too.
  EXPECT_TRUE(copy.IsAlt());
}

// ---- Setters

// A setter on a fresh page of a table, and the marks of that table it must move; no other
// table's marks move.
struct SetterCase {
  const char* Name;
  Integer Table;  // 0 usage fees, 1 purchase prices, 2 brokerage fees
  std::function<bool(TKanyo&)> Set;  // the page's IsAlt afterwards
  // The three flags are expectations: whether the page itself is altered, and which of the
  // client's two marks for that table ends at lcNeedCalc.
  bool IsAlt;
  bool IsChange;
  bool Rendo;
};

// Hides the record type, so that setters of three classes fit into one list. The page is made
// inside the call and so belongs to the client of the case being run.
template <class TRecord>
std::function<bool(TKanyo&)> On(std::function<void(TRecord&)> Set) {
  return [Set](TKanyo& kanyo) {
    TRecord page(&kanyo);
    Set(page);
    return page.IsAlt();
  };
}

// The cases show that the three results are independent: Pay moves both marks, Pay from null to 0
// only the change mark, KojinDiv of the usage fees only the Rendo mark, and Zip alters the page
// alone. Index 5 of Kubun1 is out of range and is ignored without altering anything.
TEST_F(FudoTest, EachSetterRuleMovesItsOwnMarks) {
  using S = TFudoSiyo;
  using Y = TFudoYuzu;
  using A = TFudoAsen;
  // clang-format off
  const std::vector<SetterCase> cases{
      {"siyo Pay", 0, On<S>([](S& r) { r.SetPay(0, Yen(1)); }), true, true, true},
      {"siyo Pay null to 0", 0, On<S>([](S& r) { r.SetPay(0, Yen(0)); }), true, true, false},
      {"siyo KojinDiv", 0, On<S>([](S& r) { r.SetKojinDiv(false); }), true, false, true},
      {"siyo Zip", 0, On<S>([](S& r) { r.SetZip(u"100"); }), true, false, false},
      {"siyo Kubun1[5]", 0, On<S>([](S& r) { r.SetKubun1(5, u"x"); }), false, false, false},
      {"siyo Kiso2", 0, On<S>([](S& r) { r.SetKiso2(0, u"x"); }), true, true, false},
      {"yuzu Suryo", 1, On<Y>([](Y& r) { r.SetSuryo(2, Yen(3)); }), true, true, false},
      {"yuzu GetDay", 1, On<Y>([](Y& r) { r.SetGetDay(0, *Ymd(2015, 1, 2)); }), true, true, false},
      {"yuzu Pay", 1, On<Y>([](Y& r) { r.SetPay(2, Yen(3)); }), true, true, true},
      {"yuzu AssenKojinDiv", 1, On<Y>([](Y& r) { r.SetAssenKojinDiv(false); }), true, false, true},
      {"asen Torihiki", 2, On<A>([](A& r) { r.SetTorihiki(1, Yen(3)); }), true, true, false},
      {"asen KojinDiv", 2, On<A>([](A& r) { r.SetKojinDiv(akdNotKojin); }), true, false, false},
      {"asen TeishutuDiv", 2, On<A>([](A& r) { r.SetTeishutuDiv(false); }), true, true, true},
  };
  // clang-format on
  const TY40FudoLayout* layouts[] = {&FudoSiyoLayout(), &FudoYuzuLayout(), &FudoAsenLayout()};
  // Same order as layouts and as the Table numbers of the cases; the loop below uses one index for
  // all of them.
  TListCalcDiv (TKanyo::*const isChangeOf[])() const = {
      &TKanyo::IsChangeFudoSiyo, &TKanyo::IsChangeFudoYuzu, &TKanyo::IsChangeFudoAsen};
  for (const SetterCase& c : cases) {
    TKanyo client;
    // Every mark starts at a value other than lcNeedCalc, in a client made for this case alone, so
    // a mark found at lcNeedCalc was moved by this setter.
    for (const TY40FudoLayout* layout : layouts) {
      (client.*layout->Marks.SetRendoDiv)(lcDone);
      (client.*layout->Marks.SetIsChange)(lcInit);
    }
    EXPECT_EQ(c.Set(client), c.IsAlt) << c.Name;
    for (Integer t = 0; t < 3; ++t) {
      // For the two other tables the expectation is false whatever the case says.
      const bool own = t == c.Table;
      EXPECT_EQ((client.*isChangeOf[t])() == lcNeedCalc, own && c.IsChange)
          << c.Name << ", table " << t;
      EXPECT_EQ((client.*layouts[t]->Marks.RendoDiv)() == lcNeedCalc, own && c.Rendo)
          << c.Name << ", table " << t;
    }
  }
}

TEST_F(FudoTest, TextsAreCheckedInBytesAndTheTextLeavesItsLineBreaksOut) {
  TFudoSiyo siyo(&kanyo);
  siyo.SetName(String(32, u'名'));
  // 32 full-width characters are 64 bytes and fit; one more single-byte letter makes 65 and is
  // refused, with the old name kept.
  EXPECT_THROW(siyo.SetName(String(32, u'名') + u"x"), ESizeError);
  EXPECT_EQ(siyo.Name(), String(32, u'名'));
  const String sixty(60, u'摘');
  siyo.SetSummary(sixty.substr(0, 30) + u"\r\n" + sixty.substr(30));
  // 60 full-width characters are 120 bytes and pass with a line break among them; a 61st makes 122
  // and is refused. The stored text has 62 characters because the break itself is kept.
  EXPECT_THROW(siyo.SetSummary(sixty + u"\r\n摘"), ESizeError);
  EXPECT_EQ(siyo.Summary().size(), 62u);
  // Reading past the last line gives an empty text or nullptr and does not raise.
  EXPECT_EQ(siyo.Kubun1(5), u"");
  EXPECT_EQ(siyo.Pay(-1), nullptr);
}

// ---- Table-wide operations and the views

TEST_F(FudoTest, PaySumsAddEveryPageAndStayNullWithoutAmounts) {
  // The sum runs over both lines of the first page and the first line of the second: 200000 +
  // 100000 + 50000 = 350000.
  TFudoAsenDBCtrl ctrl(&kanyo);
  TFudoAsen first(&kanyo);
  first.SetPay(0, Yen(200000));
  first.SetPay(1, Yen(100000));
  ctrl.Write(&first);
  const Integer id = first.Id().AsInteger();
  ctrl.SetPageCount(ctrl.IdFind(id), 2);
  TFudoAsen* second = ctrl.PageIndexFind(id, 1);
  second->SetPay(0, Yen(50000));
  ctrl.Write(second);
  EXPECT_EQ(ctrl.GetPaySum(id).AsCurrency(), Currency::FromInteger(350000));
  // No group under that id, and below a group without amounts: both give null, which stays
  // distinct from a sum of 0.
  EXPECT_TRUE(ctrl.GetPaySum(id + 100).IsNull());
  TFudoAsen empty(&kanyo);
  ctrl.Write(&empty);
  EXPECT_TRUE(ctrl.GetPaySum(empty.Id().AsInteger()).IsNull());
}

TEST_F(FudoTest, TheListShowsFirstPagesOfTheChosenEFilingKinds) {
  TFudoSiyoDBCtrl ctrl(&kanyo);
  // Two groups of two pages put four rows in the table, while the list counts only the two first
  // pages. The kind set on a first page decides whether its group is shown.
  for (TeTaxShinkokuDiv kind : {etsSame, etsInit}) {
    TFudoSiyo page(&kanyo);
    page.SeteTaxShinkokuDiv(kind);
    ctrl.Write(&page);
    ctrl.SetPageCount(ctrl.IdFind(page.Id().AsInteger()), 2);
  }
  EXPECT_EQ(ctrl.Count(), 2);
  ctrl.SetTargetETaxDiv({etsSame});
  ASSERT_EQ(ctrl.Count(), 1);
  EXPECT_EQ(ctrl.List(0)->eTaxShinkokuDiv(), etsSame);
  EXPECT_EQ(ctrl.List(1), nullptr);
  // A set without a code filters nothing.
  ctrl.SetTargetETaxDiv({etsNeedCalc});
  EXPECT_EQ(ctrl.Count(), 2);
}

TEST_F(FudoTest, UsageFeesReadWithoutThePropertyListOrItsFirstId) {
  TFudoSiyoDBCtrl writer(&kanyo);
  TFudoSiyo page(&kanyo);
  page.SetFirstBukkenId(Int(3));
  writer.Write(&page);
  const Integer id = page.Id().AsInteger();
  Exec(u"insert into SIYOBKEN (ID, SIYO_PARENTID, LINENO) values (1, " + IntToStr(id) + u", 1)");
  Exec(u"insert into SIYOBKEN (ID, SIYO_PARENTID, LINENO) values (2, " + IntToStr(id) + u", 2)");
  // The controller is a temporary that lives to the end of the statement, so the record it returns
  // must not be kept beyond it. The count of 2 comes from the SIYOBKEN rows just inserted.
  EXPECT_EQ(TFudoSiyoDBCtrl(&kanyo).IdFind(id)->BukkenCount(), 2);
  // The value 3 is the one stored with the page; it is not worked out from the rows, whose ids are
  // 1 and 2.
  EXPECT_EQ(TFudoSiyoDBCtrl(&kanyo).IdFind(id)->FirstBukkenId().AsInteger(), 3);
  Exec(u"DROP TABLE SIYOBKEN");
  for (const String& statement : fixtures::FixtureStatements("FudoSiyoOlder.sql")) Exec(statement);
  // Made only after the tables were changed, so nothing known from the fuller tables can help it.
  // The page must still be found, with the missing parts read as 0 and null.
  TFudoSiyoDBCtrl reader(&kanyo);
  const TFudoSiyo* old = reader.IdFind(id);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->BukkenCount(), 0);
  EXPECT_TRUE(old->FirstBukkenId().IsNull());
}

TEST_F(FudoTest, TheRollOverOf2016ClearsThePayerAndSetsTheIndividualFlagsFirst) {
  kanyo.SetMakeYear(Int(2016));
  kanyo.SetFudoAsenRendoDiv(lcDone);
  // Only the unset individual flag is changed by the roll-over: '0' becomes '1', while '2' stays.
  // The row count plus one gives the rows the ids 1 and 2.
  for (const char16_t* div : {u"'0'", u"'2'"}) {
    Exec(
        u"insert into FUDOASEN (ID, PARENTID, PAGEINDEX, KOJINDIV, PAYERNAME, KUBUN_1, PAY_1, "
        u"TORIHIKI_2)"
        u" values (" +
        IntToStr(Rows(u"FUDOASEN") + 1) + u", 1, 0, " + String(div) +
        u", '支払者', '売買', 10, 20)");
  }
  // With ntMoji the text KUBUN_1 survives, while the payer and the amounts are emptied.
  TFudoAsenDBCtrl(&kanyo).ExecNextYear(ntMoji);
  EXPECT_EQ(Select(u"select KOJINDIV from FUDOASEN where ID = 1"), u"1");
  EXPECT_EQ(Select(u"select KOJINDIV from FUDOASEN where ID = 2"), u"2");
  EXPECT_EQ(Rows(u"FUDOASEN", u"PAYERNAME is null and PAY_1 is null and TORIHIKI_2 is null"), 2);
  EXPECT_EQ(Rows(u"FUDOASEN", u"KUBUN_1 = '売買'"), 2);
  EXPECT_EQ(kanyo.FudoAsenRendoDiv(), lcNeedCalc);

  Exec(
      u"insert into FUDOYUZU (ID, PARENTID, PAGEINDEX, KOJINDIV, ASSEN_KOJINDIV, ETAXSHINKOKUDIV)"
      u" values (1, 1, 0, '9', '9', 'c')");
  // Even ntNone sets both individual flags of this table and clears the e-filing code.
  TFudoYuzuDBCtrl(&kanyo).ExecNextYear(ntNone);
  EXPECT_EQ(
      Rows(u"FUDOYUZU", u"KOJINDIV = '1' and ASSEN_KOJINDIV = '1' and ETAXSHINKOKUDIV is null"), 1);

  Exec(u"insert into FUDOSIYO (ID, PARENTID, PAGEINDEX) values (1, 1, 0)");
  TFudoSiyoDBCtrl(&kanyo).ExecNextYear(ntDel);
  EXPECT_EQ(Rows(u"FUDOSIYO"), 0);
  // Without a year the roll-over is refused, even for ntDel, which would only delete.
  kanyo.SetMakeYear(TQvNum());
  EXPECT_THROW(TFudoSiyoDBCtrl(&kanyo).ExecNextYear(ntDel), EDataInvalid);
}

TEST_F(FudoTest, TableWideStatementsReachEveryRow) {
  // Neither row has page index 0, so a statement limited to first pages would miss them both.
  for (const char16_t* id : {u"1", u"2"}) {
    Exec(
        u"insert into FUDOSIYO (ID, PARENTID, PAGEINDEX, ETAXSHINKOKUDIV, FIRSTSENDMARGEDIV, "
        u"FIRST_BUKKEN_ID,"
        u" SUMMARY_BUKKEN_ID) values (" +
        String(id) + u", 1, " + String(id) + u", 'c', '2', 5, 6)");
  }
  kanyo.SetKanji(u"株式会社支払");
  kanyo.SetFudoSiyoRendoDiv(lcDone);
  TFudoSiyoDBCtrl ctrl(&kanyo);
  // Takes the client's name into PAYERNAME on both rows, and moves both marks of the table to
  // lcNeedCalc.
  ctrl.UpDateFromKanyo();
  EXPECT_EQ(Rows(u"FUDOSIYO", u"PAYERNAME = '株式会社支払'"), 2);
  EXPECT_EQ(kanyo.FudoSiyoRendoDiv(), lcNeedCalc);
  EXPECT_EQ(kanyo.IsChangeFudoSiyo(), lcNeedCalc);
  ctrl.ClearETAndFstDiv();
  ctrl.ClearBkenInfo();
  // The two filing codes go back to 'a' and '0', not to NULL; only the property references are
  // emptied.
  EXPECT_EQ(Rows(u"FUDOSIYO",
                 u"ETAXSHINKOKUDIV = 'a' and FIRSTSENDMARGEDIV = '0' and FIRST_BUKKEN_ID is null"
                 u" and SUMMARY_BUKKEN_ID is null"),
            2);

  // Another client's table replaces this one whole.
  const String other = db.DataPath() + u"\\Other\\Y40DATA.KFB";
  fixtures::CreateFixtureDatabase(other, "Y40DATA.sql");
  fixtures::RunFixtureScript(other, "Y40FUDO.sql");
  fixtures::ExecSql(
      other, u"insert into FUDOSIYO (ID, PARENTID, PAGEINDEX, NAME) values (9, 9, 0, '写し')");
  ZOZConnectDataModule source;
  source.SetDatabaseFullPath(other);
  ctrl.CopyTable(source);
  // The two rows from before are gone and the copied one keeps its id 9. The controller was made
  // before the copy and still has to find the new row.
  EXPECT_EQ(Rows(u"FUDOSIYO"), 1);
  EXPECT_EQ(ctrl.IdFind(9)->Name(), u"写し");
}

}  // namespace

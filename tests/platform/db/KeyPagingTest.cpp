// Paging a keyed query through a link's window, in each kind of order that the grids use: the
// rows read by seeking past known rows are the rows at those places of the whole ordered
// result, forwards and backwards, after a jump and from the end, whatever another connection
// writes between the pages.
//
// The snapshot rule (DB.h, RowSource.h): a result stays as it was at Open, since everything is
// read in one snapshot transaction held from open to close; rows that another connection
// inserts or deletes meanwhile are not seen until the query is opened again.

#include <gtest/gtest.h>

#include "platform/db/DataSource.h"
#include "platform/rtl/Convert.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/platform/db/WindowTestSupport.h"

namespace {

constexpr Integer kRows = 300;
constexpr Integer kBuffers = 7;

// Groups repeat (ties) and both GRP and NAME hold NULLs; there are more rows than a run keeps.
const String kFill = u"INSERT INTO ITEMS (ID, GRP, NAME)"
                     u" WITH RECURSIVE N (I) AS (SELECT 1 FROM RDB$DATABASE UNION ALL"
                     u" SELECT I + 1 FROM N WHERE I < " +
                     IntToStr(kRows) +
                     u") SELECT I, IIF(MOD(I, 11) = 0, NULL, MOD(I, 7)),"
                     u" IIF(MOD(I, 13) = 0, NULL, 'n' || MOD(I * 13, 17)) FROM N";

class KeyPagingTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    return u"CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, GRP INTEGER, NAME VARCHAR(20));" +
           kFill + u";";
  }

  // The IDs of the whole result in the order, ties broken by ID.
  std::vector<Integer> WholeResult(const String& select, const String& order) {
    auto whole = Query(select + u" order by " + order + u", ID");
    whole->FetchOptions().SetMode(TFDFetchMode::fmAll);
    whole->Open();
    std::vector<Integer> ids;
    for (; !whole->Eof(); whole->Next()) ids.push_back(whole->FieldByName(u"ID").AsInteger());
    return ids;
  }

  void Write(const String& sql) { fixtures::ExecSql(FPath, sql); }
};

// The window holds the rows of the whole result at its record numbers, the current one too.
void ExpectWindow(TFDQuery& keyed, TRecordingLink& link, const std::vector<Integer>& ids) {
  const Integer first = keyed.RecNo() - link.ActiveRecord();
  ASSERT_GE(first, 1);
  ASSERT_LE(first + link.RecordCount() - 1, static_cast<Integer>(ids.size()));
  const auto from = ids.begin() + (first - 1);
  EXPECT_EQ(link.WindowIds(), std::vector<Integer>(from, from + link.RecordCount()))
      << "the window from record " << first;
  EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), ids[static_cast<std::size_t>(keyed.RecNo() - 1)]);
}

// Pages as the grid's Page Down and Page Up do, checking each page, until the end.
void PageToTheEnd(TFDQuery& keyed, TRecordingLink& link, const std::vector<Integer>& ids, bool down) {
  for (Integer page = 0; !(down ? keyed.Eof() : keyed.Bof()); ++page) {
    ASSERT_LT(page, kRows) << "paging does not end";
    keyed.MoveBy(down ? kBuffers - 1 : 1 - kBuffers);
    ExpectWindow(keyed, link, ids);
  }
  EXPECT_EQ(keyed.RecNo(), down ? static_cast<Integer>(ids.size()) : 1);
}

TEST_F(KeyPagingTest, PagingByKeysShowsTheRowsAtTheirPlacesWhateverOthersWriteMeanwhile) {
  const String select = u"select ID, GRP, NAME from ITEMS";
  // By key, by a column with ties and NULLs, by several, descending, NULLs placed, by place in
  // the list, by a qualified name; and by an expression, which is read by place instead.
  const char16_t* const orders[] = {
      u"ID",
      u"ID desc",
      u"GRP",
      u"GRP desc, NAME",
      u"GRP nulls last, NAME desc nulls first",
      u"3 desc, 2",
      u"ITEMS.NAME, ITEMS.GRP desc",
      u"ID + 0",
  };
  for (const char16_t* order : orders) {
    SCOPED_TRACE(StringToUtf8(order));
    const std::vector<Integer> ids = WholeResult(select, order);
    auto keyed = Query(select + u" order by " + order);
    keyed->UpdateOptions().SetKeyFields(u"ID");
    keyed->FetchOptions().SetRowsetSize(4);
    keyed->Open();
    TDataSource source;
    source.SetDataSet(keyed.get());
    TRecordingLink link;
    link.SetBufferCount(kBuffers);
    link.SetDataSource(&source);
    ExpectWindow(*keyed, link, ids);

    // Rows ahead of the window and behind it go, new ones come in everywhere: none is seen.
    keyed->MoveBy(2 * kBuffers);
    Write(u"delete from ITEMS where mod(ID, 5) = 0");
    Write(u"insert into ITEMS select ID + 1000, GRP, NAME from ITEMS where mod(ID, 9) = 0");
    ASSERT_NO_FATAL_FAILURE(PageToTheEnd(*keyed, link, ids, true));
    ASSERT_NO_FATAL_FAILURE(PageToTheEnd(*keyed, link, ids, false));

    // A jump far into the result, then both ways from there; the end, then backwards.
    keyed->SetRecNo(kRows / 2);
    ExpectWindow(*keyed, link, ids);
    for (const Integer distance : {kBuffers - 1, 1 - kBuffers, 1 - kBuffers, -1, 1}) {
      keyed->MoveBy(distance);
      ExpectWindow(*keyed, link, ids);
    }
    keyed->Last();
    ExpectWindow(*keyed, link, ids);
    keyed->MoveBy(1 - 3 * kBuffers);
    ExpectWindow(*keyed, link, ids);

    // A row found by its key knows its record number.
    const Integer wanted = ids[kRows / 3];
    ASSERT_TRUE(keyed->Locate(u"ID", Int64{wanted}));
    EXPECT_EQ(keyed->RecNo(), kRows / 3 + 1);
    ExpectWindow(*keyed, link, ids);

    // Opened again, the query sees what was written.
    keyed->Close();
    Write(u"delete from ITEMS where ID > 1000");
    keyed->Open();
    const std::vector<Integer> now = WholeResult(select, order);
    EXPECT_EQ(keyed->RecordCount(), static_cast<Integer>(now.size()));
    ASSERT_NO_FATAL_FAILURE(PageToTheEnd(*keyed, link, now, true));
    link.SetDataSource(nullptr);
    keyed->Close();
    Write(u"delete from ITEMS");
    Write(kFill);
  }
}

}  // namespace

// The dataset model over a real Firebird table: the record window's rules in each way a
// query reads its rows, bookmarks (also of the window's other rows during an edit), and a
// change made through a link's window posted to the row it shows.

#include <gtest/gtest.h>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/platform/db/WindowTestSupport.h"

namespace {

// The script gives ITEMS the IDs 1 to 20 without gaps, so in ID order a row's record number equals
// its ID. The expectations below lean on that until a test deletes or appends a row.
class FirebirdWindowTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    String script =
        u"CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20),"
        u" DOUBLED COMPUTED BY (ID * 2));";
    for (Integer id = 1; id <= 20; ++id) {
      script += u"INSERT INTO ITEMS (ID, NAME) VALUES (" + IntToStr(id) + u", 'item " +
                IntToStr(id) + u"');";
    }
    return script;
  }

  std::unique_ptr<TFDQuery> Items() { return Query(u"select ID, NAME, DOUBLED from ITEMS order by ID"); }

  // The items opened as fetched on demand, reading by key where key fields are named.
  std::unique_ptr<TFDQuery> OpenItems(const char16_t* keyFields) {
    auto items = Items();
    items->UpdateOptions().SetKeyFields(keyFields);
    items->Open();
    return items;
  }
};

// The two ways a bookmark names its row: by its place among the fetched rows, and by key.
struct TBookmarkReading {
  const char* Name;
  const char16_t* KeyFields;
};
// Empty key fields select reading by place. Tests that loop over both readings run them against
// the same table, so what the first pass writes is still there for the second.
constexpr TBookmarkReading kBookmarkReadings[] = {{"fetched", u""}, {"by key", u"ID"}};

TEST_F(FirebirdWindowTest, TheWindowFollowsItsRulesHoweverTheRowsAreRead) {
  struct TMode {
    const char* Name;
    TFDFetchMode Mode;
    const char16_t* KeyFields;
    Integer RowsetSize;
  };
  // A row set of 50 holds the whole table at once, while one of 3 spreads the twenty rows over
  // several fetches, so the window also crosses fetch boundaries.
  const TMode modes[] = {{"fetch all", TFDFetchMode::fmAll, u"", 50},
                         {"fetch all, key fields named", TFDFetchMode::fmAll, u"ID", 50},
                         {"on demand, small row sets", TFDFetchMode::fmOnDemand, u"", 3},
                         {"by key", TFDFetchMode::fmOnDemand, u"ID", 50}};
  for (const TMode& mode : modes) {
    SCOPED_TRACE(mode.Name);
    auto items = Items();
    items->FetchOptions().SetMode(mode.Mode);
    items->FetchOptions().SetRowsetSize(mode.RowsetSize);
    items->UpdateOptions().SetKeyFields(mode.KeyFields);
    items->Open();
    ExpectWindowCases(*items);
  }
}

TEST_F(FirebirdWindowTest, BookmarksFindTheirRowsAfterOthersAreDeleted) {
  for (const TBookmarkReading& reading : kBookmarkReadings) {
    SCOPED_TRACE(reading.Name);
    auto items = OpenItems(reading.KeyFields);
    items->SetRecNo(7);
    const TBookmark seventh = items->Bookmark();
    items->SetRecNo(3);
    const TBookmark third = items->Bookmark();
    // The comparison follows row order: record 3 comes before record 7, so the result is negative.
    EXPECT_LT(items->CompareBookmarks(third, seventh), 0);
    EXPECT_TRUE(items->BookmarkValid(seventh));
    items->GotoBookmark(seventh);
    EXPECT_EQ(items->FieldByName(u"ID").AsInteger(), 7);

    items->GotoBookmark(third);
    items->Delete();
    EXPECT_FALSE(items->BookmarkValid(third));
    EXPECT_THROW(items->GotoBookmark(third), EDatabaseError);
    items->GotoBookmark(seventh);
    EXPECT_EQ(items->FieldByName(u"ID").AsInteger(), 7);
    // One row ahead of it is gone, so ID 7 now stands at record 6 although its bookmark still
    // finds it.
    EXPECT_EQ(items->RecNo(), 6);
    items->Close();
    // Row 3 is put back for the next reading. Without it SetRecNo(7) would land on ID 8 and the
    // checks would fail.
    fixtures::ExecSql(FPath, u"INSERT INTO ITEMS (ID, NAME) VALUES (3, 'item 3')");
  }
}

TEST_F(FirebirdWindowTest, AnEditThroughTheWindowPostsTheRowItShows) {
  auto items = Items();
  items->FetchOptions().SetMode(TFDFetchMode::fmAll);
  items->Open();
  TFiveRowWindow window(*items);
  TRecordingLink& link = window.Link;

  // Active records count from 0 within the window, so with the window at the top 3 is the fourth
  // row, ID 4.
  link.SetActiveRecord(3);
  ASSERT_TRUE(link.Edit());
  // Pasted into the statement's text, the quote would end the literal and the dashes would start a
  // comment.
  items->FieldByName(u"NAME").SetAsString(u"O'Brien; --");
  items->Post();
  EXPECT_EQ(SelectValue(FConnection, u"select NAME from ITEMS where ID = 4"), TFieldValue(String(u"O'Brien; --")))
      << "the typed text travels as a parameter";
  EXPECT_EQ(items->RecNo(), 4);
  EXPECT_FALSE(items->FieldByName(u"DOUBLED").CanModify()) << "a computed column";
  EXPECT_TRUE(items->FieldByName(u"NAME").CanModify());

  items->Last();
  items->Append();
  items->FieldByName(u"ID").SetAsInteger(21);
  // The appended row enters at the bottom before it is posted, moving the five-row window from
  // 16..20 to 17..21. Posting must leave it there.
  EXPECT_EQ(link.WindowIds(), (std::vector<Integer>{17, 18, 19, 20, 21}));
  items->Post();
  EXPECT_EQ(SelectValue(FConnection, u"select count(*) from ITEMS where ID = 21"), TFieldValue(Int64{1}));
  EXPECT_EQ(link.WindowIds(), (std::vector<Integer>{17, 18, 19, 20, 21}));
}

TEST_F(FirebirdWindowTest, DuringAnEditTheOtherRowsAnswerTheirBookmarksAndThePostFindsItsRow) {
  for (const TBookmarkReading& reading : kBookmarkReadings) {
    SCOPED_TRACE(reading.Name);
    auto items = OpenItems(reading.KeyFields);
    // Six entries let an ID index its own bookmark; entry 0 stays unused.
    std::vector<TBookmark> byId(6);
    for (Integer id = 1; id <= 5; ++id) {
      items->SetRecNo(id);
      byId[id] = items->Bookmark();
    }
    // The loop above ended on record 5; going back to the first makes the window cover records 1
    // to 5.
    items->First();
    TFiveRowWindow window(*items);
    TRecordingLink& link = window.Link;

    link.SetActiveRecord(3);
    ASSERT_TRUE(link.Edit());
    for (Integer row = 0; row < 5; ++row) {
      link.SetActiveRecord(row);
      EXPECT_EQ(items->Bookmark(), byId[row + 1]) << "row " << row;
    }
    // The loop left row 4 active, which shows ID 5, so the edited row is made active again before
    // its field is written.
    link.SetActiveRecord(3);
    // The text differs between readings, "edited " and then "edited ID", so the second pass cannot
    // succeed on the value left by the first.
    const String edited = u"edited " + String(reading.KeyFields);
    items->FieldByName(u"NAME").SetAsString(edited);
    items->Post();
    EXPECT_EQ(SelectValue(FConnection, u"select NAME from ITEMS where ID = 4"), TFieldValue(edited));
  }
}

TEST_F(FirebirdWindowTest, ClosingTellsWhoAskedThatTheResultsFieldsGo) {
  // Keeps just the address of the component reported as removed, to be compared and not
  // dereferenced. Being declared before the query, the watcher also outlives it.
  struct TWatcher : TComponent {
    TWatcher() : TComponent(nullptr) {}
    TComponent* Removed = nullptr;
    void Notification(TComponent* component, TOperation operation) override {
      TComponent::Notification(component, operation);
      if (operation == opRemove) Removed = component;
    }
  } watcher;
  auto items = Items();
  items->Open();
  TField& name = items->FieldByName(u"NAME");
  // The watcher has no owner in common with the field, so this registration, made before Close, is
  // what brings it the removal notice.
  name.FreeNotification(&watcher);
  items->Close();
  EXPECT_EQ(watcher.Removed, &name);
  EXPECT_THROW(items->FieldByName(u"NAME"), EFDException) << "a closed result has no fields";
}

}  // namespace

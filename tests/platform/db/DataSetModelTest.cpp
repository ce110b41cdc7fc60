// The dataset model over the in-memory table: the record window, the events around changes,
// DisableControls, bookmarks, fields and object fields, the filter, the class names and the
// fetch mode by name.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/TypInfo.h"
#include "tests/platform/db/WindowTestSupport.h"

namespace {

// Records 1 to records: ID, and NAME "name <ID>".
void AppendRecords(TFDMemTable& table, Integer records) {
  for (Integer id = 1; id <= records; ++id) {
    table.AppendRecord({Int64{id}, String(u"name ") + IntToStr(id)});
  }
}

void FillTable(TFDMemTable& table, Integer records) {
  table.AddField(u"ID", TFieldType::ftInteger);
  table.AddField(u"NAME", TFieldType::ftWideString, 12);
  AppendRecords(table, records);
  table.Open();
}

// A table of 20 records, seen through a source by a link of five buffers. The table's scroll
// handlers write into the same list as the link, so a test can check the order between the two
// kinds of notice.
class DataSetModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillTable(FTable, 20);
    FSource.SetDataSet(&FTable);
    FLink.SetBufferCount(5);
    FLink.SetDataSource(&FSource);
    FTable.SetBeforeScroll(TDataSetNotifyEvent::Of([this](TDataSet*) { FLink.Events.push_back("BeforeScroll"); }));
    FTable.SetAfterScroll(TDataSetNotifyEvent::Of([this](TDataSet*) { FLink.Events.push_back("AfterScroll"); }));
    // Positioning can raise events of its own, so the list is cleared after it and each test
    // starts on record 1 with an empty list.
    FTable.First();
    FLink.Events.clear();
  }
  void TearDown() override { FLink.SetDataSource(nullptr); }

  TFDMemTable FTable;
  TDataSource FSource;
  TRecordingLink FLink;
};

TEST(DataSetWindowTest, TheWindowFollowsItsRulesOverAMemoryTable) {
  TFDMemTable table;
  FillTable(table, 20);
  ExpectWindowCases(table);
}

TEST_F(DataSetModelTest, EventsAroundChangesComeInTheirOrder) {
  struct TCase {
    const char* Name;
    std::function<void(TDataSet&)> Steps;
    std::vector<std::string> Events;
  };
  const std::vector<TCase> cases = {
      {"edit", [](TDataSet& d) { d.Edit(); }, {"EditingChanged(on)", "RecordChanged"}},
      {"edit, set, post",
       [](TDataSet& d) {
         // Edit gives the first two events and the assignment the third. Post then asks the links
         // for their data with UpdateData while the edit is still on, and after that switches
         // editing off and reports the stored row.
         d.Edit();
         d.FieldByName(u"NAME").SetAsString(u"x");
         d.Post();
       },
       {"EditingChanged(on)", "RecordChanged", "RecordChanged(field)", "UpdateData",
        "EditingChanged(off)", "DataSetChanged"}},
      {"edit, cancel",
       [](TDataSet& d) {
         d.Edit();
         d.Cancel();
       },
       {"EditingChanged(on)", "RecordChanged", "EditingChanged(off)", "DataSetChanged"}},
      {"insert", [](TDataSet& d) { d.Insert(); },
       {"BeforeScroll", "EditingChanged(on)", "DataSetChanged", "AfterScroll"}},
      {"append, cancel",
       [](TDataSet& d) {
         d.Append();
         d.Cancel();
       },
       {"BeforeScroll", "EditingChanged(on)", "DataSetChanged", "AfterScroll",
        "EditingChanged(off)", "DataSetChanged"}},
      {"delete", [](TDataSet& d) { d.Delete(); }, {"BeforeScroll", "DataSetChanged", "AfterScroll"}},
      {"an untouched insert is cancelled by moving on",
       [](TDataSet& d) {
         // Next must first settle the insert. UpdateData gives the links a chance to fill the
         // record; as nothing was set, it is cancelled, and then the move raises its own scroll
         // pair. The 0 says that the five rows shown did not shift, as the next record was already
         // among them.
         d.Insert();
         d.Next();
       },
       {"BeforeScroll", "EditingChanged(on)", "DataSetChanged", "AfterScroll", "UpdateData",
        "EditingChanged(off)", "DataSetChanged", "BeforeScroll", "DataSetScrolled(0)",
        "AfterScroll"}},
      {"controls disabled: one DataSetChanged at the end",
       [](TDataSet& d) {
         // The scroll handlers belong to the table and still fire for both moves, and the link
         // still hears that editing began. DataSetScrolled and RecordChanged are held back, and
         // EnableControls makes up for them with the single DataSetChanged.
         d.DisableControls();
         d.Next();
         d.Next();
         d.Edit();
         d.EnableControls();
       },
       {"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll", "EditingChanged(on)",
        "DataSetChanged"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cases such as "edit" and "insert" end with a change pending. Cancel drops it, so that
    // SetRecNo starts from browse state for the next case.
    FTable.Cancel();
    FTable.SetRecNo(3);
    FLink.Events.clear();
    c.Steps(FTable);
    EXPECT_EQ(FLink.Events, c.Events);
  }
  // The inserts leave nothing behind: "insert" is undone by the next case's Cancel, "append,
  // cancel" by its own, and the untouched one by Next.
  EXPECT_EQ(FTable.RecordCount(), 19) << "only the delete case removed a record";
}

TEST_F(DataSetModelTest, TheWindowMakesRoomForANewRecordAndKeepsItsPlace) {
  // Rows count from 0 within the window and records from 1, so record 3 in a window on 1 to 5 is
  // row 2.
  FTable.SetRecNo(3);
  ASSERT_EQ(FLink.ActiveRecord(), 2);
  FTable.Insert();
  // The new record takes row 2 itself; 3 and 4 move down and 5 drops out, because the window
  // cannot grow past its five buffers.
  EXPECT_EQ(FLink.ActiveRecord(), 2);
  EXPECT_EQ(FLink.RecordCount(), 5);
  FTable.FieldByName(u"ID").SetAsInteger(99);
  EXPECT_EQ(FLink.WindowIds(), (std::vector<Integer>{1, 2, 99, 3, 4}));
  FTable.Post();
  EXPECT_EQ(FTable.RecNo(), 3);
  EXPECT_EQ(FLink.WindowIds(), (std::vector<Integer>{1, 2, 99, 3, 4}));

  // After Last the window stands on 16 to 20. The appended record needs a row below 20, so 16
  // scrolls out, and the Cancel further down brings it back.
  FTable.Last();
  FTable.Append();
  EXPECT_EQ(FLink.ActiveRecord(), 4) << "the new record ends the window";
  FTable.FieldByName(u"ID").SetAsInteger(100);
  EXPECT_EQ(FLink.WindowIds(), (std::vector<Integer>{17, 18, 19, 20, 100}));
  FTable.Cancel();
  EXPECT_EQ(FTable.FieldByName(u"ID").AsInteger(), 20) << "the last record is current again";
  EXPECT_EQ(FLink.WindowIds(), (std::vector<Integer>{16, 17, 18, 19, 20}));
}

TEST_F(DataSetModelTest, TheActiveRecordSwitchesWhatFieldsReadWithoutMovingOrTelling) {
  FTable.MoveBy(2);
  FLink.Events.clear();
  // Row 4 of the window on 1 to 5 holds record 5, so the fields read "name 5" while the table
  // itself stays on record 3. Whoever switches the row has to put it back, as the next call does
  // with row 2.
  FLink.SetActiveRecord(4);
  EXPECT_EQ(FTable.FieldByName(u"NAME").AsString(), u"name 5");
  FLink.SetActiveRecord(2);
  EXPECT_EQ(FTable.FieldByName(u"NAME").AsString(), u"name 3");
  EXPECT_TRUE(FLink.Events.empty());
  FLink.SetActiveRecord(7);
  EXPECT_EQ(FLink.ActiveRecord(), 2) << "a place outside the window is refused";
}

TEST_F(DataSetModelTest, ALinkWithFewerBuffersSeesPartOfTheWindow) {
  TRecordingLink small;
  small.SetBufferCount(2);
  small.SetDataSource(&FSource);
  // The table moves to record 4, which is row 3 of the shared window of five, so that window need
  // not scroll. The smaller link shows two of those rows: its part goes from records 1 and 2 to 3
  // and 4, a shift of 2, with the current record on its row 1.
  FTable.MoveBy(3);
  EXPECT_EQ(small.ActiveRecord(), 1);
  EXPECT_EQ(small.Events.back(), "DataSetScrolled(2)") << "its own window moved by two records";
  EXPECT_EQ(small.WindowIds(), (std::vector<Integer>{3, 4}));
  EXPECT_EQ(FLink.WindowIds(), (std::vector<Integer>{1, 2, 3, 4, 5}));
  small.SetDataSource(nullptr);
}

TEST_F(DataSetModelTest, BookmarksFindTheirRecordsAfterOtherRecordsGo) {
  FTable.SetRecNo(5);
  const TBookmark fifth = FTable.Bookmark();
  FTable.SetRecNo(2);
  const TBookmark second = FTable.Bookmark();
  EXPECT_LT(FTable.CompareBookmarks(second, fifth), 0);
  EXPECT_GT(FTable.CompareBookmarks(fifth, second), 0);
  EXPECT_EQ(FTable.CompareBookmarks(fifth, fifth), 0);

  FTable.Delete();
  EXPECT_FALSE(FTable.BookmarkValid(second));
  EXPECT_THROW(FTable.GotoBookmark(second), EDatabaseError);
  // The bookmark names the record and not its position: with record 2 gone, ID 5 stands at RecNo
  // 4, and the bookmark taken at position 5 still leads to it.
  FTable.GotoBookmark(fifth);
  EXPECT_EQ(FTable.FieldByName(u"ID").AsInteger(), 5);
  EXPECT_EQ(FTable.RecNo(), 4);
}

TEST_F(DataSetModelTest, DuringAChangeEachRowOfTheWindowAnswersItsOwnBookmark) {
  struct TCase {
    const char* Name;
    std::function<void(TDataSet&)> Start;
    Integer ChangedRecNo;  // where the posted record stands
  };
  const std::vector<TCase> cases = {
      {"edit", [](TDataSet& d) { d.Edit(); }, 3},
      {"insert", [](TDataSet& d) { d.Insert(); }, 3},
      {"append", [](TDataSet& d) { d.Append(); }, 21},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Indexed by ID, so slot 0 stays unused. The bookmarks are collected again for each case
    // because the table is emptied and refilled at the end of the loop.
    std::vector<TBookmark> byId(21);
    for (Integer id = 1; id <= 20; ++id) {
      FTable.SetRecNo(id);
      byId[id] = FTable.Bookmark();
    }
    FTable.SetRecNo(3);
    c.Start(FTable);
    // An insert has a row of its own in the window, while an edit keeps the row of its record,
    // whose bookmark must still answer. The row is remembered in changed because the loop below
    // switches the active one.
    const bool inserting = FTable.State() == TDataSetState::dsInsert;
    const Integer changed = FLink.ActiveRecord();
    for (Integer row = 0; row < FLink.RecordCount(); ++row) {
      FLink.SetActiveRecord(row);
      if (inserting && row == changed) {
        EXPECT_TRUE(FTable.Bookmark().empty()) << "a new record has no bookmark yet";
        continue;
      }
      EXPECT_EQ(FTable.Bookmark(), byId[FTable.FieldByName(u"ID").AsInteger()]) << "row " << row;
    }
    // The change still belongs to its record.
    FLink.SetActiveRecord(changed);
    // Had the active row stayed elsewhere, 99 could land in the wrong record. Edit and insert
    // leave it at record 3, append behind the 20 others at 21.
    FTable.FieldByName(u"ID").SetAsInteger(99);
    FTable.Post();
    FTable.SetRecNo(c.ChangedRecNo);
    EXPECT_EQ(FTable.FieldByName(u"ID").AsInteger(), 99);
    FTable.EmptyDataSet();
    AppendRecords(FTable, 20);
  }
}

TEST_F(DataSetModelTest, TheFilterHandlerHidesRecordsAndIsComparable) {
  struct TOdd {
    void Filter(TDataSet* dataSet, bool& accept) {
      // Of the IDs 1 to 20 this accepts 1, 3 and so on up to 19, ten records, so Next from record
      // 1 skips 2 and lands on 3.
      accept = dataSet->FieldByName(u"ID").AsInteger() % 2 == 1;
    }
  } odd;
  const TFilterRecordEvent handler = TFilterRecordEvent::Of<&TOdd::Filter>(&odd);
  FTable.SetOnFilterRecord(handler);
  FTable.SetFiltered(true);
  EXPECT_EQ(FTable.RecordCount(), 10);
  FTable.Next();
  EXPECT_EQ(FTable.FieldByName(u"ID").AsInteger(), 3);
  EXPECT_EQ(FTable.OnFilterRecord(), TFilterRecordEvent::Of<&TOdd::Filter>(&odd));
  EXPECT_FALSE(FTable.OnFilterRecord() == TFilterRecordEvent());

  // The refusal leaves no trace: Filter stays empty and the handler's ten records remain in force.
  EXPECT_THROW(FTable.SetFilter(u"ID > 3"), EDatabaseError) << "a filter text is not evaluated";
  EXPECT_TRUE(FTable.Filter().empty());
  EXPECT_EQ(FTable.RecordCount(), 10);
}

TEST(DataSetModelReadOnlyTest, AReadOnlyTableRefusesEveryChangeAndKeepsItsRecords) {
  TFDMemTable table;
  FillTable(table, 2);
  table.SetReadOnly(true);
  EXPECT_FALSE(table.CanModify());
  EXPECT_THROW(table.Edit(), EFDException);
  EXPECT_THROW(table.Append(), EFDException);
  EXPECT_THROW(table.Insert(), EFDException);
  EXPECT_THROW(table.Delete(), EFDException);
  EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 1);
}

TEST(DataSetFieldsTest, ObjectFieldsKeepTheirChildrenAfterThemInTheFlatList) {
  TFDMemTable table;
  table.AddField(u"ID", TFieldType::ftInteger);
  auto& address = static_cast<TObjectField&>(table.AddField(u"ADDRESS", TFieldType::ftADT));
  auto& phones = static_cast<TObjectField&>(table.AddField(u"PHONES", TFieldType::ftArray));
  table.AddField(u"PHONES[0]", TFieldType::ftWideString, 10, &phones);
  table.AddField(u"CITY", TFieldType::ftWideString, 10, &address);
  auto& orders = static_cast<TDataSetField&>(table.AddField(u"ORDERS", TFieldType::ftDataSet));
  // The values follow the flat list and not the order of the AddField calls: ID, ADDRESS, CITY,
  // PHONES, PHONES[0], ORDERS. CITY was added after PHONES[0] but stands before it, because its
  // parent does.
  table.AppendRecord({Int64{1}, {}, u"Sendai", {}, u"0123", {}});
  table.Open();

  std::vector<String> names;
  for (Integer i = 0; i < table.FieldList().Count(); ++i) names.push_back(table.FieldList()[i].FullName());
  EXPECT_EQ(names, (std::vector<String>{u"ID", u"ADDRESS", u"ADDRESS.CITY", u"PHONES", u"PHONES[0]", u"ORDERS"}));
  // Fields with a parent are not counted here, which leaves ID, ADDRESS, PHONES and ORDERS, while
  // the flat list has six entries.
  EXPECT_EQ(table.FieldCount(), 4);
  EXPECT_EQ(table.FieldByName(u"ADDRESS.CITY").AsString(), u"Sendai");
  EXPECT_EQ(table.FieldByName(u"PHONES[0]").AsString(), u"0123");
  EXPECT_EQ(table.FieldByName(u"ADDRESS.CITY").ParentField(), &address);
  EXPECT_EQ(address.DisplayText(), u"(ADT)");
  EXPECT_NE(orders.NestedDataSet(), nullptr);
  EXPECT_FALSE(address.CanModify()) << "an object field is edited through its children";
  EXPECT_TRUE(table.FieldByName(u"ADDRESS.CITY").CanModify());
}

TEST(DataSetFieldsTest, DisplayAttributesFollowTheType) {
  TFDMemTable table;
  struct TCase {
    TFieldType Type;
    Integer Size;
    Integer Width;
    TAlignment Alignment;
    char16_t Refused;  // a character the field does not take; 0 for none
  };
  const TCase cases[] = {
      {TFieldType::ftWideString, 12, 12, taLeftJustify, 0},
      {TFieldType::ftInteger, 0, 11, taRightJustify, u'.'},
      {TFieldType::ftFloat, 0, 10, taRightJustify, u'x'},
      {TFieldType::ftBCD, 2, 10, taRightJustify, u'/'},
      {TFieldType::ftDate, 0, 10, taLeftJustify, 0},
  };
  Integer n = 0;
  for (const TCase& c : cases) {
    TField& field = table.AddField(u"F" + IntToStr(n++), c.Type, c.Size);
    EXPECT_EQ(field.DisplayWidth(), c.Width);
    EXPECT_EQ(field.Alignment(), c.Alignment);
    EXPECT_TRUE(field.IsValidChar(u'7'));
    if (c.Refused != 0) {
      EXPECT_FALSE(field.IsValidChar(c.Refused));
    }
  }
  TField& field = table.FieldByName(u"F0");
  field.SetDisplayWidth(3);
  EXPECT_EQ(field.DisplayWidth(), 3);
  field.SetDisplayLabel(u"Name");
  EXPECT_EQ(field.DisplayName(), u"Name");
  // Moving F0 to place 2 shifts F1 and F2 to places 0 and 1, which gives F1, F2, F0, F3, F4.
  field.SetIndex(2);
  EXPECT_EQ(table.Fields(2).FieldName(), u"F0");
  EXPECT_EQ(table.Fields(0).FieldName(), u"F1");
}

TEST(DataSetFieldsTest, TextGoesThroughTheSetTextHandlerWhenThereIsOne) {
  TFDMemTable table;
  FillTable(table, 1);
  TField& name = table.FieldByName(u"NAME");
  table.Edit();
  name.SetText(u"plain");
  EXPECT_EQ(name.AsString(), u"plain");
  // With a handler set, the handler decides what is stored. It writes through SetAsString, since
  // calling SetText from inside would lead back to the handler.
  name.SetOnSetText(TFieldSetTextEvent::Of([](TField* f, const String& text) { f->SetAsString(u"<" + text + u">"); }));
  name.SetText(u"typed");
  EXPECT_EQ(name.Text(), u"<typed>");
  name.SetReadOnly(true);
  EXPECT_THROW(name.SetAsString(u"no"), EFDException);
  EXPECT_FALSE(name.CanModify());
}

TEST(DataSetClassesTest, ClassNamesAndTheFetchModeReadByName) {
  TFDQuery query;
  TFDTable table;
  TFDMemTable memTable;
  for (const TObject* dataSet : {static_cast<const TObject*>(&query), static_cast<const TObject*>(&table),
                                 static_cast<const TObject*>(&memTable)}) {
    EXPECT_STREQ(dataSet->ClassType()->Parent->Name, "TFDDataSet");
    EXPECT_STREQ(dataSet->ClassType()->Parent->Parent->Name, "TDataSet");
  }
  EXPECT_EQ(query.ClassName(), u"TFDQuery");
  EXPECT_EQ(table.ClassName(), u"TFDTable");
  EXPECT_EQ(memTable.ClassName(), u"TFDMemTable");

  // The options are read by property name here and changed through the typed accessor below. Both
  // lead to the same object, so the second read by name sees fmAll.
  TObject* options = GetObjectProp(&query, u"FetchOptions");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(GetEnumProp(options, u"Mode"), u"fmOnDemand");
  EXPECT_FALSE(query.IsSequenced());
  query.FetchOptions().SetMode(TFDFetchMode::fmAll);
  EXPECT_EQ(GetEnumProp(options, u"Mode"), u"fmAll");
  EXPECT_TRUE(query.IsSequenced());
}

TEST(DataSetSourceTest, TheSourceTellsStateAndDataChangesAndLetsLinksGo) {
  TFDMemTable table;
  FillTable(table, 3);
  TDataSource source;
  std::vector<std::string> heard;
  source.SetOnStateChange([&](TObject*) { heard.push_back("state"); });
  source.SetOnDataChange(TDataChangeEvent::Of([&](TObject*, TField* field) {
    heard.push_back(field == nullptr ? "data" : "field");
  }));
  source.SetDataSet(&table);
  TRecordingLink link;
  link.SetDataSource(&source);
  EXPECT_TRUE(link.Active());
  table.Next();
  table.Edit();
  table.FieldByName(u"ID").SetAsInteger(7);
  EXPECT_EQ(source.State(), TDataSetState::dsEdit);
  EXPECT_EQ(heard, (std::vector<std::string>{"state", "data", "state", "data", "field"}));
  // The table stays in edit, but a disabled source reports itself inactive, and its links with it.
  source.SetEnabled(false);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(source.State(), TDataSetState::dsInactive);
  source.SetEnabled(true);
  struct TFocusLink : TDataLink {
    TField* Focused = nullptr;
    // The parameter refers to the caller's pointer: clearing it marks the request as served, so a
    // link asked afterwards has nothing left to do. This link is attached before the other one
    // below, and so it is asked first.
    void FocusControl(TField*& field) override {
      Focused = field;
      field = nullptr;
    }
  } focusing, later;
  focusing.SetDataSource(&source);
  later.SetDataSource(&source);
  table.FieldByName(u"NAME").FocusControl();
  EXPECT_EQ(focusing.Focused, &table.FieldByName(u"NAME"));
  EXPECT_EQ(later.Focused, nullptr) << "the request ends with the link that served it";
  focusing.SetDataSource(nullptr);
  later.SetDataSource(nullptr);
  table.Close();
  EXPECT_EQ(link.Events.back(), "ActiveChanged(off)");
  {
    // The link is still attached to this source when the block ends, so the source's destructor
    // has to detach it, or the link would keep a pointer to a destroyed object.
    TDataSource shortLived;
    shortLived.SetDataSet(&table);
    link.SetDataSource(&shortLived);
  }
  EXPECT_EQ(link.DataSource(), nullptr) << "a destroyed source lets its links go";
}

}  // namespace

namespace {

// An in-memory table whose records cannot be counted once told so, as a query whose next rows
// the engine refuses.
class TRefusingTable : public TFDMemTable {
 public:
  bool Refuse = false;

 protected:
  Integer InternalCountTo(Integer limit) override {
    if (Refuse) throw EDatabaseError(u"the rows cannot be read");
    return TFDMemTable::InternalCountTo(limit);
  }
};

}  // namespace

// A link or a source that leaves shrinks the window, which reads the rows again: when they
// cannot be read, it leaves all the same (a destructor must not raise), the window stays whole,
// and the next move meets the error.
TEST(DataSetLeavingTest, ALinkOrSourceLeavesAWindowThatCannotBeReadAgain) {
  for (const bool sourceLeaves : {false, true}) {
    SCOPED_TRACE(sourceLeaves ? "the source leaves" : "the link leaves");
    TRefusingTable table;
    FillTable(table, 20);
    auto source = std::make_unique<TDataSource>();
    source->SetDataSet(&table);
    TDataSource stays;
    stays.SetDataSet(&table);
    // This link sits on the second source and outlasts the other one, so its two buffers are what
    // the window would shrink to.
    TRecordingLink small;
    small.SetBufferCount(2);
    small.SetDataSource(&stays);
    auto big = std::make_unique<TRecordingLink>();
    big->SetBufferCount(5);
    big->SetDataSource(source.get());
    table.MoveBy(10);
    table.Refuse = true;
    // When the source goes first, the big link is still attached and must be let go; it is then
    // destroyed without a source. Destructors are noexcept by default, so an error escaping from
    // one would end the program.
    if (sourceLeaves) {
      EXPECT_NO_THROW(source.reset());
      big.reset();
    } else {
      EXPECT_NO_THROW(big.reset());
    }
    EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 11);
    // With reading allowed again the move from 11 to 12 succeeds, and the smaller link has to show
    // the new current record.
    table.Refuse = false;
    table.Next();
    EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 12);
    const std::vector<Integer> shown = small.WindowIds();
    EXPECT_NE(std::find(shown.begin(), shown.end(), 12), shown.end());
  }
}

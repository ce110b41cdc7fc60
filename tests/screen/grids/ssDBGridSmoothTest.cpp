/*
 * Drives the grid by keys, wheel and scroll bar messages over datasets of 1,000 records and checks
 * that record number, cursor row, virtual top row and scroll bar agree. The relation tested
 * throughout is that the virtual top row equals the record number minus the active record's offset
 * in the window. One group of tests runs over Firebird queries and tables, the other over a memory
 * table that reports no sequence, so that the grid has to count records itself. Tests attach an
 * open dataset first and then size the grid to 21 data rows, on which the expected numbers rest.
 */
#include "screen/grids/ssDBGrid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ScrollBars.h"
#include "screen/grids/ssDBGridInplaceEdit.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// A query class of its own, derived under another class name.
class TOwnQuery : public TFDQuery {
  // The class name alone sets this query apart: it fetches like its base, yet the grid is expected
  // to leave smooth mode for it.
  CLASS_INFO(TOwnQuery, TFDQuery)

 public:
  using TFDQuery::TFDQuery;
};

}  // namespace

namespace unsequenced {

// A memory table that does not count as sequenced (the grid keeps the record number itself)
// under the family's class name, and fails its moves on demand.
class TFDMemTable : public ::TFDMemTable {
  CLASS_INFO(TFDMemTable, ::TFDMemTable)

 public:
  using ::TFDMemTable::TFDMemTable;
  bool IsSequenced() override { return false; }
  // Tests set these two flags around a single action and must clear them again before the table is
  // moved normally.
  bool FailMoves = false;
  bool FailLast = false;

 protected:
  // Throws before the base class is called, so a failed move has not shifted the table's position.
  Integer InternalMoveBy(Integer distance) override {
    if (FailMoves) throw std::runtime_error("move");
    return ::TFDMemTable::InternalMoveBy(distance);
  }
  bool InternalLast() override {
    if (FailLast) throw std::runtime_error("last");
    return ::TFDMemTable::InternalLast();
  }
};

}  // namespace unsequenced

namespace {

// Makes FetchRecordCount callable from the tests, which need to provoke a failure while records
// are being counted.
class TSmoothGrid : public TssDBGrid {
  CLASS_INFO(TSmoothGrid, TssDBGrid)

 public:
  using TssDBGrid::FetchRecordCount;
  using TssDBGrid::TssDBGrid;
};

// The grid of 21 visible rows over a dataset, driven by keys, the wheel and the scroll bar.
class SmoothGridTest : public GridFixture<TSmoothGrid> {
 protected:
  // The form comes from the base fixture, so that has to be set up first. The source stays without
  // a dataset until Attach.
  void SetUp() override {
    GridFixture::SetUp();
    Source = NewComponent<TDataSource>(Form);
    ShowAndFocus();
  }

  void Attach(TDataSet* DataSet) {
    Source->SetDataSet(DataSet);
    Grid->SetDataSource(Source);
  }

  // The grid made as high as 21 data rows below the title.
  void ShowRows(Integer Count) {
    // A row takes its height plus one pixel of grid line. Rows of 17 pixels, for example, would
    // need 21 * 18 = 378 pixels below the title and its line.
    const Integer height = Grid->GetRowHeights(0) + 1 + Count * (Grid->DefaultRowHeight() + 1);
    // SetHeight takes the outer height, so whatever lies outside the client area is added.
    Grid->SetHeight(height + Grid->Height() - Grid->ClientHeight());
    ASSERT_EQ(Grid->VisibleRowCount(), Count);
  }

  void Key(Word key, const std::vector<Word>& modifiers = {}) { PerformKey(Grid, key, modifiers); }
  void Wheel(bool Down) {
    // The wheel distance travels in the high word of the parameter. The cast to Word keeps -120 to
    // its 16 bits (65416) before the shift.
    Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(Down ? -120 : 120)) << 16, 0);
  }
  void Scroll(Word Code) { Grid->Perform(WM_VSCROLL, Code, 0); }
  // The message carries no position of its own, so the track position must be set before it is
  // sent; the grid has to read it from the scroll bar.
  void ReleaseThumb(Integer Position) {
    SetScrollTrackPos(Grid->Handle(), SB_VERT, Position);
    Scroll(SB_THUMBPOSITION);
  }
  SCROLLINFO ScrollInfo() const {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Grid->Handle(), SB_VERT, info);
    return info;
  }
  // Zero-based offset of the current record within the rows shown. The title takes grid row 0, so
  // the grid row is this plus one.
  Integer Active() const { return Grid->DataLink()->ActiveRecord(); }

  TDataSource* Source = nullptr;
};

// ---- Over the Firebird table of 1,000 rows

class SmoothFirebirdTest : public SmoothGridTest {
 protected:
  void SetUp() override {
    SmoothGridTest::SetUp();
    fixtures::CreateFixtureDatabase(Database, "GridTable.sql");
    fixtures::PointConnection(Connection, Database);
  }

  void TearDown() override {
    // Datasets are closed before the base fixture is torn down, while the connection they use
    // still exists.
    for (TFDDataSet* dataSet : Opened) dataSet->Close();
    SmoothGridTest::TearDown();
  }

  template <class TQuery = TFDQuery>
  TQuery* NewQuery(TFDFetchMode Mode) {
    auto* query = NewComponent<TQuery>(Form);
    query->SetConnection(&Connection);
    // The fetch mode is set before Open so that it governs this very fetch. The fixed order by ID
    // gives record numbers a stable meaning.
    query->FetchOptions().SetMode(Mode);
    query->SQL().SetText(u"select ID, NAME, TOTAL from T order by ID");
    query->Open();
    Opened.push_back(query);
    return query;
  }

  // The fetch-all query under a grid of 21 visible rows.
  TFDQuery* Browse() {
    TFDQuery* query = NewQuery(TFDFetchMode::fmAll);
    Attach(query);
    ShowRows(21);
    return query;
  }

  const String Database = u"C:\\data\\grid.fdb";
  TFDConnection Connection;
  std::vector<TFDDataSet*> Opened;
};

TEST_F(SmoothFirebirdTest, SmoothModeStaysOnlyForTheFamilysFetchAllClasses) {
  const struct {
    const char* name;
    std::function<TFDDataSet*()> open;
    bool smooth;
  } cases[] = {
      {"query fetching all", [&] { return NewQuery(TFDFetchMode::fmAll); }, true},
      {"query fetching on demand", [&] { return NewQuery(TFDFetchMode::fmOnDemand); }, false},
      {"on demand but numbered by key",
       [&] {
         // The query is closed to set its key field and opened again with it. NewQuery has already
         // listed it for closing, so it is not added a second time.
         TFDQuery* query = NewQuery(TFDFetchMode::fmOnDemand);
         query->Close();
         query->UpdateOptions().SetKeyFields(u"ID");
         query->Open();
         return query;
       },
       false},
      {"derived query fetching all", [&] { return NewQuery<TOwnQuery>(TFDFetchMode::fmAll); }, false},
      {"table fetching all",
       [&] {
         auto* table = NewComponent<TFDTable>(Form);
         table->SetConnection(&Connection);
         table->FetchOptions().SetMode(TFDFetchMode::fmAll);
         table->SetTableName(u"T");
         table->Open();
         Opened.push_back(table);
         return table;
       },
       true},
  };
  for (const auto& c : cases) {
    // Detaching first lets the mode be set to true again. Each case thus starts alike, and a false
    // afterwards comes from attaching the dataset.
    Grid->SetDataSource(nullptr);
    Grid->SetSmoothScroll(true);
    Attach(c.open());
    EXPECT_EQ(Grid->SmoothScroll(), c.smooth) << c.name;
    // The writer leaves the mode alone while an open dataset is attached.
    Grid->SetSmoothScroll(!c.smooth);
    EXPECT_EQ(Grid->SmoothScroll(), c.smooth) << c.name;
    // 1001 is the 1,000 records plus the title row. Without smooth mode the count must be
    // something else.
    EXPECT_EQ(Grid->VirtualRowCount() == 1001, c.smooth) << c.name;
  }
}

TEST_F(SmoothFirebirdTest, OnDemandQueryScrollsAsThePlainGrid) {
  TFDQuery* query = NewQuery(TFDFetchMode::fmOnDemand);
  Attach(query);
  ShowRows(21);
  ASSERT_FALSE(Grid->SmoothScroll());
  EXPECT_EQ(Grid->CurrentRecordNumber(), 1);
  // Five positions, and a wheel step moves below the window.
  EXPECT_EQ(ScrollInfo().nMax, 4);
  Wheel(true);
  // Record 1 stood at the top of 21 rows, so the first record below the window is 22.
  EXPECT_EQ(query->RecNo(), 22);
  EXPECT_EQ(ScrollInfo().nPos, 2);
}

TEST_F(SmoothFirebirdTest, BrowsingKeepsRecordNumberTopRowAndScrollBar) {
  // The steps build on each other and cannot be reordered. For example, the wheel down ends on
  // record 23 at offset 20, so the window shows 3 to 23, and the wheel up then goes to record 2,
  // just above it.
  TFDQuery* query = Browse();
  const struct {
    const char* name;
    std::function<void()> step;
    Integer recNo;
    Integer active;
  } steps[] = {
      {"down to the last row", [&] { for (int i = 0; i < 20; ++i) Key(VK_DOWN); }, 21, 20},
      {"down past it", [&] { Key(VK_DOWN); }, 22, 20},
      {"wheel down", [&] { Wheel(true); }, 23, 20},
      // A line up of the bar goes to the record above the window.
      {"wheel up", [&] { Wheel(false); }, 2, 0},
      {"page down", [&] { Key(VK_NEXT); }, 23, 20},
      {"line up by the bar", [&] { Scroll(SB_LINEUP); }, 2, 0},
      {"to the end", [&] { Key(VK_END, {VK_CONTROL}); }, 1000, 20},
      {"up inside the window", [&] { Key(VK_UP); }, 999, 19},
      {"wheel up from the end", [&] { Wheel(false); }, 979, 0},
      {"bar top", [&] { Scroll(SB_TOP); }, 1, 0},
      {"bar bottom", [&] { Scroll(SB_BOTTOM); }, 1000, 20},
  };
  for (const auto& s : steps) {
    s.step();
    EXPECT_EQ(query->RecNo(), s.recNo) << s.name;
    EXPECT_EQ(Grid->CurrentRecordNumber(), s.recNo) << s.name;
    EXPECT_EQ(Active(), s.active) << s.name;
    EXPECT_EQ(Grid->Row(), s.active + 1) << s.name;
    // The first data row shows the record at the window's top.
    EXPECT_EQ(Grid->VirtualTopRow(), s.recNo - s.active) << s.name;
    const SCROLLINFO info = ScrollInfo();
    EXPECT_EQ(info.nPos, s.recNo) << s.name;
    EXPECT_EQ(info.nMin, 1) << s.name;
    // A scroll bar's highest reachable position is nMax - nPage + 1. With 1020 and a page of 21
    // that is 1000, the last record.
    EXPECT_EQ(info.nMax, 1000 + 21 - 1) << s.name;
    EXPECT_EQ(info.nPage, 21u) << s.name;
  }
}

TEST_F(SmoothFirebirdTest, RecordBeingInsertedHasAVirtualRowUntilCancelled) {
  const struct {
    const char* name;
    std::function<void()> insert;
  } ways[] = {
      {"Insert in the middle", [&] { ReleaseThumb(500); Key(VK_INSERT); }},
      {"Down past the last record appends", [&] { Key(VK_END, {VK_CONTROL}); Key(VK_DOWN); }},
  };
  for (const auto& way : ways) {
    // A fresh query for each way, so the second does not start from where the first left its
    // cursor.
    TFDQuery* query = Browse();
    way.insert();
    ASSERT_EQ(query->State(), TDataSetState::dsInsert) << way.name;
    // Title, 1,000 records and the one being inserted.
    EXPECT_EQ(Grid->VirtualRowCount(), 1002) << way.name;
    Key(VK_ESCAPE);
    EXPECT_EQ(query->State(), TDataSetState::dsBrowse) << way.name;
    EXPECT_EQ(Grid->VirtualRowCount(), 1001) << way.name;
    EXPECT_EQ(ScrollInfo().nMax, 1000 + 21 - 1) << way.name;
    // Checked against the dataset's own position, since the two ways leave the cursor on different
    // records.
    EXPECT_EQ(Grid->VirtualTopRow(), query->RecNo() - Active()) << way.name;
  }
}

TEST_F(SmoothFirebirdTest, ReleasedThumbGoesToItsRecord) {
  TFDQuery* query = Browse();
  Integer scrolls = 0;
  query->SetAfterScroll(TDataSetNotifyEvent::Of([&](TDataSet*) { ++scrolls; }));
  const struct {
    Integer position;
    // Positions outside the records are held to the nearest one: 5000 goes to 1000 and 0 to 1.
    Integer recNo;
  } cases[] = {{500, 500}, {1, 1}, {10, 10}, {990, 990}, {1000, 1000}, {5000, 1000}, {0, 1}};
  for (const auto& c : cases) {
    scrolls = 0;
    ReleaseThumb(c.position);
    EXPECT_EQ(query->RecNo(), c.recNo) << c.position;
    // Exactly one event per release, even when the record stays the same, as with 5000 straight
    // after 1000.
    EXPECT_EQ(scrolls, 1) << c.position;
    EXPECT_EQ(Grid->VirtualTopRow(), c.recNo - Active()) << c.position;
    EXPECT_EQ(ScrollInfo().nPos, c.recNo) << c.position;
  }
  // Tracking the thumb moves nothing.
  SetScrollTrackPos(Grid->Handle(), SB_VERT, 300);
  Scroll(SB_THUMBTRACK);
  EXPECT_EQ(query->RecNo(), 1);
}

TEST_F(SmoothFirebirdTest, PagingByRowsUnderScrollAllRow) {
  TFDQuery* query = Browse();
  Grid->SetScrollAllRow(true);
  // Page Down on the first row shows the next 20 records, the cursor still on the first row.
  Key(VK_NEXT);
  // A page here is the 21 visible rows less one: 1 + 20 = 21.
  EXPECT_EQ(query->RecNo(), 21);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Grid->Row(), 1);
  EXPECT_EQ(Grid->VirtualTopRow(), 21);
  EXPECT_EQ(ScrollInfo().nPos, 21);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Scroll(SB_PAGEDOWN);
  // Two Downs led from 21 to 23, and the page adds 20. The cursor keeps its grid row 3, so the top
  // is 43 - 2 = 41.
  EXPECT_EQ(query->RecNo(), 43);
  EXPECT_EQ(Grid->Row(), 3);
  EXPECT_EQ(Grid->VirtualTopRow(), 41);
  Key(VK_PRIOR);
  EXPECT_EQ(query->RecNo(), 23);
  EXPECT_EQ(Grid->Row(), 3);
  EXPECT_EQ(Grid->VirtualTopRow(), 21);
  // Lines move by one record.
  Scroll(SB_LINEDOWN);
  EXPECT_EQ(query->RecNo(), 24);
  Scroll(SB_LINEUP);
  EXPECT_EQ(query->RecNo(), 23);
  // The key handler comes first and can take the key away.
  Grid->OnKeyDown = [](TObject*, Word& key, TShiftState) { key = 0; };
  // With the key set to 0 by the handler, no paging may follow.
  Key(VK_NEXT);
  EXPECT_EQ(query->RecNo(), 23);
  // Near the end the page stops at the last record.
  Grid->OnKeyDown = nullptr;
  ReleaseThumb(990);
  Key(VK_NEXT);
  // A full page from 990 would reach 1010, so the move ends at 1000 with Eof set.
  EXPECT_EQ(query->RecNo(), 1000);
  EXPECT_TRUE(query->Eof());
}

TEST_F(SmoothFirebirdTest, WheelCallsItsHandlerAndScrollsOnlyAnOpenDataset) {
  TFDQuery* query = Browse();
  for (int i = 0; i < 20; ++i) Key(VK_DOWN);
  Integer calls = 0;
  Grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    // The handler is entered with handled already true; clearing it must not stop the grid from
    // scrolling.
    EXPECT_TRUE(handled);
    handled = false;
    ++calls;
  };
  // The grid scrolls whatever the handler answered.
  Wheel(true);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(query->RecNo(), 22);
  query->Close();
  // On a closed dataset the handler still runs, but nothing is scrolled or reopened, and the
  // record number reads -1.
  Wheel(true);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(Grid->CurrentRecordNumber(), -1);
}

TEST_F(SmoothFirebirdTest, EditorIsAStripAtTheCellsBottom) {
  Browse();
  const auto pen = std::make_unique<TPen>();
  pen->SetWidth(3);
  Grid->SetRowLine(1, pen.get());
  Key(VK_RIGHT);
  Key(VK_F2);
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(dynamic_cast<TssDBGridInplaceEdit*>(editor), nullptr);
  const TRect cell = Grid->CellBounds(Grid->Col(), Grid->Row());
  // A font height may be negative, which in VCL means character height without internal leading,
  // so its size is taken.
  const Integer h = std::abs(editor->Font()->Height());
  // With a font height of 12, for example, the strip is 14 pixels high, starts 14 above the cell's
  // bottom and is one pixel narrower than the cell.
  EXPECT_EQ(editor->BoundsRect(), Bounds(cell.Left, cell.Bottom - h - 2, cell.Width() - 1, h + 2));
  // Enter lays the editor over the whole cell before the key goes on.
  TRect atEnter;
  // The bounds are taken while the key is being handled, because the editor may change once Enter
  // goes on.
  Grid->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
    if (key == VK_RETURN) atEnter = editor->BoundsRect();
  };
  PerformKey(editor, VK_RETURN);
  EXPECT_EQ(atEnter, cell);
}

// ---- Over a memory table that leaves the record numbers to the grid

class SmoothMemTableTest : public SmoothGridTest {
 protected:
  void SetUp() override {
    SmoothGridTest::SetUp();
    Table = NewComponent<unsequenced::TFDMemTable>(Form);
    Table->AddField(u"ID", TFieldType::ftInteger);
    Table->Open();
    // The records are filled in and the table rewound before the grid is attached. The counting
    // handlers come last, so that none of the setup moves are counted.
    for (Integer i = 1; i <= 1000; ++i) Table->AppendRecord({TFieldValue(i)});
    Table->First();
    Attach(Table);
    ShowRows(21);
    Table->SetBeforeScroll(TDataSetNotifyEvent::Of([this](TDataSet*) { ++Before; }));
    Table->SetAfterScroll(TDataSetNotifyEvent::Of([this](TDataSet*) { ++After; }));
  }

  // Reads the record's identity from its data, independent of the number the grid keeps; record n
  // has ID n.
  Integer Id() { return Table->FieldByName(u"ID").AsInteger(); }

  unsequenced::TFDMemTable* Table = nullptr;
  Integer Before = 0;
  Integer After = 0;
};

TEST_F(SmoothMemTableTest, JumpsEndNearTheMiddleRowWithOneScrollEvent) {
  ASSERT_TRUE(Grid->SmoothScroll());
  const struct {
    Integer to;
    Integer active;
  } jumps[] = {
      {10, 9},   {990, 10}, {985, 10}, {1000, 20}, {995, 15}, {500, 10},
      {510, 10}, {495, 10}, {2, 1},    {11, 10},   {300, 10}, {1, 0},
  };
  // The target goes to offset 10, the middle of 21 rows, unless the window would pass an end: the
  // top is the target minus 10, held between 1 and 980. So 985 gives top 975 and offset 10, 995
  // gives top 980 and offset 15, and 2 gives top 1 and offset 1.
  for (const auto& j : jumps) {
    Before = 0;
    After = 0;
    ReleaseThumb(j.to);
    EXPECT_EQ(Id(), j.to) << j.to;
    EXPECT_EQ(Grid->RecordNumber(), j.to) << j.to;
    EXPECT_EQ(Active(), j.active) << j.to;
    EXPECT_EQ(Grid->VirtualTopRow(), j.to - j.active) << j.to;
    EXPECT_EQ(ScrollInfo().nPos, j.to) << j.to;
    // However many moves a jump takes inside, the dataset's handlers see a single scroll.
    EXPECT_EQ(Before, 1) << j.to;
    EXPECT_EQ(After, 1) << j.to;
  }
}

TEST_F(SmoothMemTableTest, ItsScrollBarShowsAndMovesTheRecordsWhenPressedOrItsThumbDragged) {
  ShowAndFocus();
  const HWND handle = Grid->Handle();
  // The bar lies just right of the client area, so half its width beyond that edge is its centre.
  const Integer x = Grid->ClientWidth() + GetWindowMetric(SM_CXVSCROLL) / 2;
  const Integer track = 150;  // below the thumb, on the form
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, {x, track}), ColorToRGB(clScrollBar)) << "the bar's track below the thumb";
  // A press on the track pages the records; the thumb dragged to the bar's end goes to the last.
  Press({x, track});
  Release({x, track});
  EXPECT_EQ(Id(), 1 + Grid->VisibleRowCount());
  // Measured only now, because the paging has moved the thumb. Three pixels further is a point
  // within it.
  const Integer thumb = ScrollBarThumbStart(handle, SB_VERT, ScrollBarRect(handle, SB_VERT));
  Press({x, thumb + 3});
  // Dragging far below the bar must stop at its end, which stands for the last record.
  Drag({x, 1000});
  Release({x, 1000});
  EXPECT_EQ(Id(), 1000);
  EXPECT_EQ(ScrollInfo().nPos, 1000);
}

TEST_F(SmoothMemTableTest, BrowsingCountsTheRecordNumber) {
  for (int i = 0; i < 25; ++i) Key(VK_DOWN);
  EXPECT_EQ(Grid->CurrentRecordNumber(), 26);
  // Record 26 is on the last of 21 rows, so the top is 26 - 20 = 6. The wheel up then goes to
  // record 5, just above it.
  EXPECT_EQ(Grid->VirtualTopRow(), 6);
  Wheel(false);
  EXPECT_EQ(Grid->CurrentRecordNumber(), 5);
  Key(VK_END, {VK_CONTROL});
  EXPECT_EQ(Grid->CurrentRecordNumber(), 1000);
  EXPECT_EQ(Grid->VirtualTopRow(), 980);
  Key(VK_HOME, {VK_CONTROL});
  EXPECT_EQ(Grid->CurrentRecordNumber(), 1);
  EXPECT_EQ(Grid->VirtualTopRow(), 1);
}

TEST_F(SmoothMemTableTest, FilterChangeCountsTheVirtualRowsAgain) {
  // One virtual row more than the records, for the title, and a bar range that ends a page less
  // one beyond them.
  const auto rowsAndRange = [&](Integer records) {
    EXPECT_EQ(Grid->VirtualRowCount(), records + 1);
    EXPECT_EQ(ScrollInfo().nMax, records + 21 - 1);
  };
  // A new filter takes the long path even at the first record, and the rows shrink.
  Table->SetOnFilterRecord(TFilterRecordEvent::Of([](TDataSet* d, bool& accept) {
    // Lets through the IDs divisible by 10, which leaves 100 of the 1,000 records. At the end the
    // top row is then 100 - 20 = 80.
    accept = d->FieldByName(u"ID").AsInteger() % 10 == 0;
  }));
  Table->SetFiltered(true);
  rowsAndRange(100);
  Key(VK_END, {VK_CONTROL});
  EXPECT_EQ(Grid->CurrentRecordNumber(), 100);
  EXPECT_EQ(Grid->VirtualTopRow(), 80);
  Table->SetFiltered(false);
  rowsAndRange(1000);
}

TEST_F(SmoothMemTableTest, FailuresGiveBackTheHandlersTheControlsAndTheLocks) {
  // Kept to compare after each failure: the fixture's own handlers must be on the table again,
  // whatever the interrupted action did with them.
  const TDataSetNotifyEvent beforeScroll = Table->BeforeScroll();
  const TDataSetNotifyEvent afterScroll = Table->AfterScroll();
  // Paging by rows makes Page Down go through the table's move, where the failure is raised.
  Grid->SetScrollAllRow(true);
  const struct {
    const char* name;
    bool* failure;
    std::function<void()> action;
  } cases[] = {
      {"jump", &Table->FailMoves, [&] { ReleaseThumb(600); }},
      {"counting", &Table->FailLast, [&] { Grid->FetchRecordCount(0); }},
      {"page", &Table->FailMoves, [&] { Key(VK_NEXT); }},
  };
  for (const auto& c : cases) {
    *c.failure = true;
    // The exception has to reach the caller unchanged, with the cleanup done on its way out.
    EXPECT_THROW(c.action(), std::runtime_error) << c.name;
    *c.failure = false;
    EXPECT_TRUE(Table->BeforeScroll() == beforeScroll) << c.name;
    EXPECT_TRUE(Table->AfterScroll() == afterScroll) << c.name;
    EXPECT_FALSE(Table->ControlsDisabled()) << c.name;
    // The lock can be taken only if the failed action has given it back. It is released at once so
    // that the moves below and the next case find it free.
    ASSERT_TRUE(Grid->AcquireLayoutLock()) << c.name;
    Grid->EndLayout();
    // The grid follows the dataset again.
    Table->First();
    Table->MoveBy(30);
    // From record 1, 30 moves lead to 31, and with the cursor on the last row the top is 11. A
    // grid still cut off from the dataset would miss this.
    EXPECT_EQ(Grid->CurrentRecordNumber(), 31) << c.name;
    EXPECT_EQ(Grid->VirtualTopRow(), 11) << c.name;
    Table->First();
  }
}

}  // namespace

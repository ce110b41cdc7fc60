/*
 * Drives a TssVirtualDBGrid over an in-memory table and checks its columns, layout, keyboard and
 * mouse handling, in-place editing, row selection, form streaming and painting. SetUp opens the
 * table and joins it to a data source but leaves the grid unattached, so a test can set columns or
 * options first; Attach then adds records and connects the grid. Input goes in as keys, mouse
 * actions and window messages, and the result is read back from both the grid and the table. Where
 * work is queued, Application()->ProcessMessages() has to run before the result is checked. Paint
 * tests draw the form at once and then read its pixels.
 */
#include "screen/grids/ssVirDBGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"
#include "tests/platform/win/FileTestSupport.h"
#include "tests/screen/grids/DBGridTestSupport.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// Counts the layouts it rebuilds.
class TCountingGrid : public TssVirtualDBGrid {
  CLASS_INFO(TCountingGrid, TssVirtualDBGrid)

 public:
  explicit TCountingGrid(TComponent* AOwner) : TssVirtualDBGrid(AOwner) {}
  Integer Rebuilds = 0;
  using TssCustomDBGrid::BeginUpdate;
  using TssCustomDBGrid::EndUpdate;

 protected:
  // Counts before calling the base method, so a rebuild is recorded even if the base one throws.
  void RebuildLayout() override {
    ++Rebuilds;
    TssVirtualDBGrid::RebuildLayout();
  }
};

// A grid of 400 x 200 pixels over a memory table of Rows records: ID (1, 2, ...), NAME
// ("name1", ...), and a read-only TOTAL.
class DBGridTest : public GridFixture<TCountingGrid> {
 protected:
  void SetUp() override {
    // The base fixture goes first because the table and the source below take Form as their owner.
    GridFixture::SetUp();
    Table = NewComponent<TFDMemTable>(Form);
    Table->AddField(u"ID", TFieldType::ftInteger);
    Table->AddField(u"NAME", TFieldType::ftWideString, 10);
    // The one read-only field: the tests on tab stops, on the read-only editor and on column
    // defaults depend on it.
    Table->AddField(u"TOTAL", TFieldType::ftInteger).SetReadOnly(true);
    Table->Open();
    Source = NewComponent<TDataSource>(Form);
    Source->SetDataSet(Table);
  }

  void Fill(Integer Rows) { AppendNamedRecords(*Table, Rows); }

  // The records are in the table before the grid is connected, so the grid meets a filled dataset.
  // Tests that must set up columns before connecting call Fill and then SetDataSource themselves.
  void Attach(Integer Rows) {
    Fill(Rows);
    Grid->SetDataSource(Source);
  }

  void Key(Word key, const std::vector<Word>& modifiers = {}) { PerformKey(Grid, key, modifiers); }

  // Runs action while a timer answers the message box it shows (mrOk or mrCancel); the box's
  // text comes back.
  String AnswerBox(TModalResult answer, const std::function<void()>& action) {
    String text;
    // action blocks while the box is open, so the answer has to come from a timer that fires every
    // 10 ms inside the box's own message loop.
    std::uintptr_t timer = SetTimerProc(10, [&] {
      TCustomForm* box = Screen()->ActiveForm();
      // A tick may come before the box is up, when no form or the test's own form is active; it is
      // ignored and the next tick tries again.
      if (box == nullptr || box == Form) return;
      for (Integer i = 0; i < box->ComponentCount(); ++i) {
        // With several labels on the box the last one's caption is kept. If no box appears, the
        // returned text stays empty.
        if (auto* label = dynamic_cast<TLabel*>(box->Components(i))) text = label->Caption();
      }
      // Setting a modal result ends the box's loop, which lets action return.
      box->SetModalResult(answer);
    });
    action();
    KillTimerProc(timer);
    return text;
  }

  Integer CurrentId() { return Table->FieldByName(u"ID").AsInteger(); }

  TFDMemTable* Table = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(DBGridTest, DefaultColumnsFollowTheFields) {
  Attach(3);
  ASSERT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_EQ(Grid->Columns()->State(), csDefault);
  // Three fields plus the indicator, which is grid column 0; so Columns()->Items(i) stands in grid
  // column i + 1.
  EXPECT_EQ(Grid->ColCount(), 4);
  EXPECT_EQ(Grid->GetColWidths(0), 11);
  EXPECT_EQ(Grid->FieldCount(), 3);
  TssColumn* name = Grid->Columns()->Items(1);
  EXPECT_EQ(name->Field(), Table->FindField(u"NAME"));
  EXPECT_EQ(name->Title()->Caption(), u"NAME");
  EXPECT_FALSE(name->IsStored());
  EXPECT_TRUE(Grid->Columns()->Items(2)->ReadOnly());
  // GetTabStops takes grid column numbers: 3 is TOTAL, which loses its stop by being read-only,
  // and 2 is NAME.
  EXPECT_FALSE(Grid->GetTabStops(3));
  EXPECT_TRUE(Grid->GetTabStops(2));
  // Three records and the title row; the current row is the active record's.
  EXPECT_EQ(Grid->RowCount(), 4);
  EXPECT_EQ(Grid->Row(), 1);
  // The width measures DisplayWidth zeros in the column's font, and at least the title.
  TCanvas* canvas = Grid->Canvas();
  // The canvas measures with the font it holds, so the column's font must be set before the
  // metrics and the text width are taken.
  canvas->SetFont(name->Font());
  const TEXTMETRIC metrics = FontMetrics(canvas->Font()->Handle());
  // The overhang is taken off each zero and added back once, then 4 pixels of margin follow. For a
  // display width of 10, zeros 6 pixels wide and no overhang this is 10 * 6 + 0 + 4 = 64.
  const Integer expected =
      Table->FindField(u"NAME")->DisplayWidth() * (canvas->TextWidth(u"0") - metrics.tmOverhang) + metrics.tmOverhang + 4;
  EXPECT_EQ(name->Width(), std::max(expected, canvas->TextWidth(u"NAME") + 4));
  EXPECT_EQ(Grid->GetColWidths(2), name->Width());
}

TEST_F(DBGridTest, ColumnDefaultsComeFromTheGridAndTheField) {
  Attach(2);
  TssColumn* id = Grid->Columns()->Items(0);
  EXPECT_EQ(id->Alignment(), Table->FindField(u"ID")->Alignment());
  Grid->SetColor(clYellow);
  Grid->SetFixedColor(clAqua);
  EXPECT_EQ(id->Color(), clYellow);
  EXPECT_EQ(id->Title()->Color(), clAqua);
  // The column has no font of its own yet, so a change made to the grid's font after the column
  // was built must still show through it.
  Grid->Font()->SetHeight(-20);
  EXPECT_EQ(id->Font()->Height(), -20);
  EXPECT_FALSE(id->ReadOnly());
  Grid->SetReadOnly(true);
  EXPECT_TRUE(id->ReadOnly());
  // Sizing an automatic column gives its field the display width that fits.
  const TEXTMETRIC metrics = FontMetrics(id->Font()->Handle());
  id->SetWidth(200);
  // Half an average character is added before the division, so the result rounds to the nearest
  // whole character. With an average width of 6 and no overhang: (200 + 3 - 0 - 3) / 6 = 33.
  EXPECT_EQ(Table->FindField(u"ID")->DisplayWidth(),
            (200 + metrics.tmAveCharWidth / 2 - metrics.tmOverhang - 3) / metrics.tmAveCharWidth);
}

TEST_F(DBGridTest, CustomisedColumnsMapByNameAndAMissingFieldMapsToNothing) {
  Fill(2);
  // The columns are added before the grid gets its data source, so the link maps the fields by the
  // columns' names from the start instead of making a column for each field.
  TssColumn* missing = Grid->Columns()->Add();
  missing->SetFieldName(u"NOSUCH");
  Grid->Columns()->Add()->SetFieldName(u"NAME");
  Grid->SetDataSource(Source);
  TssGridDataLink* link = Grid->DataLink();
  EXPECT_TRUE(link->SparseMap());
  EXPECT_EQ(link->MappedIndex(0), -1);
  EXPECT_EQ(link->Fields(0), nullptr);
  EXPECT_EQ(link->Fields(1), Table->FindField(u"NAME"));
  // An index past the two mapped columns gives null and does not throw.
  EXPECT_EQ(link->Fields(7), nullptr);
  EXPECT_FALSE(link->DefaultFields());
  EXPECT_FALSE(Grid->ValidFieldIndex(0));
  EXPECT_EQ(missing->Title()->Caption(), u"NOSUCH");
  // The indicator and two columns: a column whose field is missing still takes its place in the
  // grid.
  EXPECT_EQ(Grid->ColCount(), 3);
}

TEST_F(DBGridTest, StateCustomizedBuildsOneColumnPerField) {
  Attach(1);
  // The automatic columns are turned into stored ones, which keep their own settings such as the
  // width set below.
  Grid->Columns()->SetState(csCustomized);
  ASSERT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_TRUE(Grid->Columns()->Items(0)->IsStored());
  EXPECT_EQ(Grid->Columns()->Items(2)->FieldName(), u"TOTAL");
  Grid->Columns()->Items(0)->SetWidth(150);
  EXPECT_EQ(Grid->GetColWidths(1), 150);
  Grid->Columns()->SetState(csDefault);
  // Back to the automatic columns of the dataset.
  EXPECT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_FALSE(Grid->Columns()->Items(0)->IsStored());
}

// An object field's children follow it; an expanded object column shows its children instead
// of itself, under a second title row.
TEST_F(DBGridTest, ObjectFieldsGiveChildColumnsAfterTheirParent) {
  TFDMemTable* table = NewComponent<TFDMemTable>(Form);
  table->AddField(u"ID", TFieldType::ftInteger);
  auto& address = static_cast<TObjectField&>(table->AddField(u"ADDRESS", TFieldType::ftADT));
  // The last argument makes CITY a child of ADDRESS, which is why its column is named ADDRESS.CITY
  // below.
  table->AddField(u"CITY", TFieldType::ftWideString, 10, &address);
  table->AddField(u"ZIP", TFieldType::ftWideString, 8, &address);
  table->Open();
  Source->SetDataSet(table);
  Grid->SetDataSource(Source);
  const auto names = [&] {
    String all;
    for (Integer i = 0; i < Grid->Columns()->Count(); ++i) all += Grid->Columns()->Items(i)->FieldName() + u" ";
    return all;
  };
  // The first pass ends with ADDRESS collapsed. The second expects it expanded again, so the
  // change to csCustomized has to build the columns afresh.
  for (TDBGridColumnsState state : {csDefault, csCustomized}) {
    SCOPED_TRACE(state);
    Grid->Columns()->SetState(state);
    EXPECT_EQ(names(), u"ID ADDRESS ADDRESS.CITY ADDRESS.ZIP ");
    EXPECT_EQ(Grid->Columns()->Items(0)->IsStored(), state == csCustomized);
    TssColumn* parent = Grid->Columns()->Items(1);
    TssColumn* city = Grid->Columns()->Items(2);
    EXPECT_TRUE(parent->Expandable());
    EXPECT_EQ(city->ParentColumn(), parent);
    EXPECT_EQ(city->Depth(), 1);
    EXPECT_FALSE(parent->Showing());
    EXPECT_TRUE(city->Showing());
    // Expanded, the grid shows the indicator, ID, CITY and ZIP, which makes 4. Collapsed, it shows
    // the indicator, ID and ADDRESS, which makes 3, and the second title row goes.
    EXPECT_EQ(Grid->ColCount(), 4);
    EXPECT_EQ(Grid->TitleOffset(), 2);
    parent->SetExpanded(false);
    EXPECT_TRUE(parent->Showing());
    EXPECT_FALSE(city->Showing());
    EXPECT_EQ(Grid->ColCount(), 3);
    EXPECT_EQ(Grid->TitleOffset(), 1);
  }
}

TEST_F(DBGridTest, TheFormStreamCarriesCustomisedColumnsOnly) {
  // Writes the grid into the stream and tells whether a Columns property is among what was
  // written. The stream keeps the data, so the caller can read it back.
  const auto written = [](TssCustomDBGrid* grid, TMemoryStream& stream) {
    TWriter(stream).WriteRootComponent(grid);
    const std::vector<String> names = RootPropertyNames(stream);
    return std::find(names.begin(), names.end(), u"Columns") != names.end();
  };
  TMemoryStream plain;
  EXPECT_FALSE(written(Grid, plain));

  TssColumn* column = Grid->Columns()->Add();
  column->SetFieldName(u"NAME");
  column->SetWidth(90);
  column->Title()->SetCaption(u"名前");
  TMemoryStream custom;
  ASSERT_TRUE(written(Grid, custom));
  auto* other = NewComponent<TssVirtualDBGrid>(Form);
  // The receiving grid already has two columns, to show that reading replaces them: one column
  // must remain, not three.
  other->Columns()->Add()->SetFieldName(u"OLD");
  other->Columns()->Add()->SetFieldName(u"OLDER");
  TReader(custom).ReadRootComponent(other);
  ASSERT_EQ(other->Columns()->Count(), 1);
  EXPECT_EQ(other->Columns()->Items(0)->FieldName(), u"NAME");
  EXPECT_EQ(other->Columns()->Items(0)->Width(), 90);
  EXPECT_EQ(other->Columns()->Items(0)->Title()->Caption(), u"名前");
}

TEST_F(DBGridTest, TheFormStreamKeepsThePublishedProperties) {
  // The stream refers to the source by name, so it needs one before the grid is written.
  Source->SetName(u"Source1");
  Grid->SetDataSource(Source);
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgIndicator} + TDBGridOptions{dgMultiSelect});
  Grid->SetReadOnly(true);
  Grid->TitleFont()->SetHeight(-19);
  Grid->SetFixedColor(clAqua);
  Grid->SetDefaultDrawing(false);
  Grid->SetImeMode(imOpen);
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(Grid);
  // Writing leaves the position at the end of the data; the reader has to start from the
  // beginning.
  stream.SetPosition(0);
  // The reader finds the source by its name among the root's components.
  auto* other = NewComponent<TssVirtualDBGrid>(Form);
  auto* otherSource = NewComponent<TDataSource>(other);
  otherSource->SetName(u"Source1");
  TReader(stream).ReadRootComponent(other);
  EXPECT_EQ(other->DataSource(), otherSource);
  EXPECT_EQ(other->Options(), Grid->Options());
  EXPECT_TRUE(other->ReadOnly());
  EXPECT_EQ(other->TitleFont()->Height(), -19);
  EXPECT_EQ(other->FixedColor(), clAqua);
  EXPECT_FALSE(other->DefaultDrawing());
  EXPECT_EQ(other->ImeMode(), imOpen);
}

TEST_F(DBGridTest, LosingTheFocusGivesTheSessionsDefaultInputMethod) {
  TEnvironmentOverride environment;
  // These variables are removed so that XMODIFIERS alone decides the input method. The expected
  // name is the part after "@im=".
  for (const char* name : {"GTK_IM_MODULE", "QT_IM_MODULE"}) environment.Set(name, std::nullopt);
  environment.Set("XMODIFIERS", "@im=fcitx");
  // A name and a mode that differ from the expected ones, so the checks below can pass only if
  // losing the focus changes both.
  Grid->SetImeName(u"other");
  Grid->SetImeMode(imOpen);
  Grid->Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(Grid->ImeMode(), imDontCare);
  EXPECT_EQ(Grid->ImeName(), u"fcitx");
}

TEST_F(DBGridTest, RowSelectDropsEditing) {
  // Both options are asked for together: row selection wins, and the editor options are dropped
  // even when they are part of the same request.
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect, dgAlwaysShowEditor});
  EXPECT_TRUE(Grid->Options().Contains(dgRowSelect));
  EXPECT_FALSE(Grid->Options().Contains(dgEditing));
  EXPECT_FALSE(Grid->Options().Contains(dgAlwaysShowEditor));
  // The cast reaches the base grid's own option set, which has to agree with the options of the
  // data grid.
  EXPECT_TRUE(static_cast<TssCustomGrid*>(Grid)->Options().Contains(goRowSelect));
  EXPECT_FALSE(static_cast<TssCustomGrid*>(Grid)->Options().Contains(goEditing));
}

TEST_F(DBGridTest, LayoutRequestsInsideALayoutOrUnderTheUpdateLock) {
  Attach(2);
  // Attaching has already rebuilt the layout, so the count starts again from here.
  Grid->Rebuilds = 0;
  Grid->BeginLayout();
  Grid->RequestLayout();
  Grid->RequestLayout();
  EXPECT_EQ(Grid->Rebuilds, 0);
  // Two requests inside one layout become a single rebuild, made at once when the layout ends.
  Grid->EndLayout();
  EXPECT_EQ(Grid->Rebuilds, 1);

  Grid->BeginUpdate();
  Grid->RequestLayout();
  Grid->RequestLayout();
  Grid->EndUpdate();
  // Ending the update lock does not rebuild by itself: the two requests are joined into one
  // rebuild that waits in the message queue, so the count reaches 2 only after ProcessMessages.
  EXPECT_EQ(Grid->Rebuilds, 1);
  Application()->ProcessMessages();
  EXPECT_EQ(Grid->Rebuilds, 2);
}

TEST_F(DBGridTest, AColumnFreedWhileTheLayoutWaitsIsNoLongerShown) {
  Attach(3);
  for (const char16_t* name : {u"ID", u"NAME", u"TOTAL"}) Grid->Columns()->Add()->SetFieldName(name);
  ASSERT_EQ(Grid->RawColumn(3), Grid->Columns()->Items(2));
  // The lock holds the layout back, so the grid still has its old four columns when it is asked
  // for grid column 3. It must answer null there and not hand out the freed column.
  Grid->BeginUpdate();
  Grid->Columns()->Delete(2);
  EXPECT_EQ(Grid->RawColumn(3), nullptr);
  EXPECT_EQ(Grid->RawColumn(2), Grid->Columns()->Items(1));
  Grid->EndUpdate();
  Application()->ProcessMessages();
  EXPECT_EQ(Grid->ColCount(), 3);
}

TEST_F(DBGridTest, KeysAndWheelBrowseTheRecords) {
  Attach(30);
  ShowAndFocus();
  const Integer visible = Grid->VisibleRowCount();
  // There must be more records than rows on screen, or the paging below would not scroll.
  ASSERT_LT(visible, 30);
  EXPECT_EQ(Grid->DataLink()->BufferCount(), visible);
  Key(VK_DOWN);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Grid->Row(), 2);
  Key(VK_NEXT);
  // Page Down moves by one screenful. With 8 visible rows it goes from record 2 to record 10.
  EXPECT_EQ(CurrentId(), 2 + visible);
  // The last visible row holds the active record; the top row is the first buffered one.
  EXPECT_EQ(Grid->DataLink()->ActiveRecord(), visible - 1);
  // Row 0 is the title, so the last visible record stands in the grid row numbered visible.
  EXPECT_EQ(Grid->Row(), visible);
  Key(VK_UP, {VK_CONTROL});
  EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 0);
  // After the Page Down the buffer holds records 3 to visible + 2, so Ctrl+Up, which goes to the
  // top row, lands on record 3.
  EXPECT_EQ(CurrentId(), 3);
  Key(VK_END, {VK_CONTROL});
  EXPECT_EQ(CurrentId(), 30);
  EXPECT_EQ(Grid->Row(), visible);
  Key(VK_HOME, {VK_CONTROL});
  EXPECT_EQ(CurrentId(), 1);
  const LPARAM at = MakeLParam(100, 100);
  // The wheel delta sits in the high word. The cast to Word keeps the sign of -120 from spreading
  // into higher bits. Each notch moves one record, so two go from 1 to 3.
  Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, at);
  Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, at);
  EXPECT_EQ(CurrentId(), 3);
  Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, at);
  EXPECT_EQ(CurrentId(), 2);
  // Columns: Right, then Ctrl+Right to the last, Home to the first.
  Key(VK_RIGHT);
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  Key(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(Grid->SelectedField(), Table->FindField(u"TOTAL"));
  Key(VK_HOME);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
}

TEST_F(DBGridTest, TheScrollBarFollowsTheRecordNumber) {
  Attach(30);
  ShowAndFocus();
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  Key(VK_DOWN);
  ASSERT_TRUE(GetScrollInfo(Grid->Handle(), SB_VERT, info));
  EXPECT_EQ(info.nMin, 1);
  EXPECT_EQ(info.nPos, 2);
  EXPECT_EQ(static_cast<Integer>(info.nPage), Grid->VisibleRowCount());
  // The range is longer than the record count by a page less one, because a scroll bar stops at
  // nMax - nPage + 1. With 8 visible rows: 30 + 8 - 1 = 37, and 37 - 8 + 1 = 30, the last record.
  EXPECT_EQ(info.nMax, 30 + Grid->VisibleRowCount() - 1);
  Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(CurrentId(), 30);
  Grid->Perform(WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(CurrentId(), 30 - Grid->VisibleRowCount());
}

TEST_F(DBGridTest, EditingACellPostsItsText) {
  Attach(3);
  ShowAndFocus();
  Key(VK_RIGHT);
  Grid->Perform(WM_CHAR, u'x', 0);
  // The character sent to the grid opens the editor. The queue is run before 'y' is sent, so that
  // the text comes out as "xy" in that order.
  Application()->ProcessMessages();
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  Grid->InplaceEditor()->Perform(WM_CHAR, u'y', 0);
  EXPECT_EQ(Table->State(), TDataSetState::dsEdit);
  // Moving to another record posts the edit; nothing here calls Post.
  Key(VK_DOWN);
  EXPECT_EQ(Table->State(), TDataSetState::dsBrowse);
  Table->First();
  EXPECT_EQ(Table->FieldByName(u"NAME").AsString(), u"xy");
}

TEST_F(DBGridTest, UndoInTheEditorBringsBackTheStoredText) {
  Attach(3);
  ShowAndFocus();
  Key(VK_RIGHT);
  const String stored = Table->FieldByName(u"NAME").AsString();
  Key(VK_F2);
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  Grid->InplaceEditor()->Perform(WM_CHAR, u'z', 0);
  ASSERT_NE(Grid->InplaceEditor()->Text(), stored);
  // 0x1A is the character Ctrl+Z sends. Undo goes back to the field's text from before the editor
  // was opened.
  Grid->InplaceEditor()->Perform(WM_CHAR, 0x1A, 0);
  EXPECT_EQ(Grid->InplaceEditor()->Text(), stored);
  Key(VK_DOWN);
  Table->First();
  EXPECT_EQ(Table->FieldByName(u"NAME").AsString(), stored);
}

TEST_F(DBGridTest, TheEditorTakesEachColumnsReadOnlyFlag) {
  Attach(3);
  ShowAndFocus();
  // TOTAL is read-only: its editor drops the typing and the record stays unedited.
  Key(VK_END);
  Key(VK_F2);
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->ReadOnly());
  Grid->InplaceEditor()->Perform(WM_CHAR, u'7', 0);
  EXPECT_EQ(Table->State(), TDataSetState::dsBrowse);
  // The same editor on NAME takes what is typed.
  Key(VK_LEFT);
  Grid->Perform(WM_CHAR, u'x', 0);
  Application()->ProcessMessages();
  EXPECT_FALSE(Grid->InplaceEditor()->ReadOnly());
  Grid->InplaceEditor()->Perform(WM_CHAR, u'y', 0);
  Key(VK_DOWN);
  Table->First();
  EXPECT_EQ(Table->FieldByName(u"NAME").AsString(), u"xy");
}

TEST_F(DBGridTest, TheEditorTakesEachColumnsFont) {
  Attach(3);
  Grid->Columns()->Items(0)->Font()->SetHeight(-20);
  Grid->Columns()->Items(1)->Font()->SetHeight(-11);
  // At 300 pixels in a grid 400 wide, ID leaves too little room for NAME, so moving right has to
  // scroll the grid.
  Grid->Columns()->Items(0)->SetWidth(300);
  TDBGridOptions options = Grid->Options();
  options.Include(dgAlwaysShowEditor);
  Grid->SetOptions(options);
  ShowAndFocus();
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_EQ(Grid->InplaceEditor()->Font()->Height(), -20);
  // The next column scrolls the grid: the editor takes that column's font, and keeps it when
  // the grid scrolls back under it.
  Key(VK_RIGHT);
  ASSERT_GT(Grid->LeftCol(), Grid->IndicatorOffset());
  EXPECT_EQ(Grid->InplaceEditor()->Font()->Height(), -11);
  // Only the scroll position changes here and NAME remains the current column, so the editor must
  // not take the font of ID, which is back in view.
  Grid->SetLeftCol(Grid->IndicatorOffset());
  EXPECT_EQ(Grid->InplaceEditor()->Font()->Height(), -11);
  // A change of the grid's own font leaves the editor on the column's.
  Grid->Font()->SetHeight(-15);
  EXPECT_EQ(Grid->InplaceEditor()->Font()->Height(), -11);
}

TEST_F(DBGridTest, ClicksBesideTheShownEditorReachTheEventsAndOnesInsideItDoNot) {
  Attach(3);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgAlwaysShowEditor});
  ShowAndFocus();
  std::vector<String> clicks;
  Grid->OnTitleClick = [&](TssColumn* Column) { clicks.push_back(u"title " + Column->FieldName()); };
  Grid->OnCellClick = [&](TssColumn* Column) { clicks.push_back(u"cell " + Column->FieldName()); };
  ASSERT_TRUE(Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Visible());
  const TPoint title = Center(Grid->CellRect(2, 0));
  Press(title);
  Release(title);
  // The editor is taken where it stands after the title click, so the press surely falls inside
  // it.
  const TPoint inEditor = Center(Grid->InplaceEditor()->BoundsRect());
  Press(inEditor);
  Release(inEditor);
  // A press on the editor's cell released over the next row's.
  Press(inEditor);
  Release(Center(Grid->CellRect(2, 2)));
  // Three gestures give two events, in the order they were made; the click that begins and ends
  // inside the editor adds none.
  EXPECT_EQ(clicks, (std::vector<String>{u"title NAME", u"cell NAME"}));
}

TEST_F(DBGridTest, DownFromTheLastRecordAppendsAndUpCancelsTheUntouchedRecord) {
  Attach(3);
  ShowAndFocus();
  Key(VK_END, {VK_CONTROL});
  Key(VK_DOWN);
  EXPECT_EQ(Table->State(), TDataSetState::dsInsert);
  // The title, three records and the new one: the appended record is in row 4.
  EXPECT_EQ(Grid->Row(), 4);
  Key(VK_UP);
  EXPECT_EQ(Table->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Table->RecordCount(), 3);
  EXPECT_EQ(CurrentId(), 3);
  // Leaving the grid cancels an untouched new record too (dgCancelOnExit); Insert makes one.
  Key(VK_INSERT);
  EXPECT_EQ(Table->State(), TDataSetState::dsInsert);
  Grid->Perform(CM_EXIT, 0, 0);
  EXPECT_EQ(Table->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Table->RecordCount(), 3);
}

TEST_F(DBGridTest, TabWrapsToTheNextRecordAndEscapeDropsTheEdit) {
  Attach(3);
  ShowAndFocus();
  // TOTAL is read-only and has no tab stop: Tab from NAME goes to the next record's ID.
  Key(VK_RIGHT);
  Key(VK_TAB);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  // Going back skips TOTAL as well, so Shift+Tab from ID reaches NAME of the record before.
  Key(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  Grid->Perform(WM_CHAR, u'q', 0);
  Application()->ProcessMessages();
  EXPECT_EQ(Table->State(), TDataSetState::dsEdit);
  // The first Escape takes back the typing, the second the edit.
  Key(VK_ESCAPE);
  EXPECT_EQ(Table->State(), TDataSetState::dsEdit);
  Key(VK_ESCAPE);
  EXPECT_EQ(Table->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Table->FieldByName(u"NAME").AsString(), u"name1");
}

TEST_F(DBGridTest, CtrlDeleteAsksOnceForTheSelectedRowsAndDeletesThemAll) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Attach(5);
  ShowAndFocus();
  // Shift+Down selects the row it leaves and the row it reaches.
  Key(VK_DOWN, {VK_SHIFT});
  ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
  // Cancel must leave the records and the selection as they were, because the next call deletes
  // the same two rows.
  String question = AnswerBox(mrCancel, [&] { Key(VK_DELETE, {VK_CONTROL}); });
  EXPECT_EQ(question, u"選択されたレコードをすべて削除してよいですか？");
  EXPECT_EQ(Table->RecordCount(), 5);
  question = AnswerBox(mrOk, [&] { Key(VK_DELETE, {VK_CONTROL}); });
  EXPECT_EQ(Table->RecordCount(), 3);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  Table->First();
  // Records 1 and 2 were the selected ones, so the table now begins with 3.
  EXPECT_EQ(CurrentId(), 3);
  // A single record gets the single question.
  Grid->SelectedRows()->Clear();
  question = AnswerBox(mrOk, [&] { Key(VK_DELETE, {VK_CONTROL}); });
  EXPECT_EQ(question, u"レコードを削除しますか？");
  EXPECT_EQ(Table->RecordCount(), 2);
}

TEST_F(DBGridTest, SelectedRowsStaySortedAndFollowTheDataset) {
  Attach(6);
  TssBookmarkList* rows = Grid->SelectedRows();
  rows->SetCurrentRowSelected(true);
  // Selecting a selected row again adds no second bookmark, and unselecting a row that is not
  // selected, as below, changes nothing.
  rows->SetCurrentRowSelected(true);
  EXPECT_EQ(rows->Count(), 1);
  Table->Next();
  rows->SetCurrentRowSelected(false);
  EXPECT_EQ(rows->Count(), 1);
  // The rows are chosen out of order on purpose: with record 1 the list must come out as 1, 3, 4,
  // 5.
  for (Integer id : {5, 3, 4}) {
    Table->Locate(u"ID", TFieldValue(Int64{id}));
    rows->SetCurrentRowSelected(true);
  }
  ASSERT_EQ(rows->Count(), 4);
  for (Integer i = 1; i < rows->Count(); ++i) EXPECT_LT(Table->CompareBookmarks(rows->Items(i - 1), rows->Items(i)), 0);
  EXPECT_THROW(rows->Items(4), EListError);

  // Another hand deletes record 4 behind the grid's back: Refresh drops just its bookmark.
  const TBookmark four = rows->Items(2);
  // With the controls disabled the grid is not told of the deletion, so the list keeps a bookmark
  // whose record is gone until Refresh.
  Table->DisableControls();
  Table->SetBookmark(four);
  Table->Delete();
  Table->EnableControls();
  // Refresh returns true when it dropped something; the second call below finds nothing to drop
  // and returns false.
  EXPECT_TRUE(rows->Refresh());
  EXPECT_EQ(rows->Count(), 3);
  EXPECT_EQ(rows->IndexOf(four), -1);
  EXPECT_FALSE(rows->Refresh());

  // Delete removes the three remaining selected records although the dataset moves.
  rows->Delete();
  EXPECT_EQ(rows->Count(), 0);
  // Six records, less record 4 and the selected 1, 3 and 5, leave 2 and 6.
  EXPECT_EQ(Table->RecordCount(), 2);
  EXPECT_FALSE(Table->ControlsDisabled());

  Grid->SetDataSource(nullptr);
  // Without a dataset there is no current row to select, which is an error and not a silent no-op.
  EXPECT_THROW(rows->SetCurrentRowSelected(true), EInvalidGridOperation);
}

TEST_F(DBGridTest, ErrorsLeaveTheControlsEnabledAndTheActiveRecordInPlace) {
  Attach(4);
  ShowAndFocus();
  TssBookmarkList* rows = Grid->SelectedRows();
  rows->SetCurrentRowSelected(true);
  Table->Next();
  rows->SetCurrentRowSelected(true);
  // A read-only table makes the deletion fail while it is under way. The controls it disabled must
  // be enabled again on that path too, or the grid would stop following the table.
  Table->SetReadOnly(true);
  EXPECT_THROW(rows->Delete(), EDatabaseError);
  EXPECT_FALSE(Table->ControlsDisabled());
  EXPECT_EQ(Table->RecordCount(), 4);
  Table->SetReadOnly(false);

  // The handler throws in the middle of painting, so whatever the grid changed on the link to draw
  // a row must be put back as the exception passes.
  Grid->OnDrawColumnCell = [](TObject*, const TRect&, Integer, TssColumn*, TGridDrawState) {
    throw EAbort(u"drawing");
  };
  const Integer active = Grid->DataLink()->ActiveRecord();
  EXPECT_THROW(Form->PaintWindowNow(), EAbort);
  EXPECT_EQ(Grid->DataLink()->ActiveRecord(), active);
  Grid->Rebuilds = 0;
  Grid->RequestLayout();
  // A rebuild made at once shows that neither error left a layout or an update lock open;
  // otherwise the request would still be waiting.
  EXPECT_EQ(Grid->Rebuilds, 1);
}

// Adds pixel readers to the grid fixture. They read what is already drawn, so a test must call
// PaintWindowNow after its last change and before using them.
class DBGridPaintTest : public DBGridTest {
 protected:
  // The pixels of a cell that are not the background colour.
  Integer InkIn(const TRect& cell, TColor background) {
    Integer ink = 0;
    for (Integer y = cell.Top; y < cell.Bottom; ++y) {
      for (Integer x = cell.Left; x < cell.Right; ++x) {
        // Pixels come back as plain RGB values, so a system colour such as clWindow has to be
        // converted before it is compared.
        if (ClientPixel(Form, {x, y}) != ColorToRGB(background)) ++ink;
      }
    }
    return ink;
  }
  // The black pixels of a cell, as a picture to compare.
  std::vector<TPoint> BlackIn(const TRect& cell) {
    std::vector<TPoint> black;
    for (Integer y = cell.Top; y < cell.Bottom; ++y) {
      for (Integer x = cell.Left; x < cell.Right; ++x) {
        // Points are kept relative to the cell's corner, so pictures from different cells can be
        // compared. To get a window position, add the cell's Left and Top again.
        if (ClientPixel(Form, {x, y}) == ColorToRGB(clBlack)) black.push_back({x - cell.Left, y - cell.Top});
      }
    }
    return black;
  }
  // Takes one pixel off each side, so that the frame of a cell does not count as ink.
  static TRect Inner(TRect r) {
    InflateRect(r, -1, -1);
    return r;
  }
};

TEST_F(DBGridPaintTest, SelectedRowsStayHighlightedWhileAnotherRecordChanges) {
  struct TCase {
    const char* Name;
    std::function<void(TDataSet&)> Start;
    std::vector<bool> Highlighted;  // grid rows 1, 2, ...
  };
  // An edit keeps the rows in place, so rows 1 and 3 stay highlighted. An insert at record 2 puts
  // the new record in row 2 and moves records 2 and 3 to rows 3 and 4, so the highlights are on 1
  // and 4.
  const std::vector<TCase> cases = {
      {"edit", [](TDataSet& d) { d.Edit(); }, {true, false, true}},
      {"insert", [](TDataSet& d) { d.Insert(); }, {true, false, false, true}},
  };
  Attach(3);
  TDBGridOptions options = Grid->Options();
  options.Include(dgMultiSelect);
  Grid->SetOptions(options);
  for (Integer recNo : {1, 3}) {
    Table->SetRecNo(recNo);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Table->SetRecNo(2);
    c.Start(*Table);
    Form->PaintWindowNow();
    for (size_t i = 0; i < c.Highlighted.size(); ++i) {
      const TRect cell = Grid->CellRect(2, static_cast<Integer>(i) + 1);
      // The sample is taken close to the top right corner, where the short left-aligned text does
      // not reach, so it shows the background.
      const bool highlighted = ClientPixel(Form, {cell.Right - 3, cell.Top + 2}) == ColorToRGB(clHighlight);
      EXPECT_EQ(highlighted, c.Highlighted[i]) << "row " << i + 1;
    }
    // Cancelling takes the inserted row away again, so each case starts from the same three
    // records.
    Table->Cancel();
  }
}

TEST_F(DBGridPaintTest, TitlesAndTheIndicatorOfTheActiveRecord) {
  Attach(3);
  Table->Next();
  Form->PaintWindowNow();
  // The title cell: the caption's ink on the fixed colour.
  EXPECT_GT(InkIn(Inner(Grid->CellRect(2, 0)), clBtnFace), 0);
  EXPECT_EQ(ClientPixel(Form, {Grid->CellRect(2, 0).Right - 3, Grid->CellRect(2, 0).Top + 2}), ColorToRGB(clBtnFace));
  // Only the active record's indicator cell shows an image: the arrow in browse state.
  const std::vector<TPoint> arrow = BlackIn(Inner(Grid->CellRect(0, 2)));
  EXPECT_FALSE(arrow.empty());
  EXPECT_TRUE(BlackIn(Inner(Grid->CellRect(0, 1))).empty());
  EXPECT_TRUE(BlackIn(Inner(Grid->CellRect(0, 3))).empty());
  // The image is vertically centred in the row and stands one pixel from the cell's right.
  const TRect cell = Inner(Grid->CellRect(0, 2));
  // Both start at the opposite extreme, so the loop ends with the topmost and the rightmost black
  // pixel.
  Integer top = cell.Bottom;
  Integer right = 0;
  for (const TPoint& p : arrow) {
    top = std::min(top, p.Y + cell.Top);
    right = std::max(right, p.X + cell.Left);
  }
  // For a cell from 20 to 38 this gives (20 + 38 - 12) / 2 + 2 = 25. The division is a
  // whole-number one, so an odd height rounds down.
  EXPECT_EQ(top, (cell.Top + cell.Bottom - 12) / 2 + 2);
  EXPECT_EQ(right, cell.Right - 1 - 8 + 5);
  // Editing shows another image in the same cell.
  Table->Edit();
  Form->PaintWindowNow();
  const std::vector<TPoint> edit = BlackIn(Inner(Grid->CellRect(0, 2)));
  EXPECT_FALSE(edit.empty());
  // The two images are told apart by their number of black pixels, so an image with the same count
  // would fail here even if its shape differed.
  EXPECT_NE(edit.size(), arrow.size());
  Table->Cancel();
  // Data cells: the record's text on the window colour.
  EXPECT_GT(InkIn(Inner(Grid->CellRect(2, 1)), clWindow), 0);
}

}  // namespace

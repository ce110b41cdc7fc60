/*
 * Keeps the cells in FData, a sparse list from row number to a TStringSparseList that holds that
 * row's texts and objects. The row and column views in FRows and FCols hold no text: they turn an
 * index into a cell and call the grid back. SetCells and SetObjects both end in CellChanged, which
 * repaints the cell at once or, while a view is updating, leaves one repaint of the grid to
 * SetStringsUpdating. Painting picks the single-line or the multi-line path cell by cell, and the
 * multi-line path moves the shared attribute object FMLAData. The mouse overrides can take a
 * handler off while the base class works.
 */
#include "screen/grids/ssStringGrid.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/TextLayout.h"
#include "platform/vcl/TypInfo.h"

namespace {

const char16_t* const FixedLineCount = u"グリッドの行を追加/削除することはできません";

// Above these counts the stores use the large sections.
constexpr Integer ManyCols = 512;
constexpr Integer ManyRows = 256;

const TPublishedProperties<TssStringGrid> registered(
    {SetProperty<TssStringGrid, TssDisableEvent>(u"DisableFixedCellEvent", u"TssDisableFixedCellEvent",
                                                 &TssStringGrid::DisableFixedCellEvent,
                                                 &TssStringGrid::SetDisableFixedCellEvent, dfeMouse),
     BoolProperty<TssStringGrid>(u"DoubleBufferAllDraw", &TssStringGrid::DoubleBufferAllDraw,
                                 &TssStringGrid::SetDoubleBufferAllDraw),
     EventProperty(u"OnEnterCell", u"TssOnEnterCellEvent"), EventProperty(u"OnExitCell", u"TssOnExitCellEvent")});

// The gap between a cell's text and the cell's sides.
constexpr Integer TextMargin = 3;
// Single-line text sits this far above the cell's bottom.
constexpr Integer BottomMargin = 2;

// For a cell from 10 to 110 and a text 40 wide this gives 13 on the left, 67 on the right and 40
// in the centre. A centred text wider than the cell starts left of it, so callers have to clip.
Integer TextLeft(TAlignment Alignment, const TRect& ARect, Integer TextWidth) {
  switch (Alignment) {
    case taRightJustify:
      return ARect.Right - TextWidth - TextMargin;
    case taCenter:
      return ARect.Left + (ARect.Right - ARect.Left - TextWidth) / 2;
    default:
      return ARect.Left + TextMargin;
  }
}

// The limit itself still counts as small: 512 columns take SPASmall, 513 take SPALarge.
TSPAQuantum QuantumFor(Integer Count, Integer Many) { return Count > Many ? SPALarge : SPASmall; }

// Frees every item of a store of owned objects of class T.
template <class T>
void FreeItems(const TSparseList& List) {
  // The list keeps its pointers after the items are gone, so this fits only the destructor. T has
  // to be the type that was stored, since the list knows its items as void*.
  List.ForAll([](Integer, void* item) {
    delete static_cast<T*>(item);
    return 0;
  });
}

}  // namespace

// ---- TssStringGridStrings

TssStringGridStrings::TssStringGridStrings(TssStringGrid* AGrid, Integer AIndex) : FGrid(AGrid), FIndex(AIndex) {}

// The sign of FIndex tells row from column, and the shift by one keeps 0 free for the empty view.
// With FIndex 3, index 5 is column 5 of row 2; with FIndex -3 it is row 5 of column 2. The readers
// take a negative X as "no cell".
TGridCoord TssStringGridStrings::CellOf(Integer Index) const {
  if (FIndex > 0) return {Index, FIndex - 1};
  if (FIndex < 0) return {-FIndex - 1, Index};
  return {-1, -1};
}

Integer TssStringGridStrings::Count() const {
  if (FIndex > 0) return FGrid->ColCount();
  if (FIndex < 0) return FGrid->RowCount();
  return 0;
}

String TssStringGridStrings::Get(Integer Index) const {
  const TGridCoord cell = CellOf(Index);
  if (cell.X < 0) return String();
  return FGrid->Cells(cell.X, cell.Y);
}

TObject* TssStringGridStrings::GetObject(Integer Index) const {
  const TGridCoord cell = CellOf(Index);
  if (cell.X < 0) return nullptr;
  return FGrid->Objects(cell.X, cell.Y);
}

// Unlike Get, this has no test for the empty view: the cell -1, -1 goes on to SetCells, which does
// not accept negative indexes.
void TssStringGridStrings::Put(Integer Index, const String& S) {
  const TGridCoord cell = CellOf(Index);
  FGrid->SetCells(cell.X, cell.Y, S);
}

void TssStringGridStrings::PutObject(Integer Index, TObject* AObject) {
  const TGridCoord cell = CellOf(Index);
  FGrid->SetObjects(cell.X, cell.Y, AObject);
}

// Only the text decides whether a cell is empty, so a cell that holds just an object is filled and
// keeps its object. With the texts "a", "", "c" the new string lands at 1.
Integer TssStringGridStrings::Add(const String& S) {
  for (Integer i = 0; i < Count(); ++i) {
    if (!Get(i).empty()) continue;
    Put(i, S);
    return i;
  }
  return -1;
}

void TssStringGridStrings::Clear() {
  // A row has a store of its own, so only the cells it holds are visited, and a row never written
  // to costs nothing.
  if (FIndex > 0) {
    const auto* row = static_cast<const TStringSparseList*>(FGrid->FData->Get(FIndex - 1));
    if (row == nullptr) return;
    // Clearing removes records, so the walk goes over the indexes taken beforehand.
    std::vector<Integer> held;
    row->List().ForAll([&held](Integer index, void*) {
      held.push_back(index);
      return 0;
    });
    for (Integer i : held) {
      PutObject(i, nullptr);
      Put(i, String());
    }
    return;
  }
  if (FIndex == 0) return;
  // A column's cells lie scattered over the row stores, so there is no list of held cells to walk
  // and each row is visited.
  for (Integer i = Count() - 1; i >= 0; --i) {
    PutObject(i, nullptr);
    Put(i, String());
  }
}

void TssStringGridStrings::Delete(Integer) { RaiseGridError(FixedLineCount); }

void TssStringGridStrings::Insert(Integer, const String&) { RaiseGridError(FixedLineCount); }

void TssStringGridStrings::Assign(const TStrings& Source) {
  // The update state holds back the repaint of the single cells. Cells beyond the shorter list
  // keep their contents: 3 source strings put into a row of 5 leave cells 3 and 4 alone.
  Updating([&] {
    const Integer count = std::min(Source.Count(), Count());
    for (Integer i = 0; i < count; ++i) {
      Put(i, Source.Get(i));
      PutObject(i, Source.GetObject(i));
    }
  });
}

// The flag belongs to the grid, not to this view, so writes made through other views or straight
// to the grid are held back as well.
void TssStringGridStrings::SetUpdateState(bool Updating) { FGrid->SetStringsUpdating(Updating); }

// ---- TssStringGrid

TssStringGrid::TssStringGrid(TComponent* AOwner) : TssDrawGrid(AOwner) {
  CreateLists();
  FMLAData = std::make_unique<TssMultiLineAttribute>(this);
}

// The attribute object works on this grid, so it goes while the cell stores still exist. The items
// are deleted before the lists that point to them, whose own release comes with the members.
TssStringGrid::~TssStringGrid() {
  FMLAData.reset();
  FreeItems<TssStringGridStrings>(*FRows);
  FreeItems<TssStringGridStrings>(*FCols);
  FreeItems<TStringSparseList>(*FData);
}

void TssStringGrid::CreateLists() {
  // The quantum is chosen from the counts at this moment and is not chosen again when the grid
  // grows later.
  if (!FCols) FCols = std::make_unique<TSparseList>(QuantumFor(ColCount(), ManyCols));
  if (!FRows) FRows = std::make_unique<TSparseList>(QuantumFor(RowCount(), ManyRows));
  if (!FData) FData = std::make_unique<TSparseList>(QuantumFor(RowCount(), ManyRows));
}

TStringSparseList* TssStringGrid::DataRow(Integer ARow) {
  if (auto* row = static_cast<TStringSparseList*>(FData->Get(ARow))) return row;
  // The unique_ptr owns the new row until the list has it, so an exception in Put does not leak
  // it. The quantum follows the column count at the row's first write.
  auto row = std::make_unique<TStringSparseList>(QuantumFor(ColCount(), ManyCols));
  FData->Put(ARow, row.get());
  return row.release();
}

// Finds or creates the view, using the index code that CellOf reads back: row 0 becomes 1 and
// column 0 becomes -1.
TssStringGridStrings* TssStringGrid::RowColStrings(Integer Index, bool IsCol) {
  TSparseList& views = IsCol ? *FCols : *FRows;
  if (auto* view = static_cast<TssStringGridStrings*>(views.Get(Index))) return view;
  auto view = std::make_unique<TssStringGridStrings>(this, IsCol ? -Index - 1 : Index + 1);
  views.Put(Index, view.get());
  return view.release();
}

String TssStringGrid::Cells(Integer ACol, Integer ARow) const {
  const auto* row = static_cast<const TStringSparseList*>(FData->Get(ARow));
  // Reading a row without a store gives an empty text and does not create one; DataRow, on the
  // write path, does.
  if (row == nullptr) return String();
  return row->Get(ACol);
}

void TssStringGrid::SetCells(Integer ACol, Integer ARow, const String& Value) {
  DataRow(ARow)->Put(ACol, Value);
  // The results are dropped on purpose: the calls matter for creating the views of this column and
  // row when they do not exist yet.
  RowColStrings(ACol, true);
  RowColStrings(ARow, false);
  CellChanged(ACol, ARow);
}

TObject* TssStringGrid::Objects(Integer ACol, Integer ARow) const {
  const auto* row = static_cast<const TStringSparseList*>(FData->Get(ARow));
  if (row == nullptr) return nullptr;
  return row->GetObject(ACol);
}

void TssStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) {
  DataRow(ARow)->PutObject(ACol, Value);
  RowColStrings(ACol, true);
  RowColStrings(ARow, false);
  CellChanged(ACol, ARow);
}

TStrings* TssStringGrid::Rows(Integer Index) { return RowColStrings(Index, false); }

void TssStringGrid::SetRows(Integer Index, const TStrings& Value) { RowColStrings(Index, false)->Assign(Value); }

TStrings* TssStringGrid::Cols(Integer Index) { return RowColStrings(Index, true); }

void TssStringGrid::SetCols(Integer Index, const TStrings& Value) { RowColStrings(Index, true)->Assign(Value); }

// FCellsSet records which way the last write went: true when the cell was repainted at once, false
// when the repaint was put off.
void TssStringGrid::CellChanged(Integer ACol, Integer ARow) {
  if (!FUpdating) {
    RepaintCell(ACol, ARow);
    FCellsSet = true;
  } else {
    FNeedsUpdating = true;
    FCellsSet = false;
  }
  // Reloads the editor when its own cell was written by other code. While StoreEditText is
  // writing, FEditUpdate is above 0 and the editor keeps its state, since the text came from
  // there.
  if (ACol == Col() && ARow == Row() && FEditUpdate == 0) ResetEditorCell();
  // A write during an update closes the editor, whichever cell was written.
  if (!FCellsSet) CloseEditor();
}

void TssStringGrid::SetStringsUpdating(bool Updating) {
  FUpdating = Updating;
  // Ending an update in which no cell was written repaints nothing.
  if (Updating || !FNeedsUpdating) return;
  RepaintGrid();
  FNeedsUpdating = false;
}

// The handler works on a local copy, so whatever it puts there reaches the editor without changing
// the cell.
String TssStringGrid::QueryEditText(Integer ACol, Integer ARow) {
  String result = Cells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, result);
  return result;
}

void TssStringGrid::StoreEditText(Integer ACol, Integer ARow, const String& Value) {
  {
    // The scope guard lowers the count even when SetCells throws; a count left above 0 would stop
    // CellChanged from reloading the editor for good. The base call below runs after the count is
    // back down.
    ++FEditUpdate;
    auto done = ScopeExit([this] { --FEditUpdate; });
    if (Value != Cells(ACol, ARow)) SetCells(ACol, ARow, Value);
  }
  TssDrawGrid::StoreEditText(ACol, ARow, Value);
}

// Each stored row shifts its own cells; rows without a store have nothing to move. The column
// views stay put because they stand for a position, not for the content that moved.
void TssStringGrid::DoColumnMoved(Integer FromIndex, Integer ToIndex) {
  FData->ForAll([FromIndex, ToIndex](Integer, void* item) {
    static_cast<TStringSparseList*>(item)->Move(FromIndex, ToIndex);
    return 0;
  });
  Invalidate();
  TssDrawGrid::DoColumnMoved(FromIndex, ToIndex);
}

void TssStringGrid::DoRowMoved(Integer FromIndex, Integer ToIndex) {
  // One move of the row stores carries all their cells along, so no row is touched inside.
  FData->Move(FromIndex, ToIndex);
  Invalidate();
  TssDrawGrid::DoRowMoved(FromIndex, ToIndex);
}

void TssStringGrid::SetMultiLineEnabled(bool Value) {
  FMLAEnabled = Value;
  Repaint();
}

TssMultiLineAttribute* TssStringGrid::MultiLine(Integer ACol, Integer ARow, Integer ALineIndex) {
  FMLAData->SetCol(ACol);
  FMLAData->SetRow(ARow);
  FMLAData->SetLineIndex(ALineIndex);
  return FMLAData.get();
}

// Sets the cell but not the line index. The list belongs to the attribute object and is refilled
// when that moves to another cell.
TStringList* TssStringGrid::MultiItems(Integer ACol, Integer ARow) {
  FMLAData->SetCol(ACol);
  FMLAData->SetRow(ARow);
  return FMLAData->LineItems();
}

void TssStringGrid::SetMultiItems(Integer ACol, Integer ARow, const TStringList& Value) {
  // Another cell's lines come in the attribute object's own list, which positioning on this
  // cell refills: they are taken first. Only the lines: a sorted list would leave the object
  // sorting every cell's lines from then on.
  TStringList lines;
  lines.AddStrings(Value);
  MultiItems(ACol, ARow)->Assign(lines);
}

bool TssStringGrid::IsMultiLineCell(Integer ACol, Integer ARow) const {
  if (FMLAEnabled) return true;
  // Line breaks are brought to one form first, so a lone line feed counts too: "a\nb" is searched
  // as "a\r\nb". A break at the very end also makes the cell multi-line.
  return AdjustLineBreaks(Cells(ACol, ARow)).find(u"\r\n") != String::npos;
}

TAlignment TssStringGrid::ColumnTextAlignment(Integer ACol, Integer ARow) const {
  // Only fixed rows take the fixed alignment; a fixed column takes the normal column alignment in
  // the rows below them.
  return ARow < FixedRows() ? GetFixedColAlignment(ACol) : GetColAlignment(ACol);
}

void TssStringGrid::PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  if (DefaultDrawing()) {
    if (IsMultiLineCell(ACol, ARow)) {
      DrawMultiLineText(ACol, ARow, ARect);
    } else {
      DrawSingleLineText(ACol, ARow, ARect);
    }
  }
  // Comes after the text, so whatever the base class or its handlers draw lies on top. It runs
  // with DefaultDrawing off as well.
  TssDrawGrid::PaintCell(ACol, ARow, ARect, AState);
}

void TssStringGrid::DrawSingleLineText(Integer ACol, Integer ARow, const TRect& ARect) {
  TCanvas* canvas = Canvas();
  const String text = Cells(ACol, ARow);
  const Integer x = TextLeft(ColumnTextAlignment(ACol, ARow), ARect, canvas->TextWidth(text));
  // With the cell's bottom at 20 and a text 13 high, the text starts at 5.
  const Integer y = ARect.Bottom - canvas->TextHeight(text) - BottomMargin;
  ExtTextOut(canvas->Handle(), x, y, ETO_CLIPPED | ETO_OPAQUE, &ARect, text, nullptr);
}

// MultiItems places FMLAData on this cell, and the loop then moves only its line index, so
// line.Font() and line.Alignment() answer for the line being drawn.
void TssStringGrid::DrawMultiLineText(Integer ACol, Integer ARow, const TRect& ARect) {
  TCanvas* canvas = Canvas();
  TFont saved;
  Integer y = ARect.Top + TextMargin;
  // Split once: positioning on a line leaves the cell's text, and so its lines, as they are.
  const TStringList* lines = MultiItems(ACol, ARow);
  TssMultiLineAttribute& line = *FMLAData;
  for (Integer i = 0; i < lines->Count(); ++i) {
    line.SetLineIndex(i);
    const String text = lines->Get(i);
    // The canvas font is saved and put back for each line, so one line's own font does not carry
    // over to the next.
    saved.Assign(canvas->Font());
    if (!line.DefaultFont()) canvas->SetFont(line.Font());
    const TAlignment alignment = line.DefaultAlignment() ? ColumnTextAlignment(ACol, ARow) : line.Alignment();
    const Integer x = TextLeft(alignment, ARect, canvas->TextWidth(text));
    // No ETO_OPAQUE here, unlike the single-line case: it would fill the whole cell for each line
    // and wipe out the lines above.
    ExtTextOut(canvas->Handle(), x, y, ETO_CLIPPED, &ARect, text, nullptr);
    y += canvas->TextHeight(u"a");
    canvas->SetFont(&saved);
  }
}

// Asks for the hit-test point rather than taking coordinates, so it also serves DblClick, which
// receives none. Outside the cells the indexes stay negative and the answer is false.
bool TssStringGrid::OverFixedCell() const {
  Integer col = -1;
  Integer row = -1;
  MouseToCell(HitTestPoint().X, HitTestPoint().Y, col, row);
  return col >= 0 && row >= 0 && (col < FixedCols() || row < FixedRows());
}

template <class Handler, class Work>
void TssStringGrid::HoldingBack(Handler& handler, TssDisableEvent member, Work&& work) {
  // The cheap tests come first, so the pointer is looked up only when a handler is set and its
  // event is switched off.
  if (!handler || !FDisableFixedCellEvent.Contains(member) || !OverFixedCell()) {
    work();
    return;
  }
  // The base class then finds no handler but still does its own work. The guard puts the handler
  // back even when work throws, and overwrites a handler assigned in the meantime.
  Handler held = std::exchange(handler, nullptr);
  auto restore = ScopeExit([&handler, &held] { handler = std::move(held); });
  work();
}

void TssStringGrid::DblClick() {
  HoldingBack(OnDblClick, dfeDblClick, [this] { TssDrawGrid::DblClick(); });
}

void TssStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  HoldingBack(OnMouseDown, dfeMouse, [&] { TssDrawGrid::MouseDown(Button, Shift, X, Y); });
}

void TssStringGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  HoldingBack(OnMouseMove, dfeMouse, [&] { TssDrawGrid::MouseMove(Shift, X, Y); });
}

void TssStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  HoldingBack(OnMouseUp, dfeMouse, [&] { TssDrawGrid::MouseUp(Button, Shift, X, Y); });
}

TFont* TssStringGrid::ZoomColFont(Integer col) const {
  // The column info object is shared and is moved here despite the const, so code that relies on
  // its position must set it again. The row and cell versions below do the same with theirs.
  FssGridColInfo->SetCol(col);
  return FssGridColInfo->Font();
}

TFont* TssStringGrid::ZoomRowFont(Integer row) const {
  FssGridRowInfo->SetRow(row);
  return FssGridRowInfo->Font();
}

TFont* TssStringGrid::ZoomCellFont(Integer col, Integer row) const {
  FssGridCellInfo->SetCol(col);
  FssGridCellInfo->SetRow(row);
  return FssGridCellInfo->Font();
}

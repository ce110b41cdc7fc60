/*
 * Holds the storage code behind the grid's attributes and the helpers for its extent arrays and
 * rectangles. The cell table is a list of columns, each a record list of cells, and all columns
 * have the same number of cells. The grid places the cursor with SetCol and SetRow, and attribute
 * access then goes through Cell, which gives none beyond the table. Fonts, pens and line sets are
 * copied into the entry's own objects, so callers keep what they pass in.
 */
#include "screen/grids/ssGridInfo.h"

#include <algorithm>

#include "screen/grids/ssGridsShared.h"

namespace {

// Edges inclusive, as the selection's symmetric difference needs.
bool IncludedIn(const TRect& r, TPoint p) { return r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom; }

}  // namespace

void RaiseGridError(const String& Msg) { throw EInvalidGridOperation(Msg); }

Integer GridMin(Integer A, Integer B) { return std::min(A, B); }

Integer GridMax(Integer A, Integer B) { return std::max(A, B); }

// The corners may come in any order: (4, 1) and (2, 3) give columns 2 to 4 and rows 1 to 3.
TGridRect MakeGridRect(TGridCoord Coord1, TGridCoord Coord2) {
  return {std::min(Coord1.X, Coord2.X), std::min(Coord1.Y, Coord2.Y), std::max(Coord1.X, Coord2.X),
          std::max(Coord1.Y, Coord2.Y)};
}

bool CellInGridRect(Integer Col, Integer Row, const TGridRect& Rect) {
  return Rect.Left <= Col && Col <= Rect.Right && Rect.Top <= Row && Row <= Rect.Bottom;
}

void RectXorParts(const TRect& R1, const TRect& R2, TRect (&Parts)[4]) {
  for (TRect& part : Parts) part = TRect{};
  TRect I;
  if (!IntersectRect(I, R1, R2)) {
    Parts[0] = R1;
    Parts[1] = R2;
    return;
  }
  TRect U;
  UnionRect(U, R1, R2);
  auto included = [&](TPoint p) { return IncludedIn(R1, p) || IncludedIn(R2, p); };
  // A part starts as a strip without thickness on one edge of U, spanning the points that lie in
  // R1 or R2; the caller then moves its inner side to the edge of I. If neither p1 nor p2 is
  // covered, the part stays zero.
  auto build = [&](TRect& part, TPoint p1, TPoint p2, TPoint p3) {
    if (included(p1)) {
      part = Rect(p1, included(p3) ? p3 : p2);
      return true;
    }
    if (!included(p2)) return false;
    part = Rect(p2, p3);
    return true;
  };
  // For R1 (0, 0, 4, 4) and R2 (2, 2, 6, 6) the parts become (0, 0, 2, 4), (2, 0, 4, 2), (4, 2, 6,
  // 6) and (2, 4, 4, 6).
  if (build(Parts[0], {U.Left, U.Top}, {U.Left, I.Top}, {U.Left, I.Bottom})) Parts[0].Right = I.Left;
  if (build(Parts[1], {I.Left, U.Top}, {I.Right, U.Top}, {U.Right, U.Top})) Parts[1].Bottom = I.Top;
  if (build(Parts[2], {U.Right, I.Top}, {U.Right, I.Bottom}, {U.Right, U.Bottom})) Parts[2].Left = I.Right;
  if (build(Parts[3], {U.Left, U.Bottom}, {I.Left, U.Bottom}, {I.Right, U.Bottom})) Parts[3].Top = I.Bottom;
}

void ResizeExtents(TExtents& Extents, Integer Index, Integer Amount, Integer Default) {
  if (Amount == 0) return;
  const Integer oldCount = Extents.empty() ? 0 : Extents[0];
  if (Index < 0 || Index > oldCount) RaiseGridError(IndexOutOfRange);
  // Adding in 64 bits keeps a large Amount from overflowing before the limits are checked.
  const Int64 newCount = static_cast<Int64>(oldCount) + Amount;
  if (newCount < 0) RaiseGridError(TooManyDeleted);
  if (newCount >= MaxGridExtentCount) RaiseGridError(GridTooLarge);
  if (newCount == 0) {
    Extents.clear();
    return;
  }
  Extents.resize(static_cast<std::size_t>(newCount) + 1);
  // Item Index sits in slot Index + 1. Widths 10, 20, 30 grown by 2 at item 1 with default 64
  // become 10, 64, 64, 64, 64. The test keeps the start within the array when shrinking cuts below
  // Index.
  if (Index < newCount) std::fill(Extents.begin() + Index + 1, Extents.end(), Default);
  Extents[0] = static_cast<Integer>(newCount);
}

void SetExtentCount(TExtents& Extents, Integer NewCount, Integer Default) {
  const Integer oldCount = Extents.empty() ? 0 : Extents[0];
  // Working at the old end keeps the existing entries: growing appends defaults, shrinking cuts
  // the tail.
  ResizeExtents(Extents, oldCount, NewCount - oldCount, Default);
}

void MoveExtentEntry(TExtents& Extents, Integer FromPos, Integer ToPos) {
  const Integer slots = static_cast<Integer>(Extents.size());
  if (Extents.empty() || FromPos < 1 || ToPos < 1 || FromPos >= slots || ToPos >= slots) return;
  const auto from = Extents.begin() + FromPos;
  const auto to = Extents.begin() + ToPos;
  // Slot 0 holds the count and never takes part. Entries a, b, c, d moved from slot 1 to 3 become
  // b, c, a, d; from 3 to 1 they become c, a, b, d.
  if (FromPos < ToPos) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
}

bool SameExtents(const TExtents& E1, const TExtents& E2) {
  // A missing array differs from a present one, even if that one holds nothing but defaults.
  if (E1.empty() || E2.empty()) return E1.empty() == E2.empty();
  if (E1[0] != E2[0]) return false;
  for (Integer i = 1; i <= E1[0]; ++i) {
    if (E1[i] != E2[i]) return false;
  }
  return true;
}

// ---- TssGridColInfo

TImeMode TssGridColInfo::ImeMode() const {
  TssGridColItem* item = FItems.InRange(FCol);
  return item != nullptr ? item->ImeMode : imDontCare;
}

void TssGridColInfo::SetImeMode(TImeMode Value) {
  if (TssGridColItem* item = FItems.InRange(FCol)) item->ImeMode = Value;
}

// ---- TssCellLine

TssCellLine::TssCellLine(TComponent* AOwner) : TComponent(AOwner), FOwner(AOwner) {}

TssCellLine::~TssCellLine() = default;

TPen* TssCellLine::Side(int index) {
  TPen* pen = FLines[index].get();
  // Set on every read, because SetSide may have made a new pen since, which has no handler yet.
  if (pen != nullptr) pen->OnChange = [this](TObject*) { SideChanged(); };
  return pen;
}

void TssCellLine::SetSide(int index, const TPen* Value) { AssignGridAttribute(FLines[index], Value); }

// Assigning the pen to its own side would leave it unchanged; only the news goes on.
void TssCellLine::SideChanged() {
  if (!OnChange) return;
  if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
  OnChange(this);
}

bool TssCellLine::isLineSetting() const {
  return std::any_of(std::begin(FLines), std::end(FLines), [](const auto& pen) { return pen != nullptr; });
}

void TssCellLine::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TssCellLine*>(Source);
  if (source == nullptr) return TComponent::Assign(Source);
  if (source == this) return;
  // Read through the source's properties, so that its pens report to it afterwards.
  auto* readable = const_cast<TssCellLine*>(source);
  for (int side = 0; side < 4; ++side) SetSide(side, readable->Side(side));
}

// ---- TssGridCellInfo

TssGridCellItem::~TssGridCellItem() {
  // The line sets are held by bare pointers and are also components of the grid, so the cells have
  // to go before the grid frees its components.
  if (CellOuterLine != nullptr) CellOuterLine->Free();
  if (CellInnerLine != nullptr) CellInnerLine->Free();
}

TssGridCellInfo::TssGridCellInfo(TComponent* AOwner) : FOwner(AOwner) {
  // Columns come first: SetRowCount only visits existing columns, so the other order would leave
  // the table without rows.
  SetColCount(5);
  SetRowCount(5);
}

TssGridCellInfo::~TssGridCellInfo() {
  SetColCount(0);
  SetRowCount(0);
}

TGridRecordList<TssGridCellItem>* TssGridCellInfo::Column(Integer index) const {
  return static_cast<TGridRecordList<TssGridCellItem>*>(FList.Get(index));
}

// Column 0 can speak for all, since SetColCount and SetRowCount give every column the same count.
Integer TssGridCellInfo::RowCount() const { return ColCount() == 0 ? 0 : Column(0)->Count(); }

void TssGridCellInfo::SetColCount(Integer Value) {
  while (ColCount() < Value) {
    // Columns added to an empty table get no cells.
    const Integer rows = RowCount();
    auto* column = new TGridRecordList<TssGridCellItem>;
    FList.Add(column);
    column->SetCount(rows);
  }
  while (ColCount() > Value && ColCount() > 0) {
    // The column is deleted while the list still holds its pointer; its destructor frees the
    // cells.
    const Integer last = ColCount() - 1;
    delete Column(last);
    FList.Delete(last);
  }
}

void TssGridCellInfo::SetRowCount(Integer Value) {
  for (Integer col = 0; col < ColCount(); ++col) Column(col)->SetCount(Value);
}

TssGridCellItem* TssGridCellInfo::Cell() const {
  if (FRow >= RowCount() || FCol >= ColCount()) return nullptr;
  return Column(FCol)->At(FRow);
}

TColor TssGridCellInfo::Color() const {
  TssGridCellItem* cell = Cell();
  return cell != nullptr ? cell->Color : NoGridColor;
}

void TssGridCellInfo::SetColor(TColor Value) {
  if (TssGridCellItem* cell = Cell()) cell->Color = Value;
}

TFont* TssGridCellInfo::Font() const {
  TssGridCellItem* cell = Cell();
  return cell != nullptr ? cell->Font.get() : nullptr;
}

void TssGridCellInfo::SetFont(const TFont* Value) {
  if (TssGridCellItem* cell = Cell()) AssignGridAttribute(cell->Font, Value);
}

TssCellLine* TssGridCellInfo::CellOuterLine() const {
  TssGridCellItem* cell = Cell();
  return cell != nullptr ? cell->CellOuterLine : nullptr;
}

TssCellLine* TssGridCellInfo::CellInnerLine() const {
  TssGridCellItem* cell = Cell();
  return cell != nullptr ? cell->CellInnerLine : nullptr;
}

void TssGridCellInfo::SetCellOuterLine(const TssCellLine* Value) { SetLineSet(&TssGridCellItem::CellOuterLine, Value); }

void TssGridCellInfo::SetCellInnerLine(const TssCellLine* Value) { SetLineSet(&TssGridCellItem::CellInnerLine, Value); }

// The member pointer lets the outer and inner sets share this code. An existing set is reused, so
// pointers to it stay valid across a write; none frees it and clears the slot, so the cell's
// destructor does not free it again.
void TssGridCellInfo::SetLineSet(TssCellLine* TssGridCellItem::*slot, const TssCellLine* Value) {
  TssGridCellItem* cell = Cell();
  if (cell == nullptr) return;
  TssCellLine*& line = cell->*slot;
  if (Value == nullptr) {
    if (line != nullptr) line->Free();
    line = nullptr;
    return;
  }
  if (line == nullptr) line = NewComponent<TssCellLine>(FOwner);
  line->Assign(Value);
}

void TssGridCellInfo::MoveCol(Integer FromCol, Integer ToCol) {
  // Only the column's pointer moves, so its cells keep all their attributes; MoveRow has to repeat
  // the move in each column.
  if (FromCol != ToCol) FList.Move(FromCol, ToCol);
}

void TssGridCellInfo::MoveRow(Integer FromRow, Integer ToRow) {
  if (FromRow == ToRow) return;
  for (Integer col = 0; col < ColCount(); ++col) Column(col)->Move(FromRow, ToRow);
}

bool TssGridCellInfo::isLineSetting() const {
  TssGridCellItem* cell = Cell();
  if (cell == nullptr) return false;
  // An inner set without pens answers false here even when the outer set has some.
  if (cell->CellInnerLine != nullptr) return cell->CellInnerLine->isLineSetting();
  return cell->CellOuterLine != nullptr && cell->CellOuterLine->isLineSetting();
}

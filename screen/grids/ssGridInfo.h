#pragma once
// The grid's own attribute stores: per column (alignments, input-method mode, colour, font,
// line pen), per row (colour, font, line pen) and per cell (colour, font, outer and inner
// border lines, per-line text attributes); the four-pen border set of a cell; the grid's
// coordinate types, its exception and the extent arrays that hold column widths, row
// heights and tab stops.
//
// The stores are plain: the grid sets their cursor (Col, Row) and reads or writes through
// it. A colour of -1 is "not set"; fonts and pens are the entry's own copies, or none.
// Reads beyond the count answer the default and writes there are ignored, except the column
// alignments, which (like a negative cursor anywhere) raise the list's index error.

#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/PointerList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Types.h"

RTL_EXCEPTION(EInvalidGridOperation, Exception);

// Column (X) and row (Y) of a cell.
struct TGridCoord {
  Integer X = 0;
  Integer Y = 0;

  bool operator==(const TGridCoord&) const = default;
};

// A rectangle of cells, by columns and rows, both ends inclusive.
struct TGridRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;

  bool operator==(const TGridRect&) const = default;
};

constexpr TColor NoGridColor = -1;

[[noreturn]] void RaiseGridError(const String& Msg);
Integer GridMin(Integer A, Integer B);
Integer GridMax(Integer A, Integer B);
TGridRect MakeGridRect(TGridCoord Coord1, TGridCoord Coord2);
bool CellInGridRect(Integer Col, Integer Row, const TGridRect& Rect);
// The up to four rectangles that together cover what lies inside exactly one of R1 and R2;
// unused parts are (0, 0, 0, 0).
void RectXorParts(const TRect& R1, const TRect& R2, TRect (&Parts)[4]);

// An extent array: no block (empty vector) when every entry has its default; otherwise slot
// 0 holds the number of entries N and slots 1..N the entries of items 0..N-1.
using TExtents = std::vector<Integer>;

// The largest count an extent array takes is one below this.
constexpr Integer MaxGridExtentCount = 0x7FFFFFE;

// Grows (Amount > 0) or shrinks the array by Amount entries at item Index, new entries
// Default. Entries from Index on are not shifted: they all become Default. The array stays
// unchanged when EInvalidGridOperation is raised (bad Index, too many deleted, too large).
void ResizeExtents(TExtents& Extents, Integer Index, Integer Amount, Integer Default);
void SetExtentCount(TExtents& Extents, Integer NewCount, Integer Default);
// Moves the entry of slot FromPos to slot ToPos (slot = item + 1); nothing without a block.
void MoveExtentEntry(TExtents& Extents, Integer FromPos, Integer ToPos);
bool SameExtents(const TExtents& E1, const TExtents& E2);

// Font and pen writes of every store: none frees the entry's object, any other value is
// copied into the entry's own object (made when missing).
template <class T>
void AssignGridAttribute(std::unique_ptr<T>& slot, const T* Value) {
  if (Value == nullptr) {
    slot.reset();
    return;
  }
  if (slot.get() == Value) return;
  if (!slot) slot = std::make_unique<T>();
  slot->Assign(Value);
}

struct TssGridColItem {
  TAlignment Alignment = taLeftJustify;
  TAlignment FixedAlignment = taLeftJustify;
  TImeMode ImeMode = imDontCare;
  TColor Color = NoGridColor;
  std::unique_ptr<TFont> Font;
  std::unique_ptr<TPen> Line;
  // The width without the line pen's allowance (the line-pen grid's).
  Integer DefaultWidths = 0;
};

struct TssGridRowItem {
  TColor Color = NoGridColor;
  std::unique_ptr<TFont> Font;
  std::unique_ptr<TPen> Line;
};

// The records of the column or row store, addressed by index: a read beyond the count
// answers none, a negative index raises the list's index error.
template <class TItem>
class TGridRecordList {
 public:
  TGridRecordList() = default;
  TGridRecordList(const TGridRecordList&) = delete;
  TGridRecordList& operator=(const TGridRecordList&) = delete;
  ~TGridRecordList() { SetCount(0); }

  Integer Count() const { return FList.Count(); }
  void SetCount(Integer Value) {
    while (FList.Count() < Value) FList.Add(new TItem);
    while (FList.Count() > Value && FList.Count() > 0) {
      const Integer last = FList.Count() - 1;
      delete static_cast<TItem*>(FList.Get(last));
      FList.Delete(last);
    }
  }
  TItem* At(Integer index) const { return static_cast<TItem*>(FList.Get(index)); }
  TItem* InRange(Integer index) const { return index >= Count() ? nullptr : At(index); }
  void Move(Integer FromIndex, Integer ToIndex) { FList.Move(FromIndex, ToIndex); }

  TColor Color(Integer index) const {
    TItem* item = InRange(index);
    return item != nullptr ? item->Color : NoGridColor;
  }
  void SetColor(Integer index, TColor Value) {
    if (TItem* item = InRange(index)) item->Color = Value;
  }
  TFont* Font(Integer index) const {
    TItem* item = InRange(index);
    return item != nullptr ? item->Font.get() : nullptr;
  }
  void SetFont(Integer index, const TFont* Value) {
    if (TItem* item = InRange(index)) AssignGridAttribute(item->Font, Value);
  }
  TPen* Line(Integer index) const {
    TItem* item = InRange(index);
    return item != nullptr ? item->Line.get() : nullptr;
  }
  void SetLine(Integer index, const TPen* Value) {
    if (TItem* item = InRange(index)) AssignGridAttribute(item->Line, Value);
  }

 private:
  TList FList;
};

class TssGridColInfo : public TObject {
  CLASS_INFO(TssGridColInfo, TObject)

 public:
  TssGridColInfo() = default;

  Integer Count() const { return FItems.Count(); }
  void SetCount(Integer Value) { FItems.SetCount(Value); }
  Integer Col() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }

  TAlignment Alignment() const { return FItems.At(FCol)->Alignment; }
  void SetAlignment(TAlignment Value) { FItems.At(FCol)->Alignment = Value; }
  TAlignment FixedAlignment() const { return FItems.At(FCol)->FixedAlignment; }
  void SetFixedAlignment(TAlignment Value) { FItems.At(FCol)->FixedAlignment = Value; }
  TImeMode ImeMode() const;
  void SetImeMode(TImeMode Value);
  TColor Color() const { return FItems.Color(FCol); }
  void SetColor(TColor Value) { FItems.SetColor(FCol, Value); }
  TFont* Font() const { return FItems.Font(FCol); }
  void SetFont(const TFont* Value) { FItems.SetFont(FCol, Value); }
  TPen* Line() const { return FItems.Line(FCol); }
  void SetLine(const TPen* Value) { FItems.SetLine(FCol, Value); }
  // Beyond the last record a read answers 0 and a write does nothing.
  Integer DefaultWidths() const {
    const TssGridColItem* item = FItems.InRange(FCol);
    return item != nullptr ? item->DefaultWidths : 0;
  }
  void SetDefaultWidths(Integer Value) {
    if (TssGridColItem* item = FItems.InRange(FCol)) item->DefaultWidths = Value;
  }

  // The record at FromCol goes to ToCol, those between shift by one.
  void Move(Integer FromCol, Integer ToCol) { FItems.Move(FromCol, ToCol); }

 private:
  TGridRecordList<TssGridColItem> FItems;
  Integer FCol = 0;
};

class TssGridRowInfo : public TObject {
  CLASS_INFO(TssGridRowInfo, TObject)

 public:
  TssGridRowInfo() = default;

  Integer Count() const { return FItems.Count(); }
  void SetCount(Integer Value) { FItems.SetCount(Value); }
  Integer Row() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }

  TColor Color() const { return FItems.Color(FRow); }
  void SetColor(TColor Value) { FItems.SetColor(FRow, Value); }
  TFont* Font() const { return FItems.Font(FRow); }
  void SetFont(const TFont* Value) { FItems.SetFont(FRow, Value); }
  TPen* Line() const { return FItems.Line(FRow); }
  void SetLine(const TPen* Value) { FItems.SetLine(FRow, Value); }

  // For the insertion and deletion of rows, whose attributes move with them.
  void Move(Integer FromRow, Integer ToRow) { FItems.Move(FromRow, ToRow); }

 private:
  TGridRecordList<TssGridRowItem> FItems;
  Integer FRow = 0;
};

using TCellLineChangeEvent = TNotifyEvent;

// The four border pens of one cell, a component of the grid. A side's pen tells the set of
// its changes only after it has been read through the side's property.
class TssCellLine : public TComponent {
  CLASS_INFO(TssCellLine, TComponent)

 public:
  explicit TssCellLine(TComponent* AOwner);
  ~TssCellLine() override;

  // From another line set, side by side (missing sides are freed here); any other source
  // raises the platform's assignment error.
  void Assign(const TPersistent* Source) override;

  TPen* UpperLine() { return Side(0); }
  TPen* BottomLine() { return Side(1); }
  TPen* LeftLine() { return Side(2); }
  TPen* RightLine() { return Side(3); }
  // None frees the side; otherwise the side's own pen takes Value's settings.
  void SetUpperLine(const TPen* Value) { SetSide(0, Value); }
  void SetBottomLine(const TPen* Value) { SetSide(1, Value); }
  void SetLeftLine(const TPen* Value) { SetSide(2, Value); }
  void SetRightLine(const TPen* Value) { SetSide(3, Value); }

  bool isLineSetting() const;
  TComponent* GridOwner() const { return FOwner; }

  TCellLineChangeEvent OnChange;

 private:
  TPen* Side(int index);
  void SetSide(int index, const TPen* Value);
  void SideChanged();

  TComponent* FOwner;
  std::unique_ptr<TPen> FLines[4];  // upper, bottom, left, right
};

// The attributes of one text line of a cell (the string grid's multi-line cells).
struct TssGridLineItem {
  Integer LineIndex = 0;
  bool DefaultAlignment = true;
  TAlignment Alignment = taLeftJustify;
  bool DefaultFont = true;
  std::unique_ptr<TFont> Font;
};

struct TssGridCellItem {
  TssGridCellItem() = default;
  TssGridCellItem(const TssGridCellItem&) = delete;
  TssGridCellItem& operator=(const TssGridCellItem&) = delete;
  ~TssGridCellItem();

  TColor Color = NoGridColor;
  std::unique_ptr<TFont> Font;
  // None until the first per-line attribute of the cell is set.
  std::unique_ptr<std::vector<TssGridLineItem>> LineItems;
  // Components of the grid, owned by the cell: freed with it.
  TssCellLine* CellOuterLine = nullptr;
  TssCellLine* CellInnerLine = nullptr;
};

class TssGridCellInfo : public TObject {
  CLASS_INFO(TssGridCellInfo, TObject)

 public:
  // 5 columns of 5 cells.
  explicit TssGridCellInfo(TComponent* AOwner);
  ~TssGridCellInfo() override;

  Integer ColCount() const { return FList.Count(); }
  // Appends columns of RowCount new cells, or frees columns from the last one down.
  void SetColCount(Integer Value);
  Integer RowCount() const;
  // Without columns the row count stays 0.
  void SetRowCount(Integer Value);
  Integer Col() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }
  Integer Row() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }

  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(const TFont* Value);
  TssCellLine* CellOuterLine() const;
  void SetCellOuterLine(const TssCellLine* Value);
  TssCellLine* CellInnerLine() const;
  void SetCellInnerLine(const TssCellLine* Value);
  // The cell at the cursor, none outside the table (for the grid's per-line attributes).
  TssGridCellItem* Cell() const;

  void MoveCol(Integer FromCol, Integer ToCol);
  void MoveRow(Integer FromRow, Integer ToRow);
  // The inner line set decides when there is one, else the outer one.
  bool isLineSetting() const;

 private:
  TGridRecordList<TssGridCellItem>* Column(Integer index) const;
  void SetLineSet(TssCellLine* TssGridCellItem::*slot, const TssCellLine* Value);

  TComponent* FOwner;
  TList FList;
  Integer FCol = 0;
  Integer FRow = 0;
};

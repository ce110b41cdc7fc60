#pragma once
// TssStringGrid, the draw grid with a text and an object for every cell, held in sparse
// lists so that an empty grid of any size costs almost nothing, and TssStringGridStrings,
// the string-list view of one row or one column of it.
//
// A cell's text is drawn on the bottom line of the cell, where the in-place editor shows
// itself; a multi-line cell (a text with line breaks, or every cell with MultiLineEnabled) is
// drawn line under line from the top, each line in its own alignment and font when it has
// them (TssMultiLineAttribute).

#include <memory>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "screen/grids/ssDrawGrid.h"
#include "screen/grids/ssMultiLine.h"
#include "screen/grids/ssSparseLists.h"
#include "screen/ssFmResize.h"

enum TssDisableEvent { dfeDblClick, dfeMouse };
using TssDisableFixedCellEvent = TSet<TssDisableEvent>;

class TssStringGrid;

class TssStringGridStrings : public TStrings {
  CLASS_INFO(TssStringGridStrings, TStrings)

 public:
  // AIndex above 0: row AIndex - 1; below 0: column -AIndex - 1; 0: an empty view.
  TssStringGridStrings(TssStringGrid* AGrid, Integer AIndex);

  Integer Count() const override;
  String Get(Integer Index) const override;
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  // The first empty string receives S; -1 when none is empty.
  Integer Add(const String& S) override;
  void Clear() override;
  // A grid's rows and columns have fixed counts: both raise EInvalidGridOperation.
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;
  // Copies as many strings and objects as both lists have.
  void Assign(const TStrings& Source) override;

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  TGridCoord CellOf(Integer Index) const;

  TssStringGrid* FGrid;
  Integer FIndex;
};

class TssStringGrid : public TssDrawGrid, public IssZoomStringGrid {
  CLASS_INFO(TssStringGrid, TssDrawGrid)

 public:
  explicit TssStringGrid(TComponent* AOwner);
  // Objects stored in cells are the caller's and are not freed.
  ~TssStringGrid() override;

  // A negative column or row raises the list index error.
  String Cells(Integer ACol, Integer ARow) const;
  void SetCells(Integer ACol, Integer ARow, const String& Value);
  TObject* Objects(Integer ACol, Integer ARow) const;
  void SetObjects(Integer ACol, Integer ARow, TObject* Value);
  // The same view on every call; views live as long as the grid.
  TStrings* Rows(Integer Index);
  void SetRows(Integer Index, const TStrings& Value);
  TStrings* Cols(Integer Index);
  void SetCols(Integer Index, const TStrings& Value);

  TssDisableFixedCellEvent DisableFixedCellEvent() const { return FDisableFixedCellEvent; }
  void SetDisableFixedCellEvent(TssDisableFixedCellEvent Value) { FDisableFixedCellEvent = Value; }
  // The platform paints every window into an off-screen buffer and shows it in one step, so
  // the setting is kept for the forms that store it.
  bool DoubleBufferAllDraw() const { return FDoubleBufferAllDraw; }
  void SetDoubleBufferAllDraw(bool Value) { FDoubleBufferAllDraw = Value; }

  bool MultiLineEnabled() const { return FMLAEnabled; }
  // Repaints at once, also when the value stays.
  void SetMultiLineEnabled(bool Value);
  // The grid's one attribute object, positioned on the cell and line: every later access
  // moves it, so it is used at once.
  TssMultiLineAttribute* MultiLine(Integer ACol, Integer ARow, Integer ALineIndex);
  TStringList* MultiItems(Integer ACol, Integer ARow);
  // Writes the cell text once.
  void SetMultiItems(Integer ACol, Integer ARow, const TStringList& Value);
  bool IsMultiLineCell(Integer ACol, Integer ARow) const;

  String QueryEditText(Integer ACol, Integer ARow) override;
  void StoreEditText(Integer ACol, Integer ARow, const String& Value) override;

  // ---- What the form zoom reads and scales
  Integer ZoomColCount() const override { return ColCount(); }
  Integer ZoomRowCount() const override { return RowCount(); }
  Integer ZoomColWidth(Integer col) const override { return GetColWidths(col); }
  void SetZoomColWidth(Integer col, Integer width) override { SetColWidths(col, width); }
  Integer ZoomRowHeight(Integer row) const override { return GetRowHeights(row); }
  void SetZoomRowHeight(Integer row, Integer height) override { SetRowHeights(row, height); }
  TFont* ZoomGridFont() const override { return Font(); }
  TFont* ZoomColFont(Integer col) const override;
  TFont* ZoomRowFont(Integer row) const override;
  TFont* ZoomCellFont(Integer col, Integer row) const override;

 protected:
  void PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  void DoColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void DoRowMoved(Integer FromIndex, Integer ToIndex) override;
  void DblClick() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  friend class TssStringGridStrings;
  friend class TssMultiLineAttribute;

  void CreateLists();
  TStringSparseList* DataRow(Integer ARow);
  TssStringGridStrings* RowColStrings(Integer Index, bool IsCol);
  void CellChanged(Integer ACol, Integer ARow);
  void SetStringsUpdating(bool Updating);
  void DrawSingleLineText(Integer ACol, Integer ARow, const TRect& ARect);
  void DrawMultiLineText(Integer ACol, Integer ARow, const TRect& ARect);
  TAlignment ColumnTextAlignment(Integer ACol, Integer ARow) const;
  bool OverFixedCell() const;
  // Runs work. When member is in DisableFixedCellEvent and the pointer is over a fixed cell,
  // the event handler is taken off for that time and put back after.
  template <class Handler, class Work>
  void HoldingBack(Handler& handler, TssDisableEvent member, Work&& work);

  std::unique_ptr<TSparseList> FData;
  std::unique_ptr<TSparseList> FRows;
  std::unique_ptr<TSparseList> FCols;
  bool FUpdating = false;
  bool FNeedsUpdating = false;
  Integer FEditUpdate = 0;
  bool FCellsSet = false;
  bool FMLAEnabled = false;
  std::unique_ptr<TssMultiLineAttribute> FMLAData;
  TssDisableFixedCellEvent FDisableFixedCellEvent;
  bool FDoubleBufferAllDraw = false;
};

#pragma once
// TssCustomGrid, the system's own grid control: cells in columns and rows with fixed
// (heading) columns and rows at the top and left, a current cell and a range selection,
// keyboard and mouse navigation, column and row sizing and moving, scroll bars, an in-place
// editor, and attributes per column, row and cell (colour, font, line pen, border lines,
// alignment, input-method mode) over the stores of ssGridInfo. Drawing a cell's contents is
// left to a descendant (PaintCell).
//
// Positions come from the axis metrics, recomputed on every call from the counts, the
// extent arrays and the line pens. A cell whose extent is 0 is hidden: it takes no pixels
// and no line width.
//
// The class's source files: ssGrids.cpp (creation, extent arrays, metrics, counts, insertion
// and moves), ssGridsScroll.cpp (scrolling, the current cell and the selection),
// ssGridsInput.cpp (keyboard, focus, mouse and the window's messages), ssGridsAttributes.cpp
// (property writers, attributes and the in-place editor); ssGridsShared.h holds the texts of
// the errors that they and the stores raise.

#include <functional>
#include <memory>

#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/Types.h"
#include "screen/grids/ssGridInfo.h"

class TssInplaceEdit;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

// Stored as a 16-bit set in this order.
enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking,
  goCanReverse
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

using TBorderStyle = TFormBorderStyle;

using TSelectCellEvent = std::function<void(TObject* Sender, Integer Col, Integer Row, bool& CanSelect)>;
using TssDrawCellEvent =
    std::function<void(TObject* Sender, Integer Col, Integer Row, TRect Rect, TGridDrawState State)>;
using TssOnExitCellEvent = std::function<void(TObject* Sender, Integer Col, Integer Row, bool& CanExit)>;
using TssOnEnterCellEvent = std::function<void(TObject* Sender, Integer Col, Integer Row)>;
using TGetEditEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, String& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, const String& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

// The positions of one axis (columns or rows) for a client size.
struct TGridAxisMetrics {
  Integer LineWidth = 0;
  Integer FixedEnd = 0;       // where the scrolling part begins
  Integer CellsEnd = 0;       // where the shown cells end
  Integer ClientExtent = 0;
  Integer LastVisible = 0;    // the last cell counted as visible
  Integer LastVisibleEnd = 0; // after the last visible cell and its line
  Integer FixedCount = 0;
  Integer FirstScrolled = 0;
  Integer CellCount = 0;
  std::function<Integer(Integer)> ExtentOf;
  // The width of the cell's own line pen, GridLineWidth when it has none.
  std::function<Integer(Integer)> OwnLineOf;

  // The extent plus the line of a cell, 0 for a hidden cell.
  Integer Step(Integer cell) const;
};

struct TGridMetrics {
  TGridAxisMetrics ColAxis;
  TGridAxisMetrics RowAxis;
};

// The cells an axis walks and the line width in effect: the grid's own, or another space laid
// over it (a data-aware grid's virtual rows, one per record).
struct TGridAxisSpace {
  Integer LineWidth = 0;
  Integer FirstScrolled = 0;
  Integer CellCount = 0;
};

// The most cells that counts read from a stream may give a grid: the stores keep a record
// per cell, and a form's grid is far smaller, so a larger count is a damaged stream.
constexpr Int64 MaxStreamedGridCells = 1 << 20;

// Auto-scroll directions while a selection is dragged outside the cells.
enum TGridScrollDirection { sdLeft, sdRight, sdUp, sdDown };
using TGridScrollDirections = TSet<TGridScrollDirection>;

class TssCustomGrid : public TCustomControl {
  CLASS_INFO(TssCustomGrid, TCustomControl)

 public:
  explicit TssCustomGrid(TComponent* AOwner);
  ~TssCustomGrid() override;

  // ---- Counts and layout
  Integer ColCount() const { return FColCount; }
  // Below 1 becomes 1; validated first (while the grid is read from a stream, more than
  // MaxStreamedGridCells cells raise EReadError), the stores grow before and shrink after.
  void SetColCount(Integer Value);
  Integer RowCount() const { return FRowCount; }
  void SetRowCount(Integer Value);
  Integer FixedCols() const { return FFixedCols; }
  void SetFixedCols(Integer Value);
  Integer FixedRows() const { return FFixedRows; }
  void SetFixedRows(Integer Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  Integer DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(Integer Value);
  Integer DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(Integer Value);
  Integer GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(Integer Value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);
  // The grid canvas's pen: the default line against which column and row lines compare.
  TPen* DefLine() const;

  Integer GetColWidths(Integer Index) const;
  // Index outside 0..ColCount-1 raises EInvalidGridOperation.
  void SetColWidths(Integer Index, Integer Value);
  Integer GetRowHeights(Integer Index) const;
  void SetRowHeights(Integer Index, Integer Value);
  bool GetTabStops(Integer Index) const;
  void SetTabStops(Integer Index, bool Value);

  Integer GridWidth() const;
  Integer GridHeight() const;
  Integer VisibleColCount() const;
  Integer VisibleRowCount() const;

  TGridCoord MouseCoord(Integer X, Integer Y) const;
  TRect CellRect(Integer ACol, Integer ARow) const;

  // ---- Current cell, selection and scrolling
  Integer Col() const { return FCurrent.X; }
  void SetCol(Integer Value);
  Integer Row() const { return FCurrent.Y; }
  void SetRow(Integer Value);
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  Integer LeftCol() const { return FTopLeft.X; }
  void SetLeftCol(Integer Value);
  Integer TopRow() const { return FTopLeft.Y; }
  void SetTopRow(Integer Value);
  Integer ColOffset() const { return FColOffset; }
  TGridState GridState() const { return FGridState; }

  // ---- Attributes
  TAlignment GetColAlignment(Integer Index) const;
  void SetColAlignment(Integer Index, TAlignment Value);
  TAlignment GetFixedColAlignment(Integer Index) const;
  void SetFixedColAlignment(Integer Index, TAlignment Value);
  TImeMode GetColImeMode(Integer Index) const;
  void SetColImeMode(Integer Index, TImeMode Value);
  TColor GetColColor(Integer Index) const;
  void SetColColor(Integer Index, TColor Value);
  TColor GetRowColor(Integer Index) const;
  void SetRowColor(Integer Index, TColor Value);
  TColor GetCellColor(Integer ACol, Integer ARow) const;
  void SetCellColor(Integer ACol, Integer ARow, TColor Value);
  // The effective font as a proxy whose changes are written back to that column (row,
  // cell); the proxy is shared, so a change belongs right after the read.
  TFont* GetColFontProp(Integer Index);
  void SetColFont(Integer Index, const TFont* Value);
  TFont* GetRowFontProp(Integer Index);
  void SetRowFont(Integer Index, const TFont* Value);
  TFont* GetCellFontProp(Integer ACol, Integer ARow);
  void SetCellFont(Integer ACol, Integer ARow, const TFont* Value);
  TPen* GetColLineProp(Integer Index);
  virtual void SetColLine(Integer Index, const TPen* Value);
  TPen* GetRowLineProp(Integer Index);
  virtual void SetRowLine(Integer Index, const TPen* Value);
  // The cell's line set completed with the default pens, or a proxy for a cell without one
  // (valid until the next such read).
  TssCellLine* GetCellOuterLine(Integer ACol, Integer ARow);
  void SetCellOuterLine(Integer ACol, Integer ARow, const TssCellLine* Value);
  TssCellLine* GetCellInnerLine(Integer ACol, Integer ARow);
  void SetCellInnerLine(Integer ACol, Integer ARow, const TssCellLine* Value);
  bool IsSetColFont(Integer iCol) const;
  bool IsSetRowFont(Integer iRow) const;
  bool IsSetCellFont(Integer iCol, Integer iRow) const;
  bool IsSetCellLine(Integer iCol, Integer iRow) const;
  void CellOuterLineChange(TObject* Sender);
  void CellInnerLineChange(TObject* Sender);

  const TFont* EffectiveColFont(Integer ACol) const;
  const TFont* EffectiveRowFont(Integer ARow) const;
  const TFont* EffectiveCellFont(Integer ACol, Integer ARow) const;
  const TPen* EffectiveColLine(Integer ACol) const;
  const TPen* EffectiveRowLine(Integer ARow) const;

  // ---- Editor
  TssInplaceEdit* InplaceEditor() const { return FssInplaceEdit; }
  virtual bool EditorAcceptsKey(char16_t Key);
  virtual bool GridAcceptsKey(Word Key, TShiftState Shift);
  virtual bool EditorCanModify();
  virtual String QueryEditText(Integer ACol, Integer ARow);
  virtual void StoreEditText(Integer ACol, Integer ARow, const String& Value);
  virtual String QueryEditMask(Integer ACol, Integer ARow);
  virtual Integer QueryEditLimit();
  TColor EditorBackColor();
  void FillCellColor(const TRect& Rect, TColor Color);

  TssOnExitCellEvent OnExitCell;
  TssOnEnterCellEvent OnEnterCell;
  // Asked by the wheel's steps when OnMouseWheel left the wheel; a handler that answers
  // Handled takes the step from the grid.
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;

  void WndProc(TMessage& Message) override;

 protected:
  friend class TssInplaceEdit;
  friend class TssGridFiler;

  virtual TssInplaceEdit* NewInplaceEdit();
  virtual bool CanShowInplaceEdit();
  // The font the editor shows the current cell in.
  virtual const TFont* InplaceEditFont() const;
  virtual void PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) = 0;
  virtual bool AllowCellSelect(Integer ACol, Integer ARow);
  virtual bool IsCellLineSetting();
  virtual void AdjustLineCount(Integer Index, Integer Amount, bool Rows);
  virtual void DoColumnMoved(Integer FromIndex, Integer ToIndex);
  virtual void DoRowMoved(Integer FromIndex, Integer ToIndex);
  virtual void DoSizeChanged(Integer OldColCount, Integer OldRowCount);
  virtual void DoTopLeftChanged();
  virtual void AutoScrollStep(TGridScrollDirections Direction);
  virtual void DoColWidthsChanged();
  virtual void DoRowHeightsChanged();
  virtual void DoEnterCell(Integer ACol, Integer ARow);
  virtual void DoExitCell(Integer ACol, Integer ARow);
  // How many row entries the row store keeps for a row count (more for a grid whose rows
  // stand for a longer virtual row space).
  virtual Integer RowEntriesFor(Integer ARowCount) const { return ARowCount; }

  void Loaded() override;
  // The extents and attributes beyond the published properties (ssGridFiler).
  void DefineProperties(TFiler* Filer) override;
  void Paint() override;
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  void DoEnter() override;
  void DoExit() override;
  void ChangeScale(Integer M, Integer D) override;
  LRESULT DialogCode() const override;
  // The size changed (the window's WM_SIZE, which the platform also sends to a window it has
  // just created): the scroll ranges follow.
  void Resize() override;
  void CreateWnd() override;

  // ---- Layout
  void ComputeDrawInfo(TGridMetrics& DrawInfo) const;
  void ComputeDrawInfoFor(TGridMetrics& DrawInfo, Integer UseWidth, Integer UseHeight) const;
  void ComputeFixedInfo(TGridMetrics& DrawInfo) const;
  // The metrics over the given spaces; the extents and line pens are the grid's, by index.
  void ComputeDrawInfoOver(TGridMetrics& DrawInfo, Integer UseWidth, Integer UseHeight, const TGridAxisSpace& Cols,
                           const TGridAxisSpace& Rows) const;
  TGridAxisSpace OwnAxisSpace(bool Cols) const;
  TGridCoord PointToCell(Integer X, Integer Y, const TGridMetrics& DrawInfo) const;
  TGridCoord MaxTopLeftFor(TGridCoord Coord, const TGridMetrics& DrawInfo) const;
  TRect GridRectToClientRect(TGridRect GridRect, bool IncludeLine) const;
  TRect GridRectToClientRect(TGridRect GridRect, bool IncludeLine, const TGridMetrics& DrawInfo) const;
  // CellRect with the row pen taken from row LineRow's entry.
  TRect CellRectLined(Integer ACol, Integer ARow, Integer LineRow) const;
  void ResizeGrid(Integer NewColCount, Integer NewRowCount);
  void ShiftColumn(Integer FromIndex, Integer ToIndex);
  void ShiftRow(Integer FromIndex, Integer ToIndex);
  void ResetCoordinates();

  // ---- Moving and repainting
  void SetCurrentCell(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
  void SetAnchorCell(TGridCoord Coord);
  void FocusToCell(Integer ACol, Integer ARow, bool MoveAnchor);
  void RepaintCell(Integer ACol, Integer ARow);
  void RepaintGridRect(const TGridRect& GridRect);
  void RepaintGrid();
  void RepaintSelectionChange(const TGridRect& OldSelection);
  virtual void DetectSizingState(Integer X, Integer Y, TGridMetrics& DrawInfo);
  bool IsSizingAt(Integer X, Integer Y);

  // ---- Scrolling
  void SetTopLeftCell(Integer ALeft, Integer ATop);
  void AfterTopLeftMove(TGridCoord OldTopLeft);
  void ScrollClientArea(Integer DX, Integer DY);
  void ScrollCellIntoView(TGridCoord Coord);
  void HandleScrollCode(Integer ScrollBar, Integer Code, Integer Pos);
  void RecalcScrollRanges();
  void RecalcScrollPos();

  // ---- Editor
  void OpenEditor();
  void CloseEditor();
  void OpenEditorWithChar(char16_t Ch);
  void ResetEditorCell();
  void HideInplaceEdit();
  void SyncInplaceEdit();
  // The editor's colour and font for the current cell, and the cell filled with that colour.
  void DressInplaceEdit();
  void FlushEditorText();

  bool HasInputFocus() const;
  // The client position of the last WM_NCHITTEST.
  TPoint HitTestPoint() const { return FHitTest; }
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  TGridState FGridState = gsNormal;
  bool FSaveCellExtents = true;
  TGridOptions DesignOptionsBoost;
  bool VirtualView = false;

  TGridCoord FAnchor;
  TGridCoord FCurrent;
  TGridCoord FTopLeft;
  TExtents FColWidths;
  TExtents FRowHeights;
  TExtents FTabStops;
  std::unique_ptr<TssGridRowInfo> FssGridRowInfo;
  std::unique_ptr<TssGridColInfo> FssGridColInfo;
  std::unique_ptr<TssGridCellInfo> FssGridCellInfo;
  bool FisCellLineSetting = false;

 private:
  friend class TssGridPainter;

  void ChangeCount(Integer NewColCount, Integer NewRowCount);
  // The column, row and cell stores to these counts.
  void SizeStores(Integer Cols, Integer Rows);
  TPoint CellPosition(const TGridAxisMetrics& Axis, Integer Cell) const;
  void FillAxis(TGridAxisMetrics& Axis, bool Cols, const TGridAxisSpace& Space) const;
  void WalkAxis(TGridAxisMetrics& Axis, Integer Size) const;
  Integer MaxFirstFor(const TGridAxisMetrics& Axis, Integer Start) const;
  bool SizingOnAxis(const TGridAxisMetrics& Axis, Integer Pos);
  void DrawSizingLine(const TGridMetrics& DrawInfo);
  void DrawMoveLine();
  void TrackMoveTarget(Integer Mouse, Integer CellHit, TGridAxisMetrics& Axis);
  void TimerTick();
  void PixelScroll(Integer Code, Integer Pos);
  // A press on a scroll bar (at, in client coordinates) and the drag of its thumb.
  void PressScrollBar(Integer Bar, Word Code, TPoint At);
  void SendScrollCode(Integer Bar, Word Code, Integer Pos);
  void DragThumb(bool Released, TPoint At);
  TGridCoord MaxTopLeft() const;
  void MoveCurrentAfterAdjust(Integer Index, Integer Amount, Integer& Current) const;
  void MarkDesignerModified() {}
  void ProxyFontChanged(int Kind);
  void ProxyLineChanged(bool Cols);
  TssCellLine* CellLineProxy(Integer ACol, Integer ARow, bool Outer);
  void FillDefaultSides(TssCellLine* Line, Integer ACol, Integer ARow);
  void ScaleFont(TFont* Font, Integer M, Integer D);

  // ---- Keys
  // Where a key takes the current cell (Cur) and the top-left cell (TopLeft); Delta is -1
  // backward and 1 forward.
  // Up and Down: a row; with Ctrl the view scrolls by a row instead.
  void StepLine(Integer Delta, bool Ctrl, TGridCoord& Cur, TGridCoord& TopLeft) const;
  // Left and Right: a column (a row with goRowSelect); with Ctrl a page of columns, current
  // cell and view together (nothing with goRowSelect).
  void StepAcross(Integer Delta, bool Ctrl, const TGridMetrics& Info, TGridCoord& Cur, TGridCoord& TopLeft) const;
  // Page Up and Page Down: a page of rows, current cell and view together; with Ctrl the
  // current cell goes to the top or the last visible row.
  void StepPage(Integer Delta, bool Ctrl, const TGridMetrics& Info, TGridCoord& Cur, TGridCoord& TopLeft) const;
  // Home and End (ToEnd): the first or last column (row with goRowSelect); with Ctrl the
  // grid's first or last cell.
  TGridCoord EdgeTarget(bool ToEnd, bool Ctrl) const;
  // Where Tab (Shift+Tab when Backward) takes the current cell: the next column with a tab
  // stop, row by row.
  TGridCoord TabTarget(bool Backward) const;
  // Scrolls to TopLeft and moves to Cur, each held within the grid.
  void MoveToKeyTarget(TGridCoord Cur, TGridCoord TopLeft, const TGridMetrics& Info, bool MoveAnchor);

  // ---- Mouse
  // The steps of a press of the left button (MouseDown).
  // On a line that can be dragged: sizing begins and its line is drawn; True then.
  bool StartSizing(Integer X, Integer Y, TGridMetrics& Info);
  // On a fixed cell: with goRowMoving a row heading starts moving its row, with goColMoving a
  // column heading its column, the move line drawn and the scroll timer set; True then.
  bool StartMoving(TGridCoord Hit);
  // On a scrolled cell: an editable grid opens the editor there or moves there and clicks;
  // another starts selecting from there (extending the selection with Shift).
  void PressCell(TGridCoord Hit, TShiftState Shift);
  // A press that failed ends what it began: the move line goes, the scroll timer stops.
  void EndFailedPress(bool MoveLine);

  // ---- Messages
  // One handler per message; a handler passes the message on to TCustomControl itself where
  // the control's own handling applies too.
  // The editor's window, 0 while it has none.
  HWND EditorHandle() const;
  // A character opens the editor with it when the grid is editable.
  void WMChar(TMessage& Message);
  // The editor's text changes reach the cell.
  void WMCommand(TMessage& Message);
  // A composition typed straight into the cell shows at the cell, where its editor opens.
  void WMImeRequest(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  // WM_LBUTTONDOWN and WM_LBUTTONDBLCLK: a press on a scroll bar scrolls.
  void WMLButtonDown(TMessage& Message);
  // WM_MOUSEMOVE and WM_LBUTTONUP while a scroll bar's thumb is dragged.
  void WMThumbDrag(TMessage& Message);
  // WM_HSCROLL and WM_VSCROLL.
  void WMScroll(TMessage& Message);
  void WMTimer(TMessage& Message);
  // The sizing cursors over the lines that can be dragged.
  void WMSetCursor(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void CMDesignHitTest(TMessage& Message);
  void CMCancelMode(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  // Enter stays with an editable grid.
  void CMWantSpecialKey(TMessage& Message);

  TBorderStyle FBorderStyle = bsSingle;
  bool FCanEditModify = true;
  Integer FColCount = 0;
  Integer FDefaultColWidth = 64;
  Integer FDefaultRowHeight = 24;
  Integer FFixedCols = 0;
  Integer FFixedRows = 0;
  TColor FFixedColor = clBtnFace;
  Integer FGridLineWidth = 1;
  TGridOptions FOptions;
  Integer FRowCount = 0;
  TScrollStyle FScrollBars = ssBoth;
  Integer FSizingIndex = 0;
  Integer FSizingPos = 0;
  Integer FSizingOfs = 0;
  Integer FMoveIndex = 0;
  Integer FMovePos = 0;
  TPoint FHitTest;
  TssInplaceEdit* FssInplaceEdit = nullptr;
  Integer FInplaceCol = -1;
  Integer FInplaceRow = -1;
  bool FDefaultDrawing = true;
  bool FEditorMode = false;
  std::unique_ptr<TFont> FColFont;
  std::unique_ptr<TFont> FRowFont;
  std::unique_ptr<TFont> FCellFont;
  std::unique_ptr<TPen> FColLine;
  std::unique_ptr<TPen> FRowLine;
  Integer FColOffset = 0;
  TssCellLine* FCellOuterLine = nullptr;
  TssCellLine* FCellInnerLine = nullptr;
  bool FIsCanExit = true;
  bool bFirstGridEnter = true;
  bool bFirstMouseDown = false;
  bool FInExitCell = false;
  bool FRefocusing = false;
  Integer FThumbBar = -1;  // the bar whose thumb is dragged, -1 for none
  Integer FThumbGrab = 0;  // where along the thumb it was taken
};

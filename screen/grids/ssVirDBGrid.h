#pragma once
// TssCustomDBGrid, the data-aware grid: a grid over a data source that shows one row per
// buffered record of its data link and one column per showing TssColumn, lets the user
// browse, edit, insert and delete records and select rows; TssVirtualDBGrid publishes it.
//
// Its base is the system's own grid TssCustomGrid rather than a grid of the layer: the layer
// has no grid, and a second grid core beside TssCustomGrid would duplicate the whole grid
// family (layout, painting, scrolling, sizing, the in-place editor). The line pens, column
// and row information stores and the column offset therefore live once, in TssCustomGrid;
// a derived grid reads and writes them there.
//
// Layout: two counters, the update lock and the layout lock (which also takes the update
// lock and, on its first level, holds back the column collection's notices). RequestLayout
// rebuilds at once when neither is held; a request inside a layout is served by the rebuild
// at the end of that layout; one made under the update lock alone is posted to the window
// as CM_DEFERLAYOUT and tried again when it arrives.
//
// Errors of the link, the selected rows and the dataset pass through as exceptions; the
// grid gives back the active record, its locks and its editor state whatever happens.
//
// The class's source files: ssVirDBGrid.cpp (creation, the popup editor, properties, layout
// and the link's notices), ssVirDBGridInput.cpp (the window's messages, moving columns, keys
// and mouse), ssVirDBGridCells.cpp (the in-place editor, editing, the cell and column events
// and painting); ssVirDBGridShared.h holds what they share.

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "screen/grids/ssDBGridColumns.h"
#include "screen/grids/ssGridDataLink.h"
#include "screen/grids/ssGrids.h"
#include "screen/grids/ssInplaceEdit.h"
#include "screen/ssFmResize.h"

class TCustomForm;
class TField;
class TDataSet;
class TDataSource;

// The deferred layout request.
constexpr Cardinal CM_DEFERLAYOUT = 1124;

enum TDBGridOption {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColumnResize,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
  dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;

// The default options (with dgAlwaysShowEditor on a Korean system locale).
TDBGridOptions DefaultDBGridOptions();

using TDrawDataCellEvent = std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDrawColumnCellEvent = std::function<void(TObject* Sender, const TRect& Rect, Integer DataCol, TssColumn* Column,
                                                TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TssColumn* Column)>;

// The in-place editor of the data-aware grid: it takes the selected column's read-only
// flag whenever its contents are refreshed, and the grid gives it the column's font
// (InplaceEditFont) and IME. Every cell has the plain edit style, so the lookup list is
// never shown.
class TDBGridInplaceEdit : public TssInplaceEdit {
  CLASS_INFO(TDBGridInplaceEdit, TssInplaceEdit)

 public:
  explicit TDBGridInplaceEdit(TComponent* AOwner) : TssInplaceEdit(AOwner) {}
  void LoadCellContents() override;
};

class TssCustomDBGrid : public TssCustomGrid, public IssZoomDBGrid {
  CLASS_INFO(TssCustomDBGrid, TssCustomGrid)

 public:
  explicit TssCustomDBGrid(TComponent* AOwner);
  ~TssCustomDBGrid() override;

  // The form zoom scales the columns' widths.
  Integer ZoomColumnCount() const override { return FColumns->Count(); }
  Integer ZoomColumnWidth(Integer index) const override { return FColumns->GetColumn(index)->Width(); }
  void SetZoomColumnWidth(Integer index, Integer width) override { FColumns->GetColumn(index)->SetWidth(width); }

  void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
  void DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TssColumn* Column, TGridDrawState State);
  // I is a mapped data column whose field was found.
  bool ValidFieldIndex(Integer FieldIndex) const;
  TField* Fields(Integer FieldIndex) const { return FDataLink->Fields(FieldIndex); }
  Integer FieldCount() const { return FDataLink->FieldCount(); }
  Integer SelectedIndex() const { return RawToDataColumn(Col()); }
  void SetSelectedIndex(Integer Value) { MoveCol(DataToRawColumn(Value), 0); }
  TField* SelectedField() const;
  void SetSelectedField(TField* Value);
  // The column of the current grid column, nullptr when none.
  TssColumn* SelectedColumn() const;
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TssGridDataLink* DataLink() const { return FDataLink.get(); }
  TssBookmarkList* SelectedRows() const { return FBookmarks.get(); }
  TssDBGridColumns* Columns() const { return FColumns.get(); }
  void SetColumns(const TssDBGridColumns* Value) { FColumns->Assign(Value); }
  TDBGridOptions Options() const { return FOptions; }
  virtual void SetOptions(TDBGridOptions Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TFont* TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(const TFont* Value);
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value) { FImeMode = Value; }
  const String& ImeName() const { return FImeName; }
  void SetImeName(const String& Value) { FImeName = Value; }
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
  Integer TitleOffset() const { return FTitleOffset; }
  Integer IndicatorOffset() const { return FIndicatorOffset; }
  TCustomImageList* Indicators() const { return FIndicators.get(); }

  // ---- Layout
  void BeginLayout();
  void EndLayout();
  void BeginUpdate();
  void EndUpdate();
  // Takes the layout lock when neither lock is held.
  bool AcquireLayoutLock();
  virtual void RequestLayout();
  virtual std::unique_ptr<TssDBGridColumns> CreateColumns();

  Integer DataToRawColumn(Integer ACol) const { return ACol + FIndicatorOffset; }
  Integer RawToDataColumn(Integer ACol) const { return ACol - FIndicatorOffset; }
  // The grid column of a column, -1 when it is not showing.
  Integer ColumnToRaw(TssColumn* Column) const;
  // The column shown in a grid column, nullptr for the indicator and beyond the columns.
  TssColumn* RawColumn(Integer ACol) const;
  // Col or the ancestor column of Col at that depth.
  TssColumn* ColumnAtDepth(TssColumn* Col, Integer ADepth);
  // Moves to grid column RawCol, clipped to the data columns (Direction skips zero-width
  // columns that way).
  void MoveCol(Integer RawCol, Integer Direction);
  void InvalidateCol(Integer ACol);
  void InvalidateRow(Integer ARow);

  // ---- What the data link and the columns call
  virtual void ActiveLinkChanged(bool Value);
  virtual void RecordsChanged();
  virtual void ScrollRecords(Integer Distance);
  void EditingChanged();
  void RecordChanged(TField* Field);
  // Writes the editor's text into the selected field.
  void UpdateData();
  void ColumnChanged(TssColumn* Column);
  // A column about to be freed leaves the showing columns at once: a layout deferred under
  // the update lock rebuilds them only later.
  void ColumnDeleted(TssColumn* Column) { std::erase(FVisibleColumns, Column); }
  bool AcquireFocus();
  void ShowEditor();
  const String& EditText() const { return FEditText; }

  // The mouse and scrolling requests take the focus first.
  bool FAcquireFocus = true;

  TDBGridClickEvent OnCellClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TMovedEvent OnColumnMoved;
  TDrawDataCellEvent OnDrawDataCell;
  TDrawColumnCellEvent OnDrawColumnCell;
  TNotifyEvent OnEditButtonClick;
  TDBGridClickEvent OnTitleClick;

  // For a column of a dataset field: focuses the floating grid already showing its nested
  // dataset, or opens one, of this grid's class (NewPopupGrid), over a new data source on the
  // nested dataset, at screen point (X, Y) (the current cell's bottom right when either is
  // PopupAtCell). The layer has no dock forms: the floating grid fills a tool window form
  // owned by this grid. Such forms are freed whenever the link's activity changes.
  void ShowPopupEditor(TssColumn* Column, Integer X = PopupAtCell, Integer Y = PopupAtCell);
  static constexpr Integer PopupAtCell = std::numeric_limits<Integer>::min();

  // The action goes to the data link, whose answer is the grid's (False without a link).
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);

  void WndProc(TMessage& Message) override;

 protected:
  friend class TssColumn;
  friend class TssGridDataLink;
  friend class TDBGridInplaceEdit;

  virtual void MapFields();
  virtual bool CellIsHighlighted(Integer DataCol, Integer DataRow, TField* Value, TGridDrawState State);
  virtual void ApplyColumnAttributes();
  virtual void DrawCellText(TCanvas& Canvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                            TAlignment Alignment, bool ARightToLeft);
  virtual void AdjustRowCount();
  virtual void SyncScrollBar();
  virtual void RebuildLayout();

  // ---- Titles
  // A title belongs to the master column of its title row (the column, or its ancestor at
  // that row's depth): it spans the master's showing child columns and, for a column without
  // children, the title rows from its depth down.
  // The master column's title rectangle in client pixels, for grid cell (ACol, ARow) whose
  // rectangle is ACellRect; MasterCol is nullptr (and the rectangle ACellRect) when the
  // cell shows no title.
  TRect TitleRect(Integer ACol, Integer ARow, const TRect& ACellRect, TssColumn*& MasterCol);
  // The expand button at the right of an expandable column's title, the system's
  // horizontal scroll-arrow width wide; empty when the column has none or the title is not
  // wider than that.
  TRect ExpandButtonRect(const TRect& ATitleRect, TssColumn* Column) const;
  // Draws the expand button (a flat scroll arrow: right to expand and left to collapse, the
  // other way round for right-to-left reading) and takes its width off ATitleRect.
  void DrawExpandButton(TCanvas& Canvas, TRect& ATitleRect, TssColumn* Column);
  // Whether client point (X, Y) lies on a title's expand button, and that title's column.
  bool PtInExpandButton(Integer X, Integer Y, TssColumn*& MasterCol);

  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void CreateParams(TCreateParams& Params) override;
  TssInplaceEdit* NewInplaceEdit() override;
  bool CanShowInplaceEdit() override;
  // The selected column's font.
  const TFont* InplaceEditFont() const override;
  void PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  bool EditorAcceptsKey(char16_t Key) override;
  bool EditorCanModify() override;
  String QueryEditText(Integer ACol, Integer ARow) override;
  void StoreEditText(Integer ACol, Integer ARow, const String& Value) override;
  String QueryEditMask(Integer ACol, Integer ARow) override;
  Integer QueryEditLimit() override;
  void DoColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void DoColWidthsChanged() override;
  void DoTopLeftChanged() override;
  // A wheel step moves one record (the grid's rows follow the records, not the reverse).
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The cell itself leaves the input method alone: the grid sets it per column (UpdateIme).
  bool AllowCellSelect(Integer ACol, Integer ARow) override;
  // Datasets showing objects: no column sizing on the title rows above a column's depth.
  void DetectSizingState(Integer X, Integer Y, TGridMetrics& DrawInfo) override;
  void DoEnter() override;
  void DoExit() override;
  void Resize() override;
  void FontChanged() override;

  // A grid of this grid's class for ShowPopupEditor; a derived grid gives its own class.
  virtual TssCustomDBGrid* NewPopupGrid(TComponent* AOwner);

  virtual void CellClick(TssColumn* Column);
  virtual void ColEnter();
  virtual void ColExit();
  virtual void DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
  virtual void DrawColumnCell(const TRect& Rect, Integer DataCol, TssColumn* Column, TGridDrawState State);
  virtual void TitleClick(TssColumn* Column);
  // Fills an indicator cell (data row ARow) and draws the image of the active record or a
  // selected row; records the active record's row.
  void DrawIndicator(const TRect& ARect, Integer ARow);
  // Clears the multi-row selection (with dgMultiSelect).
  void ClearSelection();

  bool FUpdateFields = true;
  bool FSelecting = false;
  bool FLayoutFromDataset = false;
  Integer FTitleOffset = 0;
  Integer FIndicatorOffset = 0;
  Integer FSelRow = 0;
  TComponentPtr<TCustomImageList> FIndicators;

 private:
  void EndLayoutRelease();
  // The phases of RebuildLayout.
  // Frees the automatic columns that come before a stored column.
  void DropAutomaticBeforeStored();
  // Stored columns unbind (they rebind by name); automatic ones follow the field map.
  void BindColumns();
  void DropUnmappedColumns();
  // The showing columns, the column count and the title offset.
  void RebuildVisibleColumns();
  // The data rows' height in the grid font, each title row's in its columns' title fonts.
  void SetRowHeightsFromFonts();
  void CancelLayout();
  void DeferLayout();
  // Moves Distance records; with dgMultiSelect, Select with Extend (Shift held) takes the rows
  // passed into the selection from its anchor, and anything else clears the selection.
  void MoveRowsTo(Integer Distance, bool Select, bool Extend);
  // The keys. The next record (past the last an appended one when the grid edits) and the
  // prior record; an inserted record left untouched is cancelled instead.
  void NextRow(bool Select, bool Extend);
  void PriorRow(bool Select, bool Extend);
  // Tab (Shift+Tab backward): the next column with a tab stop, over the record's end onto the
  // next (prior) record.
  void TabToNextStop(bool Forward);
  // A key with Ctrl: the first or last buffered record, the first or last column, the first
  // or last record, Delete deletes the selected records.
  void CtrlKeyDown(Word Key);
  void DeleteRecords();
  void UpdateActive();
  void InvalidateEditor();
  void TitleFontChanged(TObject* Sender);
  // The messages WndProc takes before the core, one method each; what they pass on goes to
  // the core's WndProc. CMDeferLayout tries a layout posted under the update lock again.
  void CMDeferLayout();
  void VScroll(Integer Code, Integer Pos);
  // The floating grids' forms follow the grid's reading order.
  void CMBiDiModeChanged(TMessage& Message);
  // At design time the expand buttons of customized columns take the mouse too.
  void CMDesignHitTest(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  // On a far-east system the grid forgets the IME of its last column.
  void WMKillFocus(TMessage& Message);
  // Composition opens the editor, so that the composed text goes into the cell.
  void WMImeStartComposition(TMessage& Message);
  // A column's own popup menu, over a data cell of the column.
  void WMRButtonUp(TMessage& Message);
  // On a far-east system: the IME recorded at window creation, or the selected column's own.
  void UpdateIme();
  void DrawTitle(Integer ACol, Integer ARow, const TRect& ARect);
  // At design time the designer, not the grid, takes the mouse: the columns follow the
  // dataset's own fields, or there is no active link.
  bool DesignerTakesMouse() const;
  // The dataset shows ADT and array fields as trees of columns.
  bool DataSetShowsObjects() const;
  // Where Column goes (its collection index) when dropped on Target: among its siblings.
  Integer GroupMoveTarget(TssColumn* Column, TssColumn* Target);
  // Frees the floating grids' forms.
  void FreePopupForms();

  std::unique_ptr<TFont> FTitleFont;
  bool FReadOnly = false;
  TImeMode FImeMode = imDontCare;
  String FImeName;
  TImeMode FOriginalImeMode = imDontCare;
  String FOriginalImeName;
  bool FIsESCKey = false;
  TDBGridOptions FOptions;
  Byte FUpdateLock = 0;
  Byte FLayoutLock = 0;
  bool FInColExit = false;
  bool FDefaultDrawing = true;
  bool FSelfChangingTitleFont = false;
  std::unique_ptr<TssGridDataLink> FDataLink;
  String FEditText;
  std::unique_ptr<TssDBGridColumns> FColumns;
  std::vector<TssColumn*> FVisibleColumns;
  std::unique_ptr<TssBookmarkList> FBookmarks;
  TBookmark FSelectionAnchor;
  bool FLayoutQueued = false;
  // The column whose group a title drag moves.
  TssColumn* FDragCol = nullptr;
  // The forms of the floating grids of ShowPopupEditor, owned by this grid.
  std::vector<TCustomForm*> FPopupForms;
};

// The data-aware grid with its properties published.
class TssVirtualDBGrid : public TssCustomDBGrid {
  CLASS_INFO(TssVirtualDBGrid, TssCustomDBGrid)

 public:
  explicit TssVirtualDBGrid(TComponent* AOwner) : TssCustomDBGrid(AOwner) {}

 protected:
  TssCustomDBGrid* NewPopupGrid(TComponent* AOwner) override;
};

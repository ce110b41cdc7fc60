// TssCustomDBGrid: the window's messages, moving columns, keys and mouse.
#include "screen/grids/ssVirDBGrid.h"

#include <algorithm>
#include <cstdlib>

#include "platform/db/DB.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysLocale.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssVirDBGridShared.h"

// ---- Window messages

void TssCustomDBGrid::WndProc(TMessage& Message) {
  // A handler that still needs the inherited behaviour passes the message on to TssCustomGrid
  // itself, so each one decides whether its own work comes before or after it.
  switch (Message.Msg) {
    case CM_DEFERLAYOUT: return CMDeferLayout();
    case WM_VSCROLL: return VScroll(LoWord(Message.WParam), HiWord(Message.WParam));
    case CM_BIDIMODECHANGED: return CMBiDiModeChanged(Message);
    case CM_DESIGNHITTEST: return CMDesignHitTest(Message);
    case WM_SETCURSOR: return WMSetCursor(Message);
    case WM_KILLFOCUS: return WMKillFocus(Message);
    case WM_IME_STARTCOMPOSITION: return WMImeStartComposition(Message);
    case WM_RBUTTONUP: return WMRButtonUp(Message);
    default: TssCustomGrid::WndProc(Message);
  }
}

void TssCustomDBGrid::CMDeferLayout() {
  // The flag is cleared before the layout is requested, so a further message still in the queue
  // finds nothing to do.
  if (!FLayoutQueued) return;
  FLayoutQueued = false;
  RequestLayout();
}

void TssCustomDBGrid::CMBiDiModeChanged(TMessage& Message) {
  for (TCustomForm* form : FPopupForms) form->SetBiDiMode(BiDiMode());
  TssCustomGrid::WndProc(Message);
}

void TssCustomDBGrid::CMDesignHitTest(TMessage& Message) {
  TssCustomGrid::WndProc(Message);
  // A result other than 0 gives the mouse to the grid at design time, and 0 leaves it to the
  // designer. The inherited answer is overruled only while DesignerTakesMouse holds.
  if (Message.Result != 0 && DesignerTakesMouse()) {
    Message.Result = 0;
    return;
  }
  TssColumn* master = nullptr;
  // A click on an expand button is claimed for the grid, so that grouped columns can be opened and
  // closed in the designer too.
  if (Message.Result == 0 && FColumns->State() == csCustomized && FDataLink->Active() &&
      PtInExpandButton(LoSmallInt(Message.LParam), HiSmallInt(Message.LParam), master)) {
    Message.Result = 1;
  }
}

void TssCustomDBGrid::WMSetCursor(TMessage& Message) {
  if (!Designing() || !DesignerTakesMouse()) return TssCustomGrid::WndProc(Message);
  ::SetCursor(crArrow);
  Message.Result = 1;
}

void TssCustomDBGrid::WMKillFocus(TMessage& Message) {
  // The column's IME mode is dropped before the inherited handler runs. DoEnter calls UpdateIme to
  // set it again when the focus returns.
  if (SysLocale().FarEast) {
    FImeMode = imDontCare;
    FImeName = SystemDefaultIme();
  }
  TssCustomGrid::WndProc(Message);
}

void TssCustomDBGrid::WMImeStartComposition(TMessage& Message) {
  // The editor is opened first, so it is already there when the inherited handler deals with the
  // composition.
  ShowEditor();
  TssCustomGrid::WndProc(Message);
}

void TssCustomDBGrid::WMRButtonUp(TMessage& Message) {
  const TPoint at{LoSmallInt(Message.LParam), HiSmallInt(Message.LParam)};
  const TGridCoord cell = MouseCoord(at.X, at.Y);
  // Only data rows offer a column's own menu. Titles, and columns without a menu, take the
  // inherited path.
  TssColumn* column = cell.Y >= FTitleOffset ? RawColumn(cell.X) : nullptr;
  TPopupMenu* menu = column ? column->PopupMenu() : nullptr;
  if (menu == nullptr) return TssCustomGrid::WndProc(Message);
  SetMouseCapture(false);
  const TPoint screen = ClientToScreen(at);
  menu->Popup(screen.X, screen.Y);
  Message.Result = 1;
}

void TssCustomDBGrid::Resize() {
  TssCustomGrid::Resize();
  if (FUpdateLock == 0) AdjustRowCount();
  // A title can span several columns, so its caption may move even in cells that were not newly
  // exposed. The title rows are therefore repainted in full, here and after scrolling.
  if (FTitleOffset > 0) RepaintGridRect({0, 0, ColCount() - 1, FTitleOffset - 1});
}

void TssCustomDBGrid::DoTopLeftChanged() {
  TssCustomGrid::DoTopLeftChanged();
  if (FTitleOffset > 0) RepaintGridRect({0, 0, ColCount() - 1, FTitleOffset - 1});
}

bool TssCustomDBGrid::AllowCellSelect(Integer, Integer) { return true; }

bool TssCustomDBGrid::DesignerTakesMouse() const {
  return FColumns->State() == csDefault && (FDataLink->DefaultFields() || !FDataLink->Active());
}

bool TssCustomDBGrid::DataSetShowsObjects() const {
  TDataSet* dataSet = FDataLink->DataSet();
  return dataSet && dataSet->ObjectView();
}

void TssCustomDBGrid::DetectSizingState(Integer X, Integer Y, TGridMetrics& DrawInfo) {
  TssCustomGrid::DetectSizingState(X, Y, DrawInfo);
  if (FGridState != gsColSizing || !DataSetShowsObjects()) return;
  const Integer row = MouseCoord(X, Y).Y;
  if (row < 0 || row >= FTitleOffset) return;
  // The column sized is the one whose right edge lies nearest; above its depth the title
  // belongs to its parent, so no sizing there.
  const TGridAxisMetrics& cols = DrawInfo.ColAxis;
  Integer sized = -1;
  Integer distance = 0;
  // Walks the visible columns from the end of the fixed ones. With FixedEnd 20, widths 50 and 60
  // and lines of 1, the right edges are 70 and 131, so X = 128 picks the second column at distance
  // 3. Columns of no width are passed over, and on a tie the first one stays.
  Integer left = cols.FixedEnd;
  for (Integer raw = cols.FirstScrolled; raw < cols.CellCount && left <= cols.CellsEnd; ++raw) {
    const Integer right = left + cols.ExtentOf(raw);
    left += cols.Step(raw);
    if (cols.ExtentOf(raw) <= 0 || (sized >= 0 && std::abs(right - X) >= distance)) continue;
    sized = raw;
    distance = std::abs(right - X);
  }
  TssColumn* column = RawColumn(sized);
  if (column && column->Depth() > row) FGridState = gsNormal;
}

void TssCustomDBGrid::DoEnter() {
  TssCustomGrid::DoEnter();
  UpdateIme();
}

void TssCustomDBGrid::DoExit() {
  try {
    if (FDataLink->Active()) {
      TDataSet* dataSet = FDataLink->DataSet();
      // With dgCancelOnExit a new record that nobody has filled in is dropped. In other cases the
      // pending edit is written to the record.
      if (FOptions.Contains(dgCancelOnExit) && dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() &&
          !FDataLink->IsModified()) {
        dataSet->Cancel();
      } else {
        FDataLink->UpdateData();
      }
    }
  } catch (...) {
    // When the data cannot be stored the focus comes back to the grid and the error goes on to the
    // caller, so the inherited DoExit is not reached.
    SetFocus();
    throw;
  }
  TssCustomGrid::DoExit();
}

bool TssCustomDBGrid::AcquireFocus() {
  // True tells the caller to go on. That includes the cases where no focus is to be taken:
  // switched off, not possible, or at design time.
  if (!FAcquireFocus || !CanFocus() || Designing()) return true;
  SetFocus();
  // The focus may end up in the in-place editor instead of the grid, which counts as success.
  return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TssCustomDBGrid::ShowEditor() { OpenEditor(); }

// ---- Columns and moving

void TssCustomDBGrid::MoveCol(Integer RawCol, Integer Direction) {
  // The pending edit is written while the old column is still selected. If that throws, the column
  // does not change.
  FDataLink->UpdateData();
  RawCol = std::max(std::min(RawCol, ColCount() - 1), FIndicatorOffset);
  // Direction says which way to look for a column with a width; 0 takes RawCol as it is. With
  // columns 1 to 3 and column 3 hidden, a step right from 2 runs on to 4, which is past the end,
  // so the selection stays at 2.
  if (Direction != 0) {
    while (RawCol < ColCount() && RawCol >= FIndicatorOffset && GetColWidths(RawCol) <= 0) RawCol += Direction;
    if (RawCol >= ColCount() || RawCol < FIndicatorOffset) return;
  }
  const Integer oldCol = Col();
  if (RawCol == oldCol) return;
  // An OnColExit handler may call MoveCol itself. The flag keeps that inner call from raising the
  // event again.
  if (!FInColExit) {
    {
      TRestoreOnExit<bool> guard(FInColExit, true);
      ColExit();
    }
    // The handler has already moved to another column, and its choice stands.
    if (Col() != oldCol) return;
  }
  if (!FOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
  SetCol(RawCol);
  ColEnter();
}

void TssCustomDBGrid::DoColumnMoved(Integer FromIndex, Integer ToIndex) {
  // FDragCol is set by MouseDown when a title of an object field's group is dragged. It is cleared
  // at once so that a later move cannot pick it up.
  TssColumn* column = FDragCol ? FDragCol : RawColumn(FromIndex);
  FDragCol = nullptr;
  TssColumn* target = RawColumn(ToIndex);
  if (column && target) column->SetIndex(GroupMoveTarget(column, target));
  // The grid moved one column's extents; the columns' own order and widths decide.
  BeginLayout();
  EndLayout();
  // The event gets data column numbers, without the indicator column.
  if (OnColumnMoved) OnColumnMoved(this, RawToDataColumn(FromIndex), RawToDataColumn(ToIndex));
}

Integer TssCustomDBGrid::GroupMoveTarget(TssColumn* Column, TssColumn* Target) {
  const Integer depth = Column->Depth();
  TssColumn* parent = Column->ParentColumn();
  // The target position is taken among the columns of the same parent: Column's siblings.
  const auto sibling = [&](Integer index) {
    TssColumn* other = FColumns->GetColumn(index);
    return other->Depth() == depth && other->ParentColumn() == parent;
  };
  // Finds the last index whose ancestor at this depth is the given column. With A at 0, B at 1,
  // B's children at 2 and 3 and C at 4, the group of B ends at 3. Moving A onto B therefore gives
  // 3, while moving C onto B gives 1.
  const auto groupEnd = [&](Integer index) {
    TssColumn* head = FColumns->GetColumn(index);
    Integer last = index;
    while (last + 1 < FColumns->Count() && ColumnAtDepth(FColumns->GetColumn(last + 1), depth) == head) ++last;
    return last;
  };
  Target = ColumnAtDepth(Target, depth);
  const Integer from = Column->Index();
  Integer to = Target->Index();
  if (!(Target->Depth() == depth && Target->ParentColumn() == parent)) {
    // Outside the parent: the first or last sibling on the way there.
    to = from;
    const Integer step = Target->Index() < from ? -1 : 1;
    // Keeps the last sibling met before the target, or before a column of lesser depth, which
    // marks the end of the parent's group. If there is none the column stays where it is.
    for (Integer i = from + step; i >= 0 && i < FColumns->Count(); i += step) {
      if (sibling(i)) to = i;
      if (i == Target->Index()) break;
      if (FColumns->GetColumn(i)->Depth() < depth) break;
    }
  }
  // Moving right, the group goes after the target's whole group.
  return to > from ? groupEnd(to) : to;
}

void TssCustomDBGrid::DoColWidthsChanged() {
  TssCustomGrid::DoColWidthsChanged();
  if (!FDataLink->Active() && FColumns->State() != csCustomized) return;
  // Not while a layout applies the columns' widths itself.
  if (!AcquireLayoutLock()) return;
  // Setting a width can ask for a new layout. The lock holds that back until all widths have been
  // copied from the grid to the columns.
  const auto end = ScopeExit([this] { EndLayout(); });
  for (size_t i = 0; i < FVisibleColumns.size(); ++i) {
    FVisibleColumns[i]->SetWidth(GetColWidths(DataToRawColumn(static_cast<Integer>(i))));
  }
}

// ---- Keys

void TssCustomDBGrid::ClearSelection() {
  if (!FOptions.Contains(dgMultiSelect)) return;
  FBookmarks->Clear();
  FSelecting = false;
}

void TssCustomDBGrid::MoveRowsTo(Integer Distance, bool Select, bool Extend) {
  bool addAfter = false;
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  if (FOptions.Contains(dgMultiSelect) && FDataLink->Active()) {
    if (Select && Extend) {
      if (!FSelecting) {
        // The first extended step fixes the anchor and selects the row being left; the row reached
        // is added after the move.
        FSelectionAnchor = FDataLink->DataSet()->Bookmark();
        FBookmarks->SetCurrentRowSelected(true);
        FSelecting = true;
        addAfter = true;
      } else {
        // CompareBookmarks gives the side of the anchor the current row lies on. Below the anchor
        // it is 1: a step of -1 goes back towards it, so 1 equals -Distance and the row being left
        // is deselected, while a step of 1 adds the next row. This works for steps of 1 and -1,
        // the ones NextRow and PriorRow pass.
        addAfter = FDataLink->DataSet()->CompareBookmarks(FDataLink->DataSet()->Bookmark(), FSelectionAnchor) != -Distance;
        if (!addAfter) FBookmarks->SetCurrentRowSelected(false);
      }
    } else {
      ClearSelection();
    }
  }
  FDataLink->DataSet()->MoveBy(Distance);
  if (addAfter) FBookmarks->SetCurrentRowSelected(true);
}

void TssCustomDBGrid::DeleteRecords() {
  TDataSet* dataSet = FDataLink->DataSet();
  if (FReadOnly || dataSet->IsEmpty() || !dataSet->CanModify()) return;
  if (FOptions.Contains(dgConfirmDelete)) {
    const String text = FBookmarks->Count() > 1 ? u"選択されたレコードをすべて削除してよいですか？" : u"レコードを削除しますか？";
    if (ShowMessageBox(text, u"確認", MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) return;
  }
  // Selected rows take precedence over the current record, which is deleted only when nothing is
  // selected.
  if (FBookmarks->Count() > 0) {
    FBookmarks->Delete();
    return;
  }
  dataSet->Delete();
}

void TssCustomDBGrid::NextRow(bool Select, bool Extend) {
  TDataSet* dataSet = FDataLink->DataSet();
  // Leaving an untouched new record cancels it instead of posting an empty one. At the end of the
  // data the call does nothing, so Down does not append one blank row after another.
  if (dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() && !FDataLink->IsModified()) {
    if (dataSet->Eof()) return;
    dataSet->Cancel();
  } else {
    MoveRowsTo(1, Select, Extend);
  }
  // A step past the last record sets Eof, and an editable grid then opens a new record there.
  if (dataSet->Eof() && dataSet->CanModify() && !FReadOnly && FOptions.Contains(dgEditing)) dataSet->Append();
}

void TssCustomDBGrid::PriorRow(bool Select, bool Extend) {
  TDataSet* dataSet = FDataLink->DataSet();
  // Cancelling an untouched record at the end already brings the last real record back, so no
  // further move is made.
  if (dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() && dataSet->Eof() &&
      !FDataLink->IsModified()) {
    dataSet->Cancel();
    return;
  }
  MoveRowsTo(-1, Select, Extend);
}

void TssCustomDBGrid::TabToNextStop(bool Forward) {
  Integer col = Col();
  const Integer original = col;
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  for (;;) {
    col += Forward ? 1 : -1;
    if (col >= ColCount()) {
      NextRow(false, false);
      col = FIndicatorOffset;
    } else if (col < FIndicatorOffset) {
      PriorRow(false, false);
      col = ColCount() - 1;
    }
    // Every column has been tried once. The column stays the same, but the wrap at the edge has
    // already moved to another row, which is how Tab works when the current column is the only
    // stop.
    if (col == original) return;
    if (GetTabStops(col)) {
      MoveCol(col, 0);
      return;
    }
  }
}

void TssCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  // The grid's own KeyDown is bypassed, since rows are changed through the dataset here. The key
  // event runs first, and the checks below use whatever it left in Key.
  TWinControl::KeyDown(Key, Shift);
  if (!FDataLink->Active() || !GridAcceptsKey(Key, Shift)) return;
  if (Shift.Contains(ssCtrl)) return CtrlKeyDown(Key);
  TDataSet* dataSet = FDataLink->DataSet();
  const bool extend = Shift.Contains(ssShift);
  // With one column or whole-row selection there is nowhere to go sideways, so Home and End move
  // to the first and last record instead.
  const bool singleColumn = ColCount() == FIndicatorOffset + 1 || FOptions.Contains(dgRowSelect);
  switch (Key) {
    // Up and Down pass Select as true, so Shift extends the selection. Left and Right in row
    // selection pass false, which clears it even with Shift held.
    case VK_UP: return PriorRow(true, extend);
    case VK_DOWN: return NextRow(true, extend);
    case VK_LEFT:
      if (FOptions.Contains(dgRowSelect)) return PriorRow(false, extend);
      return MoveCol(Col() - 1, -1);
    case VK_RIGHT:
      if (FOptions.Contains(dgRowSelect)) return NextRow(false, extend);
      return MoveCol(Col() + 1, 1);
    case VK_HOME:
      if (!singleColumn) return MoveCol(FIndicatorOffset, 1);
      ClearSelection();
      return dataSet->First();
    case VK_END:
      if (!singleColumn) return MoveCol(ColCount() - 1, -1);
      ClearSelection();
      return dataSet->Last();
    case VK_NEXT:
      ClearSelection();
      dataSet->MoveBy(VisibleRowCount());
      return;
    case VK_PRIOR:
      ClearSelection();
      dataSet->MoveBy(-VisibleRowCount());
      return;
    case VK_INSERT:
      if (!dataSet->CanModify() || FReadOnly || !FOptions.Contains(dgEditing)) return;
      ClearSelection();
      dataSet->Insert();
      return;
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) TabToNextStop(!Shift.Contains(ssShift));
      return;
    case VK_ESCAPE:
      // Remembered for Korean systems only, until the next KeyPress clears it.
      if (KoreanLocale()) FIsESCKey = true;
      FDataLink->Reset();
      ClearSelection();
      if (!FOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
      return;
    case VK_F2: SetEditorMode(true); return;
    default: return;
  }
}

void TssCustomDBGrid::CtrlKeyDown(Word Key) {
  TDataSet* dataSet = FDataLink->DataSet();
  if (Key == VK_UP || Key == VK_PRIOR || Key == VK_DOWN || Key == VK_NEXT || Key == VK_HOME || Key == VK_END) {
    ClearSelection();
  }
  switch (Key) {
    case VK_UP:
    // Goes to the first row on screen, and Ctrl+Down to the last. With record 4 active in a buffer
    // of 10, the moves are -4 and 10 - 4 - 1 = 5.
    case VK_PRIOR: dataSet->MoveBy(-FDataLink->ActiveRecord()); return;
    case VK_DOWN:
    case VK_NEXT: dataSet->MoveBy(FDataLink->BufferCount() - FDataLink->ActiveRecord() - 1); return;
    case VK_LEFT: MoveCol(FIndicatorOffset, 1); return;
    case VK_RIGHT: MoveCol(ColCount() - 1, -1); return;
    case VK_HOME: dataSet->First(); return;
    case VK_END: dataSet->Last(); return;
    case VK_DELETE: DeleteRecords(); return;
    default: return;
  }
}

void TssCustomDBGrid::KeyPress(char16_t& Key) {
  FIsESCKey = false;
  // Enter writes the edited text to the record, unless the editor is always shown.
  if (!FOptions.Contains(dgAlwaysShowEditor) && Key == u'\r') FDataLink->UpdateData();
  TssCustomGrid::KeyPress(Key);
}

// ---- Mouse

bool TssCustomDBGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (!FDataLink->Active()) return TssCustomGrid::DoMouseWheelDown(Shift, MousePos);
  // The wheel counts as handled even if the focus could not be taken, so it does not scroll
  // something else.
  if (AcquireFocus()) FDataLink->DataSet()->MoveBy(1);
  return true;
}

bool TssCustomDBGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!FDataLink->Active()) return TssCustomGrid::DoMouseWheelUp(Shift, MousePos);
  if (AcquireFocus()) FDataLink->DataSet()->MoveBy(-1);
  return true;
}

void TssCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!AcquireFocus()) return;
  if (Shift.Contains(ssDouble) && Button == mbLeft) {
    DblClick();
    return;
  }
  // Sizing is tested before the expand button, so the border of a title wins where the two meet.
  // Each branch that leaves early for the grid or the button writes the pending edit first.
  if (IsSizingAt(X, Y)) {
    FDataLink->UpdateData();
    TssCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (TssColumn* master = nullptr; Button == mbLeft && PtInExpandButton(X, Y, master)) {
    FDataLink->UpdateData();
    master->SetExpanded(!master->Expanded());
    return;
  }
  const TGridCoord cell = MouseCoord(X, Y);
  // A title drag moves the group of the title's own column at that title row's depth.
  FDragCol = nullptr;
  if (cell.Y >= 0 && cell.Y < FTitleOffset && RawColumn(cell.X) && DataSetShowsObjects()) {
    FDragCol = ColumnAtDepth(RawColumn(cell.X), cell.Y);
  }
  // The corner cell, and titles that can be dragged or sized, are left to the grid. Other title
  // clicks go on below, where they may change the column but not the row.
  if ((cell.X < 0 && cell.Y < 0) ||
      (cell.Y < FTitleOffset && (Designing() || FOptions.Contains(dgColumnResize)))) {
    FDataLink->UpdateData();
    TssCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (!FDataLink->Active()) return;
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  FDataLink->UpdateData();
  CloseEditor();
  const Integer oldCol = Col();
  const Integer oldRow = Row();
  // Grid rows follow the records in the buffer, so the distance between rows is the distance to
  // move: a click on row 6 with row 4 current moves by 2.
  if (cell.Y >= FTitleOffset && cell.Y != Row()) FDataLink->DataSet()->MoveBy(cell.Y - Row());
  if (cell.X >= FIndicatorOffset) MoveCol(cell.X, 0);
  if (FOptions.Contains(dgMultiSelect)) {
    // The next Shift+arrow starts from a new anchor. The row was changed above, so the selection
    // below applies to the row clicked.
    FSelecting = false;
    if (Shift.Contains(ssCtrl)) {
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    } else {
      FBookmarks->Clear();
      FBookmarks->SetCurrentRowSelected(true);
    }
  }
  // Compared with the cell selected before the click: the first click on a cell only selects it,
  // and a second one opens the editor, unless the editor is always shown.
  const bool moved = cell.X != oldCol || cell.Y != oldRow;
  if (Button != mbLeft || (moved && !FOptions.Contains(dgAlwaysShowEditor))) {
    InvalidateEditor();
    return;
  }
  ShowEditor();
}

void TssCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Both values are read before the inherited MouseUp, which ends the drag or sizing and may
  // change them.
  const TGridState state = GridState();
  const bool inEditor =
      InplaceEditor() && InplaceEditor()->Visible() && PtInRect(InplaceEditor()->BoundsRect(), TPoint{X, Y});
  {
    // FDragCol must last until the inherited call has finished the drag. It is cleared afterwards
    // even if no column was moved.
    const auto dropped = ScopeExit([this] { FDragCol = nullptr; });
    TssCustomGrid::MouseUp(Button, Shift, X, Y);
  }
  // The release that ends a sizing, or one inside the open editor, is not a click on a cell or
  // title.
  if (state == gsColSizing || state == gsRowSizing || Button != mbLeft || inEditor) return;
  const TGridCoord cell = MouseCoord(X, Y);
  TssColumn* column = RawColumn(cell.X);
  if (column == nullptr || cell.Y < 0) return;
  if (cell.Y < FTitleOffset) {
    TitleClick(column);
  } else {
    CellClick(column);
  }
}

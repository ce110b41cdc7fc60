// TssCustomGrid: keyboard, focus, mouse and the window's messages.
#include "screen/grids/ssGrids.h"

#include <algorithm>

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssGridPainter.h"
#include "screen/grids/ssInplaceEdit.h"
#include "screen/ssIme.h"

namespace {

// Turns keys, mouse gestures and window messages into moves, selection, sizing, scrolling and
// editing. KeyDown works out a target cell and a top-left cell on copies, and MoveToKeyTarget
// brings them into range and applies them. For the mouse, FGridState ties the steps together:
// MouseDown sets it to sizing, moving or selecting, MouseMove and TimerTick act on it, and MouseUp
// carries out the result and returns it to gsNormal. Guide lines are drawn in XOR mode, once to
// show them and again in the same place to erase them.
constexpr std::uintptr_t ScrollTimer = 1;
// In milliseconds; this is the pace at which a drag held outside the cells scrolls.
constexpr Cardinal ScrollTimerInterval = 60;

// A point's place along a scroll bar.
Integer AlongBar(Integer Bar, TPoint At) { return Bar == SB_VERT ? At.Y : At.X; }

// The point a mouse or hit-test message packs into its LParam.
TPoint PointOf(LPARAM LParam) {
  // Both halves are signed, since a captured mouse can leave the window to the left or above: a
  // low half of 0xFFFB is -5, not 65531.
  const auto packed = static_cast<std::uintptr_t>(LParam);
  return {LoSmallInt(packed), HiSmallInt(packed)};
}

}  // namespace

// ---- Keyboard

void TssCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited method comes first, so that a handler can change or clear the key before the
  // grid acts on it.
  TCustomControl::KeyDown(Key, Shift);
  if (!GridAcceptsKey(Key, Shift)) Key = 0;
  TGridMetrics info;
  ComputeDrawInfo(info);
  TGridCoord cur = FCurrent;
  TGridCoord topLeft = FTopLeft;
  const bool ctrl = Shift.Contains(ssCtrl);
  bool tabbed = false;
  switch (Key) {
    case VK_UP: StepLine(-1, ctrl, cur, topLeft); break;
    case VK_DOWN: StepLine(1, ctrl, cur, topLeft); break;
    case VK_LEFT: StepAcross(-1, ctrl, info, cur, topLeft); break;
    case VK_RIGHT: StepAcross(1, ctrl, info, cur, topLeft); break;
    case VK_PRIOR: StepPage(-1, ctrl, info, cur, topLeft); break;
    case VK_NEXT: StepPage(1, ctrl, info, cur, topLeft); break;
    case VK_HOME: cur = EdgeTarget(false, ctrl); break;
    case VK_END: cur = EdgeTarget(true, ctrl); break;
    case VK_TAB:
      if (ctrl || Shift.Contains(ssAlt)) break;
      tabbed = true;
      cur = TabTarget(Shift.Contains(ssShift));
      break;
    case VK_F2:
      if (!ctrl) SetEditorMode(true);
      break;
    default: break;
  }
  // Shift keeps the anchor and so extends the selection. With Tab it only means backwards, so the
  // anchor moves along.
  MoveToKeyTarget(cur, topLeft, info, !Shift.Contains(ssShift) || tabbed);
}

void TssCustomGrid::StepLine(Integer Delta, bool Ctrl, TGridCoord& Cur, TGridCoord& TopLeft) const {
  if (Ctrl) {
    TopLeft.Y += Delta;
  } else {
    Cur.Y += Delta;
  }
}

void TssCustomGrid::StepAcross(Integer Delta, bool Ctrl, const TGridMetrics& Info, TGridCoord& Cur,
                               TGridCoord& TopLeft) const {
  const bool rowSelect = FOptions.Contains(goRowSelect);
  if (!Ctrl) {
    rowSelect ? Cur.Y += Delta : Cur.X += Delta;
    return;
  }
  if (rowSelect) return;
  // A page runs from the leftmost scrolling column to the last visible one: with LeftCol 3 and
  // LastVisible 8 it is 5 columns, and column 8 becomes the leftmost. The minimum of 1 keeps a
  // column that fills the whole width from stopping the movement.
  const Integer pageWidth = std::max(1, Info.ColAxis.LastVisible - LeftCol());
  Cur.X += Delta * pageWidth;
  TopLeft.X += Delta * pageWidth;
}

void TssCustomGrid::StepPage(Integer Delta, bool Ctrl, const TGridMetrics& Info, TGridCoord& Cur,
                             TGridCoord& TopLeft) const {
  if (Ctrl) {
    Cur.Y = Delta < 0 ? TopRow() : Info.RowAxis.LastVisible;
    return;
  }
  const Integer pageHeight = std::max(1, Info.RowAxis.LastVisible - TopRow());
  Cur.Y += Delta * pageHeight;
  TopLeft.Y += Delta * pageHeight;
}

TGridCoord TssCustomGrid::EdgeTarget(bool ToEnd, bool Ctrl) const {
  if (Ctrl) return ToEnd ? TGridCoord{FColCount - 1, FRowCount - 1} : TGridCoord{FFixedCols, FFixedRows};
  TGridCoord cur = FCurrent;
  if (FOptions.Contains(goRowSelect)) {
    cur.Y = ToEnd ? FRowCount - 1 : FFixedRows;
  } else {
    cur.X = ToEnd ? FColCount - 1 : FFixedCols;
  }
  return cur;
}

void TssCustomGrid::MoveToKeyTarget(TGridCoord Cur, TGridCoord TopLeft, const TGridMetrics& Info, bool MoveAnchor) {
  const TGridCoord max = MaxTopLeftFor({FColCount - 1, FRowCount - 1}, Info);
  // The step methods do not check their targets; the range is enforced here. std::clamp needs a
  // lower bound no greater than the upper one, and max may lie before the first scrolling cell,
  // hence the std::max.
  TopLeft.X = std::clamp(TopLeft.X, FFixedCols, std::max(FFixedCols, max.X));
  TopLeft.Y = std::clamp(TopLeft.Y, FFixedRows, std::max(FFixedRows, max.Y));
  if (!(TopLeft == FTopLeft)) SetTopLeftCell(TopLeft.X, TopLeft.Y);
  Cur.X = std::clamp(Cur.X, FFixedCols, FColCount - 1);
  Cur.Y = std::clamp(Cur.Y, FFixedRows, FRowCount - 1);
  if (!(Cur == FCurrent)) FocusToCell(Cur.X, Cur.Y, MoveAnchor);
}

TGridCoord TssCustomGrid::TabTarget(bool Backward) const {
  TGridCoord cur = FCurrent;
  // One round over the scrolling columns at most: it comes back to the current column unless
  // that lies outside them.
  Integer steps = FColCount - FFixedCols;
  do {
    // Past the end of a row the walk goes on in the next one, and past the last row at the first
    // scrolling row. With 5 columns, 1 of them fixed, and no tab stops, Tab from (4,2) tries
    // columns 1, 2 and 3 of row 3 and ends at (4,3).
    if (Backward) {
      if (--cur.X < FFixedCols) {
        cur.X = FColCount - 1;
        if (--cur.Y < FFixedRows) cur.Y = FRowCount - 1;
      }
    } else {
      if (++cur.X >= FColCount) {
        cur.X = FFixedCols;
        if (++cur.Y >= FRowCount) cur.Y = FFixedRows;
      }
    }
  } while (!GetTabStops(cur.X) && cur.X != FCurrent.X && --steps > 0);
  return cur;
}

void TssCustomGrid::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (FOptions.Contains(goAlwaysShowEditor) || Key != u'\r') return;
  // Enter closes an open editor, which stores its text, and otherwise asks for one. The key is
  // then used up.
  if (FOptions.Contains(goEditing) && FEditorMode) {
    CloseEditor();
  } else {
    OpenEditor();
  }
  Key = 0;
}

bool TssCustomGrid::EditorAcceptsKey(char16_t) { return true; }

bool TssCustomGrid::GridAcceptsKey(Word, TShiftState) { return true; }

LRESULT TssCustomGrid::DialogCode() const {
  LRESULT code = DLGC_WANTARROWS;
  if (FOptions.Contains(goRowSelect)) return code;
  if (FOptions.Contains(goTabs)) code |= DLGC_WANTTAB;
  if (FOptions.Contains(goEditing)) code |= DLGC_WANTCHARS;
  return code;
}

// ---- Focus

bool TssCustomGrid::HasInputFocus() const {
  // On a form only the grid itself counts, not its editor. Without a form, the walk up the parent
  // windows also accepts focus in a child window of the grid.
  if (const TCustomForm* form = GetParentForm(this); form != nullptr) {
    return form->ActiveControl() == this;
  }
  HWND focus = ::GetFocus();
  for (HWND wnd = focus; wnd != 0; wnd = ::GetParent(wnd)) {
    if (HandleAllocated() && wnd == HandleValue()) return true;
  }
  return false;
}

void TssCustomGrid::DoEnter() {
  // After a refused exit DoExit brings the focus back; that return is not reported as a new entry.
  if (!FIsCanExit) return;
  TCustomControl::DoEnter();
  if (HandleAllocated()) SetWindowImeMode(HandleValue(), GetColImeMode(Col()));
  // When a mouse press brings the focus, the current cell is still the old one, so MouseDown
  // reports the entry after the press has moved it.
  if (!bFirstMouseDown) DoEnterCell(Col(), Row());
  if (FOptions.Contains(goAlwaysShowEditor)) SetEditorMode(true);
}

void TssCustomGrid::DoExit() {
  // SetFocus below can cause another exit, which this flag ends at once. ScopeExit clears the flag
  // even if SetFocus throws.
  if (FRefocusing) return;
  DoExitCell(Col(), Row());
  if (!FIsCanExit) {
    // The exit is refused: the focus comes back, and this exit is not reported.
    FRefocusing = true;
    auto done = ScopeExit([this] { FRefocusing = false; });
    if (CanFocus()) SetFocus();
    return;
  }
  bFirstGridEnter = true;
  bFirstMouseDown = false;
  TCustomControl::DoExit();
  if (FOptions.Contains(goEditing)) CloseEditor();
}

// ---- Mouse

void TssCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  HideInplaceEdit();
  if (!Designing() && CanFocus()) {
    SetFocus();
    // SetFocus does not guarantee the focus, since a handler may move it elsewhere. The press is
    // then dropped and the mouse capture given up.
    if (!HasInputFocus()) {
      SetMouseCapture(false);
      return;
    }
  }
  bool moveLine = false;
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    DblClick();
  } else if (Button == mbLeft) {
    TGridMetrics info;
    ComputeDrawInfo(info);
    if (StartSizing(X, Y, info)) return;
    const TGridCoord hit = PointToCell(X, Y, info);
    if ((hit.X >= 0 && hit.X < FFixedCols) || (hit.Y >= 0 && hit.Y < FFixedRows)) {
      moveLine = StartMoving(hit);
    } else if (hit.X >= 0 && hit.Y >= 0) {
      PressCell(hit, Shift);
    }
    if (bFirstGridEnter) DoEnterCell(Col(), Row());
    if (FOptions.Contains(goAlwaysShowEditor)) OpenEditor();
  }
  // An exception from a handler would otherwise leave the drag state, the timer and the move line
  // behind.
  try {
    TCustomControl::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    EndFailedPress(moveLine);
    throw;
  }
}

bool TssCustomGrid::StartSizing(Integer X, Integer Y, TGridMetrics& Info) {
  DetectSizingState(X, Y, Info);
  if (FGridState == gsNormal) return false;
  DrawSizingLine(Info);
  return true;
}

// A fixed cell below the fixed rows lies in a fixed column, one right of the fixed columns in
// a fixed row.
bool TssCustomGrid::StartMoving(TGridCoord Hit) {
  // With one fixed row and one fixed column, a press on (0,4) moves row 4, one on (3,0) moves
  // column 3, and the corner (0,0) moves nothing.
  if (FOptions.Contains(goRowMoving) && Hit.Y >= FFixedRows) {
    FGridState = gsRowMoving;
    FMoveIndex = FMovePos = Hit.Y;
  } else if (FOptions.Contains(goColMoving) && Hit.X >= FFixedCols) {
    FGridState = gsColMoving;
    FMoveIndex = FMovePos = Hit.X;
  }
  if (FGridState == gsNormal) return false;
  // Pending painting is finished first: if it covered the XOR line later, the next drawing would
  // leave a mark instead of erasing.
  Update();
  DrawMoveLine();
  SetTimer(Handle(), ScrollTimer, ScrollTimerInterval);
  return true;
}

void TssCustomGrid::PressCell(TGridCoord Hit, TShiftState Shift) {
  if (!FOptions.Contains(goEditing)) {
    FGridState = gsSelecting;
    SetTimer(Handle(), ScrollTimer, ScrollTimerInterval);
    SetCurrentCell(Hit.X, Hit.Y, !Shift.Contains(ssShift), true);
    return;
  }
  // A press on another cell only makes it current, and one on the current cell opens the editor.
  // SyncInplaceEdit still shows the editor in the new cell if the mode was already on.
  if (Hit == FCurrent) {
    OpenEditor();
  } else {
    SetCurrentCell(Hit.X, Hit.Y, true, true);
    SyncInplaceEdit();
  }
  Click();
}

void TssCustomGrid::EndFailedPress(bool MoveLine) {
  // A second drawing erases the line. FGridState tells DrawMoveLine which way it runs, so the
  // state is reset last.
  if (MoveLine) DrawMoveLine();
  if (FGridState == gsRowMoving || FGridState == gsColMoving || FGridState == gsSelecting) {
    KillTimer(Handle(), ScrollTimer);
  }
  FGridState = gsNormal;
}

void TssCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGridMetrics info;
  ComputeDrawInfo(info);
  switch (FGridState) {
    case gsRowSizing:
    case gsColSizing:
      // Erases the line at its old place before FSizingPos changes. FSizingOfs keeps the distance
      // between mouse and line from the press: a line at 100 taken at 98 gives 2, so the mouse at
      // 120 puts the line at 122.
      DrawSizingLine(info);
      FSizingPos = (FGridState == gsRowSizing ? Y : X) + FSizingOfs;
      DrawSizingLine(info);
      break;
    case gsSelecting:
    case gsRowMoving:
    case gsColMoving: {
      const TGridCoord hit = PointToCell(X, Y, info);
      if (hit.X < FFixedCols || hit.Y < FFixedRows || hit.X > info.ColAxis.LastVisible + 1 ||
          hit.Y > info.RowAxis.LastVisible + 1) {
        break;
      }
      if (FGridState == gsSelecting) {
        if (!(hit == FCurrent)) SetCurrentCell(hit.X, hit.Y, false, true);
      } else if (FGridState == gsRowMoving) {
        TrackMoveTarget(Y, hit.Y, info.RowAxis);
      } else {
        TrackMoveTarget(X, hit.X, info.ColAxis);
      }
      break;
    }
    default: break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TssCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Runs on every way out, exceptions included, and only after the inherited MouseUp.
  auto normal = ScopeExit([this] { FGridState = gsNormal; });
  TGridMetrics info;
  ComputeDrawInfo(info);
  switch (FGridState) {
    case gsSelecting:
      // Takes the point of release into the selection while the state is still gsSelecting.
      MouseMove(Shift, X, Y);
      KillTimer(Handle(), ScrollTimer);
      SyncInplaceEdit();
      Click();
      break;
    case gsRowSizing:
    case gsColSizing: {
      DrawSizingLine(info);
      const bool cols = FGridState == gsColSizing;
      const TGridAxisMetrics& axis = cols ? info.ColAxis : info.RowAxis;
      // Finds where the sized column or row begins and measures from there to the line: FixedEnd
      // 50 and two steps of 61 before it give 172, so a line at 230 makes the size 58. A line
      // dragged to or past the start changes nothing.
      Integer start = axis.FixedEnd;
      for (Integer i = axis.FirstScrolled; i < FSizingIndex; ++i) start += axis.Step(i);
      Integer size = FSizingPos - start;
      if (size <= 1) break;
      Integer fixedSize = 0;
      for (Integer i = 0; i < axis.FixedCount; ++i) fixedSize += axis.ExtentOf(i) + 1;
      const Integer client = cols ? ClientWidth() : ClientHeight();
      // Keeps the line inside the window: with a client width of 300 and 50 taken by fixed
      // columns, 249 is the largest size.
      if (size >= client - fixedSize) size = client - fixedSize - 1;
      if (cols) {
        SetColWidths(FSizingIndex, size);
      } else {
        SetRowHeights(FSizingIndex, size);
      }
      MarkDesignerModified();
      break;
    }
    case gsRowMoving:
    case gsColMoving:
      // The line must be erased while FGridState and FMovePos still describe it, before
      // ShiftColumn or ShiftRow changes the layout.
      DrawMoveLine();
      KillTimer(Handle(), ScrollTimer);
      if (FMovePos != FMoveIndex) {
        if (FGridState == gsColMoving) {
          ShiftColumn(FMoveIndex, FMovePos);
        } else {
          ShiftRow(FMoveIndex, FMovePos);
        }
        MarkDesignerModified();
      }
      SyncInplaceEdit();
      break;
    default: SyncInplaceEdit(); break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TssCustomGrid::SizingOnAxis(const TGridAxisMetrics& Axis, Integer Pos) {
  // Widens thin lines to a zone that is easy to hit. A line of width 1 at 100 answers from 97 to
  // 104, one of width 10 from 100 to 110.
  const Integer back = Axis.LineWidth > 6 ? 0 : (7 - Axis.LineWidth) / 2;
  const Integer range = std::max(Axis.LineWidth, 7);
  Integer line = Axis.FixedEnd;
  for (Integer i = Axis.FirstScrolled; i < Axis.CellCount; ++i) {
    line += Axis.ExtentOf(i);
    if (line > Axis.CellsEnd) return false;
    if (line - back <= Pos && Pos <= line - back + range) {
      FSizingPos = line;
      FSizingOfs = line - Pos;
      FSizingIndex = i;
      return true;
    }
    if (Axis.ExtentOf(i) > 0) line += Axis.LineWidth;
  }
  if (Axis.CellsEnd == Axis.ClientExtent && Axis.ClientExtent - back <= Pos && Pos <= Axis.ClientExtent) {
    FSizingPos = Axis.ClientExtent;
    FSizingOfs = Axis.ClientExtent - Pos;
    FSizingIndex = Axis.LastVisible == Axis.CellCount - 1 ? Axis.LastVisible : Axis.LastVisible + 1;
    return true;
  }
  return false;
}

void TssCustomGrid::DetectSizingState(Integer X, Integer Y, TGridMetrics& DrawInfo) {
  // The state and the sizing fields are written even for a mere question, so IsSizingAt and
  // WMSetCursor put the state back to gsNormal afterwards.
  FGridState = gsNormal;
  FSizingIndex = -1;
  TGridOptions options = FOptions;
  if (Designing()) options = options + DesignOptionsBoost;
  if (!options.Contains(goColSizing) && !options.Contains(goRowSizing)) return;
  DrawInfo.ColAxis.ClientExtent = ClientWidth();
  DrawInfo.RowAxis.ClientExtent = ClientHeight();
  // Columns are sized only within the fixed rows, to the right of the fixed columns; rows only
  // within the fixed columns, below the fixed rows.
  if (X > DrawInfo.ColAxis.FixedEnd && options.Contains(goColSizing)) {
    if (Y < DrawInfo.RowAxis.FixedEnd && SizingOnAxis(DrawInfo.ColAxis, X)) FGridState = gsColSizing;
    return;
  }
  if (Y > DrawInfo.RowAxis.FixedEnd && options.Contains(goRowSizing)) {
    if (X < DrawInfo.ColAxis.FixedEnd && SizingOnAxis(DrawInfo.RowAxis, Y)) FGridState = gsRowSizing;
  }
}

bool TssCustomGrid::IsSizingAt(Integer X, Integer Y) {
  if (FGridState != gsNormal) return true;
  TGridMetrics info;
  ComputeDrawInfo(info);
  DetectSizingState(X, Y, info);
  const bool sizing = FGridState != gsNormal;
  FGridState = gsNormal;
  return sizing;
}

void TssCustomGrid::DrawSizingLine(const TGridMetrics& DrawInfo) {
  TCanvas* canvas = Canvas();
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetMode(pmXor);
  canvas->Pen()->SetWidth(1);
  if (FGridState == gsRowSizing) {
    canvas->MoveTo(0, FSizingPos);
    canvas->LineTo(DrawInfo.ColAxis.CellsEnd, FSizingPos);
  } else {
    canvas->MoveTo(FSizingPos, 0);
    canvas->LineTo(FSizingPos, DrawInfo.RowAxis.CellsEnd);
  }
  canvas->SetPen(&saved);
}

void TssCustomGrid::DrawMoveLine() {
  TCanvas* canvas = Canvas();
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetMode(pmXor);
  canvas->Pen()->SetWidth(5);
  if (FGridState == gsRowMoving) {
    const TRect r = CellRect(0, FMovePos);
    // Moving down, the line runs below the target row, moving up, above it: row 2 dragged to 5
    // shows it under row 5, dragged to 1 over row 1.
    const Integer y = FMoveIndex < FMovePos ? r.Bottom : r.Top;
    canvas->MoveTo(0, y);
    canvas->LineTo(ClientWidth(), y);
  } else {
    const TRect r = CellRect(FMovePos, 0);
    const Integer x = FMoveIndex < FMovePos ? r.Right : r.Left;
    canvas->MoveTo(x, 0);
    canvas->LineTo(x, ClientHeight());
  }
  canvas->SetPen(&saved);
}

void TssCustomGrid::TrackMoveTarget(Integer Mouse, Integer CellHit, TGridAxisMetrics& Axis) {
  if (CellHit == FMovePos) return;
  if (FMovePos == Axis.FixedCount && Mouse < Axis.FixedEnd) return;
  if (FMovePos == Axis.CellCount - 1 && Mouse > Axis.CellsEnd) return;
  // Erased before any scrolling, since afterwards CellRect gives another place for the same
  // FMovePos.
  DrawMoveLine();
  Integer target = CellHit;
  const bool rows = FGridState == gsRowMoving;
  if (Mouse < Axis.FixedEnd) {
    if (FMovePos > Axis.FixedCount) {
      // Scrolls one line per call and reads the metrics again, as the first visible cell has
      // changed: with row 7 on top and as target, one step makes row 6 both. Update finishes the
      // painting before the line is drawn again.
      HandleScrollCode(rows ? SB_VERT : SB_HORZ, SB_LINEUP, 0);
      Update();
      TGridMetrics info;
      ComputeDrawInfo(info);
      Axis = rows ? info.RowAxis : info.ColAxis;
    }
    target = Axis.FirstScrolled;
  } else if (Mouse >= Axis.LastVisibleEnd) {
    if (FMovePos == Axis.LastVisible && FMovePos < Axis.CellCount - 1) {
      HandleScrollCode(rows ? SB_VERT : SB_HORZ, SB_LINEDOWN, 0);
      Update();
      TGridMetrics info;
      ComputeDrawInfo(info);
      Axis = rows ? info.RowAxis : info.ColAxis;
    }
    target = Axis.LastVisible;
  } else if (CellHit < 0) {
    target = FMovePos;
  }
  FMovePos = target;
  DrawMoveLine();
}

void TssCustomGrid::TimerTick() {
  if (FGridState != gsSelecting && FGridState != gsRowMoving && FGridState != gsColMoving) return;
  // A resting mouse sends no WM_MOUSEMOVE, so the position is asked from the system at each tick.
  TPoint point;
  GetCursorPos(point);
  point = ScreenToClient(point);
  TGridMetrics info;
  ComputeDrawInfo(info);
  if (FGridState == gsSelecting) {
    TGridScrollDirections directions;
    if (point.X < info.ColAxis.FixedEnd) directions.Include(sdLeft);
    if (point.X > info.ColAxis.LastVisibleEnd) directions.Include(sdRight);
    if (point.Y < info.RowAxis.FixedEnd) directions.Include(sdUp);
    if (point.Y > info.RowAxis.LastVisibleEnd) directions.Include(sdDown);
    if (!directions.Empty()) AutoScrollStep(directions);
    return;
  }
  const TGridCoord hit = PointToCell(point.X, point.Y, info);
  if (FGridState == gsRowMoving) {
    TrackMoveTarget(point.Y, hit.Y, info.RowAxis);
  } else {
    TrackMoveTarget(point.X, hit.X, info.ColAxis);
  }
}

void TssCustomGrid::AutoScrollStep(TGridScrollDirections Direction) {
  // With range selection the current cell moves and the anchor stays, which stretches the range.
  // Otherwise the anchor cell is the one that steps on.
  const bool moveCurrent = FOptions.Contains(goRangeSelect) && !FOptions.Contains(goEditing);
  TGridCoord cell = moveCurrent ? FCurrent : FAnchor;
  const TGridCoord before = cell;
  if (Direction.Contains(sdLeft) && cell.X > FFixedCols) --cell.X;
  if (Direction.Contains(sdRight) && cell.X < FColCount - 1) ++cell.X;
  if (Direction.Contains(sdUp) && cell.Y > FFixedRows) --cell.Y;
  if (Direction.Contains(sdDown) && cell.Y < FRowCount - 1) ++cell.Y;
  if (cell == before) return;
  if (moveCurrent) {
    SetCurrentCell(cell.X, cell.Y, false, true);
  } else {
    SetAnchorCell(cell);
  }
}

bool TssCustomGrid::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  return WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
}

bool TssCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  if (handled) return true;
  // With a scroll bar the wheel acts like the bar's arrow, without one it moves the current row.
  // Either way the wheel counts as handled, even at the last row.
  if (HandleAllocated() && (WindowStyle() & WS_VSCROLL) != 0) {
    HandleScrollCode(SB_VERT, SB_LINEDOWN, GetScrollPos(Handle(), SB_VERT));
  } else if (Row() < FRowCount - 1) {
    SetRow(Row() + 1);
  }
  return true;
}

bool TssCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  if (handled) return true;
  if (HandleAllocated() && (WindowStyle() & WS_VSCROLL) != 0) {
    HandleScrollCode(SB_VERT, SB_LINEUP, GetScrollPos(Handle(), SB_VERT));
  } else if (Row() > FFixedRows) {
    SetRow(Row() - 1);
  }
  return true;
}

// ---- Messages

void TssCustomGrid::WndProc(TMessage& Message) {
  // Each handler decides for itself whether and when the inherited WndProc sees the message:
  // WMKillFocus calls it before its own work, CMCancelMode after the editor has had its turn, and
  // WMScroll, WMTimer and WMCommand not at all.
  switch (Message.Msg) {
    case WM_CHAR: return WMChar(Message);
    case WM_IME_STARTCOMPOSITION:
      // Composed text goes into the editor, as typed characters do.
      if (FOptions.Contains(goEditing)) OpenEditor();
      break;
    case WM_COMMAND: return WMCommand(Message);
    case WM_IME_REQUEST: return WMImeRequest(Message);
    case WM_KILLFOCUS: return WMKillFocus(Message);
    case WM_SETFOCUS: return WMSetFocus(Message);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return WMLButtonDown(Message);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return WMThumbDrag(Message);
    case WM_HSCROLL:
    case WM_VSCROLL: return WMScroll(Message);
    case WM_TIMER: return WMTimer(Message);
    case WM_SETCURSOR: return WMSetCursor(Message);
    case WM_NCHITTEST: return WMNCHitTest(Message);
    case CM_DESIGNHITTEST: return CMDesignHitTest(Message);
    case CM_CANCELMODE: return CMCancelMode(Message);
    case CM_FONTCHANGED: return CMFontChanged(Message);
    case CM_CTL3DCHANGED: return CMCtl3DChanged(Message);
    case CM_WANTSPECIALKEY: return CMWantSpecialKey(Message);
    default: TCustomControl::WndProc(Message);
  }
}

HWND TssCustomGrid::EditorHandle() const {
  return FssInplaceEdit != nullptr && FssInplaceEdit->HandleAllocated() ? FssInplaceEdit->HandleValue() : 0;
}

void TssCustomGrid::WMImeRequest(TMessage& Message) {
  if (Message.WParam != IMR_COMPOSITIONWINDOW || !FOptions.Contains(goEditing)) return TCustomControl::WndProc(Message);
  *reinterpret_cast<TRect*>(Message.LParam) = CellRect(Col(), Row());
  Message.Result = 1;
}

void TssCustomGrid::WMChar(TMessage& Message) {
  const auto ch = static_cast<char16_t>(Message.WParam);
  // Backspace (8) and codes 32 to 255 start editing. Others, such as Enter (13), take the usual
  // way to KeyPress.
  if (FOptions.Contains(goEditing) && (ch == 8 || (ch >= 32 && ch <= 255))) return OpenEditorWithChar(ch);
  TCustomControl::WndProc(Message);
}

void TssCustomGrid::WMCommand(TMessage& Message) {
  const HWND editor = EditorHandle();
  // Each change of the text is stored at once. While a cell is being loaded the editor has no cell
  // on record, so FlushEditorText ignores the changes this causes.
  if (editor != 0 && HiWord(Message.WParam) == EN_CHANGE && static_cast<HWND>(Message.LParam) == editor) {
    FlushEditorText();
  }
}

void TssCustomGrid::WMKillFocus(TMessage& Message) {
  const HWND editor = EditorHandle();
  TCustomControl::WndProc(Message);
  RepaintGridRect(Selection());
  // WParam names the window that receives the focus; if that is the editor, it must stay open.
  if (FssInplaceEdit != nullptr && Message.WParam != editor) HideInplaceEdit();
}

void TssCustomGrid::WMSetFocus(TMessage& Message) {
  const HWND editor = EditorHandle();
  TCustomControl::WndProc(Message);
  if (editor != 0 && Message.WParam == editor) return;
  RepaintGridRect(Selection());
  SyncInplaceEdit();
}

void TssCustomGrid::WMLButtonDown(TMessage& Message) {
  // A press on a scroll bar scrolls, as the platform's own bars do; the grid never sees it.
  Integer bar = SB_VERT;
  Word code = SB_ENDSCROLL;
  const TPoint at = PointOf(Message.LParam);
  if (ScrollBarHit(Handle(), at, bar, code)) return PressScrollBar(bar, code, at);
  if (Message.Msg == WM_LBUTTONDBLCLK) return TCustomControl::WndProc(Message);
  // Set before the inherited handling, because that leads through MouseDown and SetFocus to
  // DoEnter, which reads the flag.
  if (bFirstGridEnter) bFirstMouseDown = true;
  TCustomControl::WndProc(Message);
  if (FssInplaceEdit != nullptr) FssInplaceEdit->FClickTime = GetMessageTime();
}

void TssCustomGrid::WMThumbDrag(TMessage& Message) {
  if (FThumbBar < 0) return TCustomControl::WndProc(Message);
  DragThumb(Message.Msg == WM_LBUTTONUP, PointOf(Message.LParam));
}

void TssCustomGrid::WMScroll(TMessage& Message) {
  const Integer bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
  const Word code = LoWord(Message.WParam);
  Integer pos = HiWord(Message.WParam);
  // The thumb's position in full: the message's 16 bits would not reach every row.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    // Position 70000, for example, would arrive in the message as 4464.
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(Handle(), bar, info)) pos = info.nTrackPos;
  }
  HandleScrollCode(bar, code, pos);
}

void TssCustomGrid::WMTimer(TMessage& Message) {
  if (Message.WParam == ScrollTimer) TimerTick();
}

void TssCustomGrid::WMSetCursor(TMessage& Message) {
  if (LoWord(static_cast<std::uintptr_t>(Message.LParam)) != HTCLIENT) return TCustomControl::WndProc(Message);
  TGridState state = FGridState;
  if (state == gsNormal) {
    TGridMetrics info;
    ComputeDrawInfo(info);
    // WM_SETCURSOR carries no mouse position, so the point kept by WMNCHitTest is used.
    DetectSizingState(FHitTest.X, FHitTest.Y, info);
    state = FGridState;
    FGridState = gsNormal;
  }
  if (state != gsRowSizing && state != gsColSizing) return TCustomControl::WndProc(Message);
  ::SetCursor(state == gsRowSizing ? crVSplit : crHSplit);
  Message.Result = 1;
}

void TssCustomGrid::WMNCHitTest(TMessage& Message) {
  TCustomControl::WndProc(Message);
  FHitTest = ScreenToClient(PointOf(Message.LParam));
  if (Message.Result == 0) Message.Result = HTCLIENT;
}

void TssCustomGrid::CMDesignHitTest(TMessage& Message) {
  const TPoint at = PointOf(Message.LParam);
  Message.Result = IsSizingAt(at.X, at.Y);
}

void TssCustomGrid::CMCancelMode(TMessage& Message) {
  if (FssInplaceEdit != nullptr) FssInplaceEdit->WndProc(Message);
  TCustomControl::WndProc(Message);
}

void TssCustomGrid::CMFontChanged(TMessage& Message) {
  if (FssInplaceEdit != nullptr) FssInplaceEdit->SetFont(InplaceEditFont());
  TCustomControl::WndProc(Message);
}

void TssCustomGrid::CMCtl3DChanged(TMessage& Message) {
  TCustomControl::WndProc(Message);
  RecreateWnd();
}

void TssCustomGrid::CMWantSpecialKey(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // Claims Enter for the grid, so that a form's default button does not take it before KeyPress
  // can.
  if (FOptions.Contains(goEditing) && Message.WParam == VK_RETURN) Message.Result = 1;
}

// The bar's requests go through the window's messages, so that the data-aware grids, which
// scroll their datasets on WM_VSCROLL, hear them too.
void TssCustomGrid::SendScrollCode(Integer Bar, Word Code, Integer Pos) {
  Perform(Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, static_cast<WPARAM>(Code | ((Pos & 0xFFFF) << 16)), 0);
}

void TssCustomGrid::PressScrollBar(Integer Bar, Word Code, TPoint At) {
  if (Code != SB_ENDSCROLL) return SendScrollCode(Bar, Code, GetScrollPos(Handle(), Bar));
  // On the thumb: it follows the mouse until the button is released.
  FThumbBar = Bar;
  // Remembers where the thumb was taken: a press at 140 on a thumb starting at 120 gives 20, so
  // the mouse at 170 later puts its start at 150.
  FThumbGrab = AlongBar(Bar, At) - ScrollBarThumbStart(Handle(), Bar, ScrollBarRect(Handle(), Bar));
  SetMouseCapture(true);
}

void TssCustomGrid::DragThumb(bool Released, TPoint At) {
  const Integer bar = FThumbBar;
  const Integer pos =
      ScrollBarPositionAt(Handle(), bar, ScrollBarRect(Handle(), bar), AlongBar(bar, At) - FThumbGrab);
  // Must come before SendScrollCode, whose message holds only 16 bits of the position; WMScroll
  // reads the full value back as nTrackPos.
  SetScrollTrackPos(Handle(), bar, pos);
  if (!Released) return SendScrollCode(bar, SB_THUMBTRACK, pos);
  // Cleared before the capture ends and the last scroll runs, so that a mouse message arriving
  // meanwhile is not taken for dragging.
  FThumbBar = -1;
  SetMouseCapture(false);
  SendScrollCode(bar, SB_THUMBPOSITION, pos);
}

void TssCustomGrid::Resize() {
  TCustomControl::Resize();
  RecalcScrollRanges();
}

void TssCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // Scroll ranges belong to the window, so each newly created one needs them again.
  RecalcScrollRanges();
}

void TssCustomGrid::Paint() {
  TssGridPainter(*this).Paint();
  DrawScrollBars(*Canvas(), Handle());
}

/*
 * Edits the grid's current cell in a window that direct Win32 calls show, move and hide, apart
 * from the VCL's own visibility. Placement runs through PlaceOnCell, which marks the area it
 * leaves for repainting, sets the text rectangle while the window is hidden and shows the strip
 * last. Input runs the other way: the key handlers choose between the grid and the edit, and a key
 * set to 0 counts as used up. Input that would change the text first asks the grid whether the
 * cell may change.
 */
#include "screen/grids/ssInplaceEdit.h"

#include <cstdlib>

#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssGrids.h"

TssInplaceEdit::TssInplaceEdit(TComponent* AOwner) : TssCustomMaskEdit(AOwner) {
  SetTabStop(false);
  // The VCL's flag stays false while PlaceOnCell and Hide switch the window itself, which is why
  // Visible asks Windows and not this flag.
  TControl::SetVisible(false);
}

void TssInplaceEdit::CreateParams(TCreateParams& Params) {
  TssCustomMaskEdit::CreateParams(Params);
  // EM_SETRECTNP in AdjustTextRect is honoured only by a multi-line edit control, so the style is
  // needed although the strip shows one line.
  Params.Style |= ES_MULTILINE;
}

void TssInplaceEdit::Move(const TRect& Loc) { PlaceOnCell(Loc, true); }

void TssInplaceEdit::UpdateLoc(const TRect& Loc) { PlaceOnCell(Loc, false); }

bool TssInplaceEdit::Visible() const { return HandleAllocated() && IsWindowVisible(HandleValue()); }

bool TssInplaceEdit::PosEqual(const TRect& Rect) const { return BoundsRect() == Rect; }

void TssInplaceEdit::SetFocus() {
  if (Visible()) TssCustomMaskEdit::SetFocus();
}

void TssInplaceEdit::Deselect() { Perform(EM_SETSEL, static_cast<WPARAM>(-1), 0x7FFFFFFF); }

// The cell under the editor is painted by the grid's window, so the same rectangle is marked there
// too. BoundsRect is read at the time of the call: before a move this marks the old place, after
// it the new one.
void TssInplaceEdit::Invalidate() {
  TssCustomMaskEdit::Invalidate();
  if (FGrid == nullptr || !FGrid->HandleAllocated()) return;
  TRect area = BoundsRect();
  InvalidateRect(FGrid->HandleValue(), &area, false);
}

void TssInplaceEdit::AdjustTextRect() {
  TRect rect = Rect(2, 2, Width() - 2, Height());
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
  Perform(EM_SCROLLCARET);
}

// Needs an attached grid; FGrid is not tested here.
void TssInplaceEdit::LoadCellContents() {
  SetText(String());
  SetText(FGrid->QueryEditText(FGrid->Col(), FGrid->Row()));
  SetMaxLength(FGrid->QueryEditLimit());
}

bool TssInplaceEdit::EditCanModify() { return GridCanModify(); }

// True without a grid. KeyDown and KeyPress ask this directly, so an override of EditCanModify
// reaches the clipboard and undo messages in WndProc but not the tests in those two.
bool TssInplaceEdit::GridCanModify() { return FGrid == nullptr || FGrid->EditorCanModify(); }

void TssInplaceEdit::PlaceOnCell(const TRect& Loc, bool Redraw) {
  if (Loc.IsEmpty()) return Hide(Loc);
  const HWND handle = Handle();
  // Must be worked out before the window is hidden below: an editor that was not showing needs its
  // new area repainted, even when called from UpdateLoc.
  Redraw = Redraw || !Visible();
  Invalidate();
  // Covers the whole cell while hidden, so that the text rectangle and the repaint take the cell's
  // size and not the strip's.
  SetWindowPos(handle, HWND_TOP, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_HIDEWINDOW | SWP_NOREDRAW);
  AdjustTextRect();
  if (Redraw) Invalidate();
  if (FGrid != nullptr && FGrid->Focused()) ::SetFocus(handle);
  const Integer h = std::abs(Font()->Height());
  // A cell too low for the strip or too narrow for its margins keeps the editor hidden. With font
  // height -12 and a cell from (10, 20) to (110, 44), h is 12 and the strip starts at (12, 30), 96
  // wide and 14 high; a cell 13 high returns here.
  if (Loc.Bottom - h - 2 < Loc.Top || Loc.Width() - 4 <= 0) return;
  SetWindowPos(handle, HWND_TOP, Loc.Left + 2, Loc.Bottom - h - 2, Loc.Width() - 4, h + 2,
               SWP_SHOWWINDOW | SWP_NOREDRAW);
}

void TssInplaceEdit::Hide(const TRect& Loc) {
  if (!Visible()) return;
  const HWND handle = HandleValue();
  const bool hadFocus = ::GetFocus() == handle;
  // Laid on Loc first because Invalidate marks what BoundsRect covers; only after that is the
  // window shrunk to nothing.
  SetWindowPos(handle, 0, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(),
               SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOZORDER);
  Invalidate();
  SetWindowPos(handle, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOZORDER);
  if (hadFocus && FGrid != nullptr) ::SetFocus(FGrid->Handle());
}

// The 0 keeps the edit from acting on the key as well; whatever the grid left in Key is dropped.
void TssInplaceEdit::PassToGrid(Word& Key, TShiftState Shift) {
  FGrid->KeyDown(Key, Shift);
  Key = 0;
}

void TssInplaceEdit::RaiseGridKeyDown(Word& Key, TShiftState Shift) {
  if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, Key, Shift);
}

void TssInplaceEdit::GetSelection(Cardinal& Start, Cardinal& End) {
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
}

// True with the caret before the first character or with the whole text selected. For "abc" the
// selections 0-0 and 0-3 count, 0-2 and 1-1 do not.
bool TssInplaceEdit::CaretAtLeftEdge() {
  Cardinal start = 0;
  Cardinal end = 0;
  GetSelection(start, end);
  return start == 0 && (end == 0 || end == static_cast<Cardinal>(Text().size()));
}

// The counterpart for the end: for "abc" 3-3 and 0-3 count, 1-3 does not.
bool TssInplaceEdit::CaretAtRightEdge() {
  Cardinal start = 0;
  Cardinal end = 0;
  GetSelection(start, end);
  return (start == 0 || start == end) && end == static_cast<Cardinal>(Text().size());
}

void TssInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (FGrid == nullptr) return TssCustomMaskEdit::KeyDown(Key, Shift);
  const bool alwaysShow = FGrid->Options().Contains(goAlwaysShowEditor);
  const bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: PassToGrid(Key, Shift); break;
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) PassToGrid(Key, Shift);
      break;
    // Shift+Insert is the edit control's paste key, so it is swallowed when the cell may not
    // change.
    case VK_INSERT:
      if (Shift.Empty()) {
        PassToGrid(Key, Shift);
      } else if (Shift == TShiftState{ssShift} && !GridCanModify()) {
        Key = 0;
      }
      break;
    case VK_LEFT:
    case VK_HOME:
      // The arrows leave the cell only with goAlwaysShowEditor, and then only with Ctrl or from
      // the text's edge; otherwise they move the caret.
      if (alwaysShow && (ctrl || CaretAtLeftEdge())) PassToGrid(Key, Shift);
      break;
    case VK_RIGHT:
    case VK_END:
      if (alwaysShow && (ctrl || CaretAtRightEdge())) PassToGrid(Key, Shift);
      break;
    case VK_F2:
      RaiseGridKeyDown(Key, Shift);
      // The handler runs first and can cancel the deselection by changing Key.
      if (Key == VK_F2) Deselect();
      Key = 0;
      return;
    default: break;
  }
  if (Key == VK_DELETE && !GridCanModify()) Key = 0;
  if (Key == 0) return;
  // Keys the edit keeps still reach the grid's OnKeyDown handler, which may change Key before the
  // base class gets it.
  RaiseGridKeyDown(Key, Shift);
  TssCustomMaskEdit::KeyDown(Key, Shift);
}

void TssInplaceEdit::KeyPress(char16_t& Key) {
  if (FGrid == nullptr) return TssCustomMaskEdit::KeyPress(Key);
  FGrid->KeyPress(Key);
  // Runs after the grid's KeyPress, which may have replaced the key; characters above 255 are not
  // put to EditorAcceptsKey.
  if (Key >= 32 && Key <= 255 && !FGrid->EditorAcceptsKey(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  switch (Key) {
    case u'\t':
    case 27: Key = 0; break;
    // Enter toggles between the whole text selected and nothing selected, and never reaches the
    // edit as a line break.
    case u'\r': {
      Cardinal start = 0;
      Cardinal end = 0;
      GetSelection(start, end);
      if (start == 0 && end == static_cast<Cardinal>(Text().size())) {
        Deselect();
      } else {
        SelectAll();
      }
      Key = 0;
      break;
    }
    // 8 is Backspace, 22 Ctrl+V and 24 Ctrl+X; Ctrl+C (3) is not listed, so a locked cell can
    // still be copied.
    default:
      // Every printable character, the full-width and half-width forms included, is kept
      // out of a cell that may not change.
      if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !GridCanModify()) Key = 0;
      break;
  }
  if (Key != 0) TssCustomMaskEdit::KeyPress(Key);
}

void TssInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (FGrid == nullptr) return TssCustomMaskEdit::KeyUp(Key, Shift);
  FGrid->KeyUp(Key, Shift);
}

void TssInplaceEdit::DblClick() {
  if (FGrid != nullptr) FGrid->DblClick();
}

bool TssInplaceEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (FGrid == nullptr) return TssCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
  return FGrid->DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TssInplaceEdit::Change() {
  TssCustomMaskEdit::Change();
  if (FGrid != nullptr && HandleAllocated() && FGrid->HandleAllocated()) {
    // Built like the notification Windows sends to a parent: the code in the high word, the
    // editor's handle in lParam. SendMessage returns only after the grid has handled it.
    SendMessage(FGrid->HandleValue(), WM_COMMAND, static_cast<WPARAM>(EN_CHANGE) << 16,
                static_cast<LPARAM>(HandleValue()));
  }
}

void TssInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      // The grid stays the form's focused control while its editor has the focus.
      TCustomForm* form = GetParentForm(this);
      if (form != nullptr && FGrid != nullptr && !form->SetFocusedControl(FGrid)) return;
      TCustomControl::Invalidate();
      return;
    }
    case WM_LBUTTONDOWN:
      // The first press of a double click may land on the grid and the second here, which Windows
      // does not join across two windows. With a grid press at 10000, one here at 10300 and a
      // double-click time of 500, the message becomes a double click.
      if (GetMessageTime() - FClickTime < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
      FClickTime = 0;
      break;
    // Kept from the base class, whose handling would set the window's visibility from the VCL flag
    // that stays false.
    case CM_SHOWINGCHANGED: return;
    case WM_GETDLGCODE:
      TssCustomMaskEdit::WndProc(Message);
      if (FGrid != nullptr && FGrid->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
      return;
    // Covers changes that arrive as messages and not as keys, such as those from the edit's
    // context menu.
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
      if (!EditCanModify()) return;
      break;
    case EM_SETREADONLY:
      TssCustomMaskEdit::WndProc(Message);
      if (FGrid == nullptr) return;
      SetColor(FGrid->EditorBackColor());
      // The strip covers only the bottom of the cell, so the grid fills the cell in the editor's
      // new colour.
      FGrid->FillCellColor(FGrid->CellRect(FGrid->Col(), FGrid->Row()), Color());
      return;
    default: break;
  }
  TssCustomMaskEdit::WndProc(Message);
}

/*
 * Runs a text edit control: it turns keyboard, mouse, clipboard and edit messages into changes of
 * text, selection and scroll position, and paints the result. WndProc hands a message to its
 * handler; typing, pasting and deleting meet in ReplaceSelection, which notes the undo step
 * through Record and stores the text through PutText. The selection lies between FAnchor, its
 * fixed end, and FCaret, its moving end, both counted in UTF-16 units. FScrollX is settled while
 * painting, and the mouse functions use it to turn a pointer position back into a text position.
 */
#include "platform/vcl/Edits.h"

#include <utility>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/EditMenu.h"
#include "platform/vcl/EditWords.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TextLayout.h"
#include "platform/vcl/WinApi.h"

namespace {

constexpr Integer kTextMargin = 3;
// The timer that scrolls the text while a drag holds the pointer past an edge.
constexpr std::uintptr_t kScrollTimer = 1;
constexpr Cardinal kScrollInterval = 100;

Integer Length(const String& text) { return static_cast<Integer>(text.size()); }

bool Down(Integer virtualKey) { return GetKeyState(virtualKey) < 0; }

// What a paste puts into a single-line edit: the text up to its first line break.
String FirstLine(const String& text) { return text.substr(0, text.find_first_of(u"\r\n")); }

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(Left(), Top(), 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  TControlStyle style = ControlStyle();
  // Capture keeps the mouse moves coming when a drag leaves the edit, which DragTo needs to start
  // scrolling.
  style.Include(csCaptureMouse);
  style.Include(csClickEvents);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
}

// This drops the selection, so a program sets the start first and the length after it.
void TCustomEdit::SetSelStart(Integer value) {
  FCaret = FAnchor = std::clamp<Integer>(value, 0, Length(Text()));
  Invalidate();
}

// A negative length puts the caret before the anchor: start 5 and length -2 give anchor 5, caret
// 3.
void TCustomEdit::SetSelLength(Integer value) {
  FAnchor = SelStart();
  FCaret = std::clamp<Integer>(FAnchor + value, 0, Length(Text()));
  Invalidate();
}

String TCustomEdit::SelText() const { return Text().substr(SelStart(), SelLength()); }

void TCustomEdit::SetSelText(const String& value) { ReplaceSelection(value, false, TChange::NoUndo); }

void TCustomEdit::SelectAll() {
  FAnchor = 0;
  FCaret = Length(Text());
  Invalidate();
}

void TCustomEdit::ClearSelection() {
  if (SelLength() > 0) ReplaceSelection(String(), false, TChange::Step);
}

void TCustomEdit::CopyToClipboard() {
  if (SelLength() > 0) Clipboard()->SetAsText(SelText());
}

// Copying comes first, because clearing removes the selection that CopyToClipboard reads.
void TCustomEdit::CutToClipboard() {
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
  const String text = TextToPaste();
  // Nothing to paste (no text, or an owner that did not answer) leaves the selection alone.
  if (text.empty()) return;
  // Passing true for typed makes FMaxLength hold for pasted text as it does for keys.
  ReplaceSelection(Multiline() ? text : FirstLine(text), true, TChange::Step);
}

// Puts Removed back in place of Inserted, selects it and stores the reversed step, so a second
// undo restores the change. With "b" replaced by "XY" in "abc", the text "aXYc" becomes "a" + "b"
// + "c", and the new step removes "XY" and inserts "b". Its typing flag is off, so later typing
// starts a step of its own.
bool TCustomEdit::Undo() {
  if (!FUndo.Can) return false;
  const TUndoStep step = FUndo;
  const String current = Text();
  const String next = current.substr(0, step.Start) + step.Removed + current.substr(step.Start + Length(step.Inserted));
  FUndo = {true, step.Start, step.Inserted, step.Removed, false};
  FAnchor = step.Start;
  FCaret = step.Start + Length(step.Removed);
  PutText(next);
  return true;
}

String TCustomEdit::TextToPaste() const { return FPastingPrimary ? PrimarySelectionText() : Clipboard()->AsText(); }

void TCustomEdit::OfferSelection() {
  if (SelLength() > 0) SetPrimarySelectionText(SelText());
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// Replaces the selection, or inserts at the caret when there is none. FReadOnly is not tested
// here, so a caller that must respect it tests it first. The length limit applies only when typed
// is true.
void TCustomEdit::ReplaceSelection(const String& text, bool typed, TChange change) {
  String inserted = text;
  String current = Text();
  if (typed && FMaxLength > 0) {
    // The selected text leaves, so its length counts as free: limit 5, text 4 long with 2 selected
    // gives room for 5 - (4 - 2) = 3. A text already over the limit gives 0.
    Integer room = std::max<Integer>(0, FMaxLength - (Length(current) - SelLength()));
    // A surrogate pair is never cut in two.
    if (Length(inserted) > room) {
      if (room > 0 && IsHighSurrogate(inserted[room - 1])) --room;
      inserted.resize(room);
    }
  }
  Integer start = SelStart();
  const String removed = current.substr(start, SelLength());
  String next = current.substr(0, start) + inserted + current.substr(start + SelLength());
  // The caret is placed before the text is stored, so that OnChange finds the selection already in
  // its new position.
  FCaret = FAnchor = start + Length(inserted);
  // Replacing text by the same text moves the caret but leaves the undo step and the modified flag
  // alone.
  if (next == current) return Invalidate();
  Record(start, removed, inserted, change);
  PutText(next);
}

// FSettingText tells WMSetText that the change comes from editing; without it the caret would jump
// to 0 and the undo step would be lost.
void TCustomEdit::PutText(const String& text) {
  FSettingText = true;
  SetText(text);
  FSettingText = false;
  FModified = true;
}

// Keeps a single undo step. Consecutive typed changes that touch each other grow it; anything else
// replaces it.
void TCustomEdit::Record(Integer start, const String& removed, const String& inserted, TChange change) {
  // A step kept across an unrecorded change would hold positions that no longer fit the text.
  if (change == TChange::NoUndo) return ClearUndo();
  TUndoStep& step = FUndo;
  const bool extends = change == TChange::Typed && step.Can && step.Typing;
  // Typing on at the end of the inserted text: "a" at 5, then "b" at 6 = 5 + 1, becomes "ab" at 5.
  // Removed stays, so undo also brings back a selection that was typed over.
  if (extends && removed.empty() && start == step.Start + Length(step.Inserted)) {
    step.Inserted += inserted;
    return;
  }
  // Backspace runs to the left: "c" removed at 2, then "b" at 1, where 1 + 1 = 2, becomes "bc" at
  // 1.
  if (extends && inserted.empty() && step.Inserted.empty() && start + Length(removed) == step.Start) {
    step.Start = start;
    step.Removed = removed + step.Removed;
    return;
  }
  // Delete leaves the caret where it is, so the start stays the same and the removed text is
  // appended.
  if (extends && inserted.empty() && step.Inserted.empty() && start == step.Start) {
    step.Removed += removed;
    return;
  }
  step = {true, start, removed, inserted, change == TChange::Typed};
}

// Steps over a surrogate pair as one character, so the caret does not stop between its halves.
Integer TCustomEdit::StepBack(Integer from) const {
  const String text = Text();
  if (from <= 0) return 0;
  return from > 1 && IsLowSurrogate(text[from - 1]) && IsHighSurrogate(text[from - 2]) ? from - 2 : from - 1;
}

Integer TCustomEdit::StepOn(Integer from) const {
  const String text = Text();
  if (from >= Length(text)) return Length(text);
  return from + 1 < Length(text) && IsHighSurrogate(text[from]) && IsLowSurrogate(text[from + 1]) ? from + 2 : from + 1;
}

// Extending keeps FAnchor and offers the new selection as the primary one. A plain move collapses
// the selection and leaves the primary text as it was.
void TCustomEdit::MoveCaret(Integer to, bool extend) {
  FCaret = std::clamp<Integer>(to, 0, Length(Text()));
  if (!extend) FAnchor = FCaret;
  if (extend) OfferSelection();
  Invalidate();
}

std::vector<Integer> TCustomEdit::CaretXs() { return CaretPositions(Canvas()->Handle(), Text()); }

// Finds the caret position nearest to a client x. With positions at 0, 10 and 20, a text x of 14
// gives index 1, since 4 <= 6; a tie goes to the left. Past the last position it gives the text's
// end.
Integer TCustomEdit::PosAtX(Integer x) {
  const String text = Text();
  const std::vector<Integer> xs = CaretXs();
  const Integer at = x - kTextMargin + FScrollX;
  auto after = std::lower_bound(xs.begin(), xs.end(), at);
  if (after == xs.end()) return Length(text);
  Integer best = static_cast<Integer>(after - xs.begin());
  // Several positions may share one x; the inner search takes the first of them.
  if (best > 0 && at - xs[best - 1] <= *after - at) best = static_cast<Integer>(std::lower_bound(xs.begin(), after, xs[best - 1]) - xs.begin());
  if (best < Length(text) && IsLowSurrogate(text[best])) --best;
  return best;
}

// Finds the character under x, not the nearest gap: with positions at 0, 10 and 20, a text x of 18
// gives 1 where PosAtX gives 2. Past the end it is the last character, and 0 for an empty text.
Integer TCustomEdit::CharAtX(Integer x) {
  const std::vector<Integer> xs = CaretXs();
  const Integer at = x - kTextMargin + FScrollX;
  const auto after = std::upper_bound(xs.begin(), xs.end(), at);
  const Integer index = std::max<Integer>(0, static_cast<Integer>(after - xs.begin()) - 1);
  const String text = Text();
  if (index >= Length(text)) return std::max<Integer>(0, Length(text) - 1);
  return index > 0 && IsLowSurrogate(text[index]) ? index - 1 : index;
}

// While the flag is set DoEnter does not select all, so the caret can go where the mouse was
// pressed.
void TCustomEdit::FocusByMouse() {
  FMouseFocusing = true;
  if (CanFocus() && !Focused()) SetFocus();
  FMouseFocusing = false;
}

void TCustomEdit::MouseSelect(TMessage& message) {
  FocusByMouse();
  if (message.Msg == WM_LBUTTONDBLCLK) {
    const auto [start, end] = WordAt(Text(), CharAtX(LoSmallInt(message.LParam)));
    SelectRange(start, end);
    // SelectRange also serves programs through EM_SETSEL and does not offer the selection itself.
    return OfferSelection();
  }
  FDragging = true;
  MoveCaret(PosAtX(LoSmallInt(message.LParam)), Down(VK_SHIFT));
}

// FDragX is kept for ScrollTimer, because a pointer resting outside the edit sends no further
// moves.
void TCustomEdit::DragTo(Integer x) {
  FDragX = x;
  const bool outside = x < 0 || x >= ClientWidth();
  if (outside) SetTimer(Handle(), kScrollTimer, kScrollInterval);
  if (!outside) KillTimer(Handle(), kScrollTimer);
  MoveCaret(PosAtX(x), true);
}

void TCustomEdit::EndDrag() {
  FDragging = false;
  KillTimer(Handle(), kScrollTimer);
}

void TCustomEdit::ScrollTimer() {
  // A tick that arrives after the drag has ended stops the timer.
  if (!FDragging) return EndDrag();
  // Past an edge the caret steps one character further out each time.
  Integer to = FCaret;
  if (FDragX < 0) to = StepBack(to);
  if (FDragX >= ClientWidth()) to = StepOn(to);
  if (to != FCaret) MoveCaret(to, true);
}

void TCustomEdit::EditKey(Word key) {
  bool shift = Down(VK_SHIFT);
  bool ctrl = Down(VK_CONTROL);
  Integer length = Length(Text());
  switch (key) {
    case VK_LEFT:
      if (ctrl) return MoveCaret(PreviousWordStart(Text(), FCaret), shift);
      // With a selection and no Shift, the arrow only collapses it: for 2 to 5, Left goes to 2 and
      // Right to 5.
      return MoveCaret(!shift && SelLength() > 0 ? SelStart() : StepBack(FCaret), shift);
    case VK_RIGHT:
      if (ctrl) return MoveCaret(NextWordStart(Text(), FCaret), shift);
      return MoveCaret(!shift && SelLength() > 0 ? SelStart() + SelLength() : StepOn(FCaret), shift);
    case VK_APPS: Perform(WM_CONTEXTMENU, HandleValue(), -1); return;
    case VK_F10:
      if (shift) Perform(WM_CONTEXTMENU, HandleValue(), -1);
      return;
    case VK_HOME: return MoveCaret(0, shift);
    case VK_END: return MoveCaret(length, shift);
    case VK_DELETE:
      if (FReadOnly) return;
      if (shift && SelLength() > 0) {
        Perform(WM_CUT);
        return;
      }
      if (SelLength() == 0) {
        if (FCaret >= length) return;
        // With nothing selected, the next character is selected first, so the replacement below
        // deletes it.
        FCaret = StepOn(FAnchor);
      }
      return ReplaceSelection(String(), false, TChange::Typed);
    case VK_INSERT:
      if (ctrl) Perform(WM_COPY);
      if (shift && !ctrl) Perform(WM_PASTE);
      return;
    default: return;
  }
}

void TCustomEdit::EditChar(char16_t ch) {
  // The clipboard keys go through the clipboard messages, so that what a descendant makes of
  // those holds for the keys too.
  switch (ch) {
    case 0x03: Perform(WM_COPY); return;
    case 0x18: Perform(FReadOnly ? WM_COPY : WM_CUT); return;
    case 0x16: Perform(WM_PASTE); return;
    case 0x1A: Perform(WM_UNDO); return;
    case 0x01:
      SelectAll();
      return OfferSelection();
    case 0x08:
      if (FReadOnly) return;
      if (SelLength() == 0) {
        if (FCaret == 0) return;
        FAnchor = StepBack(FCaret);
      }
      return ReplaceSelection(String(), false, TChange::Typed);
    default: break;
  }
  if (ch < 0x20 || FReadOnly) return;
  // A character beyond the BMP comes as two WM_CHAR: the first half waits for the second, so
  // that the limit takes the pair whole or refuses it, and a half alone goes nowhere.
  const char16_t high = std::exchange(FHighSurrogate, 0);
  if (IsHighSurrogate(ch)) {
    FHighSurrogate = ch;
    return;
  }
  if (IsLowSurrogate(ch)) {
    if (high != 0) ReplaceSelection(String{high, ch}, true, TChange::Typed);
    return;
  }
  ReplaceSelection(String(1, ch), true, TChange::Typed);
}

void TCustomEdit::WndProc(TMessage& message) {
  // An open menu takes the keys.
  if (EditMenuKey(message)) return;
  switch (message.Msg) {
    case WM_KEYDOWN: return WMKeyDown(message);
    case WM_SYSKEYDOWN: return WMSysKeyDown(message);
    case WM_CHAR: return WMChar(message);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return WMLButtonDown(message);
    case WM_MOUSEMOVE: return WMMouseMove(message);
    case WM_LBUTTONUP:
    case WM_CANCELMODE: return WMLButtonUp(message);
    case WM_TIMER: return WMTimer(message);
    case WM_RBUTTONUP: return WMRButtonUp(message);
    case WM_CONTEXTMENU: return ContextMenu(message);
    case WM_MBUTTONDOWN: return WMMButtonDown(message);
    case WM_SETFOCUS: return WMSetFocus(message);
    case WM_KILLFOCUS: return WMKillFocus(message);
    case WM_SETTEXT: return WMSetText(message);
    case WM_CUT: return CutToClipboard();
    case WM_COPY: return CopyToClipboard();
    case WM_PASTE: return WMPaste();
    case WM_CLEAR: return WMClear();
    case WM_UNDO:
    case EM_UNDO: return WMUndo(message);
    case EM_CANUNDO: return EMCanUndo(message);
    case EM_EMPTYUNDOBUFFER: return ClearUndo();
    case EM_GETSEL: return EMGetSel(message);
    case EM_SETSEL: return SelectRange(static_cast<Integer>(message.WParam), static_cast<Integer>(message.LParam));
    case EM_SETREADONLY: return EMSetReadOnly(message);
    case EM_REPLACESEL: return EMReplaceSel(message);
    case EM_SETRECTNP: return EMSetRectNP(message);
    // Nothing is left to do, as Paint scrolls to the caret whenever it draws.
    case EM_SCROLLCARET: return;
    case CM_TEXTCHANGED: return CMTextChanged(message);
    default: TCustomControl::WndProc(message);
  }
}

// The inherited handling runs first and can swallow the key by setting WParam to 0.
void TCustomEdit::WMKeyDown(TMessage& message) {
  TCustomControl::WndProc(message);
  if (message.WParam != 0) EditKey(static_cast<Word>(message.WParam));
}

void TCustomEdit::WMSysKeyDown(TMessage& message) {
  TCustomControl::WndProc(message);
  // Alt+Backspace undoes, as Ctrl+Z does.
  if (message.WParam == VK_BACK && (message.LParam & KF_ALTDOWN_LPARAM) != 0) Perform(WM_UNDO);
}

void TCustomEdit::WMChar(TMessage& message) {
  TCustomControl::WndProc(message);
  if (message.WParam != 0) EditChar(static_cast<char16_t>(message.WParam));
}

// Focus and selection are updated first, so the inherited mouse handling already sees them.
void TCustomEdit::WMLButtonDown(TMessage& message) {
  MouseSelect(message);
  TCustomControl::WndProc(message);
}

void TCustomEdit::WMMouseMove(TMessage& message) {
  // The button state is tested too, so a move without the button held does not extend the
  // selection.
  if (FDragging && (message.WParam & MK_LBUTTON) != 0) DragTo(LoSmallInt(message.LParam));
  TCustomControl::WndProc(message);
}

void TCustomEdit::WMLButtonUp(TMessage& message) {
  EndDrag();
  TCustomControl::WndProc(message);
}

void TCustomEdit::WMTimer(TMessage& message) {
  if (message.WParam == kScrollTimer) return ScrollTimer();
  TCustomControl::WndProc(message);
}

void TCustomEdit::WMRButtonUp(TMessage& message) {
  TCustomControl::WndProc(message);
  const TPoint at = ClientToScreen({LoSmallInt(message.LParam), HiSmallInt(message.LParam)});
  Perform(WM_CONTEXTMENU, HandleValue(), MakeLParam(at.X, at.Y));
}

void TCustomEdit::WMMButtonDown(TMessage& message) {
  // The middle button pastes the primary selection where it is pressed.
  FocusByMouse();
  // Collapsing the selection makes the paste an insertion. MoveCaret offers nothing here, so the
  // primary text about to be pasted stays.
  MoveCaret(PosAtX(LoSmallInt(message.LParam)), false);
  // TextToPaste reads this flag, so it is set only around the paste message.
  FPastingPrimary = true;
  Perform(WM_PASTE);
  FPastingPrimary = false;
  TCustomControl::WndProc(message);
}

void TCustomEdit::WMSetFocus(TMessage& message) {
  Invalidate();
  TCustomControl::WndProc(message);
}

void TCustomEdit::WMKillFocus(TMessage& message) {
  EndDrag();
  CloseEditMenu(this);
  // As the platform's edit: the caret goes with the focus, also from an edit that is hidden
  // and so not painted again (a grid's editor), whose caret would hold the composition.
  if (CaretState().Owner == Handle()) DestroyCaret();
  Invalidate();
  TCustomControl::WndProc(message);
}

void TCustomEdit::WMSetText(TMessage& message) {
  // A text given by the program puts the caret first and cannot be undone.
  if (!FSettingText) {
    FCaret = FAnchor = 0;
    ClearUndo();
  }
  Invalidate();
  TCustomControl::WndProc(message);
}

// The read-only test sits in the message handler; a direct call of PasteFromClipboard does not
// pass through it.
void TCustomEdit::WMPaste() {
  if (!FReadOnly) PasteFromClipboard();
}

void TCustomEdit::WMClear() {
  if (!FReadOnly) ClearSelection();
}

void TCustomEdit::WMUndo(TMessage& message) {
  // A single-line edit answers TRUE whatever happened, as the platform's does.
  const bool undone = !FReadOnly && Undo();
  message.Result = undone || !Multiline() ? 1 : 0;
}

void TCustomEdit::EMCanUndo(TMessage& message) { message.Result = CanUndo() ? 1 : 0; }

// Gives the lower end first, whichever end the caret is on. Either pointer may be null. The result
// packs both ends into 16 bits each, so larger positions come whole only through the pointers.
void TCustomEdit::EMGetSel(TMessage& message) {
  const auto start = static_cast<Cardinal>(SelStart());
  const auto end = static_cast<Cardinal>(SelStart() + SelLength());
  if (message.WParam != 0) *reinterpret_cast<Cardinal*>(message.WParam) = start;
  if (message.LParam != 0) *reinterpret_cast<Cardinal*>(message.LParam) = end;
  message.Result = static_cast<LRESULT>(MakeLParam(static_cast<Integer>(start), static_cast<Integer>(end)));
}

void TCustomEdit::EMSetReadOnly(TMessage& message) {
  FReadOnly = message.WParam != 0;
  message.Result = 1;
}

// LParam points to a String and must not be null. The length limit does not apply; WParam decides
// whether the change can be undone.
void TCustomEdit::EMReplaceSel(TMessage& message) {
  ReplaceSelection(*reinterpret_cast<const String*>(message.LParam), false,
                   message.WParam != 0 ? TChange::Step : TChange::NoUndo);
}

void TCustomEdit::EMSetRectNP(TMessage& message) { FFormattingRect = *reinterpret_cast<const TRect*>(message.LParam); }

void TCustomEdit::CMTextChanged(TMessage& message) {
  // Both ends are cut to the new length before the inherited handling and OnChange run, since
  // Paint indexes by them.
  FCaret = std::min(FCaret, Length(Text()));
  FAnchor = std::min(FAnchor, Length(Text()));
  TCustomControl::WndProc(message);
  Invalidate();
  Change();
}

// A negative start collapses the selection at the caret, and a negative end means the text's end,
// so 0 and -1 select all. A start beyond the end is kept: 5 and 2 give anchor 5, caret 2.
void TCustomEdit::SelectRange(Integer start, Integer end) {
  const Integer length = Length(Text());
  if (start < 0) {
    FAnchor = FCaret;
    Invalidate();
    return;
  }
  if (end < 0 || end > length) end = length;
  FAnchor = std::min(start, length);
  FCaret = end;
  Invalidate();
}

void TCustomEdit::DoEnter() {
  // As the platform's edit: on entering the control, not on the window's coming back.
  if (FAutoSelect && !FMouseFocusing && !Multiline()) SelectAll();
  TCustomControl::DoEnter();
}

LRESULT TCustomEdit::DialogCode() const {
  // With the menu open the dialog must not take Enter or Esc, as the menu needs them.
  if (EditMenuOwner() == this) return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomEdit::ScrollToCaret(const std::vector<Integer>& xs) {
  const Integer view = std::max<Integer>(1, ClientWidth() - 2 * kTextMargin);
  const Integer caret = xs[std::min<std::size_t>(FCaret, xs.size() - 1)];
  // A caret that leaves the view brings a quarter of the view's width with it, as the
  // platform's edit scrolls; the text's end never moves left of the right edge.
  if (caret < FScrollX) FScrollX = caret - view / 4;
  // With a view of 100 and a scroll of 200, a caret at 320 gives 320 - 100 + 25 = 245.
  if (caret >= FScrollX + view) FScrollX = caret - view + view / 4;
  // The extra 1 leaves room for the caret line after the last character. Text narrower than the
  // view gets scroll 0.
  FScrollX = std::clamp<Integer>(FScrollX, 0, std::max<Integer>(0, xs.back() + 1 - view));
}

void TCustomEdit::ContextMenu(TMessage& message) {
  TCustomControl::WndProc(message);
  // A nonzero result means the inherited handling has dealt with the request, so the edit's own
  // menu stays closed.
  if (message.Result != 0) return;
  if (CanFocus() && !Focused()) SetFocus();
  TPoint at{LoSmallInt(message.LParam), HiSmallInt(message.LParam)};
  // An LParam of -1 marks a request from the keyboard, which has no point; the middle of the edit
  // serves instead.
  if (message.LParam == -1) at = ClientToScreen({ClientWidth() / 2, ClientHeight() / 2});
  OpenEditMenu(this, at);
  message.Result = 1;
}

void TCustomEdit::Paint() {
  TCanvas* canvas = Canvas();
  TRect client = ClientRect();
  canvas->Brush()->SetColor(BackgroundColor());
  canvas->FillRect(client);
  canvas->Pen()->SetColor(clBtnShadow);
  canvas->MoveTo(client.Left, client.Bottom - 1);
  canvas->LineTo(client.Left, client.Top);
  canvas->LineTo(client.Right, client.Top);
  canvas->Pen()->SetColor(clBtnHighlight);
  canvas->MoveTo(client.Right - 1, client.Top);
  canvas->LineTo(client.Right - 1, client.Bottom - 1);
  // LineTo leaves out its end point, so going to Left - 1 includes the corner pixel.
  canvas->LineTo(client.Left - 1, client.Bottom - 1);

  const String text = Text();
  const std::vector<Integer> xs = CaretXs();
  // This may change FScrollX, so it comes before anything computed from it.
  ScrollToCaret(xs);
  const Integer height = canvas->TextHeight(u"Ag");
  const Integer top = (client.Height() - height) / 2;
  // The client x of text x 0, the reverse of the sum in PosAtX: with scroll 20, text x 50 is drawn
  // at 3 - 20 + 50 = 33.
  const Integer origin = kTextMargin - FScrollX;
  const TRect inside{client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1};
  // Only the characters in view are drawn, so a long text costs no more than its layout.
  Integer first = static_cast<Integer>(std::upper_bound(xs.begin(), xs.end(), FScrollX) - xs.begin()) - 1;
  // One character more is taken, because the margin shows a little of the text left of FScrollX.
  first = std::max<Integer>(0, first - 1);
  if (first > 0 && IsLowSurrogate(text[first])) --first;
  Integer last = static_cast<Integer>(std::lower_bound(xs.begin(), xs.end(), FScrollX + client.Width()) - xs.begin()) + 1;
  last = std::min(last, Length(text));
  if (last < Length(text) && IsLowSurrogate(text[last])) ++last;
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  canvas->TextRect(inside, origin + xs[first], top, text.substr(first, last - first));
  bool focused = ShowsCaret();
  const Integer from = std::max(SelStart(), first);
  const Integer to = std::min(SelStart() + SelLength(), last);
  if (focused && from < to) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
    // The selected part is drawn again over the plain text at the same x, cut to the inside so
    // that it does not cover the frame.
    TRect band{std::max(inside.Left, origin + xs[from]), top, std::min(inside.Right, origin + xs[to]), top + height};
    canvas->TextRect(band, origin + xs[from], top, text.substr(from, to - from));
  }
  if (!focused) {
    // Another window may own the caret by now, so only this edit's own is destroyed.
    if (CaretState().Owner == Handle()) DestroyCaret();
    return;
  }
  const Integer caretX = origin + xs[FCaret];
  canvas->Pen()->SetColor(clWindowText);
  canvas->MoveTo(caretX, top);
  canvas->LineTo(caretX, top + height);
  // The system caret follows the drawn one: the input method composes there.
  if (CaretState().Owner != Handle()) CreateCaret(Handle(), 1, height);
  SetCaretPos(caretX, top);
}

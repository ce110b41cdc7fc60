#include "platform/vcl/Edits.h"

#include <utility>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinApi.h"

namespace {

constexpr Integer kTextMargin = 3;

Integer Length(const String& text) { return static_cast<Integer>(text.size()); }

bool Down(Integer virtualKey) { return GetKeyState(virtualKey) < 0; }

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(Left(), Top(), 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  TControlStyle style = ControlStyle();
  style.Include(csCaptureMouse);
  style.Include(csClickEvents);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
}

void TCustomEdit::SetSelStart(Integer value) {
  FCaret = FAnchor = std::clamp<Integer>(value, 0, Length(Text()));
  Invalidate();
}

void TCustomEdit::SetSelLength(Integer value) {
  FAnchor = SelStart();
  FCaret = std::clamp<Integer>(FAnchor + value, 0, Length(Text()));
  Invalidate();
}

String TCustomEdit::SelText() const { return Text().substr(SelStart(), SelLength()); }

void TCustomEdit::SetSelText(const String& value) { ReplaceSelection(value, false); }

void TCustomEdit::SelectAll() {
  FAnchor = 0;
  FCaret = Length(Text());
  Invalidate();
}

void TCustomEdit::ClearSelection() {
  if (SelLength() > 0) ReplaceSelection(String(), false);
}

void TCustomEdit::CopyToClipboard() {
  if (SelLength() > 0) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteFromClipboard() { ReplaceSelection(TextToPaste(), true); }

String TCustomEdit::TextToPaste() const { return FPastingPrimary ? PrimarySelectionText() : Clipboard()->AsText(); }

void TCustomEdit::OfferSelection() {
  if (SelLength() > 0) SetPrimarySelectionText(SelText());
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::ReplaceSelection(const String& text, bool typed) {
  String inserted = text;
  String current = Text();
  if (typed && FMaxLength > 0) {
    Integer room = std::max<Integer>(0, FMaxLength - (Length(current) - SelLength()));
    // A surrogate pair is never cut in two.
    if (Length(inserted) > room) {
      if (room > 0 && inserted[room - 1] >= 0xD800 && inserted[room - 1] <= 0xDBFF) --room;
      inserted.resize(room);
    }
  }
  Integer start = SelStart();
  String next = current.substr(0, start) + inserted + current.substr(start + SelLength());
  FCaret = FAnchor = start + Length(inserted);
  if (next == current) return Invalidate();
  FSettingText = true;
  SetText(next);
  FSettingText = false;
  FModified = true;
}

void TCustomEdit::MoveCaret(Integer to, bool extend) {
  FCaret = std::clamp<Integer>(to, 0, Length(Text()));
  if (!extend) FAnchor = FCaret;
  if (extend) OfferSelection();
  Invalidate();
}

Integer TCustomEdit::PosAtX(Integer x) {
  String text = Text();
  TCanvas* canvas = Canvas();
  Integer best = 0;
  Integer bestDistance = std::abs(x - kTextMargin);
  for (Integer i = 1; i <= Length(text); ++i) {
    Integer distance = std::abs(x - kTextMargin - canvas->TextWidth(text.substr(0, i)));
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void TCustomEdit::EditKey(Word key) {
  bool shift = Down(VK_SHIFT);
  bool ctrl = Down(VK_CONTROL);
  Integer length = Length(Text());
  switch (key) {
    case VK_LEFT: return MoveCaret(!shift && SelLength() > 0 ? SelStart() : FCaret - 1, shift);
    case VK_RIGHT: return MoveCaret(!shift && SelLength() > 0 ? SelStart() + SelLength() : FCaret + 1, shift);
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
        FCaret = FAnchor + 1;
      }
      return ClearSelection();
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
    case 0x01:
      SelectAll();
      return OfferSelection();
    case 0x08:
      if (FReadOnly) return;
      if (SelLength() == 0) {
        if (FCaret == 0) return;
        FAnchor = FCaret - 1;
      }
      return ClearSelection();
    default: break;
  }
  if (ch < 0x20 || FReadOnly) return;
  // A character beyond the BMP comes as two WM_CHAR: the first half waits for the second, so
  // that the limit takes the pair whole or refuses it, and a half alone goes nowhere.
  const char16_t high = std::exchange(FHighSurrogate, 0);
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    FHighSurrogate = ch;
    return;
  }
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    if (high != 0) ReplaceSelection(String{high, ch}, true);
    return;
  }
  ReplaceSelection(String(1, ch), true);
}

void TCustomEdit::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
      TCustomControl::WndProc(message);
      if (message.WParam != 0) EditKey(static_cast<Word>(message.WParam));
      return;
    case WM_CHAR:
      TCustomControl::WndProc(message);
      if (message.WParam != 0) EditChar(static_cast<char16_t>(message.WParam));
      return;
    case WM_LBUTTONDOWN:
      if (CanFocus() && !Focused()) SetFocus();
      MoveCaret(PosAtX(static_cast<std::int16_t>(message.LParam & 0xFFFF)), Down(VK_SHIFT));
      break;
    case WM_MBUTTONDOWN: {
      // The middle button pastes the primary selection where it is pressed.
      if (CanFocus() && !Focused()) SetFocus();
      MoveCaret(PosAtX(static_cast<std::int16_t>(message.LParam & 0xFFFF)), false);
      FPastingPrimary = true;
      Perform(WM_PASTE);
      FPastingPrimary = false;
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    case WM_SETTEXT:
      // A text given by the program puts the caret first.
      if (!FSettingText) FCaret = FAnchor = 0;
      Invalidate();
      break;
    case WM_CUT: return CutToClipboard();
    case WM_COPY: return CopyToClipboard();
    case WM_PASTE:
      if (!FReadOnly) PasteFromClipboard();
      return;
    case WM_CLEAR: return ClearSelection();
    case EM_GETSEL: {
      const auto start = static_cast<Cardinal>(SelStart());
      const auto end = static_cast<Cardinal>(SelStart() + SelLength());
      if (message.WParam != 0) *reinterpret_cast<Cardinal*>(message.WParam) = start;
      if (message.LParam != 0) *reinterpret_cast<Cardinal*>(message.LParam) = end;
      message.Result = static_cast<LRESULT>(MakeLParam(static_cast<Integer>(start), static_cast<Integer>(end)));
      return;
    }
    case EM_SETSEL: return SelectRange(static_cast<Integer>(message.WParam), static_cast<Integer>(message.LParam));
    case EM_SETREADONLY:
      FReadOnly = message.WParam != 0;
      message.Result = 1;
      return;
    case EM_REPLACESEL: return SetSelText(*reinterpret_cast<const String*>(message.LParam));
    case EM_SETRECTNP: FFormattingRect = *reinterpret_cast<const TRect*>(message.LParam); return;
    case EM_SCROLLCARET: return;
    case CM_TEXTCHANGED:
      FCaret = std::min(FCaret, Length(Text()));
      FAnchor = std::min(FAnchor, Length(Text()));
      TCustomControl::WndProc(message);
      Invalidate();
      Change();
      return;
    default: break;
  }
  TCustomControl::WndProc(message);
}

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

LRESULT TCustomEdit::DialogCode() const { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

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
  canvas->LineTo(client.Left - 1, client.Bottom - 1);

  String text = Text();
  Integer top = (client.Height() - canvas->TextHeight(u"Ag")) / 2;
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  canvas->TextOut(kTextMargin, top, text);
  bool focused = ShowsCaret();
  if (focused && SelLength() > 0) {
    Integer from = kTextMargin + canvas->TextWidth(text.substr(0, SelStart()));
    Integer to = kTextMargin + canvas->TextWidth(text.substr(0, SelStart() + SelLength()));
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
    canvas->TextRect(TRect{from, top, to, top + canvas->TextHeight(u"Ag")}, from, top, SelText());
  }
  if (!focused) {
    if (CaretState().Owner == Handle()) DestroyCaret();
    return;
  }
  Integer caretX = kTextMargin + canvas->TextWidth(text.substr(0, FCaret));
  const Integer height = canvas->TextHeight(u"Ag");
  canvas->Pen()->SetColor(clWindowText);
  canvas->MoveTo(caretX, top);
  canvas->LineTo(caretX, top + height);
  // The system caret follows the drawn one: the input method composes there.
  if (CaretState().Owner != Handle()) CreateCaret(Handle(), 1, height);
  SetCaretPos(caretX, top);
}

/*
 * Shows a popup menu of editing commands for an edit control, as a child window placed on the
 * edit's form. Opening it takes a snapshot of the commands and their enabled states, captures the
 * mouse and records the window in gOpen, which the free functions at the end work through. Mouse
 * messages arrive through the capture and keys through EditMenuKey; both end in Run, which closes
 * the menu and sends the chosen message to the edit. At most one menu is open at a time.
 */
#include "platform/vcl/EditMenu.h"

#include <algorithm>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/TextLayout.h"

namespace {

constexpr Integer kItemHeight = 20;
constexpr Integer kSeparatorHeight = 8;
constexpr Integer kTextIndent = 22;

class TEditMenuWindow : public TCustomControl {
  CLASS_INFO(TEditMenuWindow, TCustomControl)

 public:
  // The edit is the owner, which lets MenuOf find the window again; the form becomes its parent
  // only in Open.
  explicit TEditMenuWindow(TCustomEdit* edit) : TCustomControl(edit), FEdit(edit) {
    SetVisible(false);
    SetTabStop(false);
    SetControlStyle({csOpaque});
  }
  ~TEditMenuWindow() override;

  TCustomEdit* Edit() const { return FEdit; }
  Integer HotItem() const { return FHot; }
  void Open(TPoint screen);
  void Close();
  void Run(Integer index);
  void Key(TMessage& message);

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;

 private:
  TRect ItemRect(Integer index) const;
  Integer ItemAt(TPoint point) const;
  void SetHot(Integer index);
  void StepHot(Integer step);

  TCustomEdit* FEdit;
  // Filled by Open and not refreshed while the menu shows; an empty caption marks a separator.
  std::vector<TEditMenuItem> FItems;
  Integer FHot = -1;
};

TEditMenuWindow* gOpen = nullptr;

// The window can be destroyed while open, so neither gOpen nor the mouse capture may keep pointing
// to it.
TEditMenuWindow::~TEditMenuWindow() {
  if (gOpen == this) gOpen = nullptr;
  if (Mouse()->Capture() == this) Mouse()->SetCapture(nullptr);
}

void TEditMenuWindow::Open(TPoint screen) {
  TCustomForm* form = GetParentForm(FEdit);
  if (form == nullptr) return;
  FItems = EditMenuItems(FEdit);
  FHot = -1;
  SetParent(form);
  Integer width = 0;
  // Two pixels above and two below the rows, matching the top of 2 in ItemRect. Six commands and
  // two separators give 4 + 6 * 20 + 2 * 8 = 140.
  Integer height = 4;
  for (const TEditMenuItem& item : FItems) {
    TRect extent{0, 0, 0, 0};
    if (!item.Caption.empty()) DrawText(Canvas()->Handle(), item.Caption, -1, extent, DT_SINGLELINE | DT_CALCRECT);
    width = std::max(width, extent.Width());
    height += item.Caption.empty() ? kSeparatorHeight : kItemHeight;
  }
  width += 2 * kTextIndent;
  const TPoint at = form->ScreenToClient(screen);
  const TRect area = form->ClientRect();
  // Shifts the menu back inside the form: at X 250, with a width of 120 in an area of 300, it
  // opens at 180. If it is larger than the form, the left and top edges win.
  const Integer left = std::max<Integer>(0, std::min(at.X, area.Right - width));
  const Integer top = std::max<Integer>(0, std::min(at.Y, area.Bottom - height));
  SetBounds(left, top, width, height);
  BringToFront();
  Show();
  gOpen = this;
  // With the capture, clicks outside the menu arrive here too, so WndProc can close it.
  Mouse()->SetCapture(this);
}

void TEditMenuWindow::Close() {
  if (gOpen == this) gOpen = nullptr;
  if (Mouse()->Capture() == this) Mouse()->SetCapture(nullptr);
  Hide();
}

void TEditMenuWindow::Run(Integer index) {
  // An index of -1, from a point off the items or with no hot item, does nothing and leaves the
  // menu open, as does a disabled item.
  if (index < 0 || index >= static_cast<Integer>(FItems.size()) || !FItems[index].Enabled) return;
  // Copied, and the menu closed first, so the edit handles the command with the capture released
  // and without depending on FItems.
  const TEditMenuItem item = FItems[index];
  Close();
  FEdit->Perform(item.Msg, item.WParam, item.LParam);
}

TRect TEditMenuWindow::ItemRect(Integer index) const {
  Integer top = 2;
  // Rows differ in height, so the tops are summed: index 2, after a command and a separator,
  // starts at 2 + 20 + 8 = 30.
  for (Integer i = 0; i < index; ++i) top += FItems[i].Caption.empty() ? kSeparatorHeight : kItemHeight;
  return {2, top, Width() - 2, top + (FItems[index].Caption.empty() ? kSeparatorHeight : kItemHeight)};
}

Integer TEditMenuWindow::ItemAt(TPoint point) const {
  for (Integer i = 0; i < static_cast<Integer>(FItems.size()); ++i) {
    if (!FItems[i].Caption.empty() && PtInRect(ItemRect(i), point)) return i;
  }
  return -1;
}

void TEditMenuWindow::SetHot(Integer index) {
  if (index == FHot) return;
  FHot = index;
  Invalidate();
}

void TEditMenuWindow::StepHot(Integer step) {
  const auto count = static_cast<Integer>(FItems.size());
  Integer index = FHot;
  for (Integer tried = 0; tried < count; ++tried) {
    // With nothing hot, down starts at the first row and up at the last. Adding count keeps the
    // remainder from going negative: from 0 up among 8 rows, (0 - 1 + 8) % 8 = 7.
    index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
    // Disabled rows are passed over; if none is enabled, the loop ends after count tries and the
    // hot item stays.
    if (FItems[index].Enabled) return SetHot(index);
  }
}

void TEditMenuWindow::Key(TMessage& message) {
  if (message.Msg == WM_CHAR || message.Msg == WM_SYSCHAR) {
    const auto key = static_cast<char16_t>(message.WParam);
    for (Integer i = 0; i < static_cast<Integer>(FItems.size()); ++i) {
      // The first enabled item whose caption has the typed accelerator runs; other characters are
      // dropped.
      if (FItems[i].Enabled && IsAccel(key, FItems[i].Caption)) return Run(i);
    }
    return;
  }
  if (message.Msg != WM_KEYDOWN && message.Msg != WM_SYSKEYDOWN) return;
  switch (message.WParam) {
    case VK_UP: return StepHot(-1);
    case VK_DOWN: return StepHot(1);
    case VK_RETURN: return Run(FHot);
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10: return Close();
    default: return;
  }
}

void TEditMenuWindow::Paint() {
  TCanvas& canvas = *Canvas();
  const TRect client = ClientRect();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clMenu);
  canvas.FillRect(client);
  for (Integer i = 0; i < static_cast<Integer>(FItems.size()); ++i) {
    TRect rect = ItemRect(i);
    if (FItems[i].Caption.empty()) {
      const Integer y = rect.Top + kSeparatorHeight / 2;
      canvas.Pen()->SetColor(clBtnShadow);
      canvas.MoveTo(rect.Left + 1, y);
      canvas.LineTo(rect.Right - 1, y);
      continue;
    }
    if (i == FHot) {
      canvas.Brush()->SetColor(clHighlight);
      canvas.FillRect(rect);
    }
    canvas.Brush()->SetStyle(bsClear);
    // Grey takes precedence, so a disabled row under the mouse is highlighted but keeps grey text.
    canvas.Font()->SetColor(!FItems[i].Enabled ? clGrayText : i == FHot ? clHighlightText : clMenuText);
    TRect text{rect.Left + kTextIndent, rect.Top, rect.Right, rect.Bottom};
    DrawText(canvas.Handle(), FItems[i].Caption, -1, text, DT_SINGLELINE | DT_VCENTER);
    // Solid again for the next row's highlight and for the frame, which both draw with the brush.
    canvas.Brush()->SetStyle(bsSolid);
  }
  canvas.Brush()->SetColor(clWindowFrame);
  canvas.FrameRect(client);
}

void TEditMenuWindow::WndProc(TMessage& message) {
  // Signed halves, since captured points left of or above the window are negative.
  const TPoint point{LoSmallInt(message.LParam), HiSmallInt(message.LParam)};
  switch (message.Msg) {
    case WM_MOUSEMOVE: return SetHot(ItemAt(point));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
      // A press only closes the menu, when outside it; items run on release.
      if (!PtInRect(ClientRect(), point)) Close();
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: return Run(ItemAt(point));
    case WM_CANCELMODE: return Close();
    default: TCustomControl::WndProc(message);
  }
}

// Each edit keeps one menu window, made on first use and reused afterwards.
TEditMenuWindow* MenuOf(TCustomEdit* edit) {
  for (Integer i = 0; i < edit->ComponentCount(); ++i) {
    if (auto* menu = dynamic_cast<TEditMenuWindow*>(edit->Components(i))) return menu;
  }
  return new TEditMenuWindow(edit);
}

// The range takes in key releases and dead characters as well as presses and characters.
bool IsKeyMessage(Cardinal msg) { return msg >= WM_KEYDOWN && msg <= WM_SYSCHAR; }

}  // namespace

std::vector<TEditMenuItem> EditMenuItems(TCustomEdit* edit) {
  const bool writable = !edit->ReadOnly();
  const bool selected = edit->SelLength() > 0;
  const auto length = static_cast<Integer>(edit->Text().size());
  // Also true for an empty text, which disables the select-all item.
  const bool all = edit->SelStart() == 0 && edit->SelLength() == length;
  return {
      {u"元に戻す(&U)", WM_UNDO, 0, 0, writable && edit->CanUndo()},
      {},
      {u"切り取り(&T)", WM_CUT, 0, 0, writable && selected},
      {u"コピー(&C)", WM_COPY, 0, 0, selected},
      {u"貼り付け(&P)", WM_PASTE, 0, 0, writable && Clipboard()->HasFormat(CF_UNICODETEXT)},
      {u"削除(&D)", WM_CLEAR, 0, 0, writable && selected},
      {},
      {u"すべて選択(&A)", EM_SETSEL, 0, static_cast<LPARAM>(-1), !all},
  };
}

void OpenEditMenu(TCustomEdit* edit, TPoint screen) {
  // Any open menu must close first, as Open overwrites gOpen and the earlier window would stay
  // visible.
  CloseEditMenu(nullptr);
  MenuOf(edit)->Open(screen);
}

void CloseEditMenu(TCustomEdit* edit) {
  // nullptr closes whichever menu is open; an edit closes only its own.
  if (gOpen != nullptr && (edit == nullptr || gOpen->Edit() == edit)) gOpen->Close();
}

TCustomEdit* EditMenuOwner() { return gOpen != nullptr ? gOpen->Edit() : nullptr; }

bool EditMenuKey(TMessage& message) {
  if (gOpen == nullptr || !IsKeyMessage(message.Msg)) return false;
  gOpen->Key(message);
  // True even for keys the menu ignores, so the caller can keep them from the edit while it is
  // open.
  return true;
}

Integer EditMenuHotItem() { return gOpen != nullptr ? gOpen->HotItem() : -1; }

void RunEditMenuItem(Integer index) {
  if (gOpen != nullptr) gOpen->Run(index);
}

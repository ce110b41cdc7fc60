/*
 * Builds and runs modal message boxes from a set of flag bits. The low bits pick the row of
 * buttons, the next group the system icon and a third the default button; the form is sized around
 * the text and that row. Each button's ID doubles as its modal result, so what ends the modal loop
 * is nearly always the return value as it stands.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/StdCtrls.h"

namespace {

struct TBoxButton {
  Integer Id;
  const char16_t* Caption;
};

const TBoxButton OkButton{IDOK, u"OK"};
const TBoxButton CancelButton{IDCANCEL, u"キャンセル"};
const TBoxButton AbortButton{IDABORT, u"中止(&A)"};
const TBoxButton RetryButton{IDRETRY, u"再試行(&R)"};
const TBoxButton IgnoreButton{IDIGNORE, u"無視(&I)"};
const TBoxButton YesButton{IDYES, u"はい(&Y)"};
const TBoxButton NoButton{IDNO, u"いいえ(&N)"};

// Unlisted values fall back to a lone OK, so the list is never empty; ShowMessageBox relies on
// that for size() - 1 and front().
std::vector<TBoxButton> ButtonsOf(Cardinal flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL: return {OkButton, CancelButton};
    case MB_ABORTRETRYIGNORE: return {AbortButton, RetryButton, IgnoreButton};
    case MB_YESNOCANCEL: return {YesButton, NoButton, CancelButton};
    case MB_YESNO: return {YesButton, NoButton};
    case MB_RETRYCANCEL: return {RetryButton, CancelButton};
    default: return {OkButton};
  }
}

// 0 means no icon, and the text then starts at the left margin.
Integer IconOf(Cardinal flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
  }
}

constexpr Integer Margin = 14;
constexpr Integer ButtonWidth = 75;
constexpr Integer ButtonHeight = 23;
constexpr Integer ButtonGap = 8;
// Room left on each side for a window manager's frame.
constexpr Integer FrameAllowance = 16;

}  // namespace

Integer WidestDialogClient() { return Screen()->WorkAreaRect().Width() - 2 * FrameAllowance; }

// The label must already hold its caption and font, since its current width decides whether it
// wraps.
void WrapLabelWithin(TCustomLabel& label, Integer width) {
  if (label.Width() <= width) return;
  label.SetWidth(width);
  label.SetWordWrap(true);
  label.SetAutoSize(true);  // the height of the wrapped lines
}

Integer ShowMessageBox(const String& text, const String& caption, Cardinal flags) {
  TComponentPtr<TForm> box = MakeComponent<TForm>(nullptr, CreateNewForm);
  box->SetBorderStyle(bsDialog);
  box->SetBorderIcons({biSystemMenu});
  box->SetCaption(caption.empty() ? Application()->Title() : caption);
  box->SetPosition(poScreenCenter);
  box->Font()->SetName(u"ＭＳ Ｐゴシック");
  box->Font()->SetHeight(-12);

  Integer textLeft = Margin;
  Integer contentBottom = Margin;
  if (Integer iconId = IconOf(flags); iconId != 0) {
    // If the icon can't be loaded, the box is laid out as if none had been asked for.
    if (HICON icon = LoadIcon(0, iconId)) {
      auto* image = NewComponent<TImage>(box.get());
      image->SetParent(box.get());
      image->SetBounds(Margin, Margin, IconSize, IconSize);
      image->Picture()->Icon()->SetHandle(icon);
      textLeft = Margin + IconSize + Margin;
      contentBottom = Margin + IconSize;
    }
  }
  auto* label = NewComponent<TLabel>(box.get());
  label->SetParent(box.get());
  // An ampersand in the message is shown as it is, not taken as an accelerator mark.
  label->SetShowAccelChar(false);
  label->SetLeft(textLeft);
  label->SetTop(Margin + 8);
  label->SetCaption(text);
  WrapLabelWithin(*label, WidestDialogClient() - label->Left() - Margin);
  contentBottom = std::max(contentBottom, label->Top() + label->Height());

  std::vector<TBoxButton> kinds = ButtonsOf(flags);
  Integer count = static_cast<Integer>(kinds.size());
  Integer rowWidth = count * ButtonWidth + (count - 1) * ButtonGap;
  // Three buttons need 3 * 75 + 2 * 8 = 241 pixels, 269 with margins; a lone OK needs only 103, so
  // the floor of 180 applies.
  Integer clientWidth = std::max({label->Left() + label->Width() + Margin, rowWidth + 2 * Margin, 180});
  Integer rowTop = contentBottom + Margin;
  box->SetClientWidth(clientWidth);
  box->SetClientHeight(rowTop + ButtonHeight + 12);

  // Clamped to the last button: index 2 with two buttons gives 1, so defaultButton is always set
  // below.
  size_t defaultIndex = std::min<size_t>((flags >> 8) & 0x0F, kinds.size() - 1);
  bool hasCancel = std::any_of(kinds.begin(), kinds.end(), [](const TBoxButton& b) { return b.Id == IDCANCEL; });
  Integer left = (clientWidth - rowWidth) / 2;
  TButton* defaultButton = nullptr;
  for (size_t i = 0; i < kinds.size(); ++i) {
    auto* button = NewComponent<TButton>(box.get());
    button->SetParent(box.get());
    button->SetBounds(left, rowTop, ButtonWidth, ButtonHeight);
    button->SetCaption(kinds[i].Caption);
    button->SetModalResult(kinds[i].Id);
    button->SetDefault(i == defaultIndex);
    // An OK-only box closes with Escape too, as Windows' does.
    button->SetCancel(kinds[i].Id == IDCANCEL || (!hasCancel && count == 1));
    if (i == defaultIndex) defaultButton = button;
    left += ButtonWidth + ButtonGap;
  }
  box->SetActiveControl(defaultButton);
  TModalResult result = box->ShowModal();
  // Closing an OK-only box counts as OK. A Yes/No or Abort/Retry/Ignore box closed without a
  // choice gives IDCANCEL, though it has no such button.
  if (result == mrCancel && !hasCancel) return count == 1 ? kinds.front().Id : IDCANCEL;
  return result;
}

void ShowMessage(const String& message) { ShowMessageBox(message, Application()->Title(), MB_OK); }

/*
 * Shows lines of text inside a clip rectangle, with optional word wrap, scroll bars, a caret and a
 * selection. A change to the lines reaches RefreshAll, which rewraps, measures the widest line and
 * draws the visible rows into the off-screen bitmap bmpBase; Paint then copies the strip starting
 * at FHSPos to the window. The constructor leaves refreshing closed until EndUpdate, which Loaded
 * calls. The caret and both selection ends are stored as a view line index and a count of UTF-16
 * units before the position, so they need a new pixel position after a scroll. SetViewLineStart
 * and SetVertPos call each other to keep the first visible row and the vertical bar in step.
 */
#include "screen/ssMsgLbl.h"

#include <algorithm>
#include <cmath>

#include "foundation/ssMBCSUty.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/PointerList.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"

namespace {

constexpr char16_t kNoOwner[] = u"Ownerがセットされていません。";
constexpr Integer kClipMargin = 5;
// Width in pixels of the sunken edge on one side; Paint fills it with two frames of one pixel.
constexpr Integer kClientEdge = 2;
// Caret coordinate used when the caret's place lies outside the clip rectangle, so that it isn't
// drawn over the margin.
constexpr Integer kOutOfSight = -100;
// The menu's captions are made once: built in place from a literal, gcc 12 at -O2 takes the
// short string's copy for one past its end.
const String kCopyCaption = u"コピー";
const String kSelectAllCaption = u"すべて選択";

// The length of the character at index: 2 for a whole surrogate pair, else 1.
Integer CharLength(const String& text, std::size_t index) {
  // The bound on index + 1 comes first, so a high surrogate that ends the text is not read past
  // and counts as one unit.
  return index + 1 < text.size() && IsHighSurrogate(text[index]) && IsLowSurrogate(text[index + 1]) ? 2 : 1;
}

// The caret positions one character before and after x, a surrogate pair stepped over whole.
Integer PreviousCharPos(const String& text, Integer x) {
  // x counts the units before the caret, so the unit stepped over is text[x - 1]. For one letter
  // followed by a surrogate pair, x = 3 gives 1 and x = 1 gives 0.
  if (x <= 0) return 0;
  const auto at = static_cast<std::size_t>(x);
  const bool pair = at >= 2 && at <= text.size() && IsLowSurrogate(text[at - 1]) && IsHighSurrogate(text[at - 2]);
  return x - (pair ? 2 : 1);
}

Integer NextCharPos(const String& text, Integer x) {
  const auto size = static_cast<Integer>(text.size());
  if (x >= size) return size;
  return x + CharLength(text, static_cast<std::size_t>(std::max(x, 0)));
}

bool Between(Integer value, Integer low, Integer high) { return value >= low && value <= high; }

const TPublishedProperties<TssClipRect> registeredClipRect(
    {IntegerProperty<TssClipRect>(u"Top", &TssClipRect::Top, &TssClipRect::SetTop),
     IntegerProperty<TssClipRect>(u"Left", &TssClipRect::Left, &TssClipRect::SetLeft),
     IntegerProperty<TssClipRect>(u"Bottom", &TssClipRect::Bottom, &TssClipRect::SetBottom),
     IntegerProperty<TssClipRect>(u"Right", &TssClipRect::Right, &TssClipRect::SetRight)});

const TPublishedProperties<TssMessageLabel> registered(
    {EnumProperty<TssMessageLabel>(u"BorderStyle", u"TBorderStyle", {u"bsNone", u"bsSingle"},
                                   &TssMessageLabel::BorderStyle, &TssMessageLabel::SetBorderStyle),
     ObjectProperty<TssMessageLabel, TssClipRect>(u"ClipRect", u"TssClipRect", &TssMessageLabel::ClipRect,
                                                  &TssMessageLabel::SetClipRect),
     ObjectProperty<TssMessageLabel, TssMsgLblStrings>(u"Lines", u"TssMsgLblStrings", &TssMessageLabel::Lines,
                                                       &TssMessageLabel::SetLines),
     BoolProperty<TssMessageLabel>(u"CanSelect", &TssMessageLabel::CanSelect, &TssMessageLabel::SetCanSelect),
     IntegerProperty<TssMessageLabel>(u"LineSpacing", &TssMessageLabel::LineSpacing, &TssMessageLabel::SetLineSpacing),
     IntegerProperty<TssMessageLabel>(u"Pitch", &TssMessageLabel::Pitch, &TssMessageLabel::SetPitch),
     BoolProperty<TssMessageLabel>(u"WordWrap", &TssMessageLabel::WordWrap, &TssMessageLabel::SetWordWrap),
     EnumProperty<TssMessageLabel>(u"ScrollBar", u"TScrollStyle", {u"ssNone", u"ssHorizontal", u"ssVertical", u"ssBoth"},
                                   &TssMessageLabel::ScrollBar, &TssMessageLabel::SetScrollBar),
     PublishedControlProperty(u"Color"), PublishedControlProperty(u"Font"), PublishedControlProperty(u"ParentFont"),
     PublishedControlProperty(u"TabOrder"), PublishedControlProperty(u"TabStop"),
     PublishedControlProperty(u"OnClick"), PublishedControlProperty(u"OnDblClick"),
     PublishedControlProperty(u"OnKeyUp"), PublishedControlProperty(u"OnKeyDown"),
     PublishedControlProperty(u"OnKeyPress"), PublishedControlProperty(u"OnMouseDown"),
     PublishedControlProperty(u"OnMouseMove"), PublishedControlProperty(u"OnMouseUp"),
     PublishedControlProperty(u"OnEnter"), PublishedControlProperty(u"OnExit")});

}  // namespace

// ---- TssClipRect

TssClipRect::TssClipRect(TssMessageLabel* AOwner) : FOwner(AOwner) {
  // The owner is tested before its size is read below. The edges are stored directly, not through
  // the setters, because those call back into the label, whose bmpBase does not exist yet at this
  // point of its construction. A label 100 wide gets a left edge of 5 and a right edge of 95.
  if (AOwner == nullptr) throw Exception(kNoOwner);
  FTop = kClipMargin;
  FLeft = kClipMargin;
  FRight = AOwner->Width() - kClipMargin;
  FBottom = AOwner->Height() - kClipMargin;
}

// With a window the real client height is the limit. Before that it is estimated from the
// control's height and the bar that FScrollBar asks for.
Integer TssClipRect::VerticalLimit() const {
  if (FOwner->HandleAllocated()) return FOwner->ClientHeight();
  const TScrollStyle bars = FOwner->ScrollBar();
  const bool horizontal = bars == ssHorizontal || bars == ssBoth;
  return FOwner->Height() - (horizontal ? GetWindowMetric(SM_CYHSCROLL) + 2 : 0);
}

Integer TssClipRect::HorizontalLimit() const {
  if (FOwner->HandleAllocated()) return FOwner->ClientWidth();
  const TScrollStyle bars = FOwner->ScrollBar();
  const bool vertical = bars == ssVertical || bars == ssBoth;
  return FOwner->Width() - (vertical ? GetWindowMetric(SM_CXVSCROLL) + 2 : 0);
}

// edge refers to FTop or FBottom itself, so the height passed on below already contains the new
// value. A request of 500 against a limit of 300 stores 300, and a negative one stores 0. The
// early return compares the unclamped request, so asking again for 500 still notifies the owner.
void TssClipRect::SetVerticalEdge(Integer& edge, Integer Value) {
  if (Value == edge) return;
  edge = std::max(0, std::min(Value, VerticalLimit()));
  FOwner->ClipHeightChanged(FBottom - FTop);
}

void TssClipRect::SetHorizontalEdge(Integer& edge, Integer Value) {
  if (Value == edge) return;
  edge = std::max(0, std::min(Value, HorizontalLimit()));
  FOwner->ClipWidthChanged(FRight - FLeft);
}

void TssClipRect::SetTop(Integer Value) { SetVerticalEdge(FTop, Value); }
void TssClipRect::SetLeft(Integer Value) { SetHorizontalEdge(FLeft, Value); }
void TssClipRect::SetBottom(Integer Value) { SetVerticalEdge(FBottom, Value); }
void TssClipRect::SetRight(Integer Value) { SetHorizontalEdge(FRight, Value); }

// The four setters each notify the owner; with updates closed the rewrapping is left to the one
// EndUpdate. As the far edges go first, a move to the right from 5..95 to 100..190 passes through
// a width of 185, not a negative one.
void TssClipRect::SetRect(const TRect& Value) {
  FOwner->BeginUpdate();
  SetRight(Value.Right);
  SetBottom(Value.Bottom);
  SetLeft(Value.Left);
  SetTop(Value.Top);
  FOwner->EndUpdate();
}

// ---- TssMsgLblStrings

TssMsgLblStrings::TssMsgLblStrings(TssMessageLabel* AOwner) : FOwner(AOwner) {
  if (AOwner == nullptr) throw Exception(kNoOwner);
}

void TssMsgLblStrings::Assign(const TStrings& Source) {
  // Keeps the Changed calls made while the list is being replaced from rewrapping half-loaded
  // text; EndUpdate then refreshes once.
  FOwner->BeginUpdate();
  TStringList::Assign(Source);
  FOwner->EndUpdate();
}

void TssMsgLblStrings::LoadFromFile(const String& FileName) {
  FOwner->BeginUpdate();
  TStringList::LoadFromFile(FileName);
  FOwner->EndUpdate();
}

void TssMsgLblStrings::Changed() {
  TStringList::Changed();
  // Inside the list's own update batch the refresh is held back, and RefreshAll adds a second
  // gate, the label's bCanUpdate.
  if (UpdateCount() == 0) FOwner->RefreshAll();
}

// ---- TViewLinesList

void TViewLinesList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
}

// The reference points into a separately allocated record, so a later Add does not move it, but a
// shrinking SetCount can destroy it.
const TViewLinesInfo& TViewLinesList::Items(Integer index) const {
  CheckIndex(index);
  return *FItems[static_cast<std::size_t>(index)];
}

void TViewLinesList::SetItems(Integer index, const TViewLinesInfo& info) {
  CheckIndex(index);
  *FItems[static_cast<std::size_t>(index)] = info;
}

void TViewLinesList::Add(const TViewLinesInfo& info) { FItems.push_back(std::make_unique<TViewLinesInfo>(info)); }

// Can only shrink the list: a count above the present one is ignored and a negative one empties
// it. WrapLine adds records itself, so growing is not needed here.
void TViewLinesList::SetCount(Integer count) {
  if (count < Count()) FItems.resize(static_cast<std::size_t>(std::max(count, 0)));
}

// ---- TssMessageLabel: creation

TssMessageLabel::TssMessageLabel(TComponent* AOwner) : TCustomControl(AOwner) {
  // The size must be set before the clip rectangle is made, since that takes its default edges
  // from Width and Height. The bitmap in turn must exist before it is sized and before the metrics
  // and rendering calls below use its canvas.
  SetBounds(Left(), Top(), 100, 100);
  FLines = std::make_unique<TssMsgLblStrings>(this);
  FClipRect = std::make_unique<TssClipRect>(this);
  bmpBase = std::make_unique<TBitmap>();
  SetColor(clWhite);
  bmpBase->SetSize(std::max(FMaxWidth, FClipRectWidth), FClipRectHeight);
  UpdateVertBar(0);
  UpdateHorzBar(0);
  RenderText();
  ReadFontMetrics();
  BuildPopupMenu();
  // Leaves refreshing closed while properties are being set, so that text and layout are worked
  // out once, in the EndUpdate that Loaded calls.
  BeginUpdate();
}

TssMessageLabel::~TssMessageLabel() {
  // The handle is used only if a window exists; DestroyWnd does the same clean-up when the window
  // goes before the label does.
  if (HandleAllocated()) ForgetScrollBars(HandleValue());
}

// The label owns the menu and the menu owns its items, so nothing here is deleted by hand, and the
// handlers may hold this. The shortcuts work without opening the menu because WndProc offers key
// presses to it first.
void TssMessageLabel::BuildPopupMenu() {
  popMenu = new TPopupMenu(this);
  FCopyItem = new TMenuItem(popMenu);
  FCopyItem->SetCaption(kCopyCaption);
  FCopyItem->SetShortCut(TextToShortCut(u"Ctrl+C"));
  FCopyItem->OnClick = [this](TObject*) { CopyToClipboard(); };
  FSelectAllItem = new TMenuItem(popMenu);
  FSelectAllItem->SetCaption(kSelectAllCaption);
  FSelectAllItem->SetShortCut(TextToShortCut(u"Ctrl+A"));
  FSelectAllItem->OnClick = [this](TObject*) { SelectAll(); };
  popMenu->Add(FCopyItem);
  popMenu->Add(FSelectAllItem);
  popMenu->OnPopup = [this](TObject*) { PopupOpening(); };
  SetPopupMenu(popMenu);
}

void TssMessageLabel::EndUpdate() {
  // bCanUpdate is a flag and not a count: with nested BeginUpdate calls, the first EndUpdate
  // already opens refreshing again.
  bCanUpdate = true;
  RefreshAll();
}

void TssMessageLabel::Loaded() {
  TCustomControl::Loaded();
  EndUpdate();
}

// Border and bars are window styles fixed here at creation, which is why SetBorderStyle and
// SetScrollBar recreate the window. BorderSize, HasVertBar and HasHorzBar later read these same
// bits back from it.
void TssMessageLabel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  if (FScrollBar == ssVertical || FScrollBar == ssBoth) params.Style |= WS_VSCROLL;
  if (FScrollBar == ssHorizontal || FScrollBar == ssBoth) params.Style |= WS_HSCROLL;
}

void TssMessageLabel::CreateWnd() {
  TCustomControl::CreateWnd();
  // Earlier calls of the bar methods returned at once for lack of a window, so a new window's bars
  // get their range and page here. Passing 0 also takes the view back to the first line if the
  // vertical bar is enabled.
  UpdateVertBar(0);
  UpdateHorzBar(0);
}

void TssMessageLabel::DestroyWnd() {
  // Must come before the inherited call, while the handle still names a living window.
  ForgetScrollBars(HandleValue());
  TCustomControl::DestroyWnd();
}

// ---- Geometry

Integer TssMessageLabel::BorderSize() const {
  // An existing window is asked for its actual style, because FBorderStyle changes in
  // SetBorderStyle before the window is recreated and the two differ for that moment.
  const bool edge = HandleAllocated() ? (WindowExStyle() & WS_EX_CLIENTEDGE) != 0 : FBorderStyle == bsSingle;
  return edge ? kClientEdge : 0;
}

bool TssMessageLabel::HasVertBar() const {
  if (HandleAllocated()) return (WindowStyle() & WS_VSCROLL) != 0;
  return FScrollBar == ssVertical || FScrollBar == ssBoth;
}

bool TssMessageLabel::HasHorzBar() const {
  if (HandleAllocated()) return (WindowStyle() & WS_HSCROLL) != 0;
  return FScrollBar == ssHorizontal || FScrollBar == ssBoth;
}

// The rectangle starts at 0, 0 inside the border, so drawing code has to add the border again. A
// control 100 wide with an edge and a 17-pixel vertical bar has a client width of 100 - 4 - 17 =
// 79; a control too small for its border and bars gives 0, not a negative size.
TRect TssMessageLabel::ClientRect() const {
  const Integer border = BorderSize();
  const Integer width = Width() - 2 * border - (HasVertBar() ? GetWindowMetric(SM_CXVSCROLL) : 0);
  const Integer height = Height() - 2 * border - (HasHorzBar() ? GetWindowMetric(SM_CYHSCROLL) : 0);
  return Rect(0, 0, std::max(width, 0), std::max(height, 0));
}

// Shifts the origin inside the border to agree with ClientRect. Mouse points arrive relative to
// the outer corner, hence the BorderSize subtractions in the mouse code.
TPoint TssMessageLabel::ClientOrigin() const {
  const TPoint origin = TCustomControl::ClientOrigin();
  return {origin.X + BorderSize(), origin.Y + BorderSize()};
}

// ---- Text metrics and wrapping

void TssMessageLabel::ReadFontMetrics() {
  // The bitmap's canvas does the measuring for TextPixelWidth and FitCount, so it needs the new
  // font before the rewrap below.
  bmpBase->Canvas()->SetFont(Font());
  const TEXTMETRIC metrics = FontMetrics(Font()->Handle());
  const Integer height = metrics.tmHeight + metrics.tmExternalLeading;
  // The step for horizontal line scrolling: the average width plus three tenths of the way to the
  // widest character. An average of 8 and a maximum of 18 give 8 + 3 = 11.
  const Integer width = metrics.tmAveCharWidth +
                        static_cast<Integer>(std::nearbyint((metrics.tmMaxCharWidth - metrics.tmAveCharWidth) * 0.3));
  const bool widthChanged = width != iFontWidth;
  const bool heightChanged = height != iFontHeight;
  iFontWidth = width;
  iFontHeight = height;
  // With updates closed the rewrap is left out, as EndUpdate makes up for it.
  if (widthChanged && bCanUpdate) {
    Rewrap();
    SetMaxWidth(WidestLineWidth());
  }
  if (heightChanged) iViewCount = VisibleLineCount();
}

void TssMessageLabel::FontChanged() {
  TCustomControl::FontChanged();
  ReadFontMetrics();
  RenderText();
}

// Counts whole rows, plus a last one whose text fits although its line spacing does not. With a
// font height of 16, a row height of 20 and a clip height of 98, there are 4 whole rows and 18
// pixels over, so the result is 5. The lower bound of 1 prevents a division by zero.
Integer TssMessageLabel::VisibleLineCount() const {
  const Integer row = std::max(RowHeight(), 1);
  return FClipRectHeight / row + (iFontHeight < FClipRectHeight % row ? 1 : 0);
}

// With a pitch, characters are measured one by one and the pitch is added after each, the last
// included, just as RenderText advances. Three characters of 10 pixels with a pitch of 2 measure
// 36.
Integer TssMessageLabel::TextPixelWidth(const String& text) const {
  TCanvas* canvas = bmpBase->Canvas();
  if (FPitch == 0) return canvas->TextWidth(text);
  Integer width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Integer length = CharLength(text, at);
    width += canvas->TextWidth(text.substr(at, static_cast<std::size_t>(length))) + FPitch;
    at += static_cast<std::size_t>(length);
  }
  return width;
}

// Returns how many UTF-16 units from the start of text fit into pixels; 0 if not even the first
// character does. WrapLine uses it to break lines and PixelToPos to find the character under a
// point.
Integer TssMessageLabel::FitCount(const String& text, Integer pixels) const {
  TCanvas* canvas = bmpBase->Canvas();
  if (FPitch != 0) {
    Integer taken = 0;
    std::size_t at = 0;
    while (at < text.size()) {
      const Integer length = CharLength(text, at);
      const Integer extent = canvas->TextWidth(text.substr(at, static_cast<std::size_t>(length)));
      // The pitch after the last character does not count against the room. With 10-pixel
      // characters, a pitch of 2 and 35 pixels, the third ends at 24 + 10 = 34 and is taken, while
      // the fourth would end at 46.
      if (taken + extent >= pixels) break;
      taken += extent + FPitch;
      at += static_cast<std::size_t>(length);
    }
    return static_cast<Integer>(at);
  }
  // The largest leading piece that fits (widths grow with the piece).
  Integer low = 0;
  Integer high = static_cast<Integer>(text.size());
  while (low < high) {
    // Rounding up is what ends the search: with low 3 and high 4 the middle is 4, whereas rounding
    // down would give 3 again and low would not move. At every step a piece of low units is known
    // to fit and one longer than high is not.
    const Integer middle = (low + high + 1) / 2;
    if (canvas->TextWidth(SafeCopy(text, 1, middle)) <= pixels) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  // A piece never ends inside a surrogate pair.
  if (low > 0 && low < static_cast<Integer>(text.size()) && IsHighSurrogate(text[static_cast<std::size_t>(low - 1)])) {
    // This may leave 0 when the text starts with a pair; WrapLine then takes the whole pair.
    --low;
  }
  return low;
}

// Splits one source line into view line records with 1-based positions. Ten units of which four
// fit per row become {line, 1, 4}, {line, 5, 4} and {line, 9, 2}. written runs on across the calls
// made by Rewrap, so records left from the last wrap are overwritten before new ones are added.
void TssMessageLabel::WrapLine(Integer line, Integer& written) {
  const auto write = [this, &written](const TViewLinesInfo& info) {
    if (written < lstViewLines.Count()) {
      lstViewLines.SetItems(written, info);
    } else {
      lstViewLines.Add(info);
    }
    ++written;
  };
  const String text = FLines->Strings(line);
  if (text.empty()) {
    // An empty line still takes up a row; the loop below would write no record for it.
    write({line, 1, 0});
    return;
  }
  Integer position = 1;
  while (position <= static_cast<Integer>(text.size())) {
    const String rest = text.substr(static_cast<std::size_t>(position - 1));
    Integer count = FitCount(rest, FClipRectWidth);
    // A clip narrower than the next character still takes that character.
    if (count == 0) count = CharLength(rest, 0);
    write({line, position, count});
    // count is at least 1 here, so the loop moves on even in a clip of zero width.
    position += count;
  }
}

void TssMessageLabel::Rewrap() {
  // Without lines the view start is clamped back to 0 and the stale records are dropped; the bars
  // are then brought up to date.
  if (FLines->Count() == 0) {
    lstViewLines.Clear();
    SetViewLineStart(FViewLineStart);
    UpdateVertBar(FViewLineStart);
    UpdateHorzBar(0);
    return;
  }
  // Without wrapping the records are not used: ViewLine and ViewLineCount go straight to FLines.
  if (FWordWrap) {
    Integer written = 0;
    for (Integer line = 0; line < FLines->Count(); ++line) WrapLine(line, written);
    // Cuts off what an earlier, longer wrap left behind: 9 records written over 12 leave the last
    // 3 to be dropped.
    lstViewLines.SetCount(written);
  }
  // Fewer lines than before may end above the view; a disabled or absent bar does not move it.
  SetViewLineStart(FViewLineStart);
  UpdateVertBar(FViewLineStart);
  UpdateHorzBar(0);
  RenderText();
}

void TssMessageLabel::RefreshAll() {
  // Changes made while updates are closed end here; EndUpdate does the work later in one go.
  if (!bCanUpdate) return;
  Rewrap();
  SetMaxWidth(WidestLineWidth());
  RenderText();
}

// Measures the unwrapped source lines, so the cost grows with the whole text and not with the
// visible part.
Integer TssMessageLabel::WidestLineWidth() const {
  Integer widest = 0;
  for (Integer line = 0; line < FLines->Count(); ++line) widest = std::max(widest, TextPixelWidth(FLines->Strings(line)));
  return widest;
}

void TssMessageLabel::SetMaxWidth(Integer w) {
  if (w == FMaxWidth) return;
  FMaxWidth = w;
  // The bitmap stays at least as wide as the clip, because Paint copies a strip of that width out
  // of it.
  bmpBase->SetWidth(std::max(w, FClipRectWidth));
  UpdateHorzBar(FHSPos);
}

// ---- View lines

Integer TssMessageLabel::ViewLineCount() const { return FWordWrap ? lstViewLines.Count() : FLines->Count(); }

// Both layouts meet here: with wrapping, the piece named by the record is cut from its source
// line, otherwise the index is that of the source line. An index out of range ends in
// ListIndexError.
String TssMessageLabel::ViewLine(Integer Index) const {
  if (Index < 0 || Index >= ViewLineCount()) ListIndexError(Index);
  if (!FWordWrap) return FLines->Strings(Index);
  const TViewLinesInfo& info = lstViewLines.Items(Index);
  return SafeCopy(FLines->Strings(info.Line), info.Pos, info.Count);
}

Integer TssMessageLabel::ViewLineLength(Integer index) const { return static_cast<Integer>(ViewLine(index).size()); }

// Replaces the text of one view line within its source line. In a wrapped "abcdef", putting "xy"
// in place of the row at position 4 with count 3 gives "abcxy". Updates stay closed meanwhile, so
// that the change raised by Put does not rewrap and replace the records while they are in use.
void TssMessageLabel::SetViewLine(Integer Index, const String& Value) {
  if (ViewLine(Index) == Value) return;
  BeginUpdate();
  if (FWordWrap) {
    TViewLinesInfo info = lstViewLines.Items(Index);
    String line = FLines->Strings(info.Line);
    SafeDelete(line, info.Pos, info.Count);
    SafeInsert(Value, line, info.Pos);
    FLines->Put(info.Line, line);
    info.Count = static_cast<Integer>(Value.size());
    lstViewLines.SetItems(Index, info);
    EndUpdate();
    return;
  }
  FLines->Put(Index, Value);
  // A line outside the view changes nothing on show, so just the widest width is measured again.
  // Setting the flag directly, instead of calling EndUpdate, avoids the full refresh.
  if (Index < FViewLineStart || Index > FViewLineStart + iViewCount - 1) {
    bCanUpdate = true;
    SetMaxWidth(WidestLineWidth());
    return;
  }
  EndUpdate();
}

// ---- Rendering and painting

void TssMessageLabel::RenderText() {
  // Draws the visible rows over their full width, with the first visible one at y = 0; the
  // horizontal offset is left to Paint.
  TCanvas* canvas = bmpBase->Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(Rect(0, 0, bmpBase->Width(), bmpBase->Height()));
  canvas->SetFont(Font());
  // Inclusive. A start of 3 with 5 visible rows and 6 lines gives 5, so rows 3 to 5 are drawn;
  // with no lines it is -1 and the loop does not run.
  const Integer last = std::min(FViewLineStart + iViewCount - 1, ViewLineCount() - 1);
  for (Integer k = FViewLineStart; k <= last; ++k) {
    const Integer y = (k - FViewLineStart) * RowHeight();
    const String text = ViewLine(k);
    if (FPitch == 0) {
      canvas->TextOut(0, y, text);
      continue;
    }
    Integer x = 0;
    for (std::size_t at = 0; at < text.size();) {
      const auto length = static_cast<std::size_t>(CharLength(text, at));
      const String character = text.substr(at, length);
      canvas->TextOut(x, y, character);
      x += canvas->TextWidth(character) + FPitch;
      at += length;
    }
  }
  // Inverting twice would restore the plain text, so the marking relies on the background and text
  // having just been drawn afresh.
  InvertSelection();
  Invalidate();
}

void TssMessageLabel::InvertSelection() {
  if (FSelStart == FSelEnd || ViewLineCount() == 0) return;
  TPoint first;
  TPoint last;
  OrderedEnds(first, last);
  const Integer firstVisible = FViewLineStart;
  const Integer lastVisible = std::min(FViewLineStart + iViewCount - 1, ViewLineCount() - 1);
  if (last.Y < firstVisible || first.Y > lastVisible) return;
  // An end outside the view is moved to the start of the first or the end of the last visible row,
  // so hidden rows are neither measured nor drawn.
  if (first.Y < firstVisible) first = {0, firstVisible};
  if (last.Y > lastVisible) last = {ViewLineLength(lastVisible), lastVisible};
  TCanvas* canvas = bmpBase->Canvas();
  // In this mode the destination is inverted and the source pixels play no part, so the canvas can
  // be copied onto itself.
  canvas->SetCopyMode(cmDstInvert);
  Integer startX = first.X;
  for (Integer y = first.Y; y <= last.Y; ++y) {
    const String line = ViewLine(y);
    // Empty rows inside the selection have no width to invert and are passed over.
    if (!line.empty() && static_cast<Integer>(line.size()) >= startX) {
      const Integer left = TextPixelWidth(SafeCopy(line, 1, startX));
      const Integer right = y == last.Y ? TextPixelWidth(SafeCopy(line, 1, last.X)) : TextPixelWidth(line);
      const Integer top = (y - FViewLineStart) * RowHeight();
      const TRect area = Rect(left, top, right, top + RowHeight());
      canvas->CopyRect(area, canvas, area);
    }
    // From the second row on, the marking begins at the left edge.
    startX = 0;
  }
  canvas->SetCopyMode(cmSrcCopy);
}

void TssMessageLabel::Paint() {
  // A label being painted is showing, and a showing control has its window.
  HandleNeeded();
  // RenderText leaves its background colour in the bitmap's brush, so a difference shows that the
  // label's colour has changed since and the bitmap is out of date.
  if (bmpBase->Canvas()->Brush()->Color() != Color()) RenderText();
  TCanvas* canvas = Canvas();
  const Integer border = BorderSize();
  const TRect client = ClientRect();
  const TRect clip = FClipRect->Rect();
  // Clip and caret are in client coordinates, while this canvas starts at the outer corner of the
  // border.
  const auto onWindow = [border](TRect r) { return Rect(r.Left + border, r.Top + border, r.Right + border, r.Bottom + border); };
  const TRect clipOnWindow = onWindow(Rect(clip.Left, clip.Top, clip.Left + FClipRectWidth, clip.Top + FClipRectHeight));
  // Horizontal scrolling takes effect here, by choosing which strip of the wide bitmap is copied.
  canvas->CopyRect(clipOnWindow, bmpBase->Canvas(), Rect(FHSPos, 0, FHSPos + FClipRectWidth, FClipRectHeight));
  // The client area around the clip rectangle.
  canvas->Brush()->SetColor(Color());
  // The bands above and below span the full client width and the side ones just the clip's height,
  // so none overlaps another or the text.
  for (const TRect& band : {Rect(0, 0, client.Right, clip.Top), Rect(0, clip.Bottom, client.Right, client.Bottom),
                            Rect(0, clip.Top, clip.Left, clip.Bottom), Rect(clip.Right, clip.Top, client.Right, clip.Bottom)}) {
    if (!band.IsEmpty()) canvas->FillRect(onWindow(band));
  }
  const TCaretState& caret = CaretState();
  // The caret is drawn by inversion, after the text and the bands so that they do not cover it,
  // and only if this window owns it.
  if (caret.Visible() && caret.Owner == HandleValue()) {
    const TRect area = onWindow(Bounds(caret.Position.X, caret.Position.Y, caret.Width, caret.Height));
    canvas->SetCopyMode(cmDstInvert);
    canvas->CopyRect(area, canvas, area);
    canvas->SetCopyMode(cmSrcCopy);
  }
  if (border > 0) {
    TRect edge = Rect(0, 0, Width(), Height());
    // Frame3D shrinks edge by the frame's width, so the second frame lies just inside the first.
    Frame3D(*canvas, edge, clBtnShadow, clBtnHighlight, 1);
    Frame3D(*canvas, edge, cl3DDkShadow, clBtnFace, 1);
  }
  if (HasVertBar()) {
    // The bars lie just outside the client rectangle. NonClientClick rebuilds the same rectangles
    // for hit testing, so both places must change together.
    DrawScrollBar(*canvas, HandleValue(), SB_VERT,
                  onWindow(Rect(client.Right, 0, client.Right + GetWindowMetric(SM_CXVSCROLL), client.Bottom)));
  }
  if (HasHorzBar()) {
    DrawScrollBar(*canvas, HandleValue(), SB_HORZ,
                  onWindow(Rect(0, client.Bottom, client.Right, client.Bottom + GetWindowMetric(SM_CYHSCROLL))));
  }
}

// ---- Clip rectangle and properties

void TssMessageLabel::ClipHeightChanged(Integer Value) {
  FClipRectHeight = Value;
  bmpBase->SetHeight(Value);
  // The row count comes before the bar and the rendering, which use it as page size and as number
  // of rows to draw.
  iViewCount = VisibleLineCount();
  UpdateVertBar(FVSPos);
  RenderText();
}

void TssMessageLabel::ClipWidthChanged(Integer Value) {
  FClipRectWidth = Value;
  UpdateHorzBar(FHSPos);
  // The new width is already stored, so the wrap that EndUpdate brings will use it.
  if (!bCanUpdate) return;
  Rewrap();
  RenderText();
}

// Copies the four edges through the setters, so they are clamped and the label is notified; the
// object passed in is not kept.
void TssMessageLabel::SetClipRect(const TssClipRect* Value) {
  FClipRect->SetTop(Value->Top());
  FClipRect->SetLeft(Value->Left());
  FClipRect->SetBottom(Value->Bottom());
  FClipRect->SetRight(Value->Right());
}

// Copies the strings into the label's own list, so the caller keeps ownership of Value, which must
// not be null.
void TssMessageLabel::SetLines(const TStrings* Value) { FLines->Assign(*Value); }

void TssMessageLabel::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The style is given to a window at creation, so a new one has to be made for the change to
  // show.
  RecreateWnd();
}

void TssMessageLabel::SetScrollBar(TScrollStyle Value) {
  if (Value == FScrollBar) return;
  FScrollBar = Value;
  RecreateWnd();
}

// A negative spacing counts as 0. Row height affects how many rows fit but not where lines break,
// so no rewrap is needed.
void TssMessageLabel::SetLineSpacing(Integer Value) {
  Value = std::max(Value, 0);
  if (Value == FLineSpacing) return;
  FLineSpacing = Value;
  iViewCount = VisibleLineCount();
  UpdateVertBar(FViewLineStart);
  RenderText();
}

void TssMessageLabel::SetPitch(Integer Value) {
  Value = std::max(Value, 0);
  if (Value == FPitch) return;
  FPitch = Value;
  // The pitch is part of the width of a character, so both the line breaks and the widest line
  // change with it.
  Rewrap();
  SetMaxWidth(WidestLineWidth());
  UpdateHorzBar(FHSPos);
  RenderText();
}

void TssMessageLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  // View line numbers mean something else after the switch, so the scroll position and the
  // selection start again from the top.
  SetVertPos(0);
  SetHorzPos(0);
  SetSelectionEnd({0, 0});
  SetSelectionStart(FSelEnd);
  if (FWordWrap) {
    Rewrap();
    return;
  }
  UpdateVertBar(0);
  UpdateHorzBar(0);
  RenderText();
}

void TssMessageLabel::SetCanSelect(bool Value) {
  if (Value == FCanSelect) return;
  FCanSelect = Value;
  FSelectAllItem->SetEnabled(Value);
  if (Value || !bSelecting) return;
  // Collapses a selection on show onto its end, where the caret is, and redraws to remove the
  // marking.
  SetSelectionStart(FSelEnd);
  RenderText();
}

// ---- Scrolling

void TssMessageLabel::SetViewLineStart(Integer Value) {
  // The last page stays full: 20 lines with 6 visible allow a start of at most 14. If the text is
  // shorter than the view, the limit is negative and the result becomes 0.
  Value = std::max(std::min(Value, ViewLineCount() - iViewCount), 0);
  if (Value == FViewLineStart) return;
  FViewLineStart = Value;
  // FViewLineStart is stored before this call, so SetVertPos finds the two equal and does not call
  // back again.
  if (Value != FVSPos) SetVertPos(Value);
  RenderText();
}

void TssMessageLabel::SetVertPos(Integer p) {
  if (HandleAllocated() && HasVertBar()) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(HandleValue(), SB_VERT, info);
    info.fMask = SIF_POS;
    info.nPos = std::clamp(p, info.nMin, info.nMax);
    // The position the bar reports back is kept, not the one asked for, and the view follows it
    // below.
    p = SetScrollInfo(HandleValue(), SB_VERT, info, true);
  }
  FVSPos = p;
  if (p != FViewLineStart) SetViewLineStart(p);
}

void TssMessageLabel::UpdateVertBar(Integer p) {
  if (!HandleAllocated() || !HasVertBar()) return;
  const HWND window = HandleValue();
  // If everything fits, the bar is disabled and its old range stays as it was.
  if (iViewCount >= ViewLineCount()) {
    EnableScrollBar(window, SB_VERT, ESB_DISABLE_BOTH);
    return;
  }
  EnableScrollBar(window, SB_VERT, ESB_ENABLE_BOTH);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  const bool known = GetScrollInfo(window, SB_VERT, info);
  const Integer position = std::clamp(p, 0, ViewLineCount() - 1);
  // The bar is written only if something differs. Its range is line indexes and its page the
  // visible rows: 20 lines and a page of 6 give a maximum of 19 and a furthest position of 19 - 6
  // + 1 = 14, the same limit as in SetViewLineStart.
  if (!known || info.nMin != 0 || info.nMax != ViewLineCount() - 1 || info.nPage != static_cast<Cardinal>(iViewCount) ||
      info.nPos != position) {
    SCROLLINFO next;
    next.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    next.nMax = ViewLineCount() - 1;
    next.nPage = static_cast<Cardinal>(iViewCount);
    next.nPos = position;
    SetScrollInfo(window, SB_VERT, next, true);
  }
  // Reads the position back, since the bar may have limited it to its last page, and moves the
  // view to match.
  info.fMask = SIF_POS;
  GetScrollInfo(window, SB_VERT, info);
  FVSPos = info.nPos;
  SetViewLineStart(FVSPos);
}

// Does not repaint, so WMHScroll renders and ScrollIntoView invalidates afterwards. Without a bar
// the limit is worked out here: text 300 wide in a clip of 90 can go to 209.
void TssMessageLabel::SetHorzPos(Integer p) {
  if (HandleAllocated() && HasHorzBar()) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(HandleValue(), SB_HORZ, info);
    info.fMask = SIF_POS;
    info.nPos = std::clamp(p, info.nMin, info.nMax);
    FHSPos = SetScrollInfo(HandleValue(), SB_HORZ, info, true);
    return;
  }
  FHSPos = std::max(std::min(p, FMaxWidth - FClipRectWidth - 1), 0);
}

void TssMessageLabel::UpdateHorzBar(Integer p) {
  if (!HandleAllocated() || !HasHorzBar()) return;
  const HWND window = HandleValue();
  // Wrapped text fits the clip by construction, so it needs no sideways scrolling whatever the
  // longest source line measures.
  if (bmpBase->Width() <= FClipRectWidth || FWordWrap) {
    EnableScrollBar(window, SB_HORZ, ESB_DISABLE_BOTH);
    SetHorzPos(p);
    return;
  }
  EnableScrollBar(window, SB_HORZ, ESB_ENABLE_BOTH);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  const bool known = GetScrollInfo(window, SB_HORZ, info);
  // Unlike the vertical bar, this one counts in pixels.
  if (!known || info.nMin != 0 || info.nMax != FMaxWidth - 1 || info.nPage != static_cast<Cardinal>(FClipRectWidth) ||
      info.nPos != p) {
    SCROLLINFO next;
    next.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    next.nMax = FMaxWidth - 1;
    next.nPage = static_cast<Cardinal>(FClipRectWidth);
    next.nPos = p;
    SetScrollInfo(window, SB_HORZ, next, true);
  }
  info.fMask = SIF_POS;
  GetScrollInfo(window, SB_HORZ, info);
  FHSPos = info.nPos;
}

void TssMessageLabel::WMVScroll(Word code) {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(HandleValue(), SB_VERT, info);
  const auto page = static_cast<Integer>(info.nPage);
  switch (code) {
    case SB_LINEUP: SetVertPos(FVSPos - 1); break;
    case SB_LINEDOWN: SetVertPos(FVSPos + 1); break;
    case SB_PAGEUP: SetVertPos(FVSPos - page); break;
    case SB_PAGEDOWN: SetVertPos(FVSPos + page); break;
    case SB_THUMBPOSITION:
    // The thumb position is taken from the scroll info because the message itself carries just 16
    // bits of it.
    case SB_THUMBTRACK: SetVertPos(info.nTrackPos); break;
    case SB_TOP: SetVertPos(info.nMin); break;
    case SB_BOTTOM: SetVertPos(info.nMax); break;
    default: break;
  }
  // The caret keeps its place in the text, so its pixel position has to be worked out again after
  // the scroll.
  PlaceCaret(FCaretPosition);
}

void TssMessageLabel::WMHScroll(Word code) {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(HandleValue(), SB_HORZ, info);
  const Integer step = iFontWidth + FPitch;
  const auto page = static_cast<Integer>(info.nPage);
  switch (code) {
    case SB_LINELEFT: SetHorzPos(FHSPos - step); break;
    case SB_LINERIGHT: SetHorzPos(FHSPos + step); break;
    case SB_PAGELEFT: SetHorzPos(FHSPos - page); break;
    case SB_PAGERIGHT: SetHorzPos(FHSPos + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetHorzPos(info.nTrackPos); break;
    case SB_LEFT: SetHorzPos(info.nMin); break;
    case SB_RIGHT: SetHorzPos(info.nMax); break;
    default: break;
  }
  PlaceCaret(FCaretPosition);
  // SetHorzPos changes the offset without drawing, unlike SetVertPos, which renders when the first
  // row changes.
  RenderText();
}

bool TssMessageLabel::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  // The inherited handling goes first and may use up the wheel message. Otherwise the view moves
  // by one line, whatever the size of the delta, and SetViewLineStart stops it at both ends.
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  SetViewLineStart(FViewLineStart + (wheelDelta < 0 ? 1 : -1));
  PlaceCaret(FCaretPosition);
  return true;
}

// ---- Positions, caret and selection

TPoint TssMessageLabel::ClampPos(TPoint pos) const {
  // Needs at least one view line, as the range would otherwise be 0 to -1; callers test for that.
  // The row is settled first because it decides the limit for X, which may equal the length, the
  // place after the last character.
  pos.Y = std::clamp(pos.Y, 0, ViewLineCount() - 1);
  pos.X = std::clamp(pos.X, 0, ViewLineLength(pos.Y));
  return pos;
}

// Also writes the clamped position back into pos, which ScrollIntoView relies on. The pixel is in
// client coordinates and may lie outside the clip: view start 3, row 5, row height 20 and a clip
// top of 5 give y = 45.
TPoint TssMessageLabel::PosToPixel(TPoint& pos) const {
  const TRect clip = FClipRect->Rect();
  if (ViewLineCount() == 0) return clip.TopLeft();
  pos = ClampPos(pos);
  const Integer y = (pos.Y - FViewLineStart) * RowHeight() + clip.Top;
  const Integer x = TextPixelWidth(SafeCopy(ViewLine(pos.Y), 1, pos.X)) + clip.Left - FHSPos;
  return {x, y};
}

TPoint TssMessageLabel::PixelToPos(Integer x, Integer y) const {
  if (ViewLineCount() == 0) return {0, 0};
  const TRect clip = FClipRect->Rect();
  // A point outside the clip is moved to its nearest edge. The max keeps the bounds in order for
  // clamp if bottom lies above top.
  y = std::clamp(y, clip.Top, std::max(clip.Bottom, clip.Top));
  x = std::clamp(x, clip.Left, std::max(clip.Right, clip.Left));
  Integer line = (y - clip.Top) / std::max(RowHeight(), 1) + FViewLineStart;
  line = std::min(line, std::min(ViewLineCount() - 1, FViewLineStart + iViewCount - 1));
  // With no visible row the limit above lies before the first line.
  line = std::clamp(line, 0, ViewLineCount() - 1);
  // Counts the characters that fit left of the point, so a hit in the middle of one gives the
  // position before it: with 10-pixel characters, no pitch, no scroll and a clip left of 5, x = 33
  // gives 2.
  return {FitCount(ViewLine(line), x - clip.Left + FHSPos), line};
}

void TssMessageLabel::PlaceCaret(TPoint pos) {
  FCaretPosition = ViewLineCount() == 0 ? TPoint{0, 0} : ClampPos(pos);
  // PosToPixel writes to its argument, so it gets a copy. FCaretPosition keeps the real text
  // position even while the caret itself is parked out of sight.
  TPoint at = FCaretPosition;
  TPoint pixel = PosToPixel(at);
  const TRect clip = FClipRect->Rect();
  if (!Between(pixel.X, clip.Left, clip.Right)) pixel.X = kOutOfSight;
  if (!Between(pixel.Y, clip.Top, clip.Bottom)) pixel.Y = kOutOfSight;
  SetCaretPos(pixel.X, pixel.Y);
  Invalidate();
}

// Scrolls as little as needed to show pos and tells whether it moved.
bool TssMessageLabel::ScrollIntoView(TPoint pos) {
  const TPoint pixel = PosToPixel(pos);
  bool moved = false;
  if (!FWordWrap) {
    // The pixel already has FHSPos taken off, so it is added again to get a place in the text. For
    // a place 130 pixels in and a clip of 90, the new offset is 40, which puts the caret at the
    // right edge.
    const Integer offset = pixel.X - FClipRect->Left();
    if (offset > FClipRectWidth) {
      SetHorzPos(offset + FHSPos - FClipRectWidth);
      moved = true;
    } else if (offset < 0) {
      SetHorzPos(offset + FHSPos);
      moved = true;
    }
    if (moved) Invalidate();
  }
  if (pos.Y < FViewLineStart) {
    SetVertPos(pos.Y);
    moved = true;
  } else if (pos.Y > FViewLineStart + iViewCount - 1) {
    // Makes the target the last visible row: row 12 with 6 visible rows gives a start of 7.
    SetVertPos(pos.Y + 1 - iViewCount);
    moved = true;
  }
  return moved;
}

// The caret travels with this end of the selection. Nothing is rendered here, so callers redraw
// when the marking has changed.
void TssMessageLabel::SetSelectionEnd(TPoint pos) {
  if (pos == FSelEnd) return;
  FSelEnd = ViewLineCount() == 0 ? TPoint{0, 0} : ClampPos(pos);
  PlaceCaret(FSelEnd);
}

void TssMessageLabel::SetSelectionStart(TPoint pos) {
  if (pos == FSelStart) return;
  FSelStart = ViewLineCount() == 0 ? TPoint{0, 0} : ClampPos(pos);
}

void TssMessageLabel::OrderedEnds(TPoint& first, TPoint& last) const {
  // Ends kept from before the lines changed are brought into the present lines.
  first = ClampPos(FSelStart);
  last = ClampPos(FSelEnd);
  // FSelStart is the fixed end and may lie after FSelEnd when the user selects backwards; callers
  // walk downwards from first to last.
  if (last.Y < first.Y || (last.Y == first.Y && last.X < first.X)) std::swap(first, last);
}

// Joins the selected part of each view line with line breaks, so with word wrap on, the rows of
// one source line are separated too.
String TssMessageLabel::SelText() const {
  if (FSelStart == FSelEnd || ViewLineCount() == 0) return String();
  TPoint first;
  TPoint last;
  OrderedEnds(first, last);
  String text;
  Integer startX = first.X;
  for (Integer y = first.Y; y <= last.Y; ++y) {
    const String line = ViewLine(y);
    if (y == last.Y) {
      // Positions count the units before them while SafeCopy starts at 1: in "abcdef", from 2 to 5
      // copies three units from the third, "cde".
      text += SafeCopy(line, startX + 1, last.X - startX);
    } else {
      text += SafeCopy(line, startX + 1, static_cast<Integer>(line.size())) + u"\r\n";
    }
    startX = 0;
  }
  return text;
}

void TssMessageLabel::CopyToClipboard() {
  clpSelect = Clipboard();
  clpSelect->SetAsText(SelText());
}

// FCanSelect is not tested here; for the menu, SetCanSelect and PopupOpening disable the item
// instead.
void TssMessageLabel::SelectAll() {
  if (ViewLineCount() == 0) return;
  // Tells the next plain key press or click that a marking is on show and has to be removed.
  bSelecting = true;
  SetSelectionStart({0, 0});
  const Integer last = ViewLineCount() - 1;
  const TPoint target{ViewLineLength(last), last};
  ScrollIntoView(target);
  SetSelectionEnd(target);
  RenderText();
}

void TssMessageLabel::PopupOpening() {
  const bool lines = ViewLineCount() > 0;
  FCopyItem->SetEnabled(FCanSelect && !SelText().empty() && lines);
  FSelectAllItem->SetEnabled(lines && FCanSelect);
}

// ---- Input

void TssMessageLabel::WMSetFocus() {
  // The system has one caret for the thread's windows, so it is made on gaining focus and
  // destroyed on WM_KILLFOCUS. It is placed before it is shown.
  CreateCaret(HandleValue(), 2, iFontHeight);
  PlaceCaret(FCaretPosition);
  ShowCaret(HandleValue());
}

void TssMessageLabel::WMContextMenu(TMessage& message) {
  TCustomControl::WndProc(message);
  // The inherited handling goes first, and the label's own menu opens only if that left the
  // message unanswered.
  if (message.Result != 0 || FPopupMenu == nullptr) return;
  FPopupMenu->Popup(LoSmallInt(message.LParam), HiSmallInt(message.LParam));
  message.Result = 1;
}

void TssMessageLabel::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
      // A menu shortcut such as Ctrl+C is used up here and does not reach KeyDown.
      if (FPopupMenu != nullptr &&
          FPopupMenu->IsShortCut(ShortCut(static_cast<Word>(message.WParam), KeyboardStateToShiftState()))) {
        return;
      }
      break;
    case WM_SETFONT:
      TCustomControl::WndProc(message);
      ReadFontMetrics();
      RenderText();
      return;
    case WM_SETFOCUS:
      TCustomControl::WndProc(message);
      WMSetFocus();
      return;
    case WM_KILLFOCUS:
      TCustomControl::WndProc(message);
      DestroyCaret();
      return;
    case WM_VSCROLL: WMVScroll(LoWord(message.WParam)); return;
    case WM_HSCROLL: WMHScroll(LoWord(message.WParam)); return;
    // Claims the arrow keys, whose codes run without a gap from VK_LEFT to VK_DOWN, so that they
    // reach KeyDown instead of moving the focus to another control.
    case CM_WANTSPECIALKEY: message.Result = Between(static_cast<Integer>(message.WParam), VK_LEFT, VK_DOWN) ? 1 : 0; return;
    case WM_NCLBUTTONDOWN: NonClientClick({LoSmallInt(message.LParam), HiSmallInt(message.LParam)}); return;
    case WM_CONTEXTMENU: WMContextMenu(message); return;
    case WM_RBUTTONUP: {
      TCustomControl::WndProc(message);
      // The point counts from the outer corner, and ClientToScreen expects a client point, so the
      // border is taken off first.
      const TPoint screen = ClientToScreen({LoSmallInt(message.LParam) - BorderSize(), HiSmallInt(message.LParam) - BorderSize()});
      Perform(WM_CONTEXTMENU, HandleValue(), MakeLParam(screen.X, screen.Y));
      return;
    }
    default: break;
  }
  TCustomControl::WndProc(message);
}

// A press on the border or a scroll bar (point in the control's own coordinates).
void TssMessageLabel::NonClientClick(TPoint point) {
  const Integer border = BorderSize();
  const TRect client = ClientRect();
  const TPoint at{point.X - border, point.Y - border};
  const TRect vertical = Rect(client.Right, 0, client.Right + GetWindowMetric(SM_CXVSCROLL), client.Bottom);
  const TRect horizontal = Rect(0, client.Bottom, client.Right, client.Bottom + GetWindowMetric(SM_CYHSCROLL));
  // A disabled bar is passed over, so a press on it does not scroll but still gives the label the
  // focus below.
  if (HasVertBar() && PtInRect(vertical, at) && IsScrollBarEnabled(HandleValue(), SB_VERT)) {
    WMVScroll(ScrollBarHitCode(HandleValue(), SB_VERT, vertical, at));
  } else if (HasHorzBar() && PtInRect(horizontal, at) && IsScrollBarEnabled(HandleValue(), SB_HORZ)) {
    WMHScroll(ScrollBarHitCode(HandleValue(), SB_HORZ, horizontal, at));
  }
  if (!ComponentState().Contains(csDesigning) && !Focused()) SetFocus();
}

void TssMessageLabel::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (ViewLineCount() == 0) return;
  // Drops the mouse button states from the set, which would otherwise spoil the comparisons below.
  const TShiftState modifiers = shift * TShiftState{ssShift, ssCtrl, ssAlt};
  const TPoint caret = FCaretPosition;
  TPoint target = caret;
  // The table of keys; false for another key.
  const auto tableKey = [&]() {
    // Works out the target from the caret at entry. Up and down keep X even if the new row is
    // shorter; it is clamped later, when the position is used.
    switch (key) {
      case VK_PRIOR:
        target.Y = std::max(caret.Y - iViewCount, 0);
        // Scrolls by as many rows as the caret really moves: from row 17 of 20, with 6 visible,
        // the target is 19 and the view moves by 2.
        SetVertPos(FVSPos + target.Y - caret.Y);
        return true;
      case VK_NEXT:
        target.Y = std::min(caret.Y + iViewCount, ViewLineCount() - 1);
        SetVertPos(FVSPos + target.Y - caret.Y);
        return true;
      case VK_END: target.X = ViewLineLength(caret.Y); return true;
      case VK_HOME: target.X = 0; return true;
      case VK_LEFT: target.X = PreviousCharPos(ViewLine(caret.Y), caret.X); return true;
      case VK_RIGHT: target.X = NextCharPos(ViewLine(caret.Y), caret.X); return true;
      case VK_UP: target.Y = std::max(caret.Y - 1, 0); return true;
      case VK_DOWN: target.Y = std::min(caret.Y + 1, ViewLineCount() - 1); return true;
      default: return false;
    }
  };
  const bool wasSelecting = bSelecting;
  if (modifiers.Empty() || modifiers == TShiftState{ssCtrl}) {
    if (modifiers.Empty()) {
      if (tableKey()) bSelecting = false;
    } else if (key == VK_END) {
      target = {ViewLineLength(ViewLineCount() - 1), ViewLineCount() - 1};
      bSelecting = false;
    } else if (key == VK_HOME) {
      target = {0, 0};
      bSelecting = false;
    } else {
      // Other Ctrl combinations leave the caret and the selection alone.
      return;
    }
    ScrollIntoView(target);
    SetSelectionEnd(target);
    // Set after the end and from it, so the start gets the clamped position and the selection is
    // empty.
    SetSelectionStart(FSelEnd);
    if (wasSelecting != bSelecting) RenderText();
    return;
  }
  // With Shift alone the start stays where it is and just the end moves, which extends the
  // selection; other combinations with Shift or Alt do nothing.
  if (modifiers != TShiftState{ssShift} || !FCanSelect) return;
  if (tableKey()) bSelecting = true;
  ScrollIntoView(target);
  SetSelectionEnd(target);
  RenderText();
}

void TssMessageLabel::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  const Integer border = BorderSize();
  if (!PtInRect(ClientRect(), {x - border, y - border})) {
    // Border and bars belong to this control's own area, so a press there arrives as an ordinary
    // mouse message and is passed on in outer coordinates.
    if (button == mbLeft) NonClientClick({x, y});
    return;
  }
  x -= border;
  y -= border;
  TCustomControl::MouseDown(button, shift, x, y);
  if (button == mbLeft) {
    // The start is set first and the end copied from it, which also places the caret; a drag then
    // moves the end away from this point.
    SetSelectionStart(PixelToPos(x, y));
    SetSelectionEnd(FSelStart);
    if (bSelecting) {
      bSelecting = false;
      RenderText();
    }
  }
  if (!Focused()) SetFocus();
}

void TssMessageLabel::MouseMove(TShiftState shift, Integer x, Integer y) {
  x -= BorderSize();
  y -= BorderSize();
  TCustomControl::MouseMove(shift, x, y);
  // Selecting by dragging needs the left button and no other.
  if (shift * TShiftState{ssLeft, ssRight, ssMiddle} != TShiftState{ssLeft}) return;
  if (ViewLineCount() == 0 || !FCanSelect) return;
  const TRect clip = FClipRect->Rect();
  const TPoint caret = FCaretPosition;
  const TPoint hit = PixelToPos(x, y);
  TPoint target;
  // Inside the clip the target follows the pointer. Outside it, each mouse message moves the
  // target one row or one unit on from the caret, and ScrollIntoView pulls the view along.
  if (Between(y, clip.Top, clip.Bottom)) {
    target.Y = hit.Y;
  } else if (y < clip.Top) {
    target.Y = std::max(caret.Y - 1, 0);
  } else {
    target.Y = std::min(caret.Y + 1, ViewLineCount() - 1);
  }
  if (Between(x, clip.Left, clip.Right)) {
    target.X = hit.X;
  } else if (x < clip.Left) {
    target.X = std::max(caret.X - 1, 0);
  } else {
    // The row has to be known by now, since its length limits X.
    target.X = std::min(ViewLineLength(target.Y), caret.X + 1);
  }
  ScrollIntoView(target);
  SetSelectionEnd(target);
  RenderText();
  bSelecting = true;
}

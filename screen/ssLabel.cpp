/*
 * Measures and draws a caption with a character pitch. Painting and auto-sizing share one path,
 * DrawLabelText, where DT_CALCRECT tells a measuring call from a drawing one; DrawTextWithPitch
 * then picks even distribution, own character-by-character lines or the platform's DrawText.
 * Changes of caption, font, pitch, wrapping or auto-size lead to AdjustLabelBounds, which measures
 * and resizes the label. Under SelfPitch the pitch follows from the label's width, so reading
 * Pitch measures the caption afresh.
 */
#include "screen/ssLabel.h"

#include <algorithm>
#include <vector>

#include "foundation/ssOSVer.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/TypInfo.h"

namespace {

// Indexed by the alignment value, so the order must stay left, right, centre.
const Cardinal AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
constexpr Cardinal AnyAlignment = DT_LEFT | DT_RIGHT | DT_CENTER;

const TPublishedProperties<TssAlignmentOptions> registeredOptions(
    {BoolProperty<TssAlignmentOptions>(u"SelfPitch", &TssAlignmentOptions::SelfPitch,
                                       &TssAlignmentOptions::SetSelfPitch)});

const TPublishedProperties<TssLabel> registeredLabel(
    {BoolProperty<TssLabel>(u"OldStyle", &TssLabel::OldStyle, &TssLabel::SetOldStyle),
     IntegerProperty<TssLabel>(u"Pitch", &TssLabel::Pitch, &TssLabel::SetPitch),
     ObjectProperty<TssLabel, TssAlignmentOptions>(u"AlignmentOptions", u"TssAlignmentOptions",
                                                   &TssLabel::AlignmentOptions, &TssLabel::SetAlignmentOptions)});

// The characters of a text one by one, a surrogate pair as one.
std::vector<String> Characters(const String& Text) {
  std::vector<String> result;
  std::vector<Integer> starts = CharacterStarts(Text);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t from = static_cast<std::size_t>(starts[i]);
    const std::size_t to = i + 1 < starts.size() ? static_cast<std::size_t>(starts[i + 1]) : Text.size();
    result.push_back(Text.substr(from, to - from));
  }
  return result;
}

Integer CharacterCount(const String& Text) { return static_cast<Integer>(CharacterStarts(Text).size()); }

TSize Extent(HDC DC, const String& Text) {
  TSize size;
  GetTextExtentPoint32(DC, Text, size);
  return size;
}

// A device context of its own for measuring with the label's font, so that measuring never
// disturbs the canvas that is drawing.
class TMeasureDC {
 public:
  explicit TMeasureDC(const TFont& Font) : FSurface(CreateImageSurface(1, 1)), FDC(FSurface.get()) {
    SelectObject(&FDC, Font.Handle());
  }
  HDC Handle() { return &FDC; }

 private:
  // Declared before FDC, which is built on it, so that it is made first and destroyed last.
  TSurfacePtr FSurface;
  TDeviceContext FDC;
};

// CR LF and LF become CR.
String CrOnly(String Text) {
  String result;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // The CR of a CR LF pair is skipped and the LF then yields the single CR; a lone CR stays.
    if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    result += Text[i] == u'\n' ? u'\r' : Text[i];
  }
  return result;
}

}  // namespace

// ---- TssAlignmentOptions

TssAlignmentOptions::TssAlignmentOptions(TComponent* AOwner) : FOwner(AOwner) {}

void TssAlignmentOptions::Assign(const TPersistent* Source) {
  if (const auto* options = dynamic_cast<const TssAlignmentOptions*>(Source)) {
    SetSelfPitch(options->SelfPitch());
    return;
  }
  TPersistent::Assign(Source);
}

void TssAlignmentOptions::SetSelfPitch(bool Value) {
  if (Value == FSelfPitch) return;
  FSelfPitch = Value;
  auto* label = dynamic_cast<TssLabel*>(FOwner);
  // SetPitch brings the repaint and the new bounds. Switching SelfPitch off leaves FPitch at the
  // last computed value.
  if (Value && label != nullptr) label->SetPitch(label->SelfPitchValue());
}

// ---- TssLabel

TssLabel::TssLabel(TComponent* AOwner)
    : TLabel(AOwner), FAlignmentOptions(std::make_unique<TssAlignmentOptions>(this)) {
  FisAboveXP = TssOSVer().isAboveWinXP();
}

TssLabel::~TssLabel() = default;

Integer TssLabel::SelfPitchValue() const {
  const Integer N = CharacterCount(Caption());
  if (N < 2) return 0;
  TMeasureDC dc(*Font());
  SetTextCharacterExtra(dc.Handle(), 0);
  // Whole pixels per gap, rounded down: a label 100 wide with 4 characters taking 60 gives 40 / 3
  // = 13, and 1 pixel is left over for DrawEvenly.
  return std::max(0, (Width() - Extent(dc.Handle(), Caption()).cx) / (N - 1));
}

Integer TssLabel::Pitch() const {
  if (FAlignmentOptions->SelfPitch()) FPitch = SelfPitchValue();
  return FPitch;
}

void TssLabel::SetPitch(Integer Value) {
  FPitch = Value;
  Invalidate();
  AdjustLabelBounds();
}

void TssLabel::SetOldStyle(bool Value) {
  FOldStyle = Value;
  Invalidate();
}

void TssLabel::SetWordWrap(bool Value) {
  if (Value == WordWrap()) return;
  TLabel::SetWordWrap(Value);
  AdjustLabelBounds();
  Invalidate();
}

void TssLabel::SetAutoSize(bool Value) {
  TLabel::SetAutoSize(Value);
  AdjustLabelBounds();
}

void TssLabel::Loaded() {
  TLabel::Loaded();
  // AdjustLabelBounds does nothing while csLoading is set, so the size is brought up to date here,
  // once the base has ended loading.
  AdjustLabelBounds();
}

void TssLabel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      Invalidate();
      AdjustLabelBounds();
      return;
    case CM_FONTCHANGED:
      TLabel::WndProc(Message);
      AdjustLabelBounds();
      return;
    default: TLabel::WndProc(Message);
  }
}

Cardinal TssLabel::WordWrapFlag() const { return WordWrap() ? DT_WORDBREAK : 0; }

void TssLabel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect R = ClientRect();
  if (!Transparent()) {
    canvas.Brush()->SetColor(Color());
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FillRect(R);
  }
  canvas.Brush()->SetStyle(bsClear);
  if (Layout() != tlTop) {
    TRect measured = R;
    DrawLabelText(measured, DT_CALCRECT | DT_EXPANDTABS | WordWrapFlag());
    // With a height of 40 and text 16 high the shift is 24: bottom layout moves the text down by
    // 24, centred layout by 12.
    const Integer shift = Height() - measured.Bottom;
    OffsetRect(R, 0, Layout() == tlBottom ? shift : shift / 2);
  }
  // The pitch also follows the last character. Widening the rectangle by it puts that trailing gap
  // beyond the label's edge, so right-aligned text still ends at the edge.
  if (Pitch() > 0 && Alignment() != taLeftJustify) R.Right += Pitch();
  DrawLabelText(R, WordWrapFlag() | DT_EXPANDTABS | AlignmentFlags[Alignment()]);
}

void TssLabel::DrawLabelText(TRect& R, Cardinal Flags) {
  String text = GetLabelText();
  const bool measuring = (Flags & DT_CALCRECT) != 0;
  // A blank stands in for text with nothing visible, so that an empty label still measures one
  // line high.
  if (measuring && (text.empty() || (ShowAccelChar() && text == u"&"))) text += u" ";
  if (!ShowAccelChar()) Flags |= DT_NOPREFIX;
  TCanvas& canvas = *Canvas();
  canvas.SetFont(Font());
  // Measuring takes a single pass on a disabled label too, as a second pass would start from the
  // rectangle the first had changed.
  if (Enabled() || measuring) {
    DrawTextWithPitch(canvas.Handle(), text, Flags, R);
    return;
  }
  OffsetRect(R, 1, 1);
  canvas.Font()->SetColor(clBtnHighlight);
  DrawTextWithPitch(canvas.Handle(), text, Flags, R);
  OffsetRect(R, -1, -1);
  canvas.Font()->SetColor(clBtnShadow);
  DrawTextWithPitch(canvas.Handle(), text, Flags, R);
}

Integer TssLabel::DrawTextWithPitch(HDC DC, const String& Text, Cardinal Flags, TRect& R) {
  const Integer N = CharacterCount(Text);
  // The measured extent includes the context's extra spacing, so an earlier pitch must be cleared
  // before Extent is called.
  SetTextCharacterExtra(DC, 0);
  const Integer P = Pitch();
  // Pixels left beside the text and its N - 1 gaps: 100 - 13 * 3 - 60 = 1. At 0 or below, a
  // SelfPitch label is drawn in one of the other two ways.
  const Integer Spare = (R.Right - R.Left) - P * (N - 1) - Extent(DC, Text).cx;
  if (FAlignmentOptions->SelfPitch() && Spare > 0) {
    DrawEvenly(DC, Text, Flags, R, Spare);
    return 0;
  }
  if (FisAboveXP && P != 0 && !Caption().empty()) {
    DrawPitchedLines(DC, Flags, R);
    if (AutoSize()) R.Right -= P;
    return 0;
  }
  SetTextCharacterExtra(DC, P);
  const Integer result = DrawText(DC, Text, -1, R, Flags);
  if (AutoSize()) R.Right -= P;
  return result;
}

// Even distribution: the leftover pixels go one each to consecutive characters around the
// middle of the caption. The label keeps its rectangle when measured.
void TssLabel::DrawEvenly(HDC DC, const String& Text, Cardinal Flags, const TRect& R, Integer Spare) {
  if ((Flags & DT_CALCRECT) != 0) return;
  // Each character is placed by itself.
  Flags &= ~AnyAlignment;
  TRect A = R;
  // A measuring call that ends in this method keeps its rectangle, so Paint's shift is then 0 and
  // the layout is applied here. OldStyle leaves the text at the top.
  if (!FOldStyle) {
    const Integer H = Extent(DC, Text).cy;
    if (Layout() == tlCenter) A.Top = A.Top + (A.Bottom - H) / 2;
    if (Layout() == tlBottom) A.Top = A.Bottom - H;
  }
  const std::vector<String> chars = Characters(Text);
  const auto N = static_cast<Integer>(chars.size());
  if (N <= 1) {
    A.Left = (A.Right - A.Left - Extent(DC, Text).cx) / 2;
    DrawText(DC, Text, -1, A, Flags);
    return;
  }
  const Integer P = Pitch();
  const bool evenGaps = (N - 1) % 2 == 0;
  const Integer M = evenGaps ? N - 1 : N;
  Integer E = evenGaps ? Spare : Spare + 1;
  if (E % 2 != 0) ++E;
  // B is the first character, counted from 0, to move one pixel further. With 4 characters and
  // Spare 1, M = 4, E = 2 and B = 2, the middle gap; with 5 characters and Spare 2, B is 2 again
  // and characters 2 and 3 move.
  const Integer B = M / 2 - (E - 2) / 2;
  Integer left = Spare;
  for (Integer i = 0; i < N; ++i) {
    if (i >= B && left > 0) {
      ++A.Left;
      --left;
    }
    const String& ch = chars[static_cast<std::size_t>(i)];
    TRect cell = A;
    DrawText(DC, ch, -1, cell, Flags);
    A.Left += Extent(DC, ch).cx + P;
  }
}

Integer TssLabel::LineStartX(const TRect& R, Integer W) const {
  const Integer P = Pitch();
  // R.Right arrives widened by the pitch. For a label 100 wide, pitch 2 and W 48 it is 102: right
  // alignment starts at 102 - 2 - 48 = 52 and ends at 100, centring starts at (102 - 50) / 2 = 26.
  switch (Alignment()) {
    case taRightJustify: return R.Right - P - W;
    case taCenter: return R.Left + (R.Right - (P + R.Left + W)) / 2;
    default: return R.Left;
  }
}

Integer TssLabel::DrawPitchedLines(HDC DC, Cardinal Flags, TRect& R) {
  TStringList lines;
  BuildWrapLines(lines, R);
  const Integer P = Pitch();
  const Integer lineHeight = Extent(DC, Caption()).cy;
  if ((Flags & DT_CALCRECT) != 0) {
    Integer widest = 0;
    for (Integer i = 0; i < lines.Count(); ++i) {
      const String& line = lines.Strings(i);
      // Counts a pitch after the last character as well, which DrawTextWithPitch takes off when
      // auto-sizing: 3 characters of 30 pixels with pitch 2 measure 36 here and 34 in the end.
      widest = std::max(widest, Extent(DC, line).cx + CharacterCount(line) * P);
    }
    R.Right = widest;
    R.Bottom = lines.Count() * lineHeight;
    return lines.Count() * lineHeight;
  }
  Flags &= ~AnyAlignment;
  Integer Y = R.Top;
  for (Integer i = 0; i < lines.Count(); ++i) {
    const String line = lines.Strings(i);
    const Integer W = Extent(DC, line).cx + P * (CharacterCount(line) - 1);
    Integer X = LineStartX(R, W);
    for (const String& ch : Characters(line)) {
      TRect cell = Rect(X, Y, R.Right, Y + lineHeight);
      DrawText(DC, ch, -1, cell, Flags);
      X += Extent(DC, ch).cx + P;
    }
    Y += lineHeight;
  }
  return lines.Count() * lineHeight;
}

void TssLabel::BuildWrapLines(TStrings& Lines, const TRect& Rect) const {
  Lines.Clear();
  const String text = CrOnly(Caption());
  const Integer P = Pitch();
  const Integer limit = Rect.Right - Rect.Left;
  const Integer firstAdjust = Alignment() == taLeftJustify ? 0 : 1;
  TMeasureDC dc(*Font());
  SetTextCharacterExtra(dc.Handle(), 0);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\r', start);
    if (end == String::npos) end = text.size();
    const String paragraph = text.substr(start, end - start);
    start = end + 1;
    if (paragraph.empty()) continue;
    if (!WordWrap()) {
      Lines.Add(paragraph);
      continue;
    }
    String line;
    Integer total = 0;
    for (const String& ch : Characters(paragraph)) {
      const Integer width = Extent(dc.Handle(), ch).cx + P;
      // With a limit of 50, left alignment, characters of 10 and pitch 2, each counts 12: four
      // make 48 and the fifth starts a new line. A character wider than the limit still gets a
      // line.
      if (!line.empty() && total + width <= limit) {
        line += ch;
        total += width;
        continue;
      }
      if (!line.empty()) Lines.Add(line);
      line = ch;
      total = width - firstAdjust;
    }
    Lines.Add(line);
  }
}

void TssLabel::BuildLines(TStrings& Lines) const {
  Lines.Clear();
  const String text = CrOnly(Caption());
  std::size_t start = 0;
  for (std::size_t end = text.find(u'\r'); end != String::npos; end = text.find(u'\r', start)) {
    Lines.Add(text.substr(start, end - start));
    start = end + 1;
  }
  // After a final break start equals the text's length and substr gives an empty last line.
  Lines.Add(text.substr(start));
}

void TssLabel::AdjustLabelBounds() {
  if (ComponentState().Contains(csLoading) || !AutoSize()) return;
  TRect R = ClientRect();
  DrawLabelText(R, DT_CALCRECT | DT_EXPANDTABS | WordWrapFlag());
  Integer X = Left();
  // Keeps the right edge in place: Left 100 and Width 80 with a measured width of 60 move the left
  // edge to 120.
  if (Alignment() == taRightJustify) X += Width() - R.Right;
  SetBounds(X, Top(), R.Right, R.Bottom);
}

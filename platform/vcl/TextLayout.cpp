/*
 * Measures and draws UTF-16 text on a device context through Pango, behind calls such as DrawText,
 * TextOut and ExtTextOut. DrawText strips prefixes, splits and wraps the text into lines, shortens
 * them if asked, then measures or places each one. LineGeometry cuts a line at tabs and gives a
 * pixel position per character; wrapping, ellipsis, carets and line drawing read these positions,
 * so they agree. Layouts come from a per-thread cache and are shared, so they must only be read.
 * Text indexes count UTF-16 units while Pango's count UTF-8 bytes, and the two must be converted.
 */
#include "platform/vcl/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Raster.h"

using raster::DeviceColor;
using raster::FillRectPath;
using raster::TCairoDraw;

namespace {

HFONT CurrentFont(HDC dc) { return dc->State().Font; }

// Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired
// surrogate is returned as it stands.
char32_t CodePointAt(const String& text, std::size_t index) {
  const char16_t c = text[index];
  if (IsHighSurrogate(c) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[index + 1] - 0xDC00);
  }
  return c;
}

std::size_t Utf8Offset(const String& text, std::size_t index) { return StringToUtf8(text.substr(0, index)).size(); }

// One line of text to draw or measure: the characters, and the access key to underline.
struct TTextLine {
  String Text;
  Integer AccessKey = -1;  // index into Text, -1 for none
};

// What a laid-out text depends on: the font, its underline and strike-out, the access key and
// whether it is drawn smooth.
struct TLayoutKey {
  // Borrowed from the font while looking up; in a kept key it is a copy that the cache frees.
  const PangoFontDescription* Font = nullptr;
  std::string Text;
  Integer AccessKey = -1;
  bool Antialias = true;
  bool Underline = false;
  bool StrikeOut = false;

  // Fonts are compared by content, not by pointer, so a borrowed description finds the entry kept
  // under its copy.
  bool operator==(const TLayoutKey& other) const {
    return Text == other.Text && AccessKey == other.AccessKey && Antialias == other.Antialias &&
           Underline == other.Underline && StrikeOut == other.StrikeOut &&
           pango_font_description_equal(Font, other.Font);
  }
};

struct TLayoutKeyHash {
  std::size_t operator()(const TLayoutKey& key) const {
    std::size_t hash = std::hash<std::string>()(key.Text) ^ (pango_font_description_hash(key.Font) * 31);
    return hash ^ (static_cast<std::size_t>(key.AccessKey + 1) << 3) ^ (key.Antialias ? 1 : 0) ^
           (key.Underline ? 2 : 0) ^ (key.StrikeOut ? 4 : 0);
  }
};

// Shaping is most of the cost of text, and grids and lists measure and draw the same texts
// again on every paint: laid-out texts are kept (a layout is only read once made), and all are
// dropped when there are too many or their texts grow too long together (each key typed into
// a long text lays out the whole of it anew). The contexts the layouts are made in never change.
class TLayoutCache {
 public:
  TLayoutCache() = default;
  TLayoutCache(const TLayoutCache&) = delete;
  TLayoutCache& operator=(const TLayoutCache&) = delete;
  ~TLayoutCache() { Clear(); }

  // A new reference to the layout of key, made by make(key) when it is not kept.
  template <class Make>
  PangoLayout* Layout(TLayoutKey key, Make make) {
    if (auto found = FLayouts.find(key); found != FLayouts.end()) return static_cast<PangoLayout*>(g_object_ref(found->second));
    // Checked before inserting, so a text longer than the limit by itself is still kept, alone,
    // until the next new text clears it.
    if (FLayouts.size() >= MaxLayouts || FBytes + key.Text.size() > MaxTextBytes) Clear();
    FBytes += key.Text.size();
    PangoLayout* layout = make(key);
    // The caller's description need not live longer than this call, so the kept key takes its own
    // copy, after make has used the borrowed one.
    key.Font = pango_font_description_copy(key.Font);
    FLayouts.emplace(std::move(key), layout);
    // The map keeps the first reference and the caller gets a second, so a Clear while the caller
    // still draws does not free the layout.
    return static_cast<PangoLayout*>(g_object_ref(layout));
  }

 private:
  static constexpr std::size_t MaxLayouts = 4096;
  static constexpr std::size_t MaxTextBytes = std::size_t{2} << 20;

  void Clear() {
    for (auto& [key, layout] : FLayouts) {
      pango_font_description_free(const_cast<PangoFontDescription*>(key.Font));
      g_object_unref(layout);
    }
    FLayouts.clear();
    FBytes = 0;
  }

  std::unordered_map<TLayoutKey, PangoLayout*, TLayoutKeyHash> FLayouts;
  std::size_t FBytes = 0;
};

PangoLayout* NewLayout(const TLayoutKey& key, const String& text) {
  PangoLayout* layout = pango_layout_new(TextContext(key.Antialias));
  pango_layout_set_font_description(layout, key.Font);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, key.Text.c_str(), static_cast<int>(key.Text.size()));
  PangoAttrList* attributes = pango_attr_list_new();
  if (key.Underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (key.StrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
  const Integer accessKey = key.AccessKey;
  if (accessKey >= 0) {
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    // A surrogate pair is underlined whole, so the range covers two units there. The indexes Pango
    // takes are bytes: with only "é" before the key, the range starts at 2.
    const std::size_t next = accessKey + (IsHighSurrogate(text[accessKey]) ? 2 : 1);
    underline->start_index = static_cast<guint>(Utf8Offset(text, accessKey));
    underline->end_index = static_cast<guint>(Utf8Offset(text, std::min(next, text.size())));
    pango_attr_list_insert(attributes, underline);
  }
  pango_layout_set_attributes(layout, attributes);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attributes);
  return layout;
}

// The caller unreferences the layout; it must not change it.
PangoLayout* MakeLayout(HDC dc, const String& text, Integer accessKey, bool antialias) {
  // Each thread has its own cache, so lookups need no lock.
  thread_local TLayoutCache cache;
  HFONT font = CurrentFont(dc);
  LOGFONT logFont;
  GetObject(font ? font : GetStockFont(DEFAULT_GUI_FONT), logFont);
  TLayoutKey key;
  key.Font = FontDescription(font);
  key.Text = StringToUtf8(text);
  key.AccessKey = accessKey >= 0 && accessKey < static_cast<Integer>(text.size()) ? accessKey : -1;
  key.Antialias = antialias;
  key.Underline = logFont.lfUnderline != 0;
  key.StrikeOut = logFont.lfStrikeOut != 0;
  return cache.Layout(std::move(key), [&](const TLayoutKey& made) { return NewLayout(made, text); });
}

// The average width is held to at least 1, so the tab stop that LineGeometry divides by is not 0.
Integer TabWidth(HDC dc) { return 8 * std::max(1, FontMetrics(CurrentFont(dc)).tmAveCharWidth); }

// Where each character of a line begins and where the line ends, in pixels from its start,
// with the character extra and, when expanding, tab stops. Characters are those of
// CharacterStarts; the last entry is the line's width.
struct TLineGeometry {
  std::vector<Integer> Starts;     // index of each character in the text
  std::vector<Integer> Positions;  // x of each character, then the width
};

// The x (Pango units) where each character of a laid-out line begins, by character index,
// in one pass over its glyph runs.
std::vector<int> CharacterXs(PangoLayout* layout) {
  const char* utf8 = pango_layout_get_text(layout);
  const std::size_t bytes = std::strlen(utf8);
  // Maps each byte to its character: in "aé" the bytes 61 C3 A9 give 0, 1, 1, and the extra last
  // entry gives the count, 2.
  std::vector<int> charOfByte(bytes + 1, 0);
  int count = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const bool lead = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    charOfByte[i] = lead ? count++ : count - 1;
  }
  charOfByte[bytes] = count;
  std::vector<int> xs(count, 0);
  std::vector<int> widths;
  int runX = 0;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  // Runs come in visual order, so runX adds up from the left, while item->offset tells where the
  // run's characters stand in the text.
  for (GSList* node = line->runs; node != nullptr; node = node->next) {
    auto* run = static_cast<PangoGlyphItem*>(node->data);
    const PangoItem* item = run->item;
    widths.assign(item->num_chars, 0);
    pango_glyph_string_get_logical_widths(run->glyphs, utf8 + item->offset, item->length, item->analysis.level,
                                          widths.data());
    const int runWidth = pango_glyph_string_get_width(run->glyphs);
    const bool rightToLeft = item->analysis.level % 2 != 0;
    const int first = charOfByte[item->offset];
    int advance = 0;
    for (int i = 0; i < item->num_chars && first + i < count; ++i) {
      // In a right-to-left run a character begins at its right edge: three characters 10 wide in a
      // run at 0 get 30, 20, 10.
      xs[first + i] = rightToLeft ? runX + runWidth - advance : runX + advance;
      advance += widths[i];
    }
    runX += runWidth;
  }
  return xs;
}

// Returns one x per entry of starts plus the run's width, so the result is not empty even for an
// empty run.
std::vector<Integer> RunPositions(HDC dc, const String& run, const std::vector<Integer>& starts) {
  std::vector<Integer> positions;
  const Integer extra = dc->State().CharacterExtra;
  // With character extra each character is measured alone, and the extra follows the last one too:
  // widths of 7 and an extra of 2 give 0, 9, 18 and a width of 27.
  if (extra != 0) {
    Integer x = 0;
    for (Integer start : starts) {
      positions.push_back(x);
      x += CharacterWidth(CurrentFont(dc), CodePointAt(run, start)) + extra;
    }
    positions.push_back(x);
    return positions;
  }
  // Measuring asks for the smooth layout without an access key, whatever the drawing will use, so
  // positions do not change with either.
  PangoLayout* layout = MakeLayout(dc, run, -1, true);
  const std::vector<int> xs = CharacterXs(layout);
  for (std::size_t i = 0; i < starts.size(); ++i) positions.push_back(i < xs.size() ? PANGO_PIXELS(xs[i]) : 0);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  positions.push_back(width);
  g_object_unref(layout);
  return positions;
}

// Splits a line at tabs (when expanding) into runs that are laid out on their own.
template <class Visit>
void ForEachRun(const String& text, bool expandTabs, Visit visit) {
  // Makes one visit more than there are tabs, with empty runs where tabs stand at an end or
  // together: "a\tb" gives 0 to 1 and 2 to 3, and an empty text gives one empty run.
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t tab = expandTabs ? text.find(u'\t', begin) : String::npos;
    const std::size_t end = tab == String::npos ? text.size() : tab;
    visit(begin, end, tab != String::npos);
    if (tab == String::npos) return;
    begin = tab + 1;
  }
}

TLineGeometry LineGeometry(HDC dc, const String& text, bool expandTabs) {
  TLineGeometry geometry;
  Integer x = 0;
  ForEachRun(text, expandTabs, [&](std::size_t begin, std::size_t end, bool tabFollows) {
    const String run = text.substr(begin, end - begin);
    const std::vector<Integer> starts = CharacterStarts(run);
    const std::vector<Integer> positions = RunPositions(dc, run, starts);
    for (std::size_t i = 0; i < starts.size(); ++i) {
      geometry.Starts.push_back(static_cast<Integer>(begin) + starts[i]);
      geometry.Positions.push_back(x + positions[i]);
    }
    x += positions.back();
    if (!tabFollows) return;
    // A tab is a character of its own in the result, beginning where the run before it ended.
    // DrawLine counts the same extra entry.
    geometry.Starts.push_back(static_cast<Integer>(end));
    geometry.Positions.push_back(x);
    const Integer stop = TabWidth(dc);
    // Goes to the next stop strictly beyond x: with stops every 48, x = 50 and x = 48 both go to
    // 96.
    x = (x / stop + 1) * stop;
  });
  geometry.Positions.push_back(x);
  return geometry;
}

Integer LineWidth(HDC dc, const String& text, bool expandTabs) { return LineGeometry(dc, text, expandTabs).Positions.back(); }

Integer LineHeight(HDC dc) { return FontMetrics(CurrentFont(dc)).tmHeight; }

void DrawLayoutAt(HDC dc, cairo_t* cr, PangoLayout* layout, Integer x, Integer y) {
  // y is the top of the text, while Pango draws from the baseline.
  cairo_move_to(cr, x, y + FontMetrics(CurrentFont(dc)).tmAscent);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
}

// Draws one run at x (its pixel position); per character when the characters are placed
// one by one (character extra or given advances).
void DrawRun(HDC dc, cairo_t* cr, const String& run, Integer accessKey, Integer x, Integer y,
             const std::vector<Integer>* placed) {
  const bool antialias = FontAntialiased(CurrentFont(dc)) && !dc->Monochrome();
  if (placed == nullptr) {
    PangoLayout* layout = MakeLayout(dc, run, accessKey, antialias);
    DrawLayoutAt(dc, cr, layout, x, y);
    g_object_unref(layout);
    return;
  }
  const std::vector<Integer> starts = CharacterStarts(run);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : run.size();
    const String character = run.substr(starts[i], next - starts[i]);
    PangoLayout* layout = MakeLayout(dc, character, accessKey == starts[i] ? 0 : -1, antialias);
    DrawLayoutAt(dc, cr, layout, x + (*placed)[i], y);
    g_object_unref(layout);
  }
}

void SetTextSource(HDC dc, const TCairoDraw& cr) { cr.SetColor(DeviceColor(dc, dc->State().TextColor)); }

void FillBackground(HDC dc, const TRect& rect, const TRect* clip) {
  if (rect.IsEmpty()) return;
  TCairoDraw cr(dc, clip);
  cr.SetColor(DeviceColor(dc, dc->State().BkColor));
  FillRectPath(*cr, rect);
}

// Draws a line of text at (x, y) with tabs and the character extra; clip in logical units.
void DrawLine(HDC dc, const TTextLine& line, Integer x, Integer y, bool expandTabs, const TRect* clip) {
  const TLineGeometry geometry = LineGeometry(dc, line.Text, expandTabs);
  // The background is filled first, over the full width with tabs, since it would otherwise cover
  // the text.
  if (dc->State().BkMode == OPAQUE) {
    FillBackground(dc, Bounds(x, y, geometry.Positions.back(), LineHeight(dc)), clip);
  }
  TCairoDraw cr(dc, clip);
  SetTextSource(dc, cr);
  std::size_t index = 0;
  // Has to cut the line exactly as LineGeometry did, because index walks through its entries in
  // step.
  ForEachRun(line.Text, expandTabs, [&](std::size_t begin, std::size_t end, bool tabFollows) {
    const String run = line.Text.substr(begin, end - begin);
    const std::vector<Integer> starts = CharacterStarts(run);
    if (!starts.empty()) {
      const Integer runX = geometry.Positions[index];
      std::vector<Integer> placed;
      for (std::size_t i = 0; i < starts.size(); ++i) placed.push_back(geometry.Positions[index + i] - runX);
      // The key is counted from the run's start; a key in another run falls outside and becomes
      // -1.
      const Integer key = line.AccessKey - static_cast<Integer>(begin);
      const bool oneByOne = dc->State().CharacterExtra != 0;
      DrawRun(dc, *cr, run, key >= 0 && key < static_cast<Integer>(run.size()) ? key : -1, x + runX, y,
              oneByOne ? &placed : nullptr);
    }
    index += starts.size() + (tabFollows ? 1 : 0);
  });
}

// ---- DrawText

// Removes the "&" prefixes: "&&" gives "&", "&x" marks x as the access key.
TTextLine StripPrefixes(const String& text, bool underline) {
  TTextLine result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "&" at the very end has nothing to mark and is dropped.
    if (text[i] != u'&' || i + 1 >= text.size()) {
      if (text[i] != u'&') result.Text += text[i];
      continue;
    }
    ++i;
    // The index is that in the stripped text, and a later mark replaces an earlier one: "Save &As"
    // gives "Save As" with key 5.
    if (text[i] != u'&' && underline) result.AccessKey = static_cast<Integer>(result.Text.size());
    result.Text += text[i];
  }
  return result;
}

std::vector<TTextLine> SplitLines(const TTextLine& text, bool singleLine) {
  std::vector<TTextLine> lines;
  // An empty text has no lines, which makes DrawText's height 0.
  if (text.Text.empty()) return lines;
  TTextLine current;
  auto flush = [&] {
    lines.push_back(current);
    current = {};
  };
  const String& s = text.Text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool breakChar = s[i] == u'\r' || s[i] == u'\n';
    if (breakChar && singleLine) continue;
    if (!breakChar) {
      if (static_cast<Integer>(i) == text.AccessKey) current.AccessKey = static_cast<Integer>(current.Text.size());
      current.Text += s[i];
      continue;
    }
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    flush();
  }
  // The last line is added even when empty, so "a\n" gives two lines.
  flush();
  return lines;
}

// Full-width (double-byte in the system code page) characters, between which lines may break.
bool IsWide(char32_t c) {
  // The range from U+FF00 ends at U+FF60 because the half-width katakana forms follow it.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

bool IsBreakSpace(char32_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

TTextLine SubLine(const TTextLine& line, std::size_t begin, std::size_t end) {
  TTextLine part;
  part.Text = line.Text.substr(begin, end - begin);
  if (line.AccessKey >= static_cast<Integer>(begin) && line.AccessKey < static_cast<Integer>(end)) {
    part.AccessKey = line.AccessKey - static_cast<Integer>(begin);
  }
  return part;
}

// Breaks one line into lines no wider than width: after spaces (which are dropped at the
// break) and around full-width characters; a word wider than the line is cut.
std::vector<TTextLine> WrapLine(HDC dc, const TTextLine& line, Integer width, bool expandTabs) {
  const TLineGeometry geometry = LineGeometry(dc, line.Text, expandTabs);
  const std::vector<Integer>& starts = geometry.Starts;
  const std::vector<Integer>& x = geometry.Positions;
  const std::size_t count = starts.size();
  auto charAt = [&](std::size_t k) { return CodePointAt(line.Text, starts[k]); };
  auto breakBefore = [&](std::size_t k) {
    const char32_t before = charAt(k - 1);
    const char32_t here = charAt(k);
    return IsBreakSpace(before) || IsBreakSpace(here) || IsWide(before) || IsWide(here);
  };
  auto textIndex = [&](std::size_t k) { return k < count ? static_cast<std::size_t>(starts[k]) : line.Text.size(); };
  std::vector<TTextLine> lines;
  std::size_t start = 0;
  // Takes in characters while they fit, noting the last place to break. With 10 pixels a character
  // and width 50, "ab cdef" fits five characters, breaks at 3, drops the space and gives "ab" and
  // "cdef".
  while (true) {
    std::size_t fit = start;
    std::size_t lastBreak = start;
    while (fit < count && x[fit + 1] - x[start] <= width) {
      ++fit;
      if (fit < count && breakBefore(fit)) lastBreak = fit;
    }
    // Without a place to break, the word is cut where it stops fitting. At least one character is
    // taken, or a width smaller than a character would loop forever.
    std::size_t cut = fit == count ? count : (lastBreak > start ? lastBreak : std::max(fit, start + 1));
    std::size_t end = cut;
    while (end > start && IsBreakSpace(charAt(end - 1)) && cut < count) --end;
    // An empty line gives one empty part, so blank lines keep their height.
    lines.push_back(SubLine(line, textIndex(start), textIndex(end)));
    if (cut >= count) break;
    start = cut;
    while (start < count && IsBreakSpace(charAt(start))) ++start;
    if (start >= count) break;
  }
  return lines;
}

// Shortens a line with "..." so that it fits the width.
TTextLine EndEllipsis(HDC dc, const TTextLine& line, Integer width, bool expandTabs) {
  const TLineGeometry geometry = LineGeometry(dc, line.Text, expandTabs);
  if (geometry.Positions.back() <= width) return line;
  const String dots = u"...";
  const Integer dotsWidth = LineWidth(dc, dots, false);
  // Positions[keep] is the width of the first keep characters. Ten characters of 10 pixels in
  // width 70 with dots 15 wide keep 5, as 50 + 15 fits and 60 + 15 does not. When even the dots do
  // not fit, the dots alone remain.
  std::size_t keep = geometry.Starts.size();
  while (keep > 0 && geometry.Positions[keep] + dotsWidth > width) --keep;
  const std::size_t end = keep < geometry.Starts.size() ? geometry.Starts[keep] : line.Text.size();
  TTextLine shortened = SubLine(line, 0, end);
  shortened.Text += dots;
  return shortened;
}

}  // namespace

bool TextOut(HDC dc, Integer x, Integer y, const String& text) {
  DrawLine(dc, TTextLine{text, -1}, x, y, false, nullptr);
  return true;
}

bool ExtTextOut(HDC dc, Integer x, Integer y, Cardinal options, const TRect* rect, const String& text,
                const Integer* dx) {
  const TRect* clip = rect && (options & ETO_CLIPPED) ? rect : nullptr;
  if (rect && (options & ETO_OPAQUE)) FillBackground(dc, *rect, clip);
  if (dx == nullptr) {
    const Integer mode = dc->State().BkMode;
    // The rectangle was just filled, so the text's own background box is not drawn over it; the
    // mode is put back afterwards.
    if (rect && (options & ETO_OPAQUE)) dc->State().BkMode = TRANSPARENT;
    DrawLine(dc, TTextLine{text, -1}, x, y, false, clip);
    dc->State().BkMode = mode;
    return true;
  }
  const std::vector<Integer> starts = CharacterStarts(text);
  std::vector<Integer> placed;
  Integer offset = 0;
  // dx must have an entry for each character. Advances 5, 7, 6 place the characters at 0, 5, 12,
  // and their sum 18 is the background's width.
  for (std::size_t i = 0; i < starts.size(); ++i) {
    placed.push_back(offset);
    offset += dx[i];
  }
  if (dc->State().BkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
    FillBackground(dc, Bounds(x, y, offset, LineHeight(dc)), clip);
  }
  TCairoDraw cr(dc, clip);
  SetTextSource(dc, cr);
  DrawRun(dc, *cr, text, -1, x, y, &placed);
  return true;
}

bool GetTextExtentPoint32(HDC dc, const String& text, TSize& size) {
  size = {LineWidth(dc, text, false), LineHeight(dc)};
  return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics) {
  metrics = FontMetrics(CurrentFont(dc));
  return true;
}

Integer DrawText(HDC dc, const String& text, Integer count, TRect& rect, Cardinal format) {
  const String source = count < 0 ? text : text.substr(0, std::min<std::size_t>(count, text.size()));
  const bool singleLine = format & DT_SINGLELINE;
  const bool expandTabs = format & DT_EXPANDTABS;
  const TTextLine stripped = (format & DT_NOPREFIX) ? TTextLine{source, -1}
                                                    : StripPrefixes(source, !(format & DT_HIDEPREFIX));
  std::vector<TTextLine> lines;
  for (const TTextLine& line : SplitLines(stripped, singleLine)) {
    if (!(format & DT_WORDBREAK) || singleLine) {
      lines.push_back(line);
      continue;
    }
    // The width of rect is the wrapping limit even when only measuring, so the caller sets Right
    // before using DT_CALCRECT with DT_WORDBREAK.
    for (TTextLine& part : WrapLine(dc, line, rect.Width(), expandTabs)) lines.push_back(std::move(part));
  }
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    for (TTextLine& line : lines) line = EndEllipsis(dc, line, rect.Width(), expandTabs);
  }
  const Integer lineHeight =
      LineHeight(dc) + ((format & DT_EXTERNALLEADING) ? FontMetrics(CurrentFont(dc)).tmExternalLeading : 0);
  const Integer height = static_cast<Integer>(lines.size()) * lineHeight;
  Integer top = rect.Top;
  if (singleLine && (format & DT_VCENTER)) top = rect.Top + (rect.Height() - height) / 2;
  if (singleLine && (format & DT_BOTTOM)) top = rect.Bottom - height;
  if (format & DT_CALCRECT) {
    Integer widest = 0;
    for (const TTextLine& line : lines) widest = std::max(widest, LineWidth(dc, line.Text, expandTabs));
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + height;
    return height;
  }
  const TRect* clip = (format & DT_NOCLIP) ? nullptr : &rect;
  Integer y = top;
  for (const TTextLine& line : lines) {
    const Integer width = LineWidth(dc, line.Text, expandTabs);
    Integer x = rect.Left;
    if (format & DT_CENTER) x = rect.Left + (rect.Width() - width) / 2;
    if (format & DT_RIGHT) x = rect.Right - width;
    DrawLine(dc, line, x, y, expandTabs, clip);
    y += lineHeight;
  }
  // For centred or bottom-aligned single lines the result runs from rect.Top to the text's lower
  // edge: height 13 in a rect 25 high gives a top offset of 6 and returns 19.
  return (format & (DT_VCENTER | DT_BOTTOM)) && singleLine ? top - rect.Top + height : height;
}

// Gives the UTF-16 index where each character begins: "a", an emoji pair and "b" give 0, 1, 3. A
// lone surrogate counts as a character.
std::vector<Integer> CharacterStarts(const String& text) {
  std::vector<Integer> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    starts.push_back(static_cast<Integer>(i));
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  }
  return starts;
}

std::vector<Integer> CaretPositions(HDC dc, const String& text) {
  const TLineGeometry geometry = LineGeometry(dc, text, false);
  // One entry per UTF-16 unit plus the end, first filled with the line width. Both halves of a
  // pair get the x where the character begins, so a caret does not land inside it: "a", a pair and
  // "b" with widths 7, 14, 7 give 0, 7, 7, 21, 28.
  std::vector<Integer> positions(text.size() + 1, geometry.Positions.back());
  for (std::size_t k = 0; k < geometry.Starts.size(); ++k) {
    const auto start = static_cast<std::size_t>(geometry.Starts[k]);
    const std::size_t next = k + 1 < geometry.Starts.size() ? geometry.Starts[k + 1] : text.size();
    for (std::size_t i = start; i < next; ++i) positions[i] = geometry.Positions[k];
  }
  return positions;
}

/*
 * Turns GDI-style logical fonts into Pango descriptions and answers questions about their size and
 * widths. Creating a font maps its Windows face to an installed family, converts its height to em
 * pixels and builds a description from both. Metrics and character widths are measured later, on
 * first request, through one shared Pango context, and cached in the font. The functions that
 * measure or describe a font take a null handle as the stock font. At the end, fontconfig is asked
 * separately whether an installed font covers Japanese.
 */
#include "platform/vcl/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/rtl/StrUtils.h"

// What an HFONT points to. It owns its Pango description, which the destructor frees, so copying
// is disabled to prevent a double free. The logical font and description are fixed at
// construction, which is why the cached metrics and widths never need to be invalidated.
class TFontResource {
 public:
  explicit TFontResource(const LOGFONT& logFont, bool stock = false);
  ~TFontResource() { pango_font_description_free(FDescription); }
  TFontResource(const TFontResource&) = delete;
  TFontResource& operator=(const TFontResource&) = delete;

  const LOGFONT& Log() const { return FLog; }
  bool Stock() const { return FStock; }
  const std::string& Family() const { return FFamily; }
  const PangoFontDescription* Description() const { return FDescription; }
  const TEXTMETRIC& Metrics();
  Integer Width(char32_t character);

 private:
  LOGFONT FLog;
  bool FStock;
  // Must stay declared before FDescription: members are initialised in declaration order, and the
  // description is built from this family.
  std::string FFamily;
  PangoFontDescription* FDescription;
  bool FHasMetrics = false;
  TEXTMETRIC FMetrics;
  std::unordered_map<char32_t, Integer> FWidths;
};

namespace {

constexpr Integer DefaultEmPixels = 12;
constexpr const char* JapaneseGothic = "IPAGothic";
constexpr const char* JapaneseProportional = "IPAPGothic";

struct TFaceEntry {
  const char16_t* Face;
  const char* Family;
};

// Windows faces onto installed ones; the first family is taken when it is installed.
constexpr TFaceEntry FaceTable[] = {
    {u"ＭＳ ゴシック", "IPAGothic"},
    {u"MS Gothic", "IPAGothic"},
    {u"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u"MS PGothic", "IPAPGothic"},
    {u"MS UI Gothic", "IPAPGothic"},
    {u"メイリオ", "IPAPGothic"},
    {u"Meiryo", "IPAPGothic"},
    {u"Meiryo UI", "IPAPGothic"},
    {u"ＭＳ 明朝", "IPAMincho"},
    {u"MS Mincho", "IPAMincho"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},
    {u"MS PMincho", "IPAPMincho"},
    {u"Tahoma", "DejaVu Sans"},
    {u"Arial", "DejaVu Sans"},
    {u"MS Sans Serif", "DejaVu Sans"},
    {u"Microsoft Sans Serif", "DejaVu Sans"},
    {u"Segoe UI", "DejaVu Sans"},
    {u"Verdana", "DejaVu Sans"},
    {u"System", "DejaVu Sans"},
    {u"Courier", "DejaVu Sans Mono"},
    {u"Courier New", "DejaVu Sans Mono"},
    {u"Consolas", "DejaVu Sans Mono"},
    {u"Times New Roman", "DejaVu Serif"},
};

// One font map serves the whole process, so the family list and the contexts work from the same
// fonts.
PangoFontMap* FontMap() {
  static PangoFontMap* map = pango_cairo_font_map_new();
  return map;
}

PangoContext* MakeContext(bool antialias) {
  PangoContext* context = pango_font_map_create_context(FontMap());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Full hinting fits the glyph outlines to the pixel grid.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  // Whole-pixel advances: what GDI gives and what the width arithmetic of callers assumes.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context, options);
  // The context keeps its own copy of the options, so they can be freed here.
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, 96);
  // Chinese and Japanese share many code points; the language tag steers Pango's choice of font
  // and glyph forms towards the Japanese ones.
  pango_context_set_language(context, pango_language_from_string("ja-jp"));
  pango_context_set_round_glyph_positions(context, TRUE);
  return context;
}

// The list is gathered once, on the first call, so a font installed while the program runs is not
// noticed.
const std::set<std::string>& InstalledFamilies() {
  static const std::set<std::string> families = [] {
    std::set<std::string> names;
    PangoFontFamily** list = nullptr;
    int count = 0;
    pango_font_map_list_families(FontMap(), &list, &count);
    for (int i = 0; i < count; ++i) names.insert(pango_font_family_get_name(list[i]));
    // Only the array belongs to the caller; the families in it belong to the font map.
    g_free(list);
    return names;
  }();
  return families;
}

// The installed family of that name (compared without regard to case), as it is spelt there.
std::optional<std::string> InstalledName(const std::string& family) {
  const String wanted = Utf8ToString(family);
  for (const std::string& name : InstalledFamilies()) {
    if (SameText(Utf8ToString(name), wanted)) return name;
  }
  return std::nullopt;
}

// The low two bits of the pitch byte hold the pitch and the higher bits the font family: 0x31 &
// 0x3 is 1, FIXED_PITCH, and gives the fixed-width face. Default or variable pitch gives the
// proportional one. Whether the face is installed is not checked here.
const char* DefaultFamily(Byte pitch) {
  return (pitch & 0x3) == FIXED_PITCH ? JapaneseGothic : JapaneseProportional;
}

// The caller owns the result and frees it with pango_font_description_free.
PangoFontDescription* Describe(const std::string& family, Integer emPixels, const LOGFONT& logFont) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family.c_str());
  // An absolute size is in device units, so the context's resolution does not scale it: 12 em
  // pixels stay 12 pixels rather than becoming 16 as 12 points at 96 dpi would.
  pango_font_description_set_absolute_size(description, static_cast<double>(emPixels) * PANGO_SCALE);
  const Integer weight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : logFont.lfWeight;
  // Both scales use 400 for normal and 700 for bold, so the number carries over directly; it is
  // clamped to Pango's range, so a weight of 50 becomes 100.
  pango_font_description_set_weight(description, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
  pango_font_description_set_style(description, logFont.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// Ascent plus descent of a face per pixel of em, for cell heights given as positive heights.
double CellPerEm(const std::string& family) {
  static std::map<std::string, double> cache;
  auto found = cache.find(family);
  if (found != cache.end()) return found->second;
  // Measuring at a large size keeps the rounding of hinted metrics small in relation to the ratio.
  // An ascent of 950 and a descent of 250 give 1.2.
  constexpr Integer reference = 1000;
  PangoFontDescription* description = Describe(family, reference, LOGFONT{});
  PangoFontMetrics* metrics = pango_context_get_metrics(TextContext(true), description, nullptr);
  const double cell = static_cast<double>(pango_font_metrics_get_ascent(metrics) +
                                          pango_font_metrics_get_descent(metrics)) /
                      PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  pango_font_description_free(description);
  // A face that reports no height counts as 1.0, so FontEmPixels never divides by zero.
  const double ratio = cell > 0 ? cell / reference : 1.0;
  cache.emplace(family, ratio);
  return ratio;
}

// Rounds to the nearest pixel, halves away from zero: with 1024 units to a pixel, 1536 units
// become 2.
Integer PixelsOf(int pangoUnits) { return static_cast<Integer>(std::lround(static_cast<double>(pangoUnits) / PANGO_SCALE)); }

// Measures with the antialiased context whatever the font's quality, so widths do not depend on
// how the text is drawn. The result is the logical width, the advance of the text rather than its
// inked extent.
Integer LayoutWidth(const PangoFontDescription* description, const std::string& text) {
  PangoLayout* layout = pango_layout_new(TextContext(true));
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

// Encodes one code point in one to four bytes. U+6F22 takes the third branch: 0xE0 | 6, 0x80 |
// 0x3C and 0x80 | 0x22 give E6 BC A2.
std::string Utf8Of(char32_t character) {
  std::string text;
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xC0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    text += static_cast<char>(0xE0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (character >> 18));
    text += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
  return text;
}

}  // namespace

TFontResource::TFontResource(const LOGFONT& logFont, bool stock)
    : FLog(logFont),
      FStock(stock),
      FFamily(MapFontFace(logFont.lfFaceName, logFont.lfCharSet, logFont.lfPitchAndFamily)),
      FDescription(Describe(FFamily, FontEmPixels(logFont), logFont)) {}

// Measures on the first call and returns the stored result afterwards. The reference stays valid
// only as long as the font.
const TEXTMETRIC& TFontResource::Metrics() {
  if (FHasMetrics) return FMetrics;
  PangoFontMetrics* metrics = pango_context_get_metrics(TextContext(true), FDescription, nullptr);
  const Integer ascent = PixelsOf(pango_font_metrics_get_ascent(metrics));
  const Integer descent = PixelsOf(pango_font_metrics_get_descent(metrics));
  const Integer lineHeight = PixelsOf(pango_font_metrics_get_height(metrics));
  pango_font_metrics_unref(metrics);
  FMetrics.tmAscent = ascent;
  FMetrics.tmDescent = descent;
  FMetrics.tmHeight = ascent + descent;
  // The part of the cell beyond the em: an ascent of 14 and a descent of 3 at 15 em pixels leave
  // 2. Both leadings are held at zero or above.
  FMetrics.tmInternalLeading = std::max(0, FMetrics.tmHeight - FontEmPixels(FLog));
  FMetrics.tmExternalLeading = std::max(0, lineHeight - FMetrics.tmHeight);
  const Integer latin = LayoutWidth(FDescription, "abcdefghijklmnopqrstuvwxyz");
  // The average advance of the lowercase Latin letters: a width of 160 gives 6.15, stored as 6.
  FMetrics.tmAveCharWidth = static_cast<Integer>(std::lround(latin / 26.0));
  // The widest of W, M and one full-width kanji (U+6F22 in UTF-8) stands for the maximum; the
  // face's other glyphs are not examined.
  FMetrics.tmMaxCharWidth = std::max({LayoutWidth(FDescription, "W"), LayoutWidth(FDescription, "M"),
                                      LayoutWidth(FDescription, "\xE6\xBC\xA2")});
  FMetrics.tmWeight = FLog.lfWeight == FW_DONTCARE ? FW_NORMAL : FLog.lfWeight;
  FMetrics.tmItalic = FLog.lfItalic;
  FMetrics.tmUnderlined = FLog.lfUnderline;
  FMetrics.tmStruckOut = FLog.lfStrikeOut;
  FMetrics.tmPitchAndFamily = FLog.lfPitchAndFamily;
  FMetrics.tmCharSet = FLog.lfCharSet;
  FHasMetrics = true;
  return FMetrics;
}

// Each character is laid out once per font and then served from the map. It is measured alone, so
// kerning with neighbours is not included.
Integer TFontResource::Width(char32_t character) {
  auto found = FWidths.find(character);
  if (found != FWidths.end()) return found->second;
  const Integer width = LayoutWidth(FDescription, Utf8Of(character));
  FWidths.emplace(character, width);
  return width;
}

// The caller owns the handle and releases it with DeleteObject.
HFONT CreateFontIndirect(const LOGFONT& logFont) { return new TFontResource(logFont); }

// Deleting a stock font succeeds but frees nothing, because GetStockFont keeps handing out the
// same object. For other fonts, pointers obtained from FontDescription become invalid here.
bool DeleteObject(HFONT font) {
  if (font == nullptr) return false;
  if (!font->Stock()) delete font;
  return true;
}

// Gives back the logical font as it was requested, with the original face name and height rather
// than the mapped family. A null handle leaves logFont untouched.
bool GetObject(HFONT font, LOGFONT& logFont) {
  if (font == nullptr) return false;
  logFont = font->Log();
  return true;
}

// The index is ignored: every request returns the same font, made on first use and kept until the
// process ends.
HFONT GetStockFont(Integer) {
  static TFontResource* stock = [] {
    LOGFONT logFont;
    // Negative, so it is taken as the em size itself and needs no cell measurement.
    logFont.lfHeight = -DefaultEmPixels;
    logFont.lfCharSet = SHIFTJIS_CHARSET;
    logFont.lfFaceName = u"ＭＳ Ｐゴシック";
    return new TFontResource(logFont, true);
  }();
  return stock;
}

// A face in the table uses its listed family if installed; another name is looked up as it stands.
// Whatever is not found, and an empty name, falls back by pitch: Courier New without DejaVu Sans
// Mono becomes IPAGothic when the pitch is fixed. The character set plays no part.
std::string MapFontFace(const String& faceName, TFontCharset, Byte pitch) {
  for (const TFaceEntry& entry : FaceTable) {
    if (!SameText(faceName, entry.Face)) continue;
    return InstalledName(entry.Family).value_or(DefaultFamily(pitch));
  }
  const std::string name = StringToUtf8(faceName);
  if (name.empty()) return DefaultFamily(pitch);
  return InstalledName(name).value_or(DefaultFamily(pitch));
}

// Follows the GDI sign rule: a negative height is the em size, a positive one the cell height, and
// zero asks for the default. With a ratio of 1.2, a height of 24 gives 20 em pixels, while -24
// gives 24. A positive height never yields less than 1.
Integer FontEmPixels(const LOGFONT& logFont) {
  if (logFont.lfHeight < 0) return -logFont.lfHeight;
  if (logFont.lfHeight == 0) return DefaultEmPixels;
  const std::string family = MapFontFace(logFont.lfFaceName, logFont.lfCharSet, logFont.lfPitchAndFamily);
  return std::max(1, static_cast<Integer>(std::lround(logFont.lfHeight / CellPerEm(family))));
}

TEXTMETRIC FontMetrics(HFONT font) { return (font ? font : GetStockFont(DEFAULT_GUI_FONT))->Metrics(); }

std::string FontFamily(HFONT font) { return (font ? font : GetStockFont(DEFAULT_GUI_FONT))->Family(); }

// Both contexts are made on the first call and shared from then on, so callers must not release
// them, and a changed setting would affect later measurements too.
PangoContext* TextContext(bool antialias) {
  static PangoContext* smooth = MakeContext(true);
  static PangoContext* sharp = MakeContext(false);
  return antialias ? smooth : sharp;
}

// The description still belongs to the font; the caller must not free it or use it after the font
// is deleted.
const PangoFontDescription* FontDescription(HFONT font) {
  return (font ? font : GetStockFont(DEFAULT_GUI_FONT))->Description();
}

// Only the two qualities named here turn smoothing off; any other value, the default included,
// keeps it on.
bool FontAntialiased(HFONT font) {
  const Byte quality = (font ? font : GetStockFont(DEFAULT_GUI_FONT))->Log().lfQuality;
  return quality != NONANTIALIASED_QUALITY && quality != DRAFT_QUALITY;
}

Integer CharacterWidth(HFONT font, char32_t character) {
  return (font ? font : GetStockFont(DEFAULT_GUI_FONT))->Width(character);
}

// Returns the first family fontconfig lists as covering Japanese, which is not necessarily one
// that MapFontFace would choose, or nothing when there is none.
std::optional<std::string> JapaneseFace() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::optional<std::string> family;
  FcChar8* name = nullptr;
  if (fonts != nullptr && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch) {
    // The name points into the font set, so it is copied before the set is destroyed.
    family = reinterpret_cast<const char*>(name);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return family;
}

std::optional<std::string> MissingJapaneseFaceText() {
  if (JapaneseFace()) return std::nullopt;
  return "No installed font covers Japanese, so its text shows as boxes: install fonts-ipafont-gothic and "
         "fonts-ipafont-mincho (or fonts-noto-cjk)";
}

// Prints nothing when a Japanese font is found. No record is kept, so each call checks again and
// may repeat the message.
void WarnWithoutJapaneseFace() {
  if (const std::optional<std::string> text = MissingJapaneseFaceText()) std::fprintf(stderr, "%s\n", text->c_str());
}

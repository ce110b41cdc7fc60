#pragma once
// Fonts at the level of GDI: the logical font record, font handles, text metrics, and the
// mapping of the Windows face names that the system uses onto installed faces.
//
// The face map: "ＭＳ ゴシック" (and "MS Gothic") → IPAGothic, "ＭＳ Ｐゴシック", "MS PGothic" and
// "MS UI Gothic" → IPAPGothic, "ＭＳ 明朝" → IPAMincho, "ＭＳ Ｐ明朝" → IPAPMincho; the Western
// UI faces (Tahoma, Arial, MS Sans Serif, Segoe UI...) → DejaVu Sans, Courier and Courier New
// → DejaVu Sans Mono, Times New Roman → DejaVu Serif. A name that is itself an installed
// family is kept. Any other face becomes IPAPGothic, or IPAGothic when a fixed pitch is
// asked for, since a Japanese Windows gives its Japanese UI faces in their place. Characters
// that a face lacks fall back to the next installed face that has them.
//
// Sizes: a negative height is the em height in pixels, a positive height the cell height
// (ascent + descent, as near as the face's whole-pixel rounding allows), 0 the default of
// 12 pixels em. Glyph advances are whole pixels, so
// IPAGothic gives a half-width character exactly half the width of a full-width one.

#include <optional>
#include <string>

#include "platform/rtl/Types.h"

using TFontCharset = Byte;

constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset MAC_CHARSET = 77;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset OEM_CHARSET = 255;

constexpr Integer FW_DONTCARE = 0;
constexpr Integer FW_NORMAL = 400;
constexpr Integer FW_BOLD = 700;

constexpr Byte DEFAULT_PITCH = 0;
constexpr Byte FIXED_PITCH = 1;
constexpr Byte VARIABLE_PITCH = 2;

constexpr Byte DEFAULT_QUALITY = 0;
constexpr Byte DRAFT_QUALITY = 1;
constexpr Byte PROOF_QUALITY = 2;
constexpr Byte NONANTIALIASED_QUALITY = 3;
constexpr Byte ANTIALIASED_QUALITY = 4;
constexpr Byte CLEARTYPE_QUALITY = 5;
constexpr Byte CLEARTYPE_NATURAL_QUALITY = 6;

struct LOGFONT {
  Integer lfHeight = 0;
  Integer lfWidth = 0;
  Integer lfEscapement = 0;
  Integer lfOrientation = 0;
  Integer lfWeight = FW_NORMAL;
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  Byte lfCharSet = DEFAULT_CHARSET;
  Byte lfOutPrecision = 0;
  Byte lfClipPrecision = 0;
  Byte lfQuality = DEFAULT_QUALITY;
  Byte lfPitchAndFamily = DEFAULT_PITCH;
  String lfFaceName;

  bool operator==(const LOGFONT&) const = default;
};

struct TEXTMETRIC {
  Integer tmHeight = 0;
  Integer tmAscent = 0;
  Integer tmDescent = 0;
  Integer tmInternalLeading = 0;
  Integer tmExternalLeading = 0;
  Integer tmAveCharWidth = 0;
  Integer tmMaxCharWidth = 0;
  Integer tmWeight = 0;
  Integer tmOverhang = 0;
  Byte tmItalic = 0;
  Byte tmUnderlined = 0;
  Byte tmStruckOut = 0;
  Byte tmPitchAndFamily = 0;
  Byte tmCharSet = 0;
};

// A realised font: the logical record, the face it maps to, and its metrics.
class TFontResource;
using HFONT = TFontResource*;

// A new font handle; the caller frees it with DeleteObject.
HFONT CreateFontIndirect(const LOGFONT& logFont);
// Frees a handle made by CreateFontIndirect; stock fonts are left alone. Returns false for nullptr.
bool DeleteObject(HFONT font);
// Fills the logical record of a handle; false for nullptr.
bool GetObject(HFONT font, LOGFONT& logFont);

enum : Integer { SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17 };
// The stock fonts: SYSTEM_FONT and DEFAULT_GUI_FONT are "ＭＳ Ｐゴシック" at 12 pixels em.
HFONT GetStockFont(Integer object);

// The installed family (UTF-8, for fontconfig) that a face name maps to.
std::string MapFontFace(const String& faceName, TFontCharset charset, Byte pitch);
// The em height in pixels that a logical height gives with the face of the record.
Integer FontEmPixels(const LOGFONT& logFont);
// Metrics of a handle: tmHeight = tmAscent + tmDescent = the line height that text uses.
TEXTMETRIC FontMetrics(HFONT font);
// The installed family (UTF-8) that a handle maps to.
std::string FontFamily(HFONT font);

// For the text routines of the device context: the one Pango context that lays out all
// text (with or without antialiasing; metrics are the same), and a handle's description.
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
PangoContext* TextContext(bool antialias);
const PangoFontDescription* FontDescription(HFONT font);
// Whether text of the handle is drawn with antialiasing (not for NONANTIALIASED_QUALITY).
bool FontAntialiased(HFONT font);
// The advance of one character (a code point) in pixels, cached per handle.
Integer CharacterWidth(HFONT font, char32_t character);

// An installed family (UTF-8) that covers Japanese, as fontconfig answers; none when the
// machine has no such face, and every Japanese character would be a box.
std::optional<std::string> JapaneseFace();
// When there is no such face, the sentence (in letters every face has) that says which
// packages give one; none otherwise.
std::optional<std::string> MissingJapaneseFaceText();
// Says that sentence on the standard error.
void WarnWithoutJapaneseFace();

#pragma once
// Text on a device context: one Pango layout per run of text serves drawing and measuring, so
// what is measured is what is drawn. A character is a code point (a surrogate pair is one);
// characters are placed one by one when the context has a character extra or the caller gives
// the advances.

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/Types.h"

class TDeviceContext;
using HDC = TDeviceContext*;

// DrawText formats.
constexpr Cardinal DT_TOP = 0x00000000;
constexpr Cardinal DT_LEFT = 0x00000000;
constexpr Cardinal DT_CENTER = 0x00000001;
constexpr Cardinal DT_RIGHT = 0x00000002;
constexpr Cardinal DT_VCENTER = 0x00000004;
constexpr Cardinal DT_BOTTOM = 0x00000008;
constexpr Cardinal DT_WORDBREAK = 0x00000010;
constexpr Cardinal DT_SINGLELINE = 0x00000020;
constexpr Cardinal DT_EXPANDTABS = 0x00000040;
constexpr Cardinal DT_TABSTOP = 0x00000080;
constexpr Cardinal DT_NOCLIP = 0x00000100;
constexpr Cardinal DT_EXTERNALLEADING = 0x00000200;
constexpr Cardinal DT_CALCRECT = 0x00000400;
constexpr Cardinal DT_NOPREFIX = 0x00000800;
constexpr Cardinal DT_INTERNAL = 0x00001000;
constexpr Cardinal DT_EDITCONTROL = 0x00002000;
constexpr Cardinal DT_PATH_ELLIPSIS = 0x00004000;
constexpr Cardinal DT_END_ELLIPSIS = 0x00008000;
constexpr Cardinal DT_MODIFYSTRING = 0x00010000;
constexpr Cardinal DT_RTLREADING = 0x00020000;
constexpr Cardinal DT_WORD_ELLIPSIS = 0x00040000;
constexpr Cardinal DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr Cardinal DT_HIDEPREFIX = 0x00100000;
constexpr Cardinal DT_PREFIXONLY = 0x00200000;

// ExtTextOut options.
constexpr Cardinal ETO_OPAQUE = 0x0002;
constexpr Cardinal ETO_CLIPPED = 0x0004;

// Text at (x, y), the top left of its cell, with the background of the background mode.
bool TextOut(HDC dc, Integer x, Integer y, const String& text);
// rect (when given) is clipped to with ETO_CLIPPED and filled with the background colour with
// ETO_OPAQUE; dx, when given, holds the advance of each character (a surrogate pair is one).
bool ExtTextOut(HDC dc, Integer x, Integer y, Cardinal options, const TRect* rect, const String& text,
                const Integer* dx);
bool GetTextExtentPoint32(HDC dc, const String& text, TSize& size);
bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics);
// Windows' DrawText: count -1 takes the whole text. Lines break at CR LF, LF and a lone CR;
// DT_WORDBREAK breaks at spaces and between full-width characters, a word longer than the
// line is cut; DT_SINGLELINE draws one line; "&" marks the next character as the access
// key (underlined, "&&" gives "&") unless DT_NOPREFIX; DT_EXPANDTABS expands tabs to 8
// average character widths; DT_END_ELLIPSIS shortens each line with "..." to fit;
// DT_VCENTER and DT_BOTTOM need DT_SINGLELINE. With DT_CALCRECT nothing is drawn: rect
// becomes the text's extent from its top left (Right grows or shrinks to the widest line
// for several lines; for a single line also). Returns the text's height (for DT_VCENTER
// and DT_BOTTOM, the offset of its bottom from the rectangle's top), 0 on failure.
Integer DrawText(HDC dc, const String& text, Integer count, TRect& rect, Cardinal format);

// The characters of text as drawn one by one: positions (0-based) where each begins, a
// surrogate pair kept together.
std::vector<Integer> CharacterStarts(const String& text);

// Where the caret stands before each UTF-16 unit of a line as TextOut draws it, and after the
// line's end (text.size() + 1 entries, in pixels from the line's start); the second unit of a
// surrogate pair stands with the first. One layout of the whole line gives them all.
std::vector<Integer> CaretPositions(HDC dc, const String& text);

/*
 * Holds the live system colour table and the list of colour names, and turns colour values into
 * plain RGB or into names and back. ColorToRGB sends system colours through GetSysColor at the
 * time of the call, so a SetSysColor shows in later lookups without the stored TColor changing.
 * The name functions search one list from the top and compare colours unresolved, so clBtnFace and
 * a plain colour of the same shade stay different.
 */
#include "platform/vcl/Colors.h"

#include <array>
#include <iterator>

#include "platform/rtl/StrUtils.h"

namespace {

// Windows 7's default ("Windows 7 Basic") scheme; index 25 is unused by the system.
constexpr std::array<TColorRef, SystemColorCount> DefaultSysColors{
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(51, 153, 255),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(67, 78, 84),     // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // unused
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

// The working copy that GetSysColor reads; SetSysColor changes single entries and ResetSysColors
// copies the whole default back.
std::array<TColorRef, SystemColorCount> SysColors = DefaultSysColors;

struct TColorName {
  TColor Color;
  const char16_t* Name;
};

// No two entries share a value, so the order does not affect a lookup. clLtGray and clDkGray are
// not listed: their values come back as clSilver and clGray.
constexpr TColorName ColorNames[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clScrollBar, u"clScrollBar"},
    {clBackground, u"clBackground"},
    {clActiveCaption, u"clActiveCaption"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clMenu, u"clMenu"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clMenuText, u"clMenuText"},
    {clWindowText, u"clWindowText"},
    {clCaptionText, u"clCaptionText"},
    {clActiveBorder, u"clActiveBorder"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clBtnFace, u"clBtnFace"},
    {clBtnShadow, u"clBtnShadow"},
    {clGrayText, u"clGrayText"},
    {clBtnText, u"clBtnText"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clBtnHighlight, u"clBtnHighlight"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clInfoText, u"clInfoText"},
    {clInfoBk, u"clInfoBk"},
    {clHotLight, u"clHotLight"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuBar, u"clMenuBar"},
    {clNone, u"clNone"},
    {clDefault, u"clDefault"},
};

// Accepts 0 to 30, the unused 25 included; outside it, reads give 0 and writes are dropped.
bool ValidIndex(Integer index) { return index >= 0 && index < SystemColorCount; }

}  // namespace

TColorRef GetSysColor(Integer index) { return ValidIndex(index) ? SysColors[index] : 0; }

void SetSysColor(Integer index, TColorRef value) {
  // The top byte is cut off so that an entry stays a plain colour and cannot look like a system
  // colour itself.
  if (ValidIndex(index)) SysColors[index] = value & 0xFFFFFF;
}

void ResetSysColors() { SysColors = DefaultSysColors; }

TColorRef ColorToRGB(TColor color) {
  // Must come before the masking below: clNone, 0x1FFFFFFF, would otherwise become 0xFFFFFF, which
  // is white.
  if (color == clNone || color == clDefault) return 0;
  // The whole top byte must be set. clBtnFace is 0xFF00000F, so the low byte gives index 15 and
  // the default table yields 0xF0F0F0.
  if ((color & clSystemColor) == clSystemColor) return GetSysColor(color & 0xFF);
  return static_cast<TColorRef>(color) & 0xFFFFFF;
}

bool IdentToColor(const String& ident, TColor& color) {
  for (const TColorName& entry : ColorNames) {
    if (!SameText(ident, entry.Name)) continue;
    color = entry.Color;
    return true;
  }
  // For an unknown name the caller's color keeps its former value.
  return false;
}

bool ColorToIdent(TColor color, String& ident) {
  for (const TColorName& entry : ColorNames) {
    if (entry.Color != color) continue;
    ident = entry.Name;
    return true;
  }
  // A plain colour that is not listed, such as 0x123456, has no name; ident is left as it was.
  return false;
}

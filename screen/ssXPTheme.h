#pragma once
// TssXPTheme: the visual-style library "UxTheme.Dll" bound late, so that the screen
// components run where there are no visual styles. Each function looks its entry point up at
// every call (only on Windows XP and later, and only when the library is loaded) and returns
// the fixed fallback of its comment when the entry point is not available.
//
// The library is loaded at the first use and freed when the process ends.

#include <cstdint>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"
#include "platform/win/KnownFolders.h"

using HTHEME = std::uintptr_t;

// The entry points' signatures, as the library exports them.
using TCloseThemeData = HRESULT(HTHEME hTheme);
using TIsAppThemed = bool();
using TIsThemeActive = bool();
using TDrawThemeBackground = HRESULT(HTHEME hTheme, HDC hDC, Integer iPartID, Integer iStateId, const TRect* pRect,
                                     const TRect* pClipRect);
using TGetCurrentThemeName = HRESULT(char16_t* pszThemeFileName, Integer dwMaxNameChars, char16_t* pszColorBuff,
                                     Integer cchMaxColorChars, char16_t* pszSizeBuff, Integer cchMaxSizeChars);
using TGetThemeColor = HRESULT(HTHEME hTheme, Integer iPartId, Integer iStateId, Integer iPropId, TColorRef* pColor);
using TGetThemeEnumValue = HRESULT(HTHEME hTheme, Integer iPartId, Integer iStateId, Integer iPropId, Integer* piVal);
using TGetThemeMetric = HRESULT(HTHEME hTheme, HDC hDC, Integer iPartId, Integer iStateId, Integer iPropId,
                                Integer* piVal);
using TGetWindowTheme = HTHEME(HWND hWnd);
using TSetWindowTheme = HRESULT(HWND hWnd, const char16_t* pszSubAppName, const char16_t* pszSubIdList);
using TOpenThemeData = HTHEME(HWND hWnd, const char16_t* pszClassList);
using TGetThemeAppProperties = Cardinal();
using TSetThemeAppProperties = void(Cardinal dwFlags);

class TssXPTheme : public TObject {
  CLASS_INFO(TssXPTheme, TObject)

 public:
  static HRESULT CloseThemeData(HTHEME hTheme);  // 1
  static bool IsAppThemed();                     // False
  static bool IsThemeActive();                   // False
  static HRESULT DrawThemeBackground(HTHEME hTheme, HDC hDC, Integer iPartID, Integer iStateId, const TRect* pRect,
                                     const TRect* pClipRect);  // 1
  static HRESULT GetCurrentThemeName(char16_t* pszThemeFileName, Integer dwMaxNameChars, char16_t* pszColorBuff,
                                     Integer cchMaxColorChars, char16_t* pszSizeBuff,
                                     Integer cchMaxSizeChars);  // 1
  static HRESULT GetThemeColor(HTHEME hTheme, Integer iPartId, Integer iStateId, Integer iPropId,
                               TColorRef* pColor);  // 1
  static HRESULT GetThemeEnumValue(HTHEME hTheme, Integer iPartId, Integer iStateId, Integer iPropId,
                                   Integer* piVal);  // 1
  static HRESULT GetThemeMetric(HTHEME hTheme, HDC hDC, Integer iPartId, Integer iStateId, Integer iPropId,
                                Integer* piVal);                                                     // 1
  static HTHEME GetWindowTheme(HWND hWnd);                                                           // 0
  static HRESULT SetWindowTheme(HWND hWnd, const char16_t* pszSubAppName, const char16_t* pszSubIdList);  // 1
  static HTHEME OpenThemeData(HWND hWnd, const char16_t* pszClassList);                              // 0
  static Cardinal GetThemeAppProperties();                                                           // 0
  static void SetThemeAppProperties(Cardinal dwFlags);                                               // nothing
};

/*
 * Forwards visual-style calls to entry points that are resolved at run time, so no link to the
 * theme library is needed. Each wrapper goes through GetThemeProc, which checks the Windows
 * version, then takes the one shared module handle and looks the name up. When this yields no
 * entry point, the wrapper returns its fallback and leaves the caller's buffers and out parameters
 * unwritten.
 */
#include "screen/ssXPTheme.h"

#include <string>

#include "foundation/ssOSVer.h"
#include "platform/win/Library.h"

namespace {

// The process's handle of the theme library: loaded at the first use, freed at the end.
class TThemeLibrary {
 public:
  TThemeLibrary() : FHandle(LoadLibrary(u"UxTheme.Dll")) {}
  ~TThemeLibrary() {
    // After a failed load the handle is 0 and there is nothing to free.
    if (FHandle != 0) FreeLibrary(FHandle);
  }
  // A copy would free the same module a second time.
  TThemeLibrary(const TThemeLibrary&) = delete;
  TThemeLibrary& operator=(const TThemeLibrary&) = delete;

  HMODULE Handle() const { return FHandle; }

 private:
  HMODULE FHandle;
};

HMODULE ThemeLibrary() {
  // Built once, even when several threads make the first call together. A failed load is kept too:
  // the handle stays 0 and later calls do not try again.
  static TThemeLibrary library;
  return library.Handle();
}

// The entry point of that name, looked up anew at each call; nullptr before Windows XP or
// without the library.
template <class Function>
Function* GetThemeProc(const std::string& name) {
  // Checked before ThemeLibrary, so a system that fails the test never loads the library.
  if (!TssOSVer().isAboveWinXP()) return nullptr;
  HMODULE library = ThemeLibrary();
  if (library == 0) return nullptr;
  return GetProcAddressAs<Function>(library, name);
}

}  // namespace

HRESULT TssXPTheme::CloseThemeData(HTHEME hTheme) {
  auto* proc = GetThemeProc<TCloseThemeData>("CloseThemeData");
  // The fallback 1 is not negative, so a SUCCEEDED test accepts it; only a comparison with 0 tells
  // that the library did no work. The same holds for the other HRESULT wrappers.
  return proc != nullptr ? proc(hTheme) : 1;
}

bool TssXPTheme::IsAppThemed() {
  auto* proc = GetThemeProc<TIsAppThemed>("IsAppThemed");
  return proc != nullptr && proc();
}

bool TssXPTheme::IsThemeActive() {
  auto* proc = GetThemeProc<TIsThemeActive>("IsThemeActive");
  return proc != nullptr && proc();
}

HRESULT TssXPTheme::DrawThemeBackground(HTHEME hTheme, HDC hDC, Integer iPartID, Integer iStateId,
                                        const TRect* pRect, const TRect* pClipRect) {
  auto* proc = GetThemeProc<TDrawThemeBackground>("DrawThemeBackground");
  return proc != nullptr ? proc(hTheme, hDC, iPartID, iStateId, pRect, pClipRect) : 1;
}

HRESULT TssXPTheme::GetCurrentThemeName(char16_t* pszThemeFileName, Integer dwMaxNameChars, char16_t* pszColorBuff,
                                        Integer cchMaxColorChars, char16_t* pszSizeBuff, Integer cchMaxSizeChars) {
  auto* proc = GetThemeProc<TGetCurrentThemeName>("GetCurrentThemeName");
  // The three name buffers then keep their former contents, so a caller must not read them on the
  // result 1.
  if (proc == nullptr) return 1;
  return proc(pszThemeFileName, dwMaxNameChars, pszColorBuff, cchMaxColorChars, pszSizeBuff, cchMaxSizeChars);
}

HRESULT TssXPTheme::GetThemeColor(HTHEME hTheme, Integer iPartId, Integer iStateId, Integer iPropId,
                                  TColorRef* pColor) {
  auto* proc = GetThemeProc<TGetThemeColor>("GetThemeColor");
  return proc != nullptr ? proc(hTheme, iPartId, iStateId, iPropId, pColor) : 1;
}

HRESULT TssXPTheme::GetThemeEnumValue(HTHEME hTheme, Integer iPartId, Integer iStateId, Integer iPropId,
                                      Integer* piVal) {
  auto* proc = GetThemeProc<TGetThemeEnumValue>("GetThemeEnumValue");
  return proc != nullptr ? proc(hTheme, iPartId, iStateId, iPropId, piVal) : 1;
}

HRESULT TssXPTheme::GetThemeMetric(HTHEME hTheme, HDC hDC, Integer iPartId, Integer iStateId, Integer iPropId,
                                   Integer* piVal) {
  auto* proc = GetThemeProc<TGetThemeMetric>("GetThemeMetric");
  return proc != nullptr ? proc(hTheme, hDC, iPartId, iStateId, iPropId, piVal) : 1;
}

HTHEME TssXPTheme::GetWindowTheme(HWND hWnd) {
  auto* proc = GetThemeProc<TGetWindowTheme>("GetWindowTheme");
  return proc != nullptr ? proc(hWnd) : 0;
}

HRESULT TssXPTheme::SetWindowTheme(HWND hWnd, const char16_t* pszSubAppName, const char16_t* pszSubIdList) {
  auto* proc = GetThemeProc<TSetWindowTheme>("SetWindowTheme");
  return proc != nullptr ? proc(hWnd, pszSubAppName, pszSubIdList) : 1;
}

HTHEME TssXPTheme::OpenThemeData(HWND hWnd, const char16_t* pszClassList) {
  auto* proc = GetThemeProc<TOpenThemeData>("OpenThemeData");
  // The library itself also answers 0 when it has no theme data for the classes, so one test
  // covers both cases.
  return proc != nullptr ? proc(hWnd, pszClassList) : 0;
}

Cardinal TssXPTheme::GetThemeAppProperties() {
  auto* proc = GetThemeProc<TGetThemeAppProperties>("GetThemeAppProperties");
  return proc != nullptr ? proc() : 0;
}

void TssXPTheme::SetThemeAppProperties(Cardinal dwFlags) {
  // Without the entry point the flags are dropped, and the caller is not told.
  if (auto* proc = GetThemeProc<TSetThemeAppProperties>("SetThemeAppProperties")) proc(dwFlags);
}

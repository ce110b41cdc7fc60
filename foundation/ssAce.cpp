/*
 * Grants the access entry on a folder, loading the helper library for just one call. The cases
 * that need no library are settled first. The empty-path test must precede the drive test, which
 * reads the first character as the drive letter.
 */
#include "foundation/ssAce.h"

#include "foundation/ssFileSystem.h"
#include "foundation/ssLoadLib.h"
#include "foundation/ssOSVer.h"
#include "platform/libs/Zel3Acl.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/win/WinError.h"

namespace {

[[noreturn]] void RaiseAce(const String& text) {
  throw ErrAce(text + u" (" + UIntToStr(GetLastError()) + u")");
}

// Frees the library however the call ends.
struct TLibraryGuard {
  HMODULE Module;
  ~TLibraryGuard() { FreeLibrary(Module); }
};

}  // namespace

bool AddAceToFolder(const String& Path) {
  if (!TssOSVer().isWinNT()) return true;
  if (Path.empty()) return false;
  if (!TssFileSystem(Path[0]).IsNTFS()) return true;
  // Cleared so that the code RaiseAce appends is not a leftover from an earlier call.
  SetLastError(ERROR_SUCCESS);
  const HMODULE module = LoadLibraryFromBin(Zel3AclName);
  if (module == 0) RaiseAce(u"Zel3Acl.DLLファイルが存在しないか、もしくは壊れています。");
  const TLibraryGuard guard{module};
  auto* addAce = GetProcAddressAs<TZelAddAce>(module, "ZEL_AddAce");
  if (addAce == nullptr) RaiseAce(u"Zel3Acl.DLL関数の取得に失敗しました。");
  return addAce(StringToAnsi(Path).c_str()) == 0;
}

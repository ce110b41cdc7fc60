#pragma once
// The Windows version, edition and product type of the machine, read once at creation, with
// one yes/no test for each Windows release the suite tells apart. Callers make one, ask one
// test and drop it: nothing is cached beyond the object.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/win/Library.h"
#include "platform/win/SystemInfo.h"

// The Windows extended version record, field for field.
struct TOSVersionInfoExW {
  Cardinal OSVersionInfoSize;
  Cardinal MajorVersion;
  Cardinal MinorVersion;
  Cardinal BuildNumber;
  Cardinal PlatformId;
  char16_t CSDVersion[128];
  Word ServicePackMajor;
  Word ServicePackMinor;
  Word SuiteMASK;
  Byte ProductType;
  Byte Reserved;
};
static_assert(sizeof(TOSVersionInfoExW) == 284);

class TssOSVer : public TObject {
  CLASS_INFO(TssOSVer, TObject)

 public:
  // Reads the basic version record, the extended one (NT family only) and the registry's
  // product type (empty when it cannot be read).
  TssOSVer();

  bool isWinNT() const;
  bool isWin9x() const;
  bool isWin95() const;
  // Also true on ME, whose minor version is above 10 too.
  bool isWin98() const;
  bool isWinME() const;
  bool isOSR2() const;
  bool isWin2000() const;
  bool isWinXP() const;
  bool isWin2003() const;
  bool isWinVista() const;
  bool isWin2008() const;
  bool isWin7() const;
  bool isWin2008R2() const;
  bool isWin8() const;
  bool isWin2012() const;
  bool isWin8_1() const;
  bool isWin2012R2() const;
  // From the product type: "SERVERNT" or "LANMANNT", and "WINNT", letter case ignored. With
  // an empty product type both are False, and so is every release test that needs them.
  bool isNTServer() const;
  bool isNTWorkstation() const;
  // 5.1 and later.
  bool isAboveWinXP() const;
  bool isAboveWinVista() const;
  bool isAboveWin7() const;
  bool isAboveWin8() const;
  bool isAboveWin8_1() const;
  bool isAboveWin10() const;
  bool isWinXPHome() const;
  // Whether the system verifies as the personal suite; raises Exception when the kernel
  // library lacks one of the two entries it needs.
  bool isHomeEdition() const;
  // The program is a 32-bit process: whether it runs under WOW64 on a 64-bit Windows.
  bool is64bitOS() const;

  Integer MajorVersion() const { return GetMajorVersion(); }
  Integer MinorVersion() const { return GetMinorVersion(); }
  Integer BuildNumber() const { return GetBuildNumber(); }
  String CSDVersion() const { return GetCSDVersion(); }
  Integer ServicePackMajor() const { return GetServicePackMajor(); }
  Integer ServicePackMinor() const { return GetServicePackMinor(); }

  Integer GetMajorVersion() const;
  Integer GetMinorVersion() const;
  // The whole 32-bit field.
  Integer GetBuildNumber() const;
  String GetCSDVersion() const;
  // 0 outside the NT family.
  Integer GetServicePackMajor() const;
  Integer GetServicePackMinor() const;

 private:
  bool isNT(Cardinal major, Cardinal minor) const;
  bool isNTWorkstationVersion(Cardinal major, Cardinal minor) const;
  bool isNTServerVersion(Cardinal major, Cardinal minor) const;
  bool isAbove(Cardinal major, Cardinal minor) const;

  OSVERSIONINFOW VerInfo;
  TOSVersionInfoExW VerInfoEx;
  String FProductType;
};

// The entry ProcName of the kernel library this unit holds loaded (while a TssOSVer is being
// made or asks isHomeEdition). Raises Exception "<DllName> ファイルが壊れています。" for a
// missing entry and "<DllName> ファイルがLoad出来ません。" when no library is held.
FARPROC GetRequiredProc(const String& ProcName, const String& DllName);

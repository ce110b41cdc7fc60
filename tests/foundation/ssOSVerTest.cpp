/*
 * Checks what TssOSVer reports for made-up Windows systems. A TWindowsIdentityScope sets the
 * version that the system calls report while it lives, and a TssOSVer built inside that scope is
 * then questioned. The product type comes from the registry of the current prefix instead, so it
 * is written separately. Other tests hide kernel library entries to see which answers fall back to
 * zero or false and which raise an exception.
 */
#include "foundation/ssOSVer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Library.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

using TVersionTest = bool (TssOSVer::*)() const;

// The strings serve only as labels in the compared sets. The edition and 64-bit questions are not
// listed, as they depend on more than version and product type and have tests of their own.
const std::vector<std::pair<std::string, TVersionTest>>& ReleaseTests() {
  static const std::vector<std::pair<std::string, TVersionTest>> tests{
      {"isWinNT", &TssOSVer::isWinNT},
      {"isWin9x", &TssOSVer::isWin9x},
      {"isWin95", &TssOSVer::isWin95},
      {"isWin98", &TssOSVer::isWin98},
      {"isWinME", &TssOSVer::isWinME},
      {"isOSR2", &TssOSVer::isOSR2},
      {"isWin2000", &TssOSVer::isWin2000},
      {"isWinXP", &TssOSVer::isWinXP},
      {"isWin2003", &TssOSVer::isWin2003},
      {"isWinVista", &TssOSVer::isWinVista},
      {"isWin2008", &TssOSVer::isWin2008},
      {"isWin7", &TssOSVer::isWin7},
      {"isWin2008R2", &TssOSVer::isWin2008R2},
      {"isWin8", &TssOSVer::isWin8},
      {"isWin2012", &TssOSVer::isWin2012},
      {"isWin8_1", &TssOSVer::isWin8_1},
      {"isWin2012R2", &TssOSVer::isWin2012R2},
      {"isNTServer", &TssOSVer::isNTServer},
      {"isNTWorkstation", &TssOSVer::isNTWorkstation},
      {"isAboveWinXP", &TssOSVer::isAboveWinXP},
      {"isAboveWinVista", &TssOSVer::isAboveWinVista},
      {"isAboveWin7", &TssOSVer::isAboveWin7},
      {"isAboveWin8", &TssOSVer::isAboveWin8},
      {"isAboveWin8_1", &TssOSVer::isAboveWin8_1},
      {"isAboveWin10", &TssOSVer::isAboveWin10},
  };
  return tests;
}

std::set<std::string> TrueTests(const TssOSVer& osVer) {
  std::set<std::string> names;
  for (const auto& [name, test] : ReleaseTests()) {
    // The parentheses are required, because a call binds more tightly than the member pointer
    // operator.
    if ((osVer.*test)()) names.insert(name);
  }
  return names;
}

class ssOSVerTest : public TPrefixTest {
 protected:
  // Entries marked absent stay so beyond the test that hid them. Resetting here also covers tests
  // that leave early through a fatal failure.
  void TearDown() override { ResetAbsentModules(); }
};

struct TReleaseCase {
  const char* Release;
  Cardinal PlatformId;
  Cardinal Major;
  Cardinal Minor;
  Cardinal Build;
  const char16_t* ProductType;  // nullptr: no registry value
  // The complete set of tests that hold, so an unexpected true fails the case just as a missing
  // one does.
  std::set<std::string> Expected;
};

TEST_F(ssOSVerTest, TellsTheReleasesApart) {
  constexpr Cardinal k9x = VER_PLATFORM_WIN32_WINDOWS;
  constexpr Cardinal kNT = VER_PLATFORM_WIN32_NT;
  // The 95 OSR2 build has the version in its high word; the low word 0x457 is 1111, against 950
  // for the first release. Product types are compared without regard to case, and LanmanNT counts
  // as a server. Without a product type neither the named release nor server or workstation holds,
  // while the isAbove tests still do, as they need only the version. Each of those includes the
  // release it names.
  const TReleaseCase cases[] = {
      {"95", k9x, 4, 0, 950, nullptr, {"isWin9x", "isWin95"}},
      {"95 OSR2", k9x, 4, 0, 0x04000457, nullptr, {"isWin9x", "isWin95", "isOSR2"}},
      {"98", k9x, 4, 10, 1998, nullptr, {"isWin9x", "isWin98"}},
      {"ME", k9x, 4, 90, 3000, nullptr, {"isWin9x", "isWin98", "isWinME"}},
      {"NT 4", kNT, 4, 0, 1381, u"WinNT", {"isWinNT", "isNTWorkstation"}},
      {"2000", kNT, 5, 0, 2195, u"WinNT", {"isWinNT", "isWin2000", "isNTWorkstation"}},
      {"XP", kNT, 5, 1, 2600, u"WinNT", {"isWinNT", "isWinXP", "isNTWorkstation", "isAboveWinXP"}},
      {"2003", kNT, 5, 2, 3790, u"ServerNT", {"isWinNT", "isWin2003", "isNTServer", "isAboveWinXP"}},
      {"Vista", kNT, 6, 0, 6002, u"WinNT",
       {"isWinNT", "isWinVista", "isNTWorkstation", "isAboveWinXP", "isAboveWinVista"}},
      {"2008 controller", kNT, 6, 0, 6002, u"LanmanNT",
       {"isWinNT", "isWin2008", "isNTServer", "isAboveWinXP", "isAboveWinVista"}},
      {"7", kNT, 6, 1, 7601, u"WINNT",
       {"isWinNT", "isWin7", "isNTWorkstation", "isAboveWinXP", "isAboveWinVista", "isAboveWin7"}},
      {"7 without product type", kNT, 6, 1, 7601, nullptr,
       {"isWinNT", "isAboveWinXP", "isAboveWinVista", "isAboveWin7"}},
      {"7 with an empty product type", kNT, 6, 1, 7601, u"",
       {"isWinNT", "isAboveWinXP", "isAboveWinVista", "isAboveWin7"}},
      {"2008 R2", kNT, 6, 1, 7601, u"servernt",
       {"isWinNT", "isWin2008R2", "isNTServer", "isAboveWinXP", "isAboveWinVista", "isAboveWin7"}},
      {"8", kNT, 6, 2, 9200, u"WinNT",
       {"isWinNT", "isWin8", "isNTWorkstation", "isAboveWinXP", "isAboveWinVista", "isAboveWin7",
        "isAboveWin8"}},
      {"2012 R2", kNT, 6, 3, 9600, u"ServerNT",
       {"isWinNT", "isWin2012R2", "isNTServer", "isAboveWinXP", "isAboveWinVista", "isAboveWin7",
        "isAboveWin8", "isAboveWin8_1"}},
      {"10", kNT, 10, 0, 19045, u"WinNT",
       {"isWinNT", "isNTWorkstation", "isAboveWinXP", "isAboveWinVista", "isAboveWin7", "isAboveWin8",
        "isAboveWin8_1", "isAboveWin10"}},
  };
  for (const auto& c : cases) {
    // A new prefix for each case keeps the product type of the case before from leaking into those
    // that have none. It must exist before the value is written.
    TTemporaryPrefix prefix;
    if (c.ProductType != nullptr) WriteProductType(c.ProductType);
    const TWindowsIdentityScope identity(WindowsIdentity(c.PlatformId, c.Major, c.Minor, c.Build));
    EXPECT_EQ(TrueTests(TssOSVer()), c.Expected) << c.Release;
  }
}

TEST_F(ssOSVerTest, ReportsTheVersionRecords) {
  TWindowsVersion xp = WindowsIdentity(VER_PLATFORM_WIN32_NT, 5, 1, 2600);
  xp.CSDVersion = u"Service Pack 3";
  xp.ServicePackMajor = 3;
  xp.ServicePackMinor = 1;
  {
    // The block ends this identity before the 9x one is set up below.
    const TWindowsIdentityScope identity(xp);
    const TssOSVer osVer;
    EXPECT_EQ(osVer.MajorVersion(), 5);
    EXPECT_EQ(osVer.MinorVersion(), 1);
    EXPECT_EQ(osVer.BuildNumber(), 2600);
    EXPECT_EQ(osVer.CSDVersion(), u"Service Pack 3");
    EXPECT_EQ(osVer.ServicePackMajor(), 3);
    EXPECT_EQ(osVer.ServicePackMinor(), 1);
  }
  // The 9x family has no extended record, and its build number keeps the version in its
  // high word.
  TWindowsVersion me = WindowsIdentity(VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0x045A0BB8);
  me.CSDVersion = u" ";
  me.ServicePackMajor = 1;
  const TWindowsIdentityScope identity(me);
  const TssOSVer osVer;
  // The number is passed on whole: the high word 0x045A holds version 4.90 and the low word 0x0BB8
  // is 3000.
  EXPECT_EQ(osVer.BuildNumber(), 0x045A0BB8);
  EXPECT_EQ(osVer.CSDVersion(), u" ");
  EXPECT_EQ(osVer.ServicePackMajor(), 0);
}

TEST_F(ssOSVerTest, ExtendedRecordStaysZeroWithoutTheKernelEntry) {
  TWindowsVersion xp = WindowsIdentity(VER_PLATFORM_WIN32_NT, 5, 1, 2600);
  xp.ServicePackMajor = 3;
  const TWindowsIdentityScope identity(xp);
  // The identity still carries service pack 3, so the zero comes from the missing entry alone.
  // Once the entry is back, a newly built object reads 3 again.
  SetEntryAbsent(u"KERNEL32.DLL", "GetVersionExW", true);
  EXPECT_EQ(TssOSVer().ServicePackMajor(), 0);
  SetEntryAbsent(u"KERNEL32.DLL", "GetVersionExW", false);
  EXPECT_EQ(TssOSVer().ServicePackMajor(), 3);
}

TEST_F(ssOSVerTest, HomeEditionIsThePersonalSuiteFromXPOn) {
  TWindowsVersion home = WindowsIdentity(VER_PLATFORM_WIN32_NT, 5, 1, 2600);
  // Both suite bits are set so that the professional case differs from this one in the personal
  // bit only.
  home.SuiteMask = VER_SUITE_PERSONAL | VER_SUITE_SINGLEUSERTS;
  TWindowsVersion professional = home;
  professional.SuiteMask = VER_SUITE_SINGLEUSERTS;
  TWindowsVersion personal2000 = home;
  // Version 5.0 with the personal bit still set shows that the bit does not count before XP.
  personal2000.MinorVersion = 0;
  WriteProductType(u"WinNT");
  {
    const TWindowsIdentityScope identity(home);
    EXPECT_TRUE(TssOSVer().isHomeEdition());
    EXPECT_TRUE(TssOSVer().isWinXPHome());
  }
  {
    const TWindowsIdentityScope identity(professional);
    EXPECT_FALSE(TssOSVer().isHomeEdition());
    EXPECT_FALSE(TssOSVer().isWinXPHome());
  }
  const TWindowsIdentityScope identity(personal2000);
  EXPECT_FALSE(TssOSVer().isHomeEdition());
}

TEST_F(ssOSVerTest, HomeEditionTestNeedsTheKernelLibrary) {
  // Built while the entry is present; the lookup happens when isHomeEdition is called, so hiding
  // the entry afterwards still takes effect.
  const TssOSVer osVer;
  SetEntryAbsent(u"KERNEL32.DLL", "VerifyVersionInfoW", true);
  try {
    osVer.isHomeEdition();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"KERNEL32.DLL ファイルが壊れています。");
  }
  // A library that lacks the entry is an error, reported as a damaged file, but a library that is
  // absent altogether just gives false.
  SetModuleAbsent(u"KERNEL32.DLL", true);
  EXPECT_FALSE(osVer.isHomeEdition());
}

TEST_F(ssOSVerTest, RequiredProcNeedsTheLibraryHeld) {
  try {
    // The function does not load the library by itself. Nothing has loaded it through this unit
    // here, so the message speaks of a failed load and not of a damaged file.
    GetRequiredProc(u"VerifyVersionInfoW", u"KERNEL32.DLL");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"KERNEL32.DLL ファイルがLoad出来ません。");
  }
}

TEST_F(ssOSVerTest, SixtyFourBitOSIsTheWow64Flag) {
  TWindowsVersion windows = WindowsIdentity(VER_PLATFORM_WIN32_NT, 10, 0, 19045);
  {
    const TWindowsIdentityScope identity(windows);
    EXPECT_TRUE(TssOSVer().is64bitOS());
    // Without this entry the question cannot be asked, and the answer is false even on a 64-bit
    // system.
    SetEntryAbsent(u"KERNEL32.DLL", "IsWow64Process", true);
    EXPECT_FALSE(TssOSVer().is64bitOS());
  }
  // The entry has to be back before the 32-bit case, or the false below would come from its
  // absence and not from the flag.
  ResetAbsentModules();
  windows.Is64Bit = false;
  const TWindowsIdentityScope identity(windows);
  EXPECT_FALSE(TssOSVer().is64bitOS());
}

}  // namespace

/*
 * Checks what the platform's system queries answer, which comes from three places. Input method
 * names come from environment variables, the Windows version and product type from the prefix's
 * registry, and the computer name, memory and processor count from the Linux machine. Most tests
 * write values through Machine and then ask GetWindowsVersion what it makes of them. One test
 * bypasses the registry with a version override, which is state outside the fixture and has to be
 * cleared afterwards.
 */
#include "platform/win/SystemInfo.h"

#include <gtest/gtest.h>

#include "platform/win/Registry.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

constexpr char16_t kCurrentVersion[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion";

class SystemInfoTest : public TPrefixTest {
 protected:
  // The override is set through a free function, so it outlives the test object. Left in place, it
  // would answer for the registry in later tests of the same process.
  void TearDown() override { SetWindowsVersionOverride(std::nullopt); }

  // The machine's identity lies in the native view.
  static std::unique_ptr<TRegistry> Machine(const String& key) {
    // The 64-bit view has to be asked for, because the emulated program counts as a 32-bit one and
    // its plain view of HKLM\Software is a separate, redirected branch.
    auto registry = std::make_unique<TRegistry>(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    // Passing true creates a missing key, so tests can write below keys that a fresh prefix lacks.
    // EXPECT is used since the ASSERT macros cannot return from a function that has a result.
    EXPECT_TRUE(registry->OpenKey(key, true));
    return registry;
  }
};

TEST_F(SystemInfoTest, TheSessionsInputMethodsComeFromItsEnvironment) {
  // Names are merged in the order XMODIFIERS, GTK, Qt, and a repeated one is listed once: three
  // times fcitx gives one entry. The part after "@im=" counts even behind a locale, and the GTK
  // value is split at colons, so the fifth case yields kinput2, ibus, uim, fcitx5. The words none,
  // xim and simple name no input method.
  const struct {
    std::optional<std::string> XModifiers, Gtk, Qt;
    std::vector<String> Names;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, {}},
      {"@im=fcitx", "fcitx", "fcitx", {u"fcitx"}},
      {"@im=ibus", "xim", "ibus", {u"ibus"}},
      {"@im=none", "simple", "", {}},
      {"@locale=ja_JP@im=kinput2", "ibus:uim", "fcitx5", {u"kinput2", u"ibus", u"uim", u"fcitx5"}},
      {std::nullopt, "mozc", std::nullopt, {u"mozc"}},
  };
  for (const auto& c : cases) {
    // One override per pass, with all three variables given, keeps the tester's own session and
    // the previous case out of the result.
    TEnvironmentOverride environment;
    environment.Set("XMODIFIERS", c.XModifiers);
    environment.Set("GTK_IM_MODULE", c.Gtk);
    environment.Set("QT_IM_MODULE", c.Qt);
    EXPECT_EQ(SessionInputMethods(), c.Names) << c.XModifiers.value_or("-") << " " << c.Gtk.value_or("-");
  }
}

TEST_F(SystemInfoTest, AFreshPrefixIsAWindows10WorkstationOf64Bits) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
  EXPECT_TRUE(IsWow64Process());
  OSVERSIONINFOW wrongSize{};
  // The call recognises the structure by its size field, and 100 fits neither the plain nor the
  // extended form, so it has to fail.
  wrongSize.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionEx(&wrongSize));
}

TEST_F(SystemInfoTest, TheVersionComesFromThePrefixsRegistry) {
  // Each temporary registry object dies at the end of its statement, so the key is closed again
  // before the version is read.
  Machine(kCurrentVersion)->WriteString(u"CurrentVersion", u"6.1");
  Machine(kCurrentVersion)->WriteString(u"CurrentBuildNumber", u"7601");
  Machine(kCurrentVersion)->WriteString(u"CSDVersion", u"Service Pack 1");
  Machine(u"System\\CurrentControlSet\\Control\\ProductOptions")->WriteString(u"ProductType", u"ServerNT");
  TWindowsVersion version = GetWindowsVersion();
  EXPECT_EQ(version.MajorVersion, 6u);
  EXPECT_EQ(version.MinorVersion, 1u);
  EXPECT_EQ(version.BuildNumber, 7601u);
  EXPECT_EQ(version.ServicePackMajor, 1);
  EXPECT_EQ(version.ProductType, VER_NT_SERVER);
  // The numbers of Windows 10 and later win over the older dotted text.
  Machine(kCurrentVersion)->WriteInteger(u"CurrentMajorVersionNumber", 10);
  Machine(kCurrentVersion)->WriteInteger(u"CurrentMinorVersionNumber", 0);
  // The dotted text still says 6.1 here, so a 10 can only come from the new integer value.
  EXPECT_EQ(GetWindowsVersion().MajorVersion, 10u);
}

TEST_F(SystemInfoTest, VerifyVersionInfoComparesTheVersionAsOneNumberAndTestsTheSuite) {
  TWindowsVersion home;
  home.MajorVersion = 5;
  home.MinorVersion = 1;
  home.ServicePackMajor = 2;
  home.SuiteMask = VER_SUITE_PERSONAL;
  SetWindowsVersionOverride(home);
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof wanted;
  wanted.wSuiteMask = VER_SUITE_PERSONAL;
  EXPECT_TRUE(VerifyVersionInfo(&wanted, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND)));
  wanted.dwMajorVersion = 5;
  wanted.dwMinorVersion = 0;
  wanted.wServicePackMajor = 3;
  // Each call returns the given mask with one more condition added, which is why the calls are
  // nested.
  const UInt64 atLeast = VerSetConditionMask(
      VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), VER_MINORVERSION,
                          VER_GREATER_EQUAL),
      VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  // The version is 5.1 with service pack 2, the wish 5.0 with service pack 3. The minor number 1 >
  // 0 already decides, so the lower service pack does not matter.
  EXPECT_TRUE(VerifyVersionInfo(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, atLeast));
  wanted.dwMinorVersion = 1;
  // With major and minor equal the service pack decides, and 2 is less than 3.
  EXPECT_FALSE(VerifyVersionInfo(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, atLeast));
}

TEST_F(SystemInfoTest, NamesAndMemoryAreThoseOfTheLinuxMachine) {
  const String computer = GetComputerName();
  // 15 characters is the limit of a NetBIOS name; a longer host name must be cut, lose its domain
  // part and have its ASCII letters in upper case.
  EXPECT_LE(computer.size(), 15u);
  EXPECT_EQ(computer.find(u'.'), String::npos);
  for (char16_t c : computer) EXPECT_FALSE(c >= u'a' && c <= u'z');
  EXPECT_FALSE(GetUserName().empty());
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof ex;
  ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
  EXPECT_GT(ex.ullTotalPhys, 0u);
  EXPECT_LE(ex.ullAvailPhys, ex.ullTotalPhys);
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  // The older structure has 32-bit fields, so a larger amount is capped, not wrapped: 8 GiB reads
  // as 0xFFFFFFFF. Only the total is compared, as the available memory may change between the two
  // calls.
  EXPECT_EQ(status.dwTotalPhys, static_cast<Cardinal>(std::min<UInt64>(ex.ullTotalPhys, 0xFFFFFFFFULL)));
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
}

}  // namespace

namespace {

TEST_F(SystemInfoTest, TheDefaultIdentityFillsOnlyWhatThePrefixLacks) {
  Machine(kCurrentVersion)->WriteString(u"ProductName", u"Windows 8.1 Pro");
  WriteDefaultWindowsIdentity();
  auto registry = Machine(u"\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
  EXPECT_EQ(registry->ReadString(u"ProductType"), u"WinNT");
  // The leading backslash starts the path at the root key; without it the path would be taken
  // below the ProductOptions key that is still open.
  ASSERT_TRUE(registry->OpenKeyReadOnly(u"\\Software\\Microsoft\\Windows NT\\CurrentVersion"));
  EXPECT_EQ(registry->ReadInteger(u"CurrentMajorVersionNumber"), 10);
  EXPECT_EQ(registry->ReadString(u"ProductName"), u"Windows 8.1 Pro");
  EXPECT_EQ(GetWindowsVersion().MajorVersion, 10u);
}

// Wine's prefix names Windows 7 by its dotted version only: no numbers of another release join it.
TEST_F(SystemInfoTest, TheDefaultIdentityKeepsTheReleaseAPrefixNames) {
  Machine(kCurrentVersion)->WriteString(u"CurrentVersion", u"6.1");
  Machine(kCurrentVersion)->WriteString(u"CurrentBuildNumber", u"7601");
  WriteDefaultWindowsIdentity();
  // The integer numbers win over the dotted text, so a default 10 written here would turn this 6.1
  // prefix into Windows 10.
  EXPECT_FALSE(Machine(kCurrentVersion)->ValueExists(u"CurrentMajorVersionNumber"));
  const TWindowsVersion version = GetWindowsVersion();
  EXPECT_EQ(version.MajorVersion, 6u);
  EXPECT_EQ(version.MinorVersion, 1u);
  EXPECT_EQ(version.BuildNumber, 7601u);
}

}  // namespace

/*
 * Checks what TssSystemInfo reports about names, folders, memory, screen, input methods, UAC and
 * group membership. Each test arranges the source of an answer, such as a registry value, an
 * environment variable, a missing system entry or a Windows version, and then calls the getter.
 * Several tests change a source after the object was made and expect the new answer, so those
 * getters must not cache.
 */
#include "foundation/ssSysInf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/ssComFolder.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Environment.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

constexpr char16_t kPolicyKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

class ssSysInfTest : public TPrefixTest {
 protected:
  // These settings belong to the process and not to the fixture, so they would carry over into
  // later tests.
  void TearDown() override {
    ResetEnvironmentVariables();
    ResetAbsentModules();
    FreeCommonFolder();
  }
};

TEST_F(ssSysInfTest, NamesTheUserTheMachineAndTheWindowsFolders) {
  const TssSystemInfo info;
  EXPECT_EQ(info.UserName(), GetUserName());
  EXPECT_FALSE(info.UserName().empty());
  EXPECT_EQ(info.WindowsDir(), u"C:\\windows");
  EXPECT_EQ(info.SystemDir(), u"C:\\windows\\system32");
  // 15 characters is the limit for a NetBIOS computer name.
  EXPECT_LE(info.ComputerName().size(), 15u);
  WriteMachineString(u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName", u"ComputerName",
                     u"OFFICE-PC");
  EXPECT_EQ(info.ComputerName(), u"OFFICE-PC");
  // A name longer than the room the query gives it fails the query.
  WriteMachineString(u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName", u"ComputerName",
                     u"A-NAME-OF-SIXTEEN");
  // The stored name has 17 characters; the result is empty, not a name cut to fit.
  EXPECT_EQ(info.ComputerName(), u"");
}

TEST_F(ssSysInfTest, TempDirIsTempThenTmp) {
  const TssSystemInfo info;
  SetEnvironmentVariable(u"TEMP", String(u"C:\\Temp1"));
  SetEnvironmentVariable(u"TMP", String(u"C:\\Temp2"));
  EXPECT_EQ(info.TempDir(), u"C:\\Temp1");
  // An empty optional removes the variable, whereas a string sets it.
  SetEnvironmentVariable(u"TEMP", std::nullopt);
  EXPECT_EQ(info.TempDir(), u"C:\\Temp2");
}

TEST_F(ssSysInfTest, TempDirFallsBackToTheSuitesTemporaryFolderAndMakesIt) {
  WriteLinuxFile(OnC("ZEL/ZEL3FLDR.DLL"), "");
  // Drops a folder object made before the DLL was put there, so that the next CommonFolder call
  // looks again.
  FreeCommonFolder();
  SetEnvironmentVariable(u"TEMP", std::nullopt);
  SetEnvironmentVariable(u"TMP", std::nullopt);
  const String folder = CommonFolder()->TempFolder();
  ASSERT_FALSE(folder.empty());
  // The folder must be missing here, or the last check would not show that TempDir creates it.
  ASSERT_FALSE(DirectoryExists(folder));
  EXPECT_EQ(TssSystemInfo().TempDir(), folder);
  EXPECT_TRUE(DirectoryExists(folder));
}

TEST_F(ssSysInfTest, MemoryAndProcessors) {
  const TssSystemInfo info;
  EXPECT_GE(info.NumOfProcessors(), 1);
  EXPECT_EQ(info.ProcessorType(), 586);  // an x86 processor, as a 32-bit program sees it
  EXPECT_GT(info.PhysicalMem(), 0u);
  EXPECT_GE(info.PhysicalMemEx(), Int64{info.PhysicalMem()});
  EXPECT_GE(info.TotalPageFileEx(), info.PhysicalMemEx());
  EXPECT_LE(info.AvailPhysMemEx(), info.PhysicalMemEx());
  // Without the 64-bit status the 32-bit values stand in.
  SetEntryAbsent(u"KERNEL32.DLL", "GlobalMemoryStatusEx", true);
  // Equality holds now, where the extended value could be larger before.
  EXPECT_EQ(info.PhysicalMemEx(), Int64{info.PhysicalMem()});
  EXPECT_EQ(info.TotalPageFileEx(), Int64{info.TotalPageFile()});
  EXPECT_LE(info.AvailPhysMemEx(), Int64{0xFFFFFFFF});
  EXPECT_LE(info.AvailPageFileEx(), Int64{0xFFFFFFFF});
}

TEST_F(ssSysInfTest, ScreenAndInputMethodsComeFromTheScreen) {
  Screen()->SetMonitors({TMonitorInfo{Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 984)}});
  const TssSystemInfo info;
  // The size is that of the whole monitor; the work area is only 984 high.
  EXPECT_EQ(info.ScreenWidth(), 1280);
  EXPECT_EQ(info.ScreenHeight(), 1024);
  TEnvironmentOverride environment;
  // The desktop running the tests may have set these, so they are cleared before the empty case.
  for (const char* name : {"XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE"}) environment.Set(name, std::nullopt);
  EXPECT_EQ(info.DefaultIme(), u"");
  EXPECT_EQ(info.Imes()->Count(), 0);
  environment.Set("XMODIFIERS", "@im=fcitx");
  environment.Set("GTK_IM_MODULE", "ibus");
  // The name after "@im=" is the default and comes first in the list; the GTK module follows it.
  EXPECT_EQ(info.DefaultIme(), u"fcitx");
  EXPECT_EQ(info.Imes()->Text(), u"fcitx\r\nibus\r\n");
  // The monitor set above lives in the global Screen, which TearDown does not reset.
  ResetApplication();
}

TEST_F(ssSysInfTest, UACFollowsThePolicyValueFromVistaOn) {
  const TssSystemInfo info;
  EXPECT_TRUE(info.UACEnabled());  // no value
  WriteMachineInteger(kPolicyKey, u"EnableLUA", 0);
  EXPECT_FALSE(info.UACEnabled());
  WriteMachineInteger(kPolicyKey, u"EnableLUA", 1);
  EXPECT_TRUE(info.UACEnabled());
  // Read as a number, this text would turn UAC off; the result stays true because its type is
  // wrong.
  WriteMachineString(kPolicyKey, u"EnableLUA", u"0");  // not an integer: ignored
  EXPECT_TRUE(info.UACEnabled());

  const TWindowsIdentityScope xp(WindowsIdentity(VER_PLATFORM_WIN32_NT, 5, 1, 2600));
  WriteMachineInteger(kPolicyKey, u"EnableLUA", 1);
  // The value says enabled, but Windows 5.1 is older than Vista (6.0), so the version decides.
  EXPECT_FALSE(TssSystemInfo().UACEnabled());
}

TEST_F(ssSysInfTest, UACValueOfRawBytesRaisesTheRegistryError) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(kPolicyKey, true));
  // These bytes are a little-endian 1, but they are stored as binary. Unlike the string above,
  // that type raises an error and is not ignored.
  const Byte data[] = {1, 0, 0, 0};
  registry.WriteBinaryData(u"EnableLUA", data, sizeof data);
  EXPECT_THROW(TssSystemInfo().UACEnabled(), ERegistryException);
}

TEST_F(ssSysInfTest, AuthorityIsMembershipOfABuiltInGroup) {
  const TssSystemInfo info;
  EXPECT_TRUE(info.HasAuthority(545));   // users
  EXPECT_FALSE(info.HasAuthority(546));  // guests
  // Only root is sure to count as an administrator; for other accounts nothing is asserted.
  if (::geteuid() == 0) {
    EXPECT_TRUE(info.HasAuthority(544));  // administrators
  }
}

}  // namespace

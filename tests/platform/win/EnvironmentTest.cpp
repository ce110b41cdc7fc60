/*
 * Checks the Windows-style environment that a program sees in a prefix. It is built in layers:
 * defaults and the usable variables of the Linux process first, then the registry's machine
 * values, then the user's, and last the changes made by the process itself. The tests set up one
 * layer through setenv, the registry or SetEnvironmentVariable and read the merged result, and
 * TearDown resets it for the next test.
 */
#include "platform/win/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/Registry.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class EnvironmentTest : public TPrefixTest {
 protected:
  void SetUp() override {
    ::setenv("W2_POSIX_VALUE", "/tmp/somewhere", 1);
    ::setenv("W2_PLAIN_VALUE", "hello", 1);
    ::setenv("TEMP", "/tmp", 1);
  }
  void TearDown() override {
    ::unsetenv("W2_POSIX_VALUE");
    ::unsetenv("W2_PLAIN_VALUE");
    ::unsetenv("TEMP");
    // Drops the changes a test made to the process's variables, which would otherwise reach the
    // next test.
    ResetEnvironmentVariables();
  }

  // The flag picks the type of the registry value: an expandable string has its %names% replaced
  // when the environment is built. A failed ASSERT leaves this helper only, not the test that
  // called it.
  static void WriteVariable(HKEY root, const String& key, const String& name, const String& value, bool expand) {
    TRegistry registry;
    registry.SetRootKey(root);
    ASSERT_TRUE(registry.OpenKey(key, true));
    if (expand) {
      registry.WriteExpandString(name, value);
    } else {
      registry.WriteString(name, value);
    }
  }
};

constexpr char16_t kMachineKey[] = u"System\\CurrentControlSet\\Control\\Session Manager\\Environment";

TEST_F(EnvironmentTest, AFreshPrefixShowsTheVariablesOfAWindowsProgram) {
  const String profile = u"C:\\users\\" + GetUserName();
  // ComSpec stands here in two spellings because names are compared without regard to case. TEMP
  // is set to /tmp in SetUp, yet the prefix's own directory must be what is seen.
  const std::pair<const char16_t*, String> expected[] = {
      {u"ComSpec", u"C:\\windows\\system32\\cmd.exe"},
      {u"COMSPEC", u"C:\\windows\\system32\\cmd.exe"},
      {u"SystemDrive", u"C:"},
      {u"windir", u"C:\\windows"},
      {u"USERPROFILE", profile},
      {u"TEMP", profile + u"\\AppData\\Local\\Temp"},
      {u"TMP", profile + u"\\AppData\\Local\\Temp"},
      {u"ProgramFiles", u"C:\\Program Files (x86)"},
      {u"ProgramW6432", u"C:\\Program Files"},
      {u"W2_PLAIN_VALUE", u"hello"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(GetEnvironmentVariable(name), value) << StringToUtf8(name);
  String value;
  // A variable holding a Linux path is treated as not there at all, rather than being given out as
  // an empty one.
  EXPECT_FALSE(GetEnvironmentVariable(u"W2_POSIX_VALUE", value));
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  for (const auto& [name, text] : GetEnvironmentStrings()) EXPECT_FALSE(IsPosixPathValue(text)) << StringToUtf8(name);
}

TEST_F(EnvironmentTest, ThePrefixsRegistryOverridesAndExpandsTheDefaults) {
  WriteVariable(HKEY_LOCAL_MACHINE, kMachineKey, u"ComSpec", u"D:\\windows\\system32\\cmd.exe", false);
  WriteVariable(HKEY_LOCAL_MACHINE, kMachineKey, u"Path", u"C:\\windows", false);
  WriteVariable(HKEY_CURRENT_USER, u"Environment", u"TEMP", u"%SystemDrive%\\Temp", true);
  WriteVariable(HKEY_CURRENT_USER, u"Environment", u"Path", u"C:\\Tools", false);
  EXPECT_EQ(GetEnvironmentVariable(u"comspec"), u"D:\\windows\\system32\\cmd.exe");
  EXPECT_EQ(GetEnvironmentVariable(u"TEMP"), u"C:\\Temp");
  // Path is the exception to the rule that the user's value replaces the machine's: the two are
  // joined, machine first.
  EXPECT_EQ(GetEnvironmentVariable(u"PATH"), u"C:\\windows;C:\\Tools");
  // TEMP was changed above but TMP was not, and the temporary path follows TMP.
  EXPECT_EQ(GetTempPath(), GetEnvironmentVariable(u"TMP") + u"\\");
}

TEST_F(EnvironmentTest, ChangesOfTheProcessComeLastAndCanRemoveAVariable) {
  ASSERT_TRUE(SetEnvironmentVariable(u"TMP", std::nullopt));
  ASSERT_TRUE(SetEnvironmentVariable(u"temp", String(u"E:\\Work")));
  // TMP is looked at first, then TEMP, then USERPROFILE. With TMP removed the new TEMP counts, and
  // once that is removed too the profile directory is left.
  EXPECT_EQ(GetTempPath(), u"E:\\Work\\");
  ASSERT_TRUE(SetEnvironmentVariable(u"TEMP", std::nullopt));
  EXPECT_EQ(GetTempPath(), GetEnvironmentVariable(u"USERPROFILE") + u"\\");
  // An equals sign separates a name from its value, so it is refused within a name.
  EXPECT_FALSE(SetEnvironmentVariable(u"A=B", String(u"x")));
  ResetEnvironmentVariables();
  EXPECT_NE(GetEnvironmentVariable(u"TMP"), u"");
}

TEST_F(EnvironmentTest, ExpansionLeavesWhatIsNotAVariableAsWritten) {
  // In "50% of %SystemDrive%" the first two percent signs form a pair around " of ", which is no
  // variable. The text stays as it is, and the one sign left at the end has no partner, so
  // SystemDrive is not expanded.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"%SystemDrive%\\ZEL", u"C:\\ZEL"},
      {u"%systemdrive%%SystemDrive%", u"C:C:"},
      {u"%NO_SUCH_VARIABLE%\\x", u"%NO_SUCH_VARIABLE%\\x"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"50% of %SystemDrive%", u"50% of %SystemDrive%"},
      {u"", u""},
  };
  for (const auto& [text, expanded] : cases) EXPECT_EQ(ExpandEnvironmentStrings(text), expanded) << StringToUtf8(text);
}

TEST(EnvironmentValueTest, PosixPathsAreToldFromWindowsValues) {
  // A list counts as POSIX when a later entry is a path, as in lib:/opt/lib. C:/windows also has a
  // slash after a colon, but there the colon follows a drive letter.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"/usr/bin:/bin", true}, {u"~/x", true},     {u"C:\\windows", false}, {u"C:/windows", false},
      {u":0", false},           {u"hello", false},  {u"lib:/opt/lib", true},         {u"", false},
  };
  for (const auto& [value, posix] : cases) EXPECT_EQ(IsPosixPathValue(value), posix) << StringToUtf8(value);
}

}  // namespace

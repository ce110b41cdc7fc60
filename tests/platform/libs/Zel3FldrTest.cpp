/*
 * Checks the folder and access-rights libraries the way client code uses them: load the module,
 * look up an entry by name, call it through a typed pointer. The folder tests share a fixture that
 * puts an empty library file on drive C, loads it and releases it afterwards. What the entries
 * answer depends on registry settings and environment variables, so tests change those first and
 * then compare the returned text.
 */
#include "platform/libs/Zel3Fldr.h"

#include <gtest/gtest.h>

#include "platform/libs/Zel3Acl.h"
#include "platform/rtl/Cp932.h"
#include "platform/win/Environment.h"
#include "platform/win/Library.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class Zel3FldrTest : public TPrefixTest {
 protected:
  void SetUp() override {
    WriteLinuxFile(OnC("ZEL/ZEL3FLDR.DLL"), "");
    FModule = LoadLibrary(u"C:\\ZEL\\ZEL3FLDR.DLL");
    ASSERT_NE(FModule, 0u);
  }
  // FModule is 0 here when a test has already unloaded the library itself. The environment is
  // reset because one test overrides ComSpec, which would otherwise move the default folders of
  // later tests.
  void TearDown() override {
    FreeLibrary(FModule);
    ResetEnvironmentVariables();
  }

  // The entry's answer as text; "(nil)" for a broken environment.
  String Folder(const std::string& entry) const {
    auto* get = GetProcAddressAs<TZelGetFolder>(FModule, entry);
    EXPECT_NE(get, nullptr) << entry;
    // A missing entry is recorded as a failure above and then reads as "(nil)", so the test goes
    // on instead of calling a null pointer.
    const char* text = get == nullptr ? nullptr : get();
    return text == nullptr ? u"(nil)" : AnsiToString(text);
  }

  String AllUsers(const char* addPath) const {
    auto* get = GetProcAddressAs<TZelGetAllUsersAppDataFolder>(FModule, "ZEL_GetAllUsersAppDataFolder");
    const char* text = get(addPath);
    return text == nullptr ? u"(nil)" : AnsiToString(text);
  }

  static std::unique_ptr<TRegistry> Settings() {
    auto registry = std::make_unique<TRegistry>();
    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    // Passing true creates the key when it does not exist yet. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    EXPECT_TRUE(registry->OpenKey(Zel3FldrSettingsKey, true));
    return registry;
  }

  HMODULE FModule = 0;
};

TEST_F(Zel3FldrTest, IsFoundOnlyWhereItsFileLies) {
  ASSERT_TRUE(FreeLibrary(FModule));
  // Cleared so that TearDown does not free the same module a second time.
  FModule = 0;
  EXPECT_EQ(LoadLibrary(u"ZEL3FLDR.DLL"), 0u);
  EXPECT_EQ(LoadLibrary(u"C:\\Program Files (x86)\\ZEL\\Shared Files\\ZEL3FLDR.DLL"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Zel3FldrTest, AnswersTheSuitesFoldersBelowTheCompanyRootByDefault) {
  const String documents = u"C:\\users\\" + GetUserName() + u"\\Documents";
  const std::pair<const char*, String> cases[] = {
      {"ZEL_GetCompanyRootFolder", u"C:\\ZEL"}, {"ZEL_GetBinFolder", u"C:\\ZEL\\Bin"},
      {"ZEL_GetDataFolder", u"C:\\ZEL\\Data"},  {"ZEL_GetTempFolder", u"C:\\ZEL\\Temp"},
      {"ZEL_GetSharedFolder", u"C:\\ZEL\\Shared"}, {"ZEL_GetMyDocumentsFolder", documents},
  };
  for (const auto& [entry, folder] : cases) EXPECT_EQ(Folder(entry), folder) << entry;
  EXPECT_EQ(AllUsers("Sub\\Dir"), u"C:\\ProgramData\\ZEL\\Sub\\Dir");
  EXPECT_EQ(AllUsers(""), u"C:\\ProgramData\\ZEL");
  // The company root follows the system drive.
  SetEnvironmentVariable(u"ComSpec", String(u"d:\\windows\\system32\\cmd.exe"));
  // Only the drive is taken from ComSpec, and in upper case: d:\windows\system32\cmd.exe moves
  // C:\ZEL\Bin to D:\ZEL\Bin.
  EXPECT_EQ(Folder("ZEL_GetBinFolder"), u"D:\\ZEL\\Bin");
}

TEST_F(Zel3FldrTest, AnswersItsSettingsInCodePage932WithoutTrailingDelimiter) {
  auto settings = Settings();
  settings->WriteString(u"CompanyRootFolder", u"E:\\会社\\");
  settings->WriteString(u"DataFolder", u"D:\\データ");
  settings->WriteString(u"SharedFolder", u"D:\\");
  EXPECT_EQ(Folder("ZEL_GetBinFolder"), u"E:\\会社\\Bin");
  EXPECT_EQ(Folder("ZEL_GetDataFolder"), u"D:\\データ");
  EXPECT_EQ(Folder("ZEL_GetSharedFolder"), u"D:\\");
  auto* get = GetProcAddressAs<TZelGetFolder>(FModule, "ZEL_GetDataFolder");
  // Folder() converts the answer back to a String, so the raw bytes are compared here to pin the
  // encoding itself.
  EXPECT_EQ(std::string(get()), StringToAnsi(u"D:\\データ"));
}

TEST_F(Zel3FldrTest, ASettingOfAnotherTypeIsABrokenEnvironment) {
  Settings()->WriteInteger(u"DataFolder", 1);
  EXPECT_EQ(Folder("ZEL_GetDataFolder"), u"(nil)");
  // The bad DataFolder value affects only its own entry. Bin is derived from CompanyRootFolder, so
  // it fails only once that value has the wrong type too.
  EXPECT_EQ(Folder("ZEL_GetBinFolder"), u"C:\\ZEL\\Bin");
  Settings()->WriteInteger(u"CompanyRootFolder", 1);
  EXPECT_EQ(Folder("ZEL_GetBinFolder"), u"(nil)");
}

TEST(Zel3AclTest, AddingTheSuitesEntrySucceedsOnAnExistingFolder) {
  TTemporaryPrefix prefix;
  WriteLinuxFile(prefix.DriveC() / "ZEL/Bin/Zel3Acl.DLL", "");
  const HMODULE module = LoadLibraryFromSearchPath(u"Zel3Acl.DLL", {u"C:\\ZEL\\Bin"});
  ASSERT_NE(module, 0u);
  auto* addAce = GetProcAddressAs<TZelAddAce>(module, "ZEL_AddAce");
  ASSERT_NE(addAce, nullptr);
  // Zero means success; a missing folder and a null path both give a nonzero result.
  EXPECT_EQ(addAce("C:\\ZEL\\Bin"), 0);
  EXPECT_NE(addAce("C:\\ZEL\\Missing"), 0);
  EXPECT_NE(addAce(nullptr), 0);
  FreeLibrary(module);
}

}  // namespace

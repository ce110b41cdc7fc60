/*
 * Checks where the common folders of the suite come from: a folder library loaded when the object
 * is built, registry overrides read at the same moment if a key is given, and values set by hand.
 * Reads go to the library each time unless an override stands in front of it. The tests change the
 * registry, files, drives or Windows version of a fixture installation and then build or read a
 * folder object. The last test covers the process-wide instance, whose kind depends on whether it
 * is read or created first.
 */
#include "foundation/ssComFolder.h"

#include <gtest/gtest.h>

#include "foundation/aaComFolder.h"
#include "foundation/ssAce.h"
#include "platform/libs/Zel3Fldr.h"
#include "platform/rtl/Exception.h"
#include "platform/win/Environment.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemInfo.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

class ssComFolderTest : public ::testing::Test {
 protected:
  // A value of the folder library's own settings.
  static void SetLibrarySetting(const String& name, const String& value) {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // ASSERT_TRUE leaves just this helper when it fails; the calling test goes on.
    ASSERT_TRUE(registry.OpenKey(Zel3FldrSettingsKey, true));
    registry.WriteString(name, value);
  }

  TSuiteInstallation FSuite;
};

TEST_F(ssComFolderTest, AsksTheFolderLibrary) {
  TssCommonFolder folders;
  EXPECT_NE(folders.DllHandle(), 0u);
  EXPECT_EQ(folders.BinFolder(), BinFolder);
  EXPECT_EQ(folders.DataFolder(), DataFolder);
  EXPECT_EQ(folders.TempFolder(), TempFolder);
  EXPECT_EQ(folders.SharedFolder(), SharedFolder);
  EXPECT_EQ(folders.CompanyRootFolder(), CompanyRootFolder);
  EXPECT_EQ(folders.GetAllUsersAppDataFolder(u"Sub"), u"C:\\ProgramData\\ZEL\\Sub");
  // Not cached: a changed setting is seen at the next read.
  SetLibrarySetting(u"SharedFolder", u"D:\\共有");
  EXPECT_EQ(folders.SharedFolder(), u"D:\\共有");
}

TEST_F(ssComFolderTest, FindsTheFolderLibraryOnTheSystemDrive) {
  ASSERT_TRUE(DeleteFile(String(SharedFilesFolder) + u"\\ZEL3FLDR.DLL"));
  TssCommonFolder missing;
  EXPECT_EQ(missing.DllHandle(), 0u);

  // A new object is needed because the library is looked for at construction. An empty file is
  // enough for the fixture to treat it as present.
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\ZEL3FLDR.DLL", "");
  TssCommonFolder onSystemDrive;
  EXPECT_NE(onSystemDrive.DllHandle(), 0u);
  EXPECT_EQ(onSystemDrive.BinFolder(), BinFolder);
}

TEST_F(ssComFolderTest, WithoutTheFolderLibraryEveryLibraryFolderIsEmpty) {
  // A missing library is not an error: the folders it would supply read as empty, while the
  // documents folder still falls back to a drive root.
  SetModuleAbsent(Zel3FldrName, true);
  TssCommonFolder folders;
  EXPECT_EQ(folders.DllHandle(), 0u);
  for (const String& folder : {folders.BinFolder(), folders.DataFolder(), folders.TempFolder(), folders.SharedFolder(),
                               folders.CompanyRootFolder(), folders.GetAllUsersAppDataFolder(u"x")}) {
    EXPECT_EQ(folder, u"");
  }
  EXPECT_EQ(folders.MyDocumentsFolder(), u"C:\\");
  EXPECT_FALSE(folders.MakeCompanyRootFolder(u""));
  EXPECT_FALSE(folders.MakeCompanyRootFolder(u"D"));
}

TEST_F(ssComFolderTest, ABrokenFolderLibraryRaises) {
  // The object is still built without these entries. The failure shows at the read that needs one,
  // and the message ends in that entry's name.
  SetEntryAbsent(Zel3FldrName, "ZEL_GetDataFolder", true);
  SetEntryAbsent(Zel3FldrName, "ZEL_GetAllUsersAppDataFolder", true);
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(Zel3FldrSettingsKey, true));
  // A number where the library expects text makes the call itself fail, which gives the same error
  // as a missing entry.
  registry.WriteInteger(u"SharedFolder", 1);  // the library answers nothing

  TssCommonFolder folders;
  const std::pair<std::function<String()>, String> cases[] = {
      {[&] { return folders.DataFolder(); }, u"ZEL_GetDataFolder"},
      {[&] { return folders.SharedFolder(); }, u"ZEL_GetSharedFolder"},
      {[&] { return folders.GetAllUsersAppDataFolder(u""); }, u"ZEL_GetAllUsersAppDataFolder"},
  };
  for (const auto& [read, entry] : cases) {
    try {
      read();
      ADD_FAILURE() << StringToUtf8(entry);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"共通ＤＬＬの環境が壊れています：" + entry);
    }
  }
  // An override keeps the library out of it.
  folders.SetDataFolder(u"E:\\Data");
  EXPECT_EQ(folders.DataFolder(), u"E:\\Data");
}

TEST_F(ssComFolderTest, TheSuitesRegistryValuesOverrideFourFolders) {
  TSuiteInstallation::SetCommonFolderOverride(u"DataFolder", u"D:\\ZelData\\");
  TSuiteInstallation::SetCommonFolderOverride(u"BinFolder", u"D:\\ZelBin");
  TSuiteInstallation::SetCommonFolderOverride(u"CompanyRootFolder", u"D:\\");
  TSuiteInstallation::SetCommonFolderOverride(u"SharedFolder", u"D:\\Ignored");

  TaaCommonFolder folders(aaCommonFolderKey);
  EXPECT_EQ(folders.DataFolder(), u"D:\\ZelData");
  EXPECT_EQ(folders.BinFolder(), u"D:\\ZelBin");
  EXPECT_EQ(folders.CompanyRootFolder(), u"D:\\");
  EXPECT_EQ(folders.TempFolder(), TempFolder);
  EXPECT_EQ(folders.SharedFolder(), SharedFolder);  // always the library's
  // An empty value removes the override, so the next read goes to the library again.
  folders.SetBinFolder(u"");
  EXPECT_EQ(folders.BinFolder(), BinFolder);

  // Without a key the overrides are not read.
  EXPECT_EQ(TssCommonFolder().DataFolder(), DataFolder);
}

TEST_F(ssComFolderTest, AMissingOverrideKeyIsNotCreated) {
  TaaCommonFolder folders(aaCommonFolderKey);
  EXPECT_EQ(folders.DataFolder(), DataFolder);
  // Opened for reading only, so the check cannot create the key it looks for.
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(registry.KeyExists(aaCommonFolderKey));
}

TEST_F(ssComFolderTest, AnOverrideOfAnotherTypeRaisesAtCreation) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(aaCommonFolderKey, true));
  registry.WriteInteger(u"TempFolder", 3);
  EXPECT_THROW(TaaCommonFolder folders(aaCommonFolderKey), ERegistryException);
  // The folder library loaded before the error is unloaded with it.
  EXPECT_EQ(GetModuleHandle(Zel3FldrName), HMODULE(0));
}

TEST_F(ssComFolderTest, MyDocumentsFallsBackToTheRootOfItsDrive) {
  // A documents folder that exists is returned as it is. One that does not exist is cut to its
  // drive root, so D:\Docs gives D:\, and a path without a drive letter gives C:\.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"C:\\ZEL", u"C:\\ZEL"},
      {u"D:\\Docs", u"D:\\"},
      {u"", u"C:\\"},
      {u"\\\\server\\docs", u"C:\\"},
  };
  TssCommonFolder folders;
  for (const auto& [reported, expected] : cases) {
    SetLibrarySetting(u"MyDocumentsFolder", reported);
    EXPECT_EQ(folders.MyDocumentsFolder(), expected) << StringToUtf8(reported);
  }
}

TEST_F(ssComFolderTest, ProgramFilesFolders) {
  TssCommonFolder folders;
  EXPECT_EQ(folders.ProgramFilesFolder(), u"C:\\Program Files (x86)");
  EXPECT_EQ(folders.ProgramFilesFolderX64(), u"C:\\Program Files");
  // Passing nullopt removes the variable. The 64-bit folder is then built from SystemDrive, so E:
  // gives E:\Program Files.
  SetEnvironmentVariable(u"ProgramW6432", std::nullopt);
  SetEnvironmentVariable(u"SystemDrive", String(u"E:"));
  EXPECT_EQ(folders.ProgramFilesFolderX64(), u"E:\\Program Files");

  // A 32-bit Windows has one program-files folder.
  TSuiteInstallation::ForceFolder(u"C:\\Program Files");
  TWindowsVersion version32 = GetWindowsVersion();
  version32.Is64Bit = false;
  SetWindowsVersionOverride(version32);
  EXPECT_EQ(folders.ProgramFilesFolder(), u"C:\\Program Files");
  EXPECT_EQ(folders.ProgramFilesFolderX64(), u"C:\\Program Files");

  // The version is still set to 32-bit, where the x64 question is answered through SHFolder.DLL as
  // well, so both results become empty.
  SetModuleAbsent(u"SHFolder.DLL", true);
  EXPECT_EQ(folders.GetShFolderPath(0x26), u"");
  EXPECT_EQ(folders.ProgramFilesFolderX64(), u"");
}

TEST_F(ssComFolderTest, MakesTheCompanyRootFolderOnAnotherDrive) {
  // The company root is C:\ZEL, so asking for drive D means the same path with its letter changed,
  // D:\ZEL. True is returned only when a folder was made: the second call, with a lower-case
  // letter, finds it there and gives false.
  MapDrive(u'D', FSuite.Prefix().MakeFolder("d"));
  TssCommonFolder folders;
  EXPECT_FALSE(folders.MakeCompanyRootFolder(u""));  // C:\ZEL exists
  EXPECT_TRUE(folders.MakeCompanyRootFolder(u"D"));
  EXPECT_TRUE(DirectoryExists(u"D:\\ZEL"));
  EXPECT_FALSE(folders.MakeCompanyRootFolder(u"d"));

  // A root without a drive letter cannot move to a drive.
  SetLibrarySetting(u"CompanyRootFolder", u"\\\\server\\zel");
  EXPECT_FALSE(folders.MakeCompanyRootFolder(u"D"));
}

TEST_F(ssComFolderTest, ForceFolderWithAceCreatesTheFolderAndGrantsTheEntry) {
  TssCommonFolder folders;
  EXPECT_TRUE(folders.ForceFolderWithAce(u"C:\\ZEL\\Data\\a\\b"));
  EXPECT_TRUE(DirectoryExists(u"C:\\ZEL\\Data\\a\\b"));
  // The entry is part of the job, so a missing library raises ErrAce to the caller instead of
  // giving false.
  SetModuleAbsent(u"Zel3Acl.DLL", true);
  EXPECT_THROW(folders.ForceFolderWithAce(u"C:\\ZEL\\Data\\c"), ErrAce);
}

TEST_F(ssComFolderTest, TheProcessWideInstance) {
  EXPECT_FALSE(IsCommonFolderInstalled());
  TSuiteInstallation::SetCommonFolderOverride(u"DataFolder", u"D:\\Override");

  // Read before the start-up installs the suite's object: a plain instance, which is kept.
  TssCommonFolder* plain = CommonFolder();
  EXPECT_EQ(plain->DataFolder(), DataFolder);
  TaaCommonFolder::CreateObject();
  EXPECT_EQ(CommonFolder(), plain);

  TaaCommonFolder::FreeObject();
  EXPECT_FALSE(IsCommonFolderInstalled());
  TaaCommonFolder::CreateObject();
  EXPECT_TRUE(CommonFolder()->InheritsFrom(TaaCommonFolder::StaticClass()));
  EXPECT_EQ(CommonFolder()->DataFolder(), u"D:\\Override");

  // SetObject hands back the instance it replaces.
  TssCommonFolder* installed = CommonFolder();
  // Ownership of the old instance passes to the caller, so the pointer taken before stays valid as
  // long as previous holds it.
  std::unique_ptr<TssCommonFolder> previous = TssCommonFolder::SetObject(std::make_unique<TssCommonFolder>());
  EXPECT_EQ(previous.get(), installed);
  EXPECT_EQ(CommonFolder()->DataFolder(), DataFolder);
}

}  // namespace

/*
 * Checks how folder ids turn into Windows paths, through ShellFolderPath, which names a folder
 * even when it is not on disk, and through SHGetFolderPath and SHGetKnownFolderPath, which report
 * a result code and can insist that the folder exists. The tests run on the prefix that the
 * TPrefixTest fixture provides.
 */
#include "platform/win/KnownFolders.h"

#include <gtest/gtest.h>

#include "platform/win/Registry.h"
#include "platform/win/SystemInfo.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

using KnownFoldersTest = TPrefixTest;

TEST_F(KnownFoldersTest, FoldersOfAFreshPrefixAreThoseOfWine) {
  const String profile = u"C:\\users\\" + GetUserName();
  const std::pair<Integer, String> cases[] = {
      {CSIDL_PERSONAL, profile + u"\\Documents"},
      {CSIDL_APPDATA, profile + u"\\AppData\\Roaming"},
      {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
      {CSIDL_COMMON_DOCUMENTS, u"C:\\users\\Public\\Documents"},
      {CSIDL_WINDOWS, u"C:\\windows"},
      {CSIDL_SYSTEM, u"C:\\windows\\system32"},
      {CSIDL_PROGRAM_FILES, u"C:\\Program Files (x86)"},
      {CSIDL_PROGRAM_FILESX86, u"C:\\Program Files (x86)"},
      {CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, profile + u"\\Desktop"},
      {0x7F, u""},
  };
  // The last row pins that an id without a folder gives an empty string.
  for (const auto& [csidl, path] : cases) EXPECT_EQ(ShellFolderPath(csidl), path) << csidl;
}

TEST_F(KnownFoldersTest, TheUserShellFoldersOfTheRegistryWinAndAreExpanded) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", true));
  registry.WriteExpandString(u"Personal", u"%SystemDrive%\\Docs\\");
  EXPECT_EQ(ShellFolderPath(CSIDL_PERSONAL), u"C:\\Docs");
}

TEST_F(KnownFoldersTest, TheFolderQueryFailsForAMissingFolderUnlessAskedToCreateIt) {
  String path;
  EXPECT_EQ(SHGetFolderPath(CSIDL_COMMON_APPDATA, SHGFP_TYPE_CURRENT, path), E_FAIL);
  EXPECT_EQ(path, u"");
  EXPECT_EQ(SHGetFolderPath(CSIDL_COMMON_APPDATA | CSIDL_FLAG_DONT_VERIFY, SHGFP_TYPE_CURRENT, path), S_OK);
  // This call makes the folder on disk, so the plain query that failed above succeeds below. Both
  // earlier queries must run before it, while the folder is still missing.
  EXPECT_EQ(SHGetFolderPath(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_TRUE(fs::is_directory(OnC("ProgramData")));
  EXPECT_EQ(SHGetFolderPath(CSIDL_COMMON_APPDATA, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(path, u"C:\\ProgramData");
  EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, path), S_OK);
  // A 32-bit program cannot ask for the 64-bit program folder this way.
  EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_ProgramFilesX64, 0, path), E_FAIL);
}

}  // namespace

/*
 * Exercises the call that grants an access entry on a folder through a helper library, and the
 * loader that finds such libraries. A test starts from a fixture installation and then removes an
 * entry point, a file or a whole module to steer the code into one branch. Three outcomes are kept
 * apart: false for a refused folder, true when there is nothing to grant, and ErrAce for a library
 * that cannot be used.
 */
#include "foundation/ssAce.h"

#include <gtest/gtest.h>

#include "foundation/ssLoadLib.h"
#include "platform/libs/Zel3Acl.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileOperations.h"
#include "platform/win/Library.h"
#include "platform/win/SystemInfo.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/WindowsIdentity.h"

namespace {

using namespace fixtures;

class ssAceTest : public ::testing::Test {
 protected:
  TSuiteInstallation FSuite;
};

TEST_F(ssAceTest, GrantsTheEntryThroughTheLibraryOnNtfs) {
  EXPECT_TRUE(AddAceToFolder(DataFolder));
  // The library refuses a folder that does not exist.
  EXPECT_FALSE(AddAceToFolder(u"C:\\Missing"));
  EXPECT_FALSE(AddAceToFolder(u""));
  EXPECT_EQ(GetModuleHandle(Zel3AclName), 0u);  // freed after each call
}

TEST_F(ssAceTest, AMissingLibraryOrEntryRaisesErrAce) {
  // The number in brackets is the system's error code: 127 when the library loads but lacks the
  // entry, 126 when it cannot be loaded.
  SetEntryAbsent(Zel3AclName, "ZEL_AddAce", true);
  try {
    AddAceToFolder(DataFolder);
    ADD_FAILURE();
  } catch (const ErrAce& e) {
    EXPECT_EQ(e.Message(), u"Zel3Acl.DLL関数の取得に失敗しました。 (127)");
  }
  EXPECT_EQ(GetModuleHandle(Zel3AclName), 0u);

  ASSERT_TRUE(DeleteFile(String(BinFolder) + u"\\Zel3Acl.DLL"));
  try {
    AddAceToFolder(DataFolder);
    ADD_FAILURE();
  } catch (const ErrAce& e) {
    EXPECT_EQ(e.Message(), u"Zel3Acl.DLLファイルが存在しないか、もしくは壊れています。 (126)");
  }
}

TEST_F(ssAceTest, NothingToGrantOffNtfsOrOutsideTheNtFamily) {
  // With the module gone, any attempt to load it would raise ErrAce, so a true result shows that
  // the library was not needed.
  SetModuleAbsent(Zel3AclName, true);
  // A removable drive carries FAT.
  MapDrive(u'F', FSuite.Prefix().MakeFolder("stick"));
  WriteDriveKind(u'f', u"floppy");
  EXPECT_TRUE(AddAceToFolder(u"F:\\Data"));

  TWindowsVersion windows98 = GetWindowsVersion();
  windows98.PlatformId = VER_PLATFORM_WIN32_WINDOWS;
  windows98.MajorVersion = 4;
  windows98.MinorVersion = 10;
  SetWindowsVersionOverride(windows98);
  EXPECT_TRUE(AddAceToFolder(DataFolder));
  EXPECT_TRUE(AddAceToFolder(u""));
}

TEST_F(ssAceTest, LoadLibraryFromBinTriesTheBinFolderFirst) {
  const HMODULE module = LoadLibraryFromBin(Zel3AclName);
  ASSERT_NE(module, 0u);
  EXPECT_TRUE(SameText(GetModuleFileName(module), String(BinFolder) + u"\\Zel3Acl.DLL"));
  FreeLibrary(module);
  // Then the system's search.
  const HMODULE system = LoadLibraryFromBin(u"SHFolder.DLL");
  EXPECT_NE(system, 0u);
  FreeLibrary(system);
  EXPECT_EQ(LoadLibraryFromBin(u"Missing.DLL"), 0u);
}

}  // namespace

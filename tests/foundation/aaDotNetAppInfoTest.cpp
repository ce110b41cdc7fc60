/*
 * Checks how the maker's programs are read from the registry's list of installed programs, through
 * a list object and through the process-wide list. An entry belongs to the maker when it has a
 * ZELVersionString value, even an empty one. A list is a snapshot taken when it is built, so the
 * cases write their entries first. IsInstalled, by contrast, looks at the disk when it is called.
 */
#include "foundation/aaDotNetAppInfo.h"

#include <gtest/gtest.h>

#include "platform/win/Registry.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

class aaDotNetAppInfoTest : public ::testing::Test {
 protected:
  TSuiteInstallation FSuite;
};

TEST_F(aaDotNetAppInfoTest, ReadsTheMakersEntriesInRegistryOrder) {
  TSuiteInstallation::AddUninstallEntry(u"Alpha", {{u"ZELVersionString", u"2016年04月版"},
                                                   {u"DisplayName", u"アルファ"},
                                                   {u"InstallDirectory", u"C:\\ZEL\\Alpha"},
                                                   {u"Command", u"C:\\ZEL\\Alpha\\Alpha.exe"},
                                                   {u"Parameter", u"/run"},
                                                   {u"DisplayIcon", u"C:\\ZEL\\Alpha\\a.ico,3"},
                                                   {u"IsUVR", 1u}});
  TSuiteInstallation::AddUninstallEntry(u"Beta", {{u"ZELVersionString", u"第15.12版"},
                                                  {u"DisplayIcon", u"C:\\ZEL\\Beta\\b.ico"}});
  TSuiteInstallation::AddUninstallEntry(u"Gamma", {{u"ZELVersionString", u""}, {u"DisplayIcon", u"g.ico,x"}});
  TSuiteInstallation::AddUninstallEntry(u"OtherVendor", {{u"DisplayName", u"Other"}});

  TZelDotNetSysArray list;
  // Gamma counts in spite of its empty version text, and OtherVendor is left out because it has no
  // ZELVersionString at all.
  ASSERT_EQ(list.Count(), 3);
  const TZelDotNetSysInfo* alpha = list.First();
  EXPECT_EQ(alpha->ProgramID(), u"Alpha");
  EXPECT_EQ(alpha->Version(), u"2016年04月版");
  EXPECT_EQ(alpha->AppName(), u"アルファ");
  EXPECT_EQ(alpha->AppDir(), u"C:\\ZEL\\Alpha");
  EXPECT_EQ(alpha->Param(), u"/run");
  EXPECT_EQ(alpha->IConName(), u"C:\\ZEL\\Alpha\\a.ico");
  EXPECT_EQ(alpha->IConIndex(), 3);
  EXPECT_TRUE(alpha->IsUVR());
  EXPECT_EQ(alpha->ExecCmd(), u"'C:\\ZEL\\Alpha\\Alpha.exe' /run");
  EXPECT_EQ(alpha->InstDrv(), u"C:");

  const TZelDotNetSysInfo* beta = list.Entries(1);
  // Without a comma the whole value is the file name and the index is 0.
  EXPECT_EQ(beta->IConName(), u"C:\\ZEL\\Beta\\b.ico");
  EXPECT_EQ(beta->IConIndex(), 0);
  EXPECT_FALSE(beta->IsUVR());
  // With no command and no parameter the quotes and the separating blank remain, so an empty
  // command cannot be told by comparing with an empty text.
  EXPECT_EQ(beta->ExecCmd(), u"'' ");
  EXPECT_EQ(list.Last()->IConName(), u"g.ico");
  // The text after Gamma's comma is no number, which gives index 0 and no exception.
  EXPECT_EQ(list.Last()->IConIndex(), 0);

  // The name is matched without regard to case, and the list hands out the same entry object as
  // Entries does.
  EXPECT_EQ(list.ZelSysInfo(u"BETA"), beta);
  EXPECT_EQ(list.ZelSysInfo(u"OtherVendor"), nullptr);
  EXPECT_EQ(list.ZelSysInfo(u""), nullptr);
}

TEST_F(aaDotNetAppInfoTest, AValueOfTheWrongTypeDoesNotStopTheOtherEntries) {
  // The name is stored as a number and the flag as text, the reverse of what the reader expects.
  // Both fall back to empty and false, while the version and the entry after this one are still
  // read.
  TSuiteInstallation::AddUninstallEntry(u"Broken", {{u"ZELVersionString", u"2016年01月版"},
                                                    {u"DisplayName", 7u},
                                                    {u"IsUVR", u"yes"}});
  TSuiteInstallation::AddUninstallEntry(u"Sound", {{u"ZELVersionString", u"2016年02月版"}, {u"DisplayName", u"S"}});

  TZelDotNetSysArray list;
  ASSERT_EQ(list.Count(), 2);
  const TZelDotNetSysInfo* broken = list.ZelSysInfo(u"Broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->Version(), u"2016年01月版");
  EXPECT_EQ(broken->AppName(), u"");
  EXPECT_FALSE(broken->IsUVR());
  EXPECT_EQ(list.ZelSysInfo(u"Sound")->AppName(), u"S");
}

TEST_F(aaDotNetAppInfoTest, IsInstalledWhenTheSetupFileLiesInTheFolder) {
  // One folder is registered without a closing backslash and one with it; the setup file has to be
  // found in both.
  TSuiteInstallation::AddUninstallEntry(u"Alpha", {{u"ZELVersionString", u"x"}, {u"InstallDirectory", u"C:\\ZEL\\Alpha"}});
  TSuiteInstallation::AddUninstallEntry(u"Beta", {{u"ZELVersionString", u"x"}, {u"InstallDirectory", u"C:\\ZEL\\Beta\\"}});
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\Alpha\\ZELSetup.ini", "");
  TSuiteInstallation::ForceFolder(u"C:\\ZEL\\Beta");

  TZelDotNetSysArray list;
  EXPECT_TRUE(list.ZelSysInfo(u"Alpha")->IsInstalled());
  // The folder exists but holds no setup file, and the folder alone is not enough.
  EXPECT_FALSE(list.ZelSysInfo(u"Beta")->IsInstalled());
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\Beta\\zelsetup.INI", "");
  // No new list is built: the entry sees the file written after it was read, and the file name's
  // case does not matter.
  EXPECT_TRUE(list.ZelSysInfo(u"Beta")->IsInstalled());
}

TEST_F(aaDotNetAppInfoTest, TheProcessWideListIsReadOnce) {
  // The first call fixes the content of the list, even when there is nothing to read; the result
  // is an empty list, not a null pointer.
  EXPECT_EQ(DotNetSysList()->Count(), 0);  // no list of installed programs at all
  TSuiteInstallation::AddUninstallEntry(u"Alpha", {{u"ZELVersionString", u"x"}});
  EXPECT_EQ(DotNetSysList()->Count(), 0);
  // Only freeing the list makes the next call read the registry again, so code that adds entries
  // has to do this before it asks.
  FreeDotNetSysList();
  EXPECT_EQ(DotNetSysList()->Count(), 1);
}

}  // namespace

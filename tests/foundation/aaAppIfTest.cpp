/*
 * Checks how facts about an installed program are gathered from the program menu, a record file
 * and the registry's list of installed programs. The cases write some of these sources into a
 * fixture installation, then ask a TaaAppInfo for version, name, command, folder or icon. The
 * newer version decides between menu and record, and the registry fills what they leave empty.
 * Answers follow the sources as they change, so some cases alter a file and ask the same object
 * again. An empty program ID stands for the running program.
 */
#include "foundation/aaAppIf.h"

#include <gtest/gtest.h>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

class aaAppIfTest : public ::testing::Test {
 protected:
  TComponentPtr<TaaAppInfo> AppInfo(const String& programID) const {
    auto info = MakeComponent<TaaAppInfo>(nullptr);
    info->SetProgramID(programID);
    return info;
  }

  // The main application's folder with its program and setup files, and a record of it.
  static TSysInfoEntry MainAppRecord(const String& ver) {
    // The program and the setup file have to exist on disk, because a record counts only when its
    // check file and its command can be found.
    TSuiteInstallation::WriteFile(MainExeName, "MZ");
    TSuiteInstallation::WriteFile(String(MainAppFolder) + u"\\ZELSetup.ini", "");
    // The fields are ID, name, check file, command and version. The check file has no drive and
    // the command no extension; the lookup resolves them to C:\ZEL\Zu2015\DiVadi.
    return TSysInfoEntry{MainProgramID, u"記録の本体", u"\\ZEL\\Zu2015\\ZELSetup.ini", u"\\DiVadi", ver};
  }

  static TMenuSection MenuSection(const String& version) {
    TMenuSection section = TSuiteInstallation::MainAppMenuSection(version);
    // Title and display text differ from what the record would give, so the cases can tell which
    // source answered. The display text stays the same whatever version is passed.
    section.Keys = {{u"Title", u"メニューの本体"}, {u"Version", version}, {u"DispVersion", u"平成28年1月版"},
                    {u"ExeNameXP", MainExeName}};
    return section;
  }

  TSuiteInstallation FSuite;
};

TEST_F(aaAppIfTest, TheProgramMenuWinsWhenItIsNewer) {
  // The two sources use different notations, so the choice needs parsed versions: January 2016 in
  // the menu beats 第15.12版, December 2015, in the record.
  TSuiteInstallation::WriteWMenu({MenuSection(u"2016年01月版")});
  TSuiteInstallation::WriteSysInfo({MainAppRecord(u"第15.12版")});
  auto info = AppInfo(MainProgramID);
  EXPECT_EQ(info->WMenuPath(), u"C:\\ZEL\\Shared\\wmenu.ini");

  const TaaVersion& version = info->Version();
  EXPECT_EQ(version.VersionString(), u"2016年01月版");
  EXPECT_EQ(version.DispVersionString(), u"平成28年1月版");
  EXPECT_EQ(info->AppName(), u"メニューの本体");
  EXPECT_EQ(info->CmdLine(), MainExeName);
  EXPECT_EQ(info->AppDir(), u"C:\\ZEL\\Zu2015\\");  // the folder of the command line
  EXPECT_TRUE(info->IsInstalled());
  EXPECT_FALSE(info->IsDotNetApp());
}

TEST_F(aaAppIfTest, TheRecordFileWinsWhenItIsNewer) {
  TSuiteInstallation::WriteWMenu({MenuSection(u"2015年12月版")});
  // The record is one month ahead of the menu here, so name, command and version all come from it.
  TSuiteInstallation::WriteSysInfo({MainAppRecord(u"第16.01版")});
  auto info = AppInfo(MainProgramID);

  const TaaVersion& version = info->Version();
  EXPECT_EQ(version.VersionString(), u"2016年01月版");
  EXPECT_EQ(version.DispVersionString(), u"2016年01月版");  // no display text of its own
  EXPECT_EQ(info->AppName(), u"記録の本体");
  EXPECT_EQ(info->CmdLine(), u"C:\\ZEL\\Zu2015\\DiVadi");  // the extension found is not kept
  EXPECT_EQ(info->AppDir(), u"C:\\ZEL\\Zu2015\\");
  EXPECT_TRUE(info->IsInstalled());

  // A record that can no longer be verified has no version: the menu decides again.
  ASSERT_TRUE(DeleteFile(String(MainAppFolder) + u"\\ZELSetup.ini"));
  EXPECT_EQ(info->Version().VersionString(), u"2015年12月版");
  EXPECT_EQ(info->Version().DispVersionString(), u"平成28年1月版");
  EXPECT_EQ(info->CmdLine(), MainExeName);
}

TEST_F(aaAppIfTest, TheRegistryListFillsInWhatTheFilesLeaveEmpty) {
  // With neither menu nor record written, the registry entry is the only source.
  TSuiteInstallation::AddUninstallEntry(u"Ho2016", {{u"ZELVersionString", u"2016年03月版"},
                                                    {u"DisplayName", u"登録の製品"},
                                                    {u"InstallDirectory", u"C:\\ZEL\\Ho2016"},
                                                    {u"Command", u"C:\\ZEL\\Ho2016\\Ho.exe"},
                                                    {u"Parameter", u"/y 2016"},
                                                    {u"DisplayIcon", u"C:\\ZEL\\Ho2016\\Ho.ico,2"}});
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\Ho2016\\ZELSetup.ini", "");
  // The ID differs from the registry key in its case, and the entry is still found.
  auto info = AppInfo(u"ho2016");

  EXPECT_TRUE(info->IsDotNetApp());
  EXPECT_EQ(info->Version().VersionString(), u"2016年03月版");
  EXPECT_EQ(info->Version().DispVersionString(), u"2016年03月版");
  // The command is put in single quotes and the parameter follows after a blank; the two Get-free
  // parts are also available unjoined below.
  EXPECT_EQ(info->CmdLine(), u"'C:\\ZEL\\Ho2016\\Ho.exe' /y 2016");
  EXPECT_EQ(info->AppName(), u"登録の製品");
  // This is the registered folder as it stands, without the closing backslash that a folder
  // derived from a command line has.
  EXPECT_EQ(info->AppDir(), u"C:\\ZEL\\Ho2016");
  // The icon value is split at the comma into the file name and the index 2.
  EXPECT_EQ(info->IConName(), u"C:\\ZEL\\Ho2016\\Ho.ico");
  EXPECT_EQ(info->IConIndex(), 2);
  EXPECT_EQ(info->DotNetAppCommand(), u"C:\\ZEL\\Ho2016\\Ho.exe");
  EXPECT_EQ(info->DotNetAppParam(), u"/y 2016");
  EXPECT_TRUE(info->IsInstalled());  // by its setup file

  // The program menu's icon comes first.
  TSuiteInstallation::WriteWMenu({{u"Ho2016", {{u"IConName", u"menu.ico"}, {u"IConIndex", u"x"}}}});
  EXPECT_EQ(info->IConName(), u"menu.ico");
  // The menu's index is no number and gives 0. The registry's 2 is not used, so name and index
  // belong to the same source.
  EXPECT_EQ(info->IConIndex(), 0);
}

TEST_F(aaAppIfTest, ARecordWhoseCommandIsMissingIsSkipped) {
  // The check paths in the records name no drive, so a second drive lets two records of the same
  // program point to different places.
  MapDrive(u'D', FSuite.Prefix().MakeFolder("d"));
  TSuiteInstallation::WriteFile(u"D:\\Check\\check.ini", "");
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\Zu2015\\Setup.ini", "");
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\Zu2015\\Prog.COM", "");
  TSuiteInstallation::WriteSysInfo({
      {u"Zu2015", u"Dの本体", u"\\Check\\check.ini", u"*Prog", u"第16.01版"},
      {u"zu2015  ", u"Cの本体", u"\\ZEL\\Zu2015\\Setup.ini", u"+C:\\ZEL\\Zu2015\\Prog", u"第16.02版"},
  });
  // On D: the check file exists but no Prog does, so the first record falls out. The second holds
  // although its ID differs in case and has trailing blanks; its command is found as Prog.COM,
  // with the leading plus sign dropped.
  auto info = AppInfo(u"");
  // Item names are case-sensitive: "install" answers while "Install" gives an empty text. The
  // check file comes back as recorded, without a drive.
  const std::pair<const char16_t*, const char16_t*> items[] = {
      {u"ver", u"第16.02版"},
      {u"name", u"Cの本体"},
      {u"chkname", u"\\ZEL\\Zu2015\\Setup.ini"},
      {u"cmdline", u"C:\\ZEL\\Zu2015\\Prog"},
      {u"AppDir", u"C:\\ZEL\\Zu2015\\"},
      {u"install", u"True"},
      {u"Install", u""},
  };
  for (const auto& [item, expected] : items) {
    EXPECT_EQ(info->ReadSysInfo(u"ZU2015", item), expected) << StringToUtf8(item);
  }
  EXPECT_EQ(info->ReadSysInfo(u"Other", u"install"), u"False");
  EXPECT_EQ(info->ReadSysInfo(u"Other", u"ver"), u"");
  // An empty ID counts as installed but has no version here, whereas an unknown ID gives False.
  EXPECT_EQ(info->ReadSysInfo(u"", u"install"), u"True");
  EXPECT_EQ(info->ReadSysInfo(u"", u"ver"), u"");

  // Once the first record's command is there, it is taken.
  TSuiteInstallation::WriteFile(u"D:\\Check\\Prog.bat", "");
  // Order in the file decides, not the version: the first record is 16.01 and now wins over the
  // 16.02 behind it. Its *Prog is looked for beside the check file.
  EXPECT_EQ(info->ReadSysInfo(u"Zu2015", u"cmdline"), u"D:\\Check\\Prog");
}

TEST_F(aaAppIfTest, AnEmptyProgramIDIsTheRunningProgram) {
  auto info = AppInfo(u"");
  EXPECT_FALSE(info->MyVersion().IsGoodVersion());  // no own-version file

  TSuiteInstallation::WriteVersionFile(u"C:\\Tool", u"201601R");
  // The running program's version file is looked for in the current folder, hence the change of
  // folder.
  ASSERT_TRUE(SetCurrentDir(u"C:\\Tool"));
  EXPECT_TRUE(info->IsInstalled());
  const TaaVersion& version = info->Version();
  // The addresses are compared to show that Version hands out the own-version object itself and
  // not a copy.
  EXPECT_EQ(&version, &info->MyVersion());
  EXPECT_EQ(version.VersionString(), u"2016年01月版R");
  for (const String& text : {info->CmdLine(), info->AppName(), info->AppDir(), info->IConName(),
                             info->DotNetAppCommand(), info->DotNetAppParam()}) {
    EXPECT_EQ(text, u"");
  }
  EXPECT_EQ(info->IConIndex(), 0);
  EXPECT_FALSE(info->IsDotNetApp());

  // Only eleven bytes carry the version, but the file must hold 22.
  TSuiteInstallation::WriteVersionFile(u"C:\\Tool", u"2015123456789", 22);
  // The first eleven bytes are 20151234567, which split into year 2015, month 12 and release
  // 34567.
  EXPECT_EQ(info->MyVersion().ReleaseNo(), u"34567");
  TSuiteInstallation::WriteVersionFile(u"C:\\Tool", u"201601", 21);
  // One byte short of 22 is a read error, while the full-sized file with XX for the month below
  // fails only in the conversion.
  EXPECT_THROW(info->MyVersion(), EInOutError);
  TSuiteInstallation::WriteVersionFile(u"C:\\Tool", u"2016XX");
  EXPECT_THROW(info->MyVersion(), EConvertError);
}

TEST_F(aaAppIfTest, ReadsWholeRecordsUpTo180) {
  const String fileName = String(DataFolder) + u"\\sysinfov.dat";
  // A missing file gives an empty list and no exception.
  EXPECT_TRUE(ReadSysInfoRecords(fileName).empty());
  // The single x after the record is too short to be a record and is dropped.
  TSuiteInstallation::WriteSysInfo({{u"One", u"", u"", u"", u""}}, AnsiString(1, 'x'));
  ASSERT_EQ(ReadSysInfoRecords(fileName).size(), 1u);
  EXPECT_STREQ(ReadSysInfoRecords(fileName)[0].ProgramID, "One");

  std::vector<TSysInfoEntry> many;
  for (int i = 0; i < 200; ++i) many.push_back({u"P" + IntToStr(i), u"", u"", u"", u""});
  TSuiteInstallation::WriteSysInfo(many);
  const auto records = ReadSysInfoRecords(fileName);
  // Of P0 to P199 the first 180 are kept, so the last one is P179.
  ASSERT_EQ(records.size(), 180u);
  EXPECT_STREQ(records.back().ProgramID, "P179");
}

TEST_F(aaAppIfTest, ARecordFileThatCannotBeReadRaises) {
  TSuiteInstallation::WriteSysInfo({MainAppRecord(u"第16.01版")});
  // The exclusive handle has to stay open during the call; it makes the read fail with Windows
  // error 32, a sharing violation. The failure has to reach the caller instead of passing for a
  // missing file.
  const TFileStream holder(String(DataFolder) + u"\\sysinfov.dat", fmOpenRead | fmShareExclusive);
  auto info = AppInfo(MainProgramID);
  try {
    info->Version();
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), 32);
  }
}

TEST_F(aaAppIfTest, WithoutTheRecordFileTheProgramMenuDecides) {
  TSuiteInstallation::WriteWMenu({
      {u"NoExt", {{u"ExeNameXP", u"C:\\ZEL\\P\\Prog"}, {u"ParamXP", u"/p"}}},
      {u"Bare", {{u"ExeNameXP", u"C:\\ZEL\\P\\Bare"}}},
      {u"Line", {{u"ExeName", u"C:\\ZEL\\P\\Line.exe /x"}}},
      {u"NoCommand", {{u"Title", u"なし"}}},
  });
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\P\\Prog.EXE", "");
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\P\\Bare", "");
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\P\\Line.exe", "");
  // An empty command with an extension added would name exactly this file. It is there so that
  // NoCommand, checked below, cannot count as installed by accident.
  TSuiteInstallation::WriteFile(u"C:\\.EXE", "");  // in the current folder

  auto info = AppInfo(u"NoExt");
  EXPECT_TRUE(info->IsInstalled());
  // The extension is used only to find the file and is not added to the command; the parameter
  // follows after a blank.
  EXPECT_EQ(info->CmdLine(), u"C:\\ZEL\\P\\Prog /p");
  EXPECT_EQ(info->AppDir(), u"C:\\ZEL\\P\\");
  info->SetProgramID(u"Bare");  // a name without extension counts only with one
  EXPECT_FALSE(info->IsInstalled());
  info->SetProgramID(u"Line");
  EXPECT_TRUE(info->IsInstalled());
  // Here the parameter is part of the command text, so the existence check has to look at the
  // program alone.
  EXPECT_EQ(info->CmdLine(), u"C:\\ZEL\\P\\Line.exe /x");
  info->SetProgramID(u"NoCommand");
  EXPECT_FALSE(info->IsInstalled());
  // The title is still given for a program that is not installed.
  EXPECT_EQ(info->AppName(), u"なし");
  EXPECT_FALSE(info->Version().IsGoodVersion());
  info->SetProgramID(u"Unknown");
  EXPECT_FALSE(info->IsInstalled());
}

TEST_F(aaAppIfTest, ListsTheProgramIDsOfAllThreePlacesOnce) {
  TSuiteInstallation::WriteWMenu({MenuSection(u"2016年01月版"), {u"Untitled", {{u"Version", u"2016年01月版"}}}});
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\Rec\\Rec.exe", "");
  TSuiteInstallation::WriteFile(u"C:\\ZEL\\Rec\\Setup.ini", "");
  TSuiteInstallation::WriteSysInfo({
      {u"Rec1", u"", u"\\ZEL\\Rec\\Setup.ini", u"Rec.exe", u""},
      {u"Rec2", u"", u"\\ZEL\\Rec\\Setup.ini", u"Rec", u""},  // counts only with its extension
      {u"ZU2015", u"", u"\\ZEL\\Rec\\Setup.ini", u"Rec.exe", u""},
  });
  TSuiteInstallation::AddUninstallEntry(u"Alpha", {{u"ZELVersionString", u"x"}});
  TSuiteInstallation::AddUninstallEntry(u"rec1", {{u"ZELVersionString", u"x"}});

  // Menu IDs come first, then records, then the registry. Untitled drops out for want of a title
  // and Rec2 for want of its extension; ZU2015 and rec1 repeat earlier IDs in another case, and
  // the first spelling stays.
  const auto ids = TaaAppInfo::GetProgramIDs();
  ASSERT_EQ(ids->Count(), 3);
  EXPECT_EQ(ids->Strings(0), u"Zu2015");
  EXPECT_EQ(ids->Strings(1), u"Rec1");
  EXPECT_EQ(ids->Strings(2), u"Alpha");
}

}  // namespace

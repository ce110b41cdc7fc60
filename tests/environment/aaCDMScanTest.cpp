/*
 * Checks how clients are found on the drives C: and D: and how a drive is chosen for a new one.
 * The scan test makes clients through Append, runs ScanClientData with different codes and
 * compares the storage folders it lists. The form tests reach TfmaaCDMDrv in two ways: through
 * Append, with a prepared answer to the modal form, and directly, by filling its list and clicking
 * OK. Both ways end in the index of the chosen entry, which Append turns into the drive of the new
 * client.
 */
#include "environment/aaCDMScan.h"

#include <gtest/gtest.h>

#include <set>

#include "environment/aaCDM.h"
#include "environment/aaCDMDRV.h"
#include "environment/aaCDMFolder.h"
#include "foundation/ssIniFil.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/WinApi.h"
#include "screen/ssButton.h"
#include "screen/ssCombo.h"
#include "screen/ssDrvCbBox.h"
#include "screen/ssLabel.h"
#include "tests/environment/EnvironmentTest.h"

namespace {

using environment_test::EnvironmentTest;
using environment_test::TModalAnswers;
using environment_test::Utf8;

class aaCDMScanTest : public EnvironmentTest {
 protected:
  // The sequence number is left empty for Append to choose, so the first client under new codes
  // gets 0001. The folder is read after Append because only then are drive and sequence settled.
  static String NewClient(const String& drive, const String& kanyo, const String& kojin) {
    TaaCDMData data;
    data.SetAllCodes(String(), u"12345", kanyo, kojin, u"MDR4000W", String());
    EXPECT_TRUE(data.Append(drive, 0));
    return data.KakunouDir();
  }
};

TEST_F(aaCDMScanTest, ClientsAreFoundOnBothDrivesAndNarrowedByTheirCodes) {
  const String onC = NewClient(u"C:", u"678", u"00");
  NewClient(u"D:", u"678", u"01");
  NewClient(u"D:", u"679", u"00");
  // Data taken over from an older system, and a stray control file below a client's level.
  const String dos = GetClientDataRoot(u"D:") + u"\\12345678\\01\\MDR4000W\\0000";
  // Sequence 0000 is what sets this client apart: it is expected only in the row with UseDosData
  // true.
  Put(dos + u"\\CLDTCTRL", "[SYSTEM0]\r\n01=12345\r\n");
  Put(onC + u"\\Trn\\CLDTCTRL", "[SYSTEM0]\r\n01=99999\r\n");
  {
    TssIniFile ini(onC + u"\\CLDTCTRL");
    // Gives COMMON an entry on disk, so that the check for an empty COMMON after a scan proves
    // that the scan did not load it.
    ini.WriteString(u"COMMON", u"000300", u"\"商号\"");
    ini.Close();
  }

  struct Case {
    const char16_t* Drive;
    const char16_t* Jimsyo;
    const char16_t* Kanyo;
    const char16_t* Kojin;
    const char16_t* System;
    bool UseDosData;
    // A multiset, so that a client listed twice fails the comparison instead of merging into one
    // name.
    std::multiset<std::string> Found;  // drive, client, person and sequence of each
  };
  // "HD" and an empty drive both search C: and D:, and the drive also matches in lower case or
  // without its colon. The row for D: with 678 and 00 finds nothing because that pair exists only
  // on C:.
  const Case cases[] = {
      {u"HD", u"", u"", u"", u"", false, {"C:678/00/0001", "D:678/01/0001", "D:679/00/0001"}},
      {u"hd", u"", u"", u"", u"", true, {"C:678/00/0001", "D:678/01/0001", "D:679/00/0001", "D:678/01/0000"}},
      {u"", u"12345", u"678", u"", u"", false, {"C:678/00/0001", "D:678/01/0001"}},
      // An office code alone does not narrow.
      {u"", u"12345", u"", u"", u"", false, {"C:678/00/0001", "D:678/01/0001", "D:679/00/0001"}},
      {u"", u"", u"", u"01", u"", false, {"D:678/01/0001"}},
      {u"D:", u"12345", u"678", u"01", u"mdr4000w", false, {"D:678/01/0001"}},
      {u"D:", u"12345", u"678", u"00", u"", false, {}},
      {u"C", u"12345", u"678", u"", u"", false, {"C:678/00/0001"}},
  };
  for (const Case& c : cases) {
    TaaCDMCTRLList list;
    const bool found = ScanClientData(list, c.Drive, c.Jimsyo, c.Kanyo, c.Kojin, c.System, c.UseDosData);
    std::multiset<std::string> names;
    for (Integer i = 0; i < list.Count(); ++i) {
      const TaaCDMCTRLData& data = *list.Items(i);
      TKakunouCodes codes;
      ParseKakunouDir(data.KakunouDir, codes);
      EXPECT_EQ(data.KakunouDir, UpperCase(data.KakunouDir));
      EXPECT_EQ(data.COMMON.Count(), 0) << "a scan leaves COMMON to the check-out";
      // The first two characters of the folder are the drive, so a name reads like
      // "C:678/00/0001".
      names.insert(Utf8(data.KakunouDir.substr(0, 2) + codes.KanyoCD + u"/" + codes.KojinCD + u"/" + codes.SeqNo));
    }
    EXPECT_EQ(names, c.Found) << Utf8(String(c.Drive) + u"|" + c.Jimsyo + u"|" + c.Kanyo + u"|" + c.Kojin);
    EXPECT_EQ(found, !c.Found.empty());
  }

  TaaCDMCTRLList list;
  ASSERT_TRUE(ScanClientData(list, u"C:", u"12345", u"678", u"00", u"MDR4000W", false));
  EXPECT_EQ(Utf8(list.First()->SYSTEM0.Values(u"04")), "MDR4000W");
  // Index 0 asks for RUN as the first entry of CONTROL, not just for its presence.
  EXPECT_EQ(list.First()->CONTROL.IndexOfName(u"RUN"), 0);
}

TEST_F(aaCDMScanTest, ANewClientGoesToTheDriveChosenInTheDriveForm) {
  // Runs while Append shows the form, in place of the user. The cast to a reference throws if a
  // different form appears.
  TModalAnswers answers({[](TCustomForm& form) {
    auto& drives = dynamic_cast<TfmaaCDMDrv&>(form);
    EXPECT_EQ(drives.ssCmbBoxDRV->Items()->Count(), 2);
    EXPECT_EQ(Utf8(drives.ssLb_Msg2->Caption()), "作成するドライブを指定してください。");
    for (Integer i = 0; i < drives.ssDriveComboBox->DriveCount(); ++i) {
      EXPECT_NE(Utf8(drives.ssDriveComboBox->Drives(i)->Text()).find("MB)"), std::string::npos)
          << "each candidate shows its free space";
    }
    drives.ssDriveComboBox->SetDrive(u'D');
    drives.ssBtOK->Click();
  }});
  TaaCDMData data;
  data.SetAllCodes(String(), u"12345", u"678", u"00", u"MDR4000W", String());
  ASSERT_TRUE(data.Append(u"HD", 0));
  EXPECT_EQ(Utf8(data.Drive()), "D:");
  EXPECT_EQ(data.CmbBoxDrv_idx, 1);
  // The candidates the form offered are the object's public list.
  ASSERT_EQ(data.FToDrvList.Count(), 2);
  // The 30 are UTF-8 bytes: 3 for the drive letter and its spaces, 18 for six half-width kana, 2
  // for the space and bracket, 6 for two kanji or kana, 1 for the colon. The cut falls just before
  // the free space, which differs between machines.
  EXPECT_EQ(Utf8(data.FToDrvList.Strings(0)).substr(0, 30), " C ﾄﾞﾗｲﾌﾞ (空き:");
  EXPECT_EQ(Utf8(data.FToDrvList.Strings(1)).substr(0, 30), " D ﾄﾞﾗｲﾌﾞ (空き:");
  ASSERT_EQ(answers.Shown.size(), 1u);
  EXPECT_NE(Utf8(answers.Shown[0]).find("ドライブの選択"), std::string::npos);
}

TEST_F(aaCDMScanTest, ADriveThatIsNoCandidateSelectsTheFirst) {
  auto form = MakeComponent<TfmaaCDMDrv>(nullptr);
  // GetMenuState answers -1 for an item that the menu does not have, so the close command must
  // have been removed.
  EXPECT_EQ(GetMenuState(GetSystemMenu(form->Handle(), false), SC_CLOSE, MF_BYCOMMAND), -1)
      << "the form ends only through OK";
  // D stands before C so that the expected index 1 can only come from matching the letter, not
  // from falling back to the first entry.
  form->ssCmbBoxDRV->Items()->Add(u" D ﾄﾞﾗｲﾌﾞ (空き:1,024MB)");
  form->ssCmbBoxDRV->Items()->Add(u" C ﾄﾞﾗｲﾌﾞ (空き:2,048MB)");
  form->ssDriveComboBox->SetDrive(u'c');
  form->ssBtOK->Click();
  EXPECT_EQ(form->ssCmbBoxDRV->ItemIndex(), 1);
  // With C gone the wanted drive has no entry, and OK falls back to index 0.
  form->ssCmbBoxDRV->Items()->Delete(1);
  form->ssBtOK->Click();
  EXPECT_EQ(form->ssCmbBoxDRV->ItemIndex(), 0);
  form->ssCmbBoxDRV->Items()->Clear();
  form->ssCmbBoxDRV->Items()->Add(u" E ﾄﾞﾗｲﾌﾞ (空き:1MB)");
  form->ssBtOK->Click();
  EXPECT_EQ(form->ssCmbBoxDRV->ItemIndex(), 0);
}

}  // namespace

namespace {

TEST_F(aaCDMScanTest, TheDriveFormGivesUpTheRoomOfAMissingMessage) {
  struct Case {
    const char16_t* Msg1;
    const char16_t* Msg2;
    bool Msg1Shown;
    bool Msg2Shown;
    const char* Msg2Text;
    Integer ButtonTop;
  };
  // An empty second message is replaced by a default text, which depends on whether the first one
  // is set. Beside a first message the default is set but stays hidden; with both empty it is
  // shown. So at most one line is saved, and the button moves from 150 to 130 even in the last
  // row.
  const Case cases[] = {
      {u"一", u"二", true, true, "二", 150},
      {u"一", u"", true, false, "作成するドライブを指定してください。", 130},
      {u"", u"二", false, true, "二", 130},
      {u"", u"", false, true, "処理先のドライブを選択してください。", 130},
  };
  for (const Case& c : cases) {
    auto form = MakeComponent<TfmaaCDMDrv>(nullptr);
    // Taken before the messages are set, as the height to measure the shrinking against.
    const Integer height = form->Height();
    form->SetMsgLabel1(c.Msg1);
    form->SetMsgLabel2(c.Msg2);
    form->Show();
    EXPECT_EQ(form->ssLb_Msg1->Visible(), c.Msg1Shown) << Utf8(String(c.Msg1) + u"|" + c.Msg2);
    EXPECT_EQ(form->ssLb_Msg2->Visible(), c.Msg2Shown) << Utf8(String(c.Msg1) + u"|" + c.Msg2);
    EXPECT_EQ(Utf8(form->ssLb_Msg2->Caption()), c.Msg2Text);
    EXPECT_EQ(form->ssBtOK->Top(), c.ButtonTop);
    // The form loses as much height as the button moves up: 150 - 130 = 20 with one line missing,
    // 0 with both shown.
    EXPECT_EQ(height - form->Height(), 150 - c.ButtonTop);
    form->Hide();
  }
}

}  // namespace

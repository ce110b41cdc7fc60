/*
 * Checks a drive combo box against drives mapped in a test prefix: the names it shows, the kinds
 * it hides and its link with a folder list. To test changes, a drive is mapped, removed or given a
 * disc, a notice is sent, and the simulated clock runs on. The list is updated at a first check
 * after about a second. The letter is reported through OnDriveChange at that check if the disc's
 * name has changed, otherwise after five seconds.
 */
#include "screen/ssDrvCbBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/libs/Zel3Dvd.h"
#include "platform/vcl/Dbt.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

// Creates the folders on the way first, because a stream opens no file in a folder that does not
// exist. An existing file is overwritten.
void WriteFileText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

class DriveComboTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    MapDrive(u'D', Prefix.MakeFolder("d"));
    MapDrive(u'E', Prefix.MakeFolder("e"));
    MapDrive(u'N', Prefix.MakeFolder("n"));
    // Only N gets a kind of its own; D and E count as fixed drives like C. N is there to be hidden
    // until a test asks for remote drives.
    WriteDriveKind(u'N', u"network");
    Form = NewForm(Bounds(100, 100, 400, 300));
  }

  TssDriveComboBox* NewCombo() {
    auto* combo = NewComponent<TssDriveComboBox>(Form);
    combo->SetParent(Form);
    combo->SetBounds(20, 20, 220, 22);
    combo->OnChange = [this](TObject*) { ++Changes; };
    combo->OnDriveChange = [this](char16_t letter) { DriveChanges.push_back(letter); };
    // No test here shows the form, so the window of the box has to be asked for.
    combo->HandleNeeded();
    return combo;
  }

  static std::vector<String> ItemTexts(const TssDriveComboBox* combo) {
    std::vector<String> texts;
    for (Integer i = 0; i < combo->Items()->Count(); ++i) texts.push_back(combo->Items()->Strings(i));
    return texts;
  }

  void RunFor(Cardinal milliseconds) {
    Cardinal start = Now;
    while (Now - start < milliseconds) Application()->HandleMessage();
  }

  // A CD-ROM drive without a disc.
  std::filesystem::path EmptyDiscDrive(char16_t letter) {
    const std::filesystem::path disc = Prefix.MakeFolder("disc");
    // The path stays mapped but its folder is gone, which stands for a drive with no disc in it.
    // InsertLabelledDisc creates the folder later.
    std::filesystem::remove(disc);
    MapDrive(letter, disc);
    WriteDriveKind(letter, u"cdrom");
    return disc;
  }

  // The system tells of the arrival before the disc's label can be read.
  static void InsertLabelledDisc(char16_t letter, const std::filesystem::path& disc) {
    DEV_BROADCAST_VOLUME volume;
    volume.Header.dbch_devicetype = DBT_DEVTYP_VOLUME;
    // Bit 0 stands for A, so R, 17 letters further on, sets bit 17.
    volume.dbcv_unitmask = Cardinal{1} << (letter - u'A');
    // SendMessage returns after the notice has been handled, so the folder and label below cannot
    // exist yet while it is taken in.
    SendMessage(Application()->Handle(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
    std::filesystem::create_directory(disc);
    WriteFileText(disc / ".windows-label", "STATUTORY\n");
  }

  TForm* Form = nullptr;
  Integer Changes = 0;
  std::vector<char16_t> DriveChanges;
};

TEST_F(DriveComboTest, EachNameHoldsItsLetterSoTheTextMatchingFindsTheRightDrive) {
  TssDriveComboBox* combo = NewCombo();
  EXPECT_EQ(ItemTexts(combo), (std::vector<String>{u"ローカル ディスク (C:)", u"ローカル ディスク (D:)",
                                                   u"ローカル ディスク (E:)"}))
      << "the network drive is not offered by default";
  EXPECT_EQ(combo->Drive(), u'C') << "the current folder's drive";
  // A small letter is accepted and comes back as a capital. The list holds C, D and E, so E has
  // index 2.
  combo->SetDrive(u'e');
  EXPECT_EQ(combo->Drive(), u'E');
  EXPECT_EQ(combo->DriveIndex(), 2) << "two unlabelled fixed drives still differ by their letters";
  EXPECT_EQ(combo->Text(), u"ローカル ディスク (E:)");
}

TEST_F(DriveComboTest, ARemoteDriveShowsWithItsKindAndAHiddenLetterKeepsTheSelection) {
  TssDriveComboBox* combo = NewCombo();
  combo->SetDrive(u'D');
  Changes = 0;
  // N exists but its kind is not offered, so D stays selected although OnChange is raised.
  combo->SetDrive(u'N');
  EXPECT_EQ(combo->Drive(), u'D') << "a hidden drive is not selected";
  EXPECT_EQ(Changes, 1) << "but OnChange is raised";
  // Offering remote drives rebuilds the list with N in fourth place, and D has to stay selected
  // through that.
  combo->SetVisibleDriveType({dcvDRIVE_FIXED, dcvDRIVE_REMOTE});
  ASSERT_EQ(combo->Items()->Count(), 4);
  EXPECT_EQ(combo->Items()->Strings(3), u"ネットワーク ドライブ (N:)");
  EXPECT_EQ(combo->Drive(), u'D');
}

TEST_F(DriveComboTest, TheListFollowsADriveAddedToAndRemovedFromThePrefix) {
  TssDriveComboBox* combo = NewCombo();
  combo->SetDrive(u'D');
  MapDrive(u'G', Prefix.MakeFolder("g"));
  CheckVolumes();
  // Goes just past the first check but stays well short of five seconds, so the list can be seen
  // updated before the report.
  RunFor(1100);
  EXPECT_EQ(combo->Items()->Count(), 4) << "the first check lists the new drive";
  EXPECT_EQ(combo->Items()->Strings(3), u"ローカル ディスク (G:)");
  EXPECT_TRUE(DriveChanges.empty()) << "the notice is reported once the five seconds have passed";
  // Together with the 1100 ms above this makes 6100 ms, past the five seconds.
  RunFor(5000);
  EXPECT_EQ(DriveChanges, (std::vector<char16_t>{u'G'}));

  combo->SetDrive(u'G');
  UnmapDrive(u'G');
  CheckVolumes();
  RunFor(1100);
  EXPECT_EQ(combo->Items()->Count(), 3) << "the removed drive left the list";
  EXPECT_EQ(combo->DriveIndex(), -1) << "its selection went with it";
  RunFor(5000);
  // The removal is reported with the same letter as the arrival, so the second G is the new entry.
  EXPECT_EQ(DriveChanges, (std::vector<char16_t>{u'G', u'G'}));
}

TEST_F(DriveComboTest, AnInsertedDiscIsReportedAsSoonAsItsNameChanges) {
  const std::filesystem::path disc = EmptyDiscDrive(u'R');
  TssDriveComboBox* combo = NewCombo();
  ASSERT_EQ(combo->Items()->Count(), 4);
  EXPECT_EQ(combo->Items()->Strings(3), u"CD ドライブ (R:)") << "no disc, no label";

  InsertLabelledDisc(u'R', disc);
  RunFor(1100);
  EXPECT_EQ(combo->Items()->Strings(3), u"STATUTORY (R:)") << "the label replaced the item in place";
  EXPECT_EQ(DriveChanges, (std::vector<char16_t>{u'R'})) << "at the first check, not after five seconds";
  // Runs well past the five seconds, when a second report for the same notice would show up.
  RunFor(6000);
  EXPECT_EQ(DriveChanges.size(), 1u) << "one notice, one report";
}

TEST_F(DriveComboTest, ADiscInADvdRamDriveIsReportedAsSoonAsItsNameChangesToo) {
  const std::filesystem::path disc = EmptyDiscDrive(u'R');
  WriteFileText(Prefix.DriveC() / "windows/system32/ZEL3DVD.DLL", "");
  // Naming R here, with the library file in place, makes it a DVD-RAM drive. The notice has to be
  // matched under that kind too, or the early report would not come.
  WriteMachineString(Zel3DvdSettingsKey, Zel3DvdDrivesValue, u"R");
  TssDriveComboBox* combo = NewCombo();
  ASSERT_EQ(combo->Items()->Count(), 4);

  InsertLabelledDisc(u'R', disc);
  RunFor(1100);
  EXPECT_EQ(combo->Items()->Strings(3), u"STATUTORY (R:)");
  EXPECT_EQ(DriveChanges, (std::vector<char16_t>{u'R'})) << "the notice's drive type is the entry's";
}

TEST_F(DriveComboTest, TheComboAndTheFolderListFollowEachOther) {
  TssDriveComboBox* combo = NewCombo();
  auto* folders = NewComponent<TssDirectoryListBox>(Form);
  folders->SetParent(Form);
  combo->SetDirList(folders);
  combo->SetDrive(u'E');
  EXPECT_EQ(folders->Directory(), u"E:\\");
  // Choosing E has raised OnChange already, so the count starts again before the folder list
  // leads.
  Changes = 0;
  folders->SetDirectory(u"C:\\users\\Public");
  EXPECT_EQ(combo->Drive(), u'C');
  EXPECT_EQ(Changes, 0) << "following the folder list raises no OnChange";
  // The folder list is freed while still linked. The box has to let go of it, or it would keep a
  // pointer to a dead object.
  folders->Free();
  EXPECT_EQ(combo->DirList(), nullptr);
}

}  // namespace

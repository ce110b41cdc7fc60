/*
 * Exercises TssDrive, which describes the drive behind one letter, and TssDriveWalk, which hands
 * matching drives to a callback. Tests map letters to Linux folders inside a prefix, give a letter
 * a drive kind where they need one, and then question the component. Removing the mapped folder
 * stands for a missing medium, and injected file faults stand for media that refuse writing. The
 * walk fixture builds on the drive fixture and adds one set of drives of mixed kinds, so the same
 * letters can be filtered in several ways.
 */
#include "foundation/ssDrive.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <set>
#include <string>
#include <vector>

#include "platform/libs/Zel3Dvd.h"
#include "platform/libs/Zel3Fmt.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/Environment.h"
#include "platform/win/FileFaults.h"
#include "platform/win/Library.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ssDriveTest : public TPrefixTest {
 protected:
  // Absent modules, environment variables and recorded formatter calls live outside the fixture
  // object, so without these resets one test's changes would reach the next.
  void TearDown() override {
    ResetAbsentModules();
    ResetEnvironmentVariables();
    ResetZel3FmtCalls();
  }

  // Returns the Linux folder behind the letter, so that a test can fill it or remove it. An empty
  // kind writes nothing, and the walk tests then see that drive as a fixed one.
  fs::path MapKind(char16_t letter, const std::string& folder, const String& kind) {
    const fs::path target = FPrefix.MakeFolder(folder);
    MapDrive(letter, target);
    if (!kind.empty()) WriteDriveKind(letter, kind);
    return target;
  }

  static TComponentPtr<TssDrive> Drive(char16_t letter) {
    auto drive = MakeComponent<TssDrive>(nullptr);
    drive->SetDriveLetter(letter);
    return drive;
  }

  // Lists only the folder's direct entries. The set makes comparisons independent of the order of
  // directory_iterator, which is unspecified.
  static std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
};

// A new component already describes C: without being given a letter. WriteCheck starts off, so
// tests of the write test have to switch it on.
TEST_F(ssDriveTest, StartsOnDriveC) {
  const auto drive = MakeComponent<TssDrive>(nullptr);
  EXPECT_EQ(drive->DriveLetter(), u'C');
  EXPECT_EQ(drive->DriveString(), u"C:");
  EXPECT_FALSE(drive->WriteCheck());
  EXPECT_TRUE(drive->IsFixed());
  EXPECT_TRUE(drive->IsNTFS());
}

// The lower-case letter comes back as D:. Moving the same component to C: shows that type and file
// system name follow the letter and are not left over from the drive before.
TEST_F(ssDriveTest, NewLetterDescribesTheNewDrive) {
  MapKind(u'D', "usb", u"floppy");
  auto drive = Drive(u'd');
  EXPECT_EQ(drive->DriveString(), u"D:");
  EXPECT_EQ(drive->DriveType(), 2);
  EXPECT_TRUE(drive->IsFloppy());
  EXPECT_EQ(drive->FileSystemName(), u"FAT");
  drive->SetDriveLetter(u'C');
  EXPECT_TRUE(drive->IsFixed());
  EXPECT_EQ(drive->FileSystemName(), u"NTFS");
}

// A letter without a drive leaves Error at 0 and gives its reason through GetLastError, whereas a
// drive that exists reports its trouble through Error.
TEST_F(ssDriveTest, ReadinessTellsMissingDrivesAndMediaApart) {
  auto fixed = Drive(u'C');
  EXPECT_TRUE(fixed->IsExist());
  EXPECT_TRUE(fixed->IsReady());
  EXPECT_TRUE(fixed->IsMediaOK());

  auto missing = Drive(u'Q');
  EXPECT_FALSE(missing->IsExist());
  EXPECT_FALSE(missing->IsReady());
  // Checked directly after IsReady, because a later call may replace the last error.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
  EXPECT_EQ(missing->Error(), 0);

  // A removable drive whose medium is out.
  fs::remove(MapKind(u'D', "usb", u"floppy"));
  auto empty = Drive(u'D');
  EXPECT_TRUE(empty->IsExist());
  EXPECT_FALSE(empty->IsReady());
  // 21 is ERROR_NOT_READY in Windows, the one volume error here that makes IsReady false.
  EXPECT_EQ(empty->Error(), 21);

  // Another volume error still counts as ready, but not as a good medium.
  fs::remove(MapKind(u'G', "gone", u""));
  auto broken = Drive(u'G');
  EXPECT_TRUE(broken->IsReady());
  // 3 is ERROR_PATH_NOT_FOUND: IsReady accepts it, so callers that need a usable medium have to
  // ask IsMediaOK.
  EXPECT_EQ(broken->Error(), 3);
  EXPECT_FALSE(broken->IsMediaOK());
}

// The write test has to create something to learn whether the drive is writable. Equal listings
// before and after prove that its probe is gone again, and keep.txt proves that files already
// there survive.
TEST_F(ssDriveTest, WriteTestLeavesNothingBehind) {
  const fs::path usb = MapKind(u'D', "usb", u"floppy");
  WriteLinuxFile(usb / "keep.txt", "x");
  const auto driveC = Entries(FPrefix.DriveC());
  for (const char16_t letter : {u'C', u'D'}) {  // the folder test on NTFS, the file test on FAT
    auto drive = Drive(letter);
    drive->SetWriteCheck(true);
    EXPECT_TRUE(drive->IsReady()) << static_cast<char>(letter);
    EXPECT_EQ(drive->Error(), 0);
  }
  EXPECT_EQ(Entries(FPrefix.DriveC()), driveC);
  EXPECT_EQ(Entries(usb), (std::set<std::string>{"keep.txt"}));
}

// Error does not pass on the raw code of the failed call: ERROR_WRITE_PROTECT, which is 19, goes
// in and 29 comes out.
TEST_F(ssDriveTest, WriteProtectedMediumIsNotReady) {
  MapKind(u'D', "usb", u"floppy");
  auto drive = Drive(u'D');
  drive->SetWriteCheck(true);
  // Set up just before IsReady, which is the call that runs the write test, so the first creation
  // to fail is that of the probe file.
  FileSystemFaults::Instance().FailNth(1, ERROR_WRITE_PROTECT, TFileOperation::foCreate, true);
  EXPECT_FALSE(drive->IsReady());
  EXPECT_EQ(drive->Error(), 29);
  EXPECT_FALSE(drive->IsMediaOK());
}

// Only the folder creation fails here. The write test then falls back on a file, and its success
// also clears the error, so Error is 0 and not the access denial.
TEST_F(ssDriveTest, NTFSDriveThatRefusesFoldersIsReadyWhenFilesCanBeWritten) {
  auto drive = Drive(u'C');
  drive->SetWriteCheck(true);
  FileSystemFaults::Instance().FailNth(1, ERROR_ACCESS_DENIED, TFileOperation::foMkDir, true);
  EXPECT_TRUE(drive->IsReady());
  EXPECT_EQ(drive->Error(), 0);
}

// One component is asked each time, so IsEmpty has to look at the drive afresh. The file goes
// before the folder is made, which leaves the folder alone to decide the last answer.
TEST_F(ssDriveTest, EmptyMeansNothingInTheRoot) {
  const fs::path usb = MapKind(u'D', "usb", u"floppy");
  auto drive = Drive(u'D');
  EXPECT_TRUE(drive->IsEmpty());
  WriteLinuxFile(usb / "file.txt", "x");
  EXPECT_FALSE(drive->IsEmpty());
  fs::remove(usb / "file.txt");
  fs::create_directory(usb / "folder");
  EXPECT_FALSE(drive->IsEmpty());
}

TEST_F(ssDriveTest, SpaceIsTheVolumesAndZeroWithoutMedium) {
  struct statvfs facts{};
  ASSERT_EQ(::statvfs(FPrefix.DriveC().c_str(), &facts), 0);
  // statvfs counts f_blocks in units of f_frsize, so that is the factor that gives bytes.
  const Int64 total = static_cast<Int64>(facts.f_blocks) * static_cast<Int64>(facts.f_frsize);
  auto drive = Drive(u'C');
  EXPECT_EQ(drive->TotalSpace(), total);
  EXPECT_GT(drive->FreeSpace(), 0);
  EXPECT_LE(drive->FreeSpace(), total);

  fs::remove(MapKind(u'D', "usb", u"floppy"));
  auto empty = Drive(u'D');
  EXPECT_EQ(empty->FreeSpace(), 0);
  EXPECT_EQ(empty->TotalSpace(), 0);

  // Windows 95 before OSR2 counts in clusters of 4096 bytes here.
  const TWindowsIdentityScope win95(WindowsIdentity(VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950));
  // Integer division drops an incomplete cluster: 10000 bytes would be reported as 2 * 4096 =
  // 8192. The component was created before the identity changed, so the Windows version must be
  // consulted when the space is asked for.
  EXPECT_EQ(drive->TotalSpace(), total / 4096 * 4096);
}

TEST_F(ssDriveTest, VolumeLabelNameLengthAndNetworkName) {
  const fs::path usb = MapKind(u'D', "usb", u"floppy");
  // The label is kept in a file in the drive's root folder. The newline that ends it must not
  // become part of VolumeLabel.
  WriteLinuxFile(usb / ".windows-label", "DATA\n");
  auto drive = Drive(u'D');
  EXPECT_EQ(drive->VolumeLabel(), u"DATA");
  EXPECT_TRUE(drive->SetVolLabel(u"BACKUP"));
  EXPECT_EQ(drive->VolumeLabel(), u"BACKUP");
  EXPECT_EQ(Drive(u'C')->MaxNameLength(), 255);
  EXPECT_EQ(Drive(u'C')->UNC(), u"");

  // For a letter without a drive the queries answer with empty values, and setting a label returns
  // false.
  auto missing = Drive(u'Q');
  EXPECT_FALSE(missing->SetVolLabel(u"X"));
  EXPECT_EQ(missing->VolumeLabel(), u"");
  EXPECT_EQ(missing->MaxNameLength(), 0);

  // N: points at the share through the prefix path unc/SERVER/SHARE, and UNC has to turn that back
  // into the Windows form. A local drive such as C: gives an empty string.
  MapUncShare(u"SERVER", u"SHARE", FPrefix.MakeFolder("share"));
  MapDrive(u'N', "unc/SERVER/SHARE");
  WriteDriveKind(u'N', u"network");
  auto network = Drive(u'N');
  EXPECT_TRUE(network->IsRemote());
  EXPECT_EQ(network->UNC(), u"\\\\SERVER\\SHARE");
}

TEST_F(ssDriveTest, FormatsOnlyRemovableMedia) {
  // Puts the library's file where the system's search finds it. A null Entry in LastZel3FmtCall
  // means that no call has reached the formatter since the last reset.
  WriteLinuxFile(OnC("windows/system32/zel3fmt.DLL"), "");
  MapKind(u'D', "usb", u"floppy");
  Drive(u'C')->FormatRemovableDisk();
  EXPECT_EQ(LastZel3FmtCall().Entry, nullptr);

  Drive(u'D')->FormatRemovableDisk();
  ASSERT_NE(LastZel3FmtCall().Entry, nullptr);
  EXPECT_STREQ(LastZel3FmtCall().Entry, "ssFmtDisk");
  // The formatter counts drives from 0 for A:, so D: is 3.
  EXPECT_EQ(LastZel3FmtCall().Drive, 3);
  EXPECT_EQ(LastZel3FmtCall().Window, 0u);

  // Unlike the direct format, the dialog opens even when the component stands on C:.
  Drive(u'C')->FormatRemovableDiskDialog();
  EXPECT_STREQ(LastZel3FmtCall().Entry, "ssFmtDlg");

  // The dialog call above is still recorded, so it must be cleared before a null Entry can show
  // that an absent library leads to no call.
  ResetZel3FmtCalls();
  SetModuleAbsent(Zel3FmtName, true);
  Drive(u'D')->FormatRemovableDisk();
  Drive(u'D')->FormatRemovableDiskDialog();
  EXPECT_EQ(LastZel3FmtCall().Entry, nullptr);
}

// Reaches the properties by name, through the published type information. SetPropValue also has to
// convert the text True to a Boolean.
TEST_F(ssDriveTest, PublishesItsProperties) {
  auto drive = Drive(u'C');
  SetOrdProp(drive.get(), u"DriveLetter", u'D');
  EXPECT_EQ(drive->DriveString(), u"D:");
  SetPropValue(drive.get(), u"WriteCheck", u"True");
  EXPECT_TRUE(drive->WriteCheck());
  const auto walk = MakeComponent<TssDriveWalk>(nullptr);
  EXPECT_EQ(GetEnumProp(walk.get(), u"DriveKind"), u"dwFixedDrives");
  EXPECT_TRUE(IsPublishedProp(walk.get(), u"OnFoundDrive"));
}

// Besides the prefix's own C:, there are a floppy A:, a CD-ROM D:, a fixed E:, a network F: and a
// DVD-RAM H:.
class ssDriveWalkTest : public ssDriveTest {
 protected:
  void SetUp() override {
    MapKind(u'A', "floppy", u"floppy");
    MapKind(u'D', "cd", u"cdrom");
    MapKind(u'E', "data", u"");
    MapUncShare(u"SERVER", u"SHARE", FPrefix.MakeFolder("share"));
    MapDrive(u'F', "unc/SERVER/SHARE");
    WriteDriveKind(u'F', u"network");
    // A DVD-RAM drive: removable, but not a floppy.
    MapKind(u'H', "dvd", u"cdrom");
    WriteLinuxFile(OnC("windows/system32/ZEL3DVD.DLL"), "");
    WriteMachineString(Zel3DvdSettingsKey, Zel3DvdDrivesValue, u"H");
  }

  // The letters reported, in order; Stop after the first when stopFirst.
  static String Walk(TDriveWalkKind kind, bool includeFloppy, bool stopFirst = false) {
    const auto walk = MakeComponent<TssDriveWalk>(nullptr);
    walk->SetDriveKind(kind);
    walk->SetIncludeFloppy(includeFloppy);
    String letters;
    // The handler holds letters and walk by reference, which is valid because Execute calls it
    // before this function returns.
    walk->SetOnFoundDrive([&](TssDrive* drv) {
      letters += drv->DriveLetter();
      if (stopFirst) walk->Stop();
    });
    walk->Execute();
    // The flag stays set after Execute returns, so a caller can tell a stopped walk from a
    // complete one.
    EXPECT_EQ(walk->StopFlag(), stopFirst);
    return letters;
  }
};

// Leaving out floppies removes A: but keeps H:, although both are removable. The fixed drives
// contain no floppy, so the flag changes nothing there, and the local drives are all drives
// without F:.
TEST_F(ssDriveWalkTest, ReportsTheDrivesOfOneKindFromAToZ) {
  const auto walk = MakeComponent<TssDriveWalk>(nullptr);
  EXPECT_EQ(walk->DriveKind(), dwFixedDrives);
  EXPECT_FALSE(walk->IncludeFloppy());
  EXPECT_EQ(Walk(dwFixedDrives, false), u"CE");
  EXPECT_EQ(Walk(dwFixedDrives, true), u"CE");
  EXPECT_EQ(Walk(dwAllDrives, false), u"CDEFH");
  EXPECT_EQ(Walk(dwAllDrives, true), u"ACDEFH");
  EXPECT_EQ(Walk(dwLocalDrives, false), u"CDEH");
  EXPECT_EQ(Walk(dwLocalDrives, true), u"ACDEH");
  EXPECT_EQ(Walk(dwRemoteDrives, true), u"F");
}

TEST_F(ssDriveWalkTest, StopEndsTheWalk) { EXPECT_EQ(Walk(dwAllDrives, true, true), u"A"); }

// Only the letter of the path counts, and it is returned in upper case. The variable's name is
// matched without regard to case: it is set as ComSpec and removed as COMSPEC, after which C is
// the fallback.
TEST_F(ssDriveTest, SystemDriveIsThatOfComSpec) {
  EXPECT_EQ(GetComSpecDrive(), u"C");
  SetEnvironmentVariable(u"ComSpec", String(u"d:\\windows\\cmd.exe"));
  EXPECT_EQ(GetComSpecDrive(), u"D");
  SetEnvironmentVariable(u"COMSPEC", std::nullopt);
  EXPECT_EQ(GetComSpecDrive(), u"C");
}

}  // namespace

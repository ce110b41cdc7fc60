/*
 * Pins down how TssDriveType sorts a drive letter into a numeric type and a group of overlapping
 * yes-or-no tests. TrueTests collects the names of the tests that answer true, so a case compares
 * the complete answer and an unexpected extra one fails too. The fixture maps one letter per kind.
 * The result also depends on the DVD library and on the Windows version, which tests change
 * through absent modules and an identity scope.
 */
#include "foundation/ssDriveType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/libs/Zel3Dvd.h"
#include "platform/win/Library.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

using TKindTest = bool (TssDriveType::*)() const;

std::set<std::string> TrueTests(const TssDriveType& drive) {
  // A further kind test has to be entered here by hand, otherwise the comparisons never see its
  // answer.
  static const std::vector<std::pair<std::string, TKindTest>> tests{
      {"IsCDROM", &TssDriveType::IsCDROM},     {"IsDVDRAM", &TssDriveType::IsDVDRAM},
      {"IsFixed", &TssDriveType::IsFixed},     {"IsRemovable", &TssDriveType::IsRemovable},
      {"IsRemote", &TssDriveType::IsRemote},   {"IsLocal", &TssDriveType::IsLocal},
      {"IsRamdisk", &TssDriveType::IsRamdisk}, {"IsFloppy", &TssDriveType::IsFloppy},
      {"IsMODisk", &TssDriveType::IsMODisk},
  };
  std::set<std::string> names;
  for (const auto& [name, test] : tests) {
    if ((drive.*test)()) names.insert(name);
  }
  return names;
}

class ssDriveTypeTest : public TPrefixTest {
 protected:
  void SetUp() override {
    MapKind(u'A', "floppy", u"floppy");
    MapKind(u'E', "cd", u"cdrom");
    MapKind(u'F', "share", u"network");
    MapKind(u'M', "mo", u"removable-no-such-kind");
    MapKind(u'R', "ram", u"ramdisk");
  }
  void TearDown() override { ResetAbsentModules(); }

  void MapKind(char16_t letter, const std::string& folder, const String& kind) {
    MapDrive(letter, FPrefix.MakeFolder(folder));
    WriteDriveKind(letter, kind);
  }

  // The DVD library installed where the system's search finds it, reporting E: as DVD-RAM.
  void InstallDvdLibrary() {
    // Both steps are needed: the file makes the library available, and the setting names its
    // DVD-RAM drives. The lower-case e must still match E:.
    WriteLinuxFile(OnC("windows/system32/ZEL3DVD.DLL"), "");
    WriteMachineString(Zel3DvdSettingsKey, Zel3DvdDrivesValue, u"e");
  }
};

TEST_F(ssDriveTypeTest, TellsTheKindsApart) {
  // Code uses the values of GetDriveType in Windows: 1 no root folder, 2 removable, 3 fixed, 4
  // remote, 5 CD-ROM, 6 RAM disk.
  struct TCase {
    char16_t Letter;
    Integer Code;
    std::set<std::string> Expected;
  };
  const TCase cases[] = {
      {u'C', 3, {"IsFixed", "IsLocal"}},
      {u'c', 3, {"IsFixed", "IsLocal"}},
      {u'A', 2, {"IsRemovable", "IsLocal", "IsFloppy"}},
      {u'E', 5, {"IsCDROM", "IsLocal"}},
      {u'F', 4, {"IsRemote"}},
      {u'M', 3, {"IsFixed", "IsLocal"}},  // an unknown kind is a fixed drive
      {u'R', 6, {"IsRamdisk", "IsLocal"}},
      {u'Q', 1, {"IsLocal"}},  // no root folder: neither undeterminable nor remote
  };
  for (const auto& c : cases) {
    const TssDriveType drive(c.Letter);
    EXPECT_EQ(drive.DriveType(), c.Code) << static_cast<char>(c.Letter);
    EXPECT_EQ(TrueTests(drive), c.Expected) << static_cast<char>(c.Letter);
  }
}

// Version 4.10.1998 is Windows 98. The same A: that is a floppy in the table above stays removable
// there but answers IsMODisk instead.
TEST_F(ssDriveTypeTest, FloppyOnlyOnTheNTFamily) {
  const TWindowsIdentityScope identity(WindowsIdentity(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998));
  const TssDriveType drive(u'A');
  EXPECT_TRUE(drive.IsRemovable());
  EXPECT_FALSE(drive.IsFloppy());
  EXPECT_TRUE(drive.IsMODisk());
}

// The library's answer changes the type from 5 to 2, yet IsCDROM stays true. Being removable and
// no floppy, the drive also answers IsMODisk.
TEST_F(ssDriveTypeTest, DVDRAMDriveCountsAsRemovable) {
  InstallDvdLibrary();
  const TssDriveType drive(u'E');
  EXPECT_EQ(drive.DriveType(), 2);
  EXPECT_EQ(TrueTests(drive), (std::set<std::string>{"IsCDROM", "IsDVDRAM", "IsRemovable", "IsLocal", "IsMODisk"}));
}

// Takes away one condition at a time: the whole library, then only its IsDVDRAM entry, then a
// Windows version that uses it. The resets in between keep one cause from hiding the next.
TEST_F(ssDriveTypeTest, WithoutTheDvdLibraryACDROMStaysOne) {
  InstallDvdLibrary();
  SetModuleAbsent(Zel3DvdName, true);
  EXPECT_EQ(TssDriveType(u'E').DriveType(), 5);
  ResetAbsentModules();
  SetEntryAbsent(Zel3DvdName, "IsDVDRAM", true);
  EXPECT_EQ(TssDriveType(u'E').DriveType(), 5);
  ResetAbsentModules();
  // Windows 2000 does not ask the library.
  const TWindowsIdentityScope identity(WindowsIdentity(VER_PLATFORM_WIN32_NT, 5, 0, 2195));
  EXPECT_EQ(TssDriveType(u'E').DriveType(), 5);
}

}  // namespace

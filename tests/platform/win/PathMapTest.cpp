/*
 * Tests the mapping between Windows paths and Linux paths in both directions, over drive C: of a
 * temporary prefix, a mapped drive D: and a UNC share. MapWindowsPath is checked for matching
 * without regard to case, for its error codes and for staying current when folders change;
 * LinuxToWindowsPath for which drive or share claims a path. The remaining tests cover link
 * resolution, the refusal to map the Linux root, and prefixes closed to the user. Most
 * expectations compare with real files made by the fixture or by the test.
 */
#include "platform/win/PathMap.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class PathMapTest : public TPrefixTest {
 protected:
  void SetUp() override {
    WriteLinuxFile(OnC("Data/Trn/File.txt"), "x");
    FShare = FPrefix.MakeFolder("share");
    WriteLinuxFile(FShare / "f.txt", "y");
    // The share is registered as srv and Share; the look-ups below spell both parts in other cases
    // on purpose.
    MapUncShare(u"srv", u"Share", FShare);
    FDriveD = FPrefix.MakeFolder("d");
    MapDrive(u'D', FDriveD);
  }

  fs::path FShare;
  fs::path FDriveD;
};

// One row of the mapping table. Error 0 together with Exists false means a path whose folder is
// there but whose last name is not, which is what creating a file needs.
struct TMapCase {
  const char16_t* Path;
  Cardinal Error;
  bool Exists;
  const char* Relative;  // below drive C: ("" for no check)
};

TEST_F(PathMapTest, FindsEveryComponentWithoutRegardToCase) {
  const TMapCase cases[] = {
      {u"C:\\Data\\Trn\\File.txt", 0, true, "Data/Trn/File.txt"},
      {u"c:\\data\\trn\\file.txt", 0, true, "Data/Trn/File.txt"},
      {u"C:\\DATA\\TRN\\FILE.TXT", 0, true, "Data/Trn/File.txt"},
      {u"C:/data/trn/file.txt... ", 0, true, "Data/Trn/File.txt"},
      {u"C:\\data\\trn\\New.Txt", 0, false, "Data/Trn/New.Txt"},
      {u"C:\\data\\missing\\x.txt", ERROR_PATH_NOT_FOUND, false, ""},
      {u"C:\\data\\trn\\file.txt\\below", ERROR_PATH_NOT_FOUND, false, ""},
      {u"C:\\", 0, true, ""},
      {u"Q:\\x", ERROR_PATH_NOT_FOUND, false, ""},
      {u"C:\\a<b", ERROR_INVALID_NAME, false, ""},
      {u"\\\\?\\C:\\Data\\..\\x", ERROR_INVALID_NAME, false, ""},
      {u"\\\\SRV\\share\\F.TXT", 0, true, ""},
      {u"\\\\other\\x\\f", ERROR_BAD_NETPATH, false, ""},
      {u"\\\\.\\VWIN32", ERROR_FILE_NOT_FOUND, false, ""},
      {u"", ERROR_PATH_NOT_FOUND, false, ""},
  };
  for (const TMapCase& c : cases) {
    const TMappedPath mapped = MapWindowsPath(c.Path);
    EXPECT_EQ(mapped.Error, c.Error) << StringToUtf8(c.Path);
    EXPECT_EQ(mapped.Exists, c.Exists) << StringToUtf8(c.Path);
    if (*c.Relative) {
      EXPECT_EQ(mapped.Path, OnC(c.Relative)) << StringToUtf8(c.Path);
    }
  }
  // The mapped path starts at the resolved share folder, hence the canonical form, and the file
  // keeps its spelling on disk.
  EXPECT_EQ(MapWindowsPath(u"\\\\srv\\SHARE\\f.txt").Path, fs::canonical(FShare) / "f.txt");
}

// Two names have one key exactly when an open of the one reaches the file of the other.
TEST_F(PathMapTest, NamesOfOneOpenedKeyOpenOneFile) {
  const struct {
    const char16_t* Other;
    bool Same;
  } cases[] = {{u"File.txt", true}, {u"FILE.TXT", true},  {u"file.txt.", true}, {u"file.txt ", true},
               {u"file.txt. .", true}, {u"file.tx", false}, {u".file.txt", false}, {u"file.txt_", false}};
  for (const auto& c : cases) {
    // Each row asks the file system and the key function the same question, so the two cannot
    // drift apart unnoticed.
    const bool opened = MapWindowsPath(String(u"C:\\Data\\Trn\\") + c.Other).Exists;
    EXPECT_EQ(opened, c.Same) << StringToUtf8(c.Other);
    EXPECT_EQ(OpenedNameKey(c.Other) == OpenedNameKey(u"File.txt"), c.Same) << StringToUtf8(c.Other);
  }
  // A name of dots alone must not shrink to the key of the empty name.
  EXPECT_NE(OpenedNameKey(u"..."), OpenedNameKey(u""));
}

TEST_F(PathMapTest, RelativePathsUseTheEmulatedCurrentFolders) {
  // With C:\data current, trn\FILE.TXT is taken below it, \Data\trn starts at the root of C:, and
  // D:new.txt uses the current folder of D:, here its root.
  SetCurrentFolder(u"C:\\data");
  EXPECT_EQ(MapWindowsPath(u"trn\\FILE.TXT").Path, OnC("Data/Trn/File.txt"));
  EXPECT_EQ(MapWindowsPath(u"\\Data\\trn").Path, OnC("Data/Trn"));
  EXPECT_EQ(MapWindowsPath(u"D:new.txt").Path, fs::canonical(FDriveD) / "new.txt");
}

TEST_F(PathMapTest, ExactSpellingWinsOverOtherCases) {
  fs::create_directories(OnC("TRN2"));
  fs::create_directories(OnC("trn2"));
  EXPECT_EQ(MapWindowsPath(u"C:\\trn2").Path, OnC("trn2"));
  EXPECT_EQ(MapWindowsPath(u"C:\\TRN2").Path, OnC("TRN2"));
  // Neither folder is spelt Trn2, so the first in byte order is taken: capital T sorts before
  // small t, which gives TRN2.
  EXPECT_EQ(MapWindowsPath(u"C:\\Trn2").Path, OnC("TRN2"));
}

// A name spelt otherwise than on disk is found again after its folder changed: a spelling
// added that sorts before the one found is taken, though the one found is still there.
TEST_F(PathMapTest, ANameFoundWithoutRegardToCaseFollowsItsFolder) {
  // The folder's change time is set well back, so that the next change is seen whatever the
  // clock's step.
  fs::last_write_time(OnC("Data"), fs::file_time_type::clock::now() - std::chrono::seconds(10));
  EXPECT_EQ(MapWindowsPath(u"C:\\data\\trn").Path, OnC("Data/Trn"));
  fs::create_directories(OnC("Data/TRN"));
  EXPECT_EQ(MapWindowsPath(u"C:\\data\\trn").Path, OnC("Data/TRN")) << "the first in byte order";
  fs::remove_all(OnC("Data/TRN"));
  EXPECT_EQ(MapWindowsPath(u"C:\\data\\trn").Path, OnC("Data/Trn"));
  // Only the spelling changes here; a remembered Data/Trn would now name a folder that is gone.
  fs::rename(OnC("Data/Trn"), OnC("Data/TRN"));
  EXPECT_EQ(MapWindowsPath(u"C:\\data\\trn").Path, OnC("Data/TRN"));
  fs::remove_all(OnC("Data/TRN"));
  EXPECT_FALSE(MapWindowsPath(u"C:\\data\\trn").Exists);
}

// A folder whose names a look-up read stays current at once, whoever changes it: this process
// outside the layer, or a child of a fork that looked it up too.
TEST_F(PathMapTest, ANameMissedOnceIsFoundAtOnceWhenMade) {
  const fs::path trn = OnC("Data/Trn");
  // The same name is asked for each time, so a remembered miss or an outdated spelling would show
  // in the next answer.
  const auto found = [] { return MapWindowsPath(u"C:\\Data\\Trn\\new.txt"); };
  EXPECT_FALSE(found().Exists);
  WriteLinuxFile(trn / "NEW.TXT", "x");
  EXPECT_EQ(found().Path, trn / "NEW.TXT");
  fs::rename(trn / "NEW.TXT", trn / "New.txt");
  EXPECT_EQ(found().Path, trn / "New.txt");
  fs::remove(trn / "New.txt");
  EXPECT_FALSE(found().Exists);
  const pid_t child = ::fork();
  // The child starts with whatever the parent's look-ups left in memory, misses the name itself,
  // then makes the file and must find it. It leaves through _exit so that it does not run the test
  // program's exit handlers; its exit code carries the verdict to the parent.
  if (child == 0) {
    const bool missed = !found().Exists;
    WriteLinuxFile(trn / "NEW.txt", "x");
    ::_exit(missed && found().Path == trn / "NEW.txt" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent last saw this name missing and must now find the file the child made.
  EXPECT_EQ(found().Path, trn / "NEW.txt");
}

TEST_F(PathMapTest, LinuxPathsHaveAWindowsFormOnlyInsideADrive) {
  EXPECT_EQ(LinuxToWindowsPath(OnC("Data/Trn/File.txt")), String(u"C:\\Data\\Trn\\File.txt"));
  EXPECT_EQ(LinuxToWindowsPath(FPrefix.DriveC()), String(u"C:\\"));
  EXPECT_EQ(LinuxToWindowsPath(FShare / "f.txt"), String(u"\\\\srv\\Share\\f.txt"));
  EXPECT_EQ(LinuxToWindowsPath("/usr/bin"), std::nullopt);
  // A drive whose root lies inside another drive claims what is below it.
  MapDrive(u'E', OnC("Data"));
  EXPECT_EQ(LinuxToWindowsPath(OnC("Data/Trn")), String(u"E:\\Trn"));
}

// As Wine maps them back: a link inside a drive keeps its name, and a drive (Wine's Z:, the
// whole machine) wins over a share that also holds the path.
TEST_F(PathMapTest, ALinkInsideADriveKeepsItsNameAndADriveWinsOverAShare) {
  const fs::path outside = FPrefix.MakeFolder("outside");
  fs::create_directory_symlink(outside, OnC("linkout"));
  EXPECT_EQ(LinuxToWindowsPath(OnC("linkout/f.txt")), String(u"C:\\linkout\\f.txt"));
  // The link gives its target a Windows name only when the path goes through the link; asked for
  // directly, the target lies in no drive or share.
  EXPECT_EQ(LinuxToWindowsPath(outside / "f.txt"), std::nullopt);
  // The link is made by hand because MapDrive refuses the root.
  fs::create_directory_symlink("/", DosDevicesPath() / "z:");
  // The expected path is the whole Linux path behind Z: with its slashes turned, so
  // /tmp/p/share/f.txt would be Z:\tmp\p\share\f.txt.
  String share = u"Z:" + Utf8ToString((fs::weakly_canonical(FShare) / "f.txt").string());
  std::replace(share.begin(), share.end(), u'/', u'\\');
  EXPECT_EQ(LinuxToWindowsPath(FShare / "f.txt"), share);
  // Z: holds this path too, yet C:, whose root is nearer to it, still wins.
  EXPECT_EQ(LinuxToWindowsPath(OnC("linkout")), String(u"C:\\linkout"));
}

TEST_F(PathMapTest, ResolvesLinksAsFarAsThePathExists) {
  const fs::path c = FPrefix.DriveC();
  fs::create_directory_symlink(FShare, OnC("toshare"));
  fs::create_symlink(c / "nowhere", OnC("dangling"));
  fs::create_symlink(c / "loop", OnC("loop"));
  const fs::path cases[] = {
      c / "Data/Trn/File.txt", c / "Data/Trn/", c / "Data/Missing/x/", c / "Data/Trn/File.txt/below",
      c / "toshare/f.txt",     c / "toshare/new/y", c / "Data/../toshare/./f.txt", c / "Data/Missing/../Trn",
      c / "dangling/x",        c / "dangling",      c / "Data/Trn/File.txt/",      "/",
  };
  // The standard weakly_canonical serves as the reference for both the path and whether there is
  // an error, so rows that fail need no expected value of their own.
  for (const fs::path& path : cases) {
    std::error_code expectedError;
    const fs::path expected = fs::weakly_canonical(path, expectedError);
    std::error_code error;
    EXPECT_EQ(ResolvedLinuxPath(path, error), expected) << path;
    EXPECT_EQ(bool(error), bool(expectedError)) << path;
  }
  std::error_code error;
  // This link points to itself and can never be resolved, so an error is required whatever the
  // reference would say.
  ResolvedLinuxPath(OnC("loop/x"), error);
  EXPECT_TRUE(error);
}

TEST_F(PathMapTest, NoDriveMayExposeTheLinuxRoot) {
  EXPECT_THROW(MapDrive(u'Z', "/"), EArgumentException);
  // This spelling leads back to the root, so the check has to look at the resolved folder and not
  // at the text.
  EXPECT_THROW(MapDrive(u'Z', "/usr/.."), EArgumentException);
  EXPECT_THROW(MapUncShare(u"srv", u"root", "/"), EArgumentException);
  // A refused mapping must leave no drive behind.
  EXPECT_FALSE(IsDriveMapped(u'Z'));
  EXPECT_THROW(MapDrive(u'1', FDriveD), EArgumentException);
}

// A prefix that another user keeps to itself is one that this user cannot reach, named.
TEST_F(PathMapTest, APrefixTheUserCannotEnterIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  if (const auto why = fixtures::LetOthersThrough(FPrefix.Root())) GTEST_SKIP() << *why;
  // The answer is a small number because it comes back from RunAsOtherUser: 0 for nothing
  // unreachable, 1 for the prefix, 2 for its drives folder, 3 for any other folder.
  const auto unreachable = [] {
    const std::optional<std::filesystem::path> folder = UnreachablePrefixFolder();
    if (!folder) return 0;
    if (*folder == PrefixPath()) return 1;
    return *folder == DosDevicesPath() ? 2 : 3;
  };
  EXPECT_EQ(unreachable(), 0);
  const struct {
    const char* Name;
    std::filesystem::path Folder;
    int Answer;
  } cases[] = {{"the prefix", FPrefix.Root(), 1}, {"its drives", FPrefix.Root() / "dosdevices", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both folders are opened again for each row; otherwise the closed prefix of the first row
    // would hide the drives folder in the second. The query that must answer 0 proves the starting
    // state before one folder is closed.
    std::filesystem::permissions(FPrefix.Root(), std::filesystem::perms(0755));
    std::filesystem::permissions(FPrefix.Root() / "dosdevices", std::filesystem::perms(0755));
    EXPECT_EQ(fixtures::RunAsOtherUser(unreachable), 0);
    std::filesystem::permissions(c.Folder, std::filesystem::perms(0700));
    EXPECT_EQ(fixtures::RunAsOtherUser(unreachable), c.Answer);
  }
}

TEST_F(PathMapTest, DriveListFollowsTheLinks) {
  EXPECT_EQ(MappedDrives(), (std::vector<char16_t>{u'C', u'D'}));
  // Bit 0 stands for A:, so C: and D: are bits 2 and 3 and the mask is 4 + 8 = 12.
  EXPECT_EQ(MappedDriveMask(), (1u << 2) | (1u << 3));
  UnmapDrive(u'D');
  EXPECT_FALSE(DriveRoot(u'D').has_value());
  // A dangling link is a drive without its medium.
  MapDrive(u'F', FPrefix.Root() / "gone");
  // The drive counts as mapped although its target is missing, and a path on it gives
  // ERROR_NOT_READY, where an unmapped letter gives ERROR_PATH_NOT_FOUND.
  EXPECT_TRUE(IsDriveMapped(u'F'));
  EXPECT_EQ(MapWindowsPath(u"F:\\x").Error, ERROR_NOT_READY);
}

}  // namespace

#include "foundation/ssPrcInf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/rtl/StrUtils.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ssPrcInfTest : public TPrefixTest {
 protected:
  static bool IsAlive(const String& exeName) {
    TssProcessInfo info;
    info.SetExeName(exeName);
    return info.isAlive();
  }

  // The process list holds the prefix's own programs: the stand-in lies on drive C.
  fs::path Folder() const { return FPrefix.DriveC() / "bin"; }
};

TEST_F(ssPrcInfTest, FindsTheMainApplicationWhileItRuns) {
  const TDiVadiGuard guard;
  TStandInProcess process(Folder(), "DiVadi.exe");
  EXPECT_TRUE(IsAlive(u"DiVadi.exe"));
  // The folder is dropped and letter case does not matter.
  EXPECT_TRUE(IsAlive(u"C:\\ZEL\\Zu2015\\DIVADI.EXE"));
  process.Stop();
  EXPECT_FALSE(IsAlive(u"DiVadi.exe"));
}

TEST_F(ssPrcInfTest, EmptyOrUnknownNamesAreNotAlive) {
  EXPECT_FALSE(IsAlive(u""));
  EXPECT_FALSE(IsAlive(u"C:\\ZEL\\"));
  EXPECT_FALSE(IsAlive(u"NoSuchProgram" + Utf8ToString(std::to_string(::getpid())) + u".exe"));
}

TEST_F(ssPrcInfTest, NT4EnumeratesTheProcessModules) {
  const TWindowsIdentityScope identity(WindowsIdentity(VER_PLATFORM_WIN32_NT, 4, 0, 1381));
  const std::string name = "Nt4Probe" + std::to_string(::getpid()) + ".exe";
  // The module file name is a Windows path: the program lies on a drive.
  TStandInProcess process(FPrefix.DriveC() / "bin", name);
  EXPECT_TRUE(IsAlive(u"c:\\" + UpperCase(Utf8ToString(name))));
  process.Stop();
  EXPECT_FALSE(IsAlive(Utf8ToString(name)));
}

}  // namespace

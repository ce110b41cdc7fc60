/*
 * Checks that the stream classes reach files through Windows paths, with mode words turned into
 * share modes and failures into exceptions. The streams stay open within a test, so later opens
 * meet their share modes.
 */
#include "platform/win/WindowsMachine.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class WindowsMachineTest : public TPrefixTest {};

// Nothing here names the installer: the test main starts the platform as the programs do.
TEST_F(WindowsMachineTest, FileStreamsOpenWindowsPaths) {
  WriteLinuxFile(OnC("Zel/WMenu.ini"), "[Menu]");
  TFileStream stream(u"c:\\zel\\wmenu.ini", fmOpenRead | fmShareDenyWrite);
  char buffer[6];
  stream.ReadBuffer(buffer, 6);
  // The buffer has no terminating zero, so its length is given.
  EXPECT_EQ(std::string(buffer, 6), "[Menu]");
}

TEST_F(WindowsMachineTest, ModeWordsBecomeShareModes) {
  TFileStream writer(u"C:\\new.txt", fmCreate);
  EXPECT_TRUE(fs::exists(OnC("new.txt")));
  // fmCreate shares nothing; fmShareDenyNone reads beside a reader that allows it.
  EXPECT_THROW(TFileStream(u"C:\\new.txt", fmOpenRead | fmShareDenyNone), EFOpenError);
  TFileStream shared(u"C:\\new2.txt", fmCreate | fmShareDenyNone);
  TFileStream second(u"C:\\new2.txt", fmOpenRead | fmShareDenyNone);
  // The first stream is still open for writing, which a reader that denies writers cannot accept.
  EXPECT_THROW(TFileStream(u"C:\\new2.txt", fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST_F(WindowsMachineTest, FailuresCarryTheWindowsCode) {
  try {
    OpenWindowsFile(u"C:\\none\\x.txt", fmOpenRead);
    // Reached only if the open wrongly succeeds.
    FAIL();
  } catch (const EOSError& error) {
    // The missing folder, not the file, decides the code.
    EXPECT_EQ(error.ErrorCode(), static_cast<Integer>(ERROR_PATH_NOT_FOUND));
  }
  EXPECT_THROW(TFileStream(u"C:\\missing.txt", fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(u"Q:\\x.txt", fmCreate), EFCreateError);
}

}  // namespace

/*
 * Checks how ssZELTrashPath turns a source file and a destination into recycle folders, and which
 * code it gives when it refuses a pair. A path is built from a base folder, "Recycle", a stamp of
 * the current minute and the source's own folder. The fixture fixes both outside inputs, the clock
 * and the program's bin folder, so that the expected paths can be written out in full.
 */
#include "foundation/ssTrash.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/ssComFolder.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class TFixedBinFolder : public TssCommonFolder {
 public:
  String GetBinFolder() override { return u"C:\\APP\\BIN"; }
};

class ssTrashTest : public TPrefixTest {
 protected:
  void SetUp() override {
    // The 59 seconds show that the stamp, 201512011230, cuts to the minute and does not round up.
    SetClock([] { return EncodeDateTime(2015, 12, 1, 12, 30, 59, 0); });
    TssCommonFolder::SetObject(std::make_unique<TFixedBinFolder>());
  }
  void TearDown() override {
    // Removes the replacement folder object, which would otherwise serve later tests as well.
    FreeCommonFolder();
    ResetClock();
  }

  static Integer RefusalCode(const String& src, const String& dst) {
    ssZELTrashPath trash;
    try {
      trash.SetPath(src, dst);
    } catch (const ETrashException& error) {
      EXPECT_EQ(error.ErrorMsg, error.Message());
      return error.ErrorCode;
    }
    // Stands for "not refused"; 0 cannot, because it is one of the codes.
    return -1;
  }
};

TEST_F(ssTrashTest, PathsByKindOfSourceAndDestination) {
  WriteLinuxFile(OnC("DATA/a.txt"), "x");
  struct TCase {
    const char16_t* Src;
    const char16_t* Dst;
    const char16_t* Root;
    const char16_t* Recycle;
  };
  // With no destination the base is the bin folder moved to the source's drive, so D:\X\a.txt goes
  // below D:\APP\BIN. A source on a share loses the share name when the destination is that share,
  // but keeps \SV\share below a drive, where the origin would otherwise be lost.
  const TCase cases[] = {
      {u"C:\\APP\\DATA\\a.txt", u"", u"C:\\APP\\BIN\\Recycle\\201512011230", u"C:\\APP\\BIN\\Recycle\\201512011230\\APP\\DATA\\"},
      {u"D:\\X\\a.txt", u"", u"D:\\APP\\BIN\\Recycle\\201512011230", u"D:\\APP\\BIN\\Recycle\\201512011230\\X\\"},
      {u"C:\\a.txt", u"E:\\BK", u"E:\\BK\\Recycle\\201512011230", u"E:\\BK\\Recycle\\201512011230\\"},
      {u"C:\\DATA\\*.txt", u"E:\\BK\\", u"E:\\BK\\Recycle\\201512011230", u"E:\\BK\\Recycle\\201512011230\\DATA\\"},
      {u"C:\\DATA\\a.txt", u"\\BK", u"C:\\BK\\Recycle\\201512011230", u"C:\\BK\\Recycle\\201512011230\\DATA\\"},
      {u"C:\\DATA\\a.txt", u"\\\\SV\\bk", u"\\\\SV\\bk\\Recycle\\201512011230", u"\\\\SV\\bk\\Recycle\\201512011230\\DATA\\"},
      {u"\\\\SV\\share\\d\\a.txt", u"\\\\SV\\share", u"\\\\SV\\share\\Recycle\\201512011230",
       u"\\\\SV\\share\\Recycle\\201512011230\\d\\"},
      {u"\\\\SV\\share\\d\\a.txt", u"E:\\BK", u"E:\\BK\\Recycle\\201512011230",
       u"E:\\BK\\Recycle\\201512011230\\SV\\share\\d\\"},
  };
  for (const TCase& c : cases) {
    ssZELTrashPath trash;
    trash.SetPath(c.Src, c.Dst);
    EXPECT_EQ(trash.RecycleRootPath(), c.Root) << StringToUtf8(c.Src) << " " << StringToUtf8(c.Dst);
    EXPECT_EQ(trash.RecyclePath(), c.Recycle) << StringToUtf8(c.Src) << " " << StringToUtf8(c.Dst);
    // The delete path is the root path without its stamp, the parent of the folders of all
    // minutes.
    EXPECT_EQ(trash.RecycleDeletePath() + u"\\201512011230", trash.RecycleRootPath());
  }
}

TEST_F(ssTrashTest, BadRequestsAreRefusedWithTheirCodes) {
  EXPECT_EQ(RefusalCode(u"", u"E:\\BK"), 0);
  // A bare drive root is refused as a destination.
  EXPECT_EQ(RefusalCode(u"C:\\a.txt", u"E:\\"), 2);
  // "\BK" takes its drive from the source, and a share has none to give.
  EXPECT_EQ(RefusalCode(u"\\\\SV\\share\\d\\a.txt", u"\\BK"), 3);
  // A source on no drive and no share would give a base of ":\...".
  EXPECT_EQ(RefusalCode(u"DATA\\a.txt", u""), 1);
  EXPECT_EQ(RefusalCode(u"a.txt", u"E:\\BK"), 1);
}

TEST_F(ssTrashTest, TheStampChangesByTheMinute) {
  ssZELTrashPath trash;
  trash.SetPath(u"C:\\A\\a.txt", u"E:\\BK");
  EXPECT_EQ(trash.RecycleRootPath(), u"E:\\BK\\Recycle\\201512011230");
  SetClock([] { return EncodeDateTime(2016, 1, 2, 3, 4, 0, 0); });
  // The stamp is taken in SetPath, so the same object gets a new one with each call; single digits
  // are padded, as in 201601020304.
  trash.SetPath(u"C:\\A\\a.txt", u"E:\\BK");
  EXPECT_EQ(trash.RecycleRootPath(), u"E:\\BK\\Recycle\\201601020304");
}

}  // namespace

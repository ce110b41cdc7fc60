#include "environment/aaUsrInf.h"

#include <gtest/gtest.h>

#include "environment/aaZelSys.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Stream.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"
#include "platform/win/WinError.h"
#include "tests/environment/CDMContents.h"
#include "tests/environment/EnvironmentTest.h"
#include "tests/fixtures/PowerCutDisk.h"

namespace {

using environment_test::EnvironmentTest;
using environment_test::Utf8;

const String kOfficeFile = u"C:\\ZEL\\Data\\ZELUSR2.INF";

AnsiString ReadBytes(const String& path) {
  TFileStream file(path, fmOpenRead | fmShareDenyNone);
  AnsiString bytes(static_cast<std::size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  return bytes;
}

class aaUsrInfTest : public EnvironmentTest {
 protected:
  // An office file written by the class, then read back as plain bytes.
  static AnsiString WrittenPlain(const std::function<void(TaaZelusrInf&)>& fill, bool Force256) {
    TaaZelusrInf info(u"C:\\ZEL\\Data");
    fill(info);
    EXPECT_TRUE(info.Write(Force256));
    AnsiString bytes = ReadBytes(kOfficeFile);
    for (char& b : bytes) b = static_cast<char>(b ^ Key());
    return bytes;
  }

  // The scrambling byte, learnt from a file whose first byte is the digit 0.
  static char Key() {
    static const char key = [] {
      TaaZelusrInf info(u"C:\\ZEL\\Temp");
      info.Clear();
      info.Write(false);
      return static_cast<char>(ReadBytes(u"C:\\ZEL\\Temp\\ZELUSR2.INF")[0] ^ '0');
    }();
    return key;
  }

  // Stores plain bytes scrambled as the office file.
  static void PutPlain(AnsiString bytes) {
    const char key = Key();
    for (char& b : bytes) b = static_cast<char>(b ^ key);
    Put(kOfficeFile, bytes);
  }
};

TEST_F(aaUsrInfTest, FieldsLieAtTheirOffsetsAndNamesArePadded) {
  const AnsiString plain = WrittenPlain(
      [](TaaZelusrInf& info) {
        info.SetJimsyoCode(123);
        info.SetJimsyoName16(u"山田会計事務所あいうえおかきくa");  // 31 bytes
        info.SetZaimuCode(7);
        info.SetBossName(u"山田太郎");
        info.SetAccessPointTel(u"03-1234-5678");
        info.SetSupplyCode(45);
        info.SetAccessPointCode(3);
        info.SetJimsyoName30(u"長い名前");
      },
      false);
  ASSERT_EQ(plain.size(), 128u);
  EXPECT_EQ(plain.substr(0, 5), "00123");
  EXPECT_EQ(plain.substr(5, 32), StringToAnsi(u"山田会計事務所あいうえおかきくa "));
  EXPECT_EQ(plain.substr(37, 17), "03-1234-5678     ");
  EXPECT_EQ(plain.substr(54, 16), StringToAnsi(u"山田太郎　　　　"));
  EXPECT_EQ(plain.substr(104, 3), "045");
  EXPECT_EQ(plain.substr(107, 2), "07");
  EXPECT_EQ(plain.substr(126, 2), "03");
  const AnsiString both = WrittenPlain([](TaaZelusrInf& info) { info.SetJimsyoName30(u"長い名前"); }, true);
  ASSERT_EQ(both.size(), 256u);
  EXPECT_EQ(both.substr(128, 8), StringToAnsi(u"長い名前"));
  EXPECT_EQ(both.substr(188), AnsiString(68, ' '));
}

// A telephone number longer than its 17 bytes is cut on a character boundary, the rest of
// the field blank: ten full-width digits read back without a torn character. A lead byte
// without its trail reads as the two-byte "・", so a field read can grow past its bytes; its
// rewrite then cuts it once for all, and a second rewrite gives the same bytes.
TEST_F(aaUsrInfTest, TelephoneNumbersAreCutOnACharacterBoundary) {
  struct Field {
    std::size_t Offset;
    void (TaaZelusrInf::*Set)(const String&);
    const String& (TaaZelusrInf::*Get)() const;
  };
  const Field fields[] = {{37, &TaaZelusrInf::SetAccessPointTel, &TaaZelusrInf::AccessPointTel},
                          {70, &TaaZelusrInf::SetAccessPointTel_MDR, &TaaZelusrInf::AccessPointTel_MDR},
                          {87, &TaaZelusrInf::SetAccessPointTel_KAP, &TaaZelusrInf::AccessPointTel_KAP},
                          {109, &TaaZelusrInf::SetAccessPointTel_ASYNC, &TaaZelusrInf::AccessPointTel_ASYNC}};
  {
    TaaZelusrInf info(u"C:\\ZEL\\Data");
    for (const Field& field : fields) (info.*field.Set)(u"０３１２３４５６７８");
    ASSERT_TRUE(info.Write(false));
  }
  const TaaZelusrInf read(u"C:\\ZEL\\Data");
  for (const Field& field : fields) EXPECT_EQ(Utf8((read.*field.Get)()), "０３１２３４５６ ") << field.Offset;

  AnsiString record(128, ' ');
  const AnsiString grows = "\x81" + AnsiString(14, '0') + StringToAnsi(u"０");
  for (const Field& field : fields) record.replace(field.Offset, grows.size(), grows);
  PutPlain(record);
  TaaZelusrInf(u"C:\\ZEL\\Data").Write(false);
  const AnsiString once = ReadBytes(kOfficeFile);
  TaaZelusrInf(u"C:\\ZEL\\Data").Write(false);
  EXPECT_EQ(ReadBytes(kOfficeFile), once);
  for (const Field& field : fields) {
    EXPECT_EQ(Utf8((TaaZelusrInf(u"C:\\ZEL\\Data").*field.Get)()), "・" + std::string(14, '0') + " ") << field.Offset;
  }

  // A NUL, which a damaged file may hold, is one byte like any other: the cut still falls
  // before a character that would end past the field.
  const String withNul = String(u"a") + u'\0' + u"　　　　　　　・";
  const AnsiString plain = WrittenPlain(
      [&](TaaZelusrInf& info) {
        for (const Field& field : fields) (info.*field.Set)(withNul);
      },
      false);
  const AnsiString cut = AnsiString("a\0", 2) + StringToAnsi(u"　　　　　　　") + " ";
  for (const Field& field : fields) EXPECT_EQ(plain.substr(field.Offset, 17), cut) << field.Offset;
}

// A number with more digits than its field is no number the field can hold: nothing is written.
TEST_F(aaUsrInfTest, ANumberWiderThanItsFieldIsRefused) {
  const std::function<void(TaaZelusrInf&)> wide[] = {
      [](TaaZelusrInf& info) { info.SetJimsyoCode(123456); },
      [](TaaZelusrInf& info) { info.SetZaimuCode(123); },
      [](TaaZelusrInf& info) { info.SetSupplyCode(4567); },
      [](TaaZelusrInf& info) { info.SetAccessPointCode(100); },
  };
  const AnsiString before = WrittenPlain([](TaaZelusrInf& info) { info.SetJimsyoCode(99999); }, false);
  for (std::size_t i = 0; i < std::size(wide); ++i) {
    TaaZelusrInf info(u"C:\\ZEL\\Data");
    wide[i](info);
    EXPECT_FALSE(info.Write(false)) << i;
    EXPECT_EQ(TaaZelusrInf(u"C:\\ZEL\\Data").JimsyoCode(), 99999u) << i;
  }
  EXPECT_EQ(before.substr(0, 5), "99999");
}

TEST_F(aaUsrInfTest, ReadingTakesOneOrTwoRecordsAndParsesTheNumbers) {
  AnsiString record(128, ' ');
  record.replace(0, 5, "  123");
  record.replace(104, 3, "1x2");
  PutPlain(record + AnsiString(72, ' '));
  TaaZelusrInf one(u"C:\\ZEL\\Data");
  EXPECT_FALSE(one.Is256());
  EXPECT_EQ(one.JimsyoCode(), 123u);
  EXPECT_EQ(one.SupplyCode(), 0u);
  AnsiString second(128, ' ');
  second.replace(0, 8, StringToAnsi(u"長い名前"));
  PutPlain(record + second);
  TaaZelusrInf two(u"C:\\ZEL\\Data");
  EXPECT_TRUE(two.Is256());
  EXPECT_EQ(Utf8(two.JimsyoName30().substr(0, 4)), "長い名前");
  // Writing keeps the form that was read.
  EXPECT_TRUE(one.Write(false));
  EXPECT_EQ(ReadBytes(kOfficeFile).size(), 128u);
  PutPlain(record + second);
  EXPECT_TRUE(two.Write(false));
  EXPECT_EQ(ReadBytes(kOfficeFile).size(), 256u);
}

TEST_F(aaUsrInfTest, ABrokenFileIsReportedAndAMissingOneReadsCleared) {
  TaaZelusrInf missing(u"C:\\ZEL\\Data");
  EXPECT_EQ(missing.JimsyoCode(), 0u);
  EXPECT_EQ(Utf8(missing.AccessPointTel()), std::string(17, ' '));
  Put(kOfficeFile, AnsiString(100, ' '));
  try {
    TaaZelusrInf broken(u"C:\\ZEL\\Data");
    FAIL() << "a short file reads";
  } catch (const Exception& e) {
    EXPECT_EQ(Utf8(e.Message()), "読み込みできません。事務所情報ファイルが壊れている可能性があります。");
  }
}

TEST_F(aaUsrInfTest, OfficeFoldersAreNormalised) {
  const std::pair<String, String> cases[] = {
      {u"D:\\Office\\", u"D:\\Office"}, {u"D:\\", u"D:\\"},           {u"\\Office", u"C:\\Office"},
      {u"", u"C:\\ZEL\\Data"},          {u"\\\\srv\\share", u"\\\\srv\\share"}, {u"\\\\srv\\share\\", u"\\\\srv\\share\\"}};
  for (const auto& [dir, normal] : cases) EXPECT_EQ(Utf8(NormalizeOfficeDir(dir)), Utf8(normal)) << Utf8(dir);
}

TEST_F(aaUsrInfTest, TheAttributesComeBackWhenTheRewriteFails) {
  TaaZelusrInf info(u"C:\\ZEL\\Data");
  ASSERT_TRUE(info.Write(false));
  ASSERT_EQ(FileSetAttr(kOfficeFile, faReadOnly | faHidden), 0);
  TFaultScope faults;
  FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
  EXPECT_THROW(info.Write(false), EInOutError);
  EXPECT_EQ(FileGetAttr(kOfficeFile) & (faReadOnly | faHidden), faReadOnly | faHidden);
}

TEST_F(aaUsrInfTest, TheComponentReadsTheCurrentFile) {
  TaaZelSys sys(nullptr);
  EXPECT_EQ(sys.JimsyoCode(), -1);
  EXPECT_EQ(Utf8(sys.JimsyoCodeStr()), "     ");
  EXPECT_FALSE(sys.IsJimsyoName30());
  TaaZelusrInf info(u"");
  info.SetJimsyoCode(123);
  info.SetJimsyoName16(u"短い名前");
  info.SetJimsyoName30(u"　");
  ASSERT_TRUE(info.Write(true));
  EXPECT_EQ(Utf8(sys.JimsyoCodeStr()), "00123");
  const String padded = PadToSixtyBytes(u"短い名前");
  EXPECT_EQ(StringToAnsi(padded).size(), 60u);
  EXPECT_EQ(Utf8(sys.JimsyoName()), Utf8(padded)) << "a blank long name gives the short one";
  info.SetJimsyoName30(u"長い名前の事務所");
  ASSERT_TRUE(info.Write(true));
  EXPECT_EQ(Utf8(sys.JimsyoName().substr(0, 8)), "長い名前の事務所");
}

TEST_F(aaUsrInfTest, TheServiceSwitchKeepsTheOfficeFileOnce) {
  TaaZelSys sys(nullptr);
  EXPECT_EQ(sys.RqsRenameZelusr2(mnu99999), -1) << "no office file";
  TaaZelusrInf info(u"");
  info.SetJimsyoCode(123);
  ASSERT_TRUE(info.Write(false));
  EXPECT_EQ(sys.RqsRenameZelusr2(mnu99999), 99999);
  EXPECT_EQ(sys.JimsyoCode(), 99999);
  EXPECT_EQ(sys.RqsRenameZelusr2(mnu99999), 99999);
  EXPECT_EQ(TaaZelusrInf::CreateFileName(u"C:\\ZEL\\Data\\zelusr2.$RQ").JimsyoCode(), 123u) << "the second call copies nothing";
  EXPECT_EQ(sys.RqsRenameZelusr2(mnuOriginal), 123);
  EXPECT_EQ(sys.JimsyoCode(), 123);
}

// A power cut right after the switch finds the office file's backup whole beside the replaced
// file, so that the switch back still finds the office's code.
TEST_F(aaUsrInfTest, TheServiceSwitchsBackUpIsOnTheDiskBeforeTheOfficeFileIsReplaced) {
  TaaZelusrInf info(u"");
  info.SetJimsyoCode(123);
  ASSERT_TRUE(info.Write(false));
  fixtures::TPowerCutDisk disk(environment_test::LinuxOf(u"C:\\ZEL\\Data"), Suite.Prefix().MakeFolder("power_cut"));
  if (!disk.Unavailable().empty()) GTEST_SKIP() << "no disk to cut the power of: " << disk.Unavailable();
  disk.MakeDurable();
  TaaZelSys sys(nullptr);
  ASSERT_EQ(sys.RqsRenameZelusr2(mnu99999), 99999);
  const std::filesystem::path cut = disk.Cut();
  for (const char16_t* file : {u"C:\\ZEL\\Data\\zelusr2.$RQ", u"C:\\ZEL\\Data\\ZELUSR2.INF"}) {
    const std::filesystem::path live = environment_test::LinuxOf(file);
    EXPECT_EQ(environment_test::LinuxBytes(cut / live.filename()), environment_test::LinuxBytes(live)) << Utf8(file);
  }
}

// The office file is replaced whole: whichever operation of the rewrite fails, the old records
// stay as they were (the long name too), and no temporary file is left beside them.
TEST_F(aaUsrInfTest, AFailingRewriteKeepsTheOldRecordsWhole) {
  TaaZelusrInf info(u"C:\\ZEL\\Data");
  const auto fill = [&info](Cardinal code, const String& name) {
    info.SetJimsyoCode(code);
    info.SetJimsyoName30(name);
  };
  fill(123, u"三十文字の長い事務所名");
  ASSERT_TRUE(info.Write(true));
  const AnsiString before = ReadBytes(kOfficeFile);
  ASSERT_EQ(before.size(), 256u);
  TFaultScope faults;
  fill(456, u"別の名前");
  FileSystemFaults::Instance().ResetCounts();
  ASSERT_TRUE(info.Write(true));
  const int operations = FileSystemFaults::Instance().Count();
  ASSERT_GT(operations, 0);
  for (int n = 1; n <= operations; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n));
    fill(123, u"三十文字の長い事務所名");
    ASSERT_TRUE(info.Write(true));
    ASSERT_EQ(ReadBytes(kOfficeFile), before);
    fill(456, u"別の名前");
    // A failing drive probe asks whether to retry: Cancel.
    environment_test::TModalAnswers answers({environment_test::TModalAnswers::Press(dbkCancel)});
    FileSystemFaults::Instance().FailNth(n, ERROR_DISK_FULL);
    bool written = false;
    try {
      written = info.Write(true);
    } catch (const EInOutError&) {
    }
    FileSystemFaults::Instance().Clear();
    const TaaZelusrInf read(u"C:\\ZEL\\Data");
    if (written) {
      EXPECT_EQ(read.JimsyoCode(), 456u);
    } else {
      EXPECT_EQ(ReadBytes(kOfficeFile), before) << "a torn or emptied file";
      EXPECT_EQ(read.JimsyoCode(), 123u);
    }
    TSearchRec rec;
    for (Integer found = FindFirst(u"C:\\ZEL\\Data\\*.*", faAnyFile, rec); found == 0; found = FindNext(rec)) {
      EXPECT_EQ(Utf8(rec.Name).find(".tmp"), std::string::npos) << Utf8(rec.Name);
    }
    FindClose(rec);
  }
}

// A missing office file whose first write fails is not left behind empty (an empty file
// would make every later read fail as a broken file).
TEST_F(aaUsrInfTest, AFirstWriteThatFailsLeavesNoEmptyFile) {
  TaaZelusrInf info(u"C:\\ZEL\\Office");
  info.SetJimsyoCode(7);
  TFaultScope faults;
  FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
  EXPECT_THROW(info.Write(false), EInOutError);
  FileSystemFaults::Instance().Clear();
  EXPECT_FALSE(FileExists(u"C:\\ZEL\\Office\\ZELUSR2.INF"));
  EXPECT_EQ(TaaZelusrInf(u"C:\\ZEL\\Office").JimsyoCode(), 0u);
}

}  // namespace

/*
 * Checks memory and file streams: reading, writing, seeking, resizing, copying, and the errors
 * that opening or access raises. File tests work in a fresh temporary folder that the fixture
 * removes. The file opener is a shared replaceable function, so teardown restores it as well. Many
 * steps depend on the stream position left by the step before, including the one left by the
 * Contents helper.
 */
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileAccess.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Rewinds and reads the whole stream, which leaves the position at the end; a write that follows
// therefore appends. ReadBuffer raises an error if it gets fewer bytes than asked.
std::string Contents(TStream& stream) {
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  return bytes;
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "streamtest-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string, which afterwards holds
    // the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
  }
  void TearDown() override {
    SetFileOpener(nullptr);
    std::filesystem::remove_all(FFolder);
  }
  String PathOf(const char* name) const { return Utf8ToString((FFolder / name).string()); }

  std::filesystem::path FFolder;
};

}  // namespace

TEST(MemoryStreamTest, ReadWriteSeekAndSize) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  // Two before the end of six bytes is position 4, so the next write replaces "ef" and extends the
  // stream to seven bytes.
  EXPECT_EQ(stream.Seek(-2, soFromEnd), 4);
  stream.WriteBuffer("XYZ", 3);
  EXPECT_EQ(Contents(stream), "abcdXYZ");
  // A write beyond the end fills the gap with zeros.
  stream.SetPosition(9);
  stream.WriteBuffer("!", 1);
  EXPECT_EQ(Contents(stream), std::string("abcdXYZ\0\0!", 10));
  // Contents left the position at 10; shrinking to three bytes pulls it back to the new end.
  stream.SetSize(3);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(Contents(stream), "abc");
  // A position before the start is kept but reads nothing.
  char c = 0;
  stream.SetPosition(-1);
  EXPECT_EQ(stream.Read(&c, 1), 0);
  EXPECT_EQ(stream.Write(&c, 1), 0);
}

TEST(MemoryStreamTest, ShortReadBufferRaisesReadError) {
  TMemoryStream stream;
  stream.WriteBuffer("ab", 2);
  // One byte remains from here, so a request for two must raise an error rather than return a
  // partial result.
  stream.SetPosition(1);
  char buffer[2];
  try {
    stream.ReadBuffer(buffer, 2);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"ストリームの読み込みエラー");
  }
}

TEST(MemoryStreamTest, CopyFromZeroCopiesAllFromTheStart) {
  TMemoryStream source;
  source.WriteBuffer("hello", 5);
  TMemoryStream target;
  // The source stands at its end after the write. A count of 0 means the whole stream and rewinds
  // it first; otherwise nothing would be copied.
  EXPECT_EQ(target.CopyFrom(source, 0), 5);
  EXPECT_EQ(Contents(target), "hello");
  source.SetPosition(1);
  // A nonzero count copies from the current position: two bytes from position 1 are "el", appended
  // because Contents left the target at its end.
  EXPECT_EQ(target.CopyFrom(source, 2), 2);
  EXPECT_EQ(Contents(target), "helloel");
}

TEST_F(FileStreamTest, CreateWriteReopenAndTruncate) {
  const String name = PathOf("data.bin");
  {
    // The inner scope closes this exclusively opened file before it is loaded again below.
    TFileStream stream(name, fmCreate | fmShareExclusive);
    stream.WriteBuffer("0123456789", 10);
    stream.SetSize(4);
    EXPECT_EQ(stream.Position(), 4);
  }
  TMemoryStream copy;
  copy.LoadFromFile(name);
  EXPECT_EQ(Contents(copy), "0123");
  TFileStream stream(name, fmOpenReadWrite);
  // The file has four bytes, so this is position 3: the write replaces "3" and adds one byte,
  // giving 012ab.
  EXPECT_EQ(stream.Seek(-1, soFromEnd), 3);
  stream.WriteBuffer("ab", 2);
  EXPECT_EQ(Contents(stream), "012ab");
}

TEST_F(FileStreamTest, OpenAndCreateFailuresNameTheFile) {
  const String missing = PathOf("missing.txt");
  try {
    TFileStream stream(missing, fmOpenRead);
    FAIL() << "opened";
  } catch (const EFOpenError& e) {
    // rfind with position 0 tests for a prefix, which leaves the text after it open.
    EXPECT_EQ(e.Message().rfind(u"ファイル " + missing + u" を開けません", 0), 0u);
  }
  const String inMissingFolder = PathOf("no/such.txt");
  try {
    TFileStream stream(inMissingFolder, fmCreate);
    FAIL() << "created";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message().rfind(u"ファイル " + inMissingFolder + u" を作成できません", 0), 0u);
  }
  // A folder exists but cannot be opened as a file stream.
  EXPECT_THROW(TFileStream(Utf8ToString(FFolder.string()), fmOpenRead), EFOpenError);
}

TEST_F(FileStreamTest, AWindowsPathBeforeTheMachineIsStartedFailsAndCreatesNothing) {
  const std::filesystem::path current = std::filesystem::current_path();
  // On a POSIX system backslashes and colons are ordinary name characters, so an unchecked create
  // would leave an oddly named file in the current folder. Working in the empty test folder makes
  // such a file visible to the last check.
  std::filesystem::current_path(FFolder);
  // The current folder is process-wide; the guard restores it before teardown removes the test
  // folder.
  const auto back = ScopeExit([&] { std::filesystem::current_path(current); });
  for (const String name : {u"C:\\ZEL\\Data\\MuniCode.csv", u"c:x.txt", u"\\\\server\\share\\x.txt"}) {
    try {
      TFileStream stream(name, fmCreate);
      FAIL() << "created";
    } catch (const EFCreateError& e) {
      EXPECT_NE(e.Message().find(u"StartPlatform"), String::npos);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(FFolder));
}

TEST_F(FileStreamTest, WriteToAReadOnlyOpenRaisesWriteError) {
  // Saving an empty memory stream creates the file that the read-only open needs.
  TMemoryStream().SaveToFile(PathOf("empty"));
  TFileStream stream(PathOf("empty"), fmOpenRead);
  EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
}

TEST_F(FileStreamTest, ReplacedOpenerSeesNameAndMode) {
  String seenName;
  Word seenMode = 0;
  const String real = PathOf("real.bin");
  // The opener records what it is given and redirects to a real file, so the test can use a
  // Windows name that exists nowhere.
  SetFileOpener([&](const String& fileName, Word mode) {
    seenName = fileName;
    seenMode = mode;
    return OpenPosixFile(real, mode);
  });
  // The temporary stream is destroyed at the end of the statement, so the file is closed before it
  // is checked.
  TFileStream(u"C:\\Data\\x.bin", fmCreate | fmShareDenyWrite).WriteBuffer("z", 1);
  EXPECT_EQ(seenName, u"C:\\Data\\x.bin");
  EXPECT_EQ(seenMode, fmCreate | fmShareDenyWrite);
  EXPECT_TRUE(std::filesystem::exists(FFolder / "real.bin"));

  // An EOSError from the opener must reach the caller as EFOpenError, the type that callers of the
  // stream catch.
  SetFileOpener([](const String&, Word) -> std::unique_ptr<TFileHandle> { throw EOSError(u"共有違反", 32); });
  EXPECT_THROW(TFileStream(real, fmOpenRead), EFOpenError);
  SetFileOpener(nullptr);
  // The null opener brought back normal opening; the one byte is the "z" written through the
  // redirect.
  EXPECT_EQ(TFileStream(real, fmOpenRead).Size(), 1);
}

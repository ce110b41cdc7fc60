/*
 * Checks the buffering of TssStream and the text reading and writing that TssTextStream does over
 * a file. The buffer tests lay the stream over a TMemoryStream and compare its bytes directly,
 * which tells what was flushed from what is still pending. The text tests do the same with a file
 * on the prefix's drive C, stored and read back outside the stream. Closing or destroying a stream
 * writes out its pending bytes, so the scopes and Close calls before a comparison matter.
 * FileSystemFaults makes a chosen read or write fail.
 */
#include "foundation/ssStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Cp932.h"
#include "platform/win/FileFaults.h"
#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

std::string Bytes(TMemoryStream& memory) {
  return std::string(reinterpret_cast<const char*>(memory.Memory()), static_cast<std::size_t>(memory.Size()));
}

// Writing leaves the position at the end, so it is set back for the stream laid on top to start at
// the first byte.
TMemoryStream& Fill(TMemoryStream& memory, const std::string& bytes) {
  memory.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  memory.SetPosition(0);
  return memory;
}

TEST(ssStreamTest, ByteReadsFillTheBufferBlockByBlock) {
  TMemoryStream memory;
  Fill(memory, std::string(10000, 'x'));
  TssStream stream(&memory);
  std::vector<Int64> fills;
  stream.OnFillBuffer = [&](TObject* sender) {
    EXPECT_EQ(sender, &stream);
    // The event comes after the block is read, so the memory stream already stands behind it: 8192
    // after the first block, 10000 after the remaining 1808 bytes. The read that finds the end
    // adds no entry.
    fills.push_back(memory.Position());
  };
  char ch = 0;
  Integer count = 0;
  while (stream.Read(&ch, 1) == 1) ++count;
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(fills, (std::vector<Int64>{8192, 10000}));
  EXPECT_TRUE(stream.IsEof());
}

TEST(ssStreamTest, AWriteAfterAReadRewritesOnlyTheChangedBytes) {
  TMemoryStream memory;
  Fill(memory, "0123456789abcdefghij");
  {
    TssStream stream(&memory);
    char ten[10];
    stream.ReadBuffer(ten, 10);
    EXPECT_EQ(stream.Seek(3, soFromBeginning), 3);
    // Filling the buffer has moved the memory stream past these bytes, so the flush has to place
    // them at offset 3 and not where that stream stands.
    stream.WriteBuffer("XY", 2);
    EXPECT_EQ(stream.Position(), 5);
    // Nothing reaches the underlying stream before the flush.
    EXPECT_EQ(Bytes(memory), "0123456789abcdefghij");
    char next = 0;
    stream.ReadBuffer(&next, 1);
    EXPECT_EQ(next, '5');
  }
  EXPECT_EQ(Bytes(memory), "012XY56789abcdefghij");
}

TEST(ssStreamTest, SeeksClampAndRefuseUnknownOrigins) {
  TMemoryStream memory;
  Fill(memory, "abcdef");
  TssStream stream(&memory);
  EXPECT_EQ(stream.Seek(-1, soFromEnd), 5);
  char ch = 0;
  stream.ReadBuffer(&ch, 1);
  EXPECT_EQ(ch, 'f');
  // The position is 6 after the read, and 6 - 10 is clamped to 0.
  EXPECT_EQ(stream.Seek(-10, soFromCurrent), 0);
  try {
    // 5 is none of the three origins, and the message repeats it.
    stream.Seek(0, 5);
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& error) {
    EXPECT_EQ(error.Message(), u"Seek基準が不正です (5)");
  }
}

TEST(ssStreamTest, WritesGrowTheSizeAndSmallBuffersFlushOften) {
  TMemoryStream memory;
  TssStream stream(&memory);
  stream.SetBuffSize(4);
  Integer flushes = 0;
  stream.OnFlushBuffer = [&](TObject*) { ++flushes; };
  stream.WriteBuffer("abcdefghij", 10);
  // With four bytes of buffer, ten bytes flush twice and leave "ij" pending.
  EXPECT_EQ(flushes, 2);
  EXPECT_EQ(stream.Size(), 10);
  // A write inside what the buffer holds never shrinks the size.
  stream.Seek(9, soFromBeginning);
  stream.WriteBuffer("J", 1);
  stream.Seek(8, soFromBeginning);
  stream.WriteBuffer("I", 1);
  EXPECT_EQ(stream.Size(), 10);
  stream.Close();
  EXPECT_EQ(Bytes(memory), "abcdefghIJ");
}

TEST(ssStreamTest, PutBackNeedsAByteBefore) {
  TMemoryStream memory;
  Fill(memory, "ab");
  TssStream stream(&memory);
  // At position 0 there is no byte to step back over.
  EXPECT_THROW(stream.PutBack('z'), EStreamError);
  char ch = 0;
  stream.ReadBuffer(&ch, 1);
  // Steps back over 'a' and puts 'z' in its place, so the next read gives 'z' and not 'b'.
  stream.PutBack('z');
  stream.ReadBuffer(&ch, 1);
  EXPECT_EQ(ch, 'z');
}

class ssTextStreamTest : public TPrefixTest {
 protected:
  static constexpr const char16_t* kFile = u"C:\\text.txt";

  void Store(const std::string& bytes) const { WriteLinuxFile(OnC("text.txt"), bytes); }
  std::string Stored() const { return ReadLinuxFile(OnC("text.txt")); }
};

TEST_F(ssTextStreamTest, LinesEndAtCrLfLfOrCrAtAnyBufferSize) {
  // Every buffer size puts the line ends at other block boundaries.
  Store(StringToAnsi(u"a\rb\nc\r\n日本語\r\rlast"));
  // With blocks of 2 or 3 bytes the CR at offset 5 ends one block and its LF at offset 6 starts
  // the next, yet they must count as one line end. Size 1 also splits each two-byte Japanese
  // character.
  for (Cardinal size : {1u, 2u, 3u, 4u, 5u, 7u, 8192u}) {
    TssTextStream stream(kFile, fmOpenRead | fmShareDenyWrite);
    stream.SetBuffSize(size);
    std::vector<String> lines;
    while (!stream.IsEof()) lines.push_back(stream.GetLine());
    EXPECT_EQ(lines, (std::vector<String>{u"a", u"b", u"c", u"日本語", u"", u"last"})) << size;
    // Reading past the last line raises an error; an empty string would look like an empty line.
    EXPECT_THROW(stream.GetLine(), EStreamEOF);
  }
}

TEST_F(ssTextStreamTest, CharactersTokensAndNumbers) {
  Store("\r\n\r  42 -1.5 x;y\r");
  TssTextStream stream(kFile, fmOpenRead);
  EXPECT_EQ(stream.GetChar(), '\n');  // CR LF once
  EXPECT_EQ(stream.GetChar(), '\r');  // a CR before another byte
  EXPECT_EQ(stream.GetInteger(), 42);
  EXPECT_EQ(stream.GetFloat(), -1.5L);
  // The calls share one position, so their order matters. The number reads skip blanks before the
  // number but leave the one after it, which this token keeps because only the semicolon was named
  // as its delimiter.
  EXPECT_EQ(stream.GetToken(";"), " x");
  EXPECT_EQ(stream.GetToken(";"), "y");  // a token that ends at the stream's last delimiter
  EXPECT_EQ(stream.GetChar(), '\r');     // a CR at the end
  EXPECT_THROW(stream.GetChar(), EStreamEOF);
  EXPECT_THROW(stream.GetToken(""), EStreamEOF);
}

TEST_F(ssTextStreamTest, TheLastTokenOfTheStreamIsReturned) {
  Store("7 8");
  {
    TssTextStream stream(kFile, fmOpenRead);
    EXPECT_EQ(stream.GetInteger(), 7);
    EXPECT_EQ(stream.GetToken(""), "8");
  }
  Store("12x");
  TssTextStream malformed(kFile, fmOpenRead);
  // The whole token has to convert: the leading 12 is not returned on its own.
  EXPECT_THROW(malformed.GetInteger(), EConvertError);
}

TEST_F(ssTextStreamTest, WritesAnsiTextWithCrLf) {
  TObject object;
  const String unicode = u"ü";
  {
    TssTextStream stream(kFile, fmCreate);
    stream.WriteArgs({5, 'x', true});
    stream.PutChar('\n').PutLine(u"日本").PutInteger(-3).PutSpace().PutFloat(2.5L).PutTab().PutPChar("p");
    stream.PutEndOfLine();
    // Currency holds ten-thousandths, so the raw 15000 is written as 1.5. The ü has no place in
    // code page 932 and comes out as its best fit, u.
    stream.WriteArgsLn({Int64(1) << 40, &object, TObject::StaticClass(), unicode, "z", Currency::FromRaw(15000)});
    stream.FormatLn(u"%s=%.3d", {String(u"k"), 7});
    stream.Close();
  }
  EXPECT_EQ(Stored(), "5 xTrue\r\n" + StringToAnsi(u"日本") + "\r\n-3 2.5\tp\r\n" +
                          "1099511627776 (TObject) TObject u z 1.5\r\nk=007\r\n");
}

TEST_F(ssTextStreamTest, CloseReportsAFailedFlushThatTheDestructorSwallows) {
  {
    TssTextStream stream(kFile, fmCreate);
    stream.PutLine(u"line");
    // PutLine only fills the buffer, so the first write to the file, and with it the fault, comes
    // in Close.
    FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
    EXPECT_THROW(stream.Close(), EWriteError);
  }
  {
    TssTextStream stream(kFile, fmCreate);
    stream.PutLine(u"again");
    // The fault is still pending when the scope ends, so the destructor meets it; an exception
    // leaving a destructor would end the program.
    FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
  }
  FileSystemFaults::Instance().Clear();
  // Creating the file emptied it and the flush failed, so neither line is left.
  EXPECT_EQ(Stored(), "");
  {
    TssTextStream stream(kFile, fmOpenReadWrite);
    stream.Seek(0, soFromEnd);
    stream.PutLine(u"appended");
  }
  EXPECT_EQ(Stored(), "appended\r\n");
}

TEST_F(ssTextStreamTest, AReadErrorIsNoEndOfLine) {
  Store("abc\r\ndef\r\n");
  TssTextStream stream(kFile, fmOpenRead);
  FileSystemFaults::Instance().FailNth(1, ERROR_IO_DEVICE, TFileOperation::foRead);
  EXPECT_THROW(stream.GetLine(), EReadError);
  // The fault strikes once, and the failed read has consumed nothing, so a repeat starts at the
  // first line.
  EXPECT_EQ(stream.GetLine(), u"abc");
}

}  // namespace

// The buffered text stream: blanks, characters, tokens, numbers and lines read in turn from a
// fuzzed file with a fuzzed buffer size. Each round ends with a line, so a file of n bytes
// must end within n + 1 rounds.

#include "foundation/ssStream.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const Cardinal bufferSize = data.ConsumeBool() ? data.ConsumeIntegralInRange<Cardinal>(1, 16) : 8192;
  AnsiString delimiters = data.ConsumeRandomLengthString(4);
  if (delimiters.empty()) delimiters = " ";
  const std::string text = data.ConsumeRemainingBytesAsString();
  TssTextStream stream(WriteFuzzFile("fuzz.txt", text), fmOpenRead | fmShareDenyNone);
  stream.SetBuffSize(bufferSize);
  for (std::size_t round = 0; round <= text.size() + 1; ++round) {
    if (stream.IsEof()) return 0;
    Ignoring<EConvertError, EStreamEOF>([&] { stream.SkipSpaces(); });
    Ignoring<EConvertError, EStreamEOF>([&] { stream.GetChar(); });
    Ignoring<EConvertError, EStreamEOF>([&] { stream.GetToken(delimiters); });
    Ignoring<EConvertError, EStreamEOF>([&] { stream.GetInteger(); });
    Ignoring<EConvertError, EStreamEOF>([&] { stream.GetFloat(); });
    Ignoring<EConvertError, EStreamEOF>([&] { stream.GetLine(); });
  }
  if (!stream.IsEof()) InvariantFailed("the stream read more lines than the file has bytes");
  return 0;
}

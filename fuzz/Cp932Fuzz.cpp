// The code page 932 codec: decoding any bytes, and encoding any UTF-16 text (lone surrogates
// included), give a text that converts back and forth unchanged.

#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const AnsiString raw(reinterpret_cast<const char*>(bytes), size);
  const String decoded = AnsiToString(raw);
  if (AnsiToString(StringToAnsi(decoded)) != decoded) InvariantFailed("decoded text does not survive encoding");

  String units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  const AnsiString encoded = StringToAnsi(units);
  if (StringToAnsi(AnsiToString(encoded)) != encoded) InvariantFailed("encoded bytes do not survive decoding");
  return 0;
}

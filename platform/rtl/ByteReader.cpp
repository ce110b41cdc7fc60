/*
 * Writes and reads numbers least significant byte first, so 0x1234 in two bytes is 34 12. FAt
 * moves forward only when a read succeeds and stays within the string, which keeps the subtraction
 * in the length checks from wrapping.
 */
#include "platform/rtl/ByteReader.h"

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool TByteReader::Skip(const std::string& expected) {
  if (FBytes.compare(FAt, expected.size(), expected) != 0) return false;
  FAt += expected.size();
  return true;
}

std::optional<std::uint32_t> TByteReader::Number(int bytes) {
  if (FBytes.size() - FAt < static_cast<std::size_t>(bytes)) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint32_t{static_cast<unsigned char>(FBytes[FAt++])} << (8 * i);
  return value;
}

std::optional<std::string> TByteReader::Bytes(std::size_t count) {
  if (FBytes.size() - FAt < count) return std::nullopt;
  std::string bytes = FBytes.substr(FAt, count);
  FAt += count;
  return bytes;
}

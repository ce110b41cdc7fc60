#pragma once
// Reading and writing little-endian records of our own file formats in a byte string. The
// reader never reads past the end: a missing part is nullopt (or false), so a damaged record is
// told apart from a whole one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Appends the low bytes of value, least significant first.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes);

class TByteReader {
 public:
  explicit TByteReader(const std::string& bytes) : FBytes(bytes) {}

  // Consumes expected when the bytes go on with it.
  bool Skip(const std::string& expected);
  std::optional<std::uint32_t> Number(int bytes);
  std::optional<std::string> Bytes(std::size_t count);
  bool AtEnd() const { return FAt == FBytes.size(); }
  std::size_t Remaining() const { return FBytes.size() - FAt; }

 private:
  const std::string& FBytes;
  std::size_t FAt = 0;
};

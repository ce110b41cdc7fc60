#pragma once
// The parts of the LHA format that the archiver writes itself: the CRC-16 of members and
// headers (polynomial 0x8005, reflected, starting at 0) and the -lh5- method (LZSS over an
// 8 KiB window with static Huffman blocks). Decoding is liblhasa's.

#include <cstdint>
#include <functional>
#include <memory>

std::uint16_t LhaCrc16(const std::uint8_t* data, std::size_t length, std::uint16_t crc = 0);

// -lh5- encoding in pieces: Write takes the data as it comes, and each block of the stream
// goes to the sink as soon as it is coded, so that the memory held is bounded by the window
// and one block, whatever the data's size.
class TLh5Encoder {
 public:
  using TSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;
  explicit TLh5Encoder(TSink sink);
  ~TLh5Encoder();
  TLh5Encoder(const TLh5Encoder&) = delete;
  TLh5Encoder& operator=(const TLh5Encoder&) = delete;

  // False once the sink has refused a part of the stream.
  bool Write(const std::uint8_t* data, std::size_t size);
  // Codes the rest and ends the stream.
  bool Finish();

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

#pragma once
// The parts of the LHA format that the archiver writes itself: the CRC-16 of members and
// headers (polynomial 0x8005, reflected, starting at 0) and the -lh5- method (LZSS over an
// 8 KiB window with static Huffman blocks). Decoding is liblhasa's.

#include <cstdint>
#include <vector>

std::uint16_t LhaCrc16(const std::uint8_t* data, std::size_t length, std::uint16_t crc = 0);

// The -lh5- stream of data.
std::vector<std::uint8_t> EncodeLh5(const std::vector<std::uint8_t>& data);

/*
 * Generates filler files for the benchmarks from a seeded generator, so the same size and seed
 * give the same bytes in each run. Both functions append whole units, then cut to the exact size.
 */
#include "bench/ClientFiles.h"

#include <cstdint>
#include <cstring>
#include <random>

namespace bench {

namespace {

constexpr std::size_t kPage = 8192;

}  // namespace

std::string DatabaseFile(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  const std::string names[] = {"\x8e\x52\x93\x63\x91\xbe\x98\x59", "\x97\xe9\x96\xd8\x89\xd4\x8e\x71",
                               "\x8d\xb2\x93\xa1\x88\xea\x98\x59", "\x90\x93\x96\x7b\x97\x54"};
  std::string data;
  data.reserve(size);
  std::uint32_t id = 0;
  while (data.size() < size) {
    std::string page(kPage, '\0');
    for (int i = 0; i < 16; ++i) page[i] = static_cast<char>(random());
    // Records of 100 bytes start at 64, so a page holds 81; the last ends at 8164 and the
    // remaining 28 bytes stay zero.
    for (std::size_t at = 64; at + 100 <= kPage; at += 100) {
      ++id;
      std::memcpy(&page[at], &id, sizeof id);
      const std::string& name = names[random() % 4];
      // Replaces as many bytes as it inserts, which keeps the page at its size.
      page.replace(at + 8, name.size(), name);
      const std::string amount = std::to_string(random() % 1000000);
      page.replace(at + 40, amount.size(), amount);
      if (random() % 10 == 0) page[at + 60] = static_cast<char>(random());
    }
    data += page;
  }
  data.resize(size);
  return data;
}

std::string TextFile(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data;
  while (data.size() < size) {
    data += std::to_string(random() % 100000) + ",\x8d\x95\x93\x63," + std::to_string(random() % 1000) +
            ",141003,1410030\r\n";
  }
  // The cut may fall inside the last line and leave it without its CR LF.
  data.resize(size);
  return data;
}

}  // namespace bench

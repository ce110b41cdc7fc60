#include "platform/db/DatabaseHeader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/win/Descriptor.h"

namespace {

// The layout of a header page, in the byte order of the machine that wrote it.
constexpr std::size_t kPageTypeAt = 0;
constexpr std::size_t kPageSizeAt = 16;
constexpr std::size_t kNextHeaderPageAt = 24;
constexpr std::size_t kClumpletsAt = 132;
constexpr unsigned char kHeaderPageType = 1;
constexpr unsigned kSmallestPageSize = 1024;
constexpr unsigned kLargestPageSize = 32768;

// Each clumplet is a type byte, a length byte and that many bytes; type 0 ends them.
constexpr unsigned char kEndClumplet = 0;
constexpr unsigned char kContinuationClumplet = 2;

// More than the engine ever chains; a chain beyond it is not followed (the attach's bound
// stops an engine that follows it for ever).
constexpr std::size_t kMostHeaderPages = 64;

template <class T>
T ValueAt(const std::vector<unsigned char>& page, std::size_t at) {
  T value{};
  std::memcpy(&value, page.data() + at, sizeof(T));
  return value;
}

bool ReadAt(int fd, std::vector<unsigned char>& buffer, off_t at) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t got = ::pread(fd, buffer.data() + done, buffer.size() - done, at + static_cast<off_t>(done));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool IsPageSize(unsigned size) {
  return size >= kSmallestPageSize && size <= kLargestPageSize && (size & (size - 1)) == 0;
}

// The continuation that one header page names; empty when it names none.
std::string ContinuationOnPage(const std::vector<unsigned char>& page) {
  for (std::size_t at = kClumpletsAt; at + 1 < page.size() && page[at] != kEndClumplet; at += 2 + page[at + 1]) {
    if (page[at] != kContinuationClumplet) continue;
    const std::size_t length = std::min<std::size_t>(page[at + 1], page.size() - at - 2);
    return std::string(reinterpret_cast<const char*>(page.data() + at + 2), length);
  }
  return std::string();
}

}  // namespace

std::string ContinuationFileOf(const std::filesystem::path& file) {
  const TDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.Get() < 0) return std::string();
  std::vector<unsigned char> page(kClumpletsAt);
  if (!ReadAt(fd.Get(), page, 0) || page[kPageTypeAt] != kHeaderPageType) return std::string();
  const unsigned pageSize = ValueAt<std::uint16_t>(page, kPageSizeAt);
  if (!IsPageSize(pageSize)) return std::string();
  page.resize(pageSize);
  std::set<std::uint32_t> seen;
  for (std::uint32_t number = 0; seen.size() < kMostHeaderPages && seen.insert(number).second;) {
    if (!ReadAt(fd.Get(), page, static_cast<off_t>(number) * pageSize) || page[kPageTypeAt] != kHeaderPageType) break;
    std::string continuation = ContinuationOnPage(page);
    if (!continuation.empty()) return continuation;
    number = ValueAt<std::uint32_t>(page, kNextHeaderPageAt);
    if (number == 0) break;
  }
  return std::string();
}

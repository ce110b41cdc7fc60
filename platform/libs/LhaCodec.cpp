/*
 * Computes a table-driven CRC-16 and encodes a byte stream as LZSS symbols packed into
 * Huffman-coded blocks. Input goes in pieces into the matcher, which turns it into literals and
 * matches. These gather in a symbol buffer, and a full buffer is written as one block with its own
 * code tables. The finished bytes go to the sink, while a partly filled byte stays in the bit
 * writer for the next block. A refused sink call sticks as a failure. Finish belongs after the
 * last Write, because it pads the final byte.
 */
#include "platform/libs/LhaCodec.h"

#include <algorithm>
#include <array>
#include <queue>
#include <vector>

namespace {

constexpr int kDictionaryBits = 13;
constexpr int kWindow = 1 << kDictionaryBits;
constexpr int kMaxMatch = 256;
constexpr int kThreshold = 3;
// 510 symbols: codes 0 to 255 are literals, and 256 to 509 stand for match lengths 3 to 256.
constexpr int kNC = 256 + kMaxMatch - kThreshold + 1;  // literals and match lengths
// Distance - 1 runs from 0 to 8191, so its bit count runs from 0 to 13.
constexpr int kNP = kDictionaryBits + 1;               // position bit counts
// Symbols 0 to 2 code runs of zero lengths and 3 to 18 code lengths 1 to 16.
constexpr int kNT = 19;                                // code lengths of the literal table
constexpr int kCBit = 9;
constexpr int kPBit = 4;
constexpr int kTBit = 5;
constexpr int kMaxCodeLength = 16;
// Must fit the 16-bit symbol count that opens a block.
constexpr std::size_t kBlockSymbols = 0x4000;
constexpr int kHashBits = 15;
// Bounds the candidates tried at one position, so that repetitive data does not make the search
// quadratic.
constexpr int kMaxChain = 64;

std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i;
    // 0xA001 is 0x8005 with its bits reversed, since the register shifts right. Entry 1 comes out
    // as 0xC0C1.
    for (int j = 0; j < 8; ++j) r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
    table[i] = static_cast<std::uint16_t>(r);
  }
  return table;
}

class TBitWriter {
 public:
  // Sends the low count bits of value, highest first. A count of 0 writes nothing, which the block
  // writer relies on for tables with a single symbol.
  void Put(int count, unsigned value) {
    for (int i = count - 1; i >= 0; --i) {
      FByte = static_cast<std::uint8_t>((FByte << 1) | ((value >> i) & 1));
      if (++FBits == 8) {
        FOut.push_back(FByte);
        FBits = 0;
        FByte = 0;
      }
    }
  }
  // Pads the last bits to a whole byte.
  void Flush() {
    if (FBits > 0) FOut.push_back(static_cast<std::uint8_t>(FByte << (8 - FBits)));
    FBits = 0;
    FByte = 0;
  }
  // The whole bytes written since the last call.
  std::vector<std::uint8_t>& Bytes() { return FOut; }

 private:
  std::vector<std::uint8_t> FOut;
  std::uint8_t FByte = 0;
  int FBits = 0;
};

// Code lengths of at most kMaxCodeLength bits for the frequencies; all 0 when fewer than two
// symbols occur.
std::vector<int> CodeLengths(const std::vector<unsigned>& freq) {
  const int n = static_cast<int>(freq.size());
  std::vector<int> lengths(n, 0);
  using TNode = std::pair<unsigned long long, int>;
  // Pairs compare by weight and then by index, so ties are resolved the same way on each run.
  std::priority_queue<TNode, std::vector<TNode>, std::greater<>> queue;
  std::vector<int> parent;
  for (int i = 0; i < n; ++i) {
    if (freq[i] > 0) queue.push({freq[i], i});
  }
  if (queue.size() < 2) return lengths;
  parent.assign(n, -1);
  while (queue.size() > 1) {
    const TNode a = queue.top();
    queue.pop();
    const TNode b = queue.top();
    queue.pop();
    // Inner nodes are numbered from n upwards, so a parent has a higher index than its children.
    const int node = static_cast<int>(parent.size());
    parent.push_back(-1);
    parent[a.second] = node;
    parent[b.second] = node;
    queue.push({a.first + b.first, node});
  }
  std::vector<int> depth(parent.size(), 0);
  // Walking down from below the root, which is the last node, meets a parent before its children.
  // Frequencies 1, 1, 2 give depths 2, 2, 1.
  for (int i = static_cast<int>(parent.size()) - 2; i >= 0; --i) {
    if (parent[i] >= 0) depth[i] = depth[parent[i]] + 1;
  }
  // Lengths counted per bit count, clamped, then repaired so that the code stays complete.
  std::array<int, kMaxCodeLength + 2> count{};
  for (int i = 0; i < n; ++i) {
    if (freq[i] > 0) ++count[std::min(depth[i], kMaxCodeLength)];
  }
  unsigned long long total = 0;
  // The code space used, in units of the longest code: a code of length i takes 2^(16 - i) of
  // 65536. Clamping can push the sum above that.
  for (int i = 1; i <= kMaxCodeLength; ++i) total += static_cast<unsigned long long>(count[i]) << (kMaxCodeLength - i);
  while (total > (1ull << kMaxCodeLength)) {
    // One code of the greatest length is dropped, and a shorter code at length i is replaced by
    // two at i + 1. The number of codes stays the same, and the sum falls by exactly 1.
    --count[kMaxCodeLength];
    for (int i = kMaxCodeLength - 1; i > 0; --i) {
      if (count[i] != 0) {
        --count[i];
        count[i + 1] += 2;
        break;
      }
    }
    --total;
  }
  std::vector<int> order;
  for (int i = 0; i < n; ++i) {
    if (freq[i] > 0) order.push_back(i);
  }
  // The repair changed only how many codes each length has, so lengths are dealt out anew, the
  // shortest to the most frequent symbols.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[a] > freq[b]; });
  std::size_t next = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    for (int k = 0; k < count[length]; ++k) lengths[order[next++]] = length;
  }
  return lengths;
}

// Canonical codes: shorter codes first, then by symbol.
std::vector<unsigned> CanonicalCodes(const std::vector<int>& lengths) {
  std::array<unsigned, kMaxCodeLength + 2> count{};
  for (int length : lengths) ++count[length];
  count[0] = 0;
  std::array<unsigned, kMaxCodeLength + 2> start{};
  // The first code of a length follows the last one of the length before, with a bit appended.
  // Lengths 2, 2, 1 give start 0 for length 1 and 2 for length 2, hence the codes 10, 11 and 0.
  // The last pass writes start[17], which is why the array has two spare places.
  for (int i = 1; i <= kMaxCodeLength; ++i) start[i + 1] = (start[i] + count[i]) << 1;
  std::vector<unsigned> codes(lengths.size(), 0);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] > 0) codes[i] = start[lengths[i]]++;
  }
  return codes;
}

struct TSymbol {
  std::uint16_t Code;      // literal, or 256 + length - kThreshold
  std::uint16_t Position;  // distance - 1 of a match
};

int BitCount(unsigned value) {
  int bits = 0;
  for (; value != 0; value >>= 1) ++bits;
  return bits;
}

// One of the few-symbol tables: its lengths, or the single symbol that fills it.
int SingleSymbol(const std::vector<unsigned>& freq) {
  int symbol = 0;
  int used = 0;
  for (int i = 0; i < static_cast<int>(freq.size()); ++i) {
    if (freq[i] > 0) {
      symbol = i;
      ++used;
    }
  }
  return used < 2 ? symbol : -1;
}

class TBlockWriter {
 public:
  explicit TBlockWriter(TBitWriter& out) : FOut(out) {}

  // Writes the symbol count, the literal table, the position table and then the symbols. The
  // tables come from this block's own frequencies, so both must be complete before the first
  // symbol goes out.
  void Write(const std::vector<TSymbol>& symbols) {
    std::vector<unsigned> cFreq(kNC, 0);
    std::vector<unsigned> pFreq(kNP, 0);
    for (const TSymbol& s : symbols) {
      ++cFreq[s.Code];
      if (s.Code >= 256) ++pFreq[BitCount(s.Position)];
    }
    FOut.Put(16, static_cast<unsigned>(symbols.size()));
    const int cSingle = SingleSymbol(cFreq);
    std::vector<int> cLen(kNC, 0);
    if (cSingle < 0) {
      cLen = CodeLengths(cFreq);
      WriteLiteralLengths(cLen);
    } else {
      // A table size of 0 followed by a symbol means that the symbol fills the table. Its length
      // stays 0, so its occurrences below take no bits.
      FOut.Put(kTBit, 0);
      FOut.Put(kTBit, 0);
      FOut.Put(kCBit, 0);
      FOut.Put(kCBit, static_cast<unsigned>(cSingle));
    }
    const std::vector<unsigned> cCode = CanonicalCodes(cLen);
    const int pSingle = SingleSymbol(pFreq);
    std::vector<int> pLen(kNP, 0);
    if (pSingle < 0) {
      pLen = CodeLengths(pFreq);
      WriteTableLengths(pLen, kPBit, -1);
    } else {
      FOut.Put(kPBit, 0);
      FOut.Put(kPBit, static_cast<unsigned>(pSingle));
    }
    const std::vector<unsigned> pCode = CanonicalCodes(pLen);
    for (const TSymbol& s : symbols) {
      FOut.Put(cLen[s.Code], cCode[s.Code]);
      if (s.Code < 256) continue;
      const int bits = BitCount(s.Position);
      FOut.Put(pLen[bits], pCode[bits]);
      // The highest bit is implied by the bit count and left out. Distance 6 gives position 5, bit
      // count 3, and the two extra bits 01.
      if (bits > 1) FOut.Put(bits - 1, s.Position & ((1u << (bits - 1)) - 1));
    }
  }

 private:
  void WriteTableLengths(const std::vector<int>& len, int countBits, int special) {
    int n = static_cast<int>(len.size());
    while (n > 0 && len[n - 1] == 0) --n;
    FOut.Put(countBits, static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
      const int k = len[i++];
      if (k <= 6) {
        FOut.Put(3, static_cast<unsigned>(k));
      } else {
        // Lengths from 7 up are 111, then k - 7 ones and a closing 0: 7 is 1110 and 8 is 11110.
        FOut.Put(k - 3, (1u << (k - 3)) - 2);
      }
      // After the third length, two bits tell how many of the next three are zero and skipped. A
      // special of -1 turns this off, as i is at least 1 here.
      if (i == special) {
        while (i < 6 && len[i] == 0) ++i;
        FOut.Put(2, static_cast<unsigned>((i - 3) & 3));
      }
    }
  }

  // Runs of zero lengths as the table-length alphabet's codes 0 to 2, other lengths as 3 to 18.
  template <class Emit>
  static void WalkLiteralLengths(const std::vector<int>& cLen, Emit emit) {
    int n = kNC;
    while (n > 0 && cLen[n - 1] == 0) --n;
    int i = 0;
    while (i < n) {
      const int k = cLen[i++];
      if (k != 0) {
        emit(k + 2, -1);
        continue;
      }
      int count = 1;
      while (i < n && cLen[i] == 0) {
        ++i;
        ++count;
      }
      if (count <= 2) {
        for (int j = 0; j < count; ++j) emit(0, -1);
      } else if (count <= 18) {
        emit(1, count - 3);
      } else if (count == 19) {
        // 19 zeros are one too many for code 1, which reaches 18, and one too few for code 2,
        // which starts at 20. They go out as a single zero and a run of 18.
        emit(0, -1);
        emit(1, 15);
      } else {
        emit(2, count - 20);
      }
    }
  }

  void WriteLiteralLengths(const std::vector<int>& cLen) {
    std::vector<unsigned> tFreq(kNT, 0);
    // The first walk counts the symbols and the second writes them. Both must emit the same
    // sequence, or a symbol could lack a code.
    WalkLiteralLengths(cLen, [&](int symbol, int) { ++tFreq[symbol]; });
    const int tSingle = SingleSymbol(tFreq);
    std::vector<int> tLen(kNT, 0);
    if (tSingle < 0) {
      tLen = CodeLengths(tFreq);
      WriteTableLengths(tLen, kTBit, 3);
    } else {
      FOut.Put(kTBit, 0);
      FOut.Put(kTBit, static_cast<unsigned>(tSingle));
    }
    const std::vector<unsigned> tCode = CanonicalCodes(tLen);
    int n = kNC;
    while (n > 0 && cLen[n - 1] == 0) --n;
    FOut.Put(kCBit, static_cast<unsigned>(n));
    WalkLiteralLengths(cLen, [&](int symbol, int extra) {
      FOut.Put(tLen[symbol], tCode[symbol]);
      if (symbol == 1) FOut.Put(4, static_cast<unsigned>(extra));
      if (symbol == 2) FOut.Put(kCBit, static_cast<unsigned>(extra));
    });
  }

  TBitWriter& FOut;
};

// Greedy LZSS with hash chains over three bytes, on a sliding window: the bytes kept are
// those of the window behind the position and those still to be encoded, and the chains
// remember only the window's positions.
class TMatcher {
 public:
  TMatcher() : FHead(1 << kHashBits, kNone), FPrevious(kChainRing, kNone) {}

  void Append(const std::uint8_t* data, std::size_t size) { FData.insert(FData.end(), data, data + size); }
  std::uint64_t End() const { return FBase + FData.size(); }
  std::uint8_t At(std::uint64_t position) const { return FData[position - FBase]; }

  void Insert(std::uint64_t at) {
    // The hash reads three bytes, so the last two positions of the data are not entered.
    if (at + kThreshold > End()) return;
    const unsigned hash = Hash(at);
    FPrevious[at % kChainRing] = FHead[hash];
    FHead[hash] = at;
  }

  // The longest match before at within the window: length and distance.
  std::pair<int, int> Longest(std::uint64_t at) const {
    if (at + kThreshold > End()) return {0, 0};
    const int limit = static_cast<int>(std::min<std::uint64_t>(kMaxMatch, End() - at));
    int bestLength = 0;
    int bestDistance = 0;
    std::uint64_t candidate = FHead[Hash(at)];
    for (int chain = 0; candidate != kNone && chain < kMaxChain; ++chain, candidate = FPrevious[candidate % kChainRing]) {
      const std::uint64_t distance = at - candidate;
      // Positions are inserted in ascending order, so the rest of the chain is farther still. This
      // test must precede the reads below, because Slide may have erased older bytes.
      if (distance > kWindow) break;
      const std::uint8_t* a = &FData[at - FBase];
      const std::uint8_t* b = &FData[candidate - FBase];
      // A longer match must agree at this offset too, so one comparison rejects most losers. The
      // index is in range, since a match of length limit ends the loop.
      if (b[bestLength] != a[bestLength]) continue;
      int length = 0;
      while (length < limit && a[length] == b[length]) ++length;
      // Only a strictly longer match replaces the best, so the nearest of equals wins. Hash
      // collisions can leave a length of 1 or 2, which Encode treats as a literal.
      if (length > bestLength) {
        bestLength = length;
        bestDistance = static_cast<int>(distance);
        if (length == limit) break;
      }
    }
    return {bestLength, bestDistance};
  }

  // Forgets the bytes that lie more than a window behind at.
  void Slide(std::uint64_t at) {
    // Erasing moves the remaining bytes, so it waits until 64 KiB can go at once: from base 0,
    // first at position 73728, which keeps the bytes from 65536 on.
    if (at < FBase + kWindow + kSlide) return;
    const std::uint64_t keep = at - kWindow;
    FData.erase(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(keep - FBase));
    FBase = keep;
  }

 private:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  // A chain entry outlives the window: no position within it is overwritten before it is read.
  static constexpr std::size_t kChainRing = 2 * kWindow;
  static constexpr std::size_t kSlide = 1 << 16;

  unsigned Hash(std::uint64_t at) const {
    return ((At(at) << 10) ^ (At(at + 1) << 5) ^ At(at + 2)) & ((1u << kHashBits) - 1);
  }

  std::vector<std::uint8_t> FData;
  std::uint64_t FBase = 0;  // the position of FData's first byte
  std::vector<std::uint64_t> FHead;
  std::vector<std::uint64_t> FPrevious;
};

}  // namespace

// Data can be summed in pieces by passing the previous result as crc.
std::uint16_t LhaCrc16(const std::uint8_t* data, std::size_t length, std::uint16_t crc) {
  static const std::array<std::uint16_t, 256> table = MakeCrcTable();
  for (std::size_t i = 0; i < length; ++i) crc = static_cast<std::uint16_t>(table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
  return crc;
}

struct TLh5Encoder::TState {
  // A match may reach this far beyond its position, and its last insertion three bytes more.
  static constexpr std::uint64_t kLookahead = kMaxMatch + kThreshold;
  static constexpr std::size_t kPiece = 1 << 16;

  // Blocks refers to this object's Bits, so a state must stay at its address; the encoder holds it
  // by pointer.
  explicit TState(TSink sink) : Sink(std::move(sink)), Blocks(Bits) { Symbols.reserve(kBlockSymbols); }

  // Codes the positions whose matches can be judged now: all of them at the end.
  bool Encode(bool last) {
    // Waiting for the full lookahead makes the stream independent of how the caller splits the
    // data.
    while (At < Matcher.End() && (last || At + kLookahead <= Matcher.End())) {
      const auto [length, distance] = Matcher.Longest(At);
      if (length >= kThreshold) {
        // In "aaaaaa" the first byte is a literal and the rest a match of length 5 at distance 1,
        // stored as code 258 and position 0. The match may overlap its own source.
        Symbols.push_back({static_cast<std::uint16_t>(256 + length - kThreshold), static_cast<std::uint16_t>(distance - 1)});
        // Positions inside the match are entered as well, so later matches can start there.
        for (int i = 0; i < length; ++i) Matcher.Insert(At + i);
        At += length;
      } else {
        Symbols.push_back({Matcher.At(At), 0});
        Matcher.Insert(At);
        ++At;
      }
      if (Symbols.size() == kBlockSymbols && !WriteBlock()) return false;
    }
    Matcher.Slide(At);
    return true;
  }

  bool WriteBlock() {
    Blocks.Write(Symbols);
    Symbols.clear();
    return Emit();
  }

  bool Emit() {
    std::vector<std::uint8_t>& bytes = Bits.Bytes();
    // Once the sink has refused, it is not called again. It is not called for an empty buffer
    // either, so finishing without input succeeds with no output.
    Healthy = Healthy && (bytes.empty() || Sink(bytes.data(), bytes.size()));
    bytes.clear();
    return Healthy;
  }

  TSink Sink;
  TBitWriter Bits;
  TBlockWriter Blocks;
  TMatcher Matcher;
  std::vector<TSymbol> Symbols;
  std::uint64_t At = 0;
  bool Healthy = true;
};

TLh5Encoder::TLh5Encoder(TSink sink) : F(std::make_unique<TState>(std::move(sink))) {}

// Defined here because unique_ptr needs the complete TState to delete it.
TLh5Encoder::~TLh5Encoder() = default;

bool TLh5Encoder::Write(const std::uint8_t* data, std::size_t size) {
  for (std::size_t done = 0; done < size && F->Healthy;) {
    // Encoding after at most 64 KiB keeps the matcher's buffer small even when the caller passes
    // everything at once.
    const std::size_t piece = std::min(size - done, TState::kPiece);
    F->Matcher.Append(data + done, piece);
    done += piece;
    if (!F->Encode(false)) return false;
  }
  return F->Healthy;
}

bool TLh5Encoder::Finish() {
  if (!F->Encode(true)) return false;
  if (!F->Symbols.empty() && !F->WriteBlock()) return false;
  F->Bits.Flush();
  return F->Emit();
}

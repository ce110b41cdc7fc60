#include "platform/libs/LhaArchive.h"

#include <lhasa.h>

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "platform/libs/LhaCodec.h"
#include "platform/rtl/Convert.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/Find.h"
#include "platform/win/FolderBeneath.h"
#include "platform/win/PathMap.h"
#include "platform/win/Process.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

constexpr std::uint8_t kFolderSeparator = 0xFF;
// The Unix mode of a link (type link, every permission), by which readers for Unix tell a link
// entry from a folder entry.
constexpr unsigned kUnixLinkMode = 0120777;
constexpr std::size_t kLevel2BaseSize = 24;
constexpr std::size_t kLevel3BaseSize = 28;

bool IsLeadByte(std::uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// The position of the last "\" of a code-page-932 text that is no trail byte; npos when none.
std::size_t LastSeparator(const std::string& name) {
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(name[i]);
    if (IsLeadByte(byte)) {
      ++i;
    } else if (byte == '\\') {
      last = i;
    }
  }
  return last;
}

// The code-page-932 text with every separator from that is no trail byte made to.
std::string ReplaceSeparators(std::string text, char from, char to) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<std::uint8_t>(text[i]))) {
      ++i;
    } else if (text[i] == from) {
      text[i] = to;
    }
  }
  return text;
}

// Splits a link's "name|target": the name keeps what stands before the "|"; the target, a Unix
// path, is the rest.
std::string TakeLinkTarget(std::string& name) {
  const std::size_t bar = name.find('|');
  std::string target = ReplaceSeparators(name.substr(bar + 1), '\\', '/');
  name.erase(bar);
  return target;
}

// liblhasa reads the archive through the Windows layer, so that share modes hold, in blocks
// of its own size; the bytes consumed tell where a member's packed data begins. No exception
// may cross liblhasa's C frames: one met in a callback is kept, the callback answers as for a
// read error, and the caller raises it again once liblhasa has returned (RaiseFailure).
struct TArchiveStream {
  static constexpr std::size_t kBlock = 1 << 16;

  std::unique_ptr<TWinFile> File;
  std::uint64_t Consumed = 0;
  std::vector<std::uint8_t> Buffer;
  std::size_t Position = 0;  // in Buffer
  std::exception_ptr Failure;

  static int Read(void* handle, void* buffer, size_t length) noexcept {
    auto* self = static_cast<TArchiveStream*>(handle);
    return self->Caught(-1, [&] { return self->ReadInto(static_cast<std::uint8_t*>(buffer), length); });
  }
  static int Skip(void* handle, size_t length) noexcept {
    auto* self = static_cast<TArchiveStream*>(handle);
    return self->Caught(0, [&] { return self->SkipOver(length); });
  }
  static void Close(void*) noexcept {}

  void RaiseFailure() {
    if (Failure) std::rethrow_exception(std::exchange(Failure, nullptr));
  }

 private:
  template <class Work>
  int Caught(int failure, Work&& work) noexcept {
    try {
      return work();
    } catch (...) {
      Failure = std::current_exception();
      return failure;
    }
  }

  int ReadInto(std::uint8_t* out, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
      if (Position == Buffer.size() && !Fill()) return done == 0 ? -1 : static_cast<int>(done);
      if (Buffer.empty()) break;
      const std::size_t part = std::min(length - done, Buffer.size() - Position);
      std::memcpy(out + done, Buffer.data() + Position, part);
      Position += part;
      done += part;
    }
    Consumed += done;
    return static_cast<int>(done);
  }

  int SkipOver(std::size_t length) {
    const std::size_t buffered = Buffer.size() - Position;
    if (length <= buffered) {
      Position += length;
    } else {
      if (File->Seek(static_cast<Int64>(length - buffered), FILE_CURRENT) < 0) return 0;
      Buffer.clear();
      Position = 0;
    }
    Consumed += length;
    return 1;
  }

  // The next block; an empty one at the end of the file.
  bool Fill() {
    Buffer.resize(kBlock);
    Cardinal got = 0;
    const bool read = File->ReadFile(Buffer.data(), static_cast<Cardinal>(kBlock), got);
    Buffer.resize(read ? got : 0);
    Position = 0;
    return read;
  }
};

const LHAInputStreamType kStreamType{TArchiveStream::Read, TArchiveStream::Skip, TArchiveStream::Close};

class TArchiveReader {
 public:
  TArchiveReader(const String& archive, std::uint64_t at) {
    FStream.File = CreateFile(archive, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!FStream.File || FStream.File->Seek(static_cast<Int64>(at), FILE_BEGIN) < 0) return;
    FStream.Consumed = at;
    FInput = lha_input_stream_new(&kStreamType, &FStream);
    if (FInput != nullptr) FReader = lha_reader_new(FInput);
  }
  ~TArchiveReader() {
    if (FReader != nullptr) lha_reader_free(FReader);
    if (FInput != nullptr) lha_input_stream_free(FInput);
  }
  TArchiveReader(const TArchiveReader&) = delete;
  TArchiveReader& operator=(const TArchiveReader&) = delete;

  bool IsOpen() const { return FReader != nullptr; }
  LHAFileHeader* Next() {
    LHAFileHeader* header = lha_reader_next_file(FReader);
    FStream.RaiseFailure();
    return header;
  }
  // Decodes the data of the member that Next gave last.
  std::size_t Read(std::uint8_t* buffer, std::size_t size) {
    const std::size_t got = lha_reader_read(FReader, buffer, size);
    FStream.RaiseFailure();
    return got;
  }
  std::uint64_t Consumed() const { return FStream.Consumed; }
  TArchiveStream& Stream() { return FStream; }
  TWinFile& File() const { return *FStream.File; }

 private:
  TArchiveStream FStream;
  LHAInputStream* FInput = nullptr;
  LHAReader* FReader = nullptr;
};

unsigned Word16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

std::uint64_t Word32(const std::uint8_t* p) { return Word16(p) | (static_cast<std::uint64_t>(Word16(p + 2)) << 16); }

std::uint64_t Word64(const std::uint8_t* p) { return Word32(p) | (Word32(p + 4) << 32); }

// The name, folder and DOS attribute of a header, from its raw bytes, and the 64-bit sizes of
// levels 1 to 3 where they go beyond 32 bits (liblhasa takes only the 32-bit fields).
struct TRawNames {
  std::string FileName;
  std::string Folder;  // with "\" between and after folders
  Cardinal Attributes = 0x20;
  bool Known = false;
  std::optional<std::uint64_t> PackedLength;
  std::optional<std::uint64_t> Length;
};

// The extended headers from at, where the size of the first lies; each is its type, its data
// and the size of the next, in words of 2 bytes (levels 1 and 2) or 4 (level 3).
void ReadExtendedHeaders(const std::uint8_t* raw, std::size_t length, std::size_t at, std::size_t word,
                         TRawNames& names) {
  const auto wordAt = [&](std::size_t position) { return word == 2 ? Word16(raw + position) : Word32(raw + position); };
  if (at + word > length) return;
  std::uint64_t size = wordAt(at);
  at += word;
  while (size >= 1 + word && size <= length - at) {
    const std::uint8_t type = raw[at];
    const std::string data(reinterpret_cast<const char*>(raw + at + 1), static_cast<std::size_t>(size) - 1 - word);
    if (type == 0x01) names.FileName = data;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    if (type == 0x40 && data.size() >= 2) names.Attributes = Word16(bytes);
    if (type == 0x42 && data.size() >= 16 && (Word64(bytes) > LhaMaxLength || Word64(bytes + 8) > LhaMaxLength)) {
      names.PackedLength = Word64(bytes);
      names.Length = Word64(bytes + 8);
    }
    if (type == 0x02) {
      std::string folder = data;
      for (char& c : folder) {
        if (static_cast<std::uint8_t>(c) == kFolderSeparator || c == '/') c = '\\';
      }
      if (!folder.empty() && folder.back() != '\\') folder += '\\';
      names.Folder = folder;
    }
    const std::uint64_t next = wordAt(at + static_cast<std::size_t>(size) - word);
    at += static_cast<std::size_t>(size);
    size = next;
  }
}

TRawNames RawNames(const LHAFileHeader& header) {
  TRawNames names;
  const std::uint8_t* raw = header.raw_data;
  const std::size_t length = header.raw_data_len;
  if (raw == nullptr || length < 22) return names;
  names.Attributes = raw[19];
  if (header.header_level <= 1) {
    const std::size_t nameLength = raw[21];
    if (22 + nameLength > length) return names;
    std::string name(reinterpret_cast<const char*>(raw + 22), nameLength);
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    const std::size_t split = LastSeparator(name);
    names.FileName = split == std::string::npos ? name : name.substr(split + 1);
    names.Folder = split == std::string::npos ? std::string() : name.substr(0, split + 1);
    if (header.header_level == 1) ReadExtendedHeaders(raw, length, 22 + nameLength + 3, 2, names);
    names.Known = true;
  } else if (header.header_level == 2) {
    ReadExtendedHeaders(raw, length, kLevel2BaseSize, 2, names);
    names.Known = true;
  } else if (header.header_level == 3) {
    ReadExtendedHeaders(raw, length, kLevel3BaseSize, 4, names);
    names.Known = true;
  }
  return names;
}

std::string LibraryName(const LHAFileHeader& header) {
  std::string name = header.path != nullptr ? header.path : "";
  if (header.filename != nullptr) name += header.filename;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

TLhaMember MemberOf(const LHAFileHeader& header, const TRawNames& names, std::uint64_t offset) {
  TLhaMember member;
  member.Name = names.Known ? names.Folder + names.FileName : LibraryName(header);
  member.Method = header.compress_method;
  // liblhasa knows links of levels 1 and above; a level-0 link is a folder entry "name|target".
  const bool barred = member.Name.find('|') != std::string::npos;
  member.Link = header.symlink_target != nullptr || (member.Method == "-lhd-" && barred);
  // liblhasa's own target has its separators changed: it serves only a name without "|".
  if (member.Link && barred) {
    member.LinkTarget = TakeLinkTarget(member.Name);
  } else if (member.Link) {
    member.LinkTarget = header.symlink_target;
  }
  if (member.IsFolder() && !member.Name.empty() && member.Name.back() == '\\') member.Name.pop_back();
  member.Length = names.Length.value_or(header.length);
  member.PackedLength = names.PackedLength.value_or(header.compressed_length);
  member.PackedOffset = offset;
  member.Crc = header.crc;
  member.Attributes = names.Attributes;
  member.UnixTime = header.timestamp;
  if (LHA_FILE_HAVE_EXTRA(&header, LHA_FILE_WINDOWS_TIMESTAMPS) && header.win_modification_time != 0) {
    member.UnixTime = LhaUnixTime(static_cast<TFileTime>(header.win_modification_time));
  }
  return member;
}

// Whether the archive ends where the last member's data ends: nothing more, or the end mark.
bool EndsSoundly(TWinFile& file, std::uint64_t end) {
  const Int64 size = file.Size();
  if (size < 0 || end > static_cast<std::uint64_t>(size)) return false;
  if (end == static_cast<std::uint64_t>(size)) return true;
  std::uint8_t mark = 1;
  Cardinal done = 0;
  return file.Seek(static_cast<Int64>(end), FILE_BEGIN) >= 0 && file.ReadFile(&mark, 1, done) && done == 1 &&
         mark == 0;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint64_t value) {
  Put16(out, static_cast<unsigned>(value & 0xFFFF));
  Put16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

void Put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  Put32(out, value & 0xFFFFFFFFu);
  Put32(out, value >> 32);
}

void PutExtended(std::vector<std::uint8_t>& out, std::uint8_t type, const std::string& data) {
  out.push_back(type);
  out.insert(out.end(), data.begin(), data.end());
}

// A level-2 header: the base, then the extended headers, each preceded by its size. A link is
// the path "name|target", split into folder and name at its last separator, the target's too.
std::vector<std::uint8_t> Level2Header(const TLhaMember& member) {
  const std::string path =
      member.Link ? member.Name + '|' + ReplaceSeparators(member.LinkTarget, '/', '\\') : member.Name;
  std::string folder;
  std::string fileName = path;
  if (member.IsFolder()) {
    folder = path + '\\';
    fileName.clear();
  } else if (const std::size_t split = LastSeparator(path); split != std::string::npos) {
    folder = path.substr(0, split + 1);
    fileName = path.substr(split + 1);
  }
  const std::string folderField = ReplaceSeparators(folder, '\\', static_cast<char>(kFolderSeparator));
  std::vector<std::pair<std::uint8_t, std::string>> extended{{0x00, std::string(2, '\0')}, {0x01, fileName}};
  if (!folderField.empty()) extended.emplace_back(0x02, folderField);
  extended.emplace_back(0x40, std::string{static_cast<char>(member.Attributes & 0xFF), '\0'});
  if (member.Link) {
    std::vector<std::uint8_t> mode;
    Put16(mode, kUnixLinkMode);
    extended.emplace_back(0x50, std::string(mode.begin(), mode.end()));
  }
  // Sizes beyond 32 bits (a member copied from another archive) in full; the base header keeps
  // their low halves.
  if (member.PackedLength > LhaMaxLength || member.Length > LhaMaxLength) {
    std::vector<std::uint8_t> sizes;
    Put64(sizes, member.PackedLength);
    Put64(sizes, member.Length);
    extended.emplace_back(0x42, std::string(sizes.begin(), sizes.end()));
  }

  std::vector<std::uint8_t> out;
  Put16(out, 0);
  out.insert(out.end(), member.Method.begin(), member.Method.end());
  Put32(out, member.PackedLength);
  Put32(out, member.Length);
  Put32(out, static_cast<std::uint64_t>(member.UnixTime));
  out.push_back(0x20);
  out.push_back(2);
  Put16(out, member.Crc);
  out.push_back('M');
  std::size_t crcAt = 0;
  for (const auto& [type, data] : extended) {
    Put16(out, static_cast<unsigned>(data.size() + 3));
    if (type == 0x00) crcAt = out.size() + 1;
    PutExtended(out, type, data);
  }
  Put16(out, 0);
  // A header size whose low byte is 0 would read as the end mark.
  if ((out.size() & 0xFF) == 0) out.push_back(0);
  out[0] = static_cast<std::uint8_t>(out.size());
  out[1] = static_cast<std::uint8_t>(out.size() >> 8);
  const std::uint16_t crc = LhaCrc16(out.data(), out.size());
  out[crcAt] = static_cast<std::uint8_t>(crc);
  out[crcAt + 1] = static_cast<std::uint8_t>(crc >> 8);
  return out;
}

// A level-0 folder or link entry (method -lhd-) at the position, which liblhasa does not read
// when its name lacks the closing "/" or carries the link's "|target".
std::optional<TLhaMember> Level0Entry(TWinFile& file, std::uint64_t at) {
  std::uint8_t raw[2 + 255];
  Cardinal got = 0;
  if (file.Seek(static_cast<Int64>(at), FILE_BEGIN) < 0 || !file.ReadFile(raw, sizeof raw, got)) return std::nullopt;
  const std::size_t size = raw[0];
  if (size < 20 || 2 + size > got || std::memcmp(raw + 2, "-lhd-", 5) != 0 || raw[20] != 0) return std::nullopt;
  unsigned sum = 0;
  for (std::size_t i = 2; i < 2 + size; ++i) sum += raw[i];
  const std::size_t nameLength = raw[21];
  if ((sum & 0xFF) != raw[1] || 22 + nameLength > 2 + size) return std::nullopt;
  TLhaMember member;
  member.Method = "-lhd-";
  member.Name.assign(reinterpret_cast<const char*>(raw + 22), nameLength);
  member.Link = member.Name.find('|') != std::string::npos;
  if (member.Link) member.LinkTarget = TakeLinkTarget(member.Name);
  for (char& c : member.Name) {
    if (c == '/') c = '\\';
  }
  while (!member.Name.empty() && member.Name.back() == '\\' && LastSeparator(member.Name) == member.Name.size() - 1) {
    member.Name.pop_back();
  }
  if (member.Name.empty()) return std::nullopt;
  member.PackedLength = Word32(raw + 7);
  member.PackedOffset = at + 2 + size;
  member.Attributes = raw[19];
  TFileTime local = 0;
  TFileTime utc = 0;
  if (DosDateTimeToFileTime(static_cast<Word>(Word16(raw + 17)), static_cast<Word>(Word16(raw + 15)), local) &&
      LocalFileTimeToFileTime(local, utc)) {
    member.UnixTime = LhaUnixTime(utc);
  }
  return member;
}

// The data of a member whose sizes go beyond 32 bits, which liblhasa's reader would cut to
// their low halves: decoded by liblhasa's decoder of the method, told the member's length, from
// the member's packed data alone.
class TLongMemberDecoder {
 public:
  TLongMemberDecoder(TArchiveStream& stream, const TLhaMember& member) : FStream(stream), FLeft(member.PackedLength) {
    std::string method = member.Method;
    if (LHADecoderType* type = lha_decoder_for_name(method.data())) {
      FDecoder = lha_decoder_new(type, Input, this, static_cast<size_t>(member.Length));
    }
    FStream.RaiseFailure();
  }
  ~TLongMemberDecoder() {
    if (FDecoder != nullptr) lha_decoder_free(FDecoder);
  }
  TLongMemberDecoder(const TLongMemberDecoder&) = delete;
  TLongMemberDecoder& operator=(const TLongMemberDecoder&) = delete;

  std::size_t Read(std::uint8_t* buffer, std::size_t size) {
    if (FDecoder == nullptr) return 0;
    const std::size_t got = lha_decoder_read(FDecoder, buffer, size);
    FStream.RaiseFailure();
    return got;
  }

 private:
  static size_t Input(void* buffer, size_t length, void* data) noexcept {
    auto* self = static_cast<TLongMemberDecoder*>(data);
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(length, self->FLeft));
    const int got = part == 0 ? 0 : TArchiveStream::Read(&self->FStream, buffer, part);
    if (got <= 0) return 0;
    self->FLeft -= static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }

  TArchiveStream& FStream;
  std::uint64_t FLeft;
  LHADecoder* FDecoder = nullptr;
};

// The members of an archive in turn, read by liblhasa and, where it stops at a level-0
// folder or link entry, by Level0Entry and then by liblhasa again after it. After a member
// whose sizes go beyond 32 bits liblhasa is started again after its data too.
class TMemberWalk {
 public:
  explicit TMemberWalk(const String& archive) : FArchive(archive) { Reopen(0); }

  bool IsOpen() const { return FReader->IsOpen(); }

  // The next member; none at the end, where Sound tells whether the archive ended soundly.
  std::optional<TLhaMember> Next() {
    FDecoding = false;
    FLong.reset();
    if (std::exchange(FReopen, false)) Reopen(FEnd);
    if (!IsOpen()) return std::nullopt;
    if (LHAFileHeader* header = FReader->Next()) {
      const TRawNames names = RawNames(*header);
      TLhaMember member = MemberOf(*header, names, FReader->Consumed());
      FEnd = member.PackedOffset + member.PackedLength;
      if (names.PackedLength) {
        FLong = std::make_unique<TLongMemberDecoder>(FReader->Stream(), member);
        FReopen = true;
      }
      FDecoding = true;
      ++FCount;
      return member;
    }
    std::optional<TLhaMember> entry = Level0Entry(FReader->File(), FEnd);
    if (!entry) {
      // An empty file is no archive: an archive without members is its end mark alone.
      FSound = (FCount > 0 || FReader->File().Size() > 0) && EndsSoundly(FReader->File(), FEnd);
      return std::nullopt;
    }
    FEnd = entry->PackedOffset + entry->PackedLength;
    Reopen(FEnd);
    ++FCount;
    return entry;
  }

  // Decodes the data of the member that Next gave last.
  std::size_t Read(std::uint8_t* buffer, std::size_t size) {
    if (!FDecoding) return 0;
    return FLong ? FLong->Read(buffer, size) : FReader->Read(buffer, size);
  }

  bool Sound() const { return FSound; }

 private:
  void Reopen(std::uint64_t at) {
    FReader.reset();
    FReader = std::make_unique<TArchiveReader>(FArchive, at);
  }

  String FArchive;
  std::unique_ptr<TArchiveReader> FReader;
  std::unique_ptr<TLongMemberDecoder> FLong;  // reads from FReader's stream
  std::uint64_t FEnd = 0;  // where the last member's data ends
  std::size_t FCount = 0;
  bool FDecoding = false;
  bool FReopen = false;
  bool FSound = false;
};

constexpr std::size_t kPiece = 1 << 16;
constexpr char kTemporaryEnd[] = ".tmp";

}  // namespace

TFileTime LhaFileTime(std::int64_t unixTime) { return FileTimeFromTimespec(timespec{unixTime, 0}); }

std::int64_t LhaUnixTime(TFileTime fileTime) { return TimespecFromFileTime(fileTime).tv_sec; }

std::optional<std::vector<TLhaMember>> ReadLhaMembers(const String& archive) {
  TMemberWalk walk(archive);
  std::vector<TLhaMember> members;
  while (std::optional<TLhaMember> member = walk.Next()) members.push_back(std::move(*member));
  if (!walk.Sound()) return std::nullopt;
  return members;
}

TLhaMemberData::TLhaMemberData(TDecode decode, const TLhaMember& member)
    : FDecode(std::move(decode)), FLength(member.Length), FExpected(member.Crc) {}

std::size_t TLhaMemberData::Read(std::uint8_t* buffer, std::size_t size) {
  if (FDone >= FLength) return 0;
  const std::size_t got = FDecode(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(size, FLength - FDone)));
  FCrc = LhaCrc16(buffer, got, FCrc);
  FDone += got;
  return got;
}

bool TLhaMemberData::Whole() const { return FDone == FLength && FCrc == FExpected; }

bool TLhaMemberData::ReadRest() {
  std::vector<std::uint8_t> buffer(kPiece);
  while (Read(buffer.data(), buffer.size()) > 0) {
  }
  return Whole();
}

bool ForEachLhaMember(const String& archive,
                      const std::function<bool(std::size_t, const TLhaMember&, TLhaMemberData&)>& visit) {
  TMemberWalk walk(archive);
  std::size_t index = 0;
  while (std::optional<TLhaMember> member = walk.Next()) {
    TLhaMemberData data([&](std::uint8_t* buffer, std::size_t size) { return walk.Read(buffer, size); }, *member);
    if (!visit(index++, *member, data)) return false;
  }
  return walk.Sound();
}

namespace {

// Hard to guess, so that no name can be prepared for it.
std::string RandomPart() {
  std::uint8_t bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::memcpy(bytes, &now, sizeof bytes);
  }
  std::string text;
  for (std::uint8_t byte : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace

TLhaOutputFile::TLhaOutputFile(const String& target) {
  const TMappedPath mapped = MapWindowsPath(target);
  if (mapped.Error != ERROR_SUCCESS) {
    SetLastError(mapped.Error);
    return;
  }
  Open(mapped.Path.parent_path(), mapped.Path.filename().string());
}

TLhaOutputFile::TLhaOutputFile(const TFolderBeneath& folder, const std::string& name) {
  Open(folder.EntryPath(std::string()), name);
}

void TLhaOutputFile::Open(const std::filesystem::path& folder, const std::string& name) {
  FTarget = folder / name;
  const std::string stem = name + "." + std::to_string(GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 3 && !FFile; ++attempt) {
    FTemporary = folder / (stem + RandomPart() + kTemporaryEnd);
    FFile = CreateLinuxFile(FTemporary, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    if (!FFile && GetLastError() != ERROR_FILE_EXISTS) return;
  }
}

namespace {

// The target and the process of a temporary file of TLhaOutputFile, by its name
// ("<target>.<process id>-<random>.tmp", or "<target>.<process id>.tmp" as earlier versions
// named them).
std::optional<std::pair<std::string, Cardinal>> TemporaryOf(const std::string& name) {
  const std::string end = kTemporaryEnd;
  if (name.size() <= end.size() || !name.ends_with(end)) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - end.size());
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string digits = stem.substr(dot + 1);
  if (const std::size_t dash = digits.find('-'); dash != std::string::npos) {
    const std::string random = digits.substr(dash + 1);
    if (random.empty() || random.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    digits.resize(dash);
  }
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::uint64_t id = std::stoull(digits);
  if (id > 0xFFFFFFFF) return std::nullopt;
  return std::make_pair(stem.substr(0, dot), static_cast<Cardinal>(id));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> TLhaOutputFile::StaleTemporaries(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> stale;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_directory(error)) continue;
    const std::string name = entry.path().filename().string();
    const auto temporary = TemporaryOf(name);
    if (temporary && !ProcessEntry(temporary->second)) stale.emplace_back(temporary->first, name);
  }
  return stale;
}

TLhaOutputFile::~TLhaOutputFile() {
  if (!FFile || FCommitted) return;
  FFile.reset();
  ::unlink(FTemporary.c_str());
}

bool TLhaOutputFile::Write(const std::uint8_t* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const auto piece = static_cast<Cardinal>(std::min<std::size_t>(size - done, kPiece));
    Cardinal written = 0;
    if (!FFile->WriteFile(data + done, piece, written) || written != piece) return false;
    done += piece;
  }
  return true;
}

bool TLhaOutputFile::Commit(const TFileTime* lastWrite, std::optional<Cardinal> attributes, bool replaceReadOnly) {
  if (lastWrite != nullptr && !FFile->SetFileTime(nullptr, nullptr, lastWrite)) return false;
  if (attributes && !FFile->SetAttributes(*attributes)) return false;
  if (!FFile->Close()) return false;
  if (const Cardinal error = ReplaceLinuxFile(FTemporary, FTarget, replaceReadOnly)) return FailWith(error);
  FCommitted = true;
  return true;
}

TLhaArchiveWriter::TLhaArchiveWriter(const String& archive) : FArchive(archive), FOutput(archive) {}

bool TLhaArchiveWriter::WriteHeader(const TLhaMember& member) {
  const std::vector<std::uint8_t> header = Level2Header(member);
  return FOutput.Write(header.data(), header.size());
}

bool TLhaArchiveWriter::Copy(const String& from, const TLhaMember& member) {
  const std::unique_ptr<TWinFile> source = CreateFile(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!source || source->Seek(static_cast<Int64>(member.PackedOffset), FILE_BEGIN) < 0 || !WriteHeader(member)) {
    return false;
  }
  std::vector<std::uint8_t> buffer(kPiece);
  for (std::uint64_t left = member.PackedLength; left > 0;) {
    const auto piece = static_cast<Cardinal>(std::min<std::uint64_t>(left, kPiece));
    Cardinal got = 0;
    if (!source->ReadFile(buffer.data(), piece, got) || got != piece || !FOutput.Write(buffer.data(), got)) return false;
    left -= got;
  }
  return true;
}

bool TLhaArchiveWriter::Add(const TLhaMember& member) {
  return WriteHeader(member) && FOutput.Write(member.Packed.data(), member.Packed.size());
}

// Stores the source's data from dataAt on, in place of what was packed there.
bool TLhaArchiveWriter::StoreFrom(TWinFile& source, std::uint64_t dataAt, TLhaMember& member) {
  TWinFile& out = *FOutput.File();
  if (out.Seek(static_cast<Int64>(dataAt), FILE_BEGIN) < 0 || !out.SetEndOfFile() || source.Seek(0, FILE_BEGIN) < 0) {
    return false;
  }
  std::vector<std::uint8_t> buffer(kPiece);
  std::uint16_t crc = 0;
  std::uint64_t read = 0;
  for (Cardinal got = 1; got > 0; read += got) {
    if (!source.ReadFile(buffer.data(), static_cast<Cardinal>(buffer.size()), got)) return false;
    crc = LhaCrc16(buffer.data(), got, crc);
    if (!FOutput.Write(buffer.data(), got)) return false;
  }
  member.Method = "-lh0-";
  member.Crc = crc;
  member.PackedLength = read;
  return read == member.Length;
}

// Only a regular file is packed: a link would store its target's bytes, a file that whoever made
// the link chose.
TLhaArchiveWriter::TPack TLhaArchiveWriter::Pack(TLhaMember member, const String& file) {
  const std::unique_ptr<TWinFile> source =
      CreateFile(file, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!source) return TPack::Unreadable;
  const Int64 size = source->Size();
  if (size < 0) return TPack::Unreadable;
  if (static_cast<std::uint64_t>(size) > LhaMaxLength) return TPack::TooLarge;
  TWinFile& out = *FOutput.File();
  member.Method = "-lh5-";
  member.Length = static_cast<std::uint64_t>(size);
  member.PackedLength = 0;
  member.Crc = 0;
  const Int64 headerAt = out.Seek(0, FILE_CURRENT);
  if (headerAt < 0 || !WriteHeader(member)) return TPack::Failed;
  const auto dataAt = static_cast<std::uint64_t>(headerAt) + Level2Header(member).size();
  bool writeFailed = false;
  bool stored = false;  // packing does not make it smaller
  TLh5Encoder encoder([&](const std::uint8_t* data, std::size_t length) {
    member.PackedLength += length;
    stored = member.PackedLength >= member.Length;
    writeFailed = !stored && !FOutput.Write(data, length);
    return !stored && !writeFailed;
  });
  std::vector<std::uint8_t> buffer(kPiece);
  std::uint64_t read = 0;
  for (Cardinal got = 1; got > 0 && !stored && !writeFailed; read += got) {
    if (!source->ReadFile(buffer.data(), static_cast<Cardinal>(buffer.size()), got)) return TPack::Unreadable;
    member.Crc = LhaCrc16(buffer.data(), got, member.Crc);
    encoder.Write(buffer.data(), got);
  }
  if (!stored && !writeFailed) encoder.Finish();
  if (writeFailed) return TPack::Failed;
  stored = stored || member.PackedLength >= member.Length;
  if (stored && !StoreFrom(*source, dataAt, member)) return TPack::Unreadable;
  if (!stored && read != member.Length) return TPack::Unreadable;
  if (out.Seek(headerAt, FILE_BEGIN) < 0 || !WriteHeader(member) ||
      out.Seek(static_cast<Int64>(dataAt + member.PackedLength), FILE_BEGIN) < 0) {
    return TPack::Failed;
  }
  return TPack::Done;
}

bool TLhaArchiveWriter::Commit() {
  const std::uint8_t endMark = 0;
  if (!FOutput.Write(&endMark, 1) || !FOutput.File()->FlushFileBuffers()) return false;
  // The archive's hidden and system bits stay.
  const Cardinal attributes = GetFileAttributes(FArchive);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::optional<Cardinal> kept;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  }
  return FOutput.Commit(nullptr, kept);
}

TLhaMember PackLhaMember(std::string name, const std::vector<std::uint8_t>& data, Cardinal attributes,
                         std::int64_t unixTime) {
  TLhaMember member;
  member.Name = std::move(name);
  member.Length = data.size();
  member.Crc = LhaCrc16(data.data(), data.size());
  member.Attributes = attributes;
  member.UnixTime = unixTime;
  TLh5Encoder encoder([&](const std::uint8_t* bytes, std::size_t size) {
    member.Packed.insert(member.Packed.end(), bytes, bytes + size);
    return true;
  });
  encoder.Write(data.data(), data.size());
  encoder.Finish();
  member.Method = "-lh5-";
  if (member.Packed.size() >= data.size()) {
    member.Packed = data;
    member.Method = "-lh0-";
  }
  member.PackedLength = member.Packed.size();
  return member;
}

bool WriteLhaArchive(const String& archive, const std::vector<TLhaMember>& members) {
  TLhaArchiveWriter writer(archive);
  if (!writer.IsOpen()) return false;
  for (const TLhaMember& member : members) {
    if (!writer.Add(member)) return false;
  }
  return writer.Commit();
}

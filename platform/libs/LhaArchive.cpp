#include "platform/libs/LhaArchive.h"

#include <lhasa.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/libs/LhaCodec.h"
#include "platform/win/FileOperations.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

constexpr std::uint8_t kFolderSeparator = 0xFF;
constexpr std::size_t kLevel2BaseSize = 24;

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

// liblhasa reads the archive through the Windows layer, so that share modes hold, in blocks
// of its own size; the bytes consumed tell where a member's packed data begins.
struct TArchiveStream {
  static constexpr std::size_t kBlock = 1 << 16;

  std::unique_ptr<TWinFile> File;
  std::uint64_t Consumed = 0;
  std::vector<std::uint8_t> Buffer;
  std::size_t Position = 0;  // in Buffer

  static int Read(void* handle, void* buffer, size_t length) {
    auto* self = static_cast<TArchiveStream*>(handle);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
      if (self->Position == self->Buffer.size() && !self->Fill()) return done == 0 ? -1 : static_cast<int>(done);
      if (self->Buffer.empty()) break;
      const std::size_t part = std::min(length - done, self->Buffer.size() - self->Position);
      std::memcpy(out + done, self->Buffer.data() + self->Position, part);
      self->Position += part;
      done += part;
    }
    self->Consumed += done;
    return static_cast<int>(done);
  }
  static int Skip(void* handle, size_t length) {
    auto* self = static_cast<TArchiveStream*>(handle);
    const std::size_t buffered = self->Buffer.size() - self->Position;
    if (length <= buffered) {
      self->Position += length;
    } else {
      if (self->File->Seek(static_cast<Int64>(length - buffered), FILE_CURRENT) < 0) return 0;
      self->Buffer.clear();
      self->Position = 0;
    }
    self->Consumed += length;
    return 1;
  }
  static void Close(void*) {}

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
  explicit TArchiveReader(const String& archive) {
    FStream.File = CreateFile(archive, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!FStream.File) return;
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
  LHAFileHeader* Next() { return lha_reader_next_file(FReader); }
  std::uint64_t Consumed() const { return FStream.Consumed; }
  LHAReader* Reader() const { return FReader; }
  TWinFile& File() const { return *FStream.File; }

 private:
  TArchiveStream FStream;
  LHAInputStream* FInput = nullptr;
  LHAReader* FReader = nullptr;
};

unsigned Word16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// The name, folder and DOS attribute of a header, from its raw bytes.
struct TRawNames {
  std::string FileName;
  std::string Folder;  // with "\" between and after folders
  Cardinal Attributes = 0x20;
  bool Known = false;
};

void ReadExtendedHeaders(const std::uint8_t* raw, std::size_t length, std::size_t at, TRawNames& names) {
  if (at + 2 > length) return;
  std::size_t size = Word16(raw + at);
  at += 2;
  while (size >= 3 && at + size <= length) {
    const std::uint8_t type = raw[at];
    const std::string data(reinterpret_cast<const char*>(raw + at + 1), size - 3);
    if (type == 0x01) names.FileName = data;
    if (type == 0x40 && data.size() >= 2) names.Attributes = Word16(reinterpret_cast<const std::uint8_t*>(data.data()));
    if (type == 0x02) {
      std::string folder = data;
      for (char& c : folder) {
        if (static_cast<std::uint8_t>(c) == kFolderSeparator || c == '/') c = '\\';
      }
      if (!folder.empty() && folder.back() != '\\') folder += '\\';
      names.Folder = folder;
    }
    const std::size_t next = Word16(raw + at + size - 2);
    at += size;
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
    if (header.header_level == 1) ReadExtendedHeaders(raw, length, 22 + nameLength + 3, names);
    names.Known = true;
  } else if (header.header_level == 2) {
    ReadExtendedHeaders(raw, length, kLevel2BaseSize, names);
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

TLhaMember MemberOf(const LHAFileHeader& header, std::uint64_t offset) {
  TLhaMember member;
  const TRawNames names = RawNames(header);
  member.Name = names.Known ? names.Folder + names.FileName : LibraryName(header);
  member.Method = header.compress_method;
  if (member.IsFolder() && !member.Name.empty() && member.Name.back() == '\\') member.Name.pop_back();
  member.Length = header.length;
  member.PackedLength = header.compressed_length;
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

void PutExtended(std::vector<std::uint8_t>& out, std::uint8_t type, const std::string& data) {
  out.push_back(type);
  out.insert(out.end(), data.begin(), data.end());
}

// A level-2 header: the base, then the extended headers, each preceded by its size.
std::vector<std::uint8_t> Level2Header(const TLhaMember& member) {
  std::string folder;
  std::string fileName = member.Name;
  if (member.IsFolder()) {
    folder = member.Name + '\\';
    fileName.clear();
  } else if (const std::size_t split = LastSeparator(member.Name); split != std::string::npos) {
    folder = member.Name.substr(0, split + 1);
    fileName = member.Name.substr(split + 1);
  }
  std::string folderField = folder;
  for (std::size_t i = 0; i < folderField.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(folderField[i]);
    if (IsLeadByte(byte)) {
      ++i;
    } else if (byte == '\\') {
      folderField[i] = static_cast<char>(kFolderSeparator);
    }
  }
  std::vector<std::pair<std::uint8_t, std::string>> extended{{0x00, std::string(2, '\0')}, {0x01, fileName}};
  if (!folderField.empty()) extended.emplace_back(0x02, folderField);
  extended.emplace_back(0x40, std::string{static_cast<char>(member.Attributes & 0xFF), '\0'});

  std::vector<std::uint8_t> out;
  Put16(out, 0);
  out.insert(out.end(), member.Method.begin(), member.Method.end());
  Put32(out, member.Packed.size());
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

}  // namespace

TFileTime LhaFileTime(std::int64_t unixTime) { return FileTimeFromTimespec(timespec{unixTime, 0}); }

std::int64_t LhaUnixTime(TFileTime fileTime) { return TimespecFromFileTime(fileTime).tv_sec; }

std::optional<std::vector<TLhaMember>> ReadLhaMembers(const String& archive) {
  TArchiveReader reader(archive);
  if (!reader.IsOpen()) return std::nullopt;
  std::vector<TLhaMember> members;
  std::uint64_t end = 0;
  for (LHAFileHeader* header = reader.Next(); header != nullptr; header = reader.Next()) {
    if (header->symlink_target != nullptr) continue;
    members.push_back(MemberOf(*header, reader.Consumed()));
    end = reader.Consumed() + header->compressed_length;
  }
  // An empty file is no archive: an archive without members is its end mark alone.
  if ((members.empty() && reader.File().Size() == 0) || !EndsSoundly(reader.File(), end)) return std::nullopt;
  return members;
}

bool ForEachLhaMemberData(const String& archive,
                          const std::function<bool(std::size_t, const TLhaMember&, const std::vector<std::uint8_t>&)>& visit) {
  TArchiveReader reader(archive);
  if (!reader.IsOpen()) return false;
  std::size_t index = 0;
  std::vector<std::uint8_t> data;
  for (LHAFileHeader* header = reader.Next(); header != nullptr; header = reader.Next()) {
    if (header->symlink_target != nullptr) continue;
    const TLhaMember member = MemberOf(*header, reader.Consumed());
    data.clear();
    if (!member.IsFolder()) {
      data.resize(member.Length);
      std::size_t got = 0;
      while (got < data.size()) {
        const std::size_t read = lha_reader_read(reader.Reader(), data.data() + got, data.size() - got);
        if (read == 0) break;
        got += read;
      }
      if (got != data.size() || LhaCrc16(data.data(), data.size()) != member.Crc) return false;
    }
    if (!visit(index++, member, data)) return false;
  }
  return true;
}

bool ReadPackedData(const String& archive, TLhaMember& member) {
  const std::unique_ptr<TWinFile> file = CreateFile(archive, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file || file->Seek(static_cast<Int64>(member.PackedOffset), FILE_BEGIN) < 0) return false;
  member.Packed.resize(member.PackedLength);
  Cardinal done = 0;
  return member.Packed.empty() ||
         (file->ReadFile(member.Packed.data(), static_cast<Cardinal>(member.Packed.size()), done) &&
          done == member.Packed.size());
}

TLhaMember PackLhaMember(std::string name, const std::vector<std::uint8_t>& data, Cardinal attributes,
                         std::int64_t unixTime) {
  TLhaMember member;
  member.Name = std::move(name);
  member.Length = data.size();
  member.Crc = LhaCrc16(data.data(), data.size());
  member.Attributes = attributes;
  member.UnixTime = unixTime;
  member.Packed = EncodeLh5(data);
  member.Method = "-lh5-";
  if (member.Packed.size() >= data.size()) {
    member.Packed = data;
    member.Method = "-lh0-";
  }
  member.PackedLength = member.Packed.size();
  return member;
}

bool WriteLhaArchive(const String& archive, const std::vector<TLhaMember>& members) {
  std::string contents;
  for (const TLhaMember& member : members) {
    const std::vector<std::uint8_t> header = Level2Header(member);
    contents.append(header.begin(), header.end());
    contents.append(member.Packed.begin(), member.Packed.end());
  }
  contents.push_back('\0');
  const Cardinal error = ReplaceFileContents(archive, contents);
  if (error != ERROR_SUCCESS) SetLastError(error);
  return error == ERROR_SUCCESS;
}

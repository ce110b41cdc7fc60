#include "platform/libs/LhaArchive.h"

#include <lhasa.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/libs/LhaCodec.h"
#include "platform/rtl/Convert.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/Process.h"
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

std::uint64_t Word32(const std::uint8_t* p) { return Word16(p) | (static_cast<std::uint64_t>(Word16(p + 2)) << 16); }

std::uint64_t Word64(const std::uint8_t* p) { return Word32(p) | (Word32(p + 4) << 32); }

// The name, folder and DOS attribute of a header, from its raw bytes.
struct TRawNames {
  std::string FileName;
  std::string Folder;  // with "\" between and after folders
  Cardinal Attributes = 0x20;
  bool Known = false;
  bool BeyondLength = false;  // 64-bit sizes above LhaMaxLength
};

void ReadExtendedHeaders(const std::uint8_t* raw, std::size_t length, std::size_t at, TRawNames& names) {
  if (at + 2 > length) return;
  std::size_t size = Word16(raw + at);
  at += 2;
  while (size >= 3 && at + size <= length) {
    const std::uint8_t type = raw[at];
    const std::string data(reinterpret_cast<const char*>(raw + at + 1), size - 3);
    if (type == 0x01) names.FileName = data;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    if (type == 0x40 && data.size() >= 2) names.Attributes = Word16(bytes);
    if (type == 0x42 && data.size() >= 16) {
      names.BeyondLength = Word64(bytes) > LhaMaxLength || Word64(bytes + 8) > LhaMaxLength;
    }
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

TLhaMember MemberOf(const LHAFileHeader& header, const TRawNames& names, std::uint64_t offset) {
  TLhaMember member;
  member.Name = names.Known ? names.Folder + names.FileName : LibraryName(header);
  member.Method = header.compress_method;
  // liblhasa knows links of levels 1 and above; a level-0 link is a folder entry "name|target".
  member.Link = header.symlink_target != nullptr ||
                (member.Method == "-lhd-" && member.Name.find('|') != std::string::npos);
  if (member.Link) member.Name = member.Name.substr(0, member.Name.find('|'));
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
  member.Name = member.Name.substr(0, member.Name.find('|'));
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

// The members of an archive in turn, read by liblhasa and, where it stops at a level-0
// folder or link entry, by Level0Entry and then by liblhasa again after it.
class TMemberWalk {
 public:
  explicit TMemberWalk(const String& archive) : FArchive(archive) { Reopen(0); }

  bool IsOpen() const { return FReader->IsOpen(); }

  // The next member; none at the end, where Sound tells whether the archive ended soundly.
  std::optional<TLhaMember> Next() {
    FDecoding = false;
    if (!IsOpen()) return std::nullopt;
    if (LHAFileHeader* header = FReader->Next()) {
      const TRawNames names = RawNames(*header);
      if (names.BeyondLength) return std::nullopt;
      FEnd = FReader->Consumed() + header->compressed_length;
      FDecoding = true;
      ++FCount;
      return MemberOf(*header, names, FReader->Consumed());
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
    return FDecoding ? lha_reader_read(FReader->Reader(), buffer, size) : 0;
  }

  bool Sound() const { return FSound; }

 private:
  void Reopen(std::uint64_t at) {
    FReader.reset();
    FReader = std::make_unique<TArchiveReader>(FArchive, at);
  }

  String FArchive;
  std::unique_ptr<TArchiveReader> FReader;
  std::uint64_t FEnd = 0;  // where the last member's data ends
  std::size_t FCount = 0;
  bool FDecoding = false;
  bool FSound = false;
};

constexpr std::size_t kPiece = 1 << 16;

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

TLhaOutputFile::TLhaOutputFile(const String& target)
    : FTarget(target), FTemporary(target + u"." + UIntToStr(GetCurrentProcessId()) + u".tmp") {
  FFile = CreateFile(FTemporary, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
}

TLhaOutputFile::~TLhaOutputFile() {
  if (!FFile || FCommitted) return;
  FFile.reset();
  DeleteFile(FTemporary);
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

bool TLhaOutputFile::Commit(const TFileTime* lastWrite) {
  if (lastWrite != nullptr && !FFile->SetFileTime(nullptr, nullptr, lastWrite)) return false;
  if (!FFile->Close() || !MoveFileEx(FTemporary, FTarget, MOVEFILE_REPLACE_EXISTING)) return false;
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

TLhaArchiveWriter::TPack TLhaArchiveWriter::Pack(TLhaMember member, const String& file) {
  const std::unique_ptr<TWinFile> source = CreateFile(file, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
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
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetFileAttributes(FOutput.Temporary(), attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  }
  return FOutput.Commit();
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

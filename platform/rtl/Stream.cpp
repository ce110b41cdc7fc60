/*
 * Moves bytes between callers, a growable memory buffer and open file handles through one set of
 * virtual transfer and seek calls. A stream kind supplies only the raw transfer; the exact-count
 * calls on top turn a shortfall into an exception, and copying, loading and saving are built on
 * those. Each stream has a single position that reads, writes and seeks all share, so the order of
 * calls decides which bytes are touched.
 */
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exception.h"

// TStream

Int64 TStream::Size() {
  // The position is noted first and restored last, so the caller's place survives the trip to the
  // end.
  const Int64 position = Seek(0, soFromCurrent);
  const Int64 size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::SetSize(Int64) {}

void TStream::ReadBuffer(void* buffer, Integer count) {
  // A zero count never reaches Read, so the buffer may then be null, as with an empty vector. On a
  // short read the bytes that did arrive are already in the buffer and the position has moved.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(u"ストリームの読み込みエラー");
}

void TStream::WriteBuffer(const void* buffer, Integer count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(u"ストリームの書き込みエラー");
}

Int64 TStream::CopyFrom(TStream& source, Int64 count) {
  constexpr Int64 kChunk = 61440;
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // The buffer holds one chunk at most: a count of 100000 is copied as 61440 and then 38560 bytes.
  std::vector<Byte> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
  for (Int64 left = count; left > 0;) {
    const Integer n = static_cast<Integer>(std::min(left, kChunk));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// TMemoryStream

Integer TMemoryStream::Read(void* buffer, Integer count) {
  if (FPosition < 0 || count <= 0) return 0;
  const Int64 available = Size() - FPosition;
  if (available <= 0) return 0;
  const Integer n = static_cast<Integer>(std::min<Int64>(available, count));
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

Integer TMemoryStream::Write(const void* buffer, Integer count) {
  if (FPosition < 0 || count <= 0) return 0;
  const Int64 end = FPosition + count;
  // Writing past the end fills the gap with zeros: with 4 bytes stored and position 6, writing 2
  // bytes makes the size 8, and bytes 4 and 5 are zero.
  if (end > Size()) FData.resize(static_cast<std::size_t>(end), 0);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

Int64 TMemoryStream::Seek(Int64 offset, Word origin) {
  switch (origin) {
    case soFromBeginning:
      FPosition = offset;
      break;
    case soFromCurrent:
      FPosition += offset;
      break;
    case soFromEnd:
      FPosition = Size() + offset;
      break;
    default:
      break;
  }
  return FPosition;
}

void TMemoryStream::SetSize(Int64 newSize) {
  FData.resize(static_cast<std::size_t>(std::max<Int64>(newSize, 0)), 0);
  if (FPosition > Size()) FPosition = Size();
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  // Size and content are taken from the start, so the source is rewound here and stands at its end
  // afterwards.
  stream.SetPosition(0);
  const Int64 count = stream.Size();
  SetSize(count);
  stream.ReadBuffer(FData.data(), static_cast<Integer>(count));
}

void TMemoryStream::SaveToStream(TStream& stream) const {
  stream.WriteBuffer(FData.data(), static_cast<Integer>(FData.size()));
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const String& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// THandleStream

THandleStream::THandleStream(std::unique_ptr<TFileHandle> handle) : FHandle(std::move(handle)) {}

Integer THandleStream::Read(void* buffer, Integer count) {
  // A negative result becomes 0, so ReadBuffer sees a failure as a short transfer and raises its
  // error.
  return std::max(FHandle->Read(buffer, count), 0);
}

Integer THandleStream::Write(const void* buffer, Integer count) {
  return std::max(FHandle->Write(buffer, count), 0);
}

Int64 THandleStream::Seek(Int64 offset, Word origin) { return FHandle->Seek(offset, origin); }

Int64 THandleStream::Size() { return FHandle->Size(); }

void THandleStream::SetSize(Int64 newSize) {
  if (!FHandle->Truncate(newSize)) throw EStreamError(u"ファイルの大きさを変更できません");
  Seek(newSize, soFromBeginning);
}

// TFileStream

namespace {

std::unique_ptr<TFileHandle> OpenOrRaise(const String& fileName, Word mode) {
  try {
    return OpenFileHandle(fileName, mode);
  } catch (const EOSError& error) {
    if (IsCreateMode(mode)) throw EFCreateError(u"ファイル " + fileName + u" を作成できません。" + error.Message());
    throw EFOpenError(u"ファイル " + fileName + u" を開けません。" + error.Message());
  }
}

}  // namespace

// The file is opened while the base is built, so a failure leaves no half-made stream behind.
TFileStream::TFileStream(const String& fileName, Word mode)
    : THandleStream(OpenOrRaise(fileName, mode)), FFileName(fileName) {}

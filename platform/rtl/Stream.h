#pragma once
// The platform's streams: the abstract byte stream, a stream in memory, and file streams over
// the replaceable file system of platform/rtl/FileAccess.h.

#include <memory>
#include <vector>

#include "platform/rtl/FileAccess.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

constexpr Word soFromBeginning = 0;
constexpr Word soFromCurrent = 1;
constexpr Word soFromEnd = 2;

class TStream : public TObject {
  CLASS_INFO(TStream, TObject)

 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Bytes transferred; fewer than count at the end of the stream or when the target refuses.
  virtual Integer Read(void* buffer, Integer count) = 0;
  virtual Integer Write(const void* buffer, Integer count) = 0;
  // The new position from origin (soFromBeginning, soFromCurrent, soFromEnd).
  virtual Int64 Seek(Int64 offset, Word origin) = 0;

  Int64 Position() { return Seek(0, soFromCurrent); }
  void SetPosition(Int64 position) { Seek(position, soFromBeginning); }
  // Found by seeking to the end and back, unless a stream knows better.
  virtual Int64 Size();
  // Does nothing in a stream that cannot change its size.
  virtual void SetSize(Int64 newSize);

  // Exactly count bytes, else EReadError / EWriteError.
  void ReadBuffer(void* buffer, Integer count);
  void WriteBuffer(const void* buffer, Integer count);
  // Copies count bytes from source's position; count 0 copies all of source from its start.
  // Returns the bytes copied.
  Int64 CopyFrom(TStream& source, Int64 count);
};

class TMemoryStream : public TStream {
  CLASS_INFO(TMemoryStream, TStream)

 public:
  TMemoryStream() = default;

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  // Positions are not clamped: a position before the start reads and writes nothing.
  Int64 Seek(Int64 offset, Word origin) override;
  Int64 Size() override { return static_cast<Int64>(FData.size()); }
  // New bytes are zero; a position beyond the new end moves to the end.
  void SetSize(Int64 newSize) override;

  Byte* Memory() { return FData.data(); }
  const Byte* Memory() const { return FData.data(); }
  void Clear();

  // Replaces the contents by all of stream; the position stays (within the new size).
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName) const;

 private:
  std::vector<Byte> FData;
  Int64 FPosition = 0;
};

// A stream over an open file handle, which it owns.
class THandleStream : public TStream {
  CLASS_INFO(THandleStream, TStream)

 public:
  explicit THandleStream(std::unique_ptr<TFileHandle> handle);

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  // -1 when the system refuses.
  Int64 Seek(Int64 offset, Word origin) override;
  Int64 Size() override;
  // Cuts or extends the file and leaves the position at the new end; EStreamError on failure.
  void SetSize(Int64 newSize) override;

  TFileHandle& Handle() { return *FHandle; }

 private:
  std::unique_ptr<TFileHandle> FHandle;
};

class TFileStream : public THandleStream {
  CLASS_INFO(TFileStream, THandleStream)

 public:
  // mode is the platform's mode word (fmCreate or fmOpen*, or'ed with fmShare*).
  // Failures raise EFCreateError (fmCreate) or EFOpenError, with the system's error text.
  TFileStream(const String& fileName, Word mode);

  const String& FileName() const { return FFileName; }

 private:
  String FFileName;
};

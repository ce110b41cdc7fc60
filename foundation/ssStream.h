#pragma once
// Buffered streams: TssStream keeps one block of another stream in memory for reading and
// writing alike, TssFileStream buffers a file it owns, and TssTextStream reads and writes ANSI
// text (code page 932) on it, lines ending with CR LF when written and with CR LF, LF or CR
// when read. Positions and sizes are 32-bit byte counts.
//
// Written bytes reach the underlying stream only at a flush: when the buffer is full, before
// a refill, before a seek outside the buffer, and at Close. The destructors flush what is
// left as well, but cannot report a failure: call Close to learn of one.

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileAccess.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"

enum class TssBufferState {
  bsUnknown,  // the buffer holds nothing that differs from the underlying stream
  bsRead,     // bytes read; the underlying position is just after them
  bsWrite     // bytes to write; the underlying position is where the first of them belongs
};

// A text read at the end of the stream.
RTL_EXCEPTION(EStreamEOF, EStreamError);

class TssStream : public TStream {
  CLASS_INFO(TssStream, TStream)

 public:
  // CreateByStream: buffers Stream, which the object never frees.
  explicit TssStream(TStream* Stream);
  ~TssStream() override;

  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  // Origin 0, 1 or 2; any other raises EStreamError. A position below 0 becomes 0; one beyond
  // 32 bits raises EStreamError.
  Int64 Seek(Int64 Offset, Word Origin) override;
  // The size as this object sees it, written bytes still in the buffer included.
  Int64 Size() override { return fLogicalSize; }

  // Writes what the buffer holds; EWriteError when the underlying stream takes less.
  virtual void Close();

  virtual bool FillBuffer();
  virtual bool FlushBuffer();
  // Steps back one byte and stores Ch there; EStreamError at the buffer's start.
  virtual void PutBack(char Ch);
  virtual void DoFillBuffer();
  virtual void DoFlushBuffer();
  virtual bool IsEof();

  // Takes effect only in state bsUnknown.
  void SetBuffSize(Cardinal Size);

  TssBufferState State() const { return fState; }
  TNotifyEvent OnFillBuffer;
  TNotifyEvent OnFlushBuffer;

 protected:
  // The flush of the destructors: a failure is swallowed.
  void FlushQuietly() noexcept;

  TStream* fStream;

 private:
  Integer BufferOffset() const;
  Int64 LogicalPosition();
  void StartBuffer(Cardinal Size);

  Cardinal fBufSize = 8192;
  std::vector<Byte> fBuffer;
  Byte* fBufPtr = nullptr;   // none while no buffer position is established
  Byte* fBufLast = nullptr;  // the end of the valid bytes
  Byte* fBufEnd = nullptr;   // the end of the usable part of the buffer
  TssBufferState fState = TssBufferState::bsUnknown;
  bool fBufIsUpdate = false;
  Integer fLogicalPosition = 0;
  Integer fLogicalSize = 0;
};

// A buffered file stream that owns its file.
class TssFileStream : public TssStream {
  CLASS_INFO(TssFileStream, TssStream)

 public:
  // Create: opens the file with the platform's file stream in Mode (fmCreate or fmOpen*, or'ed
  // with fmShare*); EFCreateError or EFOpenError when that fails.
  TssFileStream(const String& Filename, Word Mode);
  // CreateByHandle: buffers an open file.
  explicit TssFileStream(std::unique_ptr<TFileHandle> Handle);
  ~TssFileStream() override;

  // Flushes, then releases the file; the object is not used afterwards.
  void Close() override;
  // Frees the file when owning it.
  virtual void ReleaseStream();

 private:
  explicit TssFileStream(std::unique_ptr<TStream> Stream);

  std::unique_ptr<TStream> fOwnedStream;
};

// ANSI text on a buffered file. Reads go byte by byte through Read; the text reads raise
// EStreamEOF "ファイル終端です" at the end of the stream.
class TssTextStream : public TssFileStream {
  CLASS_INFO(TssTextStream, TssFileStream)

 public:
  using TssFileStream::TssFileStream;

  // Skips bytes up to 20 hex; ends silently at the end.
  virtual void SkipSpaces();
  // One byte; CR LF gives LF. EReadError "入力時にエラーが発生" when no byte comes.
  virtual char GetChar();
  // SkipSpaces, then a token up to a byte up to 20 hex, as an integer or a float
  // (EConvertError when malformed).
  virtual Integer GetInteger();
  virtual long double GetFloat();
  // The bytes up to CR LF, LF, CR or the end, decoded from code page 932. EReadError when not
  // even the first byte can be read short of the end.
  virtual String GetLine();
  // Skips delimiters, then collects bytes up to the next delimiter, which stays unread, or up
  // to the end. Delimiters empty: bytes up to 20 hex; otherwise its bytes, CR and LF.
  AnsiString GetToken(const AnsiString& Delimiters);

  // LF is written as CR LF.
  virtual TssTextStream& PutChar(char Ch);
  virtual TssTextStream& PutInteger(Integer Int);
  // The platform's default float text.
  virtual TssTextStream& PutFloat(long double Flt);
  // Encoded to code page 932.
  virtual TssTextStream& PutString(const String& Str);
  virtual TssTextStream& PutLine(const String& Str);
  // The bytes of a zero-terminated ANSI text.
  virtual TssTextStream& PutPChar(const char* Str);
  virtual TssTextStream& PutSpace();
  virtual TssTextStream& PutTab();
  virtual TssTextStream& PutEndOfLine();
  // Each argument by its kind, separated by one blank; no blank follows the last argument or
  // an ANSI character. Booleans as "True" / "False", objects as "(ClassName)", pointers as
  // %p, amounts as floats, Unicode texts and characters encoded.
  virtual void WriteArgs(std::span<const TVarRec> Args);
  virtual void WriteArgsLn(std::span<const TVarRec> Args);
  // PutString of the platform's Format.
  virtual void Format(const String& Fmt, std::span<const TVarRec> Args);
  virtual void FormatLn(const String& Fmt, std::span<const TVarRec> Args);

  void WriteArgs(std::initializer_list<TVarRec> Args) { WriteArgs(std::span(Args.begin(), Args.size())); }
  void WriteArgsLn(std::initializer_list<TVarRec> Args) { WriteArgsLn(std::span(Args.begin(), Args.size())); }
  void Format(const String& Fmt, std::initializer_list<TVarRec> Args) {
    Format(Fmt, std::span(Args.begin(), Args.size()));
  }
  void FormatLn(const String& Fmt, std::initializer_list<TVarRec> Args) {
    FormatLn(Fmt, std::span(Args.begin(), Args.size()));
  }

 private:
  void RaiseIfEof();
  void PutBytes(const AnsiString& Bytes);
  void PutArg(const TVarRec& Arg);
};

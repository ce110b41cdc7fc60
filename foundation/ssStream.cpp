/*
 * Keeps one block of an underlying stream in memory and serves reads, writes and short seeks from
 * it. The cursor, the end of the valid bytes and the end of the usable part, read together with
 * the buffer state, tell where the caller stands relative to the underlying position. Read refills
 * through FillBuffer, Write empties through FlushBuffer, and Seek moves the underlying stream only
 * for a target outside the block. The text layer works on top of this and looks one byte ahead by
 * reading it and putting it back.
 */
#include "foundation/ssStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/ssStrUty.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"

namespace {

constexpr Int64 kMaxPosition = std::numeric_limits<Integer>::max();

// Positions of this unit are 32-bit; a larger one (or a failed query, -1) is a seek error.
Integer Position32(Int64 position) {
  if (position < 0 || position > kMaxPosition) throw EStreamError(u"シークエラー");
  return static_cast<Integer>(position);
}

Integer Distance(const Byte* from, const Byte* to) { return static_cast<Integer>(to - from); }

}  // namespace

// TssStream

TssStream::TssStream(TStream* Stream) : fStream(Stream) {
  // The size is asked once; afterwards only Write raises it, so growth of the underlying stream
  // from elsewhere is not seen.
  fLogicalSize = Position32(fStream->Size());
  StartBuffer(fBufSize);
}

TssStream::~TssStream() { FlushQuietly(); }

void TssStream::FlushQuietly() noexcept {
  // The pointer is null once TssFileStream has released its stream, which happens before the base
  // destructor gets here.
  if (fStream == nullptr || fState != TssBufferState::bsWrite) return;
  try {
    FlushBuffer();
  } catch (...) {
    // A destructor cannot report it; Close does.
  }
}

void TssStream::StartBuffer(Cardinal Size) {
  // At least one byte, since Read and Write could not progress with an empty buffer. The assign
  // may move the storage, so the pointers into it are set anew.
  fBufSize = std::max<Cardinal>(Size, 1);
  fBuffer.assign(fBufSize, 0);
  fBufEnd = fBuffer.data() + fBufSize;
  fBufPtr = nullptr;
  fBufLast = nullptr;
}

void TssStream::SetBuffSize(Cardinal Size) {
  if (fState == TssBufferState::bsUnknown) StartBuffer(Size);
}

// Distance from the underlying position to the caller's. It is zero or negative while reading,
// because the underlying stream already stands behind the block: with 100 bytes read from position
// 200 and 30 of them consumed, the underlying position is 300, the offset -70 and the logical
// position 230.
Integer TssStream::BufferOffset() const {
  switch (fState) {
    case TssBufferState::bsUnknown:
      return 0;
    case TssBufferState::bsRead:
      return Distance(fBufEnd, fBufPtr);
    case TssBufferState::bsWrite:
      return Distance(fBuffer.data(), fBufPtr);
  }
  throw EStreamError(u"不正なバッファ状態");
}

Int64 TssStream::LogicalPosition() { return Position32(fStream->Position()) + BufferOffset(); }

// Overwrites the buffer, so pending bytes must have been flushed before. fLogicalPosition becomes
// the underlying position of the buffer's first byte, which Seek relies on.
bool TssStream::FillBuffer() {
  fLogicalPosition = Position32(fStream->Position());
  const Integer got = fStream->Read(fBuffer.data(), static_cast<Integer>(fBufSize));
  if (got <= 0) {
    fState = TssBufferState::bsUnknown;
    fBufPtr = fBufLast = nullptr;
    return false;
  }
  fBufPtr = fBuffer.data();
  // The usable end shrinks to the bytes received, because BufferOffset and the step back in Write
  // measure the block by it.
  fBufLast = fBufEnd = fBuffer.data() + got;
  fState = TssBufferState::bsRead;
  fBufIsUpdate = false;
  DoFillBuffer();
  return true;
}

bool TssStream::FlushBuffer() {
  // Counts up to the end of the valid bytes, not to the cursor, so bytes behind a cursor that was
  // moved back are written too. A short write throws before the pointers and the state are reset.
  const Integer count = fBufLast == nullptr ? 0 : Distance(fBuffer.data(), fBufLast);
  if (count > 0 && fStream->Write(fBuffer.data(), count) != count) throw EWriteError(u"出力時にエラー発生");
  fBufPtr = fBufLast = fBuffer.data();
  fBufIsUpdate = false;
  fState = TssBufferState::bsUnknown;
  fLogicalPosition = Position32(fStream->Position());
  DoFlushBuffer();
  return true;
}

void TssStream::Close() {
  // FlushBuffer writes the valid bytes whatever the state, so a block that was merely read must
  // not get there.
  if (fState == TssBufferState::bsWrite) FlushBuffer();
}

Integer TssStream::Read(void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  auto* target = static_cast<Byte*>(Buffer);
  if (fBufPtr == nullptr) fBufPtr = fBufEnd;
  Integer done = 0;
  while (Count > 0) {
    if (fBufLast == nullptr || fBufPtr >= fBufLast) {
      // Pending bytes go out before the refill overwrites them; the flush also leaves the
      // underlying stream just after them, where the refill starts.
      if (fBufIsUpdate) FlushBuffer();
      if (!FillBuffer()) break;
    }
    const Integer n = std::min(Distance(fBufPtr, fBufLast), Count);
    std::memcpy(target, fBufPtr, static_cast<std::size_t>(n));
    fBufPtr += n;
    target += n;
    Count -= n;
    done += n;
  }
  return done;
}

Integer TssStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  const auto* source = static_cast<const Byte*>(Buffer);
  // The underlying stream goes back to the block's start while the cursor stays. Writing 5 bytes
  // at offset 30 of a 100-byte block thus later flushes all 100 bytes to their old place, 5 of
  // them changed.
  if (fState == TssBufferState::bsRead) {
    // The bytes read become a read-modify-write buffer at their own position.
    fStream->Seek(-Distance(fBuffer.data(), fBufEnd), soFromCurrent);
  } else if (fBufPtr == nullptr) {
    fBufPtr = fBufLast = fBuffer.data();
    fBufEnd = fBuffer.data() + fBufSize;
    fLogicalPosition = Position32(fStream->Position());
  }
  Integer taken = 0;
  while (Count > 0) {
    // After a block has been read to its end there is no room left: n is 0, the block is flushed
    // back, and the new bytes start at the front of the emptied buffer.
    const Integer n = std::min(Distance(fBufPtr, fBufEnd), Count);
    std::memcpy(fBufPtr, source, static_cast<std::size_t>(n));
    fBufPtr += n;
    source += n;
    Count -= n;
    taken += n;
    if (fBufPtr > fBufLast) fBufLast = fBufPtr;
    if (fBufPtr == fBufEnd && !FlushBuffer()) break;
  }
  // When the last byte exactly filled the buffer, the flush has already emptied it and the state
  // stays bsUnknown. Otherwise bsWrite must be set before LogicalPosition is asked below, as
  // BufferOffset depends on it.
  if (fBufPtr != fBuffer.data()) {
    fState = TssBufferState::bsWrite;
    fBufIsUpdate = true;
  }
  // The larger size wins: a write inside the buffer never shrinks what the next flush writes.
  fLogicalSize = static_cast<Integer>(std::max<Int64>(fLogicalSize, LogicalPosition()));
  return taken;
}

Int64 TssStream::Seek(Int64 Offset, Word Origin) {
  const Int64 current = LogicalPosition();
  Int64 target = 0;
  switch (Origin) {
    case soFromBeginning:
      target = Offset;
      break;
    case soFromCurrent:
      target = current + Offset;
      break;
    case soFromEnd:
      target = fLogicalSize + Offset;
      break;
    default:
      throw EStreamError(::Format(u"Seek基準が不正です (%d)", Origin));
  }
  target = std::max<Int64>(target, 0);
  if (target > kMaxPosition) throw EStreamError(u"シークエラー");
  // Seeking to the current position touches neither buffer nor stream, so Seek(0, soFromCurrent)
  // merely reports it.
  if (target == current) return target;
  // The end of the valid bytes counts as inside: for a block at 200 with 100 valid bytes, targets
  // 200 to 300 only move the cursor. At 300 the next Read refills and the next Write appends.
  const bool inBuffer = fState != TssBufferState::bsUnknown && fBufPtr != nullptr && fLogicalPosition <= target &&
                        target <= fLogicalPosition + Distance(fBuffer.data(), fBufLast);
  if (inBuffer) {
    fBufPtr = fBuffer.data() + (target - fLogicalPosition);
    return target;
  }
  // Pending bytes belong at the present underlying position, so they must be written before that
  // position changes.
  if (fState == TssBufferState::bsWrite && !FlushBuffer()) throw EStreamError(u"シークエラー");
  if (fStream->Seek(target, soFromBeginning) != target) throw EStreamError(u"シークエラー");
  // Without a cursor, the next Read or Write starts a new block at the position just set.
  fBufPtr = fBufLast = nullptr;
  fState = TssBufferState::bsUnknown;
  return target;
}

void TssStream::PutBack(char Ch) {
  // After a successful one-byte Read there is room for one step back, even if that Read has just
  // refilled the buffer. The text reads depend on this.
  if (fBufPtr == nullptr || fBufPtr == fBuffer.data()) throw EStreamError(u"Putback オーバーフロー");
  --fBufPtr;
  *fBufPtr = static_cast<Byte>(Ch);
}

void TssStream::DoFillBuffer() {
  if (OnFillBuffer) OnFillBuffer(this);
}

void TssStream::DoFlushBuffer() {
  if (OnFlushBuffer) OnFlushBuffer(this);
}

bool TssStream::IsEof() { return LogicalPosition() >= fLogicalSize; }

// TssFileStream

TssFileStream::TssFileStream(std::unique_ptr<TStream> Stream)
    : TssStream(Stream.get()), fOwnedStream(std::move(Stream)) {}

TssFileStream::TssFileStream(const String& Filename, Word Mode)
    : TssFileStream(std::unique_ptr<TStream>(std::make_unique<TFileStream>(Filename, Mode))) {}

TssFileStream::TssFileStream(std::unique_ptr<TFileHandle> Handle)
    : TssFileStream(std::unique_ptr<TStream>(std::make_unique<THandleStream>(std::move(Handle)))) {}

TssFileStream::~TssFileStream() {
  // The flush needs the file still open, and the base destructor would come too late: the owned
  // stream is gone by then.
  FlushQuietly();
  ReleaseStream();
}

void TssFileStream::Close() {
  // If this flush throws, the file is not released here but stays owned until the destructor.
  TssStream::Close();
  ReleaseStream();
}

void TssFileStream::ReleaseStream() {
  if (!fOwnedStream) return;
  fOwnedStream.reset();
  fStream = nullptr;
}

// TssTextStream

void TssTextStream::RaiseIfEof() {
  if (IsEof()) throw EStreamEOF(u"ファイル終端です");
}

void TssTextStream::SkipSpaces() {
  char ch = 0;
  while (Read(&ch, 1) == 1) {
    // Compared as an unsigned byte: bytes from 80 hex up, which begin code page 932 characters,
    // could be negative as char and pass for blanks.
    if (static_cast<Byte>(ch) > 0x20) {
      PutBack(ch);
      return;
    }
  }
}

char TssTextStream::GetChar() {
  RaiseIfEof();
  char ch = 0;
  if (Read(&ch, 1) != 1) throw EReadError(u"入力時にエラーが発生");
  if (ch != '\r') return ch;
  char next = 0;
  // A CR at the end of the stream, or before anything but LF, is returned as CR itself, and the
  // byte read ahead goes back.
  if (Read(&next, 1) != 1) return ch;
  if (next == '\n') return next;
  PutBack(next);
  return ch;
}

AnsiString TssTextStream::GetToken(const AnsiString& Delimiters) {
  // Given delimiters replace the blanks instead of joining them: with "," the text "a b,,c" gives
  // "a b" and then "c". Runs of delimiters yield no empty tokens, and if nothing but delimiters
  // remains, EStreamEOF is raised.
  const auto isDelimiter = [&Delimiters](char ch) {
    if (Delimiters.empty()) return static_cast<Byte>(ch) <= 0x20;
    return ch == '\r' || ch == '\n' || Delimiters.find(ch) != AnsiString::npos;
  };
  char ch = 0;
  // The end is tested before each byte, so a token that ends the stream is still returned.
  do {
    RaiseIfEof();
    if (Read(&ch, 1) != 1) throw EReadError(u"入力時にエラーが発生");
  } while (isDelimiter(ch));
  AnsiString token(1, ch);
  while (Read(&ch, 1) == 1) {
    if (isDelimiter(ch)) {
      PutBack(ch);
      break;
    }
    token += ch;
  }
  return token;
}

Integer TssTextStream::GetInteger() {
  SkipSpaces();
  RaiseIfEof();
  return StrToInt(AnsiToString(GetToken(AnsiString())));
}

long double TssTextStream::GetFloat() {
  SkipSpaces();
  RaiseIfEof();
  return StrToFloat(AnsiToString(GetToken(AnsiString())));
}

String TssTextStream::GetLine() {
  RaiseIfEof();
  AnsiString bytes;
  char ch = 0;
  // Short of the end, a first byte that does not come is a read error, never an empty line.
  if (Read(&ch, 1) != 1) throw EReadError(u"入力時にエラーが発生");
  do {
    if (ch == '\n') break;
    if (ch == '\r') {
      char next = 0;
      if (Read(&next, 1) == 1 && next != '\n') PutBack(next);
      break;
    }
    bytes += ch;
  } while (Read(&ch, 1) == 1);
  // Decoded only when the line is complete, since a character may take two bytes. The second byte
  // is 40 hex or higher in code page 932, so it cannot be mistaken for CR or LF.
  return AnsiToString(bytes);
}

void TssTextStream::PutBytes(const AnsiString& Bytes) { WriteBuffer(Bytes.data(), static_cast<Integer>(Bytes.size())); }

TssTextStream& TssTextStream::PutChar(char Ch) {
  // LF is expanded only here; PutString, PutLine and PutPChar pass an LF inside their text on
  // unchanged.
  if (Ch == '\n') return PutEndOfLine();
  WriteBuffer(&Ch, 1);
  return *this;
}

TssTextStream& TssTextStream::PutInteger(Integer Int) { return PutString(IntToStr(Int)); }

TssTextStream& TssTextStream::PutFloat(long double Flt) { return PutString(FloatToStr(Flt)); }

TssTextStream& TssTextStream::PutString(const String& Str) {
  PutBytes(StringToAnsi(Str));
  return *this;
}

TssTextStream& TssTextStream::PutLine(const String& Str) {
  PutString(Str);
  return PutEndOfLine();
}

TssTextStream& TssTextStream::PutPChar(const char* Str) {
  if (Str != nullptr) WriteBuffer(Str, static_cast<Integer>(std::strlen(Str)));
  return *this;
}

TssTextStream& TssTextStream::PutSpace() { return PutChar(' '); }

TssTextStream& TssTextStream::PutTab() { return PutChar('\t'); }

TssTextStream& TssTextStream::PutEndOfLine() {
  WriteBuffer("\r\n", 2);
  return *this;
}

void TssTextStream::PutArg(const TVarRec& Arg) {
  using K = TVarRec::TVarKind;
  // ANSI texts go out as raw bytes, while Unicode ones are encoded first. A null text pointer or
  // class writes nothing, and so does a kind without a case.
  switch (Arg.Kind()) {
    case K::vtInteger:
      PutInteger(Arg.AsInteger());
      break;
    case K::vtInt64:
      PutString(IntToStr(Arg.AsInt64()));
      break;
    case K::vtUInt64:
      PutString(UIntToStr(Arg.AsUInt64()));
      break;
    case K::vtExtended:
      PutFloat(Arg.AsExtended());
      break;
    case K::vtCurrency:
      PutFloat(Arg.AsCurrency().ToLongDouble());
      break;
    case K::vtUnicodeString:
      PutString(Arg.AsUnicodeString());
      break;
    case K::vtPWideChar:
      if (Arg.AsPWideChar() != nullptr) PutString(Arg.AsPWideChar());
      break;
    case K::vtAnsiString:
      PutBytes(Arg.AsAnsiString());
      break;
    case K::vtPChar:
      PutPChar(Arg.AsPChar());
      break;
    case K::vtWideChar:
      PutString(String(1, Arg.AsWideChar()));
      break;
    case K::vtChar:
      PutChar(Arg.AsChar());
      break;
    case K::vtBoolean:
      PutString(BoolToText(Arg.AsBoolean()));
      break;
    case K::vtPointer:
      PutString(::Format(u"%p", {Arg}));
      break;
    case K::vtObject:
      PutString(u"(" + (Arg.AsObject() != nullptr ? Arg.AsObject()->ClassName() : String(u"nil")) + u")");
      break;
    case K::vtClass:
      if (Arg.AsClass() != nullptr) PutString(Utf8ToString(Arg.AsClass()->Name));
      break;
  }
}

void TssTextStream::WriteArgs(std::span<const TVarRec> Args) {
  for (std::size_t i = 0; i < Args.size(); ++i) {
    PutArg(Args[i]);
    // The kind of the argument just written decides: a text "a", the ANSI character "x" and the
    // integer 5 give "a x5".
    if (i + 1 < Args.size() && Args[i].Kind() != TVarRec::TVarKind::vtChar) PutSpace();
  }
}

void TssTextStream::WriteArgsLn(std::span<const TVarRec> Args) {
  WriteArgs(Args);
  PutEndOfLine();
}

void TssTextStream::Format(const String& Fmt, std::span<const TVarRec> Args) { PutString(::Format(Fmt, Args)); }

void TssTextStream::FormatLn(const String& Fmt, std::span<const TVarRec> Args) {
  Format(Fmt, Args);
  PutEndOfLine();
}

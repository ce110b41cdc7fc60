#pragma once
// The file system under the file streams. It is replaceable, so that the Windows-machine
// layer can map Windows paths and honour share modes; the default opens the name as given.

#include <functional>
#include <memory>

#include "platform/rtl/Types.h"

// The platform's file mode word: one access value or'ed with one share value, or fmCreate
// (which opens for reading and writing) or'ed with a share value.
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

inline bool IsCreateMode(Word mode) { return (mode & fmCreate) == fmCreate; }
inline Word AccessOfMode(Word mode) { return mode & 0x0003; }
inline Word ShareOfMode(Word mode) { return mode & 0x00F0; }

// Seek origins, the same values as the streams' soFromBeginning, soFromCurrent, soFromEnd.
constexpr Word fsFromBeginning = 0;
constexpr Word fsFromCurrent = 1;
constexpr Word fsFromEnd = 2;

// An open file. Closed when destroyed.
class TFileHandle {
 public:
  virtual ~TFileHandle() = default;
  // Bytes transferred (0 at the end of the file), or -1 when the system refuses.
  virtual Integer Read(void* buffer, Integer count) = 0;
  virtual Integer Write(const void* buffer, Integer count) = 0;
  // The new position, or -1 when the system refuses.
  virtual Int64 Seek(Int64 offset, Word origin) = 0;
  // The file's size in bytes, or -1 when the system refuses.
  virtual Int64 Size() = 0;
  // Cuts or extends the file to size bytes; the position is left alone.
  virtual bool Truncate(Int64 size) = 0;
};

// Opens fileName in mode. On failure it raises EOSError with the system's error code and
// text; the file stream turns that into its open or create error.
using TFileOpener = std::function<std::unique_ptr<TFileHandle>(const String& fileName, Word mode)>;

// Replaces the opener of every later open; an empty opener restores the POSIX default.
void SetFileOpener(TFileOpener opener);
// Opens through the current opener. Without one, a name of Windows form ("C:\...",
// "\\server\...") raises EOSError, since only the Windows machine knows its drives.
std::unique_ptr<TFileHandle> OpenFileHandle(const String& fileName, Word mode);
// The default: the name as a UTF-8 POSIX path, honouring fmCreate and the access value,
// ignoring share modes; errors carry errno and strerror's text.
std::unique_ptr<TFileHandle> OpenPosixFile(const String& fileName, Word mode);

#pragma once
// Files opened the Windows way: an access (read, write, delete), a share mode (what later
// opens may do meanwhile) and a disposition (what to do when the file exists or not).
//
// Share modes hold among all processes that use this layer: every open records its access and
// its denials as open-file-description locks on the file (ShareMode.h), and an open that
// conflicts with one still open fails with ERROR_SHARING_VIOLATION. Programs that do not use
// the layer are not seen.

#include <filesystem>
#include <memory>

#include "platform/rtl/FileAccess.h"
#include "platform/rtl/Types.h"
#include "platform/win/AccessRights.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileTime.h"

constexpr Cardinal GENERIC_READ = 0x80000000;
constexpr Cardinal GENERIC_WRITE = 0x40000000;
constexpr Cardinal GENERIC_ALL = 0x10000000;
constexpr Cardinal FILE_READ_ATTRIBUTES = 0x0080;
constexpr Cardinal FILE_WRITE_ATTRIBUTES = 0x0100;

constexpr Cardinal FILE_SHARE_READ = 0x1;
constexpr Cardinal FILE_SHARE_WRITE = 0x2;
constexpr Cardinal FILE_SHARE_DELETE = 0x4;

constexpr Cardinal CREATE_NEW = 1;
constexpr Cardinal CREATE_ALWAYS = 2;
constexpr Cardinal OPEN_EXISTING = 3;
constexpr Cardinal OPEN_ALWAYS = 4;
constexpr Cardinal TRUNCATE_EXISTING = 5;

// Opening a folder needs this flag, as on Windows.
constexpr Cardinal FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
// The file is deleted when its handle closes.
constexpr Cardinal FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
// The entry itself, never what a link there leads to: a link is refused as for writing.
constexpr Cardinal FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;

constexpr Cardinal FILE_BEGIN = 0;
constexpr Cardinal FILE_CURRENT = 1;
constexpr Cardinal FILE_END = 2;

class TShareLock;

// An open file. Every failing call sets the last error; the TFileHandle calls return -1 or
// false for it. The destructor closes the file.
class TWinFile final : public TFileHandle {
 public:
  ~TWinFile() override;
  TWinFile(const TWinFile&) = delete;
  TWinFile& operator=(const TWinFile&) = delete;

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, Word origin) override;
  Int64 Size() override;
  // Cuts or extends the file to size bytes; the position stays.
  bool Truncate(Int64 size) override;

  // The system's calls: the bytes moved go to done.
  bool ReadFile(void* buffer, Cardinal count, Cardinal& done);
  bool WriteFile(const void* buffer, Cardinal count, Cardinal& done);
  // Makes the current position the end of the file.
  bool SetEndOfFile();
  bool FlushFileBuffers();
  // FlushFileBuffers in two halves, so that the caller works on while the disk writes: the
  // kernel starts writing the file's pages (a fault armed for the flush fails it here, at
  // once), and EndFlush waits until the file is on the disk and tells the outcome as
  // FlushFileBuffers does; true when none was begun. A flush begun while another is under way
  // ends that one first.
  bool BeginFlush();
  bool EndFlush();
  bool GetInformation(TFileInformation& info);
  // Null pointers leave a time as it is; the creation time cannot be set on Linux.
  bool GetFileTime(TFileTime* creation, TFileTime* lastAccess, TFileTime* lastWrite);
  bool SetFileTime(const TFileTime* creation, const TFileTime* lastAccess, const TFileTime* lastWrite);
  // Sets the DOS attributes (FileAttributes.h) of the file opened, whatever its name leads to.
  bool SetAttributes(Cardinal attributes);
  // Closes now; false (with the last error) when the system reports a failure on closing.
  bool Close();

  Cardinal Access() const { return FAccess; }
  Cardinal ShareMode() const { return FShare; }
  const std::filesystem::path& LinuxPath() const { return FPath; }
  int Descriptor() const { return FFd; }

 private:
  friend std::unique_ptr<TWinFile> CreateFile(const String&, Cardinal, Cardinal, Cardinal, Cardinal);
  friend std::unique_ptr<TWinFile> CreateLockFile(const String&, Cardinal, Cardinal, Cardinal);
  friend std::unique_ptr<TWinFile> CreateLinuxFile(const std::filesystem::path&, Cardinal, Cardinal, Cardinal,
                                                   Cardinal);
  static std::unique_ptr<TWinFile> Open(const std::filesystem::path& path, Cardinal desiredAccess,
                                        Cardinal shareMode, Cardinal creationDisposition,
                                        Cardinal flagsAndAttributes, bool lockFile);
  bool NameLeadsHere() const;
  TWinFile(int fd, std::filesystem::path path, Cardinal access, Cardinal share, std::unique_ptr<TShareLock> lock,
           bool deleteOnClose);

  int FFd;
  std::filesystem::path FPath;
  Cardinal FAccess;
  Cardinal FShare;
  std::unique_ptr<TShareLock> FLock;
  bool FDeleteOnClose;
  bool FFlushBegun = false;
};

// Opens or creates fileName (a Windows path). Returns null with the last error set on failure:
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a read-only file opened for
// writing, deleting or replacing; a folder without FILE_FLAG_BACKUP_SEMANTICS; anything but a
// file or folder, such as a pipe or a device; a link, when writing or deleting or with
// FILE_FLAG_OPEN_REPARSE_POINT: those go to the entry itself, never through it),
// ERROR_SHARING_VIOLATION, ERROR_FILE_EXISTS (CREATE_NEW). On success the last error is
// ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS found the file, else 0, as on Windows.
// flagsAndAttributes carries the attributes of a new file and the three flags above. The open
// never waits (on a pipe's other end). A new file is the user's (NewEntryMode.h).
std::unique_ptr<TWinFile> CreateFile(const String& fileName, Cardinal desiredAccess, Cardinal shareMode,
                                     Cardinal creationDisposition,
                                     Cardinal flagsAndAttributes = FILE_ATTRIBUTE_NORMAL);

// CreateFile with OPEN_ALWAYS for a lock or side file, which others who can write its folder
// must not be able to lend a file of their choice: a new one is for the user alone (0600); an
// existing one is opened only when it is a regular file of the user's own with no other name,
// else ERROR_ACCESS_DENIED.
std::unique_ptr<TWinFile> CreateLockFile(const String& fileName, Cardinal desiredAccess, Cardinal shareMode,
                                         Cardinal flagsAndAttributes = FILE_ATTRIBUTE_NORMAL);

// CreateFile on a Linux path, for the layer's own units (a path through a folder held open by
// descriptor, FolderBeneath.h, among them).
std::unique_ptr<TWinFile> CreateLinuxFile(const std::filesystem::path& path, Cardinal desiredAccess,
                                          Cardinal shareMode, Cardinal creationDisposition,
                                          Cardinal flagsAndAttributes = FILE_ATTRIBUTE_NORMAL);

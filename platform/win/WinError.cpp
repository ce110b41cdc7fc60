/*
 * Holds a last-error code for each thread, translates errno values to Windows codes and gives
 * Japanese message texts. Failing functions go through FailWith or FailWithErrno, which store the
 * code and return false, so a bool function can fail in one statement. The raising functions turn
 * a code into an EOSError carrying its text and number.
 */
#include "platform/win/WinError.h"

#include <cerrno>

#include "platform/rtl/Exception.h"

namespace {

// Each thread starts with ERROR_SUCCESS, and SetLastError is the single place that writes it. The
// failure helpers never reset it, so it tells something only after a call that reports its outcome
// here.
thread_local Cardinal lastError = ERROR_SUCCESS;

struct TErrnoMapping {
  int Errno;
  Cardinal Code;
};

// Several errno values share a code, so the mapping cannot be reversed: ENOSPC, EDQUOT and EFBIG
// all become ERROR_DISK_FULL. On Linux EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, so
// those need no rows of their own.
constexpr TErrnoMapping kErrnoMappings[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},     {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},      {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},       {EISDIR, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_ALREADY_EXISTS},     {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENOSPC, ERROR_DISK_FULL},          {EDQUOT, ERROR_DISK_FULL},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EBADF, ERROR_INVALID_HANDLE},      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EINVAL, ERROR_INVALID_PARAMETER},  {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EXDEV, ERROR_NOT_SAME_DEVICE},     {EBUSY, ERROR_BUSY},
    {ETXTBSY, ERROR_SHARING_VIOLATION}, {EAGAIN, ERROR_SHARING_VIOLATION},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME}, {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ENXIO, ERROR_NOT_READY},           {ENOMEDIUM, ERROR_NO_MEDIA_IN_DRIVE},
    {EFBIG, ERROR_DISK_FULL},           {EIO, ERROR_IO_DEVICE},
};

struct TErrorText {
  Cardinal Code;
  const char16_t* Text;
};

// Codes without a row, such as ERROR_MOD_NOT_FOUND (126), get the numbered sentence that
// SysErrorMessage builds.
constexpr TErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, u"操作は正常に終了しました。"},
    {ERROR_INVALID_FUNCTION, u"ファンクションが間違っています。"},
    {ERROR_FILE_NOT_FOUND, u"ファイルが見つかりません。"},
    {ERROR_PATH_NOT_FOUND, u"パスが見つかりません。"},
    {ERROR_TOO_MANY_OPEN_FILES, u"開いているファイルが多すぎます。"},
    {ERROR_ACCESS_DENIED, u"アクセスが拒否されました。"},
    {ERROR_INVALID_HANDLE, u"ハンドルが無効です。"},
    {ERROR_NOT_ENOUGH_MEMORY, u"メモリが不足しています。"},
    {ERROR_INVALID_DRIVE, u"ドライブが見つかりません。"},
    {ERROR_NOT_SAME_DEVICE, u"別のディスク ドライブに移動できません。"},
    {ERROR_NO_MORE_FILES, u"これ以上ファイルはありません。"},
    {ERROR_WRITE_PROTECT, u"メディアは書き込み禁止になっています。"},
    {ERROR_NOT_READY, u"デバイスの準備ができていません。"},
    {ERROR_WRITE_FAULT, u"書き込みに失敗しました。"},
    {ERROR_READ_FAULT, u"読み取りに失敗しました。"},
    {ERROR_SHARING_VIOLATION, u"ファイルは別のプロセスが使用中のためアクセスできません。"},
    {ERROR_LOCK_VIOLATION, u"ファイルの一部が別のプロセスによってロックされています。"},
    {ERROR_HANDLE_EOF, u"ファイルの終わりに達しました。"},
    {ERROR_NOT_SUPPORTED, u"要求はサポートされていません。"},
    {ERROR_BAD_NETPATH, u"ネットワーク パスが見つかりません。"},
    {ERROR_FILE_EXISTS, u"ファイルが存在します。"},
    {ERROR_INVALID_PARAMETER, u"パラメーターが間違っています。"},
    {ERROR_DISK_FULL, u"ディスクの空き領域が不足しています。"},
    {ERROR_INSUFFICIENT_BUFFER, u"バッファーが小さすぎます。"},
    {ERROR_INVALID_NAME, u"ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
    {ERROR_NEGATIVE_SEEK, u"ファイルの先頭より前にシークしようとしました。"},
    {ERROR_DIR_NOT_EMPTY, u"ディレクトリが空ではありません。"},
    {ERROR_BAD_PATHNAME, u"パス名が無効です。"},
    {ERROR_BUSY, u"リソースは使用中です。"},
    {ERROR_ALREADY_EXISTS, u"既に存在するため作成できません。"},
    {ERROR_FILENAME_EXCED_RANGE, u"ファイル名が長すぎます。"},
    {ERROR_DIRECTORY, u"ディレクトリ名が無効です。"},
    {ERROR_NO_MEDIA_IN_DRIVE, u"ドライブにメディアがありません。"},
    {ERROR_IO_DEVICE, u"デバイスの入出力エラーです。"},
    {ERROR_CANT_RESOLVE_FILENAME, u"ファイル名を解決できません。"},
};

}  // namespace

Cardinal GetLastError() { return lastError; }

void SetLastError(Cardinal code) { lastError = code; }

// ERROR_IO_DEVICE is also what ErrorFromErrno gives for an unlisted errno, so such an error counts
// as a write failure too.
bool IsWriteFailure(Cardinal code) {
  return code == ERROR_DISK_FULL || code == ERROR_WRITE_FAULT || code == ERROR_IO_DEVICE;
}

Cardinal ErrorFromErrno(int error) {
  for (const TErrnoMapping& mapping : kErrnoMappings) {
    if (mapping.Errno == error) return mapping.Code;
  }
  // The fallback is a real error, so a failure with an unlisted errno, or even with 0, is never
  // recorded as ERROR_SUCCESS.
  return ERROR_IO_DEVICE;
}

// The value is passed in rather than read from errno here, so callers hand it over before another
// call can change it.
bool FailWithErrno(int error) { return FailWith(ErrorFromErrno(error)); }

bool FailWith(Cardinal code) {
  SetLastError(code);
  return false;
}

String SysErrorMessage(Cardinal code) {
  for (const TErrorText& entry : kErrorTexts) {
    if (entry.Code == code) return entry.Text;
  }
  // For 126 this reads "システム エラー 126 です。".
  return u"システム エラー " + Utf8ToString(std::to_string(code)) + u" です。";
}

void RaiseOSError(Cardinal code) { throw EOSError(SysErrorMessage(code), static_cast<Integer>(code)); }

// Reads the calling thread's code, so it must run on the thread that failed and before another
// call there replaces the code.
void RaiseLastOSError() { RaiseOSError(GetLastError()); }

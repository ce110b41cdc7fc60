#include "tool/TQVBugDatabaseError.h"

#include <array>

#include "platform/db/DatabaseFileCheck.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

// The engine's codes that tell the failures a user can act on.
constexpr Integer BadDatabaseFormat = 335544323;
// A database of an older engine's on-disk structure.
constexpr Integer OlderStructure = 335544379;
constexpr Integer TableUnknown = 335544580;
constexpr Integer ColumnUnknown = 335544578;
constexpr Integer OpenFailed = 335544734;
// Any failed operation on the file; the open and the write have codes of their own.
constexpr Integer IoError = 335544344;
constexpr Integer WriteFailed = 335544737;
// Another engine instance holds the file in a mode that cannot share it.
constexpr Integer AlreadyOpened = 335545107;
// The file cannot be opened for writing, such as a read-only copy.
constexpr Integer NoPermission = 335544352;
// The database's administrator shut it down.
constexpr Integer ShutDown = 335544528;
// A statement that did not end within the layer's limit was cancelled, or its connection ended.
constexpr Integer Cancelled = 335544794;
constexpr Integer AttachmentEnded = 335544856;

struct TCause {
  Integer Code;
  const char16_t* Text;
};

constexpr char16_t CannotOpen[] = u" を開けません。ファイルが見つからないか、開くことが許されていません。";

constexpr char16_t TooLong[] =
    u" の処理が、時間内に終わらないため中止しました。関与先のデータベースにないはずの処理が含まれているか、データベースが壊れています。";

// The first cause whose code the error carries; the order puts the most telling first.
constexpr std::array<TCause, 12> Causes = {{
    {ShutDown,
     u" は、管理者によって使用停止（シャットダウン）にされています。データベースの管理者に使用停止を解除してもらってから、もう一度起動してください。"},
    {Cancelled, TooLong},
    {AttachmentEnded, TooLong},
    {AlreadyOpened,
     u" を、別のプログラムが使用しています。そのプログラム（データベースのバックアップなど）を終了してから、もう一度起動してください。"},
    {NoPermission,
     u" に書き込めません。ファイルが読み取り専用になっています。読み取り専用を解除してから、もう一度起動してください。"},
    {OlderStructure,
     u" は、以前のデータベースエンジンの形式のため開けません。以前のエンジンの gbak でバックアップを取り、このコンピューターの gbak で復元してから、もう一度起動してください。"},
    {OpenFailed, CannotOpen},
    {WriteFailed, u" に書き込めません。ディスクの空き領域が不足しているか、書き込むことが許されていません。"},
    {BadDatabaseFormat, u" を読み取れません。データベースのファイルではないか、壊れています。"},
    {IoError, u" を読み取れません。ファイルが壊れているか、途中で切れています。"},
    {TableUnknown, u" に、復旧に必要な表がありません。"},
    {ColumnUnknown, u" に、復旧に必要な列がありません。"},
}};

constexpr char16_t RowLocked[] =
    u" の行を、別のプログラムが変更しています。そのプログラムの処理が終わってから、もう一度起動してください。";
constexpr char16_t OtherFailure[] = u" の処理中にエラーが発生しました。";
constexpr char16_t OnReadOnlyDisk[] =
    u" に書き込めません。ファイルのあるディスクが、読み取り専用で接続されています。書き込めるように接続し直してから、もう一度起動してください。";

// The engine finds a file it may not write alike on a disk that takes no writes at all; the
// system tells that disk by its own answer.
bool OnWriteProtectedDisk(const String& DatabaseFile) {
  return !CreateFile(DatabaseFile, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING) &&
         GetLastError() == ERROR_WRITE_PROTECT;
}

String DatabaseNamed(const String& DatabaseFile) { return u"データベース " + DatabaseFile; }

constexpr char16_t NotTheSystems[] = u"当システムのデータベースではないため、復旧処理を行いません。";

// The other file as the user finds it: in its Windows form where a drive holds it.
String OtherFileNamed(const EFDDatabaseFilesError& Error) {
  return LinuxToWindowsPath(StringToUtf8(Error.OtherFile())).value_or(Error.OtherFile());
}

String FurtherFileMessage(const EFDDatabaseFilesError& Error, const String& DatabaseFile) {
  const String other = OtherFileNamed(Error);
  if (Error.FileKind() == EFDDatabaseFilesError::TFileKind::fkShadow) {
    return DatabaseNamed(DatabaseFile) + u" には、シャドウファイル " + other + u" があります。" + NotTheSystems;
  }
  return DatabaseNamed(DatabaseFile) + u" は、別のファイル " + other + u" に続いています。" + NotTheSystems;
}

// Why the engine's folder cannot be used, by TEngineFolderCause.
constexpr const char16_t* FolderCauses[] = {
    u"フォルダーを作れません。",
    u"同じ名前の、フォルダーでないものがあります。",
    u"フォルダーが、別のユーザーのものです。",
    u"フォルダーが、リンクです。",
    u"フォルダーが、別のユーザーのフォルダーか、ほかの利用者が変更できるフォルダーへのリンクです。",
    u"グループのほかの利用者も、フォルダーに書き込めます。",
    u"すべての利用者が、フォルダーに書き込めます。",
    u"ほかの利用者も、フォルダーを開けます。",
};

}  // namespace

String EngineFolderMessage(const EFDEngineFolderError& Error) {
  return u"データベースを開けません。データベースエンジンのフォルダー " + Utf8ToString(Error.Folder().string()) +
         u" を使えません。" + FolderCauses[static_cast<std::size_t>(Error.Cause())] +
         u"このコンピューターの管理者に、フォルダーの持ち主と設定を確かめてもらってください。";
}

String DatabaseErrorMessage(const EFDDBEngineException& Error, const String& DatabaseFile) {
  if (const auto* further = dynamic_cast<const EFDDatabaseFilesError*>(&Error)) {
    return FurtherFileMessage(*further, DatabaseFile);
  }
  const String named = DatabaseNamed(DatabaseFile);
  if (const auto* owned = dynamic_cast<const EFDDatabaseOwnerError*>(&Error)) {
    return named + u" は、別のアカウント " + owned->Owner() +
           u" のファイルのため開けません。このコンピューターの管理者に、ファイルの持ち主をこのアカウントに変えてもらってから、もう一度起動してください。";
  }
  if (Error.Kind() == TFDCommandExceptionKind::ekRecordLocked) return named + RowLocked;
  if (Error.HasCode(NoPermission) && OnWriteProtectedDisk(DatabaseFile)) return named + OnReadOnlyDisk;
  for (const TCause& cause : Causes) {
    if (Error.HasCode(cause.Code)) return named + cause.Text;
  }
  return named + OtherFailure;
}

String DatabaseOpenErrorMessage(const String& DatabaseFile) { return DatabaseNamed(DatabaseFile) + CannotOpen; }

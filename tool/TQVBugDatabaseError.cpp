#include "tool/TQVBugDatabaseError.h"

#include <array>

namespace {

// The engine's codes that tell the failures a user can act on.
constexpr Integer BadDatabaseFormat = 335544323;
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

struct TCause {
  Integer Code;
  const char16_t* Text;
};

constexpr char16_t CannotOpen[] = u" を開けません。ファイルが見つからないか、開くことが許されていません。";

// The first cause whose code the error carries; the order puts the most telling first.
constexpr std::array<TCause, 8> Causes = {{
    {AlreadyOpened,
     u" を、別のプログラムが使用しています。そのプログラム（データベースのバックアップなど）を終了してから、もう一度起動してください。"},
    {NoPermission,
     u" に書き込めません。ファイルが読み取り専用になっています。読み取り専用を解除してから、もう一度起動してください。"},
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

String DatabaseNamed(const String& DatabaseFile) { return u"データベース " + DatabaseFile; }

}  // namespace

String EngineFolderMessage(const EFDEngineFolderError& Error) {
  return u"データベースを開けません。データベースエンジンのフォルダー " + Utf8ToString(Error.Folder().string()) +
         u" を使えません。このコンピューターの管理者に、フォルダーの持ち主と設定を確かめてもらってください。";
}

String DatabaseErrorMessage(const EFDDBEngineException& Error, const String& DatabaseFile) {
  const String named = DatabaseNamed(DatabaseFile);
  if (Error.Kind() == TFDCommandExceptionKind::ekRecordLocked) return named + RowLocked;
  for (const TCause& cause : Causes) {
    if (Error.HasCode(cause.Code)) return named + cause.Text;
  }
  return named + OtherFailure;
}

String DatabaseOpenErrorMessage(const String& DatabaseFile) { return DatabaseNamed(DatabaseFile) + CannotOpen; }

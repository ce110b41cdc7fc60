/*
 * Turns the manager's numeric codes into Japanese texts and builds the exception's message from
 * them. A code is first reduced by TableCode to the key of its row, then searched in kTexts; the
 * text found, the code as raised and the system's last error make up the message. A code without a
 * row gives an empty text, so that its message is only the part in parentheses.
 */
#include "environment/aaCDMError.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Format.h"
#include "platform/win/WinError.h"

namespace {

struct TCodeText {
  Integer Code;
  const char16_t* Text;
};

// Searched from the top, first match wins: the order of the rows is free, but a second row with
// the same code would not be reached.
const TCodeText kTexts[] = {
    {1001, u"ドライブ情報がセットされていません。"},
    {1002, u"事務所コードがセットされていません。"},
    {1003, u"関与先コードがセットされていません。"},
    {1004, u"個人コードがセットされていません。"},
    {1005, u"システムＩＤがセットされていません。"},
    {1006, u"シーケンシャルＮｏがセットされていません。"},
    {1011, u"\\Orgのフォルダが存在しません。"},
    {1012, u"￥Ｏｒｇフォルダへのデータの格納処理が完了していません。"},
    {1200, u"排他制御のロックが他のマシンから掛かっていて処理出来ません。"},
    {1201, u"当該関与先の￥Ｔｒｎフォルダが削除出来ません。"},
    {1206, u"チェックアウト処理で解凍処理したファイルが存在しません。"},
    {1207, u"ファイルの複写に失敗しました。"},
    {1208, u"圧縮ファイルの解凍処理中にエラーが発生しました。"},
    {1900, u"チェックアウト処理中にエラーが発生しました。"},
    {2000, u"CheckOutされた状態にありません。（Lock制御が掛かっていません。）"},
    {2010, u"セットされたパスが存在しません。"},
    {2011, u"\\Orgのフォルダが存在しません。"},
    {2012, u"￥Ｔｒｎフォルダ内に、圧縮ファイルに格納できない名前のファイル又はフォルダがあります。"},
    {2013, u"￥Ｔｒｎフォルダ内に、格納するデータファイルが存在しません。"},
    {2014, u"￥Ｔｒｎフォルダ内のデータベースファイルが壊れているため、格納できません。"},
    {2020, u"当該関与先の￥ＷｒｋＩｎフォルダが作成出来ません。"},
    {2021, u"データファイルからssAbort.iniの削除処理中にエラーが発生しました。"},
    {2031, u"￥Ｔｒｎフォルダの削除処理中にエラーが発生しました。"},
    {2033, u"CLDTCTRLファイルのロック制御解除が出来ません。"},
    {2034, u"ファイルの複写に失敗しました。"},
    {2035, u"\\Org フォルダ内のファイル削除に失敗しました。"},
    {2036, u"ファイルの複写に失敗しました。"},
    {2037, u"ファイルの複写に失敗しました。"},
    {2900, u"チェックイン処理中にエラーが発生しました。"},
    {3101, u"関与先のデータ格納フォルダの新規作成は出来ませんでした。"},
    {4001, u"複写元（引数にセットされている側）のプロパティが全てセットされていません。"},
    {4002, u"複写先（呼び出し側）のプロパティが全てセットされていません。"},
    {4003, u"複写元のデータに、他のマシンからの制御ロックが掛かっています。"},
    {4004, u"複写先のデータに、他のマシンからの制御ロックが掛かっています。"},
    {4005, u"複写元のデータに、制御ロックを掛けられません。"},
    {4006, u"複写先のデータに、制御ロックを掛けられません。"},
    {4007, u"複写先のフォルダ作成、及び関与先データファイルのコピー中にエラーが発生しました。"},
    {4009, u"複写先のフォルダが既に存在し、削除出来ません。"},
    {5007, u"削除対象となるフォルダが存在しません。"},
    {5009, u"\\WrkIn ファイルが削除出来ません。"},
    {5100, u"Lock制御が既に掛かっていて処理出来ません。"},
    {5101, u"ロック制御が掛けられません。"},
    {5102, u"ロック制御の解除が出来ません。"},
    {6009, u"リネーム処理の対象元データにロック制御を掛けられません。"},
    {6010, u"変更元フォルダ内のファイルを、変更先フォルダへ複写中にエラーが発生しました。"},
    {6011, u"ロック制御を解除するのに失敗しました。"},
    {6100, u"Lock制御が掛かっているので処理を中止します。"},
    {7000, u"テンポラリフォルダの作成に失敗しました。"},
    {7001, u"テンポラリフォルダの作成に失敗しました。"},
    {7002, u"テンポラリフォルダの作成に失敗しました。"},
    {7003, u"テンポラリフォルダの作成に失敗しました。"},
    {7004, u"テンポラリフォルダの作成に失敗しました。"},
    {9000, u"iniﾌｧｲﾙの参照に失敗しました。他ｱﾌﾟﾘｹｰｼｮﾝ（ﾜｰﾄﾞ等）でﾛｯｸ中です。"},
    {9999, u"当メソッドは、.NETシステムから呼び出されるDLL内では使用できません。"},
};

// The codes of one check repeat in each operation's range: 1001 to 1006, 2001 to 2006 ...
Integer TableCode(Integer Code) {
  // 2003 splits into range 2 and item 3 and is looked up as 1003. Item 0 stays as it is, so 2000
  // keeps its own text, and so does range 7, whose 7001 to 7004 are no code checks.
  const Integer range = Code / 1000;
  const Integer item = Code % 1000;
  const bool codeCheck = item >= 1 && item <= 6 && range >= 1 && range <= 6;
  return codeCheck ? 1000 + item : Code;
}

String FormatCDMMessage(const String& Text, Integer Code, Cardinal LastError) {
  // The cast fits the value to %d: a last error above 2147483647 is printed as a negative number,
  // while ValueOfGetLastError keeps it unsigned.
  return Format(u"%s(%d,%d)", {Text, Code, static_cast<Integer>(LastError)});
}

}  // namespace

String CDMErrorText(Integer Code) {
  const Integer key = TableCode(Code);
  // Only the lookup uses the key; the message still shows the code as raised, so 2003 appears with
  // the text of 1003 and "(2003," after it.
  const auto found = std::find_if(std::begin(kTexts), std::end(kTexts), [key](const TCodeText& t) { return t.Code == key; });
  return found == std::end(kTexts) ? String() : String(found->Text);
}

// The last error belongs to the thread and a later Windows call may replace it, so the exception
// has to be made right after the call that failed, before any cleanup.
ECDMError::ECDMError(Integer Code, const String& Text)
    : Exception(FormatCDMMessage(Text, Code, GetLastError())), ErrorCode(Code), ValueOfGetLastError(GetLastError()) {}

// The text is looked up before the other constructor reads the last error, so CDMErrorText must
// make no call that changes it.
ECDMError::ECDMError(Integer Code) : ECDMError(Code, CDMErrorText(Code)) {}

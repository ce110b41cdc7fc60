/*
 * Decides what happens to a client's working data after a check-out that did not end normally.
 * CheckUnfinishedCheckOut looks for the marker file under Trn, loads values from CLDTCTRL into the
 * public fields of a dialog object, turns some of them into display text and asks the user only if
 * Org can serve as an alternative. Details builds its numbered list from those fields, so they
 * must be filled and converted before the dialog is shown.
 */
#include "environment/aaCDMRepair.h"

#include "environment/aaCDMError.h"
#include "environment/aaCDMFolder.h"
#include "foundation/ssDateUty.h"
#include "foundation/ssIniFil.h"
#include "foundation/ssMBCSUty.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FileUtils.h"

namespace {

const String kMarker = u"\\ssAbort.ini";
const String CR = u"\r";

String Unquoted(const String& Value) {
  if (Value.size() >= 2 && (Value.front() == u'"' || Value.front() == u'\'')) return Value.substr(1, Value.size() - 2);
  return Value;
}

String NumberPrefix(Integer Line) { return u"　" + HanToZen(IntToStr(Line)) + u"．"; }

// Yes leads to result 2 of CheckUnfinishedCheckOut and No to 3, so wording, buttons and results
// have to change together.
const char16_t kRepairText[] =
    u"　前回処理の途中で、電源断等により、システムが異常終了しました。\r\r"
    u"　そのため、当パソコン内には、以下の２種類のデータが残っています。\r"
    u"　（１）異常終了する直前のデータ\r"
    u"　　　（前回の起動後の入力データを含みます）\r"
    u"　（２）前回の起動直前のデータ\r"
    u"　　　（前回の起動後の入力データは含まれません）\r\r"
    u"　「異常終了する直前のデータ」でシステムを起動します。\r"
    u"　よろしいですか？\r\r"
    u"「はい」　：「異常終了する直前のデータ」でシステムを起動します。\r\r"
    u"「いいえ」：「前回の起動直前のデータ」でシステムを起動します。\r"
    u"　　　　　　この場合、前回の起動後の入力データは、破棄されます。\r";

const char16_t kAppendText[] =
    u"　前回処理において、電源断等により正常終了していない\rデータがあります。\r"
    u"　正常に終了したデータが存在しないため、前回電源断等\rにより終了した時点のデータでシステムを起動します。\r";

}  // namespace

String CDMDateText(const String& Value) {
  const String text = Unquoted(Value);
  // A value of another length, an empty one included, gives an empty text; Details relies on that
  // to leave out the business period.
  if (text.size() != 8) return String();
  Integer number = 0;
  TDateTime date = 0;
  // 20190501 splits into 20190501 / 10000 = 2019, 201905 % 100 = 5 and 20190501 % 100 = 1. Eight
  // characters that form no date come back without their quotes.
  if (!TryStrToInt(text, number) ||
      !TryEncodeDate(static_cast<Word>(number / 10000), static_cast<Word>(number / 100 % 100),
                     static_cast<Word>(number % 100), date)) {
    return text;
  }
  return FormatEraDate(u"gggZE\"年\"ZM\"月\"ZD\"日\"", date);
}

String CDMYearText(const String& Value, const String& Suffix) {
  const String text = Unquoted(Value);
  // An empty value still yields an era name with a blank year, whereas text that is no number
  // comes back without the suffix.
  if (text.empty()) return u"平成　　" + Suffix;
  Integer year = 0;
  if (!TryStrToInt(text, year)) return text;
  Integer eraIndex = 0;
  Integer eraYear = 0;
  String eraName;
  YearToEra(year, eraIndex, eraYear, eraName);
  // Padding to two places makes an era year of 7 take as much room as one of 30.
  return eraName + HanToZen(Format(u"%2d", {eraYear})) + Suffix;
}

TaaCDMRepairDataDlg::TaaCDMRepairDataDlg(TComponent* AOwner) : TssMessageDialog(AOwner) {}

String TaaCDMRepairDataDlg::Details(bool ForAppend) const {
  String text;
  Integer line = 0;
  // The number rises only when a line is added, so skipped lines leave no gap: person 01 in
  // MDR4000W gets the name as 1, the inheritance date as 2 and the last run as 3.
  const auto add = [&](const String& label, const String& value) { text += NumberPrefix(++line) + label + value + CR; };
  if (FKojinCD != u"00") {
    if (FSystemID != u"MDR4000W" && FSystemID != u"MDR4A00W") add(u"個人コード　　：", FKojinCD);
    const String name = FSystemID == u"MDR4000W" ? u"被相続人の氏名："
                        : FSystemID == u"MDR4A00W" || FSystemID == u"MDR4C00W" ? u"財産所有者　　："
                                                                                : u"個人名　　　　：";
    add(name, FKojinName);
    if (FSystemID == u"MDR4000W") {
      add(u"相続の年月日　：", FSouzoku);
    } else if (FSystemID == u"MDR4A00W") {
      add(u"評価(課税)時期：", FSouzoku);
    } else if (FSystemID == u"MDR4C00W") {
      add(u"試算開始年　　：", FShisan);
    } else {
      add(u"申告年分　　　：", FShinkoku);
    }
  } else {
    add(u"関与先コード　：", FKanyoCD);
    add(FSystemID == u"MDR4A00W" ? u"法人名　　　　：" : u"商号　　　　　：", FKanyoName);
    if (FSystemID == u"MDR4A00W" || FSystemID == u"MDR4B00W") {
      add(u"評価(課税)時期：", FSouzoku);
    } else if (!FKishu.empty() || ForAppend) {
      // The notice shows the period even when its dates are empty; the question leaves the line
      // out when the start is empty.
      add(u"事業年度　　　：", FKishu + u"～" + FKimatu);
    }
  }
  add(u"前回処理年月日：", FRun);
  return text + CR;
}

TssMDialogModalResult TaaCDMRepairDataDlg::Show(const String& Title, const String& Text, TssMDialogBtnKinds Buttons,
                                                TssMDialogBtnKind Default) {
  SetTitle(Title);
  SetMsg(Text);
  SetButtons(Buttons);
  SetDefaultButton(Default);
  SetIconType(mtWarning);
  return Execute();
}

TssMDialogModalResult TaaCDMRepairDataDlg::RepairDataDlg() {
  return Show(u"復旧処理の確認", Details(false) + kRepairText, {dbkYes, dbkNo}, dbkYes);
}

TssMDialogModalResult TaaCDMRepairDataDlg::RepairDataDlg_ForAppend() {
  return Show(u"前回異常終了の確認", Details(true) + kAppendText, {dbkOk}, dbkOk);
}

Integer CheckUnfinishedCheckOut(const String& KakunouDir, const String& SystemID) {
  if (!FileExists(KakunouDir + u"\\Trn" + kMarker)) return 0;
  TaaCDMRepairDataDlg dialog(Application()->MainForm());
  dialog.FSystemID = SystemID;
  // A failure while reading the control file ends the check with cdmIniError, even where no
  // question would have been asked.
  try {
    TssIniFile ini(KakunouDir + u"\\CLDTCTRL");
    dialog.FKanyoCD = ini.ReadString(u"SYSTEM0", u"02", String());
    dialog.FKojinCD = ini.ReadString(u"SYSTEM0", u"03", String());
    dialog.FKanyoName = ini.ReadString(u"SYSTEM2", u"000300", String());
    dialog.FKishu = ini.ReadString(u"SYSTEM1", u"000500", String());
    dialog.FKimatu = ini.ReadString(u"SYSTEM1", u"000600", String());
    dialog.FMonth1 = ini.ReadString(u"SYSTEM1", u"001800", String());
    dialog.FMonth2 = ini.ReadString(u"SYSTEM1", u"001900", String());
    dialog.FShinkoku = ini.ReadString(u"SYSTEM1", u"999902", String());
    dialog.FSouzoku = ini.ReadString(u"SYSTEM2", u"999981", String());
    dialog.FShisan = ini.ReadString(u"SYSTEM2", u"999989", String());
    dialog.FRun = ini.ReadString(u"CONTROL", u"RUN", String());
    dialog.FKojinName = ini.ReadString(u"SYSTEM2", u"999903", String());
    ini.Close();
  } catch (const std::exception&) {
    throw ECDMError(cdmIniError);
  }
  dialog.FKishu = CDMDateText(dialog.FKishu);
  dialog.FKimatu = CDMDateText(dialog.FKimatu);
  dialog.FSouzoku = CDMDateText(dialog.FSouzoku);
  dialog.FShinkoku = CDMYearText(dialog.FShinkoku, u"年分");
  dialog.FShisan = CDMYearText(dialog.FShisan, u"年");
  const String org = KakunouDir + u"\\Org";
  TaaCDMFileExists files;
  // Org without files, or with the marker in it, is not offered as a state to go back to, so the
  // working data are kept unasked.
  if (!files.OnlyFileChk(org) || FileExists(org + kMarker)) return 2;
  // Only a plain No discards the working data; any other result of the dialog keeps them.
  return dialog.RepairDataDlg() == dmrNo ? 3 : 2;
}

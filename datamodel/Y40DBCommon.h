#pragma once
// The database helpers of the statutory data model: the byte-width check of a text against
// its column, the moves between database fields and the data model's values (nullable
// numbers, dates, yes/no values) with their NULL rules, the assignments that raise change
// flags only when a value really changes, the SQL texts of the controllers, and a few
// table-wide operations. Beside them, the domain enumerations with their storage codes: each
// stored enumeration has a code alphabet whose n-th character is the code of its n-th
// enumerator, a reader (Read<Type>Code) that turns a field's text into the enumeration with
// a default for anything unreadable, and a writer (<Type>ToCode).
//
// Identifiers, conditions and orders handed to the SQL builders and table-wide operations
// are the system's own constants, never text from a record or a user.

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "datamodel/Y4xFBConnect.h"
#include "foundation/QvNum.h"
#include "foundation/ssDate.h"
#include "foundation/ssStrLst.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Types.h"

// A text longer than its column allows: "文字列が長すぎます".
RTL_EXCEPTION(ESizeError, Exception);
// Client-code errors of the client controller.
RTL_EXCEPTION(ECdError, Exception);

// ---------------------------------------------------------------------------------------
// Enumerations that are not stored.

enum TWriteMode : Byte { wmAppend, wmUpdate };
enum TSortOrder : Byte { soTownSecStf, soTownStf, soTeiSecStf, soSecStf, soStfSec, soInp };
enum TDelDataDiv : Byte { dddNotDel, dddOnlyDel, dddBoth };
enum TNextType : Byte { ntDel, ntMoji, ntNone };
enum TGoukeiMakeDiv : Byte { gmdInit, gmdCL, gmdAO };

// The integer range of a controller's filter, both ends included.
struct TRange {
  Integer StRange = 0;
  Integer EdRange = 0;
  friend bool operator==(const TRange&, const TRange&) = default;
};

// The whole integer range: a filter that leaves nothing out.
inline constexpr TRange FullRange{std::numeric_limits<Integer>::min(),
                                  std::numeric_limits<Integer>::max()};

// The date range of a controller's filter: the caller's date objects (not owned, nullptr for
// no bound).
struct TYMRange {
  TssDate* StRange = nullptr;
  TssDate* EdRange = nullptr;
};

// Adds 1 to Value; EIntOverflow "整数オーバーフロー", Value unchanged, beyond the 32-bit range.
void IncrementChecked(Integer& Value);

// ---------------------------------------------------------------------------------------
// Stored enumerations, in their order of declaration.

enum TBool : Byte { blTrue, blFalse };
enum TNouki : Byte { nkInit, nkOk, nkNo };
enum TRendo : Byte {
  rdQv1, rdAlone, rdQv2, rdY41B, rdQv2AO, rdQv3, rdQv4, rdVantor, rdQuillon, rdQv4Cloud,
  rdVantorKojin
};
enum TBioDiv : Byte { bdInit, bdNotPrn, bdPrnClient, bdPrnAO };
enum TIraiDiv : Byte { idInit, idPrnAO, idPrnZel };
enum TNohinDiv : Byte { ndInit, ndAO, ndClient, ndZel2AO, ndZel2Client };
enum TPrDirection : Byte { pdInit, pdPrnZel, pdNotPrn };
enum TPrDirectionHyo : Byte { pdhInit, pdhPrnZelShoGo, pdhPrnZelDaiHyo, pdhNotPrn };
enum TRankDiv : Byte { raInit, raReserve, raNo };
enum TListCalcDiv : Byte { lcInit, lcDone, lcNeedCalc, lcRevised };
enum TJuminzeiDiv : Byte { jdSp, jdNormal };
enum THaiguDecDiv : Byte { hddInit, hddNone, hddDec, hddOldDec, hddNotDec };
enum TRetireDiv : Byte { rtInit, rtNormal, rtDie };
enum TTaxTableDiv : Byte { tdInit, tdKo, tdOtsu, tdHei, tdNone };
enum THandicapDiv : Byte { hcdInit, hcdTrue, hcdExTrue, hcdNone };
enum TKafuDiv : Byte { kdTrue, kdExTrue, kdNone };
enum TInpDiv : Byte { indDetail, indDirect };
enum TSex : Byte { scInit, scMale, scFemale };
enum TStaffDiv : Byte { sdInit, sdYakuin, sdKenmu, sdShain, sdPart, sdArbeit, sdOther };
enum TBastDiv : Byte { bsdInit, bsdOk, bsdNo };
enum TKeiriDiv : Byte { kedInit, kedJisha, kedItaku, kedNone };
enum TMachineDiv : Byte { mdInit, mdHost, mdPc, mdOther };
enum TMediaDiv : Byte {
  medInit, medMt, medCMT, medEtax, medFD, medMO, medCD, medDVD, medShomen, medOther
};
enum TBonusDiv : Byte { bdSalary, bdBonus };
enum TTransmitDiv : Byte { tmdInit, tmdFinTran, tmdIniTran, tmdBuka, tmdDelete };
enum TFuyoDiv : Byte { fdInit, fdAscendant, fdOtherFuyo, fdNotFuyo, fdDecHaigu, fdNoDecHaigu };
enum TNenInpDiv : Byte { nidBo, nidDaicho, nidTotal };
enum TPayInpDiv : Byte { pdTotal, pdDetail };
enum TShahoInpDiv : Byte { shdTotal, shdDetail };
enum TKojoInpDiv : Byte { kodAuto, kodManu };
enum TPrnDiv : Byte { prdNotPrn, prdPrn, prdNeedPrn };
enum TKoyomi : Byte { kmWareki, kmSeireki };
enum TDokyoDiv : Byte { ddInit, ddStfOrHaigu, ddSameSeikei, ddBekkyo };
enum TBoKeiriDiv : Byte { kidInit, kidLoss, kidGain };
enum TSortRetireDiv : Byte { srtZaishoku, srtTaishoku };
enum TBettoRendoDiv : Byte { brdTouBetto, brdTouRendo, brdNextBetto, brdNextRendo };
enum TDairi_YouDiv : Byte { dydInit, dydYou, dydFuyou };
enum TAssenKojinDiv : Byte { akdInit, akdKojin, akdNotKojin };
enum THjnSoshikiDiv : Byte {
  hsdInit, hsdKabushiki, hsdYugen, hsdGoumei, hsdGoushi, hsdGoudou, hsdZaidanHjn,
  hsdShadanHjn, hsdIryouHjn, hsdShukyoHjn, hsdGakkouHjn, hsdShafukuHjn, hsdRoudou,
  hsdKyoudou, hsdTokuteiHieiriHjn, hsdZeirishiHjn, hsdKansaHjn, hsdBengoshiHjn,
  hsdTokkyoHjn, hsdShahoHjn, hsdShihouShoshiHjn, hsdGyoseiShoshiHjn, hsdTochiChosaHjn,
  hsdOtherHjn, hsdKojin
};
enum TJyuKojoDiv : Byte {
  jkdInit, jkdhonsoku, jkdZeigenIjyo, jkdTyokiyuryo, jkdTokuteizoukaitiku, jkdShinsai,
  jkdHigashinihonDaishinsai
};
enum TeTaxShinkokuDiv : Byte {
  etsInit, etsNeedCalc, etsSame, etsMuk_ChgF, etsTei_AltY, etsTsu_ChgY, etsShi_AltF,
  etsTsu_AddY, etsShi_AddF, etsMuk_DelY, etsShi_DelF, etsMuk_AltY, etsDifferent
};
enum TeLTaxShinkokuDiv : Byte { elsShinki, elsTuika, elsTeisei, elsMukou };
enum TNextYearSofuDiv : Byte { nsdInit, nsdYou, nsdFuyou };
enum TRirekiProcessDiv : Byte { rpdInit, rpdShinki, rpdResend };
enum TRirekiProcessState : Byte { rpsInit, rpsNowProc, rpsSendETax, rpsShomen };
enum TFirstSendMargeDiv : Byte {
  fsmInit, fsmNoAction, fsmNeedInsert, fsmNeedUpdate, fsmNeedDelete
};
enum TGoukeiCalcDiv : Byte {
  gcdInit, gcdReSendShinki, gcdReSendTuika, gcdReSendTeisei, gcdReSendMukou, gcdMarge
};
enum TLifeInsKubun : Byte { likInit, likIppan, likCare, likPrivate };
enum TLifeInsShinKyu : Byte { lskInit, lskNew, lskOld };
enum TChoshoPayerDispDiv : Byte {
  cpdInit, cpdDaihyoName, cpdShogoDaihyoName, cpdShogo, cpdDirect
};
enum TJyuTokuteiShutokuDiv : Byte { jtsInit, jtsNot, jtsTarget_8 };
enum TJyuTokuteiKind : Byte { jtkInit, jtkKoureisya, jtkDannetsu };
enum THonten_IkkatuDiv : Byte { hidInit, hidAri, hidNashi };
enum TTokuchoTuuchi_GetWay : Byte { ttgShomem, ttgDenshi };
enum THikyojyuDiv : Byte { hkdInit, hkdTrue, hkdFalse };

// The e-filing states of a filter (BuildCodeInClause).
using TSetETaxShinkokuDiv = TSet<TeTaxShinkokuDiv>;

// ---------------------------------------------------------------------------------------
// Storage codes.

// The zero-based index of the first Ch in Alphabet; -2147483648 (only the top bit set) when
// Ch does not occur.
Integer IndexOfCodeChar(char16_t Ch, std::u16string_view Alphabet);

// The index in Alphabet of the first character of the field's text (lower-cased first with
// FoldCase); -1 for NULL, an empty text or a character outside the alphabet.
Integer ReadCodeIndex(const TField& Field, std::u16string_view Alphabet, bool FoldCase);
// The one-character code at Ordinal; ERangeError for an ordinal outside the alphabet.
String CodeAt(std::u16string_view Alphabet, Integer Ordinal);

// The code alphabet of each stored enumeration, given below.
template <class E>
struct TStorageCodes;

template <class E>
E ReadStorageCode(const TField& Field, E Default) {
  const Integer index =
      ReadCodeIndex(Field, TStorageCodes<E>::Alphabet, TStorageCodes<E>::FoldCase);
  return index < 0 ? Default : static_cast<E>(index);
}

template <class E>
String StorageCodeOf(E Value) {
  return CodeAt(TStorageCodes<E>::Alphabet, static_cast<Integer>(Value));
}

// Type, its last enumerator, its alphabet, and whether "A" reads as "a".
#define Y40_STORAGE_CODES(Type, Last, Codes, LowerCaseRead)                       \
  template <>                                                                     \
  struct TStorageCodes<Type> {                                                    \
    static constexpr std::u16string_view Alphabet = Codes;                        \
    static constexpr bool FoldCase = LowerCaseRead;                               \
  };                                                                              \
  static_assert(TStorageCodes<Type>::Alphabet.size() == static_cast<std::size_t>(Last) + 1, \
                "one code per enumerator of " #Type);                             \
  inline Type Read##Type##Code(const TField& Field, Type Default) {               \
    return ReadStorageCode(Field, Default);                                       \
  }                                                                               \
  inline String Type##ToCode(Type Value) { return StorageCodeOf(Value); }

Y40_STORAGE_CODES(TBool, blFalse, u"19", false)
Y40_STORAGE_CODES(TNouki, nkNo, u"012", false)
Y40_STORAGE_CODES(TRendo, rdVantorKojin, u"123456789ab", true)
Y40_STORAGE_CODES(TBioDiv, bdPrnAO, u"0123", false)
Y40_STORAGE_CODES(TIraiDiv, idPrnZel, u"012", false)
Y40_STORAGE_CODES(TNohinDiv, ndZel2Client, u"01234", false)
Y40_STORAGE_CODES(TPrDirection, pdNotPrn, u"012", false)
Y40_STORAGE_CODES(TPrDirectionHyo, pdhNotPrn, u"0123", false)
Y40_STORAGE_CODES(TRankDiv, raNo, u"012", false)
Y40_STORAGE_CODES(TListCalcDiv, lcRevised, u"0123", false)
Y40_STORAGE_CODES(TJuminzeiDiv, jdNormal, u"12", false)
Y40_STORAGE_CODES(THaiguDecDiv, hddNotDec, u"01234", false)
Y40_STORAGE_CODES(TRetireDiv, rtDie, u"012", false)
Y40_STORAGE_CODES(TTaxTableDiv, tdNone, u"01234", false)
Y40_STORAGE_CODES(THandicapDiv, hcdNone, u"0129", false)
Y40_STORAGE_CODES(TKafuDiv, kdNone, u"129", false)
Y40_STORAGE_CODES(TInpDiv, indDirect, u"12", false)
Y40_STORAGE_CODES(TSex, scFemale, u"012", false)
Y40_STORAGE_CODES(TStaffDiv, sdOther, u"0123459", false)
Y40_STORAGE_CODES(TBastDiv, bsdNo, u"012", false)
Y40_STORAGE_CODES(TKeiriDiv, kedNone, u"0123", false)
Y40_STORAGE_CODES(TMachineDiv, mdOther, u"0123", false)
Y40_STORAGE_CODES(TMediaDiv, medOther, u"0123456789", false)
Y40_STORAGE_CODES(TBonusDiv, bdBonus, u"12", false)
Y40_STORAGE_CODES(TTransmitDiv, tmdDelete, u"01289", false)
Y40_STORAGE_CODES(TFuyoDiv, fdNoDecHaigu, u"012345", false)
Y40_STORAGE_CODES(TNenInpDiv, nidTotal, u"123", false)
Y40_STORAGE_CODES(TPayInpDiv, pdDetail, u"12", false)
Y40_STORAGE_CODES(TShahoInpDiv, shdDetail, u"12", false)
Y40_STORAGE_CODES(TKojoInpDiv, kodManu, u"12", false)
Y40_STORAGE_CODES(TPrnDiv, prdNeedPrn, u"123", false)
Y40_STORAGE_CODES(TKoyomi, kmSeireki, u"12", false)
Y40_STORAGE_CODES(TDokyoDiv, ddBekkyo, u"0123", false)
Y40_STORAGE_CODES(TBoKeiriDiv, kidGain, u"012", false)
Y40_STORAGE_CODES(TSortRetireDiv, srtTaishoku, u"01", false)
Y40_STORAGE_CODES(TBettoRendoDiv, brdNextRendo, u"1234", false)
Y40_STORAGE_CODES(TDairi_YouDiv, dydFuyou, u"012", false)
Y40_STORAGE_CODES(TAssenKojinDiv, akdNotKojin, u"012", false)
Y40_STORAGE_CODES(TJyuKojoDiv, jkdHigashinihonDaishinsai, u"0123456", false)
Y40_STORAGE_CODES(TeTaxShinkokuDiv, etsDifferent, u"abcdefghijklm", true)
Y40_STORAGE_CODES(TeLTaxShinkokuDiv, elsMukou, u"0123", false)
Y40_STORAGE_CODES(TNextYearSofuDiv, nsdFuyou, u"012", false)
Y40_STORAGE_CODES(TRirekiProcessDiv, rpdResend, u"012", false)
Y40_STORAGE_CODES(TRirekiProcessState, rpsShomen, u"0123", false)
Y40_STORAGE_CODES(TFirstSendMargeDiv, fsmNeedDelete, u"01234", false)
Y40_STORAGE_CODES(TGoukeiCalcDiv, gcdMarge, u"012345", false)
Y40_STORAGE_CODES(TLifeInsKubun, likPrivate, u"0123", false)
Y40_STORAGE_CODES(TLifeInsShinKyu, lskOld, u"012", false)
Y40_STORAGE_CODES(TChoshoPayerDispDiv, cpdDirect, u"01234", false)
Y40_STORAGE_CODES(TJyuTokuteiShutokuDiv, jtsTarget_8, u"012", false)
Y40_STORAGE_CODES(TJyuTokuteiKind, jtkDannetsu, u"012", false)
Y40_STORAGE_CODES(THonten_IkkatuDiv, hidNashi, u"012", false)
Y40_STORAGE_CODES(TTokuchoTuuchi_GetWay, ttgDenshi, u"01", false)
Y40_STORAGE_CODES(THikyojyuDiv, hkdFalse, u"012", false)

#undef Y40_STORAGE_CODES

// The organisation kind is stored with two-character codes (hsdInit with the empty text). The
// reader compares the field's whole text without regard to case; NULL, the empty text or a
// text equal to no code gives Default.
THjnSoshikiDiv ReadTHjnSoshikiDivCode(const TField& Field, THjnSoshikiDiv Default);
String THjnSoshikiDivToCode(THjnSoshikiDiv Value);

// An ordinal as decimal text ("0").
String OrdinalToCode(Byte Value);

// ---------------------------------------------------------------------------------------
// Text length.

// True when the text's width (its byte length in code page 932: half-width characters 1,
// others 2) is at most MaxBytes; ESizeError otherwise.
bool CheckTextByteLength(const String& Text, Integer MaxBytes);

// ---------------------------------------------------------------------------------------
// Fields and values. A NULL field, or one whose text is empty, reads as a null number, an
// empty date or the default; the readers that take an integer raise the layer's conversion
// error for a text that is not one.

void NumIntToField(TField& Field, const TQvNum& Num);
void FieldToNumInt(TQvNum& Num, const TField& Field);
void NumCurrToField(TField& Field, const TQvNum& Num);
void FieldToNumCurr(TQvNum& Num, const TField& Field);
void DateToField(TField& Field, const TssDate& Date);
void FieldToDate(TssDate& Date, const TField& Field);
// "0" for False, "1" for True.
void BooleanToField(TField& Field, bool Value);
// Default, unless the field holds the integer 0 (False) or 1 (True).
void FieldToBoolean(bool& Value, const TField& Field, bool Default);
// The code of Value: "1" for blTrue, "9" for blFalse.
void TBoolToField(TField& Field, TBool Value);
// Default, unless the field holds the integer 1 (blTrue) or 9 (blFalse).
void FieldToTBool(TBool& Value, const TField& Field, TBool Default);
bool TBoolToBoolean(TBool Value);
TBool BooleanToTBool(bool Value);

// ---------------------------------------------------------------------------------------
// Assignments with change flags. A flag is set to True when the assignment changes the value
// and is never set back. The two-flag forms set a second flag together with the first; the
// caller passes it fresh to learn whether this very assignment changed the value.

// Changed when Num is null or holds another integer; Num := Value in every case.
void AssignIntChanged(TQvNum& Num, bool& Changed, Integer Value);
// Changed when Num is null or holds another amount; Num := Value in every case.
void AssignCurrChanged(TQvNum& Num, bool& Changed, Currency Value);
// Changed when Date is empty or its date-time differs; Date := Value in every case.
void AssignDateTimeChanged(TssDate& Date, bool& Changed, TDateTime Value);

// For one-byte fields and the enumeration fields of the records.
template <class T>
  requires(std::is_enum_v<T> || std::is_same_v<T, Byte>)
void AssignByteChanged(T& Field, bool& Changed, T Value) {
  if (Field != Value) Changed = true;
  Field = Value;
}

// Only when Field stands for the other Boolean: Field := BooleanToTBool(Value), Changed.
void AssignTBoolChanged(TBool& Field, bool& Changed, bool Value);
// The byte check first (ESizeError leaves Field and Changed alone); then Changed when Text
// differs, and Field := Text.
void AssignTextChanged(String& Field, bool& Changed, const String& Text, Integer MaxBytes);
// When Num is not null: cleared, Changed.
void ClearNumChanged(TQvNum& Num, bool& Changed);
// When Date is not empty: cleared, Changed.
void ClearDateChanged(TssDate& Date, bool& Changed);
// Source's integer or amount by its kind; a null or unassigned Source clears Dest.
void AssignNumChanged(TQvNum& Dest, const TQvNum& Source, bool& Changed);
// An empty Source clears Dest; else Source's date-time.
void AssignDateChanged(TssDate& Dest, const TssDate& Source, bool& Changed);

void AssignTBoolChanged2(TBool& Field, bool& Changed, bool& Changed2, bool Value);
void AssignNumChanged2(TQvNum& Dest, const TQvNum& Source, bool& Changed, bool& Changed2);
void ClearNumChanged2(TQvNum& Num, bool& Changed, bool& Changed2);
void AssignIntChanged2(TQvNum& Num, bool& Changed, bool& Changed2, Integer Value);
void AssignCurrChanged2(TQvNum& Num, bool& Changed, bool& Changed2, Currency Value);
void AssignTextChanged2(String& Field, bool& Changed, bool& Changed2, const String& Text,
                        Integer MaxBytes);
void AssignDateChanged2(TssDate& Dest, const TssDate& Source, bool& Changed, bool& Changed2);
void ClearDateChanged2(TssDate& Date, bool& Changed, bool& Changed2);
void AssignDateTimeChanged2(TssDate& Date, bool& Changed, bool& Changed2, TDateTime Value);
// A text of several lines: the byte check counts the text without its CR LF pairs (ESizeError,
// nothing assigned); Field := Text with its line breaks.
void AssignMemoChanged2(String& Field, bool& Changed, const String& Text, bool& Changed2,
                        Integer MaxBytes);

// ---------------------------------------------------------------------------------------
// SQL texts.

// "select max(Column) as MAXID from Table"
String SqlSelectMax(const String& Table, const String& Column);
// "select * from Table order by OrderBy"
String SqlSelectOrdered(const String& Table, const String& OrderBy);
// "select * from Table where Where order by OrderBy"
String SqlSelectWhereOrdered(const String& Table, const String& OrderBy, const String& Where);
// "delete from Table where Where"
String SqlDeleteWhere(const String& Table, const String& Where);
// "select count(Column) as COUNTID from Table"
String SqlSelectCount(const String& Table, const String& Column);
// "delete from Table"
String SqlDeleteAll(const String& Table);
// "select Table.*, RDB$DB_KEY from Table order by RDB$DB_KEY"
String SqlSelectByDbKey(const String& Table);

// The lines of a statement joined by CR LF, with none after the last.
String JoinSqlLines(std::initializer_list<String> Lines);

// Adds the line " or " when the list is not empty.
void AddOrLine(TssStringList& List);
// " ( ", the terms Column = '<code>' of the states of the set joined by " or " lines (every
// line followed by CR LF), " ) "; the empty text when no state takes part. etsNeedCalc and
// etsDifferent never take part.
String BuildCodeInClause(const String& Column, TSetETaxShinkokuDiv States);

// ---------------------------------------------------------------------------------------
// Table-wide operations.

// A transaction of its own on a connection that has none: committed by Commit, rolled back
// when it ends uncommitted. On a connection already in a transaction it leaves that one to
// its owner.
class TTransactionScope {
 public:
  explicit TTransactionScope(TFDConnection& Connection);
  ~TTransactionScope();
  TTransactionScope(const TTransactionScope&) = delete;
  TTransactionScope& operator=(const TTransactionScope&) = delete;

  void Commit();

 private:
  TFDConnection& FConnection;
  bool FOwn;
};

// Moves every date of DateColumn one year on (an empty date stays NULL), row by row in
// KeyColumn order, in one transaction of the module's connection: a failure leaves every row
// as it was.
void ShiftDateColumnOneYear(ZOZConnectDataModule& Connection, const String& Table,
                            const String& DateColumn, const String& KeyColumn);

// Backs Table up into the ini file Dir\Table.ini (Dir as given), replacing any earlier one:
// for each row in KeyColumn order a section "[Table_001]" (the row number from 1, at least
// three digits) with the lines "Column=" and the column's text scrambled by TssStrCrypt with
// its default key, for the Columns in their order; then the section "[Table]" with
// "RecCount=" and the number of rows. Code page 932, CR LF. A table without rows writes no
// file. A file that cannot be written raises the platform's file error.
void ExportTableToIni(ZOZConnectDataModule& Connection, const String& Dir, const String& Table,
                      const String& KeyColumn, const std::vector<String>& Columns);

// The rows of the query, as the layer counts them; the query's open state, row and
// LiveWindowParanoic are as before afterwards.
Integer CountRecords(TFDQuery& Query);
// Moves the query to the row RecNo (from 1).
void GotoRecNo(TFDQuery& Query, Integer RecNo);
// Whether the table holds no row; its open state is restored afterwards.
bool IsTableEmpty(TFDTable& Table);

// The municipality table TOWN between the common database CommonDir\Y4XCOM.KFB and a year's
// database YearDir\Y40DATA.KFB. Mode 0: the year's table becomes a copy of the common one.
// Mode 1: unless the year's table is empty, the common table becomes a copy of the year's.
// Other modes do nothing.
void CopyTownTable(const String& CommonDir, const String& YearDir, Byte Mode);
// CopyTable(Source, Dest, Table, Table).
void CopyNamedTable(ZOZConnectDataModule& Source, ZOZConnectDataModule& Dest,
                    const String& Table);
// Every row of SourceTable replaces the rows of DestTable (columns matched by name). The
// delete and the copy run in one transaction of the destination's connection, so a failed
// copy leaves the destination table as it was.
void CopyTable(ZOZConnectDataModule& Source, ZOZConnectDataModule& Dest,
               const String& SourceTable, const String& DestTable);

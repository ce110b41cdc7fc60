// The client controller on test databases: every KANYO column through the record and back,
// NULLs and older layouts reading the new-record values, writes by write mode with the
// client-code errors, the change counter, and the row that an update or delete acts on.

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Library.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// --- One case per KANYO column: a value to set, the property shown as text, the stored text.

struct TColumnCase {
  String Column;
  // The layout step that the column belongs to, 1 for the base table. The older-layout test
  // compares it with missingFrom, so a wrong number here makes that test expect the value from the
  // wrong record.
  Integer Group;
  // Set carries its value inside the lambda, so a case can be applied to a record without knowing
  // the property's type. Show turns the property into text for the same reason: texts, numbers,
  // dates, codes and flags all go through one comparison.
  std::function<void(TKanyo&)> Set;
  std::function<String(TKanyo&)> Show;
  // What the raw column must hold after a write, which for codes and flags differs from what Show
  // gives.
  TFieldValue Stored;
};

using TTextSetter = std::function<void(TKanyo&, const String&)>;
using TTextGetter = std::function<const String&(TKanyo&)>;
using TNumSetter = std::function<void(TKanyo&, const TQvNum&)>;
using TNumGetter = std::function<const TQvNum&(TKanyo&)>;

// A null number gets its own word, so that it cannot pass for a stored 0.
String ShowNum(const TQvNum& num) { return num.IsNull() ? u"null" : IntToStr(num.AsInteger()); }
String ShowDate(const TssDate& date) {
  return date.IsEmpty() ? u"empty" : IntToStr(date.SeirekiINT());
}

// A text that fills the column's byte width, told apart from every other column by Index.
String WidthText(Integer Index, Integer Bytes) {
  // Counts 関 as two bytes and pads an odd remainder with one "a". Index 7 in 40 bytes leaves 39:
  // 19 times 関 (38), then "a", then "7". Bytes must be at least the number of digits in Index, or
  // the text comes out wider than the column.
  const String digits = IntToStr(Index);
  const Integer rest = Bytes - static_cast<Integer>(digits.size());
  return DupeString(u"関", rest / 2) + (rest % 2 ? u"a" : u"") + digits;
}

// Collects the cases in the order of the calls. Texts, numbers and dates are derived from the
// position at which the case is added, so a case inserted in the middle changes the values of the
// ones after it.
class TCaseTable {
 public:
  void Text(const String& column, Integer group, TTextSetter set, TTextGetter get, Integer bytes) {
    const String value = WidthText(Count(), bytes);
    Add(column, group, [set, value](TKanyo& k) { set(k, value); },
        [get](TKanyo& k) { return get(k); }, value);
  }
  void Num(const String& column, Integer group, TNumSetter set, TNumGetter get) {
    const Integer value = Count() + 1;
    Add(column, group, [set, value](TKanyo& k) { set(k, Int(value)); },
        [get](TKanyo& k) { return ShowNum(get(k)); }, Int64{value});
  }
  // E is deduced from the setter, the getter and the value together, so all three must name the
  // same enum type. Show gives the enum's number, while code is the separate text expected in the
  // database.
  template <class E>
  void Code(const String& column, Integer group, void (TKanyo::*set)(E), E (TKanyo::*get)() const,
            E value, const String& code) {
    Add(column, group, [set, value](TKanyo& k) { (k.*set)(value); },
        [get](TKanyo& k) { return IntToStr(static_cast<Integer>((k.*get)())); }, code);
  }
  void Flag(const String& column, Integer group, void (TKanyo::*set)(bool), bool (TKanyo::*get)() const,
            bool value) {
    // Flags are stored as the text 1 for true and 9 for false, so a false flag is still told apart
    // from an empty column.
    Add(column, group, [set, value](TKanyo& k) { (k.*set)(value); },
        [get](TKanyo& k) { return String((k.*get)() ? u"T" : u"F"); }, String(value ? u"1" : u"9"));
  }
  void Date(const String& column, std::function<void(TKanyo&, const TssDate&)> set,
            std::function<const TssDate*(TKanyo&)> get) {
    const Integer n = Count();
    // LASTDATE at position 2 gives 2002, month 3, day 3. Days stop at 28 so that the date exists
    // in whichever month it falls. The three remainders repeat together after 420 positions, so
    // shorter tables have no date twice.
    const auto date = TssDate::CreateFromSeireki(2000 + n % 20, n % 12 + 1, n % 28 + 1);
    const TDateTime stored = date->DateTime();
    // The group is fixed at 1 because the date columns, LASTDATE and the SUPM and SUPDATE slots,
    // all belong to the base layout. A date column of a later group would need a group parameter
    // here.
    Add(column, 1,
        [set, stored](TKanyo& k) {
          // The lambda keeps the plain TDateTime and builds a new TssDate on each call. The
          // getter's pointer is dereferenced unchecked in Show, so it must not be null for the
          // slots used.
          TssDate value;
          value.SetDateTime(stored);
          set(k, value);
        },
        [get](TKanyo& k) { return ShowDate(*get(k)); }, TDateTimeValue{stored});
  }

  const std::vector<TColumnCase>& Cases() const { return FCases; }

 private:
  // The position the next case will take. The callers read it before Add appends their case.
  Integer Count() const { return static_cast<Integer>(FCases.size()); }
  void Add(const String& column, Integer group, std::function<void(TKanyo&)> set,
           std::function<String(TKanyo&)> show, TFieldValue stored) {
    FCases.push_back({column, group, std::move(set), std::move(show), std::move(stored)});
  }
  std::vector<TColumnCase> FCases;
};

// A text fills its column's width, which the column tables test holds against the database.
#define TEXT(col, g, prop) \
  t.Text(u## #col, g, &TKanyo::Set##prop, &TKanyo::prop, KanyoColumns().Find(u## #col)->Bytes)
// Builds the column name from the first argument and the accessor names from the last: NUM(CD, 1,
// Cd) becomes t.Num with u"CD", &TKanyo::SetCd and &TKanyo::Cd. The column and the property are
// named separately because their spellings differ.
#define NUM(col, g, prop) t.Num(u## #col, g, &TKanyo::Set##prop, &TKanyo::prop)
#define CODE(col, g, prop, value, code) t.Code(u## #col, g, &TKanyo::Set##prop, &TKanyo::prop, value, code)
#define FLAG(col, g, prop, value) t.Flag(u## #col, g, &TKanyo::Set##prop, &TKanyo::prop, value)

// Every column of KANYO in table order with a value other than the new record's. The marks
// that some codes move are chosen so that no setter moves a value set before it (the
// e-filing mark is set again last, as e-texts move it).
const std::vector<TColumnCase>& ColumnCases() {
  // Built once, on the first call, and shared by the tests after that. The lambda returns the
  // vector by value, so the cases are copied out before the local table t goes away.
  static const std::vector<TColumnCase> cases = [] {
    TCaseTable t;
    NUM(CD, 1, Cd);
    TEXT(DATAVER, 1, DataVer);
    t.Date(u"LASTDATE", &TKanyo::SetLastDate, [](TKanyo& k) { return &k.LastDate(); });
    NUM(MAKEYEAR, 1, MakeYear);
    TEXT(ZIP, 1, Zip);
    TEXT(ADDRESSKANA, 1, AddressKana);
    TEXT(ADDRESS1, 1, Address1);
    TEXT(ADDRESS2, 1, Address2);
    TEXT(KANA, 1, Kana);
    TEXT(KANJI, 1, Kanji);
    TEXT(DAIHYOKANA, 1, DaihyoKana);
    TEXT(DAIHYOKANJI, 1, DaihyoKanji);
    TEXT(DAIHYOYAKUSHOKU, 1, DaihyoYakushoku);
    TEXT(ZEIMUSHONAME, 1, ZeimushoName);
    TEXT(ZEIMUSHONO, 1, ZeimushoNo);
    TEXT(SEIRINO, 1, SeiriNo);
    NUM(GYOUSHUCD, 1, GyouShumokuCD);
    TEXT(GYOUSHUMOKU1, 1, GyouShumoku1);
    TEXT(GYOUSHUMOKU2, 1, GyouShumoku2);
    TEXT(TEL1, 1, Tel1);
    TEXT(TEL2, 1, Tel2);
    TEXT(TEL3, 1, Tel3);
    TEXT(KEIRISEKININ, 1, KeiriSekinin);
    TEXT(OUTOUKAKARI, 1, OutouKakari);
    TEXT(OUTOUSHA, 1, OutouSha);
    TEXT(OUTOUTEL1, 1, OutouTel1);
    TEXT(OUTOUTEL2, 1, OutouTel2);
    TEXT(OUTOUTEL3, 1, OutouTel3);
    TEXT(NAISEN, 1, Naisen);
    NUM(TANTOCD, 1, TantoCd);
    TEXT(TANTONAME, 1, TantoName);
    CODE(NOUKIFLG, 1, NoukiFLG, nkNo, u"2");
    NUM(TODOUHUCD, 1, TodouhuCD);
    CODE(RENDONOWDIV, 1, RendoNow, rdVantorKojin, u"b");
    TEXT(PAYWAY, 1, PayWay);
    TEXT(PAYDAY, 1, PayDay);
    TEXT(BANKNAME, 1, BankName);
    TEXT(BANKBRANCH, 1, BankBranch);
    TEXT(BANKADDRESS1, 1, BankAddress1);
    TEXT(BANKADDRESS2, 1, BankAddress2);
    CODE(IRAIDIV, 1, IraiDiv, idPrnZel, u"2");
    CODE(NOHINDIV, 1, NohinDiv, ndZel2Client, u"4");
    CODE(HOKOKUDIV, 1, HokokuDiv, pdhNotPrn, u"3");
    CODE(BODIV, 1, BoDiv, pdNotPrn, u"2");
    CODE(RANKDIV, 1, RankDiv, raNo, u"2");
    FLAG(ZENSHOKUDIV, 1, ZenshokuDiv, false);
    FLAG(MISAIDSPDIV, 1, MisaiDspDiv, true);
    FLAG(NENDSPDIV, 1, NenDspDiv, true);
    FLAG(SAVEDIV, 1, SaveDiv, true);
    // Each slot adds its two columns side by side, SUPM1, SUPDATE1, SUPM2 and so on, as the table
    // has them. Slots count from 0 in the record and from 1 in the column names.
    for (Integer slot = 0; slot < KanyoSupSlotCount; ++slot) {
      const String n = IntToStr(slot + 1);
      t.Date(u"SUPM" + n, [slot](TKanyo& k, const TssDate& d) { k.SetSupM(slot, d); },
             [slot](TKanyo& k) { return k.SupM(slot); });
      t.Date(u"SUPDATE" + n, [slot](TKanyo& k, const TssDate& d) { k.SetSupDate(slot, d); },
             [slot](TKanyo& k) { return k.SupDate(slot); });
    }
    // Neighbouring marks of the same enum get different codes here and in the IS_CHANGE columns
    // below, so that a swap of two adjacent columns shows up in the round trip.
    CODE(SAGOUKEIRENDODIV, 1, SaGoukeiRendoDiv, lcDone, u"1");
    CODE(UCHIWAKERENDODIV, 1, UchiwakeRendoDiv, lcNeedCalc, u"2");
    CODE(HAITORENDODIV, 1, HaitoRendodDiv, lcRevised, u"3");
    CODE(MINASHIRENDODIV, 1, MinashiRendoDiv, lcDone, u"1");
    CODE(SOUKATSURENDODIV, 1, SoukatsuRendoDiv, lcRevised, u"3");
    CODE(NOUFURENDODIV, 1, NoufuRendoDiv, lcNeedCalc, u"2");
    CODE(KEIRISHORIDIV, 1, KeiriDiv, kedNone, u"3");
    CODE(DENSANKIDIV, 1, MachineDiv, mdOther, u"3");
    CODE(MEDIADIV, 1, MediaDiv, medOther, u"9");
    CODE(NENINPDIV, 1, NenInpDiv, nidTotal, u"3");
    CODE(PAYINPDIV, 1, PayInpDiv, pdDetail, u"2");
    CODE(SHAHOINPDIV, 1, ShahoInpDiv, shdDetail, u"2");
    TEXT(NOUFUZEIMUSHONO, 2, NoufuZeimushoNo);
    TEXT(Y41DATAVER, 2, Y41DataVer);
    CODE(NEXTBODIV, 3, NextBoDiv, pdPrnZel, u"1");
    CODE(NEXTTADIV, 3, NextTaDiv, pdNotPrn, u"2");
    CODE(REGOUKEIRENDODIV, 3, ReGoukeiRendoDiv, lcDone, u"1");
    CODE(HOSHURENDODIV, 3, HoshuRendoDiv, lcNeedCalc, u"2");
    CODE(FUDOSIYORENDODIV, 3, FudoSiyoRendoDiv, lcRevised, u"3");
    CODE(FUDOYUZURENDODIV, 3, FudoYuzuRendoDiv, lcDone, u"1");
    CODE(FUDOASENRENDODIV, 3, FudoAsenRendoDiv, lcNeedCalc, u"2");
    TEXT(SEIRINO1, 4, SeiriNo1);
    TEXT(SEIRINO2, 4, SeiriNo2);
    // One suffix for each count index, so KanyoCntCount must not exceed the three entries. Unlike
    // the SUP slots, the columns are grouped by name: the JYUKYUCNT columns first, then the
    // TOWNCNT columns, hence two loops.
    const char16_t* suffixes[] = {u"", u"_CALC", u"_REV"};
    for (Integer i = 0; i < KanyoCntCount; ++i) {
      t.Num(String(u"JYUKYUCNT") + suffixes[i], 5,
            [i](TKanyo& k, const TQvNum& v) { k.SetJyuKyuCnt(i, v); },
            [i](TKanyo& k) -> const TQvNum& { return *k.JyuKyuCnt(i); });
    }
    for (Integer i = 0; i < KanyoCntCount; ++i) {
      t.Num(String(u"TOWNCNT") + suffixes[i], 5,
            [i](TKanyo& k, const TQvNum& v) { k.SetTownCnt(i, v); },
            [i](TKanyo& k) -> const TQvNum& { return *k.TownCnt(i); });
    }
    CODE(BIODIV, 5, BioDiv, bdPrnAO, u"3");
    CODE(BASTDIV, 5, BastDiv, bsdNo, u"2");
    CODE(JUMINZEIDIV, 5, JuminzeiDiv, jdNormal, u"2");
    NUM(SAMAXID, 6, SaMaxId);
    TEXT(NOZEISHA_ID, 7, Nozeisha_ID);
    NUM(TEISYUTSU_DAY_GENGO, 7, Teisyutsu_Day_Gengo);
    NUM(TEISYUTSU_DAY_YY, 7, Teisyutsu_Day_YY);
    NUM(TEISYUTSU_DAY_MM, 7, Teisyutsu_Day_MM);
    NUM(TEISYUTSU_DAY_DD, 7, Teisyutsu_Day_DD);
    TEXT(DAIHYO_ZIP, 8, Daihyo_Zip);
    TEXT(DAIHYO_ADDRESS1, 8, Daihyo_Address1);
    TEXT(DAIHYO_ADDRESS2, 8, Daihyo_Address2);
    FLAG(KANPU_NEXTYEARDIV, 8, Kanpu_NextYearDiv, true);
    CODE(DAIRI_YOUDIV, 9, Dairi_YouDiv, dydFuyou, u"2");
    FLAG(KYUHO_ALLTEISHUTUDIV, 10, Kyuho_AllTeishutuDiv, false);
    CODE(HJNSOSHIKIDIV, 11, HjnSoshikiDiv, hsdKojin, u"90");
    FLAG(CLIENTSHINKOKUDIV, 11, ClientShinkokuDiv, false);
    TEXT(USER_ID, 12, User_ID);
    CODE(REGENSENMEDIADIV, 13, ReGensen_Mediadiv, medMt, u"1");
    CODE(HOSHUMEDIADIV, 13, Hoshu_Mediadiv, medCMT, u"2");
    CODE(FUDOSIYOMEDIADIV, 13, FudoSiyo_Mediadiv, medEtax, u"3");
    CODE(FUDOYUZUMEDIADIV, 13, FudoYuzu_Mediadiv, medFD, u"4");
    CODE(FUDOASENMEDIADIV, 13, FudoAsen_Mediadiv, medMO, u"5");
    CODE(NEXTYEARSOFUDIV, 13, NextYearSofuDiv, nsdFuyou, u"2");
    TEXT(OUTOUKANA, 13, OutouKana);
    CODE(ALLMEDIADIV, 13, AllMediaDiv, medCD, u"6");
    FLAG(ALLMEDIAINPUTDIV, 13, AllMediaInputDiv, true);
    NUM(MAXID_REGEN, 14, ReGenMaxId);
    NUM(MAXID_HOSHU, 14, HoshuMaxId);
    NUM(MAXID_SIYO, 14, SiyoMaxId);
    NUM(MAXID_YUZU, 14, YuzuMaxId);
    NUM(MAXID_ASEN, 14, AsenMaxId);
    CODE(IS_CHANGE_SAGENSEN, 15, IsChangeSaGensen, lcDone, u"1");
    CODE(IS_CHANGE_REGENSEN, 15, IsChangeReGensen, lcNeedCalc, u"2");
    CODE(IS_CHANGE_HOSHU, 15, IsChangeHoshu, lcRevised, u"3");
    CODE(IS_CHANGE_FODOSIYO, 15, IsChangeFudoSiyo, lcDone, u"1");
    CODE(IS_CHANGE_FODOYUZU, 15, IsChangeFudoYuzu, lcNeedCalc, u"2");
    CODE(IS_CHANGE_FODOASEN, 15, IsChangeFudoAsen, lcRevised, u"3");
    NUM(MAXID_JYUTAKU, 15, JyutakuMaxId);
    NUM(MAXID_FUYO, 15, FuyoMaxId);
    CODE(ETAXSHINKOKUDIV, 15, eTaxShinkokuDiv, etsDifferent, u"m");
    CODE(IS_CHANGE_SASUM, 15, IsChangeSaSum, lcDone, u"1");
    CODE(IS_CHANGE_RESUM, 15, IsChangeReSum, lcNeedCalc, u"2");
    CODE(IS_CHANGE_HOSHUSUM, 15, IsChangeHoshuSum, lcRevised, u"3");
    CODE(IS_CHANGE_SIYOSUM, 15, IsChangeSiyoSum, lcDone, u"1");
    CODE(IS_CHANGE_YUZUSUM, 15, IsChangeYuzuSum, lcNeedCalc, u"2");
    CODE(IS_CHANGE_ASSENSUM, 15, IsChangeAsenSum, lcRevised, u"3");
    FLAG(IS_ALLMEDIA_ETAX, 16, IsAllMediaETax, true);
    NUM(MAXID_SIYOBKEN, 17, SiyoBkenMaxId);
    TEXT(HOJINNO, 18, HojinNo);
    TEXT(KOJINNO_GUID, 18, KojinNo_GUID);
    TEXT(KOJINNO_REASON, 18, KojinNo_Reason);
    CODE(PAYER_DISPDIV, 18, Payer_DispDiv, cpdDirect, u"4");
    TEXT(PAYER_ADDRESS1, 18, Payer_Address1);
    TEXT(PAYER_ADDRESS2, 18, Payer_Address2);
    TEXT(PAYER_NAME, 18, Payer_Name);
    TEXT(PAYER_TEL1, 18, Payer_Tel1);
    TEXT(PAYER_TEL2, 18, Payer_Tel2);
    TEXT(PAYER_TEL3, 18, Payer_Tel3);
    TEXT(PAYER_HOJINNO, 18, Payer_HojinNo);
    CODE(HONTEN_IKKATUDIV, 18, Honten_IkkatuDiv, hidNashi, u"2");
    CODE(TOKUCHOTUUCHI_GETWAY, 18, TokuchoTuuchi_GetWay, ttgDenshi, u"1");
    TEXT(TOKUCHOTUUCHI_MAILADDR, 18, TokuchoTuuchi_MailAddr);
    return t.Cases();
  }();
  return cases;
}

#undef TEXT
#undef NUM
#undef CODE
#undef FLAG

// A record with every column's case value.
std::unique_ptr<TKanyo> FullRecord() {
  // Applies the cases in table order to a new record, which the caller owns. Its Cd is 1 and it
  // has not been written yet.
  auto k = std::make_unique<TKanyo>();
  for (const TColumnCase& c : ColumnCases()) c.Set(*k);
  // The first pass sets ETAXSHINKOKUDIV before later texts such as HOJINNO, which can move it.
  // Setting it again as the last step brings back etsDifferent, the value whose stored code "m"
  // the round trip expects.
  for (const TColumnCase& c : ColumnCases()) {
    if (c.Column == u"ETAXSHINKOKUDIV") c.Set(*k);
  }
  return k;
}

// Gives each test a database whose KANYO table starts without rows. FConnection reaches the same
// file beside the controllers, so a test can plant rows or look at stored columns without going
// through the code under test.
class TKanyoDBCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override { fixtures::PointConnection(FConnection, FDatabase.Path()); }

  // Each call makes a controller with no record read yet, so a check through a new one sees what
  // the database holds and not what the writing controller kept. In Ctrl()->Write(...) the
  // controller ends with the statement.
  std::unique_ptr<TKanyoDBCtrl> Ctrl() {
    auto ctrl = std::make_unique<TKanyoDBCtrl>();
    ctrl->SetPath(FDatabase.DataPath());
    return ctrl;
  }
  void Exec(const String& sql) { FConnection.ExecSQL(sql); }
  // The query comes back open on its first row and uses FConnection, so it must not outlive the
  // fixture.
  std::unique_ptr<TFDQuery> Open(const String& sql) {
    auto query = std::make_unique<TFDQuery>();
    query->SetConnection(&FConnection);
    query->SQL().SetText(sql);
    query->Open();
    return query;
  }
  // Needs a row with that code, as it reads the first field of the result without checking for an
  // empty one.
  String Column(const String& column, Integer cd) {
    return Open(u"select " + column + u" from KANYO where CD = " + IntToStr(cd))->Fields(0).AsString();
  }
  Integer RowCount() {
    return Open(u"select count(*) from KANYO")->Fields(0).AsInteger();
  }
  // A copy of the controller's record of the first row.
  std::unique_ptr<TKanyo> ReadFirst() {
    // The temporary controller owns the record it hands out and ends with the statement, so the
    // contents are copied within it. The calling test must have inserted a row first.
    auto copy = std::make_unique<TKanyo>();
    copy->Assign(Ctrl()->Kanyo());
    return copy;
  }

  // Declared before the connection so that it is destroyed after it: the connection is gone before
  // the database is cleared away.
  fixtures::TTestDatabase FDatabase;
  TFDConnection FConnection;
};

TEST_F(TKanyoDBCtrlTest, TheCasesCoverEveryColumnInTableOrder) {
  auto query = Open(u"select * from KANYO");
  const std::vector<TColumnCase>& cases = ColumnCases();
  const auto fields = static_cast<std::size_t>(query->FieldCount());
  // Runs to the longer of the two lists and puts "none" in place of the missing entry, so a column
  // without a case and a case without a column both fail.
  for (std::size_t i = 0; i < std::max(fields, cases.size()); ++i) {
    const std::string column = i < fields ? StringToUtf8(query->Fields(static_cast<Integer>(i)).FieldName()) : "none";
    const std::string covered = i < cases.size() ? StringToUtf8(cases[i].Column) : "none";
    // Stops at the first difference, since one missing case shifts all later positions and would
    // repeat the failure for each of them.
    ASSERT_EQ(covered, column) << "the case of KANYO's column at position " << i;
  }
}

TEST_F(TKanyoDBCtrlTest, EveryColumnRoundTrips) {
  auto written = FullRecord();
  Ctrl()->Write(written.get());

  auto row = Open(u"select * from KANYO");
  for (const TColumnCase& c : ColumnCases()) {
    // Compares the raw column before any controller reads it. Otherwise a wrong code that is
    // written and read back by the same wrong rule would go unnoticed.
    EXPECT_EQ(ValueAsString(row->FieldByName(c.Column).Value()), ValueAsString(c.Stored))
        << StringToUtf8(c.Column);
  }
  row.reset();

  // A new controller, so that the values come from the database and not from the record just
  // written.
  auto ctrl = Ctrl();
  TKanyo* read = ctrl->Kanyo();
  ASSERT_NE(read, nullptr);
  for (const TColumnCase& c : ColumnCases()) {
    EXPECT_EQ(c.Show(*read), c.Show(*written)) << StringToUtf8(c.Column);
  }
  // A record that was read is set to update its row on the next write and counts as unchanged.
  EXPECT_EQ(read->WriteMode(), wmUpdate);
  EXPECT_FALSE(read->IsAlt());
  EXPECT_EQ(read->DBPath(), String(fixtures::ClientDataPath) + u"\\Trn");
}

TEST_F(TKanyoDBCtrlTest, NullsAndUnknownCodesReadAsANewRecord) {
  // Leaves most columns NULL and plants three values that match no code: an unknown letter and two
  // empty texts. None of them may raise an error.
  Exec(u"insert into KANYO (CD, RENDONOWDIV, BIODIV, ZENSHOKUDIV) values (1, 'z', '', '')");
  auto ctrl = Ctrl();
  TKanyo* read = ctrl->Kanyo();
  ASSERT_NE(read, nullptr);
  TKanyo fresh;
  for (const TColumnCase& c : ColumnCases()) {
    // CD holds the inserted 1, which a new record does not have.
    if (c.Column == u"CD") continue;
    EXPECT_EQ(c.Show(*read), c.Show(fresh)) << StringToUtf8(c.Column);
  }
  // The loop only shows that both records agree. These lines pin the values themselves for the
  // three planted columns.
  EXPECT_EQ(read->RendoNow(), rdAlone);
  EXPECT_EQ(read->BioDiv(), bdNotPrn);
  EXPECT_TRUE(read->ZenshokuDiv());
}

// The roll-over resets every change mark that KANYO holds, whichever table it belongs to.
TEST_F(TKanyoDBCtrlTest, ExecNextYearResetsEveryChangeMark) {
  Ctrl()->Write(FullRecord().get());
  // Sets the marks directly in the database, after the write and before the controller below reads
  // its record. In the other order the record would not carry them.
  fixtures::SetEveryClientMark(FDatabase.Path());
  auto ctrl = Ctrl();
  TKanyo* kanyo = ctrl->Kanyo();
  ASSERT_NE(kanyo, nullptr);
  kanyo->ExecNextYear(false);
  // Writes the controller's own record back through it. The marks are then checked in the
  // database, where the e-filing mark returns to "a" and the others to "0".
  ctrl->Write(kanyo);
  for (const auto& [column, value] : fixtures::ClientMarks(FDatabase.Path())) {
    EXPECT_EQ(StringToUtf8(value), column == u"ETAXSHINKOKUDIV" ? "a" : "0") << StringToUtf8(column);
  }
}

// Each older layout lacks the groups from N on: those read the new record's values, the
// groups before them what was stored.
TEST(TKanyoOlderLayoutTest, MissingGroupsReadTheNewRecordValues) {
  // With 2 only the base group is left, with 11 the groups 1 to 10, with 18 the groups 1 to 17.
  for (Integer missingFrom : {2, 11, 18}) {
    SCOPED_TRACE(missingFrom);
    fixtures::TTestDatabase database;
    {
      // The full layout is written first and cut down afterwards, so the kept columns hold real
      // values. The block ends this controller before the table is changed.
      TKanyoDBCtrl ctrl;
      ctrl.SetPath(database.DataPath());
      ctrl.Write(FullRecord().get());
    }
    fixtures::MakeKanyoBeforeGroup(database.Path(), missingFrom);
    TKanyoDBCtrl ctrl;
    ctrl.SetPath(database.DataPath());
    TKanyo* read = ctrl.Kanyo();
    ASSERT_NE(read, nullptr);
    const auto full = FullRecord();
    TKanyo fresh;
    for (const TColumnCase& c : ColumnCases()) {
      // For missingFrom 11, KYUHO_ALLTEISHUTUDIV of group 10 must show the written value, and
      // HJNSOSHIKIDIV of group 11 that of a new record.
      TKanyo& expected = c.Group < missingFrom ? *full : fresh;
      EXPECT_EQ(c.Show(*read), c.Show(expected)) << StringToUtf8(c.Column);
    }
  }
}

TEST(TKanyoOlderLayoutTest, WritingStopsAtTheFirstMissingColumnAndPostsTheRow) {
  fixtures::TTestDatabase database;
  fixtures::MakeKanyoBeforeGroup(database.Path(), 18);
  TKanyo k;
  k.SetCd(Int(3));
  k.SetKanji(u"旧版の関与先");
  // SIYOBKENMAXID's column is the last one of group 17 and still exists, while HOJINNO is the
  // first of group 18 and does not. The two values stand on either side of the point where writing
  // stops.
  k.SetSiyoBkenMaxId(Int(40));
  k.SetHojinNo(u"1234567890123");
  {
    TKanyoDBCtrl ctrl;
    ctrl.SetPath(database.DataPath());
    ctrl.Write(&k);
  }
  TKanyoDBCtrl ctrl;
  ctrl.SetPath(database.DataPath());
  TKanyo* read = ctrl.Kanyo();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Kanji(), u"旧版の関与先");
  EXPECT_EQ(read->SiyoBkenMaxId().AsInteger(), 40);
  // The number is lost without an error, and the row with the columns before it is stored all the
  // same.
  EXPECT_TRUE(read->HojinNo().empty());
}

// A guard stands for a missing column only: a value that cannot be read is an error.
TEST_F(TKanyoDBCtrlTest, AnUnreadableValueInAGuardedGroupIsAnError) {
  // KANPU_NEXTYEARDIV belongs to group 8, which older layouts may lack. Here the column exists, so
  // "x" must raise an error and not fall back to the new record's value.
  Exec(u"insert into KANYO (CD, KANPU_NEXTYEARDIV) values (1, 'x')");
  EXPECT_THROW(Ctrl()->Kanyo(), EConvertError);
}

// A read that fails caches nothing: the next read fails again instead of handing out the
// columns read so far.
TEST_F(TKanyoDBCtrlTest, AFailedReadCachesNoRecord) {
  Exec(u"insert into KANYO (CD, KANJI, TODOUHUCD) values (1, '関与先', 100)");
  auto ctrl = Ctrl();
  EXPECT_THROW(ctrl->Kanyo(), EOutOfRange);
  EXPECT_THROW(ctrl->Kanyo(), EOutOfRange);
  // Find must fail in the same way, and the read after it shows that Find left no partial record
  // behind either.
  EXPECT_THROW(ctrl->Find(1), EOutOfRange);
  EXPECT_THROW(ctrl->Kanyo(), EOutOfRange);
}

TEST_F(TKanyoDBCtrlTest, WriteErrorsOfTheClientCode) {
  Exec(u"insert into KANYO (CD, KANJI) values (1, '元')");
  auto ctrl = Ctrl();
  TKanyo noCode;
  noCode.SetKanji(u"新");
  // Caught by hand because the message matters as well as the type. ADD_FAILURE covers the case
  // that nothing is thrown.
  try {
    ctrl->Write(&noCode);
    ADD_FAILURE() << "no ECdError";
  } catch (const ECdError& e) {
    EXPECT_EQ(e.Message(), u"コードが設定されていません");
  }

  TKanyo duplicate;
  duplicate.SetCd(Int(1));
  duplicate.SetKanji(u"重複");
  try {
    ctrl->Write(&duplicate);
    ADD_FAILURE() << "no ECdError";
  } catch (const ECdError& e) {
    EXPECT_EQ(e.Message(), u"コードが重複しています");
  }
  // After the refused write the record is still new and changed, so the caller can set another
  // code and write it again.
  EXPECT_EQ(duplicate.WriteMode(), wmAppend);
  EXPECT_TRUE(duplicate.IsAlt());
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Column(u"KANJI", 1), u"元");

  TKanyo second;
  second.SetCd(Int(2));
  second.SetKanji(u"二件目");
  // The same controller must still be able to append after two refused writes.
  ctrl->Write(&second);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(second.WriteMode(), wmUpdate);
  EXPECT_FALSE(second.IsAlt());
  // The controller's current record is now the one just written, not the first row, whose name is
  // 元.
  EXPECT_EQ(ctrl->Kanyo()->Kanji(), u"二件目");
}

TEST_F(TKanyoDBCtrlTest, AnUnchangedWriteLeavesTheRowAndAMarkRewritesIt) {
  Exec(u"insert into KANYO (CD, KANJI, SOUKATSURENDODIV) values (1, '元', '1')");
  auto k = ReadFirst();
  // Setting the text it already has must not count as a change, nor move the e-filing mark.
  k->SetKanji(u"元");
  EXPECT_FALSE(k->IsAlt());
  EXPECT_FALSE(k->NeedUpDateChosho());
  EXPECT_EQ(k->eTaxShinkokuDiv(), etsInit);
  // Changes the row behind the record's back. The name then tells whether a later write touched
  // the row: 外 if it did not, 元 if it did.
  Exec(u"update KANYO set KANJI = '外'");

  auto ctrl = Ctrl();
  Integer before = KanyoChangeCounter().Value();
  ctrl->Write(k.get());
  // The counter goes up by one even though the row was left alone.
  EXPECT_EQ(KanyoChangeCounter().Value(), before + 1);
  EXPECT_EQ(Column(u"KANJI", 1), u"外");

  // Changing one mark is enough to make the next write send the record again. The unchanged name
  // goes with it, so 外 is replaced by 元.
  k->SetSoukatsuRendoDiv(lcNeedCalc);
  before = KanyoChangeCounter().Value();
  ctrl->Write(k.get());
  // Asks only for a rise, since a real update may raise the counter more than once.
  EXPECT_GT(KanyoChangeCounter().Value(), before);
  EXPECT_EQ(Column(u"KANJI", 1), u"元");
  EXPECT_EQ(Column(u"SOUKATSURENDODIV", 1), u"2");
  EXPECT_FALSE(k->IsAlt());
  EXPECT_EQ(ctrl->Kanyo()->SoukatsuRendoDiv(), lcNeedCalc);
}

TEST_F(TKanyoDBCtrlTest, AWriteElsewhereMakesAControllerLookAgain) {
  Exec(u"insert into KANYO (CD) values (1)");
  auto a = Ctrl();
  // This first look finds nothing. The write then goes through a different controller, and the
  // second look must not repeat the earlier answer.
  EXPECT_FALSE(a->IsExist(5));
  TKanyo k;
  k.SetCd(Int(5));
  Ctrl()->Write(&k);
  EXPECT_TRUE(a->IsExist(5));
}

// With two client rows, an update and a delete act on the record's own row, wherever the
// controller's cursor stands.
TEST_F(TKanyoDBCtrlTest, UpdateAndDeleteActOnTheRowOfTheRecordsCode) {
  Exec(u"insert into KANYO (CD, KANJI) values (1, '一')");
  Exec(u"insert into KANYO (CD, KANJI) values (2, '二')");
  auto ctrl = Ctrl();
  TKanyo first;
  // Copied, because the calls that follow on the same controller can replace its current record.
  first.Assign(ctrl->Kanyo());
  ASSERT_EQ(first.Cd().AsInteger(), 1);
  // More than a check: it makes the controller look up row 2 before row 1 is written. An update
  // that relied on the cursor would then overwrite 二.
  ASSERT_TRUE(ctrl->IsExist(2));
  first.SetKanji(u"一改");
  ctrl->Write(&first);
  EXPECT_EQ(Column(u"KANJI", 1), u"一改");
  EXPECT_EQ(Column(u"KANJI", 2), u"二");

  TKanyo second;
  second.Assign(ctrl->Find(2));
  ctrl->Delete(&second);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(Column(u"KANJI", 1), u"一改");
  // The deleted record must not be served from what the controller read earlier.
  EXPECT_EQ(ctrl->Find(2), nullptr);
}

TEST_F(TKanyoDBCtrlTest, DeleteOfARecordWithoutARowDeletesNothing) {
  Exec(u"insert into KANYO (CD) values (1)");
  TKanyo other;
  other.SetCd(Int(9));
  // Code 9 has no row. The delete must pass without an error and must not take the row at the
  // cursor instead; a null record is accepted too.
  Ctrl()->Delete(&other);
  Ctrl()->Delete(nullptr);
  EXPECT_EQ(RowCount(), 1);
}

TEST(TKanyoDBCtrlPathTest, WithoutAPathThereIsNoRecord) {
  TKanyoDBCtrl ctrl;
  // With no path set, both calls answer quietly instead of throwing.
  EXPECT_EQ(ctrl.Kanyo(), nullptr);
  EXPECT_FALSE(ctrl.IsExist(1));
}

// With IsTmp the database lies in Path itself (a previous year's "\Zen" folder); the record
// still names Path\Trn as its database folder once read.
TEST_F(TKanyoDBCtrlTest, IsTmpOpensTheDatabaseInPathItself) {
  const String zen = u"C:\\ZEL\\Zen";
  fixtures::CreateFixtureDatabase(zen + u"\\Y40DATA.KFB", "Y40DATA.sql");
  TKanyo k;
  k.SetCd(Int(5));
  TKanyoDBCtrl ctrl;
  // Set before the path and the first access, as it decides where below the path the database is
  // looked for.
  ctrl.SetIsTmp(true);
  ctrl.SetPath(zen);
  ctrl.Write(&k);
  // The written record names the folder really used, without \Trn. The record read back two lines
  // on names zen\Trn, so the two are checked separately.
  EXPECT_EQ(k.DBPath(), zen);
  ASSERT_NE(ctrl.Find(5), nullptr);
  EXPECT_EQ(ctrl.Kanyo()->DBPath(), zen + u"\\Trn");
  // The fixture's own database stays empty, which shows that the row went to the Zen folder.
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(TKanyoDBCtrlTest, TheCachedRecordOutlivesAPathChangeAndAFailedFind) {
  Exec(u"insert into KANYO (CD) values (1)");
  const String other = u"C:\\ZEL\\Data\\Other";
  fixtures::CreateYearDatabase(other);
  TKanyo five;
  five.SetCd(Int(5));
  TKanyoDBCtrl writer;
  writer.SetPath(other);
  writer.Write(&five);

  auto ctrl = Ctrl();
  ASSERT_EQ(ctrl->Kanyo()->Cd().AsInteger(), 1);
  // A new path alone does not drop the record already read: code 1 is still handed out although
  // the other database holds only code 5.
  ctrl->SetPath(other);
  EXPECT_EQ(ctrl->Kanyo()->Cd().AsInteger(), 1);
  // A search without a hit returns null and leaves the current record as it was.
  EXPECT_EQ(ctrl->Find(3), nullptr);
  EXPECT_EQ(ctrl->Kanyo()->Cd().AsInteger(), 1);
  // Finding 5 proves that the new path is in use. Only this successful search replaces the current
  // record.
  EXPECT_EQ(ctrl->Find(5)->Cd().AsInteger(), 5);
  EXPECT_EQ(ctrl->Kanyo()->Cd().AsInteger(), 5);
}

TEST_F(TKanyoDBCtrlTest, UpdatePayerColumnsBindsTheClientsTextsIntoEveryRow) {
  Exec(u"create table PAYERTEST (ID integer, PAYERADDRESS1 varchar(40), PAYERADDRESS2 "
       u"varchar(40), PAYERNAME varchar(64), PAYERTEL1 varchar(6), PAYERTEL2 varchar(4), "
       u"PAYERTEL3 varchar(4))");
  Exec(u"insert into PAYERTEST (ID) values (1)");
  // One row has an empty name and one an old name, so the update must both fill and overwrite.
  Exec(u"insert into PAYERTEST (ID, PAYERNAME) values (2, 'old')");
  TKanyo k;
  k.SetAddress1(u"東京都千代田区");
  k.SetAddress2(u"1-2-3");
  // The apostrophe would end a quoted SQL literal, so the name arrives whole only if it is bound
  // as a parameter.
  k.SetKanji(u"O'Hara商店");
  k.SetTel1(u"03");
  k.SetTel2(u"1234");
  k.SetTel3(u"5678");
  ZOZConnectDataModule module;
  module.SetDatabaseFullPath(FDatabase.Path());
  // Without a client the call must leave the table alone, which the old name in row 2 shows.
  UpdatePayerColumns(module, nullptr, u"PAYERTEST");
  EXPECT_EQ(Open(u"select PAYERNAME from PAYERTEST where ID = 2")->Fields(0).AsString(), u"old");
  UpdatePayerColumns(module, &k, u"PAYERTEST");
  auto rows = Open(u"select * from PAYERTEST order by ID");
  for (Integer row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rows->FieldByName(u"PAYERADDRESS1").AsString(), u"東京都千代田区");
    EXPECT_EQ(rows->FieldByName(u"PAYERADDRESS2").AsString(), u"1-2-3");
    EXPECT_EQ(rows->FieldByName(u"PAYERNAME").AsString(), u"O'Hara商店");
    EXPECT_EQ(rows->FieldByName(u"PAYERTEL1").AsString(), u"03");
    EXPECT_EQ(rows->FieldByName(u"PAYERTEL2").AsString(), u"1234");
    EXPECT_EQ(rows->FieldByName(u"PAYERTEL3").AsString(), u"5678");
    rows->Next();
  }
}

// ---- The industry names from the industry-code library

String GLastIndustryCode;

// Keeps the code it was called with for the test to check. The name has twelve full-width letters
// of two columns each, 24 in all, which is more than the first name column takes.
String FakeIndustryName(const String& Code) {
  GLastIndustryCode = Code;
  return u"ＡＢＣＤＥＦＧＨＩＪＫＬ";
}

// Puts the fake function in place of the one in the industry-code library. Whether the library
// counts as installed is left to each test, which may or may not write its file.
class TKanyoIndustryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBuiltinModule(
        {u"KOTAB.DLL", false, {BuiltinEntry("GetNewNameFromNewCode", &FakeIndustryName)}});
    fixtures::CreateYearDatabase();
  }
  // Leaves both industry names empty, the condition for filling them in. The names are set on the
  // record during Write, so the returned record already shows them.
  std::unique_ptr<TKanyo> WriteWithCode(Integer code) {
    auto k = std::make_unique<TKanyo>();
    k->SetCd(Int(1));
    k->SetGyouShumokuCD(Int(code));
    TKanyoDBCtrl ctrl;
    ctrl.SetPath(fixtures::ClientDataPath);
    ctrl.Write(k.get());
    return k;
  }

  // As a member it exists before SetUp runs, and so before the year database is created.
  fixtures::TSuiteInstallation FSuite;
};

TEST_F(TKanyoIndustryTest, EmptyNamesAreFilledSplitAtColumnTwenty) {
  // The file has no content: its presence is what matters, while the function comes from the
  // module registered in SetUp.
  fixtures::TSuiteInstallation::WriteFile(String(fixtures::SharedFolder) + u"\\ZELGCODE\\KOTAB.DLL", "");
  auto k = WriteWithCode(7);
  // The code is passed as four digits, so 7 becomes 0007.
  EXPECT_EQ(GLastIndustryCode, u"0007");
  // Ten letters of two columns each fill the twenty columns exactly; the remaining two go to the
  // second name.
  EXPECT_EQ(k->GyouShumoku1(), u"ＡＢＣＤＥＦＧＨＩＪ");
  EXPECT_EQ(k->GyouShumoku2(), u"ＫＬ");
  // Reads through a new controller to show that the filled names were stored in the row and not
  // just set on the record.
  TKanyoDBCtrl ctrl;
  ctrl.SetPath(fixtures::ClientDataPath);
  EXPECT_EQ(ctrl.Kanyo()->GyouShumoku2(), u"ＫＬ");
}

TEST_F(TKanyoIndustryTest, WithoutTheLibraryTheNamesStayEmpty) {
  // The function is registered here as well, but the library's file does not exist. The write
  // still succeeds and fills in nothing.
  auto k = WriteWithCode(7);
  EXPECT_TRUE(k->GyouShumoku1().empty());
  EXPECT_TRUE(k->GyouShumoku2().empty());
}

}  // namespace

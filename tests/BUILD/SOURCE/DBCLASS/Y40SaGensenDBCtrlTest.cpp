/*
 * Drives the controller of the SAGENSEN slips against real databases, from reading single columns
 * to the roll-over into the next year. The fixtures build on one another: the base gives each test
 * a database and a client and inserts rows by SQL, and the derived ones add a set of slips or
 * another year. A test acts through a controller and mostly reads the table back over a separate
 * connection, which shows what is stored. Records from List and IdFind belong to the controller,
 * so they are usually copied with Assign before a write. The table counter is shared by all
 * controllers and is therefore compared with an earlier reading.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "datamodel/Y4xFBConnect.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

using TColumnValues = std::vector<std::pair<String, TFieldValue>>;

TFieldValue Text(const char16_t* text) { return String(text); }
TFieldValue Day(Word y, Word m, Word d) { return TDateTimeValue{EncodeDate(y, m, d)}; }

class TSaGensenDBCtrlTest : public ::testing::Test {
 protected:
  // The controller finds its database through the client's path, and creating one without that
  // path fails. The year decides which slips count as retired earlier.
  TSaGensenDBCtrlTest() {
    kanyo.SetDBPath(db.DataPath() + u"\\Trn");
    kanyo.SetMakeYear(Int(2015));
  }

  // Each call gives a module with a connection of its own. Callers declare it before their query,
  // so that the query is destroyed first.
  std::unique_ptr<ZOZConnectDataModule> Module() {
    auto module = std::make_unique<ZOZConnectDataModule>();
    module->SetDatabaseFullPath(db.Path());
    return module;
  }

  // Names go into the statement and values through parameters numbered by their position. Two
  // columns of BUKA give "insert into BUKA (BUKACD, BUKANAME) values (:p0, :p1)", with values[0]
  // bound to p0.
  void Insert(const String& table, const TColumnValues& values) {
    String columns;
    String markers;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) {
        columns += u", ";
        markers += u", ";
      }
      columns += values[i].first;
      markers += u":p" + IntToStr(static_cast<Integer>(i));
    }
    const auto module = Module();
    const auto query = module->CreateTmpQuery();
    query->SQL().SetText(u"insert into " + table + u" (" + columns + u") values (" + markers +
                         u")");
    for (std::size_t i = 0; i < values.size(); ++i) {
      query->ParamByName(u"p" + IntToStr(static_cast<Integer>(i))).SetValue(values[i].second);
    }
    query->ExecSQL();
  }

  // A slip that the default view lists when its department has a row.
  void InsertSlip(Integer id, Integer buka, Integer staff, TColumnValues more = {}) {
    TColumnValues values = {{u"ID", Int64{id}},           {u"SA_BUKACD", Int64{buka}},
                            {u"STAFFNO", Int64{staff}},   {u"NENTRANSMITDIV", Text(u"0")},
                            {u"PRNGENSENDIV", Text(u"1")}, {u"PRNBODIV", Text(u"1")},
                            {u"TEISHUTUDIV", Text(u"1")}, {u"SORTRETIREDIV", Text(u"0")}};
    // A value given for one of the default columns replaces it, since naming a column twice would
    // make the insert fail. Passing TFieldValue() stores a NULL in place of the default.
    for (auto& [column, value] : more) {
      bool replaced = false;
      for (auto& present : values) {
        if (present.first != column) continue;
        present.second = value;
        replaced = true;
      }
      if (!replaced) values.emplace_back(column, value);
    }
    Insert(u"SAGENSEN", values);
  }

  void InsertBuka(Integer code, const char16_t* name) {
    Insert(u"BUKA", {{u"BUKACD", Int64{code}}, {u"BUKANAME", Text(name)}});
  }
  void InsertTown(Integer code, const char16_t* name) {
    Insert(u"TOWN", {{u"TOWNCD", Int64{code}}, {u"TOWNNAME", Text(name)}});
  }

  Integer RowCount(const String& sql) { return fixtures::SelectInteger(db.Path(), sql); }

  // Every column of the slip's row, by position.
  std::vector<TFieldValue> RowOf(Integer id) {
    // The index in the result is the column's position in the table, as in the case lists below: 1
    // is the date of the last save, 10 the postal code, 15 and 16 the municipality codes.
    const auto module = Module();
    const auto query = module->CreateTmpQuery();
    query->Open(u"select * from SAGENSEN where ID = " + IntToStr(id));
    std::vector<TFieldValue> row;
    for (Integer p = 0; p < query->FieldCount(); ++p) row.push_back(query->Fields(p).Value());
    return row;
  }

  TFieldValue ValueOf(Integer id, const String& column) {
    const auto module = Module();
    const auto query = module->CreateTmpQuery();
    query->Open(u"select " + column + u" from SAGENSEN where ID = " + IntToStr(id));
    return query->Fields(0).Value();
  }

  static std::vector<Integer> ListedIds(TSaGensenDBCtrl& ctrl) {
    std::vector<Integer> ids;
    // The count is taken once, before the walk, and each ID is taken out at once because the next
    // List may reuse the record. Every position below the count has to give a record.
    const Integer count = ctrl.Count();
    for (Integer i = 0; i < count; ++i) ids.push_back(ctrl.List(i)->Id().AsInteger());
    return ids;
  }

  fixtures::TTestDatabase db;
  TKanyo kanyo;
};

// ---- Every position of SAGENSEN through the controller: read into the record's properties and
// written back unchanged.

class TSaGensenColumnsTest : public TSaGensenDBCtrlTest {
 protected:
  using TNumGetter = const TQvNum& (TSaGensen::*)() const;
  using TTextGetter = const String& (TSaGensen::*)() const;
  using TDateGetter = const TssDate& (TSaGensen::*)() const;
  using TBoolGetter = bool (TSaGensen::*)() const;

  struct TNumCase {
    Integer Pos;
    TNumGetter Get;
  };
  struct TTextCase {
    Integer Pos;
    TTextGetter Get;
  };
  struct TDateCase {
    Integer Pos;
    TDateGetter Get;
  };
  // Stored is the property's expected value. The code written to the column is derived from it in
  // StoredValues.
  struct TBoolCase {
    Integer Pos;
    TBoolGetter Get;
    bool Stored;
  };
  // Code is the text put into the column and Ordinal the enumerator expected from it. Get is a
  // std::function because every enumeration has a getter type of its own.
  struct TCodeCase {
    Integer Pos;
    std::function<Integer(const TSaGensen&)> Get;
    const char16_t* Code;
    Integer Ordinal;
  };

  // Taking the getter as a template argument turns getters of different enumerations into
  // functions of one signature, which the case list can hold side by side.
  template <class E, E (TSaGensen::*Getter)() const>
  static Integer Ord(const TSaGensen& s) {
    return static_cast<Integer>((s.*Getter)());
  }

  using S = TSaGensen;
  // Positions count from 0 in the table's column order. Together the lists have to cover every
  // column: InsertEveryColumn fails on a gap, so a new column needs an entry in one of them.
  const std::vector<TNumCase> IntCases = {
      {0, &S::Id},               {3, &S::BukaCd},          {4, &S::StaffNo},
      {15, &S::JushoTownCd},     {16, &S::KyuhoTownCd},    {35, &S::CommonFuyoCnt},
      {36, &S::JuCommonFuyoCnt}, {37, &S::TokuFuyoCnt},    {38, &S::JuTokuFuyoCnt},
      {39, &S::ChildhoodCnt},    {40, &S::JuChildhoodCnt}, {41, &S::OldInmateCnt},
      {42, &S::OldCnt},          {43, &S::JuOldCnt},       {44, &S::SpHcInmateCnt},
      {45, &S::SpHcCnt},         {46, &S::HcCnt},          {120, &S::NenFuyoCnt},
      {134, &S::LastPayDataId},  {135, &S::StfSeiriNo},    {174, &S::GgsTownCd},
      {178, &S::Under16FuyoCnt}, {194, &S::HikyojyuFuyoCnt}};
  const std::vector<TNumCase> CurrCases = {
      {29, &S::SaigaiYuyo},          {48, &S::InpPayLifeIns1},      {49, &S::InpPayLifeIns2},
      {50, &S::InpPayLifeIns3},      {51, &S::InpPayPrivate1},      {52, &S::InpPayPrivate2},
      {53, &S::InpDecLifeIns},       {55, &S::InpPayLDamageIns},    {56, &S::InpPaySDamageIns},
      {57, &S::InpDecDamageIns},     {58, &S::InpDecSocialIns1},    {59, &S::InpDecSocialIns2},
      {60, &S::InpDecSocialIns},     {61, &S::InpKigyoKyosai},      {62, &S::InpHcKyosai},
      {63, &S::InpDecMutual},        {65, &S::InpHaiguShotoku},     {66, &S::InpDecSpHaigu},
      {68, &S::InpDecSpHouse},       {73, &S::ZenshokuPay},         {74, &S::ZenshokuTax},
      {75, &S::ZenshokuShaho},       {80, &S::SaTotalPay},          {81, &S::SaTotalShaho},
      {82, &S::SaTotalGensen},       {83, &S::BoTotalPay},          {84, &S::BoTotalShaho},
      {85, &S::BoTotalGensen},       {86, &S::PayUchi},             {87, &S::GensenUchi},
      {88, &S::DecSocialInsUchi},    {89, &S::SalaryAmount},        {90, &S::SShahoAmount},
      {91, &S::STaxAmount},          {92, &S::BonusAmount},         {93, &S::BShahoAmount},
      {94, &S::BTaxAmount},          {95, &S::TotalAmount},         {96, &S::TotalTaxAmount},
      {97, &S::AmountDecIncome},     {98, &S::DecSocialIns},        {99, &S::DecShinkoku},
      {100, &S::DecMutual},          {101, &S::DecLifeIns},         {102, &S::DecDamageIns},
      {103, &S::DecSpHaigu},         {104, &S::DecTotal},           {105, &S::DecIncomeTotal},
      {106, &S::TaxationIncome},     {107, &S::YearTax},            {108, &S::DecSpGetHouse},
      {109, &S::BalanceYearTax},     {112, &S::OverAmount},         {113, &S::LastSalaryTax},
      {114, &S::UnpaidSalaryTax},    {115, &S::BalanceReturn},      {116, &S::YearReturn},
      {117, &S::NextReturn},         {118, &S::CollectSaLast},      {119, &S::CollectSaNext},
      {121, &S::InpNoTaxAmount},     {122, &S::HaiguShotoku},       {136, &S::InpDecSocialIns3},
      {137, &S::InpPrivatePension},  {138, &S::InpSocialMutual},    {142, &S::DecKokuminNenkin},
      {144, &S::InpSimBothJishin},   {145, &S::InpSimBothKyuChoki}, {146, &S::InpSimOnlyJishin},
      {147, &S::InpSimOnlyKyuChoki}, {154, &S::JyuShinJyuZan},      {155, &S::JyuZouKaiJyuZan},
      {156, &S::JyuBaseYearTax},     {157, &S::JyuBaseAddRishiGaku}, {158, &S::JyuLessGaku},
      {159, &S::JyuKojoMikomiGaku},  {160, &S::JyuShiKojoGaku},     {161, &S::JyuKenKojoGaku},
      {183, &S::InpNewIppanIns},     {184, &S::InpOldIppanIns},     {185, &S::InpCareIns},
      {186, &S::InpNewPrivateIns},   {187, &S::InpOldPrivateIns},   {188, &S::InpOtherSocialIns},
      {189, &S::NenchoYearTax}};
  const std::vector<TDateCase> DateCases = {
      {1, &S::LastUpDate},        {12, &S::BirthDay},         {17, &S::JoinDay},
      {31, &S::RetireDay},        {67, &S::HouseDate},        {72, &S::ZenshokuRetireDay},
      {176, &S::JyuShinchikuDay}, {177, &S::JyuZoukaichikuDay}};
  const std::vector<TTextCase> TextCases = {
      {6, &S::Executive},          {7, &S::Kana},               {8, &S::Kanji},
      {10, &S::Zip},               {13, &S::Address1},          {14, &S::Address2},
      {26, &S::Kind},              {69, &S::ZenshokuAddress1},  {70, &S::ZenshokuAddress2},
      {71, &S::ZenshokuName},      {79, &S::Summary},           {130, &S::Warning},
      {131, &S::Err},              {140, &S::MinasiWarning},    {148, &S::JyuNowAddress1},
      {149, &S::JyuNowAddress2},   {150, &S::Jyu1GATU1Address1}, {151, &S::Jyu1GATU1Address2},
      {152, &S::JyuBukkenAddress1}, {153, &S::JyuBukkenAddress2}, {162, &S::JyuTel1},
      {163, &S::JyuTel2},          {164, &S::JyuTel3},          {165, &S::GgsNowAddress1},
      {166, &S::GgsNowAddress2},   {167, &S::GgsH20Address1},   {168, &S::GgsH20Address2},
      {169, &S::GgsH19Address1},   {170, &S::GgsH19Address2},   {171, &S::GgsTel1},
      {172, &S::GgsTel2},          {173, &S::GgsTel3},          {175, &S::GgsTownName},
      {181, &S::FutsuchoshuReason}, {190, &S::NoTaxMemo1},      {191, &S::NoTaxMemo2},
      {192, &S::KojinNo_GUID},     {193, &S::KojinNo_Reason}};
  // Each stored as the other value than its default.
  const std::vector<TBoolCase> BoolCases = {
      {2, &S::TeishutuDiv, true},       {21, &S::CalcDiv, false},
      {23, &S::IsOldAutoDiv, true},     {25, &S::IsStudent, true},
      {27, &S::MiseinenDiv, true},      {28, &S::IsAccident, true},
      {30, &S::IsForeigner, true},      {64, &S::SpHaiguDecDiv, false},
      {77, &S::AosenDiv, true},         {78, &S::SummaryDiv, false},
      {125, &S::NenState, true},        {126, &S::HokkaidoNenchoDiv, true},
      {127, &S::HokkaidoAccount, true}, {128, &S::HokkaidoOfficer, true},
      {129, &S::HokkaidoOver, true},    {143, &S::GetKyuho_TeishutuDiv, true}};
  const std::vector<TCodeCase> CodeCases = {
      {5, Ord<TStaffDiv, &S::DutyDiv>, u"3", sdShain},
      {9, Ord<TSex, &S::Sex>, u"2", scFemale},
      {11, Ord<TKoyomi, &S::KoyomiBirthDay>, u"2", kmSeireki},
      {18, Ord<TTaxTableDiv, &S::TaxTableDiv>, u"2", tdOtsu},
      {19, Ord<TBioDiv, &S::BioDiv>, u"3", bdPrnAO},
      {20, Ord<TBastDiv, &S::BastDiv>, u"2", bsdNo},
      {22, Ord<THandicapDiv, &S::HandicapDiv>, u"9", hcdNone},
      {24, Ord<TKafuDiv, &S::KafuDiv>, u"1", kdTrue},
      {32, Ord<TRetireDiv, &S::RetireDiv>, u"1", rtNormal},
      {33, Ord<TInpDiv, &S::FuyoMeisaiDiv>, u"2", indDirect},
      {34, Ord<THaiguDecDiv, &S::HaiguDecDiv>, u"3", hddOldDec},
      {47, Ord<TKojoInpDiv, &S::SeihoInpDiv>, u"2", kodManu},
      {54, Ord<TKojoInpDiv, &S::DamageInsInpDiv>, u"2", kodManu},
      {76, Ord<TJuminzeiDiv, &S::JuminzeiDiv>, u"2", jdNormal},
      {123, Ord<TTransmitDiv, &S::MonTransmitDiv>, u"1", tmdFinTran},
      {124, Ord<TTransmitDiv, &S::NenTransmitDiv>, u"2", tmdIniTran},
      {132, Ord<TPrnDiv, &S::PrnBoDiv>, u"2", prdPrn},
      {133, Ord<TPrnDiv, &S::PrnGensenDiv>, u"3", prdNeedPrn},
      {139, Ord<TBettoRendoDiv, &S::BettoRendoDiv>, u"3", brdNextBetto},
      {179, Ord<TeTaxShinkokuDiv, &S::eTaxShinkokuDiv>, u"c", etsSame},
      {180, Ord<TeLTaxShinkokuDiv, &S::eLTaxShinkokuDiv>, u"2", elsTeisei},
      {182, Ord<TFirstSendMargeDiv, &S::FirstSendMargeDiv>, u"3", fsmNeedUpdate}};
  // The positions without a property: the two amounts never written back and the sort mark.
  const std::vector<std::pair<Integer, TFieldValue>> Unread = {
      {110, Currency::FromRaw(1105000)}, {111, Currency::FromRaw(1115000)}, {141, Text(u"1")}};

  // The slip's ID is position 0, so IntAt(0) has to equal RowId for RowOf(RowId) to find the row.
  // Every other integer column holds this base plus its position, such as 100035 at position 35.
  static constexpr Integer RowId = 100000;
  static Integer IntAt(Integer pos) { return RowId + pos; }
  // The position with a fraction: position 48 gives 482500 raw, which is 48.25. A lost fraction or
  // a neighbouring column would show.
  static Currency CurrAt(Integer pos) { return Currency::FromRaw(pos * 10000 + 2500); }
  // The position is added as days, so position 12 holds 13 January 2000.
  static TDateTime DayAt(Integer pos) { return EncodeDate(2000, 1, 1) + pos; }
  static String TextAt(Integer pos) {
    // The name with a full-width space and the summary with a line break check that such
    // characters pass through unchanged.
    if (pos == 8) return u"山田　太郎";
    if (pos == 79) return u"一行目\r\n二行目";
    return u"T" + IntToStr(pos);
  }

  // A value for every position, each told apart from the others and from its default.
  std::map<Integer, TFieldValue> StoredValues() const {
    std::map<Integer, TFieldValue> values;
    for (const TNumCase& c : IntCases) values[c.Pos] = Int64{IntAt(c.Pos)};
    for (const TNumCase& c : CurrCases) values[c.Pos] = CurrAt(c.Pos);
    for (const TDateCase& c : DateCases) values[c.Pos] = TDateTimeValue{DayAt(c.Pos)};
    for (const TTextCase& c : TextCases) values[c.Pos] = TextAt(c.Pos);
    for (const TBoolCase& c : BoolCases) {
      // Flags are stored as 1 for true and 9 for false. Position 125 is written apart; its cleared
      // code elsewhere in these tests is 0.
      values[c.Pos] = c.Pos == 125 ? Text(u"1") : Text(c.Stored ? u"1" : u"9");
    }
    for (const TCodeCase& c : CodeCases) values[c.Pos] = String(c.Code);
    for (const auto& [pos, value] : Unread) values[pos] = value;
    return values;
  }

  void InsertEveryColumn() {
    const std::map<Integer, TFieldValue> values = StoredValues();
    const Integer columns = SaGensenColumns().Count();
    // Checked in both directions: each column needs a value, and the equal sizes below mean that
    // no case points past the last column.
    for (Integer pos = 0; pos < columns; ++pos) {
      ASSERT_TRUE(values.contains(pos)) << "a case above for column " << StringToUtf8(SaGensenColumns()[pos].Name)
                                        << " at position " << pos;
    }
    ASSERT_EQ(static_cast<Integer>(values.size()), columns) << "no case above past the column table's last column";
    const auto module = Module();
    const auto query = module->CreateTmpQuery();
    query->Open(u"select * from SAGENSEN");
    ASSERT_EQ(query->FieldCount(), columns) << "the table of tests/fixtures/Y40DATA.sql as the column table";
    query->Append();
    for (const auto& [pos, value] : values) query->Fields(pos).SetValue(value);
    query->Post();
    // The department and the town get the codes that columns 3 and 16 of the slip hold, so the
    // view can join both names.
    InsertBuka(IntAt(3), u"営業部");
    InsertTown(IntAt(16), u"千代田区");
  }

  void ExpectProperties(const TSaGensen& s) {
    for (const TNumCase& c : IntCases) EXPECT_EQ((s.*c.Get)().AsInteger(), IntAt(c.Pos)) << c.Pos;
    for (const TNumCase& c : CurrCases) {
      EXPECT_EQ((s.*c.Get)().AsCurrency(), CurrAt(c.Pos)) << c.Pos;
    }
    for (const TDateCase& c : DateCases) EXPECT_EQ((s.*c.Get)().DateTime(), DayAt(c.Pos)) << c.Pos;
    for (const TTextCase& c : TextCases) EXPECT_EQ((s.*c.Get)(), TextAt(c.Pos)) << c.Pos;
    for (const TBoolCase& c : BoolCases) EXPECT_EQ((s.*c.Get)(), c.Stored) << c.Pos;
    for (const TCodeCase& c : CodeCases) EXPECT_EQ(c.Get(s), c.Ordinal) << c.Pos;
  }
};

TEST_F(TSaGensenColumnsTest, EveryPositionReadsIntoItsPropertyAndIsWrittenBack) {
  // The years and settings under which the getters show the stored fields themselves.
  kanyo.SetMakeYear(Int(2004));
  kanyo.SetRendoNow(rdQv2);
  kanyo.SetKyuho_AllTeishutuDiv(false);
  InsertEveryColumn();
  const std::vector<TFieldValue> before = RowOf(RowId);

  TSaGensenDBCtrl ctrl(&kanyo, true);
  ASSERT_EQ(ctrl.Count(), 1);
  TSaGensen* read = ctrl.List(0);
  ExpectProperties(*read);
  EXPECT_EQ(read->BukaName(), u"営業部");
  EXPECT_EQ(read->TownName(), u"千代田区");
  EXPECT_EQ(read->WriteMode(), wmUpdate);
  EXPECT_FALSE(read->IsAlt());

  TSaGensen copy(&kanyo);
  copy.Assign(read);
  // One changed property is needed, because Write leaves an unaltered record alone. The postal
  // code is then the only difference that the test itself makes.
  copy.SetZip(u"100-0001");
  ctrl.Write(&copy);

  const std::vector<TFieldValue> after = RowOf(RowId);
  ASSERT_EQ(after.size(), before.size());
  for (Integer p = 0; p < SaGensenColumns().Count(); ++p) {
    // Four positions may differ: the save stamps 1, the test changed 10, and 110 and 111 end as
    // NULL. They are checked one by one below.
    if (p == 1 || p == 10 || p == 110 || p == 111) continue;
    EXPECT_EQ(after[p], before[p]) << p;
  }
  EXPECT_EQ(after[10], TFieldValue(String(u"100-0001")));
  EXPECT_EQ(after[1], TFieldValue(TDateTimeValue{Date()}));
  EXPECT_EQ(copy.LastUpDate().DateTime(), Date());
  EXPECT_TRUE(IsNullValue(after[110]));
  EXPECT_TRUE(IsNullValue(after[111]));
}

TEST_F(TSaGensenDBCtrlTest, NullsAndUnknownCodesReadTheDefaults) {
  InsertBuka(1, u"総務");
  // The department row and the transmission code 0 are what the default view needs to list the
  // slip. Of the rest, 5 is no code of CALCDIV, SEX is empty, and columns not named have no value.
  Insert(u"SAGENSEN", {{u"ID", Int64{1}},
                       {u"SA_BUKACD", Int64{1}},
                       {u"STAFFNO", Int64{1}},
                       {u"NENTRANSMITDIV", Text(u"0")},
                       {u"CALCDIV", Text(u"5")},
                       {u"SEX", Text(u"")},
                       {u"JUSHOTOWNCD", Int64{NoTownCd}}});
  TSaGensenDBCtrl ctrl(&kanyo, true);
  const TSaGensen* read = ctrl.List(0);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->CalcDiv());
  EXPECT_EQ(read->Sex(), scInit);
  EXPECT_EQ(read->KafuDiv(), kdNone);
  EXPECT_EQ(read->JuminzeiDiv(), jdSp);
  EXPECT_TRUE(read->SpHaiguDecDiv());
  EXPECT_EQ(read->Warning(), u"");
  EXPECT_TRUE(read->SaTotalPay().IsNull());
  EXPECT_TRUE(read->BirthDay().IsEmpty());
  // The marker and a NULL both read as no code; the name of no municipality is empty.
  EXPECT_TRUE(read->JushoTownCd().IsNull());
  EXPECT_TRUE(read->KyuhoTownCd().IsNull());
  EXPECT_EQ(read->TownName(), u"");
  EXPECT_EQ(read->BukaName(), u"総務");
}

// ---- The view: filters and orders.

class TSaGensenViewTest : public TSaGensenDBCtrlTest {
 protected:
  TSaGensenViewTest() {
    InsertBuka(1, u"総務");
    InsertBuka(2, u"営業");
    InsertTown(13101, u"千代田区");
    // The arguments are ID, department and staff number, mixed so that the orders differ. By
    // department and staff the listed slips are 3 (1,1), 2 (1,2), 9 (1,5), 1 (2,1) and 8 (2,3).
    InsertSlip(1, 2, 1, {{u"TEISHUTUDIV", Text(u"9")}});
    // Slip 2 holds the marker for no municipality while slip 1 has no value in that column. Both
    // mean no code, but they sort to opposite ends.
    InsertSlip(2, 1, 2, {{u"KYUHOTOWNCD", Int64{NoTownCd}}});
    InsertSlip(3, 1, 1, {{u"KYUHOTOWNCD", Int64{13101}}, {u"PRNGENSENDIV", Text(u"2")}});
    InsertSlip(4, 1, 3, {{u"NENTRANSMITDIV", Text(u"9")}});
    InsertSlip(5, 2, 2, {{u"NENTRANSMITDIV", Text(u"8")}});
    // No department row.
    InsertSlip(6, 3, 1);
    // A NULL state meets no comparison in SQL, so this slip is missing from the default view and
    // appears only when deleted slips are shown together with the others.
    InsertSlip(7, 1, 4, {{u"NENTRANSMITDIV", TFieldValue()}});
    // Retired in the year before the client's, and retired by death in the client's year.
    InsertSlip(8, 2, 3,
               {{u"KYUHOTOWNCD", Int64{13999}},
                {u"PRNBODIV", Text(u"2")},
                {u"RETIREDIV", Text(u"1")},
                {u"RETIREDAY", Day(2014, 6, 30)},
                {u"SORTRETIREDIV", Text(u"1")},
                {u"ETAXSHINKOKUDIV", Text(u"c")}});
    // The codes 13999 of slip 8 and 14000 of slip 9 lie on either side of the upper end of the
    // range 13000 to 13999 used below.
    InsertSlip(9, 1, 5,
               {{u"KYUHOTOWNCD", Int64{14000}},
                {u"RETIREDIV", Text(u"2")},
                {u"RETIREDAY", Day(2015, 3, 1)},
                {u"SORTRETIREDIV", Text(u"1")}});
  }
};

TEST_F(TSaGensenViewTest, DefaultViewJoinsDepartmentsLeavesOutDeletedAndOrdersByDepartment) {
  TSaGensenDBCtrl ctrl(&kanyo, true);
  // 4 and 5 are marked deleted, 6 has no department row, 7 has no transmission state.
  EXPECT_EQ(ListedIds(ctrl), (std::vector<Integer>{3, 2, 9, 1, 8}));
  EXPECT_EQ(ctrl.List(0)->BukaName(), u"総務");
  EXPECT_EQ(ctrl.List(0)->TownName(), u"千代田区");
  // Positions before the first and after the last row give null and no error.
  EXPECT_EQ(ctrl.List(-1), nullptr);
  EXPECT_EQ(ctrl.List(5), nullptr);
  // After a refresh the view is not counted again: the move itself finds where it ends.
  SaGensenTableCounter().Increment();
  EXPECT_EQ(ctrl.List(5), nullptr);
  SaGensenTableCounter().Increment();
  ASSERT_NE(ctrl.List(4), nullptr);
  EXPECT_EQ(ctrl.List(4)->Id().AsInteger(), 8);
}

// Set brings one filter or order to a new controller, and Ids are the slips it then shows, in
// order.
struct TViewCase {
  const char* Name;
  std::function<void(TSaGensenDBCtrl&)> Set;
  std::vector<Integer> Ids;
};

// Every filter and order of the view, with the rows each shows.
std::vector<TViewCase> ViewCases() {
  // Some results explained: in municipality order slip 1 comes first with its NULL and slip 2 last
  // with the marker. The filing order puts slip 1 last for its TEISHUTUDIV of 9. Leaving out those
  // retired before the year drops slip 8 (2014) but keeps slip 9 (March 2015). An e-filing state
  // that never takes part filters nothing.
  return {
      {"report municipality range drops NULL and marker",
       [](TSaGensenDBCtrl& c) { c.SetTargetTownCd({13000, 13999}); }, {3, 8}},
      {"deleted alone", [](TSaGensenDBCtrl& c) { c.SetDelDataDiv(dddOnlyDel); }, {4, 5}},
      {"deleted with the others", [](TSaGensenDBCtrl& c) { c.SetDelDataDiv(dddBoth); },
       {3, 2, 4, 7, 9, 1, 5, 8}},
      {"not printed slips", [](TSaGensenDBCtrl& c) { c.SetNotPrnGensen(true); }, {2, 9, 1, 8}},
      {"not printed reports", [](TSaGensenDBCtrl& c) { c.SetNotPrnBo(true); }, {3, 2, 9, 1}},
      {"without retired", [](TSaGensenDBCtrl& c) { c.SetIncludeRetire(false); }, {3, 2, 1}},
      {"without retired before the year",
       [](TSaGensenDBCtrl& c) { c.SetExcludePreRetire(true); }, {3, 2, 9, 1}},
      {"only retired", [](TSaGensenDBCtrl& c) { c.SetOnlyRetire(true); }, {9, 8}},
      {"only retired overrides the others",
       [](TSaGensenDBCtrl& c) {
         c.SetOnlyRetire(true);
         // Set after the other filter and contradicting it, yet both retired slips stay listed:
         // SetOnlyRetire wins whatever the order of the calls.
         c.SetIncludeRetire(false);
       },
       {9, 8}},
      {"department range", [](TSaGensenDBCtrl& c) { c.SetTargetSecCD({2, 2}); }, {1, 8}},
      {"staff range", [](TSaGensenDBCtrl& c) { c.SetTargetStfNo({2, 3}); }, {2, 8}},
      {"e-filing states", [](TSaGensenDBCtrl& c) { c.SetTargetETaxDiv({etsSame}); }, {8}},
      {"e-filing states that never take part",
       [](TSaGensenDBCtrl& c) { c.SetTargetETaxDiv({etsNeedCalc}); }, {3, 2, 9, 1, 8}},
      {"staff order", [](TSaGensenDBCtrl& c) { c.SetSortOrder(soStfSec); }, {3, 1, 2, 8, 9}},
      {"input order", [](TSaGensenDBCtrl& c) { c.SetSortOrder(soInp); }, {1, 2, 3, 8, 9}},
      {"municipality order", [](TSaGensenDBCtrl& c) { c.SetSortOrder(soTownSecStf); },
       {1, 3, 8, 9, 2}},
      {"filing order", [](TSaGensenDBCtrl& c) { c.SetSortOrder(soTeiSecStf); },
       {3, 2, 9, 8, 1}},
      {"retired last", [](TSaGensenDBCtrl& c) { c.SetIsSortRetire(true); }, {3, 2, 1, 9, 8}},
  };
}

TEST_F(TSaGensenViewTest, FiltersAndOrders) {
  const std::vector<TViewCase> cases = ViewCases();
  for (const TViewCase& c : cases) {
    // A controller for each case, so that filters do not add up.
    TSaGensenDBCtrl ctrl(&kanyo, true);
    c.Set(ctrl);
    EXPECT_EQ(ListedIds(ctrl), c.Ids) << c.Name;
  }
}

TEST_F(TSaGensenViewTest, InputOrderPutsRetiredSlipsLastWhenAsked) {
  // A slip entered after the retired ones.
  InsertSlip(10, 1, 6);
  // Slip 10 has the highest ID but is not marked retired, so it moves ahead of 8 and 9 as soon as
  // the retired go last.
  const std::vector<std::pair<bool, std::vector<Integer>>> cases = {
      {false, {1, 2, 3, 8, 9, 10}}, {true, {1, 2, 3, 10, 8, 9}}};
  for (const auto& [retiredLast, ids] : cases) {
    TSaGensenDBCtrl ctrl(&kanyo, true);
    ctrl.SetSortOrder(soInp);
    ctrl.SetIsSortRetire(retiredLast);
    EXPECT_EQ(ListedIds(ctrl), ids) << "retired last: " << retiredLast;
  }
}

// Reached by record number through its key, the view shows at every position the row that a
// whole fetch of its text shows there.
TEST_F(TSaGensenViewTest, EveryPositionByKeyIsThatOfAWholeFetch) {
  for (const TViewCase& c : ViewCases()) {
    TWholeFetchCtrl<TSaGensenDBCtrl> ctrl(&kanyo, true);
    c.Set(ctrl);
    const std::vector<Integer> whole = ctrl.WholeFetchKeys();
    EXPECT_EQ(ctrl.ListedKeys(), whole) << c.Name;
    // Every listed slip also has to be found by its ID under the same filter and order.
    for (Integer id : whole) EXPECT_EQ(ctrl.IdFind(id)->Id().AsInteger(), id) << c.Name;
  }
}

TEST_F(TSaGensenViewTest, AnotherControllersFilterChangeRecountsTheView) {
  TSaGensenDBCtrl reader(&kanyo, true);
  TSaGensenDBCtrl other(&kanyo, true);
  EXPECT_EQ(reader.Count(), 5);
  InsertSlip(10, 1, 6);
  const Integer counter = SaGensenTableCounter().Value();
  other.SetSortOrder(soSecStf);  // unchanged: nothing moves
  EXPECT_EQ(SaGensenTableCounter().Value(), counter);
  // The inserted slip went past the controllers and did not move the counter, so the reader still
  // trusts its count of 5.
  EXPECT_EQ(reader.Count(), 5);
  // A real change of a filter moves the shared counter. The reader then counts anew under its own
  // filters, which are still wide open, and finds the sixth slip.
  other.SetTargetStfNo({1, 2});
  EXPECT_EQ(SaGensenTableCounter().Value(), counter + 1);
  EXPECT_EQ(reader.Count(), 6);
}

TEST_F(TSaGensenDBCtrlTest, EmptyTable) {
  TSaGensenDBCtrl ctrl(&kanyo, true);
  EXPECT_EQ(ctrl.MaxId(), 0);
  EXPECT_EQ(ctrl.Count(), 0);
  EXPECT_EQ(ctrl.List(0), nullptr);
  EXPECT_EQ(ctrl.IdFind(1), nullptr);
}

TEST_F(TSaGensenDBCtrlTest, CreateWithoutDatabasePathFails) {
  TKanyo none;
  EXPECT_THROW(TSaGensenDBCtrl(&none, true), EDatabaseError);
}

// ---- Finding.

TEST_F(TSaGensenViewTest, FindsRowsOutsideTheViewThemselves) {
  TSaGensenDBCtrl ctrl(&kanyo, true);
  // Makes slip 3 the current row first, so that a search which fell back on the current row would
  // be noticed.
  ASSERT_EQ(ctrl.List(0)->Id().AsInteger(), 3);
  EXPECT_TRUE(ctrl.IsIdExist(6));
  EXPECT_FALSE(ctrl.IsIdExist(99));
  EXPECT_EQ(ctrl.IdFind(99), nullptr);

  // Not the view's current row under the asked id, but the row itself.
  const TSaGensen* deleted = ctrl.IdFind(4);
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted->Id().AsInteger(), 4);
  EXPECT_EQ(deleted->StaffNo().AsInteger(), 3);
  EXPECT_EQ(deleted->NenTransmitDiv(), tmdDelete);
  EXPECT_EQ(deleted->BukaName(), u"総務");

  // Department 3 has no row in BUKA: the slip is found all the same, with an empty department
  // name.
  const TSaGensen* homeless = ctrl.NoFind(3, 1);
  ASSERT_NE(homeless, nullptr);
  EXPECT_EQ(homeless->Id().AsInteger(), 6);
  EXPECT_EQ(homeless->BukaName(), u"");

  // The staff number 3 of department 1 belongs to slip 4, which is marked deleted. Such a number
  // still counts as existing.
  EXPECT_TRUE(ctrl.IsNoExist(1, 3));
  EXPECT_FALSE(ctrl.IsNoExist(2, 9));
  EXPECT_EQ(ctrl.NoFind(2, 9), nullptr);
  const TSaGensen* listed = ctrl.NoFind(1, 1);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->Id().AsInteger(), 3);
  EXPECT_EQ(listed->TownName(), u"千代田区");
}

TEST_F(TSaGensenViewTest, FindOutsideTheViewNamesItsMunicipality) {
  // No slip of the view uses this town, so its name can only come from a lookup for the slip that
  // was found.
  InsertTown(13102, u"中央区");
  InsertSlip(11, 1, 7, {{u"NENTRANSMITDIV", Text(u"9")}, {u"KYUHOTOWNCD", Int64{13102}}});
  TSaGensenDBCtrl ctrl(&kanyo, true);
  const TSaGensen* read = ctrl.IdFind(11);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Id().AsInteger(), 11);
  EXPECT_EQ(read->TownName(), u"中央区");
  EXPECT_EQ(read->BukaName(), u"総務");
}

TEST_F(TSaGensenViewTest, DepartmentAndStaffNumberInUse) {
  TSaGensenDBCtrl ctrl(&kanyo, true);
  ctrl.SetIncludeRetire(false);
  ctrl.SetTargetStfNo({1, 1});
  // The retirement filters and ranges are widened for good.
  EXPECT_TRUE(ctrl.IsBukaCdExist(2));
  EXPECT_TRUE(ctrl.IncludeRetire());
  // The upper end of a range without limit is the largest 32-bit integer.
  EXPECT_EQ(ctrl.TargetStfNo().EdRange, 2147483647);
  EXPECT_FALSE(ctrl.IsBukaCdExist(3));

  // Staff number 5 is on the listed slip 9, so it may not be given again. Number 77 is on no slip
  // at all.
  EXPECT_FALSE(ctrl.CanWrite(5));
  // Staff 4 only on a slip that the view leaves out.
  EXPECT_TRUE(ctrl.CanWrite(4));
  EXPECT_TRUE(ctrl.CanWrite(77));
}

// ---- Writing.

TEST_F(TSaGensenViewTest, RepairWalkWritesChangedCopiesAndVisitsEveryRowOnce) {
  const std::vector<TFieldValue> untouched = RowOf(3);
  const std::vector<TFieldValue> mostlyNull = RowOf(1);
  const Integer counterBefore = SaGensenTableCounter().Value();
  TSaGensenDBCtrl ctrl(&kanyo, true);
  const Integer count = ctrl.Count();
  std::vector<Integer> visited;
  Integer written = 0;
  for (Integer i = 0; i < count; ++i) {
    // The walk goes on by position although Write reopens the queries in between. This works
    // because the new codes and the save date are no part of the default order, so each position
    // still leads to the same slip.
    TSaGensen* listed = ctrl.List(i);
    ASSERT_NE(listed, nullptr);
    TSaGensen copy(&kanyo);
    // The copy keeps its values while the controller moves on, and its ID is noted before anything
    // is written.
    copy.Assign(listed);
    visited.push_back(copy.Id().AsInteger());
    if (!copy.JushoTownCd().IsNull() || !copy.KyuhoTownCd().IsNull()) continue;
    TQvNum jusho = Int(13101);
    TQvNum kyuho = Int(13101);
    copy.SetJushoTownCd(jusho);
    copy.SetKyuhoTownCd(kyuho);
    ctrl.Write(&copy);
    ++written;
    EXPECT_EQ(copy.WriteMode(), wmUpdate);
    EXPECT_FALSE(copy.IsAlt());
  }
  EXPECT_EQ(visited, (std::vector<Integer>{3, 2, 9, 1, 8}));
  // 2 holds the marker, 1 a NULL: both have no code.
  EXPECT_EQ(written, 2);
  // Each slip really written moves the counter by one.
  EXPECT_EQ(SaGensenTableCounter().Value(), counterBefore + 2);
  EXPECT_EQ(ListedIds(ctrl), visited);

  for (Integer id : {1, 2}) {
    const std::vector<TFieldValue> row = RowOf(id);
    EXPECT_EQ(row[15], TFieldValue(Int64{13101})) << id;
    EXPECT_EQ(row[16], TFieldValue(Int64{13101})) << id;
    EXPECT_EQ(row[1], TFieldValue(TDateTimeValue{Date()})) << id;
  }
  EXPECT_EQ(RowOf(3), untouched);
  // Slip 9 already has a code and was skipped, so it has no save date.
  EXPECT_EQ(RowOf(9)[1], TFieldValue());
  // Besides the codes and the date of the save, only NULLs changed: each into what the record
  // read it as.
  const std::vector<TFieldValue> repaired = RowOf(1);
  ASSERT_EQ(repaired.size(), mostlyNull.size());
  for (std::size_t p = 0; p < repaired.size(); ++p) {
    if (p == 1 || p == 15 || p == 16 || IsNullValue(mostlyNull[p])) continue;
    EXPECT_EQ(repaired[p], mostlyNull[p]) << "column " << p;
  }
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
}

// What the suite's own statements select by: a slip's NULL codes, flags and texts are written as
// what the record reads them as.
TEST_F(TSaGensenViewTest, AWriteStoresEveryColumnAsTheRecordHoldsIt) {
  // Run before the controller is made, so that it reads these NULLs.
  fixtures::ExecSql(db.Path(), u"update SAGENSEN set TEISHUTUDIV = null, DUTYDIV = null, BIODIV = null, "
                               u"CALCDIV = null, EXECUTIVE = null, PRNGENSENDIV = null, "
                               u"ETAXSHINKOKUDIV = null where ID = 1");
  TSaGensenDBCtrl ctrl(&kanyo, true);
  TSaGensen copy(&kanyo);
  copy.Assign(ctrl.IdFind(1));
  TQvNum town = Int(13101);
  // One changed code is enough to make the record count as altered. The write then also fills the
  // NULLs with what the record holds: TEISHUTUDIV read as false becomes 9, CALCDIV read as true
  // becomes 1.
  copy.SetJushoTownCd(town);
  ctrl.Write(&copy);

  const std::pair<const char16_t*, TFieldValue> expected[] = {
      {u"TEISHUTUDIV", Text(u"9")},
      {u"DUTYDIV", String(StorageCodeOf(sdInit))},
      {u"BIODIV", String(StorageCodeOf(bdInit))},
      {u"CALCDIV", Text(u"1")},
      {u"EXECUTIVE", Text(u"")},
      {u"PRNGENSENDIV", String(StorageCodeOf(prdNotPrn))},
      {u"ETAXSHINKOKUDIV", Text(u"a")}};
  for (const auto& [column, value] : expected) EXPECT_EQ(ValueOf(1, column), value) << StringToUtf8(column);
}

// Another connection sets TEISHUTUDIV after a controller opened its queries; a second controller
// reads the slip as it is now and the user sets the flag back.
TEST_F(TSaGensenViewTest, AChangeThroughTheRecordIsStoredWhereTheEditQueryShowsItsValue) {
  TSaGensenDBCtrl writer(&kanyo, false);
  // Brings the row with its old 9 into the writer's edit query before the other connection changes
  // it.
  ASSERT_NE(writer.IdFind(1), nullptr);
  fixtures::ExecSql(db.Path(), u"update SAGENSEN set TEISHUTUDIV = '1' where ID = 1");
  TSaGensenDBCtrl reader(&kanyo, false);
  TSaGensen copy(&kanyo);
  copy.Assign(reader.IdFind(1));
  ASSERT_TRUE(copy.TeishutuDiv());
  copy.SetTeishutuDiv(false);
  // The writer's edit query still shows 9, the same value that the record now brings. Leaving out
  // the column because the two agree would keep the 1 in the table, so the record's own change has
  // to decide.
  writer.Write(&copy);
  EXPECT_EQ(ValueOf(1, u"TEISHUTUDIV"), Text(u"9"));
}

TEST_F(TSaGensenViewTest, AColumnAnotherConnectionChangedAndTheRecordDidNotStaysAsTheyWroteIt) {
  TSaGensenDBCtrl ctrl(&kanyo, true);
  TSaGensen copy(&kanyo);
  copy.Assign(ctrl.IdFind(1));
  // The copy was taken before this change and still holds the old value. Only columns that the
  // record changed may be written, or the 2 would be lost.
  fixtures::ExecSql(db.Path(), u"update SAGENSEN set PRNBODIV = '2' where ID = 1");
  TQvNum town = Int(13101);
  copy.SetJushoTownCd(town);
  ctrl.Write(&copy);
  EXPECT_EQ(ValueOf(1, u"PRNBODIV"), Text(u"2"));
  EXPECT_EQ(ValueOf(1, u"JUSHOTOWNCD"), TFieldValue(Int64{13101}));
}

// A controller made over another module's connection reads and writes on it: its write is part
// of that connection's transaction and goes with it.
TEST_F(TSaGensenViewTest, AControllerMadeOnAnotherModulesConnectionWritesInsideItsTransaction) {
  const auto database = Module();
  const std::vector<TFieldValue> before = RowOf(1);
  {
    // Nothing commits this transaction, so it is undone at the end of the block. The controller is
    // declared after it and is therefore destroyed before it.
    TTransactionScope transaction(database->ADCommonConnection());
    TSaGensenDBCtrl ctrl(&kanyo, true, *database);
    EXPECT_EQ(ctrl.MaxId(), 9);
    TSaGensen copy(&kanyo);
    copy.Assign(ctrl.IdFind(1));
    TQvNum code = Int(13101);
    copy.SetJushoTownCd(code);
    ctrl.Write(&copy);
    // The controller sees its own write inside the transaction, while RowOf reads over another
    // connection and still finds the old row.
    EXPECT_EQ(ctrl.IdFind(1)->JushoTownCd().AsInteger(), 13101);
    EXPECT_EQ(RowOf(1), before) << "not committed";
  }
  EXPECT_EQ(RowOf(1), before) << "rolled back with the transaction";
}

// A change made while a controller walks its view after a write of its own.
struct TWalkCase {
  const char* Name;
  // Applied to the walker and later to the controller with the whole fetch, so that both show the
  // same view.
  std::function<void(TSaGensenDBCtrl&)> Set;
  // The walker's write of its first row, and what another controller then changes.
  std::function<void(TSaGensen&)> Own;
  std::function<void(TSaGensenDBCtrl&, TKanyo*)> Other;
};

// Sets both municipality codes, which is also what the repair does for slips without a code.
void SetCodes(TSaGensen& Gensen, Integer Jusho, Integer Kyuho) {
  TQvNum jusho = Int(Jusho);
  TQvNum kyuho = Int(Kyuho);
  Gensen.SetJushoTownCd(jusho);
  Gensen.SetKyuhoTownCd(kyuho);
}

std::vector<TWalkCase> WalkCases() {
  const auto codes = [](TSaGensen& g) { SetCodes(g, 13101, 13101); };
  const auto nothing = [](TSaGensenDBCtrl&, TKanyo*) {};
  const auto unfiltered = [](TSaGensenDBCtrl&) {};
  return {
      {"codes under the full municipality range", unfiltered, codes, nothing},
      {"a code that leaves a narrowed range", [](TSaGensenDBCtrl& c) { c.SetTargetTownCd({13000, 13999}); },
       [](TSaGensen& g) { SetCodes(g, 14000, 14000); }, nothing},
      {"codes ordered by municipality", [](TSaGensenDBCtrl& c) { c.SetSortOrder(soTownSecStf); }, codes,
       nothing},
      {"a staff number that moves the row", unfiltered, [](TSaGensen& g) { g.SetStaffNo(Int(9)); }, nothing},
      {"another controller moves a row", unfiltered, codes,
       [](TSaGensenDBCtrl& other, TKanyo*) {
         // Slip 9 goes from staff number 5 to 0 and so from the third place to the front, ahead of
         // rows that the walker has passed already.
         TSaGensen* moved = other.IdFind(9);
         moved->SetStaffNo(Int(0));
         other.Write(moved);
       }},
      {"another controller deletes a row", unfiltered, codes,
       [](TSaGensenDBCtrl& other, TKanyo*) { other.Delete(other.IdFind(2)); }},
      {"another controller adds a row", unfiltered, codes,
       [](TSaGensenDBCtrl& other, TKanyo* kanyo) {
         TSaGensen added(kanyo);
         // Department 1 with staff number 3 puts the new slip between 2 and 9, in the middle of
         // the view.
         added.SetBukaCd(Int(1));
         added.SetStaffNo(Int(3));
         other.Write(&added);
       }},
      {"deleted rows removed by a statement that moves no counter",
       [](TSaGensenDBCtrl& c) { c.SetDelDataDiv(dddBoth); }, codes,
       [](TSaGensenDBCtrl& other, TKanyo*) { other.DeleteDelStf(); }},
  };
}

// A failing case is reported by its name, not by its bytes.
void PrintTo(const TWalkCase& c, std::ostream* out) { *out << c.Name; }

// The case's name as a test name: its words run together, each capitalised.
std::string TestNameOf(const char* text) {
  // For example, "a staff number that moves the row" becomes AStaffNumberThatMovesTheRow.
  // GoogleTest takes only letters, digits and underscores in such a name, and no two cases may
  // give the same one.
  std::string name;
  bool wordStart = true;
  for (const char* p = text; *p != '\0'; ++p) {
    // The cast is needed because isalnum and toupper are undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(*p))) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
    wordStart = false;
  }
  return name;
}

class TSaGensenWalkTest : public TSaGensenViewTest, public ::testing::WithParamInterface<TWalkCase> {};

// Each position that the walker reads after the changes holds the row that a whole fetch of
// its view shows there now.
TEST_P(TSaGensenWalkTest, AWalkAfterAWriteShowsTheViewAsItIsNow) {
  const TWalkCase& c = GetParam();
  TSaGensenDBCtrl walker(&kanyo, true);
  c.Set(walker);
  // With a single row the walk would have nothing left to show after the first write.
  ASSERT_GT(walker.Count(), 1);
  TSaGensen first(&kanyo);
  first.Assign(walker.List(0));
  c.Own(first);
  walker.Write(&first);
  // Made after the walker's write, so its change comes second, as from another user.
  TSaGensenDBCtrl other(&kanyo, true);
  c.Other(other, &kanyo);

  // Made only after all changes, so its fetch is the state that the walk has to match.
  TWholeFetchCtrl<TSaGensenDBCtrl> fresh(&kanyo, true);
  c.Set(fresh);
  std::vector<Integer> walked;
  // Walks until List gives null and not up to a count, because the changes may have made the view
  // longer or shorter.
  for (Integer i = 0; const TSaGensen* listed = walker.List(i); ++i) walked.push_back(listed->Id().AsInteger());
  EXPECT_EQ(walked, fresh.WholeFetchKeys());
}

INSTANTIATE_TEST_SUITE_P(Changes, TSaGensenWalkTest, ::testing::ValuesIn(WalkCases()),
                         [](const ::testing::TestParamInfo<TWalkCase>& info) {
                           return TestNameOf(info.param.Name);
                         });

// A slip controller that lets another connection write once its view is open, just before it
// reads the view's keys (the view's text is built for each).
class TWrittenBetweenDBCtrl : public TSaGensenDBCtrl {
 public:
  TWrittenBetweenDBCtrl(TKanyo* Kanyo, String Database, String Statement)
      : TSaGensenDBCtrl(Kanyo, true), FDatabase(std::move(Database)), FStatement(std::move(Statement)) {}

 protected:
  String BuildViewSql() override {
    // The count passes 2 only once, so the statement runs a single time, just before the text for
    // the keys is built. Calls during the base class's construction would not reach this override
    // and are not counted.
    if (++FBuilt == 2) fixtures::ExecSql(FDatabase, FStatement);
    return TSaGensenDBCtrl::BuildViewSql();
  }

 private:
  String FDatabase;
  String FStatement;
  Integer FBuilt = 0;
};

// The repair's loop visits each slip of the view once, and a slip deleted meanwhile is written
// as nothing, without an error.
TEST_F(TSaGensenViewTest, AWalkTakesTheViewsKeysInTheViewsOwnSnapshot) {
  // The first statement adds a slip that would stand at the front with staff number 0; the second
  // removes the slip that does stand there. The deletion has to come last, since slip 3 does not
  // return.
  for (const char16_t* statement :
       {u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO, NENTRANSMITDIV, PRNGENSENDIV, PRNBODIV,"
        u" TEISHUTUDIV, SORTRETIREDIV) values (100, 1, 0, '0', '1', '1', '1', '0')",
        u"delete from SAGENSEN where ID = 3"}) {
    SCOPED_TRACE(StringToUtf8(statement));
    // Takes away the slip that the first round added, so that the second round starts from the
    // same five.
    fixtures::ExecSql(db.Path(), u"delete from SAGENSEN where ID = 100");
    TWrittenBetweenDBCtrl ctrl(&kanyo, db.Path(), statement);
    const Integer count = ctrl.Count();
    std::vector<Integer> visited;
    for (Integer i = 0; i < count; ++i) {
      const TSaGensen* listed = ctrl.List(i);
      ASSERT_NE(listed, nullptr) << i;
      TSaGensen copy(&kanyo);
      copy.Assign(listed);
      visited.push_back(copy.Id().AsInteger());
      SetCodes(copy, 13101, 13101);
      // In the second round slip 3 is still visited although its row is gone. Its write must pass
      // without an error.
      EXPECT_NO_THROW(ctrl.Write(&copy)) << copy.Id().AsInteger();
    }
    // Neither the added nor the removed slip shows: count, keys and rows all belong to the state
    // in which the view was opened.
    EXPECT_EQ(visited, (std::vector<Integer>{3, 2, 9, 1, 8}));
  }
}

TEST_F(TSaGensenViewTest, OldStyleWriteReopensTheQueriesAndOtherStyleKeepsThem) {
  // The old style runs first and leaves the postal code 1 and slip 21 behind; the second round
  // starts from these and adds slip 20.
  for (const bool oldStyle : {true, false}) {
    TSaGensenDBCtrl ctrl(&kanyo, oldStyle);
    const Integer count = ctrl.Count();
    // Inserted past the controller, to show whether it counts again after its write.
    InsertSlip(20 + oldStyle, 1, 10 + oldStyle);
    TSaGensen* current = ctrl.List(0);
    current->SetZip(oldStyle ? u"1" : u"2");
    const Integer counter = SaGensenTableCounter().Value();
    // The controller's own current record.
    ctrl.Write(current);
    EXPECT_EQ(RowOf(3)[10], TFieldValue(String(oldStyle ? u"1" : u"2"))) << oldStyle;
    if (oldStyle) {
      // Counted anew, with the row added meanwhile and the written values.
      EXPECT_EQ(SaGensenTableCounter().Value(), counter + 1);
      EXPECT_EQ(ctrl.Count(), count + 1);
      EXPECT_EQ(ctrl.List(0)->Zip(), u"1");
    } else {
      // The view as it was opened.
      EXPECT_EQ(SaGensenTableCounter().Value(), counter);
      EXPECT_EQ(ctrl.Count(), count);
      // The 2 is in the table by now, but the open view still shows the 1 of the round before.
      EXPECT_EQ(ctrl.List(0)->Zip(), u"1");
    }
  }
}

TEST_F(TSaGensenViewTest, UpdatesWriteOnlyChangedRecordsOfExistingRows) {
  TSaGensenDBCtrl ctrl(&kanyo, true);
  TSaGensen copy(&kanyo);
  copy.Assign(ctrl.List(0));
  const Integer counter = SaGensenTableCounter().Value();
  // The copy is unaltered, so Write leaves the row alone: no counter moves and no save date is
  // stamped.
  ctrl.Write(&copy);
  EXPECT_EQ(SaGensenTableCounter().Value(), counter);
  EXPECT_TRUE(IsNullValue(RowOf(3)[1]));
  EXPECT_EQ(copy.WriteMode(), wmUpdate);

  // The row went meanwhile: nothing is written, nothing raised.
  TSaGensenDBCtrl(&kanyo, true).Delete(ctrl.IdFind(3));
  copy.SetZip(u"9");
  ctrl.Write(&copy);
  EXPECT_EQ(RowCount(u"select count(*) from SAGENSEN where ID = 3"), 0);
  // Writing to a row that is gone ends like a successful write: the changed mark is cleared, so
  // the caller cannot tell the difference from the record.
  EXPECT_FALSE(copy.IsAlt());

  TSaGensen updating(&kanyo);
  updating.Assign(ctrl.List(0));
  // The copy is in update mode but no longer says which row it means. This is refused with an
  // error, unlike an ID whose row is gone.
  updating.SetId(TQvNum());
  updating.SetZip(u"8");
  EXPECT_THROW(ctrl.Write(&updating), EDataInvalid);
}

TEST_F(TSaGensenDBCtrlTest, AppendTakesTheIdAboveTheClientsMark) {
  InsertBuka(1, u"総務");
  InsertSlip(12, 1, 1);
  // The mark is above the table's highest ID 12, so the new slip has to get 41 and not 13.
  kanyo.SetSaMaxId(Int(40));
  kanyo.SetSaGoukeiRendoDiv(lcDone);
  // Gives the client a known number of employees, so that forgetting it after the append can be
  // seen.
  kanyo.SetStaffCnt(3);
  TSaGensenDBCtrl ctrl(&kanyo, true);
  EXPECT_EQ(ctrl.MaxId(), 12);

  TSaGensen slip(&kanyo);
  slip.SetBukaCd(Int(1));
  slip.SetStaffNo(Int(2));
  slip.SetKanji(u"新人");
  ctrl.Write(&slip);
  EXPECT_EQ(slip.Id().AsInteger(), 41);
  EXPECT_EQ(kanyo.SaMaxId().AsInteger(), 41);
  EXPECT_EQ(slip.WriteMode(), wmUpdate);
  EXPECT_FALSE(kanyo.IsStaffCntKnown());
  EXPECT_EQ(kanyo.SaGoukeiRendoDiv(), lcNeedCalc);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
  EXPECT_EQ(ctrl.Count(), 2);
  EXPECT_EQ(ctrl.List(1)->Kanji(), u"新人");
  // A new record has both municipality codes unset: the marker is stored.
  EXPECT_EQ(RowOf(41)[16], TFieldValue(Int64{NoTownCd}));

  // A record that keeps its own id.
  TSaGensen kept(&kanyo);
  kept.Assign(&slip);
  TQvNum id = Int(7);
  kept.SetId(id);
  // The copy comes from a saved slip and would update. With this flag it is inserted as a row of
  // its own under ID 7, and the mark stays at 41 because 7 lies below it.
  kept.SetIsChgWMode(true);
  ctrl.Write(&kept);
  EXPECT_EQ(kanyo.SaMaxId().AsInteger(), 41);
  EXPECT_EQ(RowCount(u"select count(*) from SAGENSEN where ID = 7"), 1);
}

TEST_F(TSaGensenViewTest, RestoreMarksTheSlipUnchangedForEFiling) {
  TSaGensenDBCtrl ctrl(&kanyo, true);
  TSaGensen copy(&kanyo);
  copy.Assign(ctrl.IdFind(1));
  ctrl.Restore(&copy);
  const std::vector<TFieldValue> row = RowOf(1);
  // Position 179 is the e-filing kind and 182 the merge kind. The record is brought to the same
  // state as the row, so it is not left altered.
  EXPECT_EQ(row[179], TFieldValue(String(u"c")));
  EXPECT_EQ(row[182], TFieldValue(String(u"1")));
  EXPECT_EQ(copy.eTaxShinkokuDiv(), etsSame);
  EXPECT_FALSE(copy.IsAlt());
}

// ---- Deleting.

TEST_F(TSaGensenDBCtrlTest, DeleteRemovesTheSlipWithItsDependantsLoansAndInsurance) {
  InsertBuka(1, u"総務");
  InsertSlip(1, 1, 1);
  InsertSlip(2, 1, 2);
  // Both employees get the same set of rows, so that a deletion reaching too far would show on the
  // second.
  for (Integer owner : {1, 2}) {
    Insert(u"FUYO", {{u"FUYOID", Int64{owner * 10}}, {u"MEMID", Int64{owner}}});
    Insert(u"JYUTAKU", {{u"JYUTAKUID", Int64{owner * 10}}, {u"MEMID", Int64{owner}}});
    Insert(u"LIFEINS", {{u"ID", Int64{owner * 10}}, {u"MEMID", Int64{owner}}});
    Insert(u"PAYDATA", {{u"PAYDATAID", Int64{owner * 10}}, {u"MEMID", Int64{owner}}});
  }
  kanyo.SetStaffCnt(2);
  kanyo.SetUchiwakeRendoDiv(lcDone);
  TSaGensenDBCtrl ctrl(&kanyo, true);
  const Integer counter = SaGensenTableCounter().Value();
  // The controller's own current record.
  ctrl.Delete(ctrl.List(0));

  EXPECT_EQ(SaGensenTableCounter().Value(), counter + 1);
  EXPECT_EQ(ctrl.Count(), 1);
  EXPECT_EQ(ctrl.List(0)->Id().AsInteger(), 2);
  for (const String table : {u"FUYO", u"JYUTAKU", u"LIFEINS"}) {
    EXPECT_EQ(RowCount(u"select count(*) from " + table + u" where MEMID = 1"), 0);
    EXPECT_EQ(RowCount(u"select count(*) from " + table + u" where MEMID = 2"), 1);
  }
  // Delete leaves the payments in place. DelStf, tested further below, removes them too.
  EXPECT_EQ(RowCount(u"select count(*) from PAYDATA where MEMID = 1"), 1);
  EXPECT_FALSE(kanyo.IsStaffCntKnown());
  EXPECT_EQ(kanyo.UchiwakeRendoDiv(), lcNeedCalc);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);

  // A record whose row is gone, and one without an id.
  TSaGensen gone(&kanyo);
  // An ID whose row is already gone is passed over without moving the counter; a record without
  // any ID is an error, and null is ignored.
  gone.SetId(Int(1));
  ctrl.Delete(&gone);
  EXPECT_EQ(SaGensenTableCounter().Value(), counter + 1);
  TSaGensen noId(&kanyo);
  EXPECT_THROW(ctrl.Delete(&noId), EDataInvalid);
  ctrl.Delete(nullptr);
  EXPECT_EQ(ctrl.Count(), 1);
}

// ---- Older layouts of SAGENSEN.

TEST_F(TSaGensenDBCtrlTest, OlderLayoutsReadDefaultsAndNeverTheJoinedColumns) {
  // Before says where the table's layout ends, and Expect checks the properties whose columns are
  // then absent, or present as the last ones. By the insert below, FUTSUCHOSHU_REASON exists from
  // 12 on and NOTAXMEMO2 from 16 on.
  struct Case {
    int Before;
    std::function<void(const TSaGensen&)> Expect;
  };
  const std::vector<Case> cases = {
      {17, [](const TSaGensen& s) { EXPECT_TRUE(s.HikyojyuFuyoCnt().IsNull()); }},
      {16,
       [](const TSaGensen& s) {
         EXPECT_EQ(s.KojinNo_GUID(), u"");
         EXPECT_EQ(s.KojinNo_Reason(), u"");
         EXPECT_EQ(s.NoTaxMemo2(), u"T191");
       }},
      {12,
       [](const TSaGensen& s) {
         EXPECT_EQ(s.FirstSendMargeDiv(), fsmInit);
         EXPECT_TRUE(s.InpNewIppanIns().IsNull());
         EXPECT_EQ(s.FutsuchoshuReason(), u"T181");
       }},
      {10,
       [](const TSaGensen& s) {
         EXPECT_EQ(s.eTaxShinkokuDiv(), etsInit);
         EXPECT_EQ(s.eLTaxShinkokuDiv(), elsShinki);
       }},
      {1,
       [](const TSaGensen& s) {
         EXPECT_TRUE(s.InpSocialMutual().IsNull());
         EXPECT_EQ(s.MinasiWarning(), String(20, u'0'));
         EXPECT_TRUE(s.DecKokuminNenkin().IsNull());
         EXPECT_EQ(s.Warning(), u"T130");
       }},
  };
  for (const Case& c : cases) {
    // Each case changes the table itself and therefore needs a database and a client of its own.
    fixtures::TTestDatabase older;
    TKanyo client;
    client.SetDBPath(older.DataPath() + u"\\Trn");
    client.SetMakeYear(Int(2015));
    fixtures::MakeSaGensenBeforeGroup(older.Path(), c.Before);
    fixtures::ExecSql(older.Path(), u"insert into BUKA values (1, '総務')");
    fixtures::ExecSql(older.Path(), u"insert into TOWN values (13101, '千代田区')");
    // Columns are named only where the layout has them, and the same condition adds their value,
    // so both lists keep the same length. For 12 the reason is added but not the memo; for 17 both
    // are.
    fixtures::ExecSql(
        older.Path(),
        u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO, KYUHOTOWNCD, NENTRANSMITDIV, WARNING" +
        String(c.Before > 11 ? u", FUTSUCHOSHU_REASON" : u"") +
        String(c.Before > 15 ? u", NOTAXMEMO2" : u"") + u") values (1, 1, 5, 13101, '0', 'T130'" +
        String(c.Before > 11 ? u", 'T181'" : u"") + String(c.Before > 15 ? u", 'T191'" : u"") +
        u")");

    TSaGensenDBCtrl ctrl(&client, true);
    ASSERT_EQ(ctrl.Count(), 1) << c.Before;
    TSaGensen* read = ctrl.List(0);
    // In the view the joined names follow the slip's own columns. With fewer columns these names
    // stand where a later column would be, so reading by fixed position would take a department
    // name for a slip's value.
    EXPECT_EQ(read->StaffNo().AsInteger(), 5) << c.Before;
    EXPECT_EQ(read->KyuhoTownCd().AsInteger(), 13101) << c.Before;
    EXPECT_EQ(read->TownName(), u"千代田区") << c.Before;
    EXPECT_EQ(read->BukaName(), u"総務") << c.Before;
    c.Expect(*read);
    // Read from the edit query alike.
    const TSaGensen* found = ctrl.IdFind(1);
    EXPECT_EQ(found->StaffNo().AsInteger(), 5) << c.Before;
    c.Expect(*found);

    // Written back in the table's own layout.
    TSaGensen copy(&client);
    copy.Assign(found);
    copy.SetZip(u"1");
    ctrl.Write(&copy);
    EXPECT_FALSE(copy.IsAlt()) << c.Before;
    const TSaGensen* written = ctrl.IdFind(1);
    EXPECT_EQ(written->Zip(), u"1") << c.Before;
    EXPECT_EQ(written->KyuhoTownCd().AsInteger(), 13101) << c.Before;
    c.Expect(*written);
  }
}

// ---- Employees and bulk operations.

class TSaGensenBulkTest : public TSaGensenDBCtrlTest {
 protected:
  TSaGensenBulkTest() {
    InsertBuka(1, u"総務");
    InsertBuka(2, u"営業");
  }

  // A payment, a dependant, a housing loan and a life insurance of the employee.
  void InsertDependentRows(Integer owner) {
    Insert(u"FUYO", {{u"FUYOID", Int64{owner * 10}}, {u"MEMID", Int64{owner}}});
    Insert(u"JYUTAKU", {{u"JYUTAKUID", Int64{owner * 10}}, {u"MEMID", Int64{owner}}});
    Insert(u"LIFEINS", {{u"ID", Int64{owner * 10}}, {u"MEMID", Int64{owner}}});
    Insert(u"PAYDATA", {{u"PAYDATAID", Int64{owner * 10}},
                        {u"MEMID", Int64{owner}},
                        {u"TRANSMITDIV", Text(u"1")}});
  }
  // Counts over four tables, so an employee as inserted above has 4 rows and one removed with
  // everything has 0.
  Integer DependentRows(Integer owner) {
    Integer rows = 0;
    for (const String table : {u"FUYO", u"JYUTAKU", u"LIFEINS", u"PAYDATA"}) {
      rows += RowCount(u"select count(*) from " + table + u" where MEMID = " + IntToStr(owner));
    }
    return rows;
  }
  // Lets a loop insert the same IDs again for its next case. The departments stay, because the
  // view needs them.
  void ClearEmployees() {
    const auto module = Module();
    const auto query = module->CreateTmpQuery();
    for (const String table : {u"SAGENSEN", u"FUYO", u"JYUTAKU", u"LIFEINS", u"PAYDATA"}) {
      query->ExecSQL(u"delete from " + table);
    }
  }
  // The argument may be any SQL expression over the row. Joining columns with || gives NULL as
  // soon as one of them is NULL, hence the coalesce in some calls. The bracketed texts tell an
  // absent row and a NULL apart from an empty text.
  String Column(Integer id, const String& column) {
    const auto module = Module();
    const auto query = module->CreateTmpQuery();
    query->Open(u"select " + column + u" from SAGENSEN where ID = " + IntToStr(id));
    if (query->IsEmpty()) return u"(no row)";
    return query->Fields(0).IsNull() ? u"(null)" : query->Fields(0).AsString();
  }
};

TEST_F(TSaGensenBulkTest, DelStfDeletesOrMarksTheEmployeeAndTakesHisRowsAlong) {
  struct Case {
    const char16_t* transmitted;
    const char16_t* after;
  };
  // A slip never transmitted is deleted outright, while one with state 1 or 2 stays and is marked
  // 9.
  for (const Case& c : {Case{u"0", u"(no row)"}, Case{u"1", u"9"}, Case{u"2", u"9"}}) {
    SCOPED_TRACE(static_cast<char>(c.transmitted[0]));
    ClearEmployees();
    InsertSlip(1, 1, 1, {{u"NENTRANSMITDIV", Text(c.transmitted)}});
    InsertSlip(2, 1, 2);
    InsertDependentRows(1);
    InsertDependentRows(2);
    kanyo.SetStaffCnt(2);
    kanyo.SetUchiwakeRendoDiv(lcDone);
    TSaGensenDBCtrl ctrl(&kanyo, true);
    TSaGensen employee(&kanyo);
    // Only the ID is set, so the choice between deleting and marking has to come from the stored
    // row and not from the record.
    employee.SetId(Int(1));
    ctrl.DelStf(&employee);

    EXPECT_EQ(Column(1, u"NENTRANSMITDIV"), c.after);
    // The dependent rows, payments included, go in both cases, even when the slip itself stays.
    EXPECT_EQ(DependentRows(1), 0);
    EXPECT_EQ(DependentRows(2), 4);
    EXPECT_EQ(Column(2, u"NENTRANSMITDIV"), u"0");
    EXPECT_FALSE(kanyo.IsStaffCntKnown());
    EXPECT_EQ(kanyo.UchiwakeRendoDiv(), lcNeedCalc);
    EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
    EXPECT_EQ(ListedIds(ctrl), (std::vector<Integer>{2}));
  }
}

TEST_F(TSaGensenBulkTest, DelStfOfAnAbsentRowChangesNothing) {
  InsertSlip(1, 1, 1);
  InsertDependentRows(1);
  TSaGensenDBCtrl ctrl(&kanyo, true);
  TSaGensen gone(&kanyo);
  gone.SetId(Int(5));
  const Integer counter = SaGensenTableCounter().Value();
  ctrl.DelStf(&gone);
  // Null is ignored just as an ID without a row is.
  ctrl.DelStf(nullptr);
  EXPECT_EQ(SaGensenTableCounter().Value(), counter);
  EXPECT_EQ(DependentRows(1), 4);
}

TEST_F(TSaGensenBulkTest, DeleteDelStfRemovesTheMarkedRowsAndKeepsTheQueriesAsTheyAre) {
  InsertSlip(1, 1, 1, {{u"NENTRANSMITDIV", Text(u"9")}});
  InsertSlip(2, 1, 2, {{u"NENTRANSMITDIV", Text(u"8")}});
  InsertSlip(3, 1, 3, {{u"NENTRANSMITDIV", Text(u"1")}});
  InsertSlip(4, 1, 4);
  TSaGensenDBCtrl ctrl(&kanyo, true);
  ctrl.SetDelDataDiv(dddBoth);
  ASSERT_EQ(ctrl.Count(), 4);
  const Integer counter = SaGensenTableCounter().Value();
  // Removes the slips with either deletion code, 8 and 9, and keeps states 0 and 1. The counter
  // does not move, so a caller who needs the new count has to cause the refresh itself.
  ctrl.DeleteDelStf();
  EXPECT_EQ(SaGensenTableCounter().Value(), counter);
  EXPECT_EQ(RowCount(u"select count(*) from SAGENSEN"), 2);
  EXPECT_EQ(RowCount(u"select min(ID) from SAGENSEN"), 3);
  // The cached count is the one from before.
  EXPECT_EQ(ctrl.Count(), 4);
}

TEST_F(TSaGensenBulkTest, ChgBukaCdOfATransmittedEmployeeLeavesTheOldDepartmentsRowUnderANewId) {
  InsertSlip(1, 1, 7, {{u"NENTRANSMITDIV", Text(u"1")}});
  InsertSlip(2, 1, 8);
  Insert(u"PAYDATA", {{u"PAYDATAID", Int64{10}}, {u"MEMID", Int64{1}}, {u"TRANSMITDIV", Text(u"1")}});
  Insert(u"PAYDATA", {{u"PAYDATAID", Int64{11}}, {u"MEMID", Int64{1}}, {u"TRANSMITDIV", Text(u"9")}});
  // The mark stands at the highest ID, so the extra row made below gets ID 3.
  kanyo.SetSaMaxId(Int(2));
  TSaGensenDBCtrl ctrl(&kanyo, true);
  TSaGensen value(&kanyo);
  value.Assign(ctrl.IdFind(1));
  value.SetBukaCd(Int(2));
  // Slip 1 keeps its ID, moves to department 2 and becomes untransmitted again. The new slip 3
  // stays in department 1 for the same staff number with state 8, which the default view hides.
  ctrl.ChgBukaCd(&value);

  EXPECT_EQ(value.NenTransmitDiv(), tmdInit);
  EXPECT_EQ(RowCount(u"select count(*) from SAGENSEN where STAFFNO = 7"), 2);
  EXPECT_EQ(Column(1, u"SA_BUKACD"), u"2");
  EXPECT_EQ(Column(1, u"NENTRANSMITDIV"), u"0");
  EXPECT_EQ(Column(3, u"SA_BUKACD"), u"1");
  EXPECT_EQ(Column(3, u"NENTRANSMITDIV"), u"8");
  EXPECT_EQ(Column(3, u"STAFFNO"), u"7");
  EXPECT_EQ(kanyo.SaMaxId().AsInteger(), 3);
  // The payment already transmitted goes back to 0, while the one marked 9 is left as it was.
  EXPECT_EQ(RowCount(u"select count(*) from PAYDATA where TRANSMITDIV = '0'"), 1);
  EXPECT_EQ(RowCount(u"select count(*) from PAYDATA where TRANSMITDIV = '9'"), 1);
  EXPECT_EQ(ctrl.IdFind(1)->BukaCd().AsInteger(), 2);
}

TEST_F(TSaGensenBulkTest, ChgBukaCdOfAnUntransmittedEmployeeOnlyMovesHim) {
  InsertSlip(1, 1, 7);
  Insert(u"PAYDATA", {{u"PAYDATAID", Int64{10}}, {u"MEMID", Int64{1}}, {u"TRANSMITDIV", Text(u"1")}});
  TSaGensenDBCtrl ctrl(&kanyo, true);
  // The controller's own current record as the argument.
  TSaGensen* value = ctrl.IdFind(1);
  value->SetBukaCd(Int(2));
  ctrl.ChgBukaCd(value);
  // The slip was never transmitted, so no second row stays behind for the old department. The
  // payments are reset all the same.
  EXPECT_EQ(RowCount(u"select count(*) from SAGENSEN"), 1);
  EXPECT_EQ(Column(1, u"SA_BUKACD"), u"2");
  EXPECT_EQ(RowCount(u"select count(*) from PAYDATA where TRANSMITDIV = '0'"), 1);
}

// The controller's own record as the argument stays valid and current, also when its row went
// meanwhile; freed memory is filled with a pattern, so a freed record would read otherwise.
TEST_F(TSaGensenBulkTest, ChgBukaCdKeepsTheControllersOwnRecordValid) {
  // In this style the child process starts the test program afresh. This matters because glibc
  // reads the tunables set on the next line only when a process starts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Switches off the per-thread cache of freed blocks and has freed memory overwritten, so a stale
  // record would not keep its old values by chance.
  setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=165", 1);
  // Runs only in a child process, which it always ends itself. Inserting slip 1 in both checks is
  // therefore no conflict, as each child has its own run of the test.
  const auto check = [&](bool deleted) {
    InsertSlip(1, 1, 7);
    TSaGensenDBCtrl ctrl(&kanyo, true);
    TSaGensen* value = ctrl.IdFind(1);
    value->SetBukaCd(Int(2));
    if (deleted) {
      TSaGensenDBCtrl other(&kanyo, true);
      other.Delete(other.IdFind(1));
    }
    ctrl.ChgBukaCd(value);
    // Read after ChgBukaCd has returned: the pointer must still lead to the record with its ID and
    // the new department, even when there was no row left to move.
    const bool valid = value->Id().AsInteger() == 1 && value->BukaCd().AsInteger() == 2;
    std::exit(valid ? 0 : 1);
  };
  EXPECT_EXIT(check(false), ::testing::ExitedWithCode(0), "") << "moved";
  EXPECT_EXIT(check(true), ::testing::ExitedWithCode(0), "") << "row deleted meanwhile";
  unsetenv("GLIBC_TUNABLES");
}

TEST_F(TSaGensenBulkTest, ChgBukaCdToTheSameDepartmentOrOfAnAbsentRowChangesNothing) {
  InsertSlip(1, 1, 7, {{u"NENTRANSMITDIV", Text(u"1")}});
  TSaGensenDBCtrl ctrl(&kanyo, true);
  const Integer counter = SaGensenTableCounter().Value();
  TSaGensen same(&kanyo);
  same.SetId(Int(1));
  same.SetBukaCd(Int(1));
  // The slip is transmitted, so a real move would have left a second row and reset the state.
  // Neither happens when the department is the same.
  ctrl.ChgBukaCd(&same);
  TSaGensen absent(&kanyo);
  absent.SetId(Int(9));
  absent.SetBukaCd(Int(2));
  ctrl.ChgBukaCd(&absent);
  EXPECT_EQ(SaGensenTableCounter().Value(), counter);
  EXPECT_EQ(RowCount(u"select count(*) from SAGENSEN"), 1);
  EXPECT_EQ(Column(1, u"NENTRANSMITDIV"), u"1");
}

TEST_F(TSaGensenBulkTest, SetStaffCntCountsEveryEmployeeWithTheFiltersWidened) {
  InsertSlip(1, 1, 1, {{u"NENSTATE", Text(u"1")}, {u"NENTRANSMITDIV", Text(u"1")},
                       {u"BASTDIV", Text(u"1")}});
  InsertSlip(2, 1, 2, {{u"NENSTATE", Text(u"1")}, {u"BASTDIV", Text(u"1")}});
  InsertSlip(3, 2, 1, {{u"NENSTATE", Text(u"0")}, {u"BASTDIV", Text(u"1")},
                       {u"RETIREDIV", Text(u"1")}, {u"RETIREDAY", Day(2015, 3, 31)},
                       {u"SORTRETIREDIV", Text(u"1")}});
  TSaGensenDBCtrl ctrl(&kanyo, true);
  ctrl.SetIncludeRetire(false);
  ctrl.SetTargetSecCD({1, 1});
  // Starting from -1 would show any output that the call leaves unset.
  Integer toroku = -1, calc = -1, tran = -1, notTran = -1, bast = -1;
  // Widens the filters before counting, so slip 3 of department 2 is included. It has no
  // calculation and is retired, and it appears only in the total of 3; the other figures come from
  // slips 1 and 2.
  ctrl.SetStaffCnt(toroku, calc, tran, notTran, bast);
  EXPECT_EQ((std::vector<Integer>{toroku, calc, tran, notTran, bast}),
            (std::vector<Integer>{3, 2, 1, 1, 2}));
  EXPECT_TRUE(ctrl.IncludeRetire());
  EXPECT_EQ(ctrl.TargetSecCD(), FullRange);
}

TEST_F(TSaGensenBulkTest, CntFuyoAllRecountsAndWritesEverySlip) {
  InsertSlip(1, 1, 1, {{u"FUYOMEISAIDIV", Text(u"2")}, {u"CHILDHOODCNT", Int64{3}}});
  InsertSlip(2, 2, 1, {{u"FUYOMEISAIDIV", Text(u"2")}, {u"CHILDHOODCNT", Int64{2}}});
  TSaGensenDBCtrl ctrl(&kanyo, true);
  ctrl.SetTargetSecCD({1, 1});
  // There are no dependant rows, so the entered counts of 3 and 2 both become 0. Slip 2 lies
  // outside the department range set above and is reached because the range is widened first.
  ctrl.CntFuyoAll();
  EXPECT_EQ(Column(1, u"CHILDHOODCNT"), u"0");
  EXPECT_EQ(Column(2, u"CHILDHOODCNT"), u"0");
  EXPECT_EQ(ctrl.TargetSecCD(), FullRange);
}

TEST_F(TSaGensenBulkTest, ColumnStatementsSetEveryRowAndMoveOnlyTheCountersTheyName) {
  // The column is an expression passed to Column, and after holds its expected text for slips 1 to
  // 3. The last two members say how far the shared counter moves and whether the client is marked
  // as changed.
  struct Case {
    const char* name;
    std::function<void(TSaGensenDBCtrl&)> run;
    String column;
    std::vector<String> after;  // rows 1, 2, 3
    Integer counterMoves;
    bool marksClient;
  };
  // SetAllFinTran marks only the calculated slips 1 and 3; slip 2 keeps 00. Switching to jdSp
  // clears the reason for ordinary collection, while jdNormal keeps the R where there was one.
  const std::vector<Case> cases = {
      {"SetAllFinTran", [](TSaGensenDBCtrl& c) { c.SetAllFinTran(); }, u"NENTRANSMITDIV || MONTRANSMITDIV",
       {u"11", u"00", u"11"}, 1, false},
      {"ClrNenState", [](TSaGensenDBCtrl& c) { c.ClrNenState(); }, u"NENSTATE", {u"0", u"0", u"0"}, 0,
       false},
      {"UpdateAllJuminzeiDiv jdSp", [](TSaGensenDBCtrl& c) { c.UpdateAllJuminzeiDiv(jdSp); },
       u"JUMINZEIDIV || coalesce(FUTSUCHOSHU_REASON, '-')", {u"1-", u"1-", u"1-"}, 0, true},
      {"UpdateAllJuminzeiDiv jdNormal", [](TSaGensenDBCtrl& c) { c.UpdateAllJuminzeiDiv(jdNormal); },
       u"JUMINZEIDIV || coalesce(FUTSUCHOSHU_REASON, '-')", {u"2R", u"2-", u"2R"}, 0, true},
      {"UpdateAllBastDiv", [](TSaGensenDBCtrl& c) { c.UpdateAllBastDiv(bsdNo); }, u"BASTDIV",
       {u"2", u"2", u"2"}, 0, false},
      {"UpdateAllBioDiv", [](TSaGensenDBCtrl& c) { c.UpdateAllBioDiv(bdPrnAO); }, u"BIODIV",
       {u"3", u"3", u"3"}, 0, false},
      {"ClearETAndFstDiv", [](TSaGensenDBCtrl& c) { c.ClearETAndFstDiv(); },
       u"ETAXSHINKOKUDIV || FIRSTSENDMARGEDIV", {u"a0", u"a0", u"a0"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEmployees();
    // Reset for each case, since a mark left by the one before would hide that a statement sets
    // none.
    kanyo.SetIsChangeSaGensen(lcDone);
    TColumnValues marked = {{u"NENSTATE", Text(u"1")}, {u"MONTRANSMITDIV", Text(u"0")},
                            {u"FUTSUCHOSHU_REASON", Text(u"R")}, {u"ETAXSHINKOKUDIV", Text(u"c")},
                            {u"FIRSTSENDMARGEDIV", Text(u"2")}, {u"BASTDIV", Text(u"1")}};
    InsertSlip(1, 1, 1, marked);
    InsertSlip(2, 1, 2, {{u"NENSTATE", Text(u"0")}, {u"MONTRANSMITDIV", Text(u"0")}});
    InsertSlip(3, 1, 3, marked);
    TSaGensenDBCtrl ctrl(&kanyo, true);
    const Integer counter = SaGensenTableCounter().Value();
    c.run(ctrl);
    EXPECT_EQ(SaGensenTableCounter().Value(), counter + c.counterMoves);
    EXPECT_EQ(kanyo.IsChangeSaGensen(), c.marksClient ? lcNeedCalc : lcDone);
    for (Integer id = 1; id <= 3; ++id) EXPECT_EQ(Column(id, c.column), c.after[id - 1]) << id;
  }
}

TEST_F(TSaGensenBulkTest, RetiredEmployeesWithSpecialCollectionAreFoundInIdOrder) {
  // Slips 5 and 2 meet all conditions: retired for either reason, with a date, and JUMINZEIDIV 1.
  // Slip 3 has the other collection kind, slip 4 no date, and slip 1 is not retired. The higher ID
  // is inserted first, so the result has to be sorted.
  const TColumnValues retired = {{u"RETIREDIV", Text(u"1")}, {u"RETIREDAY", Day(2015, 3, 31)},
                                 {u"JUMINZEIDIV", Text(u"1")}};
  InsertSlip(5, 1, 5, retired);
  InsertSlip(2, 1, 2, {{u"RETIREDIV", Text(u"2")}, {u"RETIREDAY", Day(2015, 5, 1)},
                       {u"JUMINZEIDIV", Text(u"1")}});
  InsertSlip(3, 1, 3, {{u"RETIREDIV", Text(u"1")}, {u"RETIREDAY", Day(2015, 5, 1)},
                       {u"JUMINZEIDIV", Text(u"2")}});
  InsertSlip(4, 1, 4, {{u"RETIREDIV", Text(u"1")}, {u"JUMINZEIDIV", Text(u"1")}});
  InsertSlip(1, 1, 1, {{u"RETIREDIV", Text(u"0")}, {u"RETIREDAY", Day(2015, 5, 1)},
                       {u"JUMINZEIDIV", Text(u"1")}});
  TSaGensenDBCtrl ctrl(&kanyo, true);
  // Without a list only the answer is given. With one, the IDs are added behind what it already
  // holds.
  EXPECT_TRUE(ctrl.IsTaishokuAndTokuchoStaffExist(nullptr));
  TStringList ids;
  ids.Add(u"first");
  EXPECT_TRUE(ctrl.IsTaishokuAndTokuchoStaffExist(&ids));
  EXPECT_EQ(ids.Text(), u"first\r\n2\r\n5\r\n");

  ctrl.UpdateAllJuminzeiDiv(jdNormal);
  TStringList none;
  EXPECT_FALSE(ctrl.IsTaishokuAndTokuchoStaffExist(&none));
  EXPECT_EQ(none.Count(), 0);
}

// ---- The roll-over into the next year.

class TSaGensenNextYearTest : public TSaGensenBulkTest {
 protected:
  // In 2016 the previous year is 2015, so a retirement in 2014 lies before it.
  TSaGensenNextYearTest() { kanyo.SetMakeYear(Int(2016)); }
};

TEST_F(TSaGensenNextYearTest, ExecNextYearRollsEverySlipOverAndDropsTheEarlierRetired) {
  InsertSlip(1, 1, 1,
             {{u"NENTRANSMITDIV", Text(u"1")}, {u"FUYOMEISAIDIV", Text(u"2")},
              {u"HAIGUDECDIV", Text(u"2")}, {u"TOTALAMOUNT", Int64{5000}},
              {u"WARNING", Text(u"X")}, {u"ZENSHOKURETIREDAY", Day(2015, 12, 31)},
              {u"ZENSHOKUNAME", Text(u"前")}, {u"ZENSHOKUPAY", Int64{100}},
              {u"JOINDAY", Day(2010, 4, 1)}, {u"ETAXSHINKOKUDIV", Text(u"c")},
              {u"NENSTATE", Text(u"1")}, {u"SUMMARY", Text(u"摘要")}, {u"SATOTALPAY", Int64{7}}});
  InsertSlip(2, 1, 2,
             {{u"NENTRANSMITDIV", Text(u"8")}, {u"FUYOMEISAIDIV", Text(u"2")},
              {u"HAIGUDECDIV", Text(u"4")}, {u"ZENSHOKURETIREDAY", Day(2016, 1, 1)},
              {u"ZENSHOKUNAME", Text(u"後")}});
  Insert(u"FUYO", {{u"FUYOID", Int64{20}}, {u"MEMID", Int64{2}}, {u"RELATION", Text(u"配偶者")},
                   {u"FUYODIV", Text(u"4")}, {u"LINENO", Int64{1}}});
  InsertSlip(3, 1, 3, {{u"NENTRANSMITDIV", Text(u"9")}, {u"FUYOMEISAIDIV", Text(u"1")}});
  InsertSlip(4, 1, 4, {{u"NENTRANSMITDIV", Text(u"2")}, {u"FUYOMEISAIDIV", Text(u"1")}});
  // Retired before the previous year: deleted, or marked when transmitted.
  InsertSlip(5, 1, 5, {{u"RETIREDIV", Text(u"1")}, {u"RETIREDAY", Day(2014, 5, 1)},
                       {u"SORTRETIREDIV", Text(u"1")}});
  Insert(u"FUYO", {{u"FUYOID", Int64{50}}, {u"MEMID", Int64{5}}});
  InsertSlip(6, 1, 6, {{u"NENTRANSMITDIV", Text(u"1")}, {u"RETIREDIV", Text(u"2")},
                       {u"RETIREDAY", Day(2014, 5, 1)}, {u"SORTRETIREDIV", Text(u"1")},
                       {u"FUYOMEISAIDIV", Text(u"1")}});
  {
    // The block ends the controller before the table is read back and the file is validated.
    TSaGensenDBCtrl ctrl(&kanyo, true);
    ctrl.SetDelDataDiv(dddBoth);
    // Hides the retired slips 5 and 6 on purpose. They are handled all the same, because the
    // roll-over widens the filters itself.
    ctrl.SetIncludeRetire(false);
    ctrl.ExecNextYear(false, true, false, true);
    // The filters end at their widest.
    EXPECT_TRUE(ctrl.IncludeRetire());
    EXPECT_EQ(ctrl.DelDataDiv(), dddBoth);
  }

  EXPECT_EQ(RowCount(u"select count(*) from SAGENSEN where ID = 5"), 0);
  EXPECT_EQ(RowCount(u"select count(*) from FUYO where MEMID = 5"), 0);
  // Transmitted slips 1 and 4 start the new year at 0, and the deletion codes of 2 and 3 stay.
  // Slip 6 retired in 2014 but had been transmitted, so it is marked 9 where the untransmitted
  // slip 5 is deleted.
  const std::map<Integer, String> transmit = {{1, u"0"}, {2, u"8"}, {3, u"9"}, {4, u"0"}, {6, u"9"}};
  for (const auto& [id, code] : transmit) EXPECT_EQ(Column(id, u"NENTRANSMITDIV"), code) << id;
  // The year's results and states.
  EXPECT_EQ(Column(1, u"TOTALAMOUNT"), u"(null)");
  EXPECT_EQ(Column(1, u"WARNING"), String(80, u'0'));
  EXPECT_EQ(Column(1, u"NENSTATE"), u"0");
  EXPECT_EQ(Column(1, u"TEISHUTUDIV"), u"9");
  EXPECT_EQ(Column(1, u"ETAXSHINKOKUDIV"), u"a");
  // ClrPayData, not ClrSummary.
  EXPECT_EQ(Column(1, u"SATOTALPAY"), u"(null)");
  EXPECT_EQ(Column(1, u"SUMMARY"), u"摘要");
  // The previous employer left before 1 January goes; one who left on that day stays.
  EXPECT_EQ(Column(1, u"coalesce(ZENSHOKUNAME, '')"), u"");
  EXPECT_EQ(Column(1, u"ZENSHOKUPAY"), u"(null)");
  EXPECT_EQ(Column(1, u"ZENSHOKURETIREDAY"), u"(null)");
  EXPECT_EQ(Column(2, u"ZENSHOKUNAME"), u"後");
  EXPECT_NE(Column(2, u"ZENSHOKURETIREDAY"), u"(null)");
  EXPECT_NE(Column(1, u"JOINDAY"), u"(null)");
  // 2016: the declared spouse becomes a dependant row; an existing spouse row takes the
  // declaration.
  EXPECT_EQ(RowCount(u"select count(*) from FUYO where MEMID = 1 and RELATION = '配偶者'"
                     u" and FUYODIV = '4' and LINENO = 0"),
            1);
  EXPECT_EQ(Column(1, u"FUYOMEISAIDIV"), u"1");
  EXPECT_EQ(RowCount(u"select count(*) from FUYO where MEMID = 2"), 1);
  // The dependant row had FUYODIV 4 before. The slip's HAIGUDECDIV of 4 turns it into 5, while
  // slip 1 with a 2 got a new row with 4.
  EXPECT_EQ(RowCount(u"select count(*) from FUYO where MEMID = 2 and FUYODIV = '5'"), 1);
  EXPECT_EQ(Column(2, u"FUYOMEISAIDIV"), u"1");
  const auto [status, output] = fixtures::ValidateDatabaseFile(db.Path());
  EXPECT_EQ(status, 0) << output;
  // Leaving out the first letter finds the word with a capital as well as without.
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;
}

TEST_F(TSaGensenNextYearTest, DelRet40to41DeletesOrMarksTheRetiredOfItsWindow) {
  struct Case {
    TDelRetDiv kind;
    std::vector<String> after;  // NENTRANSMITDIV of rows 1 .. 6, "-" when deleted
  };
  // With 2016 as the year, drThisYear takes retirements from 1 January to 31 December 2015 (slips
  // 1 and 2), drPrevYear those before 2015 (slip 4), and drAll also 1 January 2016 (slip 3). Slip
  // 2 was transmitted and is marked, not deleted. Slip 5 already has a deletion code and slip 6 is
  // not retired.
  const Case cases[] = {
      {drNone, {u"0", u"1", u"0", u"0", u"8", u"0"}},
      {drThisYear, {u"-", u"9", u"0", u"0", u"8", u"0"}},
      {drPrevYear, {u"0", u"1", u"0", u"-", u"8", u"0"}},
      {drAll, {u"-", u"9", u"-", u"-", u"8", u"0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ClearEmployees();
    const struct {
      const char16_t* transmit;
      const char16_t* retire;
      Word y, m, d;
    } rows[] = {{u"0", u"1", 2015, 1, 1},  {u"1", u"2", 2015, 12, 31}, {u"0", u"1", 2016, 1, 1},
                {u"0", u"2", 2014, 12, 31}, {u"8", u"1", 2015, 6, 1},  {u"0", u"0", 2015, 6, 1}};
    for (Integer id = 1; id <= 6; ++id) {
      const auto& row = rows[id - 1];
      InsertSlip(id, 1, id, {{u"NENTRANSMITDIV", Text(row.transmit)},
                             {u"RETIREDIV", Text(row.retire)},
                             {u"RETIREDAY", Day(row.y, row.m, row.d)}});
      InsertDependentRows(id);
    }
    kanyo.SetIsChangeSaGensen(lcDone);
    TSaGensenDBCtrl ctrl(&kanyo, true);
    const Integer counter = SaGensenTableCounter().Value();
    ctrl.DelRet40to41(c.kind);
    for (Integer id = 1; id <= 6; ++id) {
      // Only a deleted slip takes its dependants along. Those of slip 2, which is merely marked,
      // stay, unlike with DelStf.
      const bool gone = c.after[id - 1] == u"-";
      EXPECT_EQ(Column(id, u"NENTRANSMITDIV"), gone ? u"(no row)" : c.after[id - 1]) << id;
      EXPECT_EQ(RowCount(u"select count(*) from FUYO where MEMID = " + IntToStr(id)), gone ? 0 : 1)
          << id;
      // Payments go with a deleted slip only when the program is not the server edition.
      const bool paymentsGo = gone && IsNotServerEditionExe();
      EXPECT_EQ(RowCount(u"select count(*) from PAYDATA where MEMID = " + IntToStr(id)),
                paymentsGo ? 0 : 1)
          << id;
    }
    // drNone does nothing at all, so it moves neither the counter nor the client's mark.
    const bool ran = c.kind != drNone;
    EXPECT_EQ(SaGensenTableCounter().Value(), counter + (ran ? 1 : 0));
    EXPECT_EQ(kanyo.IsChangeSaGensen(), ran ? lcNeedCalc : lcDone);
  }
}

TEST_F(TSaGensenNextYearTest, DelRet40to41ThatFailsLeavesEveryRowAsItWas) {
  InsertSlip(1, 1, 1, {{u"RETIREDIV", Text(u"1")}, {u"RETIREDAY", Day(2015, 1, 1)}});
  InsertDependentRows(1);
  fixtures::ExecSql(db.Path(), u"create exception E_KEEP_SLIPS 'slips stay'");
  // Lets the deletion fail at the slip itself. The dependants must then still be there too, which
  // holds only if all statements share one transaction.
  fixtures::ExecSql(db.Path(), u"create trigger T_KEEP_SLIPS for SAGENSEN before delete as"
                               u" begin exception E_KEEP_SLIPS; end");
  TSaGensenDBCtrl ctrl(&kanyo, true);
  EXPECT_THROW(ctrl.DelRet40to41(drAll), Exception);
  EXPECT_EQ(DependentRows(1), 4);
  EXPECT_EQ(Column(1, u"NENTRANSMITDIV"), u"0");
}

TEST_F(TSaGensenNextYearTest, ConvertToH24SumsTheOldInputsAndClearKojoKeepsTheOtherSocialInsurance) {
  InsertSlip(1, 1, 1);
  struct Case {
    bool clrKojo;
    const char* otherSocialIns;  // expected, in yen, "null" for none
  };
  for (const Case& c : {Case{false, "70"}, Case{true, "5"}}) {
    SCOPED_TRACE(c.clrKojo);
    TSaGensen record(&kanyo);
    record.SetId(Int(1));
    // The negative second amount is left out of the sum: 100 and 20 give 120, where adding it
    // would give 115.
    record.SetInpPayLifeIns1(Yen(100));
    record.SetInpPayLifeIns2(Yen(-5));
    record.SetInpPayLifeIns3(Yen(20));
    record.SetInpDecSocialIns2(Yen(30));
    record.SetInpDecSocialIns3(Yen(40));
    // Without clrKojo the 30 and 40 entered above are summed to 70 and replace this 5. With
    // clrKojo the two are dropped and the 5 stays.
    record.SetInpOtherSocialIns(Yen(5));
    record.SetInpDecSocialIns(Yen(9));
    record.ConvertToH24(c.clrKojo);
    EXPECT_EQ(record.InpOldIppanIns().AsCurrency().Raw, Currency::FromInteger(120).Raw);
    EXPECT_TRUE(record.InpOldPrivateIns().IsNull());
    // Raw amounts are ten-thousandths, so the division gives whole yen.
    EXPECT_EQ(std::to_string(record.InpOtherSocialIns().AsCurrency().Raw / 10000), c.otherSocialIns);
    EXPECT_FALSE(record.InpDecSocialIns().IsNull());
    EXPECT_TRUE(record.InpPayLifeIns1().IsNull());
    EXPECT_EQ(record.SeihoInpDiv(), kodAuto);
  }
  // Without any social insurance left the declared amounts go.
  TSaGensen none(&kanyo);
  none.SetId(Int(1));
  none.SetInpDecSocialIns(Yen(9));
  none.SetDecShinkoku(Yen(9));
  none.ConvertToH24(true);
  EXPECT_TRUE(none.InpDecSocialIns().IsNull());
  EXPECT_TRUE(none.DecShinkoku().IsNull());

  TSaGensen cleared(&kanyo);
  cleared.SetInpDecSocialIns1(Yen(1));
  cleared.SetInpDecSocialIns2(Yen(2));
  cleared.SetInpDecSocialIns3(Yen(3));
  cleared.SetInpOtherSocialIns(Yen(4));
  // Called alone, ClearKojo also empties InpOtherSocialIns, which ConvertToH24(true) keeps. The
  // second and third social insurance inputs are left for the conversion to deal with.
  cleared.ClearKojo();
  EXPECT_TRUE(cleared.InpDecSocialIns1().IsNull());
  EXPECT_TRUE(cleared.InpOtherSocialIns().IsNull());
  EXPECT_EQ(cleared.InpDecSocialIns2().AsCurrency().Raw, Currency::FromInteger(2).Raw);
  EXPECT_EQ(cleared.InpDecSocialIns3().AsCurrency().Raw, Currency::FromInteger(3).Raw);
}

// A sum beyond the currency's range is refused, not wrapped round into a negative amount.
TEST_F(TSaGensenNextYearTest, ConvertToH24RefusesASumBeyondTheCurrencyRange) {
  TSaGensen record(&kanyo);
  TQvNum huge;
  // The largest amount there is, so adding a single yen goes beyond the range.
  huge.SetAsCurrency(Currency::MaxValue());
  record.SetInpPayLifeIns1(huge);
  record.SetInpPayLifeIns2(Yen(1));
  record.SetInpOldIppanIns(Yen(7));
  EXPECT_THROW(record.ConvertToH24(false), EIntOverflow);
  // The sum fails before it is assigned, so the earlier 7 is still in place.
  EXPECT_EQ(record.InpOldIppanIns().AsCurrency().Raw, Currency::FromInteger(7).Raw);
}

}  // namespace

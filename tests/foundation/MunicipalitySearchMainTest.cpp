/*
 * Runs address searches against a fixture copy of the national table and checks the returned
 * lines, the match flag and the lookups by code. The suite loads the table into one shared search
 * object, which the cases only query. LastSearchMatched speaks of the latest search, so a check of
 * it has to come straight after the search it belongs to. The default-table test stands apart and
 * builds its own small table and its own search object.
 */
#include "foundation/MunicipalitySearchMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/win/FileUtils.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/FixtureFiles.h"

namespace {

std::string Utf8(const String& s) { return StringToUtf8(s); }

std::vector<String> LinesOf(const TStringList& list) {
  std::vector<String> lines;
  for (Integer i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

// One search object on the national table for the whole suite: loading is what the benchmark
// measures, not what these cases test.
class MunicipalitySearchMainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The prefix ends with this function while FSearch lives on, so the cases count on the table
    // having been read by then.
    const TTemporaryPrefix prefix;
    std::filesystem::copy_file(fixtures::FixtureFile("MuniCode.csv"), prefix.DriveC() / "MuniCode.csv");
    FSearch = std::make_unique<TMunicipalitySearchMain>(u"C:\\MuniCode.csv");
  }
  static void TearDownTestSuite() { FSearch.reset(); }

  static std::vector<String> Search(const String& address) { return LinesOf(*FSearch->SearchMunicipalityCode(address)); }

  static std::unique_ptr<TMunicipalitySearchMain> FSearch;
};

std::unique_ptr<TMunicipalitySearchMain> MunicipalitySearchMainTest::FSearch;

TEST_F(MunicipalitySearchMainTest, AddressesNamingOneMunicipality) {
  struct Case {
    String address;
    String line;
  };
  // An expected line is the code in five digits, a comma and the joined names, so ward 1101 shows
  // as 01101. The inputs leave out the prefecture, add narrow or wide blanks, or write ケ as ヶ or が
  // and hiragana as katakana; the answer has one spelling throughout.
  const Case cases[] = {
      {u"神奈川県横浜市鶴見区鶴見中央１丁目", u"14101,神奈川県横浜市鶴見区"},
      {u"東京都千代田区", u"13101,東京都千代田区"},
      {u"札幌市中央区北一条西", u"01101,北海道札幌市中央区"},
      {u"東京都 千代田　区霞が関", u"13101,東京都千代田区"},
      {u"　神奈川県　横浜市 保土ヶ谷区", u"14106,神奈川県横浜市保土ケ谷区"},
      {u"千葉県鎌ヶ谷市", u"12224,千葉県鎌ケ谷市"},
      {u"千葉県鎌が谷市", u"12224,千葉県鎌ケ谷市"},
      {u"茨城県ヒタチナカ市", u"08221,茨城県ひたちなか市"},
      // City and ward together rank before the ward name alone, which 横浜市 has too.
      {u"神奈川県相模原市緑区", u"14151,神奈川県相模原市緑区"},
      {u"神奈川県相模原市", u"14150,神奈川県相模原市"},
  };
  for (const Case& c : cases) {
    // The whole list is compared, so a second, weaker match would fail the case too.
    EXPECT_EQ(Search(c.address), std::vector<String>{c.line}) << Utf8(c.address);
    EXPECT_TRUE(FSearch->LastSearchMatched()) << Utf8(c.address);
  }
}

TEST_F(MunicipalitySearchMainTest, SharedWardNameWithoutCityGivesEveryWard) {
  const std::vector<String> lines = Search(u"中央区");
  // Lines come in ascending order of code, and the comparison depends on that order.
  const std::vector<String> expected = {
      u"01101,北海道札幌市中央区",     u"11105,埼玉県さいたま市中央区", u"12101,千葉県千葉市中央区",
      u"13102,東京都中央区",           u"14152,神奈川県相模原市中央区", u"15103,新潟県新潟市中央区",
      u"27128,大阪府大阪市中央区",     u"28110,兵庫県神戸市中央区",     u"40133,福岡県福岡市中央区",
      u"43101,熊本県熊本市中央区",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(FSearch->LastSearchMatched());
}

TEST_F(MunicipalitySearchMainTest, PrefectureWithoutMunicipality) {
  for (const String address : {u"北海道", u"北海道どこにもない町"}) {
    // The prefecture's own line comes back although no municipality was found. A non-empty result
    // is therefore no proof of a match; the flag is.
    EXPECT_EQ(Search(address), std::vector<String>{u"01000,北海道"}) << Utf8(address);
    EXPECT_FALSE(FSearch->LastSearchMatched()) << Utf8(address);
  }
  EXPECT_TRUE(Search(u"どこにもない町").empty());
  EXPECT_FALSE(FSearch->LastSearchMatched());
}

TEST_F(MunicipalitySearchMainTest, LookupsByCode) {
  EXPECT_EQ(FSearch->SearchMunicipalityNameByCode(14101), u"神奈川県横浜市鶴見区");
  // The code 01000 is written as 1000 because a leading zero would make the C++ literal octal.
  EXPECT_EQ(FSearch->SearchMunicipalityNameByCode(1000), u"北海道");
  EXPECT_EQ(FSearch->SearchMunicipalityNameByCode(99999), u"");

  struct Case {
    Integer code;
    bool isWard;
    Integer city;
  };
  // A ward leads to its city, 14101 to 14100, while the city's own code gives 0. 13101 is no such
  // ward and still gives 13100, so a non-zero city does not imply a ward.
  const Case cases[] = {
      {14100, false, 0},     {14101, true, 14100}, {1101, true, 1100}, {13101, false, 13100},
      {14201, false, 0},     {1000, false, 0},     {99999, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FSearch->IsOrdinanceDesignatedCity(c.code), c.isWard) << c.code;
    EXPECT_EQ(FSearch->SearchOrdinanceDesignatedCityByCode(c.code), c.city) << c.code;
  }
}

TEST(MunicipalitySearchMainDefaultTableTest, LoadsMuniCodeOfTheDataFolder) {
  const TTemporaryPrefix prefix;
  const String folder = MunicipalityDataFolder();
  if (!folder.empty()) {
    ASSERT_TRUE(ForceDirectories(folder));
  }
  TStringList table;
  table.SetText(u"13000,東京都,\r\n13101,東京都,千代田区\r\n");
  table.SaveToFile(DefaultMunicipalityFileName());

  // Built only after the file is saved: no path is passed, so the object has to find the table at
  // the default place by itself.
  TMunicipalitySearchMain search;
  EXPECT_EQ(LinesOf(*search.SearchMunicipalityCode(u"東京都千代田区")), std::vector<String>{u"13101,東京都千代田区"});
}

}  // namespace

/*
 * Checks the municipality code table: how names are normalised, how codes are classified, how the
 * CSV file is read, and how an address is matched to an entry. The file tests put a table on drive
 * C: of a temporary prefix, build a TssMunicipalityCode from its Windows path, and then search it
 * or look codes up. LastSearchMatched speaks of the latest Search, so it is read right after the
 * search it belongs to. Loading accepts incomplete tables, and a separate check tells whether the
 * file is the whole national one. Parsed tables are shared between objects until the file changes.
 */
#include "foundation/ssMunicipalityCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/FixtureFiles.h"

namespace {

std::string Utf8(const String& s) { return StringToUtf8(s); }

// Keeps the order of the list, so a comparison with the result checks the sequence as well as the
// members.
std::vector<Integer> CodesOf(const TssMunicipalityList& list) {
  std::vector<Integer> codes;
  for (Integer i = 0; i < list.Count(); ++i) codes.push_back(list.GetObject(i)->MunicipalityCode());
  return codes;
}

TEST(ssMunicipalityCodeTest, NormalizeMunicipalityName) {
  struct Case {
    String text;
    String expected;
  };
  // Both sides of a match go through this form, so spellings that differ only in width, kana or
  // blanks meet. ヶ, ケ and half-width ｹ all end as が, which is why ｶｹ gives かが and not かけ. Blanks
  // are removed inside the name too, not just at its ends.
  const Case cases[] = {
      {u"霞ヶ関", u"霞が関"},
      {u"霞ケ関", u"霞が関"},
      {u"霞が関", u"霞が関"},
      {u"ｶｹ", u"かが"},
      {u"ヵ", u"か"},
      {u" 千代田　区 ", u"千代田区"},
      {u"ヒタチナカ市", u"ひたちなか市"},
      {u"ヴ", u"う゛"},
      // Through the system code page: best fit, and "?" for what it cannot hold.
      {u"\u00E9\uD55C", u"e?"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeMunicipalityName(c.text), c.expected) << Utf8(c.text);
  }
}

TEST(ssMunicipalityCodeTest, ClassifyGovDesignate) {
  using enum TssGovDesignateKbn;
  struct Case {
    Integer code;
    String name;
    TssGovDesignateKbn expected;
  };
  // In these cases the hundreds digit of the code must be 1 for any kind but gdkNone: 13201 stays
  // gdkNone although its name ends in 区. Within such codes the name separates a ward from its
  // parent, since a parent's code need not end in 00: 14150 is a city of its own.
  const Case cases[] = {
      {13101, u"千代田区", gdkSpecial},          {13100, u"特別区部", gdkSpecialParent},
      {13199, u"", gdkSpecialParent},            {14100, u"横浜市", gdkGovDesignatedParent},
      {14101, u"横浜市鶴見区", gdkGovDesignated}, {14150, u"相模原市", gdkGovDesignatedParent},
      {1100, u"", gdkGovDesignatedParent},       {14201, u"横須賀市", gdkNone},
      {1000, u"", gdkNone},                      {13201, u"八王子区", gdkNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyGovDesignate(c.code, c.name), c.expected) << c.code;
  }
}

// The digits are weighted 6, 5, 4, 3, 2 from the left, and the result is the last digit of 11
// minus the sum modulo 11. For 13101 the sum is 6 + 15 + 4 + 0 + 2 = 27, the remainder 5 and the
// digit 6. Remainders 0 and 1 give 11 and 10, of which only the last digit, 1 or 0, is kept.
TEST(ssMunicipalityCodeTest, CheckDigit) {
  struct Case {
    Integer code;
    Integer expected;
  };
  // 01101 has remainder 0, 14101 remainder 10, 6 remainder 1.
  const Case cases[] = {{13101, 6}, {1100, 2}, {1101, 1}, {14101, 1}, {6, 0}};
  for (const Case& c : cases) {
    const TssMunicipalityData data(c.code, u"", u"", TssGovDesignateKbn::gdkNone, nullptr);
    EXPECT_EQ(data.CheckDigit(), c.expected) << c.code;
  }
}

TEST(ssMunicipalityCodeTest, TypedAccessRefusesOtherObjects) {
  TssMunicipalityList list;
  // The list must own its objects here, because nothing else would delete the plain TObject added
  // next.
  list.SetIsOwner(true);
  list.Add(new TObject());
  EXPECT_THROW(list.GetObject(0), EInvalidCast);
  EXPECT_THROW(list.First(), EInvalidCast);
  // An empty list gives a null pointer rather than an exception, so callers have to test for it.
  EXPECT_EQ(TssMunicipalityList().First(), nullptr);
}

// Tables on drive C: of a prefix of the test's own: the national table, and hand-made ones
// where a case needs one.
class ssMunicipalityCodeFileTest : public ::testing::Test {
 protected:
  // copy_file throws if the target exists, so a test can call this only once and not after
  // WriteTable or WriteBytes.
  String NationalTable() const {
    std::filesystem::copy_file(fixtures::FixtureFile("MuniCode.csv"), FPrefix.DriveC() / "MuniCode.csv");
    return u"C:\\MuniCode.csv";
  }
  // The table as the suite ships it: code page 932, CR LF.
  String WriteTable(const String& lines) const { return WriteBytes(StringToAnsi(lines)); }
  String WriteBytes(const std::string& bytes) const {
    // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of this
    // statement, so the file is complete before the path is returned. A second call replaces the
    // earlier content, which the tests with several cases rely on.
    std::ofstream(TablePath(), std::ios::binary) << bytes;
    return u"C:\\MuniCode.csv";
  }
  // The same file as C:\MuniCode.csv, but as a host path for the standard file functions.
  std::filesystem::path TablePath() const { return FPrefix.DriveC() / "MuniCode.csv"; }

 private:
  // GoogleTest builds a new fixture object for each test, so a table written by one test is not
  // there for the next.
  TTemporaryPrefix FPrefix;
};

TEST_F(ssMunicipalityCodeFileTest, MissingFileRaisesFileOpenError) {
  EXPECT_THROW(TssMunicipalityCode(u"C:\\nonexistent\\MuniCode.csv"), EFOpenError);
}

TEST_F(ssMunicipalityCodeFileTest, NationalTable) {
  TssMunicipalityCode table(NationalTable());
  EXPECT_EQ(table.DispList()->Count(), 1970);

  // The address goes on after the ward's name; the surplus text does not hinder the match, and the
  // ward is preferred to the city that also fits.
  const TssMunicipalityList* found = table.Search(u"神奈川県横浜市鶴見区鶴見中央");
  ASSERT_EQ(CodesOf(*found), std::vector<Integer>{14101});
  const TssMunicipalityData* ward = found->First();
  EXPECT_EQ(ward->MunicipalityName(), u"鶴見区");
  EXPECT_EQ(ward->PrefectureCode(), 14);
  // The long name joins prefecture, city and ward, and the short one leaves out the prefecture.
  EXPECT_EQ(ward->DispNameLong(), u"神奈川県横浜市鶴見区");
  EXPECT_EQ(ward->DispNameShort(), u"横浜市鶴見区");
  ASSERT_NE(ward->GovDesignateParent(), nullptr);
  EXPECT_EQ(ward->GovDesignateParent()->MunicipalityCode(), 14100);
  EXPECT_TRUE(table.LastSearchMatched());

  // With this switch on, the same address yields the designated city 14100 instead of its ward
  // 14101.
  table.SetGetGovernmentDesignatedParent(true);
  EXPECT_EQ(CodesOf(*table.Search(u"神奈川県横浜市鶴見区鶴見中央")), std::vector<Integer>{14100});

  // A prefecture's own entry has no municipality name, so both display names fall back to the
  // prefecture.
  const TssMunicipalityData* hokkaido = table.FindByCode(1000);
  ASSERT_NE(hokkaido, nullptr);
  EXPECT_EQ(hokkaido->DispNameLong(), u"北海道");
  EXPECT_EQ(hokkaido->DispNameShort(), u"北海道");
  EXPECT_EQ(table.FindByCode(13101)->DispNameShort(), u"千代田区");
  EXPECT_EQ(table.FindByCode(99999), nullptr);
}

// Where a line starting with the text begins in the national table, and its line number.
std::pair<std::size_t, Integer> NationalLine(const String& text, const String& start) {
  // The search includes the newline before the line, and adding 1 steps past it to the line's
  // first character. The very first line of the table therefore cannot be found this way. The
  // number counts from 1, as in the defect messages.
  const std::size_t at = text.find(u"\n" + start) + 1;
  return {at, static_cast<Integer>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), u'\n')) + 1};
}

// The table with every ward of a designated city named without its city: 14101,神奈川県,鶴見区.
String WardsNamedAlone(const String& table) {
  String result;
  std::size_t at = 0;
  while (at < table.size()) {
    // The end lies just past the newline. For a last line without one, find returns npos, the
    // minimum picks size - 1, and the end becomes the size of the table.
    const std::size_t end = std::min(table.find(u'\n', at), table.size() - 1) + 1;
    String line = table.substr(at, end - at);
    at = end;
    const std::size_t nameAt = line.find(u',', line.find(u',') + 1) + 1;
    // The heading line converts to 0 and so never counts as a ward.
    const Integer code = std::atoi(StringToUtf8(line.substr(0, 5)).c_str());
    const std::size_t city = line.find(u'市', nameAt);
    // 14101 / 100 is 141, whose last digit 1 marks a designated city's block. 131 is left out
    // because Tokyo's special wards belong to no city, and a city's own line is left out because
    // no 区 follows its 市.
    const bool ward = code / 100 % 10 == 1 && code / 100 != 131 && city != String::npos &&
                      line.find(u'区', city) != String::npos;
    // Removes everything from the start of the name through 市, so 横浜市鶴見区 becomes 鶴見区. The line
    // breaks stay, so line numbers are the same in both tables.
    if (ward) line.erase(nameAt, city + 1 - nameAt);
    result += line;
  }
  return result;
}

// Whether a file reads as the whole national table, told when it is loaded; the search takes
// any table all the same.
TEST_F(ssMunicipalityCodeFileTest, DefectTellsWhatKeepsAFileFromBeingTheWholeTable) {
  const String national = AnsiToString(fixtures::FixtureBytes("MuniCode.csv"));
  const auto [yokohamaAt, yokohamaLine] = NationalLine(national, u"14100,");
  const std::size_t wardsAt = NationalLine(national, u"14101,").first;
  const auto [kawasakiAt, kawasakiLine] = NationalLine(national, u"14130,");
  const std::size_t kawasakiWardsAt = NationalLine(national, u"14131,").first;
  const std::size_t osakaAt = NationalLine(national, u"27000,").first;
  const auto [hyogoAt, hyogoLine] = NationalLine(national, u"28000,");
  const String noYokohamaWards = Format(u"%d 行目の横浜市の後に、その区の行がありません。", yokohamaLine);
  // The cases using this message insert one bad line before Hyogo's, so the bad line takes over
  // Hyogo's number.
  const String unreadableBeforeHyogo = Format(u"%d 行目を市町村の行として読み取れません。", hyogoLine);
  const String alone = WardsNamedAlone(national);
  // Offsets must be taken anew in the shortened table, since the erased city names shift
  // everything behind them.
  const std::size_t tsuzukiAt = NationalLine(alone, u"14118,").first;
  const String tsuzuki = alone.substr(tsuzukiAt, alone.find(u'\n', tsuzukiAt) + 1 - tsuzukiAt);
  const std::size_t kawasakiAtAlone = NationalLine(alone, u"14130,").first;
  const std::size_t aloneKawasakiWardsAt = NationalLine(alone, u"14131,").first;
  struct Case {
    const char* Name;
    std::string Bytes;
    String Defect;
  };
  // Each expected message names the line where the fault shows in the edited file, not in the
  // original. With Yokohama's own line removed, its first ward moves up to that number. Moving 都筑区
  // behind Kawasaki's line shifts Kawasaki up by one, so the ward lands on Kawasaki's old number.
  const std::vector<Case> cases = {
      {"the national table", StringToAnsi(national), u""},
      {"blank lines and a second heading before the first entry, a blank line later",
       StringToAnsi(u"\r\n注記\r\n" + national + u"\r\n　\r\n"), u""},
      {"empty", "", u"市町村の行がありません。"},
      {"the heading alone", StringToAnsi(u"団体コード,都道府県名,市区町村名\r\n"), u"市町村の行がありません。"},
      {"saved as UTF-8 without a byte-order mark", StringToUtf8(national), u"2 行目を市町村の行として読み取れません。"},
      {"a line of other bytes among the entries",
       StringToAnsi(national.substr(0, hyogoAt) + u"\u30FB\u30FB,\u30FB\r\n" + national.substr(hyogoAt)),
       unreadableBeforeHyogo},
      {"a code of no prefecture",
       StringToAnsi(national.substr(0, hyogoAt) + u"99001,東京都,架空市\r\n" + national.substr(hyogoAt)),
       unreadableBeforeHyogo},
      {"cut short after a designated city's own line", StringToAnsi(national.substr(0, wardsAt)), noYokohamaWards},
      {"a designated city's wards removed",
       StringToAnsi(national.substr(0, wardsAt) + national.substr(kawasakiAt)), noYokohamaWards},
      {"a designated city's own line removed",
       StringToAnsi(national.substr(0, yokohamaAt) + national.substr(wardsAt)),
       Format(u"%d 行目の区の前に、その市の行がありません。", yokohamaLine)},
      {"a designated city's own line removed, its wards after another city's",
       StringToAnsi(national.substr(0, kawasakiAt) + national.substr(kawasakiWardsAt)),
       Format(u"%d 行目の川崎市川崎区は、その前の横浜市の区ではありません。", kawasakiLine)},
      {"wards named without their city", StringToAnsi(alone), u""},
      {"a designated city's own line removed, its wards named alone after another city's",
       StringToAnsi(alone.substr(0, kawasakiAtAlone) + alone.substr(aloneKawasakiWardsAt)),
       Format(u"%d 行目の区の前に、その市の行がありません。", kawasakiLine)},
      {"a ward named alone after another city",
       StringToAnsi(alone.substr(0, tsuzukiAt) + alone.substr(kawasakiAtAlone, aloneKawasakiWardsAt - kawasakiAtAlone) +
                    tsuzuki + alone.substr(aloneKawasakiWardsAt)),
       Format(u"%d 行目の都筑区は、その前の川崎市の区ではありません。", kawasakiLine)},
      {"a prefecture removed", StringToAnsi(national.substr(0, osakaAt) + national.substr(hyogoAt)),
       u"都道府県コード 27 の行がありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Loading succeeds for defective files too; only CheckWholeTable throws. Every case reuses one
    // path, so this also needs the table to be read again after each rewrite.
    const TssMunicipalityCode table(WriteBytes(c.Bytes));
    EXPECT_EQ(Utf8(MunicipalityTableOf(u"C:\\MuniCode.csv")->Defect()), Utf8(c.Defect));
    if (c.Defect.empty()) {
      EXPECT_NO_THROW(table.CheckWholeTable());
      continue;
    }
    try {
      table.CheckWholeTable();
      // ADD_FAILURE lets the loop go on to the remaining cases, whereas FAIL would leave the test
      // here.
      ADD_FAILURE() << "no error";
    } catch (const EssMunicipalityTableError& e) {
      EXPECT_EQ(Utf8(e.Message()), Utf8(u"市町村コード表 C:\\MuniCode.csv を使えません。" + c.Defect));
    }
  }
}

TEST_F(ssMunicipalityCodeFileTest, LinesAndItems) {
  // The heading, the blank line and the line with a negative code give no entry. Quotes and
  // surrounding blanks are removed, items after the third are ignored, and a missing name is read
  // as empty.
  TssMunicipalityCode table(WriteTable(
      u"団体コード,都道府県名,市区町村名\r\n"
      u"\r\n"
      u"13000,東京都,\r\n"
      u"13101,東京都,　千代田区　,further,items\r\n"
      u"\"40344\",\"福岡県\",\"須恵町\",x\r\n"
      u"1101,北海道\r\n"
      u"-5,東京都,負の町\r\n"));
  const TssMunicipalityList& list = *table.DispList();
  // Entries are ordered by code, not by line: 1101 comes near the end of the file but first in the
  // list. The assertion also guards the indexes used below.
  ASSERT_EQ(CodesOf(list), (std::vector<Integer>{1101, 13000, 13101, 40344}));
  EXPECT_EQ(list.GetObject(0)->PrefectureName(), u"北海道");
  EXPECT_EQ(list.GetObject(0)->MunicipalityName(), u"");
  EXPECT_EQ(list.GetObject(2)->MunicipalityName(), u"千代田区");
  EXPECT_EQ(list.GetObject(3)->DispNameLong(), u"福岡県須恵町");
}

TEST_F(ssMunicipalityCodeFileTest, Utf8WithByteOrderMark) {
  // The byte-order mark is what makes the file read as UTF-8; the same text without it is taken
  // for another encoding and gives no usable entries.
  TssMunicipalityCode table(WriteBytes("\xEF\xBB\xBF" + StringToUtf8(u"13000,東京都,\r\n13101,東京都,千代田区\r\n")));
  EXPECT_EQ(CodesOf(*table.Search(u"東京都千代田区")), std::vector<Integer>{13101});
}

TEST_F(ssMunicipalityCodeFileTest, VoicedKaVariantsMatch) {
  TssMunicipalityCode table(WriteTable(u"13000,東京都,\r\n13990,東京都,霞が関\r\n"));
  for (const String address : {u"東京都霞ケ関一丁目", u"東京都霞ヶ関一丁目", u"東京都霞が関一丁目", u"東京都霞ｹ関"}) {
    EXPECT_EQ(CodesOf(*table.Search(address)), std::vector<Integer>{13990}) << Utf8(address);
    EXPECT_TRUE(table.LastSearchMatched());
  }
}

// A ward whose city line is missing, or whose city has no name, has no city to tell it apart
// from: it is found once, under its own name.
TEST_F(ssMunicipalityCodeFileTest, WardWithoutCityIsFoundOnce) {
  TssMunicipalityCode table(WriteTable(
      u"01100,北海道,\r\n"
      u"01101,北海道,中央区\r\n"
      u"27203,大阪府,豊中市\r\n"
      u"27128,大阪府,中央区\r\n"));
  struct Case {
    String address;
    Integer code;
  };
  for (const Case& c : {Case{u"大阪府中央区", 27128}, Case{u"北海道中央区", 1101}}) {
    const TssMunicipalityList* found = table.Search(c.address);
    ASSERT_EQ(CodesOf(*found), std::vector<Integer>{c.code}) << Utf8(c.address);
    // The kind still follows from the code, even though no city could be linked.
    EXPECT_EQ(found->First()->GovDesignateKbn(), TssGovDesignateKbn::gdkGovDesignated);
  }
  EXPECT_EQ(table.FindByCode(27128)->GovDesignateParent(), nullptr);
  EXPECT_EQ(table.FindByCode(27128)->DispNameLong(), u"大阪府中央区");
}

// Without a prefecture line the prefecture's lowest code stands in for an address that names
// none of its municipalities.
TEST_F(ssMunicipalityCodeFileTest, PrimitiveEntryWithoutPrefectureLine) {
  TssMunicipalityCode table(WriteTable(u"12229,千葉県,袖ケ浦市\r\n12224,千葉県,鎌ケ谷市\r\n"));
  // 12224 is the lower code although it stands on the second line. The result is not empty, so
  // only LastSearchMatched tells this fallback from a real match.
  EXPECT_EQ(CodesOf(*table.Search(u"千葉県どこか町")), std::vector<Integer>{12224});
  EXPECT_FALSE(table.LastSearchMatched());
  EXPECT_EQ(CodesOf(*table.Search(u"千葉県袖ヶ浦市")), std::vector<Integer>{12229});
  EXPECT_TRUE(table.LastSearchMatched());
  // Without a prefecture in the address there is nothing to fall back to: the list is empty, but
  // not null.
  EXPECT_TRUE(table.Search(u"どこか町")->Count() == 0);
  EXPECT_FALSE(table.LastSearchMatched());
}

// The parsed table is shared while the file stays as it was, and read anew after any change,
// even one that keeps the size and lands within the file system's clock tick.
TEST_F(ssMunicipalityCodeFileTest, TableReadOnceForEachStateOfTheFile) {
  namespace fs = std::filesystem;
  // Both texts have the same number of bytes and differ only in a code, so the file size cannot
  // reveal the change.
  const String before = u"13000,東京都,\r\n13101,東京都,千代田区\r\n";
  const String after = u"13000,東京都,\r\n13199,東京都,千代田区\r\n";
  struct Case {
    const char* change;
    std::function<void(const fs::path&)> apply;
  };
  const Case cases[] = {
      {"rewritten in place, one nanosecond later",
       [&](const fs::path& path) {
         // The time is read before the rewrite and put back one nanosecond later, leaving that
         // single step as the only difference in time.
         const fs::file_time_type time = fs::last_write_time(path);
         std::ofstream(path, std::ios::binary) << StringToAnsi(after);
         fs::last_write_time(path, time + std::chrono::nanoseconds(1));
       }},
      {"replaced by another file of the same time",
       [&](const fs::path& path) {
         const fs::path other = path.parent_path() / "MuniCode.new";
         std::ofstream(other, std::ios::binary) << StringToAnsi(after);
         // Size and time both equal those of the old file here, so only the identity of the file
         // can show the replacement.
         fs::last_write_time(other, fs::last_write_time(path));
         fs::rename(other, path);
       }},
  };
  for (const Case& c : cases) {
    const String file = WriteTable(before);
    const TssMunicipalityCode first(file);
    const TssMunicipalityCode second(file);
    // Equal pointers prove that both objects use one parsed table.
    EXPECT_EQ(first.DispList(), second.DispList()) << c.change;

    c.apply(TablePath());
    ASSERT_EQ(fs::file_size(TablePath()), StringToAnsi(before).size()) << c.change;
    TssMunicipalityCode changed(file);
    // The older objects are still alive, so their list cannot have been freed and its address
    // reused, and the pointers can be compared.
    EXPECT_NE(changed.DispList(), first.DispList()) << c.change;
    EXPECT_EQ(CodesOf(*changed.Search(u"東京都千代田区")), std::vector<Integer>{13199}) << c.change;
    // An object keeps the table it was built with, even after the file has changed and been read
    // anew.
    EXPECT_EQ(first.FindByCode(13101)->MunicipalityName(), u"千代田区") << c.change;
  }
}

}  // namespace

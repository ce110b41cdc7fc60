/*
 * Checks the typed readers and writers of the ini file base class without touching a disk. A small
 * in-memory subclass supplies the string and section primitives, and the tests call the base
 * class's integer, boolean, date and float methods on top of it. Writing through one layer and
 * reading through the other shows the exact text that is stored.
 */
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace {

// An ini file in memory: sections of keys in insertion order.
class TMapIniFile : public TCustomIniFile {
 public:
  TMapIniFile() : TCustomIniFile(u"memory.ini") {}

  // Names match exactly, including case. A key stored with an empty value returns that empty text,
  // not the default, so the typed readers have to handle it themselves.
  String ReadString(const String& Section, const String& Ident, const String& Default) override {
    for (const auto& [key, value] : FSections[Section]) {
      if (key == Ident) return value;
    }
    return Default;
  }
  // An existing key is changed in place and keeps its position; a new one goes to the end.
  void WriteString(const String& Section, const String& Ident, const String& Value) override {
    for (auto& [key, value] : FSections[Section]) {
      if (key == Ident) {
        value = Value;
        return;
      }
    }
    FSections[Section].emplace_back(Ident, Value);
  }
  void ReadSection(const String& Section, TStrings& Strings) override {
    Strings.Clear();
    for (const auto& entry : FSections[Section]) Strings.Add(entry.first);
  }
  // Sections come out sorted by name, as the map holds them, unlike the keys inside a section.
  void ReadSections(TStrings& Strings) override {
    Strings.Clear();
    for (const auto& section : FSections) Strings.Add(section.first);
  }
  void EraseSection(const String& Section) override { FSections.erase(Section); }
  void DeleteKey(const String&, const String&) override {}
  // Nothing to flush, since the data lives only in memory.
  void UpdateFile() override {}

 private:
  std::map<String, std::vector<std::pair<String, String>>> FSections;
};

class IniFilesTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so every test starts with an empty store.
  TMapIniFile FIni;
};

// Text that is not entirely a number, such as 12abc or an empty value, gives the default -1,
// though a leading blank is accepted. For booleans any non-zero number is true. The word yes is
// not a number, so it returns whichever fallback was passed, which is why it appears with both.
TEST_F(IniFilesTest, IntegersAndBooleansReadThroughText) {
  const std::vector<std::pair<String, Integer>> integers = {
      {u"42", 42}, {u"-7", -7}, {u"$1F", 31}, {u"0x1F", 31}, {u"12abc", -1}, {u"", -1}, {u" 5", 5}};
  for (const auto& [text, expected] : integers) {
    FIni.WriteString(u"s", u"k", text);
    EXPECT_EQ(FIni.ReadInteger(u"s", u"k", -1), expected) << StringToUtf8(text);
  }
  EXPECT_EQ(FIni.ReadInteger(u"s", u"missing", 9), 9);

  const std::vector<std::tuple<String, bool, bool>> booleans = {
      {u"0", true, false}, {u"1", false, true}, {u"-3", false, true}, {u"yes", true, true}, {u"yes", false, false}};
  for (const auto& [text, fallback, expected] : booleans) {
    FIni.WriteString(u"s", u"b", text);
    EXPECT_EQ(FIni.ReadBool(u"s", u"b", fallback), expected) << StringToUtf8(text);
  }
  FIni.WriteBool(u"s", u"b", true);
  EXPECT_EQ(FIni.ReadString(u"s", u"b", u""), u"1");
  FIni.WriteBool(u"s", u"b", false);
  EXPECT_EQ(FIni.ReadString(u"s", u"b", u""), u"0");
  FIni.WriteInteger(u"s", u"i", -12);
  EXPECT_EQ(FIni.ReadString(u"s", u"i", u""), u"-12");
}

TEST_F(IniFilesTest, DatesAndTimesUseTheJapaneseTexts) {
  const TDateTime noon = EncodeDateTime(2016, 1, 5, 12, 30, 15, 0);
  FIni.WriteDate(u"s", u"d", noon);
  FIni.WriteDateTime(u"s", u"dt", noon);
  // A date-time at midnight is stored as the date alone.
  FIni.WriteDateTime(u"s", u"midnight", EncodeDate(2016, 1, 5));
  FIni.WriteTime(u"s", u"t", noon);
  EXPECT_EQ(FIni.ReadString(u"s", u"d", u""), u"2016/01/05");
  EXPECT_EQ(FIni.ReadString(u"s", u"dt", u""), u"2016/01/05 12:30:15");
  EXPECT_EQ(FIni.ReadString(u"s", u"midnight", u""), u"2016/01/05");
  EXPECT_EQ(FIni.ReadString(u"s", u"t", u""), u"12:30:15");

  EXPECT_DOUBLE_EQ(FIni.ReadDate(u"s", u"d", 0), EncodeDate(2016, 1, 5));
  // The tolerance of 1e-8 days is about 0.9 milliseconds, which absorbs floating-point noise but
  // would catch a wrong second.
  EXPECT_NEAR(FIni.ReadDateTime(u"s", u"dt", 0), noon, 1e-8);
  EXPECT_NEAR(FIni.ReadTime(u"s", u"t", 0), EncodeTime(12, 30, 15, 0), 1e-8);
  // Malformed and missing texts give the default.
  FIni.WriteString(u"s", u"bad", u"2016/13/45");
  EXPECT_DOUBLE_EQ(FIni.ReadDate(u"s", u"bad", 7), 7);
  EXPECT_DOUBLE_EQ(FIni.ReadDateTime(u"s", u"missing", 8), 8);
}

TEST_F(IniFilesTest, FloatsRoundTripAndMalformedGiveTheDefault) {
  FIni.WriteFloat(u"s", u"f", 1.5L);
  EXPECT_EQ(FIni.ReadString(u"s", u"f", u""), u"1.5");
  EXPECT_EQ(FIni.ReadFloat(u"s", u"f", 0), 1.5L);
  // The decimal separator is a point, so a comma makes the text malformed. The values used are
  // exact in binary, which allows direct comparison.
  FIni.WriteString(u"s", u"f", u"1,5");
  EXPECT_EQ(FIni.ReadFloat(u"s", u"f", 2.25L), 2.25L);
}

TEST_F(IniFilesTest, SectionHelpersGoThroughReadSection) {
  FIni.WriteString(u"s", u"a", u"1");
  FIni.WriteString(u"s", u"b", u"");
  TStringList values;
  FIni.ReadSectionValues(u"s", values);
  // Each entry becomes a name=value line ending in CRLF. Key b shows that an empty value still
  // counts as present, both here and for ValueExists.
  EXPECT_EQ(values.Text(), u"a=1\r\nb=\r\n");
  EXPECT_TRUE(FIni.SectionExists(u"s"));
  EXPECT_FALSE(FIni.SectionExists(u"none"));
  EXPECT_TRUE(FIni.ValueExists(u"s", u"b"));
  EXPECT_FALSE(FIni.ValueExists(u"s", u"c"));
  EXPECT_EQ(FIni.FileName(), u"memory.ini");
}

}  // namespace

/*
 * Checks the string list: comma and delimited text, name and value pairs, sorting, change events,
 * ownership of attached objects, and loading and saving with encodings. The helpers turn a list
 * into a plain vector and back, so tests compare whole contents at once. Sorted, duplicate, case
 * and separator settings change how later calls behave, so the order of the setters matters within
 * a test. File tests compare raw bytes in a temporary folder.
 */
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

namespace {

using Items = std::vector<String>;

Items ItemsOf(const TStrings& list) {
  Items items;
  for (Integer i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
  return items;
}

// Adds one by one, so a list that is sorted at this moment would place the items itself rather
// than keep the given order.
void Fill(TStrings& list, const Items& items) {
  list.Clear();
  for (const String& s : items) list.Add(s);
}

// Counts its living instances, to show which objects a list frees.
class TCounted : public TObject {
 public:
  explicit TCounted(int& living) : FLiving(living) { ++FLiving; }
  ~TCounted() override { --FLiving; }

 private:
  // Refers to the test's own counter, which must therefore outlive the list that frees the
  // objects.
  int& FLiving;
};

}  // namespace

// A trailing comma yields a last empty item, but a comma followed by a blank does not. A closing
// quote ends an item even without a separator, and an unclosed quote runs to the end. The row with
// an embedded null gives its length explicitly, since the literal would otherwise stop there;
// parsing ends at the null.
TEST(StringListTest, CommaTextParsing) {
  const struct {
    String Text;
    Items Expected;
  } cases[] = {
      {u"a,b,c", {u"a", u"b", u"c"}},
      {u"a b,c", {u"a", u"b", u"c"}},
      {u"  \"a b\" , c", {u"a b", u"c"}},
      {u"\"a\"\"b\",c", {u"a\"b", u"c"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a", u""}},
      {u"a, ", {u"a"}},
      {u"\"x\"y", {u"x", u"y"}},
      {u"\"open", {u"open"}},
      {u"\"\"", {u""}},
      {u"", {}},
      {u"a\tb", {u"a", u"b"}},
      {String(u"a\0b", 3), {u"a"}},
  };
  TStringList list;
  for (const auto& c : cases) {
    list.SetCommaText(c.Text);
    EXPECT_EQ(ItemsOf(list), c.Expected) << StringToUtf8(c.Text);
  }
}

// Blanks, control characters, commas and quotes force quoting, while Japanese letters alone do
// not. A single empty item is written as "" because empty text reads back as a list with no items;
// next to another item the comma already shows it.
TEST(StringListTest, CommaTextQuoting) {
  const struct {
    Items Items_;
    String Expected;
  } cases[] = {
      {{u"a", u"b c"}, u"a,\"b c\""},
      {{u"x\"y"}, u"\"x\"\"y\""},
      {{u"a,b"}, u"\"a,b\""},
      {{u"tab\t"}, u"\"tab\t\""},
      {{u""}, u"\"\""},
      {{u"a", u""}, u"a,"},
      {{}, u""},
      {{u"日本 語"}, u"\"日本 語\""},
      {{u"日本"}, u"日本"},
  };
  TStringList list;
  for (const auto& c : cases) {
    Fill(list, c.Items_);
    EXPECT_EQ(list.CommaText(), c.Expected) << StringToUtf8(c.Expected);
  }
}

TEST(StringListTest, DelimitedTextFollowsTheSettings) {
  TStringList list;
  list.SetDelimiter(u';');
  list.SetQuoteChar(u'\'');
  // Without the strict setting a blank separates items as well as the semicolon, unless it is
  // quoted.
  list.SetDelimitedText(u"a b;'c;d'");
  EXPECT_EQ(ItemsOf(list), (Items{u"a", u"b", u"c;d"}));
  // Now the semicolon alone separates: blanks stay in the items, and the double quote is plain
  // text because the quote character is the apostrophe.
  list.SetStrictDelimiter(true);
  list.SetDelimitedText(u" a b;c\"d");
  EXPECT_EQ(ItemsOf(list), (Items{u" a b", u"c\"d"}));
  EXPECT_EQ(list.DelimitedText(), u" a b;c\"d");
  // Comma text keeps its own settings.
  EXPECT_EQ(list.CommaText(), u"\" a b\",\"c\"\"d\"");
}

TEST(StringListTest, NamesAndValues) {
  TStringList list;
  Fill(list, {u"a=1", u"Key=x=y", u"plain"});
  EXPECT_EQ(list.Names(1), u"Key");
  EXPECT_EQ(list.Names(2), u"");
  // The name is looked up without regard to case, and the value starts after the first separator,
  // so it may contain another one.
  EXPECT_EQ(list.Values(u"KEY"), u"x=y");
  EXPECT_EQ(list.ValueFromIndex(2), u"");
  EXPECT_EQ(list.IndexOfName(u"plain"), -1);
  // Replacing rewrites the whole item, including the name as given here, so Key becomes key. An
  // unknown name is appended, and an empty value deletes the item, as happens to a=1 below.
  list.SetValue(u"key", u"2");
  list.SetValue(u"new", u"3");
  list.SetValue(u"a", u"");
  EXPECT_EQ(ItemsOf(list), (Items{u"key=2", u"plain", u"new=3"}));
  // Existing items are not rewritten for the new separator, so k matches none of them and is added
  // at index 3.
  list.SetNameValueSeparator(u':');
  list.SetValue(u"k", u"v");
  EXPECT_EQ(list.Values(u"k"), u"v");
  EXPECT_EQ(list.Get(3), u"k:v");
}

TEST(StringListTest, SortKeepsThePlatformTieOrder) {
  TStringList list;
  Fill(list, {u"b", u"A", u"a", u"B", u"c", u"C", u"a"});
  list.Sort();
  // The default order ignores case, so a, A and a are equal and their sequence comes from the sort
  // algorithm itself.
  EXPECT_EQ(ItemsOf(list), (Items{u"a", u"A", u"a", u"B", u"b", u"C", u"c"}));
  // The arguments are swapped to sort downwards, and by code value, which puts the lower-case
  // letters first.
  list.CustomSort([](TStringList& l, Integer i, Integer j) { return AnsiCompareStr(l.Get(j), l.Get(i)); });
  EXPECT_EQ(ItemsOf(list), (Items{u"c", u"b", u"a", u"a", u"C", u"B", u"A"}));
}

TEST(StringListTest, SortedListPlacesAddsAsDuplicatesSays) {
  int living = 0;
  // The argument makes the list own its objects and free them with their items.
  TStringList list(true);
  list.SetSorted(true);
  list.Add(u"m");
  list.Add(u"c");
  list.Add(u"x");
  EXPECT_EQ(ItemsOf(list), (Items{u"c", u"m", u"x"}));
  EXPECT_EQ(list.Add(u"M"), 1);  // dupIgnore: the index of the one already there
  EXPECT_EQ(list.Count(), 3);

  list.SetDuplicates(TDuplicates::dupError);
  try {
    list.Add(u"C");
    FAIL() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"重複は許されません");
  }

  // dupAccept inserts before the equal strings already there.
  list.SetDuplicates(TDuplicates::dupAccept);
  // M equals m without regard to case and goes in before it, at index 1.
  list.AddObject(u"M", new TCounted(living));
  EXPECT_EQ(ItemsOf(list), (Items{u"c", u"M", u"m", u"x"}));
  Integer index = -1;
  EXPECT_TRUE(list.Find(u"m", index));
  // With equal strings present, Find reports the first of them.
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find(u"d", index));
  // When the text is absent the index is where it would be inserted: d belongs after c at 0 and
  // before M at 1.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.IndexOf(u"X"), 3);

  // A sorted list chooses positions itself, so inserting or overwriting at a given index is
  // refused.
  EXPECT_THROW(list.Insert(0, u"a"), EStringListError);
  EXPECT_THROW(list.Put(0, u"a"), EStringListError);
  EXPECT_EQ(living, 1);
}

TEST(StringListTest, CaseSensitiveResortsASortedList) {
  TStringList list;
  Fill(list, {u"b", u"a", u"B"});
  list.SetSorted(true);
  // Turning case on changes what sorted means, so the list must reorder at once; otherwise lookups
  // would search by one order in a list kept in another.
  list.SetCaseSensitive(true);
  EXPECT_EQ(ItemsOf(list), (Items{u"B", u"a", u"b"}));
  EXPECT_EQ(list.IndexOf(u"A"), -1);
}

TEST(StringListTest, TextSplitsEveryLineEnd) {
  TStringList list;
  list.SetText(u"a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(ItemsOf(list), (Items{u"a", u"b", u"c", u"d", u"", u"e"}));
  list.SetText(u"x\n");
  // A line end closes the line before it and does not start a further item, whereas two in a row
  // give an empty one.
  EXPECT_EQ(list.Count(), 1);
  Fill(list, {u"x", u""});
  // Each item gets its own line end, the last one included, so the empty item shows as the second
  // pair.
  EXPECT_EQ(list.Text(), u"x\r\n\r\n");
}

TEST(StringListTest, ChangeEventsFireOncePerOutermostUpdate) {
  TStringList list;
  int changing = 0;
  int changed = 0;
  list.OnChanging = [&](TObject*) { ++changing; };
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changed;
  };
  list.Add(u"a");
  EXPECT_EQ(changed, 1);

  // Nested updates count up, and the two changes inside are reported once, when the outer one
  // ends.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add(u"b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changed, 1);
  list.EndUpdate();
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(changing, 2);

  list.BeginUpdate();
  list.EndUpdate();
  // An update without any change fires neither event; the count of changing events below confirms
  // the other half.
  EXPECT_EQ(changed, 2);

  list.SetCommaText(u"x,y,z");
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(changing, 3);
}

TEST(StringListTest, AnUpdateGuardEndsTheUpdateHoweverItsScopeEnds) {
  TStringList list;
  int changed = 0;
  bool changeFails = false;
  // Captured by reference, so the cases can make the handler fail or succeed without installing it
  // anew.
  list.OnChange = [&](TObject*) {
    ++changed;
    if (changeFails) throw Exception(u"change refused");
  };
  const auto errorOfUpdate = [&](bool workFails) -> String {
    try {
      // The guard's destructor ends the update, so the change event, and any error from it, arises
      // as this block is left.
      const TStringsUpdate update(list);
      list.Add(u"item");
      list.Add(u"item");
      if (workFails) throw EConvertError(u"work failed");
    } catch (const Exception& e) {
      return e.Message();
    }
    return u"";
  };
  // The change event's own error passes on, but gives way to the work's error.
  const struct {
    bool WorkFails;
    bool ChangeFails;
    const char16_t* Error;
  } cases[] = {
      {false, false, u""},
      {true, false, u"work failed"},
      {false, true, u"change refused"},
      {true, true, u"work failed"},
  };
  for (const auto& c : cases) {
    changeFails = c.ChangeFails;
    const int before = changed;
    EXPECT_EQ(errorOfUpdate(c.WorkFails), c.Error) << c.WorkFails << c.ChangeFails;
    // Two additions make one event, also when the work failed after them.
    EXPECT_EQ(changed, before + 1) << c.WorkFails << c.ChangeFails;
    // Out of the update, a change fires at once.
    changeFails = false;
    // Firing at once shows that the update count went back to zero even after an error. The
    // failure flag is cleared first, so this deletion does not throw.
    list.Delete(0);
    EXPECT_EQ(changed, before + 2) << c.WorkFails << c.ChangeFails;
  }
}

TEST(StringListTest, OwnedObjectsAreFreedWhenTheirItemGoes) {
  int living = 0;
  {
    TStringList list(true);
    for (const char16_t* s : {u"a", u"b", u"c", u"d"}) list.AddObject(s, new TCounted(living));
    TObject* moved = list.Objects(0);
    // From a b c d the move gives b c d a and the exchange c b d a; the attached objects travel
    // with their strings, and none is freed.
    list.Move(0, 3);
    EXPECT_EQ(list.Objects(3), moved);
    list.Exchange(0, 1);
    EXPECT_EQ(ItemsOf(list), (Items{u"c", u"b", u"d", u"a"}));
    EXPECT_EQ(list.IndexOfObject(moved), 3);
    list.Delete(0);
    EXPECT_EQ(living, 3);
    TStringList copy;
    // The copy shares the object pointers without owning them, so clearing it frees nothing and
    // the original list still holds three living objects.
    copy.Assign(list);
    EXPECT_EQ(copy.Objects(2), moved);
    copy.Clear();
    EXPECT_EQ(living, 3);
  }
  EXPECT_EQ(living, 0);
}

TEST(StringListTest, IndexErrorsNameTheIndex) {
  TStringList list;
  list.Add(u"a");
  try {
    list.Get(1);
    FAIL() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"リストのインデックスが範囲を超えています (1)");
  }
  EXPECT_THROW(list.Delete(-1), EStringListError);
  // With one item, index 1 would be a valid append, so 2 is the first that Insert rejects.
  EXPECT_THROW(list.Insert(2, u"x"), EStringListError);
  EXPECT_THROW(list.Exchange(0, 1), EStringListError);
}

class StringListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "stringlisttest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  String PathOf(const char* name) const { return Utf8ToString((FFolder / name).string()); }
  void WriteBytes(const char* name, const std::string& bytes) const {
    // Binary mode keeps line ends untouched, and the temporary stream closes the file before the
    // list opens it.
    std::ofstream(FFolder / name, std::ios::binary) << bytes;
  }
  std::string ReadBytes(const char* name) const {
    std::ifstream in(FFolder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path FFolder;
};

// Each file holds the lines 日本 and a; a save without an explicit encoding writes the file back
// byte for byte.
TEST_F(StringListFileTest, LoadDetectsTheMarkAndSaveKeepsTheEncoding) {
  // The UTF-16 rows state their length because they contain zero bytes: a two-byte mark and seven
  // units of two bytes make 16.
  const struct {
    TEncodingKind Encoding;
    std::string Bytes;
  } cases[] = {
      {TEncodingKind::Default, "\x93\xFA\x96\x7B\r\na\r\n"},
      {TEncodingKind::UTF8, "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\r\na\r\n"},
      {TEncodingKind::Unicode, std::string("\xFF\xFE\xE5\x65\x2C\x67\r\0\n\0a\0\r\0\n\0", 16)},
      {TEncodingKind::BigEndianUnicode, std::string("\xFE\xFF\x65\xE5\x67\x2C\0\r\0\n\0a\0\r\0\n", 16)},
  };
  for (const auto& c : cases) {
    WriteBytes("in.txt", c.Bytes);
    TStringList list;
    list.LoadFromFile(PathOf("in.txt"));
    EXPECT_EQ(ItemsOf(list), (Items{u"日本", u"a"}));
    EXPECT_EQ(list.Encoding(), c.Encoding);
    list.SaveToFile(PathOf("out.txt"));
    EXPECT_EQ(ReadBytes("out.txt"), c.Bytes);
  }
}

TEST_F(StringListFileTest, ExplicitEncodingAndWriteBOM) {
  WriteBytes("in.txt", "\xEF\xBB\xBFx\ny");
  TStringList list;
  // The mark is skipped also when the encoding is named, so it does not end up in the first item.
  list.LoadFromFile(PathOf("in.txt"), TEncodingKind::UTF8);
  EXPECT_EQ(ItemsOf(list), (Items{u"x", u"y"}));
  list.SetWriteBOM(false);
  list.SaveToFile(PathOf("out.txt"), TEncodingKind::Unicode);
  // No mark is written, and both lines end in CR LF although the input used a bare line feed and
  // had none at the end: six units, 12 bytes.
  EXPECT_EQ(ReadBytes("out.txt"), std::string("x\0\r\0\n\0y\0\r\0\n\0", 12));
  // A file without a mark is code page 932, also when it would be valid UTF-8.
  WriteBytes("in.txt", "\xE6\x97\xA5");
  list.LoadFromFile(PathOf("in.txt"));
  EXPECT_EQ(list.Encoding(), TEncodingKind::Default);
  EXPECT_NE(list.Get(0), u"日");
}

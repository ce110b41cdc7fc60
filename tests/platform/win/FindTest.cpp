/*
 * Lists a small folder through the Windows find calls and checks which names come back, in which
 * order and with which facts. The fixture builds the folder, and its helper walks a whole search
 * and returns the names for comparison. Both the find-record routines, which return error codes,
 * and FindFirstFile, which returns null and sets the last error, are covered.
 */
#include "platform/win/Find.h"

#include <gtest/gtest.h>

#include "platform/win/FileAttributes.h"
#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class FindTest : public TPrefixTest {
 protected:
  void SetUp() override {
    // Each file holds its own name as contents, so its size is known: c.txt.bak has 9 bytes.
    for (const char* name : {"readme", "a.txt", "B.TXT", "c.txt.bak", "d.tx", "hidden.txt"}) {
      WriteLinuxFile(OnC(std::string("data/") + name), name);
    }
    fs::create_directories(OnC("data/sub"));
    SetFileAttributes(u"C:\\data\\hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  }

  // Names are kept in the order found, so comparing the lists also checks the sorting, which
  // ignores case. FindClose runs even when the first call found nothing.
  std::vector<String> Found(const String& pattern, Integer attr = faAnyFile) {
    std::vector<String> names;
    TSearchRec rec;
    for (Integer result = FindFirst(pattern, attr, rec); result == 0; result = FindNext(rec)) names.push_back(rec.Name);
    FindClose(rec);
    return names;
  }
};

using Names = std::vector<String>;

TEST_F(FindTest, MasksMatchWithWindowsRules) {
  struct TCase {
    const char16_t* Pattern;
    Names Expected;
  };
  // As on Windows, *.* also matches names without a dot, *. matches only names without an
  // extension, and a closing question mark may match nothing, which lets d.tx through.
  const TCase cases[] = {
      {u"C:\\data\\*.*", {u".", u"..", u"a.txt", u"B.TXT", u"c.txt.bak", u"d.tx", u"hidden.txt", u"readme", u"sub"}},
      {u"C:\\DATA\\*.txt", {u"a.txt", u"B.TXT", u"hidden.txt"}},
      {u"C:\\data\\*.", {u".", u"..", u"readme", u"sub"}},
      {u"C:\\data\\?.tx?", {u"a.txt", u"B.TXT", u"d.tx"}},
      {u"C:\\data\\b.txt", {u"B.TXT"}},
      {u"C:/data/README", {u"readme"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Found(c.Pattern), c.Expected) << StringToUtf8(c.Pattern);
}

TEST_F(FindTest, TheAttributeFilterSkipsFoldersAndHiddenFiles) {
  EXPECT_EQ(Found(u"C:\\data\\*.*", 0), (Names{u"a.txt", u"B.TXT", u"c.txt.bak", u"d.tx", u"readme"}));
  // The attribute adds folders to the ordinary files instead of selecting folders alone; the
  // hidden file is still left out.
  EXPECT_EQ(Found(u"C:\\data\\*", faDirectory), (Names{u".", u"..", u"a.txt", u"B.TXT", u"c.txt.bak", u"d.tx", u"readme", u"sub"}));
  TSearchRec rec;
  // The entry exists but the filter drops it, so the search ends with no more files instead of
  // file not found.
  EXPECT_EQ(FindFirst(u"C:\\data\\sub", 0, rec), static_cast<Integer>(ERROR_NO_MORE_FILES));
}

TEST_F(FindTest, ReportsTheEntryFacts) {
  TSearchRec rec;
  ASSERT_EQ(FindFirst(u"C:\\data\\c.txt.bak", faAnyFile, rec), 0);
  EXPECT_EQ(rec.Size, 9);
  EXPECT_EQ(rec.Attr & faArchive, faArchive);
  EXPECT_GT(rec.Time, 0);
  EXPECT_GT(rec.TimeStamp(), 42000.0);  // after 2015
  EXPECT_EQ(FindNext(rec), static_cast<Integer>(ERROR_NO_MORE_FILES));
  FindClose(rec);
}

TEST_F(FindTest, DriveRootsListNoDotEntries) {
  const Names names = Found(u"C:\\*");
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names.front(), u".");
}

TEST_F(FindTest, FailuresTellWhatIsMissing) {
  TWin32FindData data;
  EXPECT_EQ(FindFirstFile(u"C:\\data\\*.xyz", data), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"C:\\nothing\\*.*", data), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"Q:\\*.*", data), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Names that no Windows program can hold are not found; UnlistedNames tells what they are.
TEST_F(FindTest, NamesWithoutAWindowsFormAreUnlisted) {
  // The two bytes are not valid UTF-8, and the second is the backslash itself.
  const std::string sjis = std::string("sjis-") + "\x95\x5c" + ".txt";
  for (const std::string& name : {std::string("a:b.txt"), std::string("back\\slash.txt"), sjis}) {
    WriteLinuxFile(OnC("data/" + name), "x");
  }
  fs::create_directories(OnC("data/c:d"));
  // The count is the six files, sub and the two dot entries; the four names added above must not
  // change it.
  EXPECT_EQ(Found(u"C:\\data\\*.*").size(), 9u);
  EXPECT_EQ(UnlistedNames(u"C:\\data"), (std::vector<std::string>{"a:b.txt", "back\\slash.txt", "c:d", sjis}));
  EXPECT_TRUE(UnlistedNames(u"C:\\data\\sub").empty());
  EXPECT_TRUE(UnlistedNames(u"C:\\missing").empty());
}

}  // namespace

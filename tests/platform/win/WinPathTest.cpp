/*
 * Checks the handling of Windows paths as text: making a full path, splitting one into root and
 * components, matching file masks and judging file names. Full paths depend on a current folder
 * per drive, which is state outside the fixture; SetUp gives it known values and TearDown resets
 * it. The mask and name tests need no such state and use no fixture.
 */
#include "platform/win/WinPath.h"

#include <gtest/gtest.h>

#include "platform/rtl/Types.h"

namespace {

class WinPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCurrentFolders();
    // Each drive remembers its own folder, and the last call also picks the current drive. C must
    // therefore come second.
    SetCurrentFolder(u"D:\\data");
    SetCurrentFolder(u"C:\\work\\sub");
  }
  void TearDown() override { ResetCurrentFolders(); }
};

struct TFullPathCase {
  const char16_t* Path;
  const char16_t* Expected;
};

TEST_F(WinPathTest, FullPathNameFollowsWindowsRules) {
  const TFullPathCase cases[] = {
      {u"c:\\a\\b", u"C:\\a\\b"},
      {u"C:/a/b", u"C:\\a\\b"},
      {u"C:\\a\\\\b\\", u"C:\\a\\b\\"},
      {u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c"},
      {u"C:\\..\\..\\a", u"C:\\a"},
      {u"C:\\A\\.", u"C:\\A"},
      {u"C:\\A\\..", u"C:\\"},
      {u"C:\\dir.\\file.txt. . ", u"C:\\dir\\file.txt"},
      {u"C:\\dir\\name \\", u"C:\\dir\\name \\"},
      {u"sub2\\x", u"C:\\work\\sub\\sub2\\x"},
      {u"..\\x", u"C:\\work\\x"},
      {u".", u"C:\\work\\sub"},
      {u"\\top", u"C:\\top"},
      {u"D:file", u"D:\\data\\file"},
      {u"d:", u"D:\\data"},
      {u"E:x", u"E:\\x"},
      {u"\\\\srv\\share\\a\\..\\..\\b", u"\\\\srv\\share\\b"},
      {u"//srv/share/a", u"\\\\srv\\share\\a"},
      {u"\\\\srv\\share", u"\\\\srv\\share"},
      {u"\\\\?\\C:\\a\\..\\b.", u"\\\\?\\C:\\a\\..\\b."},
      {u"\\\\.\\VWIN32", u"\\\\.\\VWIN32"},
      {u"", u""},
  };
  for (const TFullPathCase& c : cases) {
    EXPECT_EQ(FullPathName(c.Path), String(c.Expected)) << StringToUtf8(c.Path);
  }
}

TEST_F(WinPathTest, RootRelativePathsFollowAUncCurrentFolder) {
  SetCurrentFolder(u"\\\\srv\\share\\dir");
  // A share has no drive letter, so the current drive is a null character and "\x" goes to the
  // share's root. The folder of D is still remembered.
  EXPECT_EQ(CurrentDrive(), u'\0');
  EXPECT_EQ(FullPathName(u"\\x"), u"\\\\srv\\share\\x");
  EXPECT_EQ(FullPathName(u"y"), u"\\\\srv\\share\\dir\\y");
  EXPECT_EQ(FullPathName(u"D:z"), u"D:\\data\\z");
}

TEST_F(WinPathTest, SplitFullPathGivesRootAndComponents) {
  TPathParts parts;
  ASSERT_TRUE(SplitFullPath(u"C:\\a\\b", parts));
  EXPECT_EQ(parts.Root, u"C:");
  EXPECT_EQ(parts.Components, (std::vector<String>{u"a", u"b"}));
  ASSERT_TRUE(SplitFullPath(u"\\\\?\\UNC\\srv\\share\\x.", parts));
  EXPECT_TRUE(parts.IsUnc);
  EXPECT_EQ(parts.Root, u"\\\\srv\\share");
  EXPECT_EQ(parts.Components, (std::vector<String>{u"x."}));
  EXPECT_FALSE(SplitFullPath(u"\\\\srv", parts));
  EXPECT_FALSE(SplitFullPath(u"\\\\.\\VWIN32", parts));
}

struct TMaskCase {
  const char16_t* Name;
  const char16_t* Mask;
  bool Matches;
};

TEST(WindowsMaskTest, MatchesAsWindowsDoes) {
  // "?" may match nothing before a dot or at the end, so "a?.txt" takes a.txt, but "a?b" does not
  // take a.b. "*." takes names without an extension. Case is ignored by whole characters: U+10428
  // and U+10400 are two UTF-16 units each and still match, whereas ß is not widened to SS.
  const TMaskCase cases[] = {
      {u"abc", u"*", true},          {u"abc", u"*.*", true},       {u"a.b.c", u"*.*", true},
      {u"abc", u"*.", true},         {u"abc.txt", u"*.", false},   {u"a.b.txt", u"*.txt", true},
      {u"a.txt.bak", u"*.txt", false}, {u"A.TXT", u"*.txt", true}, {u"readme", u"*.txt", false},
      {u"a.txt", u"a?.txt", true},   {u"ab.txt", u"a?.txt", true}, {u"abc.txt", u"a?.txt", false},
      {u"a.b", u"a?b", false},       {u"x", u"?", true},           {u"xy", u"?", false},
      {u"name", u"name.*", true},    {u"name.x", u"name.*", true}, {u"names", u"name.*", false},
      {u"a", u"*.?", true},          {u"a.t", u"*.?", true},       {u"a.txt", u"*.?", false},
      {u".", u"*", true},            {u"..", u"*.*", true},        {u".", u"*.", true},
      {u"Ａｂ", u"ａＢ", true},       {u"äÖ.Я", u"ÄÖ.я", true},     {u"ß", u"SS", false},
      {u"\U00010428x", u"\U00010400X", true}, {u"abc", u"", false},
  };
  for (const TMaskCase& c : cases) {
    EXPECT_EQ(MatchesWindowsMask(c.Name, c.Mask), c.Matches) << StringToUtf8(c.Name) << " / " << StringToUtf8(c.Mask);
  }
}

TEST(WindowsNameTest, RefusesWhatWindowsRefuses) {
  EXPECT_TRUE(IsValidFileName(u"a b.txt"));
  for (const char16_t* name : {u"", u"a<b", u"a:b", u"a\"b", u"a|b", u"a?b", u"a*b", u"a\tb"}) {
    EXPECT_FALSE(IsValidFileName(name)) << StringToUtf8(name);
  }
}

}  // namespace

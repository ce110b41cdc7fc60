/*
 * Checks that clips can be found as resources in a loaded library file, and that the bundle format
 * survives a write and read and refuses altered bytes. The library tests write the fixture file to
 * drive C, load it by full path and query it by resource name and type.
 */
#include "platform/libs/Zel3Ss1.h"

#include <gtest/gtest.h>

#include "platform/win/Library.h"
#include "platform/win/ModuleResource.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

using Zel3Ss1Test = TPrefixTest;

TEST_F(Zel3Ss1Test, TheLibraryFileHoldsTheStandardClipsAsResources) {
  WriteLinuxFile(OnC("ZEL/Bin/ZEL3SS1.DLL"), fixtures::FixtureBytes("ZEL3SS1.DLL"));
  const HMODULE library = LoadLibrary(u"C:\\ZEL\\Bin\\ZEL3SS1.DLL");
  ASSERT_NE(library, 0u);
  // "#150" is the Windows notation for the integer resource ID 150. The type is given in lower
  // case here and in upper case below, so its match must ignore case.
  for (const char16_t* name : {u"#150", u"#151", u"#152", u"#160", u"#161", u"#162", u"#163", u"#164"}) {
    EXPECT_TRUE(FindResource(library, name, u"avi").has_value()) << StringToUtf8(name);
  }
  EXPECT_FALSE(FindResource(library, u"#165", u"AVI").has_value());
  // The name #160 exists, but only as AVI: name and type must both match.
  EXPECT_FALSE(FindResource(library, u"#160", u"BITMAP").has_value());
  FreeLibrary(library);
}

TEST_F(Zel3Ss1Test, IsFoundOnlyWhereItsFileLies) {
  // Loading fails before the file is written, which shows that the later success depends on the
  // file.
  EXPECT_EQ(LoadLibrary(u"C:\\ZEL\\Bin\\ZEL3SS1.DLL"), 0u);
  WriteLinuxFile(OnC("ZEL/Bin/ZEL3SS1.DLL"), fixtures::FixtureBytes("ZEL3SS1.DLL"));
  const HMODULE library = LoadLibrary(u"C:\\ZEL\\Bin\\ZEL3SS1.DLL");
  ASSERT_NE(library, 0u);
  EXPECT_TRUE(FindResource(library, u"#160", u"AVI").has_value());
  // The resources are read from the file: a file emptied after loading holds none.
  WriteLinuxFile(OnC("ZEL/Bin/ZEL3SS1.DLL"), "");
  EXPECT_FALSE(FindResource(library, u"#160", u"AVI").has_value());
  FreeLibrary(library);
}

TEST(ResourceBundleTest, ReadsWhatWasWrittenAndRejectsDamagedBundles) {
  const std::vector<TBundledResource> resources = {{"AVI", "#160", "frames"}, {"BITMAP", "LOGO", ""}};
  const std::string bundle = WriteResourceBundle(resources);
  // The second resource has no bytes, so the round trip also covers an empty payload.
  const auto read = ReadResourceBundle(bundle);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].Name, "#160");
  EXPECT_EQ((*read)[0].Bytes, "frames");
  EXPECT_EQ((*read)[1].Type, "BITMAP");

  std::string badCount = bundle;
  badCount[8] = '\x7F';
  // In turn: empty, cut to seven bytes, one byte short, one byte too long, a different
  // seven-character start, and a changed byte at offset 8. The reader must therefore account for
  // the exact length, with nothing left over.
  const std::string damaged[] = {"", bundle.substr(0, 7), bundle.substr(0, bundle.size() - 1), bundle + "x",
                                 "ZEL3SS2" + bundle.substr(7), badCount};
  for (const std::string& bytes : damaged) EXPECT_FALSE(ReadResourceBundle(bytes).has_value()) << bytes.size();
}

}  // namespace

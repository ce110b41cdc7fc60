// The fixture databases that the tests copy: a copy holds what its script built, and a script
// whose bytes changed is built anew rather than served from an older copy.

#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win/Prefix.h"

namespace {

class FixtureDatabaseTest : public ::testing::Test {
 protected:
  // The scripts come from a folder of the test's own, through the fixture folder's override.
  void SetUp() override {
    if (const char* folder = std::getenv("TEST_FIXTURES")) FFormerFolder = folder;
    setenv("TEST_FIXTURES", FPrefix.MakeFolder("scripts").c_str(), 1);
  }
  void TearDown() override {
    if (FFormerFolder.empty()) unsetenv("TEST_FIXTURES");
    else setenv("TEST_FIXTURES", FFormerFolder.c_str(), 1);
  }

  void WriteScript(const std::string& text) {
    std::ofstream(fixtures::FixtureFile("Copied.sql"), std::ios::binary) << text;
  }

  static bool HasTable(const String& database, const String& table) {
    return fixtures::SelectInteger(database, u"select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '" +
                                                 table + u"'") == 1;
  }

  TTemporaryPrefix FPrefix;
  std::string FFormerFolder;
};

TEST_F(FixtureDatabaseTest, CopiesHoldTheTablesOfTheScriptAsItIsNow) {
  WriteScript("create table FIRSTLAYOUT (ID integer);\n");
  fixtures::CreateFixtureDatabase(u"C:\\one\\a.fdb", "Copied.sql");
  fixtures::CreateFixtureDatabase(u"C:\\two\\b.fdb", "Copied.sql");
  WriteScript("create table SECONDLAYOUT (ID integer);\n");
  fixtures::CreateFixtureDatabase(u"C:\\three\\c.fdb", "Copied.sql");

  EXPECT_TRUE(HasTable(u"C:\\one\\a.fdb", u"FIRSTLAYOUT"));
  EXPECT_TRUE(HasTable(u"C:\\two\\b.fdb", u"FIRSTLAYOUT"));
  EXPECT_TRUE(HasTable(u"C:\\three\\c.fdb", u"SECONDLAYOUT"));
  EXPECT_FALSE(HasTable(u"C:\\three\\c.fdb", u"FIRSTLAYOUT"));
}

}  // namespace

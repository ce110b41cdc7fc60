/*
 * Checks how a connection opens, refuses and reopens a Firebird database, and what it reads from
 * one. Changing the parameters or closing the connection closes its datasets, and opening a query
 * connects again when needed. Other tests cover which driver, character set and client library are
 * accepted, how tables are listed, and how a script is cut into statements. Where a setting must
 * prove to be stored in the database, a fresh connection reads it back.
 */
#include <gtest/gtest.h>

#include "platform/db/DatabaseError.h"
#include "platform/db/DriverLink.h"
#include "platform/db/FirebirdClient.h"
#include "platform/win/Library.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

class ConnectionTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    // The quoted name keeps its small letters while the others are folded to capitals, and the
    // view tells tables from other relations. The table name test counts on exactly these four.
    return u"CREATE TABLE KANYO (CD INTEGER);"
           u"CREATE TABLE \"lower\" (X INTEGER);"
           u"CREATE VIEW V_KANYO AS SELECT CD FROM KANYO;"
           u"CREATE TABLE BUKA (BUKACD INTEGER);";
  }
};

TEST_F(ConnectionTest, ConnectsOnDemandThroughTheMappedWindowsPath) {
  PointConnection(FConnection, u"c:\\DATA\\Test.FDB");
  EXPECT_FALSE(FConnection.Connected());
  auto query = Query(u"select count(*) from KANYO");
  query->Open();
  EXPECT_TRUE(FConnection.Connected());
  FConnection.Close();
  EXPECT_FALSE(query->Active()) << "closing the connection closes its datasets";
  // The query connects again by itself; nobody opens the connection for it.
  query->Open();
  EXPECT_EQ(query->Fields(0).AsInteger(), 0);
}

TEST_F(ConnectionTest, AMissingDatabaseFailsWhenFirstOpened) {
  auto query = Query(u"select * from KANYO");
  query->Open();
  PointConnection(FConnection, u"C:\\data\\none.fdb");
  EXPECT_FALSE(FConnection.Connected()) << "new parameters take effect at the next use";
  EXPECT_FALSE(query->Active());
  try {
    query->Open();
    ADD_FAILURE() << "a missing file opened";
  } catch (const EFDDBEngineException& e) {
    // The error has to name the file, so that the user can tell which database is missing.
    EXPECT_NE(StringToUtf8(e.Message()).find("none.fdb"), std::string::npos);
  }
  EXPECT_FALSE(FConnection.Connected());
}

// The engine takes a file's name in the process's character type, which a program without a
// screen never set: the layer sets it before its first engine call.
TEST_F(ConnectionTest, ADatabaseUnderAJapaneseFolderOpensWithoutAScreen) {
  fs::create_directories(FPrefix.DriveC() / "日本語 フォルダ");
  const String path = u"C:\\日本語 フォルダ\\見本.fdb";
  CreateDatabaseFile(path, 4096, false);
  TFDConnection connection;
  PointConnection(connection, path);
  // RDB$DATABASE is a system table with a single row, so 1 is right for a database without tables
  // of its own.
  EXPECT_EQ(ValueAsLargeInt(SelectValue(connection, u"select count(*) from RDB$DATABASE")), 1);
  EXPECT_TRUE(fs::exists(FPrefix.DriveC() / "日本語 フォルダ" / "見本.fdb"));
}

// "ForcedWrites" sets the header's forced writes at the attach: every later attach without the
// parameter finds them as set, and writes as they say.
TEST_F(ConnectionTest, ForcedWritesSetAtTheAttachStayInTheHeader) {
  const String path = u"C:\\forced.fdb";
  CreateDatabaseFile(path, 4096, false);
  // Each call makes a new connection without the parameter, so the answer can come only from the
  // database and not from what another connection was told.
  const auto headerSays = [&] {
    TFDConnection plain;
    PointConnection(plain, path);
    return plain.ForcedWrites();
  };
  EXPECT_FALSE(headerSays());
  // The header starts with forced writes off, so true comes first and both passes really change
  // it.
  for (const bool on : {true, false}) {
    TFDConnection setting;
    PointConnection(setting, path);
    setting.Params().SetValue(u"ForcedWrites", on ? u"True" : u"False");
    EXPECT_EQ(setting.ForcedWrites(), on);
    setting.Close();
    EXPECT_EQ(headerSays(), on);
  }
}

TEST_F(ConnectionTest, OnlyTheFirebirdDriverInUtf8Connects) {
  FConnection.Params().SetValue(u"DriverID", u"IB");
  EXPECT_THROW(FConnection.Open(), EFDException);
  // Undoes the wrong driver, so that the next refusal is about the character set.
  PointConnection(FConnection, FPath);
  FConnection.Params().SetValue(u"CharacterSet", u"SJIS_0208");
  EXPECT_THROW(FConnection.Open(), EFDException);
  EXPECT_FALSE(FConnection.Connected());
}

TEST_F(ConnectionTest, VendorLibIsKeptButOnlyTheSystemLibraryIsUsed) {
  const String mainFolder = u"C:\\Program Files\\Maker\\Main\\fbembed.dll";
  TFDPhysFBDriverLink link;
  link.SetVendorLib(mainFolder);
  EXPECT_EQ(link.VendorLib(), mainFolder);
  // The given path is kept for reading back but is not the one loaded: a path ending in
  // fbembed.dll leads to the system's client library.
  EXPECT_EQ(ResolveVendorLibrary(), FirebirdClientLibrary());
  EXPECT_NO_THROW(FConnection.Open());
  FConnection.Close();

  link.SetVendorLib(u"C:\\elsewhere\\fbclient.dll");
  EXPECT_THROW(FConnection.Open(), EFDException);
  EXPECT_EQ(link.VendorLib(), u"C:\\elsewhere\\fbclient.dll");
  {
    TFDPhysFBDriverLink newer;
    newer.SetVendorLib(u"FBEMBED.DLL");
    EXPECT_NO_THROW(FConnection.Open()) << "the newest link counts";
    FConnection.Close();

    SetModuleAbsent(u"fbembed.dll", true);
    auto query = Query(u"select * from KANYO");
    EXPECT_THROW(query->Open(), EFDException) << "a library that cannot be loaded";
    // Reset before the newer link goes out of scope, so that the last Open fails because of the
    // older link's path and not a missing module.
    ResetAbsentModules();
  }
  // With the newer link destroyed, the older one counts again, and its library is refused as
  // before.
  EXPECT_THROW(FConnection.Open(), EFDException);
}

TEST_F(ConnectionTest, TableNamesAreTheDatabasesOwnTables) {
  TStringList names;
  // Must be gone afterwards: the list is replaced, not added to.
  names.Add(u"stale");
  FConnection.GetTableNames(u"", u"", u"", names, {TFDPhysObjectScope::osMy},
                            {TFDPhysTableKind::tkTable});
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.Strings(0), u"BUKA");
  EXPECT_EQ(names.Strings(1), u"KANYO");
  EXPECT_EQ(names.Strings(2), u"\"lower\"") << "a name that needs its quotes keeps them";
  // The pattern has to fit from the first letter, so V_KANYO stays out although it contains a K.
  FConnection.GetTableNames(u"", u"", u"K%", names);
  EXPECT_EQ(names.Text(), u"KANYO\r\n");
  FConnection.GetTableNames(u"", u"", u"", names);
  EXPECT_EQ(names.Count(), 4) << "views are listed by default";
}

TEST_F(ConnectionTest, ScriptsSplitOnTheirTerminators) {
  // With ^ as the terminator, the semicolons in the trigger's body do not cut it. Later a
  // semicolon in a string and one in a comment must not cut either, and the closing comment must
  // not be run as a statement.
  ExecuteSqlScript(FConnection,
                   u"-- a trigger needs another terminator\n"
                   u"SET TERM ^ ;\n"
                   u"CREATE TRIGGER KANYO_BI FOR KANYO BEFORE INSERT AS\n"
                   u"BEGIN NEW.CD = NEW.CD + 1; END^\n"
                   u"SET   TERM ; ^\n"
                   u"COMMIT;\n"
                   u"CREATE TABLE NOTES (T VARCHAR(5));\n"
                   u"INSERT INTO NOTES VALUES (';');\n"
                   u"INSERT INTO KANYO VALUES (1) /* ; */;\n"
                   u"-- the end\n");
  EXPECT_EQ(ValueAsString(SelectValue(FConnection, u"select T from NOTES")), u";");
  // The script inserts 1 and the trigger adds 1, so 2 shows that the trigger was created whole and
  // before the insert.
  EXPECT_EQ(ValueAsLargeInt(SelectValue(FConnection, u"select CD from KANYO")), 2);
  EXPECT_THROW(ExecuteSqlScript(FConnection, u"INSERT INTO NOWHERE VALUES (1);"),
               EFDDBEngineException);
}

}  // namespace

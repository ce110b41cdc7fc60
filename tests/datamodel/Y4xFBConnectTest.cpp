// The connection module and the driver module: the four connection parameters, the
// on-demand opening, the empty-text rule and the driver link's library path.

#include "datamodel/Y4xFBConnect.h"

#include <gtest/gtest.h>

#include "datamodel/Y40DBDriver.h"
#include "platform/db/DatabaseError.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

TEST(ZOZConnectDataModuleTest, APathSetsExactlyTheFourParameters) {
  ZOZConnectDataModule module;
  module.SetDatabaseFullPath(u"C:\\A\\Trn\\Y40DATA.KFB");
  EXPECT_EQ(module.ADCommonConnection().Params().Text(),
            u"DriverID=FB\r\nDatabase=C:\\A\\Trn\\Y40DATA.KFB\r\nUser_Name=SYSDBA\r\n"
            u"CharacterSet=UTF8\r\n");
  // A second path replaces the Database value in place, so the count stays at 4.
  module.SetDatabaseFullPath(u"C:\\B\\Y4XCOM.KFB");
  EXPECT_EQ(module.ADCommonConnection().Params().Values(u"Database"), u"C:\\B\\Y4XCOM.KFB");
  EXPECT_EQ(module.ADCommonConnection().Params().Count(), 4);
  EXPECT_EQ(module.DatabaseFullPath(), u"C:\\B\\Y4XCOM.KFB");
}

TEST(ZOZConnectDataModuleTest, AnEmptyPathOnANewModuleLeavesNoParameters) {
  ZOZConnectDataModule module;
  // Without a path even the fixed parameters, such as the driver and the user name, are not
  // written.
  module.SetDatabaseFullPath(u"");
  EXPECT_EQ(module.ADCommonConnection().Params().Count(), 0);
}

TEST(ZOZConnectDataModuleTest, AMissingDatabaseFailsWhenTheFirstQueryOpens) {
  TTemporaryPrefix prefix;
  ZOZConnectDataModule module;
  // Setting a path that does not exist raises nothing; the error comes only when a query needs the
  // connection.
  module.SetDatabaseFullPath(u"C:\\Nowhere\\Y40DATA.KFB");
  EXPECT_FALSE(module.ADCommonConnection().Connected());
  module.ADView().SQL().SetText(u"select * from KANYO");
  EXPECT_THROW(module.ADView().Open(), EFDDBEngineException);
}

class ConnectionModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { FModule.SetDatabaseFullPath(FDatabase.Path()); }

  // Declared before the module, so the module is destroyed first, while its database still exists.
  fixtures::TTestDatabase FDatabase;
  ZOZConnectDataModule FModule;
};

TEST_F(ConnectionModuleTest, OpensTheDatabaseOnDemand) {
  EXPECT_FALSE(FModule.ADCommonConnection().Connected());
  // Firebird leaves RDB$DB_KEY out of the star, so it is named separately and counts as one of the
  // 200 fields below.
  FModule.ADEdit().SQL().SetText(u"select KANYO.*, RDB$DB_KEY from KANYO order by RDB$DB_KEY");
  FModule.ADEdit().Open();
  EXPECT_TRUE(FModule.ADCommonConnection().Connected());
  EXPECT_EQ(FModule.ADEdit().FieldCount(), 200);
}

TEST_F(ConnectionModuleTest, SettingTheSamePathAgainKeepsTheConnection) {
  FModule.ADView().Open(u"select * from TOWN");
  // The connection and the open query must both survive this call, as a reconnect would close the
  // view.
  FModule.SetDatabaseFullPath(FDatabase.Path());
  EXPECT_TRUE(FModule.ADCommonConnection().Connected());
  EXPECT_TRUE(FModule.ADView().Active());
}

TEST_F(ConnectionModuleTest, ATemporaryQueryWritesAnEmptyTextAsAnEmptyText) {
  auto query = FModule.CreateTmpQuery();
  query->Open(u"select * from BUKA");
  query->Append();
  query->FieldByName(u"BUKACD").SetAsInteger(1);
  query->FieldByName(u"BUKANAME").SetAsString(u"");
  query->Post();
  auto check = FModule.CreateTmpQuery();
  // In SQL a null never equals an empty text, so the row is found only if the text was stored as
  // empty and not turned into null.
  check->Open(u"select BUKANAME from BUKA where BUKANAME = '' and BUKANAME is not null");
  EXPECT_EQ(check->RecordCount(), 1);
}

TEST_F(ConnectionModuleTest, TheTablesOfTheDatabaseAreListed) {
  auto tables = FModule.CreateTableList();
  for (const char16_t* table : {u"KANYO", u"SAGENSEN", u"BUKA", u"TOWN", u"FUYO", u"PAYDATA",
                                u"JYUTAKU", u"LIFEINS"}) {
    EXPECT_GE(tables->IndexOf(table), 0) << StringToUtf8(table);
  }
  // The loop shows that the eight names are present; the exact count shows that nothing else, such
  // as a system table, is listed.
  EXPECT_EQ(tables->Count(), 8);
}

TEST_F(ConnectionModuleTest, TheDriverLinkNamesTheLibraryBesideTheProgram) {
  // ExtractFilePath keeps the trailing backslash, so the file name is appended directly.
  EXPECT_EQ(FBDataDirver()->FIBDriverLink().VendorLib(),
            ExtractFilePath(ProgramFileName()) + u"fbembed.dll");
  EXPECT_EQ(FBDataDirver()->FWaitCursor().Provider(), u"Forms");
}

TEST_F(ConnectionModuleTest, ConnectionsOpenWithTheMainApplicationsLibrary) {
  // The link is held by reference and belongs to the driver module that FBDataDirver returns, so a
  // change here outlasts the test unless it is undone.
  TFDPhysFBDriverLink& link = FBDataDirver()->FIBDriverLink();
  const String before = link.VendorLib();
  link.SetVendorLib(u"C:\\ZEL\\Zu2015\\fbembed.dll");
  EXPECT_EQ(link.VendorLib(), u"C:\\ZEL\\Zu2015\\fbembed.dll");
  EXPECT_NO_THROW(FModule.ADView().Open(u"select * from KANYO"));
  // Reached even when a check above fails, since the EXPECT macros carry on, so later tests find
  // the earlier library path again.
  link.SetVendorLib(before);
}

}  // namespace

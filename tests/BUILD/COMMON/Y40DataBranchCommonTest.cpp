// The process-mode items and the search for a year's client-data folder by its control file.

#include "BUILD/COMMON/Y40DataBranchCommon.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

TEST(TProcModeItemsTest, AssignCopiesAllButTheSystemDisagreement) {
  TProcModeItems source;
  EXPECT_TRUE(source.IsTounen);
  EXPECT_TRUE(source.Id.IsNull());
  source.ProcessDiv = rpdResend;
  source.IsSansho = true;
  source.HasNextData = true;
  source.Id.SetAsInteger(4);
  source.IsDataBranch = true;
  source.IsTounen = false;
  source.ETaxSendStatus = essCompleted;
  source.IsSysDisagreement = true;
  source.IsReadingCompleted = true;

  TProcModeItems target;
  target.Assign(source);
  source.Id.SetAsInteger(5);
  EXPECT_EQ(target.ProcessDiv, rpdResend);
  EXPECT_TRUE(target.IsSansho);
  EXPECT_TRUE(target.HasNextData);
  EXPECT_EQ(target.Id.AsInteger(), 4);
  EXPECT_TRUE(target.IsDataBranch);
  EXPECT_FALSE(target.IsTounen);
  EXPECT_EQ(target.ETaxSendStatus, essCompleted);
  EXPECT_FALSE(target.IsSysDisagreement);
  EXPECT_TRUE(target.IsReadingCompleted);
}

class TSearchETTest : public ::testing::Test {
 protected:
  // The control file as the client data manager writes it, in upper case.
  static void ControlFile(const String& dir, const String& year) {
    fixtures::TSuiteInstallation::WriteFile(
        dir + u"\\CLDTCTRL", "[SYSTEM0]\r\n05=0001\r\n[SYSTEM1]\r\n999902=" + StringToAnsi(year) + "\r\n");
  }

  void SetUp() override {
    ControlFile(u"C:\\Root\\A\\00010000", u"2015");
    ControlFile(u"C:\\Root\\B\\x1", u"2014");
    ControlFile(u"C:\\Root\\B\\x2", u"2015");
    ControlFile(u"C:\\Root\\C", u"2015");
    ControlFile(u"C:\\Root\\D", u"");
  }

  TTemporaryPrefix FPrefix;
};

// Folders ending in "0000" never count; the first match in walk order ends the walk.
TEST_F(TSearchETTest, FindsTheFirstFolderOfTheYear) {
  TSearchET search;
  EXPECT_EQ(search.Execute(2015, u"C:\\Root"), u"C:\\Root\\B\\x2");
  EXPECT_EQ(search.Execute(2014, u"C:\\Root\\"), u"C:\\Root\\B\\x1");
}

TEST_F(TSearchETTest, NoMatchGivesTheEarlierResult) {
  TSearchET search;
  EXPECT_EQ(search.Execute(2099, u"C:\\Root"), u"");
  search.Execute(2015, u"C:\\Root");
  EXPECT_EQ(search.Execute(2099, u"C:\\Root"), u"C:\\Root\\B\\x2");
}

TEST_F(TSearchETTest, AYearThatIsNoNumberEndsTheSearch) {
  ControlFile(u"C:\\Root\\B\\x0", u"H27");
  TSearchET search;
  EXPECT_THROW(search.Execute(2015, u"C:\\Root"), EConvertError);
}

TEST_F(TSearchETTest, TheWindowMessagesRunWhileTheSearchWalks) {
  int pumps = 0;
  SetProcessMessagesHook([&] { ++pumps; });
  const auto unhook = ScopeExit([] { SetProcessMessagesHook(nullptr); });
  TSearchET search;
  EXPECT_EQ(search.Execute(2099, u"C:\\Root"), u"");
  // Eight folders entered, five control files read.
  EXPECT_EQ(pumps, 13);
}

// A link to a folder is never entered: neither one to a folder of the year elsewhere, nor two
// links of a folder to itself, which would double the walk at every level.
TEST_F(TSearchETTest, LinksToFoldersAreNotWalked) {
  ControlFile(u"C:\\Root\\E\\x", u"2013");
  const auto link = [](const std::filesystem::path& target, const String& name) {
    std::filesystem::create_directory_symlink(target, MapWindowsPath(name).Path);
  };
  link(MapWindowsPath(u"C:\\Root\\C").Path, u"C:\\Root\\A\\c");
  link(".", u"C:\\Root\\E\\x\\l1");
  link(".", u"C:\\Root\\E\\x\\l2");
  TSearchET search;
  ASSERT_EQ(search.Execute(2015, u"C:\\Root"), u"C:\\Root\\B\\x2");
  int pumps = 0;
  SetProcessMessagesHook([&] { ++pumps; });
  const auto unhook = ScopeExit([] { SetProcessMessagesHook(nullptr); });
  EXPECT_EQ(search.Execute(2099, u"C:\\Root"), u"C:\\Root\\B\\x2");
  // The eight folders and five control files of the tree, and E and E\x with its file.
  EXPECT_EQ(pumps, 16);
}

TEST_F(TSearchETTest, AMissingFolderIsAnError) {
  TSearchET search;
  EXPECT_THROW(search.Execute(2015, u"C:\\Nowhere"), EInOutError);
}

}  // namespace

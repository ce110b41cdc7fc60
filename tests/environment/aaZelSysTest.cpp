#include "environment/aaZelSys.h"

#include <gtest/gtest.h>

#include "environment/aaUsrInf.h"
#include "foundation/ssComFolder.h"
#include "tests/environment/EnvironmentTest.h"

namespace {

using environment_test::EnvironmentTest;

class aaZelSysTest : public EnvironmentTest {};

// The component made before anything else asked for the suite's folders still reads the
// office file of the data folder that the registry names.
TEST_F(aaZelSysTest, TheOfficeFileIsReadFromTheRegistrysDataFolder) {
  fixtures::TSuiteInstallation::SetCommonFolderOverride(u"DataFolder", u"D:\\ZelData");
  TaaZelusrInf info(u"D:\\ZelData");
  info.SetJimsyoCode(123);
  ASSERT_TRUE(info.Write(false));
  FreeCommonFolder();
  const TaaZelSys sys(nullptr);
  EXPECT_EQ(sys.JimsyoCode(), 123);
  EXPECT_EQ(CommonFolder()->GetDataFolder(), u"D:\\ZelData");
}

}  // namespace

#include "platform/libs/NxDtCtrl.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/Library.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class NxDtCtrlTest : public TPrefixTest {
 protected:
  void SetUp() override { WriteLinuxFile(OnC("UVR/NxDtCtrl.dll"), ""); }
  void TearDown() override { ClearNxDtCtrlAnswers(); }
};

// The companion program is not here: its library loads only once a test answers for it, and
// then only where its file lies.
TEST_F(NxDtCtrlTest, LoadableOnlyWithAnswers) {
  EXPECT_EQ(LoadLibrary(u"C:\\UVR\\NxDtCtrl.dll"), 0u);
  SetNxDtCtrlAnswers({[](const std::string& code, int kojin, const std::string& systemId) {
                        return code == "00001001" && kojin == 2 && systemId == "ETAX40_W" ? 3 : 0;
                      },
                      {}});
  EXPECT_EQ(LoadLibrary(u"C:\\Other\\NxDtCtrl.dll"), 0u);
  const HMODULE module = LoadLibrary(u"C:\\UVR\\NxDtCtrl.dll");
  ASSERT_NE(module, 0u);
  EXPECT_EQ(GetProcAddressAs<TCheckDataOnSV>(module, "CheckDataOnSV")("00001001", 2, "ETAX40_W"), 3);
  // An answer not given: as without the library.
  EXPECT_EQ(std::string(GetProcAddressAs<TNxGetDataPath>(module, "GetDataPath")("00001001", 2, "ETAX40_W")), "");
  FreeLibrary(module);
  ClearNxDtCtrlAnswers();
  EXPECT_EQ(LoadLibrary(u"C:\\UVR\\NxDtCtrl.dll"), 0u);
}

}  // namespace

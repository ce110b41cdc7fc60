/*
 * Checks the waiting, error, class-name and FPU helpers. The wait tests inject a clock, a sleep
 * and a message pump through hooks, so each pass can be counted without real time going by. The
 * other tests call the helpers directly, on small classes or on the real FPU state.
 */
#include "foundation/ssUtils.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "platform/rtl/MessagePump.h"

namespace {

// A tick counter that only the injected sleep advances, so waits take no real time.
class WaitTest : public ::testing::Test {
 protected:
  Cardinal Ticks = 0;
  std::vector<Cardinal> Sleeps;
  int Pumps = 0;

  void SetUp() override {
    SetTickSource([this] { return Ticks; });
    SetSleepHook([this](Cardinal ms) {
      Sleeps.push_back(ms);
      Ticks += ms;
    });
    SetProcessMessagesHook([this] { ++Pumps; });
  }
  void TearDown() override {
    // The hooks hold a pointer to this fixture, so they must be gone before it is destroyed.
    SetProcessMessagesHook(nullptr);
    ResetSleepHook();
    ResetTickSource();
  }
};

class TForm : public TObject {
  CLASS_INFO(TForm, TObject)
};
class TssMainFmBase : public TForm {
  CLASS_INFO(TssMainFmBase, TForm)
};
class TfmRestoreMain : public TssMainFmBase {
  CLASS_INFO(TfmRestoreMain, TssMainFmBase)
};

}  // namespace

TEST_F(WaitTest, ZeroAndNegativeWaitsPumpOnce) {
  for (Integer ms : {0, -5}) {
    Sleeps.clear();
    Pumps = 0;
    WaitWithMessages(ms);
    EXPECT_EQ(Sleeps, std::vector<Cardinal>{1}) << ms;
    EXPECT_EQ(Pumps, 1) << ms;
  }
}

// The wait ends only when the elapsed time exceeds the limit. With one tick per pass, 10 ticks
// still go on and 11 end it, so there are 11 pumps.
TEST_F(WaitTest, WaitEndsWhenMoreThanTheTimeHasPassed) {
  WaitWithMessages(10);
  EXPECT_EQ(Pumps, 11);
  EXPECT_EQ(Ticks, 11u);
}

TEST_F(WaitTest, WrapOfTheTickCounterDoesNotLengthenTheWait) {
  // Sixteen ticks before the wrap. Unsigned subtraction still gives the true elapsed time: the
  // counter ends at 85, which is 101 ticks later.
  Ticks = 0xFFFFFFF0u;
  WaitWithMessages(100);
  EXPECT_EQ(Pumps, 101);
  EXPECT_EQ(Ticks, 0xFFFFFFF0u + 101u);
}

TEST_F(WaitTest, ExceptionOfAMessageHandlerReachesTheCaller) {
  SetProcessMessagesHook([] { throw EAbort(u"closed"); });
  EXPECT_THROW(WaitWithMessages(1000), EAbort);
  // One recorded sleep shows that the sleep comes before the pump and that the exception ends the
  // loop at once.
  EXPECT_EQ(Sleeps.size(), 1u);
}

TEST_F(WaitTest, SleepMsSleepsTheGivenTimeAndNothingForANegativeOne) {
  SleepMs(30);
  SleepMs(-4);
  EXPECT_EQ(Sleeps, (std::vector<Cardinal>{30, 0}));
  EXPECT_EQ(Pumps, 0);
}

TEST(ssUtilsTest, CreateIoErrorCarriesTheCode) {
  for (Integer code : {5, -3}) {
    EInOutError e = CreateIoError(code);
    EXPECT_EQ(e.ErrorCode(), code);
    EXPECT_EQ(e.Message(), code == 5 ? u"I/Oエラー (5)" : u"I/Oエラー (-3)");
  }
  EXPECT_THROW(throw CreateIoError(5), EInOutError);
}

TEST(ssUtilsTest, InheritsFromNameWalksTheAncestorsInAnyLetterCase) {
  TfmRestoreMain form;
  EXPECT_TRUE(InheritsFromName(&form, u"tssmainfmbase"));
  EXPECT_TRUE(InheritsFromName(&form, u"TFORM"));
  EXPECT_TRUE(InheritsFromName(&form, u"TfmRestoreMain"));
  EXPECT_TRUE(InheritsFromName(&form, u"tobject"));
  EXPECT_FALSE(InheritsFromName(&form, u"TssDlgFmBase"));
  // A mere prefix of an ancestor's name must not match.
  EXPECT_FALSE(InheritsFromName(&form, u"TFor"));
  EXPECT_FALSE(InheritsFromName(nullptr, u"TObject"));
  TForm plain;
  EXPECT_FALSE(InheritsFromName(&plain, u"TssMainFmBase"));
}

TEST(ssUtilsTest, NoPrivilegesAndNoLibraryOnThisSystem) {
  EXPECT_FALSE(EnablePrivilege(u"SeBackupPrivilege", 2));
  EXPECT_FALSE(IsModuleDll());
}

TEST(ssUtilsTest, ResetFpuControlWordRoundsToNearestWithTrapsMasked) {
  // Start from another rounding mode, or the reset would have nothing to change.
  std::fesetround(FE_UPWARD);
  ResetFpuControlWord();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  // Volatile keeps the compiler from folding the division, so it runs under the control word just
  // set.
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
#if defined(__x86_64__) || defined(__i386__)
  unsigned short cw = 0;
  asm volatile("fnstcw %0" : "=m"(cw));
  EXPECT_EQ((cw >> 8) & 3, 3) << "x87 precision is not extended";
  EXPECT_EQ(cw & 0x3F, 0x3F) << "an x87 exception is unmasked";
#endif
}

/*
 * Checks the replaceable parts of the message pump: message processing, the tick count and
 * sleeping. The tests install lambdas, watch the effect and go back to the default behaviour. The
 * hooks outlive a single test, so the fixture's teardown resets them; a lambda that captured a
 * test's locals by reference must not be called later.
 */
#include "platform/rtl/MessagePump.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "platform/rtl/Exception.h"

namespace {

Cardinal MonotonicMs() {
  // Widening to 64 bits comes before the multiplication, so the seconds cannot overflow; the final
  // cast may wrap.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Cardinal>(static_cast<UInt64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

class MessagePumpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetProcessMessagesHook(nullptr);
    ResetTickSource();
    ResetSleepHook();
  }
};

}  // namespace

TEST_F(MessagePumpTest, ProcessMessagesRunsTheHookWhenThereIsOne) {
  ProcessMessages();  // no hook: nothing to do
  int calls = 0;
  SetProcessMessagesHook([&] { ++calls; });
  ProcessMessages();
  ProcessMessages();
  EXPECT_EQ(calls, 2);
  SetProcessMessagesHook([] { throw EAbort(u"stop"); });
  EXPECT_THROW(ProcessMessages(), EAbort);
  SetProcessMessagesHook(nullptr);
  ProcessMessages();
}

TEST_F(MessagePumpTest, TicksComeFromTheMonotonicClockUnlessReplaced) {
  Cardinal before = MonotonicMs();
  Cardinal ticks = GetTickCount();
  Cardinal after = MonotonicMs();
  // Unsigned differences stay right across a wrap, and ticks earlier than before would give a huge
  // value and fail.
  EXPECT_LE(ticks - before, after - before);
  SetTickSource([] { return 0xFFFFFFFFu; });
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
  ResetTickSource();
  EXPECT_NE(GetTickCount(), 0xFFFFFFFFu);
}

TEST_F(MessagePumpTest, SleepGoesToTheHookOrToTheSystem) {
  std::vector<Cardinal> sleeps;
  SetSleepHook([&](Cardinal ms) { sleeps.push_back(ms); });
  Sleep(5000);
  // A zero wait reaches the hook too.
  Sleep(0);
  EXPECT_EQ(sleeps, (std::vector<Cardinal>{5000, 0}));
  ResetSleepHook();
  Cardinal before = MonotonicMs();
  Sleep(3);
  EXPECT_GE(MonotonicMs() - before, 3u);
  Sleep(0);
}

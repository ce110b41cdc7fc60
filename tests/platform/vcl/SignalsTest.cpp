// A process that waits where a termination signal does not reach its loop is ended after its
// grace time, once the write in hand is done, and after its way out; a write that never
// returns does not keep it.

#include "platform/vcl/Signals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;

void SayWayOut() { std::fputs("the way out ran\n", stderr); }

TEST(SignalsTest, AProcessThatWaitsIsEndedAfterItsGraceOnceItsWriteInHandIsDone) {
  EXPECT_EXIT(
      {
        TerminateOnSignals();
        EndLingeringProcess(200ms, 7, SayWayOut);
        {
          const TUnbrokenWrite write;
          raise(SIGTERM);
          EXPECT_TRUE(TerminationRequested());
          // The write in hand outlasts the grace time, but not twice.
          std::this_thread::sleep_for(300ms);
          std::fputs("the write is done\n", stderr);
        }
        // A wait that no message loop ends.
        for (;;) pause();
      },
      ::testing::ExitedWithCode(7), "the way out ran\n(.|\n)*the write is done");
}

TEST(SignalsTest, AWriteThatNeverReturnsEndsWithTheSecondGrace) {
  EXPECT_EXIT(
      {
        TerminateOnSignals();
        EndLingeringProcess(100ms, 7, SayWayOut);
        const TUnbrokenWrite write;
        raise(SIGTERM);
        for (;;) pause();
      },
      ::testing::ExitedWithCode(7), "the way out ran");
}

// The way out that never returns ends as well.
TEST(SignalsTest, AWayOutThatNeverReturnsEndsWithTheSecondGrace) {
  EXPECT_EXIT(
      {
        TerminateOnSignals();
        EndLingeringProcess(100ms, 7, [] {
          SayWayOut();
          for (;;) pause();
        });
        raise(SIGTERM);
        for (;;) pause();
      },
      ::testing::ExitedWithCode(7), "the way out ran");
}

// The hang-up of a closed terminal asks for the end as SIGTERM does, but not in a process that
// was started to outlive its terminal (nohup).
TEST(SignalsTest, AHangUpAsksForTheEndUnlessTheProcessWasStartedIgnoringIt) {
  for (const auto start : {SIG_DFL, SIG_IGN}) {
    EXPECT_EXIT(
        {
          signal(SIGHUP, start);
          TerminateOnSignals();
          raise(SIGHUP);
          _exit(TakeTerminationRequest() ? 3 : 4);
        },
        ::testing::ExitedWithCode(start == SIG_DFL ? 3 : 4), "");
  }
}

}  // namespace

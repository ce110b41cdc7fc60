// A process that waits where a termination signal does not reach its loop is ended after its
// grace time, once the write in hand is done.

#include "platform/vcl/Signals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(SignalsTest, AProcessThatWaitsIsEndedAfterItsGraceOnceItsWriteInHandIsDone) {
  EXPECT_EXIT(
      {
        TerminateOnSignals();
        EndLingeringProcess(50ms, 7);
        {
          const TUnbrokenWrite write;
          raise(SIGTERM);
          EXPECT_TRUE(TerminationRequested());
          // The write in hand outlasts the grace time.
          std::this_thread::sleep_for(300ms);
          std::fputs("the write is done\n", stderr);
        }
        // A wait that no message loop ends.
        for (;;) pause();
      },
      ::testing::ExitedWithCode(7), "the write is done");
}

}  // namespace

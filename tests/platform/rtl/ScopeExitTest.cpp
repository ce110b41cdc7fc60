/*
 * Checks two scope guards: one runs a clean-up action when its scope ends, the other puts a
 * variable back to its former value. RunScope plays through combinations of failing work, failing
 * clean-up and a released guard, and the table states which error reaches the caller.
 */
#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"

namespace {

// What reaches the caller of a scope whose work and clean-up may fail, and whether the
// clean-up ran.
struct TOutcome {
  String Error;
  bool CleanedUp = false;
};

TOutcome RunScope(bool workFails, bool cleanUpFails, bool released) {
  // Declared outside the try block because the guard's lambda writes to it while the block is
  // being left.
  TOutcome outcome;
  try {
    auto cleanUp = ScopeExit([&] {
      outcome.CleanedUp = true;
      // If the work has already thrown, this second exception arises during unwinding; it must not
      // leave the guard, or the program would terminate.
      if (cleanUpFails) throw Exception(u"clean-up failed");
    });
    // A released guard does nothing at scope end, so the clean-up's error cannot occur either.
    if (released) cleanUp.Release();
    if (workFails) throw EConvertError(u"work failed");
  } catch (const Exception& e) {
    outcome.Error = e.Message();
  }
  return outcome;
}

TEST(ScopeExitTest, TheCleanUpRunsHoweverTheScopeEndsAndTheFirstErrorGoesOn) {
  const struct {
    bool WorkFails;
    bool CleanUpFails;
    bool Released;
    const char16_t* Error;
    bool CleanedUp;
  } cases[] = {
      {false, false, false, u"", true},
      {true, false, false, u"work failed", true},
      {false, true, false, u"clean-up failed", true},
      {true, true, false, u"work failed", true},
      {false, true, true, u"", false},
      {true, true, true, u"work failed", false},
  };
  for (const auto& c : cases) {
    const TOutcome outcome = RunScope(c.WorkFails, c.CleanUpFails, c.Released);
    EXPECT_EQ(outcome.Error, c.Error) << c.WorkFails << c.CleanUpFails << c.Released;
    EXPECT_EQ(outcome.CleanedUp, c.CleanedUp) << c.WorkFails << c.CleanUpFails << c.Released;
  }
}

TEST(ScopeExitTest, ARestoredValueIsTheOneBeforeTheScopeAlsoWhenScopesNest) {
  int depth = 0;
  try {
    // Each guard remembers the value it finds: first saves 0 and sets 1, second saves 1 and sets
    // 2. Leaving in reverse order gives 1, then 0, the latter while the exception unwinds.
    const TRestoreOnExit<int> first(depth, 1);
    {
      const TRestoreOnExit<int> second(depth, 2);
      EXPECT_EQ(depth, 2);
    }
    EXPECT_EQ(depth, 1);
    throw Exception(u"leaves the scope");
  } catch (const Exception&) {
  }
  EXPECT_EQ(depth, 0);
}

}  // namespace

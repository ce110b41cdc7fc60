/*
 * Exercises an object array that is kept sorted by a caller's compare function: insertion, binary
 * search and a callback loop that can be stopped. The arrays are filled through AddEx, so the
 * search and loop tests also depend on its ordering. Results are compared as plain numbers, except
 * where only the pointer can tell two equal items apart.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ArrayEx.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Exception.h"

namespace {

class TNum : public TObject {
 public:
  // The value is const, so an item cannot fall out of order once it is inserted.
  explicit TNum(int value) : Value(value) {}
  const int Value;
};

int ValueOf(TObject* item) { return static_cast<TNum*>(item)->Value; }

// Negative, zero or positive as a sorts before, with or after b. The subtraction suits the small
// values here; numbers far apart could overflow it.
Integer CompareNum(TObject* a, TObject* b) { return ValueOf(a) - ValueOf(b); }

// An owning array of the given values, inserted through AddEx.
void FillSorted(TY40ArrayEx& array, const std::vector<int>& values) {
  array.SetIsOwner(true);
  // Duplicates are allowed so that each new item enters the array and is owned by it; a refused
  // one would leak.
  for (int v : values) array.AddEx(new TNum(v), CompareNum, true);
}

std::vector<int> Values(const TY40ArrayEx& array) {
  std::vector<int> result;
  for (Integer i = 0; i < array.Count(); ++i) result.push_back(ValueOf(array.Items(i)));
  return result;
}

}  // namespace

// The index returned is that of the new item, or of the equal one that kept it out. Adding 3 to
// {1, 3, 7} gives 1 either way, but the array grows to {1, 3, 3, 7} only with duplicates allowed.
// A refused item still belongs to the caller.
TEST(Y40ArrayExTest, AddExInsertsAtTheSortedPosition) {
  struct Case {
    std::vector<int> start;
    int added;
    bool duplicate;
    Integer index;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{}, 4, false, 0, {4}},
      {{1, 3, 7}, 5, false, 2, {1, 3, 5, 7}},
      {{1, 3, 7}, 0, false, 0, {0, 1, 3, 7}},
      {{1, 3, 7}, 9, false, 3, {1, 3, 7, 9}},
      {{1, 3, 7}, 3, false, 1, {1, 3, 7}},
      {{1, 3, 7}, 3, true, 1, {1, 3, 3, 7}},
      {{2}, 1, false, 0, {1, 2}},
      {{2}, 3, false, 1, {2, 3}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 6, true, 5, {1, 2, 3, 4, 5, 6, 6, 7, 8}},
      {{10, 20, 30, 40, 50, 60}, 45, false, 4, {10, 20, 30, 40, 45, 50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    TY40ArrayEx array;
    FillSorted(array, c.start);
    auto* item = new TNum(c.added);
    const Integer index = array.AddEx(item, CompareNum, c.duplicate);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(Values(array), c.after);
    if (array.IndexOf(item) < 0) delete item;  // an equal item kept it out
  }
}

TEST(Y40ArrayExTest, AddExWithDuplicatePutsTheNewItemBeforeTheEqualOne) {
  TY40ArrayEx array;
  FillSorted(array, {1, 3, 7});
  auto* item = new TNum(3);
  ASSERT_EQ(array.AddEx(item, CompareNum, true), 1);
  EXPECT_EQ(array.Items(1), item);
}

// Key 6 is found at 6 / 2 - 1 = 2. Odd keys fall into the gaps, and 0 and 16 lie beyond the ends.
TEST(Y40ArrayExTest, BSearchFindsEqualItemsAndAnswersMinusOneOtherwise) {
  TY40ArrayEx array;
  FillSorted(array, {2, 4, 6, 8, 10, 12, 14});
  for (int key = 0; key <= 16; ++key) {
    SCOPED_TRACE(key);
    TNum probe(key);
    const Integer found = array.BSearch(&probe, CompareNum);
    if (key % 2 == 0 && key >= 2 && key <= 14) {
      EXPECT_EQ(found, key / 2 - 1);
    } else {
      EXPECT_EQ(found, -1);
    }
  }
}

TEST(Y40ArrayExTest, BSearchOnAnEmptyArrayNeverCompares) {
  TY40ArrayEx array;
  int calls = 0;
  TNum probe(1);
  EXPECT_EQ(array.BSearch(&probe, [&calls](TObject*, TObject*) { return ++calls; }), -1);
  EXPECT_EQ(calls, 0);
}

// The probe lives on the stack while the array owns its items, so an insertion before the
// exception would make the array delete an object that was never allocated.
TEST(Y40ArrayExTest, MissingCompareFunctionOrCallbackRaisesBeforeAnyChange) {
  TY40ArrayEx array;
  FillSorted(array, {1, 2});
  TNum probe(1);
  auto message = [](auto&& call) {
    try {
      call();
    } catch (const Exception& e) {
      return e.Message();
    }
    return String(u"(none)");
  };
  EXPECT_EQ(message([&] { array.BSearch(&probe, nullptr); }), u"比較関数がない");
  EXPECT_EQ(message([&] { array.AddEx(&probe, nullptr, true); }), u"比較関数がない");
  EXPECT_EQ(message([&] { array.ForEach(nullptr, nullptr, true); }), u"コールバック関数がない");
  EXPECT_EQ(Values(array), (std::vector<int>{1, 2}));
}

// LastIndex ends at the last item visited, which is 0 after a full backward loop, and stays -1
// when there are no items. Stopping backward at 4 of five items ends the loop on its first call.
TEST(Y40ArrayExTest, ForEachVisitsInOrderAndStopsWhenAsked) {
  struct Case {
    int count;
    bool forward;
    int stopAt;  // -1: never
    TForEachState state;
    Integer lastIndex;
    std::vector<Integer> visited;
  };
  const Case cases[] = {
      {0, true, -1, fesNoData, -1, {}},
      {0, false, -1, fesNoData, -1, {}},
      {5, true, 2, fesStop, 2, {0, 1, 2}},
      {5, false, 4, fesStop, 4, {4}},
      {5, true, -1, fesComplete, 4, {0, 1, 2, 3, 4}},
      {5, false, -1, fesComplete, 0, {4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << (c.forward ? " forward" : " backward") << c.stopAt);
    TY40ArrayEx array;
    std::vector<int> values;
    // Each value is ten times its index, so the callback can check that item and index belong
    // together.
    for (int i = 0; i < c.count; ++i) values.push_back(i * 10);
    FillSorted(array, values);
    std::vector<Integer> visited;
    int token = 0;
    const TForEachState state = array.ForEach(
        [&](TObject* item, Integer index, void* data, bool& stop) {
          EXPECT_FALSE(stop);
          EXPECT_EQ(data, &token);
          EXPECT_EQ(ValueOf(item), index * 10);
          visited.push_back(index);
          stop = index == c.stopAt;
        },
        &token, c.forward);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(array.LastIndex(), c.lastIndex);
    EXPECT_EQ(visited, c.visited);
  }
}

TEST(Y40ArrayExTest, ForEachStartsEveryLoopFromMinusOne) {
  TY40ArrayEx array;
  FillSorted(array, {1, 2, 3});
  array.ForEach([](TObject*, Integer, void*, bool&) {}, nullptr, true);
  ASSERT_EQ(array.LastIndex(), 2);
  // 99 is neither -1 nor the earlier loop's 2, so it would show that the callback never ran.
  Integer seenBeforeFirstStep = 99;
  array.ForEach([&](TObject*, Integer, void*, bool& stop) {
    seenBeforeFirstStep = array.LastIndex();
    stop = true;
  }, nullptr, true);
  // LastIndex moves on only after a callback returns, so the first call still sees the reset
  // value.
  EXPECT_EQ(seenBeforeFirstStep, -1);
}

// The loop keeps to the count it started with. The calls at 0 and 1 shrink the array from three
// items to one, and fetching index 2 then raises.
TEST(Y40ArrayExTest, ACallbackThatRemovesItemsMeetsTheIndexError) {
  TY40ArrayEx array;
  FillSorted(array, {1, 2, 3});
  EXPECT_THROW(array.ForEach([&](TObject*, Integer, void*, bool&) {
    if (array.Count() > 1) array.Delete(array.Count() - 1);
  }, nullptr, true), Exception);
}

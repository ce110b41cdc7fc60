/*
 * Checks the untyped pointer list: sorting, index errors, moving and removing entries, and how
 * count and capacity relate. Most tests start from a fixture list of three addresses inside a
 * member array, so entries can be compared by identity. The sort test builds its own keyed items
 * and reads the resulting order back as a string of tags.
 */
#include "platform/rtl/PointerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/Exception.h"

namespace {

struct TKeyed {
  int Key;
  char Tag;
};

// Precondition: the entries point to TKeyed, since the cast from void* is unchecked.
std::string Tags(const TList& list) {
  std::string tags;
  for (Integer i = 0; i < list.Count(); ++i) tags += static_cast<TKeyed*>(list.Get(i))->Tag;
  return tags;
}

// An exception other than EListError passes through, so a wrong error type fails the calling test
// instead of giving a text.
String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EListError& e) {
    return e.Message();
  }
  return u"(no error)";
}

class PointerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list stores addresses into FValues, so both must live equally long; as members of one
    // fixture they do.
    for (char& c : FValues) FList.Add(&c);
  }
  void* At(int i) { return &FValues[i]; }

  char FValues[3] = {'a', 'b', 'c'};
  TList FList;
};

}  // namespace

// Equal keys end where the platform's quick sort puts them (a stable sort would give bdgcfhae).
TEST(PointerListSortTest, TiesEndAsThePlatformSortLeavesThem) {
  TKeyed items[] = {{3, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}, {2, 'f'}, {1, 'g'}, {2, 'h'}};
  TList list;
  for (TKeyed& item : items) list.Add(&item);
  // Subtracting is a valid three-way comparison here because the keys are small and cannot
  // overflow.
  list.Sort([](void* a, void* b) { return static_cast<TKeyed*>(a)->Key - static_cast<TKeyed*>(b)->Key; });
  EXPECT_EQ(Tags(list), "dgbfhcae");
}

TEST_F(PointerListTest, IndexErrorsNameTheIndex) {
  EXPECT_EQ(MessageOf([&] { FList.Get(3); }), u"リストのインデックスが範囲を超えています (3)");
  EXPECT_EQ(MessageOf([&] { FList.Put(-1, nullptr); }), u"リストのインデックスが範囲を超えています (-1)");
  // Index 3 would be a legal append to three entries, so 4 is the first bad one for Insert.
  EXPECT_EQ(MessageOf([&] { FList.Insert(4, nullptr); }), u"リストのインデックスが範囲を超えています (4)");
  EXPECT_EQ(MessageOf([&] { FList.Delete(3); }), u"リストのインデックスが範囲を超えています (3)");
  // Index 0 is valid, so the message must name the second argument.
  EXPECT_EQ(MessageOf([&] { FList.Exchange(0, 5); }), u"リストのインデックスが範囲を超えています (5)");
  EXPECT_EQ(MessageOf([&] { FList.Move(0, 3); }), u"リストのインデックスが範囲を超えています (3)");
  EXPECT_EQ(MessageOf([&] { TList().First(); }), u"リストのインデックスが範囲を超えています (0)");
  // A capacity below the count of 3 is refused rather than cutting entries off.
  EXPECT_EQ(MessageOf([&] { FList.SetCapacity(2); }), u"リストの容量が超えました (2)");
  EXPECT_EQ(FList.Count(), 3);
}

TEST_F(PointerListTest, InsertAtCountAppends) {
  FList.Insert(3, nullptr);
  EXPECT_EQ(FList.Count(), 4);
  EXPECT_EQ(FList.Last(), nullptr);
}

TEST_F(PointerListTest, MoveExchangeRemoveExtract) {
  // Traced from a b c: the move gives b c a, the exchange a c b, Remove takes c from index 1, and
  // Extract takes b, leaving a.
  FList.Move(0, 2);
  EXPECT_EQ(FList.Get(0), At(1));
  EXPECT_EQ(FList.Get(2), At(0));
  FList.Exchange(0, 2);
  EXPECT_EQ(FList.First(), At(0));
  EXPECT_EQ(FList.Last(), At(1));
  EXPECT_EQ(FList.Remove(At(2)), 1);
  EXPECT_EQ(FList.Remove(At(2)), -1);
  EXPECT_EQ(FList.Extract(At(1)), At(1));
  EXPECT_EQ(FList.Extract(At(1)), nullptr);
  EXPECT_EQ(FList.Count(), 1);
}

TEST_F(PointerListTest, CountGrowsWithNullsAndPackDropsThem) {
  FList.SetCount(5);
  EXPECT_EQ(FList.Get(4), nullptr);
  // The list is now a, null, c, null, null; packing keeps a and c in their order.
  FList.Put(1, nullptr);
  FList.Pack();
  ASSERT_EQ(FList.Count(), 2);
  EXPECT_EQ(FList.Get(0), At(0));
  EXPECT_EQ(FList.Get(1), At(2));
  FList.SetCount(1);
  EXPECT_EQ(FList.Count(), 1);
  // Neither packing nor lowering the count gives back the room made for five entries.
  EXPECT_GE(FList.Capacity(), 5);
}

TEST_F(PointerListTest, ExpandGrowsOnlyAFullList) {
  // Makes capacity equal to the count of 3, so the first Expand meets a full list and the second
  // one does not.
  FList.SetCapacity(3);
  EXPECT_GT(FList.Expand()->Capacity(), 3);
  const Integer grown = FList.Capacity();
  EXPECT_EQ(FList.Expand()->Capacity(), grown);
  FList.Clear();
  EXPECT_EQ(FList.Count(), 0);
  EXPECT_EQ(FList.Capacity(), 0);
}

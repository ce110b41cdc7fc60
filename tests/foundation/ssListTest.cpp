/*
 * Checks a linked list of objects through its positions, its cursor and its separate iterators.
 * Named items count themselves, so a test sees whether the list freed an item or handed it over.
 * The walk helper prints the items by position and then the last cell, which catches a last-cell
 * link that no longer fits the chain. An owning list frees what it deletes, while a list that does
 * not own returns the item to the caller.
 */
#include "foundation/ssList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"

namespace {

// A named item that counts the living items of its kind.
class TNamed : public TObject {
 public:
  TNamed(std::string name, int& living, int key = 0) : Name(std::move(name)), Key(key), FLiving(living) {
    ++FLiving;
  }
  ~TNamed() override { --FLiving; }

  const std::string Name;
  const int Key;

 private:
  // A reference to the test's counter, so the counter has to outlive the items that refer to it.
  int& FLiving;
};

std::string NameOf(TObject* item) { return item == nullptr ? "-" : static_cast<TNamed*>(item)->Name; }

class ssListTest : public ::testing::Test {
 protected:
  void SetUp() override { FList.SetIsOwner(true); }

  TNamed* Make(const std::string& name, int key = 0) { return new TNamed(name, FLiving, key); }
  void Fill(TssList& list, const std::string& names) {
    // The key is the character's code, so items filled from a text carry distinct keys when their
    // letters differ.
    for (const char c : names) list.Add(Make(std::string(1, c), c));
  }
  // The items by position, then the last cell's item as the iterator made now reaches it.
  static std::string Walk(TssList& list) {
    std::string names;
    for (Integer i = 0; i < list.Count(); ++i) names += NameOf(list.Items(i));
    return names + "|" + NameOf(list.CreateIterator()->Last());
  }

  // Declared before FList and so destroyed after it: items freed by the list's destructor still
  // find their counter.
  int FLiving = 0;
  TssList FList;
};

}  // namespace

TEST_F(ssListTest, InsertOnlyAtAPositionThatHasAPredecessor) {
  Fill(FList, "AB");
  FList.Insert(2, Make("C"));
  FList.Insert(0, Make("S"));
  EXPECT_EQ(Walk(FList), "SABC|C");
  // With four items, -1 and 5 are outside, while an index equal to the count appends, as C at 2
  // did. The list does not take a refused item, so the unique pointer has to free it.
  for (Integer bad : {-1, 5}) {
    std::unique_ptr<TNamed> item(Make("X"));
    FList.Insert(bad, item.get());
    EXPECT_EQ(FList.Count(), 4) << bad;
  }
}

TEST_F(ssListTest, SortedAddGoesAfterEqualItems) {
  // The comparison gives a negative, zero or positive number. The items c, d and e share key 3 and
  // keep the order in which they were added, even though a and b come in between or later.
  TssList sorted([](TObject* a, TObject* b) { return static_cast<TNamed*>(a)->Key - static_cast<TNamed*>(b)->Key; });
  sorted.SetIsOwner(true);
  sorted.Add(Make("c", 3));
  sorted.Add(Make("a", 1));
  sorted.Add(Make("d", 3));
  sorted.Add(Make("e", 3));
  sorted.Add(Make("b", 2));
  EXPECT_EQ(Walk(sorted), "abcde|e");
}

TEST_F(ssListTest, ExchangeRelinksCellsAndTheLastCell) {
  Fill(FList, "AB");
  FList.Exchange(0, 1);
  EXPECT_EQ(Walk(FList), "BA|A");
  Fill(FList, "CD");
  // The list is BACD here, and swapping A at 1 with D at 3 gives BDCA. Cells that are neighbours
  // are tested separately because their links point at each other.
  FList.Exchange(3, 1);  // apart, with the last cell
  EXPECT_EQ(Walk(FList), "BDCA|A");
  FList.Exchange(1, 2);  // neighbours in the middle
  EXPECT_EQ(Walk(FList), "BCDA|A");
  // Equal positions and positions outside 0 to 3 leave the list as it is, without an error.
  FList.Exchange(2, 2);
  FList.Exchange(0, 4);
  FList.Exchange(-1, 0);
  EXPECT_EQ(Walk(FList), "BCDA|A");
}

TEST_F(ssListTest, MoveRelinksCellsAndTheLastCell) {
  const struct {
    Integer From;
    Integer To;
    std::string Expected;
  } cases[] = {
      {0, 2, "BCAZ|Z"},
      {2, 0, "CABZ|Z"},
      {1, 2, "ACBZ|Z"},
      {0, 3, "ABC|C"},  // no cell at 3
      {1, 1, "ABC|C"},
  };
  for (const auto& c : cases) {
    TssList list;
    list.SetIsOwner(true);
    Fill(list, "ABC");
    list.Move(c.From, c.To);
    // Z is added only after a real move. It lands at the end only if the list still knows its last
    // cell, so a stale link would show in the walk.
    if (list.Count() == 3 && c.From != c.To && c.To < 3) list.Add(Make("Z"));
    EXPECT_EQ(Walk(list), c.Expected) << c.From << "->" << c.To;
  }
}

TEST_F(ssListTest, DeleteRemoveAndExtractFollowOwnership) {
  Fill(FList, "ABCD");
  // An owning list frees the item and returns null, so null does not mean failure here. Position 3
  // is already outside, since three items remain, and nothing is freed.
  EXPECT_EQ(FList.Delete(0), nullptr);
  EXPECT_EQ(FLiving, 3);
  EXPECT_EQ(FList.Delete(3), nullptr);
  EXPECT_EQ(FList.Remove(FList.Items(0)), nullptr);
  EXPECT_EQ(FLiving, 2);

  // Extract hands the item to the caller even though the list owns its items. C therefore still
  // counts as living, and the unique pointer must free it.
  std::unique_ptr<TObject> extracted(FList.Extract(FList.Items(0)));
  EXPECT_EQ(NameOf(extracted.get()), "C");
  EXPECT_TRUE(FList.IsOwner());
  EXPECT_EQ(FLiving, 2);
  EXPECT_EQ(FList.Extract(extracted.get()), nullptr);

  FList.SetIsOwner(false);
  std::unique_ptr<TObject> d(FList.Delete(0));
  EXPECT_EQ(NameOf(d.get()), "D");
  EXPECT_EQ(Walk(FList), "|-");
}

TEST_F(ssListTest, ItemsOutsideTheListAreNone) {
  Fill(FList, "AB");
  EXPECT_EQ(FList.Items(-1), nullptr);
  EXPECT_EQ(FList.Items(2), nullptr);
  EXPECT_EQ(FList.GetItem(-2), nullptr);
  EXPECT_EQ(FList.IndexOf(FList.Items(1)), 1);
  EXPECT_EQ(FList.IndexOf(nullptr), -1);
}

TEST_F(ssListTest, ClearAndDestroyFreeOwnedItems) {
  Fill(FList, "AB");
  FList.Clear();
  EXPECT_EQ(FLiving, 0);
  FList.Add(Make("C"));
  EXPECT_EQ(Walk(FList), "C|C");
  {
    TssList owning;
    owning.SetOwnsObjects(true);
    Fill(owning, "XY");
  }
  EXPECT_EQ(FLiving, 1);
}

TEST_F(ssListTest, CursorStepsAndStopsAtTheEnds) {
  EXPECT_EQ(FList.Last(), nullptr);
  EXPECT_EQ(FList.Prev(), nullptr);  // from the head cell: stays there
  Fill(FList, "ABC");
  EXPECT_EQ(NameOf(FList.Next()), "A");
  EXPECT_EQ(NameOf(FList.Last()), "C");
  // Stepping on at the end stays on the end marker, so however often Next is repeated, one Prev
  // leads back to C. The head behaves likewise: after repeated Prev, one Next gives A.
  EXPECT_EQ(FList.Next(), nullptr);
  EXPECT_EQ(FList.Next(), nullptr);
  EXPECT_EQ(NameOf(FList.Prev()), "C");  // from the end marker
  EXPECT_EQ(NameOf(FList.Prev()), "B");
  EXPECT_EQ(NameOf(FList.First()), "A");
  EXPECT_EQ(FList.Prev(), nullptr);
  EXPECT_EQ(FList.Prev(), nullptr);
  EXPECT_EQ(NameOf(FList.Next()), "A");
  // Deleting the cursor's cell leaves the cursor on its predecessor.
  FList.Delete(0);
  EXPECT_EQ(NameOf(FList.Next()), "B");
}

TEST_F(ssListTest, IteratorWalksForwardAndRefusesToGoBack) {
  Fill(FList, "AB");
  const auto iterator = FList.CreateIterator();
  std::string names;
  while (iterator->HasNext()) names += NameOf(iterator->Next());
  EXPECT_EQ(names, "AB");
  EXPECT_EQ(NameOf(iterator->First()), "A");
  try {
    // The iterator stands on A, a real cell whose kind knows no predecessor, so asking raises. On
    // the end marker the same question is answered with false.
    iterator->hasPrev();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"TssSList.GetPrev not implementation");
  }
  EXPECT_EQ(NameOf(iterator->Last()), "B");
  EXPECT_EQ(iterator->Next(), nullptr);
  EXPECT_FALSE(iterator->hasPrev());  // the end marker
  EXPECT_EQ(iterator->Prev(), nullptr);
  EXPECT_THROW(TssSListCell(nullptr).SetPrev(nullptr), Exception);
}

namespace {

// A list that leaves the abstract operations to its base.
class TBareList : public TssCustomList {
 public:
  // Passes the base a head cell and overrides nothing, so the calls below reach the base class's
  // own versions.
  TBareList() : TssCustomList(std::make_unique<TssListCell>(nullptr)) {}
};

}  // namespace

TEST(ssCustomListTest, AbstractOperationsRaise) {
  TBareList list;
  EXPECT_THROW(list.Add(nullptr), EAbstractError);
  EXPECT_THROW(list.Delete(0), EAbstractError);
  EXPECT_THROW(list.Insert(0, nullptr), EAbstractError);
  EXPECT_THROW(list.Exchange(0, 1), EAbstractError);
  EXPECT_THROW(list.Move(0, 1), EAbstractError);
  EXPECT_EQ(list.Prev(), nullptr);  // a plain cell's predecessor is the end marker
}

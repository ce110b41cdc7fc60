/*
 * Pins down who frees the items of an object array, how its searches and iterators treat null
 * entries, and which errors it raises. Tracked items write their number into a shared list when
 * destroyed, so a test can read both what was freed and in which order. The array does not own its
 * items until SetIsOwner is called; until then the test has to delete them.
 */
#include "foundation/ssArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exception.h"

namespace {

// Records its number in freed when destroyed.
class TTracked : public TObject {
 public:
  TTracked(int id, std::vector<int>& freed) : Id(id), FFreed(freed) {}
  ~TTracked() override { FFreed.push_back(Id); }

  const int Id;

 private:
  // A reference, so the list must outlive the item.
  std::vector<int>& FFreed;
};

class ssArrayTest : public ::testing::Test {
 protected:
  // Items 0 .. count-1, numbered by position.
  void Fill(int count) {
    for (int i = 0; i < count; ++i) FArray.Add(new TTracked(i, FFreed));
  }
  // A null entry reads as -1, which no item made by Fill can have.
  static int IdOf(TObject* item) { return item == nullptr ? -1 : static_cast<TTracked*>(item)->Id; }

  // Declared before the array on purpose: members are destroyed in reverse order, so an owning
  // array can still write into this list while it frees its items.
  std::vector<int> FFreed;
  TssArray FArray;
};

}  // namespace

TEST_F(ssArrayTest, DeleteFreesOnlyWhenOwning) {
  Fill(2);
  TObject* kept = FArray.Delete(0);
  EXPECT_EQ(IdOf(kept), 0);
  EXPECT_TRUE(FFreed.empty());
  delete kept;
  FArray.SetIsOwner(true);
  EXPECT_EQ(FArray.Delete(0), nullptr);
  // The 0 comes from the test's own delete. Item 1 moved down to index 0 and was freed there by
  // the array.
  EXPECT_EQ(FFreed, (std::vector<int>{0, 1}));
  EXPECT_EQ(FArray.Count(), 0);
}

TEST_F(ssArrayTest, RemoveFreesAFoundItemOnlyWhenOwning) {
  Fill(2);
  FArray.SetIsOwner(true);
  std::vector<int> strangerFreed;
  // Lives on the stack with its own list, so the array must neither find it nor free it.
  TTracked stranger(9, strangerFreed);
  EXPECT_EQ(FArray.Remove(&stranger), -1);
  EXPECT_TRUE(FFreed.empty());
  EXPECT_EQ(FArray.Remove(FArray.Items(1)), 1);
  EXPECT_EQ(FFreed, (std::vector<int>{1}));
}

TEST_F(ssArrayTest, OwningArrayFreesWhatShrinkingClearingAndDestroyingDrop) {
  Fill(5);
  FArray.SetIsOwner(true);
  FArray.SetCount(2);
  EXPECT_EQ(FFreed, (std::vector<int>{2, 3, 4}));
  // Growing fills the new places with nullptr, and clearing them later adds nothing to the list.
  FArray.SetCount(4);
  EXPECT_EQ(FArray.Items(3), nullptr);
  FArray.Clear();
  EXPECT_EQ(FFreed, (std::vector<int>{2, 3, 4, 0, 1}));
  {
    TssArray owning;
    owning.SetIsOwner(true);
    owning.Add(new TTracked(7, FFreed));
  }
  EXPECT_EQ(FFreed.back(), 7);
}

TEST_F(ssArrayTest, SetItemsStoresWithoutFreeing) {
  Fill(1);
  FArray.SetIsOwner(true);
  TObject* old = FArray.Items(0);
  FArray.SetItems(0, nullptr);
  EXPECT_TRUE(FFreed.empty());
  // SetItems gives up the old pointer even in an owning array, so the caller must keep and free
  // it.
  delete old;
}

TEST_F(ssArrayTest, FindSkipsEmptyEntriesAndPassesTheEntryFirst) {
  Fill(3);
  // The null entry shifts the items up, so the item with id 1 sits at index 2. The recorded calls
  // show that the null was not passed on and that the search stopped at the first result of 0.
  FArray.Insert(0, nullptr);
  std::vector<std::pair<int, int>> calls;
  TTracked probe(1, FFreed);
  const TssObjCompare sameId = [&](TObject* a, TObject* b) {
    calls.emplace_back(IdOf(a), IdOf(b));
    return IdOf(a) - IdOf(b);
  };
  EXPECT_EQ(FArray.Find(&probe, sameId), 2);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
  TTracked absent(5, FFreed);
  EXPECT_EQ(FArray.Find(&absent, sameId), -1);
  for (Integer i = 1; i < FArray.Count(); ++i) delete FArray.Items(i);
}

TEST_F(ssArrayTest, SortFirstLastAndPack) {
  FArray.SetIsOwner(true);
  EXPECT_EQ(FArray.First(), nullptr);
  EXPECT_EQ(FArray.Last(), nullptr);
  for (int id : {2, 0, 1}) FArray.Add(new TTracked(id, FFreed));
  FArray.Add(nullptr);
  // Removes the null entry before sorting; IdOf would rank it -1, ahead of the item with id 0.
  FArray.Pack();
  FArray.Sort([](TObject* a, TObject* b) { return IdOf(a) - IdOf(b); });
  EXPECT_EQ(IdOf(FArray.First()), 0);
  EXPECT_EQ(IdOf(FArray.Items(1)), 1);
  EXPECT_EQ(IdOf(FArray.Last()), 2);
}

TEST_F(ssArrayTest, IndexAndCapacityErrorsAreThePointerLists) {
  Fill(2);
  FArray.SetIsOwner(true);
  EXPECT_THROW(FArray.Items(2), EListError);
  EXPECT_THROW(FArray.Insert(3, nullptr), EListError);
  EXPECT_THROW(FArray.Delete(-1), EListError);
  try {
    FArray.SetCapacity(1);
    FAIL() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"リストの容量が超えました (1)");
  }
  // Inserting at index Count appends, so 2 is accepted here while 3 was refused above.
  EXPECT_EQ(FArray.Insert(2, nullptr), 2);
}

TEST_F(ssArrayTest, IteratorWalksBothWays) {
  Fill(3);
  FArray.SetIsOwner(true);
  const auto iterator = FArray.CreateIterator();
  std::vector<int> forward;
  while (iterator->HasNext()) forward.push_back(IdOf(iterator->Next()));
  EXPECT_EQ(forward, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(iterator->Next(), nullptr);

  // Reverse is switched on after the forward walk has reached the end, and Prev then starts from
  // the last item. First and Last keep their meaning in either direction.
  iterator->SetReverse(true);
  std::vector<int> backward;
  while (iterator->hasPrev()) backward.push_back(IdOf(iterator->Prev()));
  EXPECT_EQ(backward, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(iterator->Prev(), nullptr);
  EXPECT_EQ(IdOf(iterator->Last()), 2);
  EXPECT_EQ(IdOf(iterator->First()), 0);

  TssArray empty;
  EXPECT_EQ(empty.CreateIterator()->First(), nullptr);
}

TEST(ssIteratorTest, BaseOperationsRaise) {
  TssIterator iterator;
  EXPECT_THROW(iterator.HasNext(), EAbstractError);
  EXPECT_THROW(iterator.Next(), EAbstractError);
  // Unlike HasNext and Next, these four raise EssIterator with the method's own name in the
  // message.
  const struct {
    std::function<void()> Call;
    String Message;
  } cases[] = {
      {[&] { iterator.hasPrev(); }, u"hasPrev is not implemented"},
      {[&] { iterator.First(); }, u"First is not implemented"},
      {[&] { iterator.Prev(); }, u"Prev is not implemented"},
      {[&] { iterator.Last(); }, u"Last is not implemented"},
  };
  for (const auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << "no error";
    } catch (const EssIterator& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

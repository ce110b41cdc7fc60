/*
 * Checks sparse storage in three layers: an array that keeps pointers in sections of 16 or 256
 * slots, a list that adds a count and shifting of positions, and a string list whose records pair
 * a text with an object. A stored item makes its section on demand, and the count follows the
 * highest item in use. The string list also reports its changes through OnChange and goes to a
 * stream as index and string pairs. Several tests look through Array() at the sections, because
 * the memory used is part of what is promised, not only the values read back.
 */
#include "screen/grids/ssSparseLists.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Small numbers stand in for pointers, so results can be compared as numbers. The tests never
// dereference them, and 0 would mean an empty position.
void* P(std::intptr_t value) { return reinterpret_cast<void*>(value); }

// The items of a list as numbers, 0 for empty positions.
std::vector<std::intptr_t> Items(const TSparseList& list) {
  std::vector<std::intptr_t> items;
  for (Integer i = 0; i < list.Count(); ++i) items.push_back(reinterpret_cast<std::intptr_t>(list.Get(i)));
  return items;
}

// With 16 slots to a section, index 1000 is slot 8 of section 62 (62 * 16 = 992). The directory
// still has a single slot, so it isn't laid out from section 0 upwards. The count is the highest
// index in use plus one, hence 1001.
TEST(SparsePointerArrayTest, SectionsAreMadeOnlyWhereItemsAreStored) {
  TSparseList list(SPASmall);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(1000), nullptr);
  EXPECT_EQ(list.Array().SectionCount(), 0) << "reading allocates nothing";
  list.Put(1000, P(1));
  EXPECT_EQ(list.Array().SlotsInDir(), 1u) << "the directory holds the one section";
  EXPECT_EQ(list.Array().SectionCount(), 1);
  EXPECT_EQ(list.Array().SectionSize(), 16);
  EXPECT_EQ(list.Count(), 1001);
  list.Put(999, nullptr);
  EXPECT_EQ(list.Array().SectionCount(), 1) << "storing none into an empty slot allocates nothing";
  EXPECT_EQ(TSparseList(SPALarge).Array().SectionSize(), 256);
}

TEST(SparsePointerArrayTest, EmptyingTheTopItemLowersTheCount) {
  TSparseList list(SPASmall);
  list.Put(2, P(2));
  list.Put(5, P(5));
  // With 5 emptied, the next item in use below it is 2, so the count falls to 3 and not merely to
  // 5. Emptying 2 as well leaves nothing, and the high bound becomes -1.
  list.Put(5, nullptr);
  EXPECT_EQ(list.Count(), 3);
  list.Put(2, nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Array().HighBound(), -1);
}

TEST(SparsePointerArrayTest, LargeIndexesKeepTheirOwnSlots) {
  // With 16-bit section numbers these indexes would land in section 0.
  for (const TSPAQuantum quantum : {SPASmall, SPALarge}) {
    TSparseList list(quantum);
    list.Put(0, P(1));
    // Section number 65536, which is 1048576 with 16 slots and 16777216 with 256. Cut to 16 bits
    // the number would be 0, and this store would overwrite the item at index 0.
    const Integer far = 65536 * list.Array().SectionSize();
    list.Put(far, P(2));
    list.Put(134217724, P(3));
    EXPECT_EQ(list.Get(0), P(1)) << quantum;
    EXPECT_EQ(list.Get(far), P(2));
    EXPECT_EQ(list.Get(134217724), P(3));
    EXPECT_EQ(list.Count(), 134217725);
    std::vector<Integer> visited;
    // Answering 0 keeps the walk going. It visits stored items only, in rising order, so three
    // calls cover a count of over 134 million.
    list.ForAll([&](Integer index, void*) {
      visited.push_back(index);
      return 0;
    });
    EXPECT_EQ(visited, (std::vector<Integer>{0, far, 134217724}));
  }
}

TEST(SparsePointerArrayTest, AFarIndexCostsOneSectionAlsoFromAStream) {
  // One below the largest Integer, because the count is the index plus one: here it is exactly
  // 2147483647, and one index more would overflow it.
  constexpr Integer far = std::numeric_limits<Integer>::max() - 1;
  for (const TSPAQuantum quantum : {SPASmall, SPALarge}) {
    TSparseList list(quantum);
    list.Put(far, P(1));
    EXPECT_EQ(list.Array().SlotsInDir(), 1u) << quantum;
    EXPECT_EQ(list.Array().SectionCount(), 1);
    EXPECT_EQ(list.Get(far), P(1));
    EXPECT_EQ(list.Count(), far + 1);

    TMemoryStream stream;
    {
      // The inner block ends the writer's life before the stream is rewound, so that whatever it
      // still buffers has been written. The record is put together by hand: the count of records,
      // then an index and its string.
      TWriter writer(stream);
      writer.WriteInteger(1);
      writer.WriteInteger(far);
      writer.WriteString(u"x");
    }
    stream.SetPosition(0);
    TStringSparseList strings(quantum);
    TReader reader(stream);
    strings.ReadData(reader);
    EXPECT_EQ(strings.Get(far), u"x");
    EXPECT_EQ(strings.List().Array().SlotsInDir(), 1u) << "one record read at a far index";
  }
}

TEST(SparsePointerArrayTest, NegativeIndexesAreRefused) {
  TSparseList list(SPASmall);
  EXPECT_THROW(list.Get(-1), EListError);
  EXPECT_THROW(list.Insert(-3, P(1)), EListError);
  try {
    list.Put(-16, P(1));
    FAIL();
  } catch (const EListError& error) {
    EXPECT_EQ(error.Message(), u"リストのインデックスが範囲を超えています (-16)");
  }
  TSparsePointerArray array(SPALarge);
  // The array refuses a negative index only when storing; reading one answers nullptr. The list
  // above it raises for both, and its Delete ignores the index.
  EXPECT_THROW(array.PutAt(-1, P(1)), EListError);
  EXPECT_EQ(array.GetAt(-1), nullptr);
  EXPECT_EQ(array.GetAt(-256), nullptr) << "a negative index is beyond every directory";
  // A store empties the one-entry cache; -1 still answers nothing afterwards.
  array.PutAt(18, P(1));
  EXPECT_EQ(array.GetAt(18), P(1));
  // Index 17 shares a section with 18, so this store goes to a section already made.
  array.PutAt(17, P(2));
  EXPECT_EQ(array.GetAt(-1), nullptr);
  list.Delete(-1);
  EXPECT_EQ(list.Count(), 0);
}

TEST(SparseListTest, InsertDeleteMoveAndExchange) {
  TSparseList list(SPASmall);
  for (std::intptr_t i = 1; i <= 3; ++i) list.Put(static_cast<Integer>(i - 1), P(i));
  // Move takes the item out first and then puts it in at the target: 1, 2, 3 becomes 2, 3, 1.
  // Exchange swaps two positions and leaves the one between them alone.
  list.Move(0, 2);
  EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{2, 3, 1}));
  list.Exchange(0, 2);
  EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 3, 2}));
  list.Insert(1, P(9));
  EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 9, 3, 2}));
  list.Delete(0);
  EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{9, 3, 2}));
  // Count() is one past the last item. Deleting there changes nothing and raises nothing.
  list.Delete(list.Count());
  EXPECT_EQ(list.Count(), 3);
  // Inserting beyond the end leaves the positions between empty and raises the count from 3 to 11.
  // The insertion of none at 1 below then shifts the 7 from position 10 to 11.
  list.Insert(10, P(7));
  EXPECT_EQ(list.Count(), 11);
  EXPECT_EQ(list.Get(10), P(7));
  EXPECT_EQ(list.Get(5), nullptr);
  list.Insert(1, nullptr);
  EXPECT_EQ(list.Count(), 12) << "inserting none still adds a position";
  EXPECT_EQ(list.Get(11), P(7));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Array().SectionCount(), 0);
}

TEST(SparseListTest, ForAllStopsAtTheFirstNonZeroAnswer) {
  TSparseList list(SPASmall);
  list.Put(3, P(1));
  list.Put(40, P(2));
  list.Put(41, P(3));
  Integer calls = 0;
  // Index 3 answers 0 and the walk goes on; index 40 answers 7, which ends the walk and becomes
  // the result, so 41 is never visited. An empty list gives 0 without calling back, or the 1 would
  // come out.
  EXPECT_EQ(list.ForAll([&](Integer, void*) { return ++calls == 2 ? 7 : 0; }), 7);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(TSparseList(SPALarge).ForAll([](Integer, void*) { return 1; }), 0);
}

TEST(StringSparseListTest, RecordsComeAndGoWithTheirStringsAndObjects) {
  TStringSparseList strings(SPASmall);
  TObject object;
  strings.Put(4, u"x");
  EXPECT_EQ(strings.Count(), 5);
  EXPECT_EQ(strings.Get(2), u"");
  EXPECT_EQ(strings.GetObject(2), nullptr);
  strings.Put(4, u"");
  EXPECT_EQ(strings.Count(), 0) << "an empty string without object removes the record";
  // A record lives as long as it has a text or an object. Here the object alone holds position 3,
  // so the empty text can't remove it.
  strings.PutObject(3, &object);
  strings.Put(3, u"");
  EXPECT_EQ(strings.Count(), 4) << "with an object the record stays";
  EXPECT_EQ(strings.GetObject(3), &object);
  strings.PutObject(7, nullptr);
  EXPECT_EQ(strings.Count(), 4) << "no record is made for none";
  strings.Insert(0, u"");
  EXPECT_EQ(strings.Count(), 5) << "insert always stores a record";
  EXPECT_EQ(strings.GetObject(4), &object);
  // Unlike TSparseList, which ignores Delete(-1), the string list raises.
  EXPECT_THROW(strings.Delete(-1), EListError);
}

TEST(StringSparseListTest, OneChangeEventPerChangeAndNoneForExchange) {
  TStringSparseList strings(SPASmall);
  Integer changes = 0;
  strings.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &strings);
    ++changes;
  };
  TObject object;
  struct TStep {
    const char* Name;
    std::function<void()> Change;
    Integer Events;
  };
  // The steps build on one another in this order, on one list. Storing no object at 9 makes no
  // record but is still reported, Exchange is silent, and Clear reports once however many records
  // it drops.
  const TStep steps[] = {
      {"Put", [&] { strings.Put(1, u"a"); }, 1},
      {"PutObject", [&] { strings.PutObject(2, &object); }, 1},
      {"PutObject of none", [&] { strings.PutObject(9, nullptr); }, 1},
      {"Insert", [&] { strings.Insert(0, u"b"); }, 1},
      {"Exchange", [&] { strings.Exchange(0, 2); }, 0},
      {"Delete", [&] { strings.Delete(0); }, 1},
      {"Clear", [&] { strings.Clear(); }, 1},
  };
  for (const TStep& step : steps) {
    changes = 0;
    step.Change();
    EXPECT_EQ(changes, step.Events) << step.Name;
  }
  EXPECT_EQ(strings.Count(), 0);
}

TEST(StringSparseListTest, TheListPropertyGoesOutAndBack) {
  TStringSparseList strings(SPASmall);
  strings.Put(2, u"a");
  strings.Put(5, u"b");
  TMemoryStream stream;
  {
    TWriter writer(stream);
    strings.DefineProperties(&writer);
  }
  // Empty positions leave no trace in the stream. That is why each string carries its index, and
  // why the count written is 2 although the list's own count is 6.
  const std::vector<Byte> expected = {4, 'L', 'i', 's', 't', vaInt8, 2, vaInt8, 2, vaString, 1, 'a',
                                      vaInt8, 5, vaString, 1, 'b'};
  EXPECT_EQ(std::vector<Byte>(stream.Memory(), stream.Memory() + stream.Size()), expected)
      << "the name, the count, then index and string of each record";

  stream.SetPosition(0);
  // The copy uses the other section size on purpose: the stream holds indexes and not sections, so
  // the two needn't match.
  TStringSparseList copy(SPALarge);
  TReader reader(stream);
  // The property's name has to be read off first, since ReadData starts at the record count.
  EXPECT_EQ(reader.ReadStr(), u"List");
  copy.ReadData(reader);
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.Get(2), u"a");
  EXPECT_EQ(copy.Get(5), u"b");
  EXPECT_EQ(copy.Get(3), u"");
}

// Lets a test reach the error that no operation of the list raises.
class TRaisingList : public TStringSparseList {
 public:
  TRaisingList() : TStringSparseList(SPASmall) {}
  void Raise() const { RaisePutObjectError(); }
};

TEST(StringSparseListTest, PutObjectErrorHasItsMessage) {
  try {
    TRaisingList().Raise();
    FAIL();
  } catch (const EStringSparseListError& error) {
    EXPECT_EQ(error.Message(), u"未定義の項目に対する PutObject です");
  }
}

}  // namespace

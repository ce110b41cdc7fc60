#pragma once
// Sparse lists for the string grid: memory is spent only on the sections of positions that
// hold something.
//
// TSparsePointerArray is a directory of sections of 16 (SPASmall) or 256 (SPALarge)
// pointers, each allocated on the first store into it. Section numbers are 32 bits wide and
// the directory holds an entry only for each section allocated, so every index from 0 to
// MaxInt has its own slot and a far index costs no more than a near one; negative indexes are
// refused. TSparseList counts positions over such an array and
// moves items for insert and delete; TStringSparseList keeps a string and an object per
// position over a TSparseList. Nothing here frees the pointers or objects that callers store.

#include <functional>
#include <map>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Filer.h"

enum TSPAQuantum { SPASmall, SPALarge };

// Called for each stored item with its index; a non-zero answer stops the walk.
using TSPAApply = std::function<Integer(Integer index, void* item)>;

class TSparsePointerArray : public TObject {
  CLASS_INFO(TSparsePointerArray, TObject)

 public:
  explicit TSparsePointerArray(TSPAQuantum quantum);
  TSparsePointerArray(const TSparsePointerArray&) = delete;
  TSparsePointerArray& operator=(const TSparsePointerArray&) = delete;

  // The item at an index, none when empty (negative indexes included); answers a repeated
  // index from a one-entry cache.
  void* GetAt(Integer index) const;
  // The slot of an index, allocating its section; EListError for a negative index.
  void** MakeSlot(Integer index);
  // Storing none into an empty slot allocates nothing; storing none lowers HighBound to the
  // highest index still holding an item.
  void PutAt(Integer index, void* item);
  // The items in ascending index order; the first non-zero answer, else 0.
  Integer ForAll(const TSPAApply& applyFunction) const;
  void ResetHighBound();

  void* Items(Integer index) const { return GetAt(index); }
  void SetItems(Integer index, void* item) { PutAt(index, item); }
  // The highest index that received an item, -1 when none.
  Integer HighBound() const { return FHighBound; }
  Word SectionSize() const { return FSectionSize; }
  // The number of directory entries, one for each section allocated.
  Cardinal SlotsInDir() const { return static_cast<Cardinal>(secDir.size()); }
  // The number of sections allocated.
  Integer SectionCount() const;

 private:
  // By section number.
  std::map<Cardinal, std::unique_ptr<void*[]>> secDir;
  Word indexMask;
  Word secShift;
  Integer FHighBound = -1;
  Word FSectionSize;
  mutable Integer cachedIndex = -1;
  mutable void* cachedPointer = nullptr;
};

class TSparseList : public TObject {
  CLASS_INFO(TSparseList, TObject)

 public:
  explicit TSparseList(TSPAQuantum quantum);
  TSparseList(const TSparseList&) = delete;
  TSparseList& operator=(const TSparseList&) = delete;

  // A new empty array of the same quantum; Count 0.
  void Clear();
  // Negative indexes raise the index error (Delete ignores them).
  void* Get(Integer index) const;
  void Put(Integer index, void* item);
  // Moves the items from index on up by one; an index beyond Count extends the list to it.
  void Insert(Integer index, void* item);
  // Nothing outside 0 .. Count - 1.
  void Delete(Integer index);
  void Exchange(Integer index1, Integer index2);
  void Move(Integer curIndex, Integer newIndex);
  Integer ForAll(const TSPAApply& applyFunction) const { return FList->ForAll(applyFunction); }

  void* Items(Integer index) const { return Get(index); }
  void SetItems(Integer index, void* item) { Put(index, item); }
  Integer Count() const { return FCount; }
  const TSparsePointerArray& Array() const { return *FList; }

 protected:
  // EListError "リストのインデックスが範囲を超えています (index)".
  [[noreturn]] virtual void RaiseIndexError(Integer index) const;

 private:
  std::unique_ptr<TSparsePointerArray> FList;
  Integer FCount = 0;
  TSPAQuantum FQuantum;
};

// The record of a position that holds a string or an object (the object is not owned).
struct TStrItem {
  TObject* FObject = nullptr;
  String FString;
};

RTL_EXCEPTION(EStringSparseListError, Exception);

class TStringSparseList : public TStrings {
  CLASS_INFO(TStringSparseList, TStrings)

 public:
  explicit TStringSparseList(TSPAQuantum quantum);
  ~TStringSparseList() override;

  Integer Count() const override { return FList->Count(); }
  // Empty without a record.
  String Get(Integer index) const override;
  TObject* GetObject(Integer index) const override;
  // An empty string at a position without object removes its record.
  void Put(Integer index, const String& s) override;
  void PutObject(Integer index, TObject* object) override;
  // Always stores a record, also for an empty string.
  void Insert(Integer index, const String& s) override;
  // Nothing beyond Count; a negative index raises the index error.
  void Delete(Integer index) override;
  // Raises no change event.
  void Exchange(Integer index1, Integer index2) override;
  void Clear() override;

  // The stored property "List" (always written): the number of records, then the index and
  // the string of each, in index order. Reading inserts each string at its index.
  void DefineProperties(TFiler* filer);
  void WriteData(TWriter& writer) const;
  void ReadData(TReader& reader);

  const TSparseList& List() const { return *FList; }
  TNotifyEvent OnChange;

 protected:
  virtual void NotifyChange();
  // EStringSparseListError "未定義の項目に対する PutObject です".
  [[noreturn]] virtual void RaisePutObjectError() const;

 private:
  TStrItem* Record(Integer index) const { return static_cast<TStrItem*>(FList->Get(index)); }

  std::unique_ptr<TSparseList> FList;
};

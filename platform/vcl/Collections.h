#pragma once
// The platform's collections: an ordered list of items of one class that the collection owns,
// with an update counter that holds back its change notice (Update) until the outermost
// EndUpdate, and items that know their collection and their position in it.
//
// An item is made by the collection's item factory (Add), fully constructed before it joins
// the collection, so that the collection's notices see a whole item. Deleting an item (Delete,
// Clear, an item's Free) destroys it.

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

class TCollection;

class TCollectionItem : public TPersistent {
  CLASS_INFO(TCollectionItem, TPersistent)

 public:
  // The item belongs to the collection once the collection inserts it.
  explicit TCollectionItem(TCollection* collection) : FCollection(collection) {}

  TCollection* Collection() const { return FCollection; }
  // -1 while the item is not in its collection.
  Integer Index() const;
  // Moves the item to that position (clipped to the list); notifies the collection.
  virtual void SetIndex(Integer value);
  Integer ID() const { return FID; }
  // Removes the item from its collection and destroys it.
  void Free();

 protected:
  // Tells the collection: this item changed, or with AllItems every item did.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection;
  Integer FID = 0;
};

class TCollection : public TPersistent {
  CLASS_INFO(TCollection, TPersistent)

 public:
  using TItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection* collection)>;

  explicit TCollection(TItemFactory itemFactory) : FItemFactory(std::move(itemFactory)) {}
  ~TCollection() override;

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // EListError for an index out of range.
  TCollectionItem* GetItem(Integer index) const;
  // A new item of the collection's class at the end.
  TCollectionItem* Add();
  // A new item at that position.
  TCollectionItem* Insert(Integer index);
  void Delete(Integer index);
  void Clear();
  TCollectionItem* FindItemID(Integer id) const;

  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  // From another collection: cleared, then one new item per source item, assigned from it.
  void Assign(const TPersistent* source) override;
  // The owner in the platform's ownership chain; none for a plain collection.
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  friend class TCollectionItem;
  // The change notice: an item, or nullptr for the whole collection.
  virtual void Update(TCollectionItem* /*item*/) {}
  // An item was added (after insertion) or is about to be removed.
  virtual void Added(TCollectionItem* /*item*/) {}
  virtual void Deleting(TCollectionItem* /*item*/) {}
  // Update unless held back.
  void Changed();
  void MoveItem(TCollectionItem* item, Integer newIndex);

 private:
  void CheckIndex(Integer index) const;
  TItemFactory FItemFactory;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
};

// A collection with an owner (the component that publishes it).
class TOwnedCollection : public TCollection {
  CLASS_INFO(TOwnedCollection, TCollection)

 public:
  TOwnedCollection(TPersistent* owner, TItemFactory itemFactory)
      : TCollection(std::move(itemFactory)), FOwner(owner) {}
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

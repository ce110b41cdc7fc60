#pragma once
// The two objects a data-aware grid owns beside its columns: TssGridDataLink, its link to
// the data source, which maps the grid's data columns to fields of the dataset and hands the
// dataset's notices to the grid's virtual hooks; and TssBookmarkList, the bookmarks of the
// rows selected in multi-select mode, sorted in the dataset's bookmark order.

#include <vector>

#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "screen/grids/ssGridInfo.h"

class TField;
class TssCustomDBGrid;

class TssGridDataLink : public TDataLink {
  CLASS_INFO(TssGridDataLink, TDataLink)

 public:
  // The largest field map.
  static constexpr Integer MaxMapSize = 268435455;

  explicit TssGridDataLink(TssCustomDBGrid* AGrid);
  ~TssGridDataLink() override;

  // Appends the field of that name (strict lookup unless SparseMap); -1 when it is missing.
  bool AddMapping(const String& FieldName);
  void ClearMapping();
  void Modified() { FModified = true; }
  // Refreshes a modified editor from the record, or cancels the dataset's pending edit.
  void Reset();
  // The field of data column I; nullptr out of range or for a missing field.
  TField* Fields(Integer I) const;
  // The map entry of data column I, -1 out of range.
  Integer MappedIndex(Integer I) const;
  Integer FieldCount() const { return FFieldCount; }
  bool DefaultFields() const;
  bool SparseMap() const { return FSparseMap; }
  void SetSparseMap(bool Value) { FSparseMap = Value; }
  bool IsModified() const { return FModified; }
  virtual bool IsAggregateRow(Integer Index);
  // Writes a modified editor's text into the selected field.
  void UpdateData() override;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer Distance) override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  TssCustomDBGrid* FGrid;
  Integer FFieldCount = 0;
  std::vector<Integer> FFieldMap;
  bool FModified = false;
  bool FInUpdateData = false;
  bool FSparseMap = false;
};

class TssBookmarkList : public TObject {
  CLASS_INFO(TssBookmarkList, TObject)

 public:
  explicit TssBookmarkList(TssCustomDBGrid* AGrid);
  ~TssBookmarkList() override;

  // Empties the list and repaints the grid; nothing for an empty list.
  void Clear();
  // Deletes every selected record, last first, with the dataset's controls disabled.
  void Delete();
  // Binary search in bookmark order; Index gets the position found or where it would go.
  bool Find(const TBookmark& Item, Integer& Index);
  Integer IndexOf(const TBookmark& Item);
  // Drops the bookmarks the dataset no longer accepts; whether any was dropped.
  bool Refresh();
  Integer Count() const { return static_cast<Integer>(FList.size()); }
  bool CurrentRowSelected();
  void SetCurrentRowSelected(bool Value);
  const TBookmark& Items(Integer Index) const { return GetItem(Index); }
  const TBookmark& GetItem(Integer Index) const;

  // The grid's link became active or inactive.
  void LinkActive(bool Value);

 private:
  TBookmark CurrentRow() const;
  Integer Compare(const TBookmark& Item1, const TBookmark& Item2) const;
  void InsertItem(Integer Index, const TBookmark& Item);
  void DeleteItem(Integer Index);
  void CheckIndex(Integer Index) const;

  std::vector<TBookmark> FList;
  TssCustomDBGrid* FGrid;
  TBookmark FCache;
  Integer FCacheIndex = -1;
  bool FCacheFind = false;
  bool FLinkActive = false;
};

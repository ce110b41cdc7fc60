#pragma once
// The platform's in-memory table, a dataset of the platform's data-access family (its class
// descends from TFDDataSet, whose connection it does not use): fields defined by code (AddField, also object fields with
// their children and nested-dataset fields), records kept in memory, under the platform's
// dataset model (DB.h). A bookmark is a record's serial number, given when it is added.
// A filter handler (OnFilterRecord, with Filtered) hides the records it refuses.
//
//   TFDMemTable table;
//   table.AddField(u"ID", TFieldType::ftInteger);
//   table.AddField(u"NAME", TFieldType::ftWideString, 20);
//   table.Open();
//   table.Append(); table.FieldByName(u"ID").SetAsInteger(1); table.Post();

#include <memory>
#include <vector>

#include "platform/db/DB.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/vcl/Classes.h"

class TFDMemTable : public TFDDataSet {
  CLASS_INFO(TFDMemTable, TFDDataSet)

 public:
  explicit TFDMemTable(TComponent* owner = nullptr);
  ~TFDMemTable() override;

  // Defines a field while the table is closed and has no records (EFDException otherwise);
  // an ftADT, ftArray or
  // ftDataSet field is a TADTField, TArrayField or TDataSetField (whose nested dataset is a
  // table of its own), a field with a parent becomes that object field's child. Names are
  // unique among their siblings (EDatabaseError otherwise).
  TField& AddField(const String& fieldName, TFieldType dataType, Integer size = 0,
                   TObjectField* parent = nullptr);
  // Adds a record of values in FieldList order (missing ones NULL) without the dataset's
  // events: for filling a table before it is shown.
  void AppendRecord(const std::vector<TFieldValue>& values);
  // Drops every record (the fields stay). Records stay when the table closes.
  void EmptyDataSet();
  // Off: the table refuses changes.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool IsSequenced() override { return true; }
  bool EmptyTextIsNull() const override { return false; }

 protected:
  // The table runs no statement.
  std::string OpenSql() override { return {}; }
  void InternalOpen() override;
  void InternalClose() override;
  bool InternalHasRecord() override;
  bool InternalFirst() override;
  bool InternalLast() override;
  bool InternalGotoRecNo(Integer recNo) override;
  Integer InternalRecNo() override;
  Integer InternalRecordCount() override;
  Integer InternalCountTo(Integer limit) override;
  Integer InternalMoveBy(Integer distance) override { return TDataSet::InternalMoveBy(distance); }
  const TFieldValue& CursorValue(Integer fieldNo) override;
  const TFieldValue& RecordValue(Integer recNo, Integer fieldNo) override;
  const TFieldValue& EditValue(Integer fieldNo) override;
  void SetEditValue(Integer fieldNo, TFieldValue value) override;
  bool InternalCanModify() override { return !FReadOnly; }
  void InternalEdit() override;
  void InternalInsert(bool append) override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  TBookmark InternalBookmark() override;
  bool InternalGotoBookmark(const TBookmark& bookmark) override;
  bool InternalBookmarkValid(const TBookmark& bookmark) override;
  Integer InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) override;
  void FilterChanged() override;
  bool InternalFieldCanModify(Integer /*fieldNo*/) override { return true; }
  bool InternalLocate(const std::vector<String>& names, const std::vector<std::size_t>& columns,
                      const std::vector<TFieldValue>& keyValues, TLocateOptions options,
                      bool exact) override;

 private:
  struct TRecord {
    std::size_t Serial = 0;
    std::vector<TFieldValue> Values;
  };

  // The records that show (after the filter), as positions in FRecords.
  void Refilter();
  TRecord& Shown(Integer recNo);
  // The shown record number of a serial; 0 when it is not shown.
  Integer RecNoOfSerial(std::size_t serial) const;

  std::vector<TRecord> FRecords;
  std::vector<std::size_t> FShown;
  std::size_t FNextSerial = 1;
  // The cursor: a shown record number from 1, 0 on an empty table.
  Integer FCursor = 0;
  TRecord FEdit;
  bool FAppending = false;
  // The record the filter handler is asked about.
  const TRecord* FCandidate = nullptr;
  bool FReadOnly = false;
};

#pragma once
// The platform's data source and data link: a data source joins a dataset to the links of the
// data-aware controls, a link is a control's view of the dataset through its source.
//
// Our rules (with those of the dataset, DB.h):
// - A link is active while its source is enabled and has an open dataset. Becoming active or
//   inactive calls ActiveChanged; the link's window starts at the current record then.
// - A link sees BufferCount records of the dataset's window (the dataset's window is as large
//   as its largest link's). Its ActiveRecord is the current record's place in its own
//   window, within 0 .. RecordCount - 1, where RecordCount counts the records in the link's
//   window. When the dataset's window scrolls, the link's window follows as little as keeps
//   the current record in it; DataSetScrolled gets how far the link's window moved, in
//   records (0 when only the current record moved inside it).
// - Writing ActiveRecord makes that record of the link's window the dataset's current one
//   for reading, without moving the cursor or sending anything (DB.h).
// - The data source's OnDataChange follows every DataSetChanged, DataSetScrolled and
//   RecordChanged (with the field, or nullptr), OnStateChange every change of state.

#include <cstdint>

#include "platform/db/DB.h"
#include "platform/db/MethodEvent.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"

using TDataChangeEvent = TMethodEvent<TObject*, TField*>;

class TDataSource : public TComponent {
  CLASS_INFO(TDataSource, TComponent)

 public:
  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  // Off: every link is inactive.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  // The dataset's state; dsInactive without an open dataset or while disabled.
  TDataSetState State() const;

  const TDataChangeEvent& OnDataChange() const { return FOnDataChange; }
  void SetOnDataChange(TDataChangeEvent event) { FOnDataChange = std::move(event); }
  const TNotifyEvent& OnStateChange() const { return FOnStateChange; }
  void SetOnStateChange(TNotifyEvent event) { FOnStateChange = std::move(event); }

  // The links attached to this source.
  const std::vector<TDataLink*>& DataLinks() const { return FDataLinks; }

 private:
  friend class TDataSet;
  friend class TDataLink;

  void DataEvent(TDataEvent event, std::intptr_t info);
  void NotifyLinks(TDataEvent event, std::intptr_t info);
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  void UpdateLinksActive();

  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  TDataSetState FState = TDataSetState::dsInactive;
  std::vector<TDataLink*> FDataLinks;
  TDataChangeEvent FOnDataChange;
  TNotifyEvent FOnStateChange;
};

class TDataLink : public TObject {
  CLASS_INFO(TDataLink, TObject)

 public:
  TDataLink();
  ~TDataLink() override;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  bool Active() const { return FActive; }
  // The dataset is in edit or insert state.
  bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // The current record's place in the link's window; 0 while inactive.
  Integer ActiveRecord() const;
  void SetActiveRecord(Integer value);
  // Records the link wants to see (1 or more).
  Integer BufferCount() const { return FBufferCount; }
  void SetBufferCount(Integer value);
  // Records in the link's window; 0 while inactive.
  Integer RecordCount() const;
  // Puts the dataset into edit state unless read-only; whether it is editing then.
  bool Edit();
  // Writes the control's pending edit (UpdateData), as the dataset's UpdateRecord does.
  void UpdateRecord();
  // Hands an action on with the data source as its target when the action acts on it;
  // whether it did.
  virtual bool ExecuteAction(TBasicAction* action);
  virtual bool UpdateAction(TBasicAction* action);
  // The control is a window control (the platform uses it for actions).
  bool VisualControl() const { return FVisualControl; }
  void SetVisualControl(bool value) { FVisualControl = value; }

 protected:
  // Hooks for the control.
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(Integer /*distance*/) { DataSetChanged(); }
  virtual void EditingChanged() {}
  // Takes the focus for the field's control and clears field when it did.
  virtual void FocusControl(TField*& /*field*/) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* /*field*/) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;

  void DataEvent(TDataEvent event, std::intptr_t info);
  void UpdateState();
  void SetActive(bool value);
  void SetEditing(bool value);
  // Keeps the current record in the link's window.
  void UpdateRange();

  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FVisualControl = false;
  bool FUpdating = false;
  Integer FBufferCount = 1;
  // The place of the link's first record in the dataset's window.
  Integer FFirstRecord = 0;
};

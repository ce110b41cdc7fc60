#pragma once
// The platform's data-set actions: an action whose target is a data source with a dataset,
// as a data-aware control's link hands it on (TDataLink::ExecuteAction). An action bound to a
// data source of its own acts on that one only.

#include "platform/db/DataSource.h"
#include "platform/vcl/ActnList.h"

class TDataSet;

class TDataSetAction : public TBasicAction {
  CLASS_INFO(TDataSetAction, TBasicAction)

 public:
  explicit TDataSetAction(TComponent* owner) : TBasicAction(owner) {}

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* value) { FDataSource = value; }
  // A data source with a dataset, and this action's own source when it has one.
  bool HandlesTarget(TObject* target) override;

 protected:
  // The dataset of a target that HandlesTarget accepted.
  TDataSet* GetDataSet(TObject* target) const;

 private:
  TDataSource* FDataSource = nullptr;
};

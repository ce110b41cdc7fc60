/*
 * Accepts a data source as an action's target and hands out its dataset; GetDataSet's cast relies
 * on HandlesTarget's check.
 */
#include "platform/db/DBActns.h"

bool TDataSetAction::HandlesTarget(TObject* target) {
  auto* source = dynamic_cast<TDataSource*>(target);
  if (source == nullptr || source->DataSet() == nullptr) return false;
  return FDataSource == nullptr || FDataSource == source;
}

TDataSet* TDataSetAction::GetDataSet(TObject* target) const { return static_cast<TDataSource*>(target)->DataSet(); }

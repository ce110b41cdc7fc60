/*
 * Runs an action's own events and reports whether a handler was there.
 */
#include "platform/vcl/ActnList.h"

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

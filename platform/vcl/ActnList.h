#pragma once
// The platform's action base: an action is a command that a control can carry out on a
// target of its own. A control hands an action on (its ExecuteAction/UpdateAction); the
// action says whether it acts on that target (HandlesTarget) and then acts (ExecuteTarget) or
// refreshes its state from it (UpdateTarget). Execute and Update run the action's own events
// when it is invoked without a target.

#include "platform/rtl/Object.h"
#include "platform/vcl/Classes.h"

class TBasicAction : public TComponent {
  CLASS_INFO(TBasicAction, TComponent)

 public:
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}

  // Nothing by default: a class of actions names the targets it acts on.
  virtual bool HandlesTarget(TObject* /*target*/) { return false; }
  virtual void ExecuteTarget(TObject* /*target*/) {}
  virtual void UpdateTarget(TObject* /*target*/) {}
  // OnExecute (OnUpdate); whether there was one.
  virtual bool Execute();
  virtual bool Update();

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
};

#pragma once
// The mask edit. The system's edits set no edit mask, so the control takes its text as the
// plain edit does; it adds the docking events the system publishes (docking itself is not
// emulated, so nothing fires them).

#include <functional>

#include "platform/rtl/Types.h"
#include "platform/vcl/Edits.h"

using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
using TStartDockEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

class TCustomMaskEdit : public TCustomEdit {
  CLASS_INFO(TCustomMaskEdit, TCustomEdit)

 public:
  explicit TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

  TEndDragEvent OnEndDock;
  TStartDockEvent OnStartDock;
};

class TMaskEdit : public TCustomMaskEdit {
  CLASS_INFO(TMaskEdit, TCustomMaskEdit)

 public:
  explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

#pragma once
// Root class of every statutory data class: records, controllers and the client context.

#include "platform/rtl/Object.h"

class TY40ClassBase : public TObject {
  CLASS_INFO(TY40ClassBase, TObject)
};

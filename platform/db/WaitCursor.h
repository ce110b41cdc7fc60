#pragma once
// The platform's wait-cursor component of the data-access layer. The layer runs each
// statement to its end before it returns, so there is nothing to show: the provider is kept as
// set.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TFDGUIxWaitCursor : public TObject {
  CLASS_INFO(TFDGUIxWaitCursor, TObject)

 public:
  const String& Provider() const { return FProvider; }
  void SetProvider(const String& provider) { FProvider = provider; }

 private:
  String FProvider;
};

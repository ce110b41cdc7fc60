// The municipality-code repair tool of the statutory system's year 2015.

#include <iostream>

#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Signals.h"
#include "platform/vcl/backend/Backend.h"
#include "tool/TQVBugMain.h"

int main() {
  StartPlatform();
  TerminateOnSignals();
  try {
    // The display first: without one the tool would run unseen, holding its client.
    Backend();
    return RunRepairTool();
  } catch (const EBackendError& e) {
    // There is no window to say it in: no display, or it is gone.
    std::cerr << StringToUtf8(e.Message()) << '\n';
    return 1;
  }
}

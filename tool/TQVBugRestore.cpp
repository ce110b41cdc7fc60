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
    return RunRepairTool();
  } catch (const EDisplayLost& e) {
    // No window can say it any more.
    std::cerr << StringToUtf8(e.Message()) << '\n';
    return 1;
  }
}

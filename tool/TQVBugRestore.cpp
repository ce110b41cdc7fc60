// The municipality-code repair tool of the statutory system's year 2015.

#include <chrono>
#include <iostream>

#include "platform/db/Connection.h"
#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Signals.h"
#include "platform/vcl/backend/Backend.h"
#include "tool/TQVBugIcon.h"
#include "tool/TQVBugMain.h"

namespace {

int RunProgram() {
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

}  // namespace

int main() {
  RegisterProgramIcon();
  StartPlatform();
  TerminateOnSignals();
  // A wait that the signal cannot end (a file that does not open, a lock, the database) would
  // keep the tool and its client for ever. The engine's shutdown cancels its statement in
  // progress and leaves no engine files behind in the shared lock folder.
  EndLingeringProcess(std::chrono::seconds(5), recStopped, ShutdownEngine);
  const int exitCode = RunProgram();
  // Every way out passes here, a termination signal's included: the engine ends in order
  // before the process' own end unloads what it runs on.
  ShutdownEngine();
  return exitCode;
}

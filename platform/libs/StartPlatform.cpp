/*
 * Runs the two start steps in order, machine before libraries.
 */
#include "platform/libs/StartPlatform.h"

#include "platform/libs/BuiltinLibraries.h"
#include "platform/win/WindowsMachine.h"

void StartPlatform() {
  InstallWindowsMachine();
  RegisterBuiltinLibraries();
}

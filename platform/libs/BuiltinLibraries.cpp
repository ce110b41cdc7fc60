/*
 * Runs the register routines of the built-in libraries, one after another.
 */
#include "platform/libs/BuiltinLibraries.h"

#include "platform/libs/NxDtCtrl.h"
#include "platform/libs/SystemDlls.h"
#include "platform/libs/Unlha32.h"
#include "platform/libs/Zel3Acl.h"
#include "platform/libs/Zel3Dvd.h"
#include "platform/libs/Zel3Fldr.h"
#include "platform/libs/Zel3Fmt.h"
#include "platform/libs/Zel3Ss1.h"

namespace {

using TRegisterLibrary = void();

// The routines run in this order. Each must take no arguments and return nothing, to fit
// TRegisterLibrary.
constexpr TRegisterLibrary* kBuiltinLibraries[] = {
    RegisterNxDtCtrl, RegisterSystemDlls, RegisterUnlha32,  RegisterZel3Acl,
    RegisterZel3Dvd,  RegisterZel3Fldr,   RegisterZel3Fmt, RegisterZel3Ss1,
};

}  // namespace

void RegisterBuiltinLibraries() {
  for (TRegisterLibrary* registerLibrary : kBuiltinLibraries) registerLibrary();
}

#include "platform/libs/BuiltinLibraries.h"

#include "platform/libs/SystemDlls.h"
#include "platform/libs/Unlha32.h"
#include "platform/libs/Zel3Acl.h"
#include "platform/libs/Zel3Dvd.h"
#include "platform/libs/Zel3Fldr.h"
#include "platform/libs/Zel3Fmt.h"

namespace {

using TRegisterLibrary = void();

constexpr TRegisterLibrary* kBuiltinLibraries[] = {
    RegisterSystemDlls, RegisterUnlha32, RegisterZel3Acl, RegisterZel3Dvd, RegisterZel3Fldr, RegisterZel3Fmt,
};

}  // namespace

void RegisterBuiltinLibraries() {
  for (TRegisterLibrary* registerLibrary : kBuiltinLibraries) registerLibrary();
}

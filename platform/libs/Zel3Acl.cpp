/*
 * Answers a request for an access entry by checking only that the folder exists; a null or empty
 * path is refused before it is converted.
 */
#include "platform/libs/Zel3Acl.h"

#include "platform/rtl/Cp932.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "platform/win/WinError.h"

namespace {

Integer AddAce(const char* path) {
  if (path == nullptr || *path == '\0') return ERROR_PATH_NOT_FOUND;
  return DirectoryExists(AnsiToString(path)) ? 0 : ERROR_PATH_NOT_FOUND;
}

}  // namespace

void RegisterZel3Acl() {
  RegisterBuiltinModule(TBuiltinModule{Zel3AclName, false, {BuiltinEntry<TZelAddAce>("ZEL_AddAce", AddAce)}});
}

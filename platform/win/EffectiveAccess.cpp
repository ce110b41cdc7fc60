/*
 * Resolves a Windows path to its Linux entry and asks the kernel for each right in turn.
 */
#include "platform/win/EffectiveAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "platform/win/FileAttributes.h"
#include "platform/win/PathMap.h"

namespace fs = std::filesystem;

bool GetEffectiveAccess(const String& path, TEffectiveAccess& access) {
  const std::optional<fs::path> linux = ExistingLinuxPath(path);
  if (!linux) return false;
  const auto allowed = [&](int mode) { return ::faccessat(AT_FDCWD, linux->c_str(), mode, AT_EACCESS) == 0; };
  access.Read = allowed(R_OK);
  // Root passes the W_OK check even without write bits, hence the second test.
  access.Write = allowed(W_OK) && !IsReadOnly(*linux);
  access.Execute = allowed(X_OK);
  return true;
}

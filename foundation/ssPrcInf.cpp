/*
 * Looks for a running executable by file name among the current processes. The constructor decides
 * once, from the system version, which of two sources supplies the process names, and isAlive
 * walks that source afresh on each call, stopping at the first match. Both sources share one
 * comparison, so folder and letter case are treated alike.
 */
#include "foundation/ssPrcInf.h"

#include <array>

#include "foundation/ssOSVer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Process.h"

namespace {

constexpr Cardinal kMaxProcessIds = 1024;
constexpr std::size_t kMaxPath = 260;

bool SameFileNamePart(const String& fileText, const String& name) {
  return SameText(ExtractFileName(fileText.substr(0, kMaxPath - 1)), name);
}

// Windows NT 4 has no process snapshot: the process ids are enumerated and each process's
// first module names its executable.
bool FindByModuleNames(const String& name) {
  // Entries the query does not fill stay 0, and the first 0 after the idle process ends the loop
  // below.
  std::array<Cardinal, kMaxProcessIds + 1> ids{};
  const Cardinal bufferSize = kMaxProcessIds * sizeof(Cardinal);
  Cardinal needed = 0;
  if (!EnumProcesses(ids.data(), bufferSize, needed) || needed > bufferSize) return false;
  // The first entry is the idle process.
  for (Cardinal i = 1; i < kMaxProcessIds && ids[i] != 0; ++i) {
    const auto moduleName = ProcessImagePath(ids[i]);
    if (moduleName && SameFileNamePart(*moduleName, name)) return true;
  }
  return false;
}

bool FindInSnapshot(const String& name) {
  for (const auto& entry : ProcessSnapshot()) {
    if (SameFileNamePart(entry.ExeFile, name)) return true;
  }
  return false;
}

}  // namespace

TssProcessInfo::TssProcessInfo() {
  const TssOSVer osVer;
  fisNT4 = osVer.isWinNT() && osVer.GetMajorVersion() == 4;
}

bool TssProcessInfo::isAlive() const {
  if (fExeName.empty()) return false;
  const String name = ExtractFileName(fExeName);
  return fisNT4 ? FindByModuleNames(name) : FindInSnapshot(name);
}

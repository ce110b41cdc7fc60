// The installed-program file: a fuzzed "sysinfov.dat" in the data folder, its records read,
// and each program it names asked for its version, command line and installation.

#include <memory>
#include <string>

#include "foundation/aaAppIf.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string content(reinterpret_cast<const char*>(bytes), size);
  FuzzPrefix();
  TaaAppInfo info(nullptr);
  WriteWindowsFile(info.SysinfoPath(), content);
  try {
    const auto records = ReadSysInfoRecords(info.SysinfoPath());
    if (records.size() != std::min<std::size_t>(size / sizeof(TSysInfoRecord), SysInfoMaxRecords)) {
      InvariantFailed("a record count other than the file's size gives");
    }
    const std::unique_ptr<TStringList> ids = TaaAppInfo::GetProgramIDs();
    for (Integer i = 0; i < ids->Count(); ++i) {
      info.SetProgramID(ids->Strings(i));
      info.Version();
      info.CmdLine();
      info.AppName();
      info.IsInstalled();
    }
  } catch (const EInOutError&) {
  }
  return 0;
}

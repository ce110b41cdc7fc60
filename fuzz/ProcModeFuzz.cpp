// The process-mode file "ProcMode.Ini": a fuzzed file is read for one client's year. A refused
// entry leaves the items reset; an accepted one holds values of their enumerations and, written
// back, reads as the same items.

#include "BUILD/COMMON/Y40DataBranchCommon.h"
#include "foundation/ssIniFil.h"
#include "fuzz/FuzzFiles.h"
#include "platform/win/Library.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

constexpr char16_t HostFolder[] = u"C:\\MDR5000W\\Bin";
constexpr char16_t Key[] = u"00001001";
constexpr char16_t Year[] = u"2015";

// The suite with its host program, laid out once in the fuzz prefix.
void InstallHost() {
  static const bool installed = [] {
    FuzzPrefix();
    fixtures::TSuiteInstallation::LayOut();
    SetProgramFileName(u"C:\\ZEL\\Bin\\Y40W2015.exe");
    fixtures::TSuiteInstallation::WriteWMenu({{u"MDR5000W", {{u"ExeNameXP", String(HostFolder) + u"\\Menu.exe"}}}});
    fixtures::TSuiteInstallation::ForceFolder(HostFolder);
    return true;
  }();
  (void)installed;
}

bool SameItems(const TProcModeItems& a, const TProcModeItems& b) {
  return a.Id.IsNull() == b.Id.IsNull() && (a.Id.IsNull() || a.Id.AsInteger() == b.Id.AsInteger()) &&
         a.ProcessDiv == b.ProcessDiv && a.IsSansho == b.IsSansho && a.HasNextData == b.HasNextData &&
         a.IsDataBranch == b.IsDataBranch && a.IsTounen == b.IsTounen && a.ETaxSendStatus == b.ETaxSendStatus &&
         a.IsSysDisagreement == b.IsSysDisagreement;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  InstallHost();
  WriteWindowsFile(String(HostFolder) + u"\\ProcMode.Ini", std::string(reinterpret_cast<const char*>(bytes), size));
  TProcModeItems items;
  items.IsSysDisagreement = true;
  bool accepted = false;
  Ignoring<EssIniError>([&] { accepted = TDataBranch::ReadProcMode(Key, Year, &items); });
  if (!accepted) {
    if (!items.Id.IsNull() || !items.IsTounen || items.IsReadingCompleted || !items.IsSysDisagreement) {
      InvariantFailed("a refused entry does not leave the items reset");
    }
    return 0;
  }
  if (items.ProcessDiv > rpdResend || items.ETaxSendStatus > essCompleted) {
    InvariantFailed("an accepted entry holds a value outside its enumeration");
  }
  if (!Accepted<EssIniError>([&] { TDataBranch::WriteProcMode(Key, Year, &items); })) return 0;
  TProcModeItems again;
  if (!TDataBranch::ReadProcMode(Key, Year, &again) || !SameItems(items, again)) {
    InvariantFailed("a written entry reads otherwise");
  }
  return 0;
}

#pragma once
// Facts about the machine and the user: names, folders, processors, memory, screen, input
// method editors, membership in a built-in group and the state of user account control.
// Everything only reads, and every property is computed on every read.

#include <memory>

#include "foundation/ssOSVer.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

class TssSystemInfo : public TObject {
  CLASS_INFO(TssSystemInfo, TObject)

 public:
  TssSystemInfo();
  ~TssSystemInfo() override;
  TssSystemInfo(const TssSystemInfo&) = delete;
  TssSystemInfo& operator=(const TssSystemInfo&) = delete;

  // "" when the system cannot tell (or the name does not fit its room).
  String UserName() const;
  String ComputerName() const;
  // Windows paths without a trailing "\".
  String SystemDir() const;
  String WindowsDir() const;
  // TEMP, else TMP, else the suite's temporary folder, which is then created.
  String TempDir() const;
  Integer NumOfProcessors() const;
  Integer ProcessorType() const;
  // The 32-bit memory status, saturated as Windows reports it to a 32-bit program.
  Cardinal PhysicalMem() const;
  Cardinal TotalPageFile() const;
  Cardinal AvailPageFile() const;
  // The 64-bit memory status, or the 32-bit values when the kernel library lacks it.
  Int64 PhysicalMemEx() const;
  Int64 AvailPhysMemEx() const;
  Int64 TotalPageFileEx() const;
  Int64 AvailPageFileEx() const;
  Integer ScreenWidth() const;
  Integer ScreenHeight() const;
  // The session's input methods (SessionInputMethods of the platform), the default one and
  // the list (owned by this unit); "" and an empty list when the session has none.
  String DefaultIme() const;
  TStrings* Imes() const;
  TssOSVer* OSVer() const { return fOsVer.get(); }
  // False below Vista; else True unless the policy value "EnableLUA" is an integer (or raw
  // bytes) holding 0. Raw bytes are read as an integer, whose registry error passes on.
  bool UACEnabled() const;

  // Whether the current user's token holds the built-in group with the relative id
  // CheckAuthority (544 administrators, 545 users).
  bool HasAuthority(Integer CheckAuthority) const;

 private:
  Cardinal AvailPhysMem() const;

  std::unique_ptr<TssOSVer> fOsVer;
};

#pragma once
// The maker's programs in the Windows list of installed programs: each sub-key of the local
// machine's "SOFTWARE\Microsoft\Windows\CurrentVersion\UnInstall" that holds the value
// "ZELVersionString" is one program, the sub-key name its program id.

#include "foundation/ssArray.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

inline constexpr char16_t aaUnInstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";

class TZelDotNetSysArray;

// One registry entry.
class TZelDotNetSysInfo : public TObject {
  CLASS_INFO(TZelDotNetSysInfo, TObject)

 public:
  TZelDotNetSysInfo() = default;

  const String& ProgramID() const { return FProgramID; }
  const String& AppName() const { return FAppName; }
  const String& Version() const { return FVersion; }
  const String& AppDir() const { return FAppDir; }
  const String& Command() const { return FCommand; }
  const String& Param() const { return FParam; }
  const String& IConName() const { return FIConName; }
  Integer IConIndex() const { return FIConIndex; }
  bool IsUVR() const { return FIsUVR; }

  // "'<Command>' <Param>".
  String ExecCmd() const;
  // The drive part of AppDir.
  String InstDrv() const;
  // "ZELSetup.ini" exists in AppDir.
  bool IsInstalled() const;

 private:
  friend class TZelDotNetSysArray;

  String FProgramID;
  String FAppName;
  String FVersion;
  String FAppDir;
  String FCommand;
  String FParam;
  String FIConName;
  Integer FIConIndex = 0;
  bool FIsUVR = false;
};

// The entries, owned, in registry order, read once at creation with read access. A value
// stored as another type than the list expects counts as absent, so that one broken entry
// cannot keep the others from being read.
class TZelDotNetSysArray : public TssArray {
  CLASS_INFO(TZelDotNetSysArray, TssArray)

 public:
  TZelDotNetSysArray();

  TZelDotNetSysInfo* First() const;
  TZelDotNetSysInfo* Last() const;
  TZelDotNetSysInfo* Entries(Integer index) const { return GetObject(index); }
  // The first entry whose program id equals ProgramID, ASCII letters in either case; nullptr
  // when none.
  TZelDotNetSysInfo* ZelSysInfo(const String& ProgramID) const;

 protected:
  // EInvalidCast for an entry of another class.
  TZelDotNetSysInfo* GetObject(Integer index) const;
  void SetObject(Integer index, TZelDotNetSysInfo* value);

 private:
  void ReadRegistry();
};

// The process-wide list, read from the registry at first use; later changes to the registry
// are not seen until it is freed.
TZelDotNetSysArray* DotNetSysList();
void FreeDotNetSysList();

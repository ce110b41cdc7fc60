#pragma once
// The suite's common folders, as the maker's folder library "ZEL3FLDR.DLL" reports them, and
// the process-wide object that asks it. Four folders can be overridden by string values of a
// registry key under the local machine ("CompanyRootFolder", "BinFolder", "DataFolder",
// "TempFolder"); the shared and documents folders always come from the library. Folder texts
// are Windows paths without a trailing "\" (a drive root keeps it); callers join file names
// with "\". Nothing is cached: every read asks the library again.

#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/win/Library.h"

// The folder library lacks an entry or answers nothing (its setting is of another type).
class EBrokenFolderLibrary : public Exception {
 public:
  EBrokenFolderLibrary(String message, String entry) : Exception(std::move(message)), FEntry(std::move(entry)) {}
  // The library's entry, such as "ZEL_GetDataFolder".
  const String& Entry() const { return FEntry; }

 private:
  String FEntry;
};

class TssCommonFolder : public TObject {
  CLASS_INFO(TssCommonFolder, TObject)

 public:
  // Loads the folder library ("ZEL3FLDR.DLL" by the system's search, else in the program-files
  // folder's "ZEL\Shared Files", else in "ZEL" on the system drive), then reads the overrides
  // of RegKey (when not empty) with read access only. An override stored as another type than
  // a string raises ERegistryException.
  explicit TssCommonFolder(const String& RegKey = String());
  ~TssCommonFolder() override;
  TssCommonFolder(const TssCommonFolder&) = delete;
  TssCommonFolder& operator=(const TssCommonFolder&) = delete;

  // The override when set, else the library's answer; "" when the library is missing. A
  // library that lacks the entry or answers nothing raises EBrokenFolderLibrary
  // "共通ＤＬＬの環境が壊れています：<entry>".
  String BinFolder() { return GetBinFolder(); }
  String DataFolder() { return GetDataFolder(); }
  String TempFolder() { return GetTempFolder(); }
  String CompanyRootFolder() { return GetCompanyRootFolder(); }
  // Always the library's answer.
  String SharedFolder() { return GetSharedFolder(); }
  // The library's documents folder; "C:\" when it reports none (or one without a drive
  // letter); the root of its drive when the folder does not exist.
  String MyDocumentsFolder() { return GetMyDocumentsFolder(); }
  String ProgramFilesFolder() { return GetProgramFilesFolder(); }
  // The 64-bit program-files folder on a 64-bit Windows, else ProgramFilesFolder.
  String ProgramFilesFolderX64() { return GetProgramFilesFolderX64(); }

  virtual String GetBinFolder();
  virtual String GetDataFolder();
  virtual String GetTempFolder();
  virtual String GetSharedFolder();
  virtual String GetCompanyRootFolder();
  virtual String GetProgramFilesFolder();
  virtual String GetProgramFilesFolderX64();
  // The shell folder of a CSIDL through "SHFolder.DLL"; "" when it cannot be had.
  virtual String GetShFolderPath(Integer CSIDL);
  virtual String GetDllMyDocumentsFolder();
  virtual String GetMyDocumentsFolder();
  // An empty text removes the override.
  virtual void SetBinFolder(const String& s);
  // Creates Path with its missing parents; then the result of AddAceToFolder, else False.
  virtual bool ForceFolderWithAce(const String& Path);
  virtual void SetDataFolder(const String& s);
  // Creates the company root folder, on drive sDrv when given; False when there is no company
  // root, when it exists already, or when sDrv is given for a root without a drive letter.
  virtual bool MakeCompanyRootFolder(const String& sDrv);

  // The library's all-users application-data folder with AddPath appended; "" when the
  // library is missing.
  String GetAllUsersAppDataFolder(const String& AddPath);

  HMODULE DllHandle() const { return FDllHandle; }

  // Installs arg as the process-wide instance and hands back the one it replaces (which the
  // caller may keep or drop).
  static std::unique_ptr<TssCommonFolder> SetObject(std::unique_ptr<TssCommonFolder> arg);

 protected:
  // With isGovernmentEnv the folder library is not loaded.
  TssCommonFolder(const String& RegKey, bool isGovernmentEnv);

 private:
  void LoadFolderLibrary();
  void ReadOverrides(const String& RegKey);
  // The answer of one of the library's folder entries.
  String FolderOfLibrary(const char* EntryName) const;

  String fCompanyRootFolder;
  String fBinFolder;
  String fDataFolder;
  String fTempFolder;
  HMODULE FDllHandle = 0;
  bool FisGovernmentEnv = false;
};

// The process-wide instance: the one installed, else a plain instance without registry key,
// made at first use.
TssCommonFolder* CommonFolder();
// Whether an instance is installed (without making one).
bool IsCommonFolderInstalled();
// Frees the instance (unloading its folder library) and clears it.
void FreeCommonFolder();

#pragma once
// LHA archives (.lzh) through the archiver library "UNLHA32.DLL": extracting, adding and
// deleting members by command lines, and the archive's member count, size and names. The
// library is bound by name at start; without it every archive operation raises ELhaLoadErr.
//
// Paths and masks holding a double quote are refused (-1) before any command is built, since
// the quote would end the argument early; so is an empty ExtractFolder, which would extract
// into the root of the current drive.

#include <memory>
#include <vector>

#include "platform/libs/Unlha32.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

enum TLhaActionMode { LhaUpdate, LhaReplace, LhaNew };

RTL_EXCEPTION(ELhaLoadErr, Exception);
RTL_EXCEPTION(ELhaAddressErr, Exception);
RTL_EXCEPTION(ELhaOpenErr, Exception);

class TssLHA32 : public TComponent {
  CLASS_INFO(TssLHA32, TComponent)

 public:
  explicit TssLHA32(TComponent* AOwner);
  ~TssLHA32() override;

  const String& ArcFileName() const { return FArcFileName; }
  // Closes an open handle; the names are read again.
  void SetArcFileName(const String& Value);
  const String& ExtractFolder() const { return FExtractFolder; }
  void SetExtractFolder(const String& Value) { FExtractFolder = Value; }
  TLhaActionMode ExtractMode() const { return FExtractMode; }
  void SetExtractMode(TLhaActionMode Value) { FExtractMode = Value; }
  TLhaActionMode CompressMode() const { return FCompressMode; }
  void SetCompressMode(TLhaActionMode Value) { FCompressMode = Value; }
  bool CursorMode() const { return FCursorMode; }
  // Only with the library loaded.
  void SetCursorMode(bool Value);
  bool AddDirectory() const { return FAddDirectory; }
  void SetAddDirectory(bool Value) { FAddDirectory = Value; }
  // True: the commands lack "-jsb".
  bool BackGroundMode() const { return FBackGroundMode; }
  void SetBackGroundMode(bool Value) { FBackGroundMode = Value; }
  bool FullLzhCheck() const { return FFullLzhCheck; }
  void SetFullLzhCheck(bool Value) { FFullLzhCheck = Value; }

  // -1 when the archive fails the check.
  Integer ArcFileSize();
  Integer FileCount();
  // Every member name, the archive checked once; none when it fails the check.
  std::vector<String> FileNames();
  // The library's version; 0 without the library.
  double Version() const;

  // The library's code (0 on success); -1 when the archive fails the check or a text is
  // refused; Compress -2 when the full check after adding fails.
  Integer Extract(const String& filename);
  Integer Compress(const String& filename);
  Integer Delete(const String& filename);

 protected:
  // The member name at index; the list's index error outside it.
  String GetFileName(Integer index);

 private:
  bool CheckArchive();
  void ReadFileNames();
  Integer RunCommand(const String& CommandLine);
  void OpenArchive();
  void CloseArchive();
  bool HoldsMember(const String& Mask);
  void FindFiles(const String& folder, const String& relative, const String& mask, std::vector<String>& files);
  Integer AddMissing(const String& filename);
  void GiveFolderAccess();

  std::uintptr_t _hwnd = 0;
  HARC _harc = 0;
  String FArcFileName;
  String FExtractFolder;
  TLhaActionMode FExtractMode = LhaUpdate;
  TLhaActionMode FCompressMode = LhaUpdate;
  bool FCursorMode = true;
  std::unique_ptr<TStringList> FFileNames;
  bool FNeedGetNames = true;
  bool FAddDirectory = false;
  bool FBackGroundMode = false;
  bool FFullLzhCheck = false;
};

// Binds the library's eleven entries anew (as the unit's start does); ELhaAddressErr with the
// name of a missing entry. Without the library nothing is bound. ReleaseLha32 frees it.
void LoadLha32();
void ReleaseLha32();

#pragma once
// One file's attributes, times and size as a component. Setting FileName reads them; nothing
// raises: a missing or write-locked file, or a folder, gives IsOK False, -1 for attributes and
// times, size 0, and no change on writes.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/win/FileAttributes.h"

class TssFileInfo : public TComponent {
  CLASS_INFO(TssFileInfo, TComponent)

 public:
  explicit TssFileInfo(TComponent* AOwner);

  const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value);
  bool IsOK() const { return FIsOK; }

  Integer Attribute() const;
  // Only when IsOK: asks for the bits (whatever the answer) and reads the information again.
  void SetAttribute(Integer Value);
  TDateTime CreationTime() const { return LocalTime(FFileInfo.CreationTime); }
  TDateTime LastAccessTime() const { return LocalTime(FFileInfo.LastAccessTime); }
  TDateTime LastWriteTime() const { return LocalTime(FFileInfo.LastWriteTime); }
  // Stamps the file, clearing read-only for the while and restoring the attributes after.
  void SetLastWriteTime(TDateTime Value);
  Int64 FileSize() const { return static_cast<Int64>(FFileInfo.Size); }

  // -1 when not IsOK; else the bits written (Attribute or attr, Attribute and not attr).
  Integer AttributePlus(Integer attr);
  Integer AttributeMinus(Integer attr);

 private:
  void ReadInformation();
  TDateTime LocalTime(TFileTime Time) const;

  String FFileName;
  bool FIsOK = false;
  TFileInformation FFileInfo;
};

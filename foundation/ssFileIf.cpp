/*
 * Keeps a snapshot of one file's information, taken when the name is set and taken again after
 * writes. The getters answer from that snapshot and not from the disk, so changes made elsewhere
 * stay unseen until the next read.
 */
#include "foundation/ssFileIf.h"

#include <memory>

#include "foundation/ssFileTimeUty.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/WinFile.h"

namespace {

const TPublishedProperties<TssFileInfo> fileInfoProperties(
    {StringProperty<TssFileInfo>(u"FileName", &TssFileInfo::FileName, &TssFileInfo::SetFileName)});

}  // namespace

TssFileInfo::TssFileInfo(TComponent* AOwner) : TComponent(AOwner) {}

void TssFileInfo::SetFileName(const String& Value) {
  FFileName = Value;
  ReadInformation();
}

// A failed read forgets the previous file, so that no stale size is reported.
void TssFileInfo::ReadInformation() {
  const std::unique_ptr<TWinFile> file = CreateFile(FFileName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  FIsOK = file && file->GetInformation(FFileInfo);
  if (!FIsOK) FFileInfo = TFileInformation();
}

TDateTime TssFileInfo::LocalTime(TFileTime Time) const { return FIsOK ? FileTimeToLocalDateTime(Time) : -1; }

Integer TssFileInfo::Attribute() const { return FIsOK ? static_cast<Integer>(FFileInfo.Attributes) : -1; }

void TssFileInfo::SetAttribute(Integer Value) {
  if (!FIsOK) return;
  // The result is not looked at; the read that follows shows which bits the file really has.
  SetFileAttributes(FFileName, static_cast<Cardinal>(Value));
  ReadInformation();
}

void TssFileInfo::SetLastWriteTime(TDateTime Value) {
  const Integer remembered = Attribute();
  SetAttribute(static_cast<Integer>(FILE_ATTRIBUTE_NORMAL));
  std::unique_ptr<TWinFile> file = CreateFile(FFileName, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  if (file) {
    TFileTime time = 0;
    LocalDateTimeToFileTime(time, Value);
    file->SetFileTime(nullptr, nullptr, &time);
    // The handle shares nothing, so it must be closed before ReadInformation opens the same file,
    // or that open would fail and clear IsOK.
    file.reset();
    ReadInformation();
  }
  SetAttribute(remembered);
}

Integer TssFileInfo::AttributePlus(Integer attr) {
  if (!FIsOK) return -1;
  // With attributes 32, adding 1 writes and returns 33. The value returned is the one asked for,
  // not the one read back.
  const Integer value = Attribute() | attr;
  SetAttribute(value);
  return value;
}

Integer TssFileInfo::AttributeMinus(Integer attr) {
  if (!FIsOK) return -1;
  const Integer value = Attribute() & ~attr;
  SetAttribute(value);
  return value;
}

#pragma once
// TssDriveComboBox, a drop-down list of the machine's drives with the shell's small icon and
// display name of each; the form chooses the kinds offered, the list keeps itself current when
// drives come and go (device notices, then a check every second for at most five seconds) and
// reports such a change through OnDriveChange. TssDirectoryListBox is the platform's folder
// list bound to a drive combo box, so that the two follow each other.
//
// The entries are matched by display text (DriveIndex); the shell's names hold the drive
// letter, so no two drives share one.

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Graphics.h"
#include "screen/ssFmResize.h"

class TssDrive;
class TssDriveComboBox;
class TssDirectoryListBox;

enum TssVisibleDriveType { dcvDRIVE_REMOVABLE, dcvDRIVE_FIXED, dcvDRIVE_REMOTE, dcvDRIVE_CDROM };
using TssVisibleDriveTypes = TSet<TssVisibleDriveType>;
using TssDrvChgEvent = std::function<void(char16_t chgdrv)>;

class TssDrvComboInfo : public TObject {
  CLASS_INFO(TssDrvComboInfo, TObject)

 public:
  TssDrvComboInfo() = default;

  char16_t DriveLetter() const { return FDriveLetter; }
  const String& Text() const { return FText; }
  // Rebuilds the combo box's items, keeping its drive.
  void SetText(const String& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer DriveType() const { return FDriveType; }

  TssDriveComboBox* DrvComBox = nullptr;
  HICON IconHandle = nullptr;

 private:
  friend class TssDriveComboBox;

  char16_t FDriveLetter = u'\0';
  String FText;
  bool FVisible = true;
  Integer FDriveType = -1;
  TssVisibleDriveTypes FInternalDriveTypes;
};

class TssDriveComboBox : public TCustomComboBox, public IssZoomComboBox {
  CLASS_INFO(TssDriveComboBox, TCustomComboBox)

 public:
  explicit TssDriveComboBox(TComponent* AOwner);
  ~TssDriveComboBox() override;

  Integer DriveCount() const { return FDriveCount; }
  // The entry of the selected item's text, -1 when none.
  Integer DriveIndex() const;
  void SetDriveIndex(Integer Index);
  char16_t Drive() const { return FDrive; }
  void SetDrive(char16_t Value);
  // The entry at Index (visible or not), nullptr outside the entries.
  TssDrvComboInfo* Drives(Integer Index) const;
  // Puts Value (owned from then on) in place of the entry at Index; it takes the old entry's
  // letter, kind and icon.
  void SetDrives(Integer Index, TssDrvComboInfo* Value);
  TssDirectoryListBox* DirList() const { return FDirList; }
  void SetDirList(TssDirectoryListBox* Value);
  TssVisibleDriveTypes VisibleDriveType() const { return FVisibleDriveType; }
  virtual void SetVisibleDriveType(TssVisibleDriveTypes Value);
  Integer DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(Integer Value);
  Integer ZoomDropDownWidth() const override { return DropDownWidth(); }
  void SetZoomDropDownWidth(Integer width) override { SetDropDownWidth(width); }

  TssDrvChgEvent OnDriveChange;

  virtual void BuildDriveList();
  // Lists the visible entries again; Index is the entry to keep selected, -1 for none.
  virtual void RebuildItems(Integer Index);
  // The hook on the application window: device notices about volumes start the drive check.
  virtual bool DeviceChange(TMessage& Message);

  // The folder list's drive: like Drive, without OnChange and without moving the list.
  void FollowDirectory(char16_t Letter);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
  void Click() override;
  void WndProc(TMessage& Message) override;

  void DriveCheckTick(TObject* Sender);

 private:
  using TEntries = std::vector<std::unique_ptr<TssDrvComboInfo>>;

  void AddDrive(TssDrive* drv);
  void SelectFirstVisibleDrive();
  void UpdateItemHeight();
  void FinishDriveChange();
  void RecheckDrives(char16_t Letter);
  void SyncDirList();
  Integer EntryOfLetter(char16_t Letter) const;
  static void FreeEntries(TEntries& Entries);

  Integer FDriveCount = 0;
  char16_t FDrive = u'\0';
  Integer tempDrvIndex = -1;
  TssDirectoryListBox* FDirList = nullptr;
  TssVisibleDriveTypes FVisibleDriveType;
  Integer FDropDownWidth = 0;
  TEntries FDrives;
  std::vector<HICON> IconArray;
  Integer IconSize = 16;
  char16_t cChgDrive = u'\0';
  Integer iChgDriveType = 0;
  std::unique_ptr<TTimer> tmChangeDrive;
  Cardinal StartTime = 0;
  Cardinal EndTime = 0;
  String PrevText;
  bool FisAboveWinXP = false;
  Integer FHookId = 0;
};

class TssDirectoryListBox : public TDirectoryListBox {
  CLASS_INFO(TssDirectoryListBox, TDirectoryListBox)

 public:
  explicit TssDirectoryListBox(TComponent* AOwner) : TDirectoryListBox(AOwner) {}

  TssDriveComboBox* DrvComb = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Change() override;
};

/*
 * Lists the drives the shell can describe in an owner-drawn combo box and follows both a linked
 * directory list and volumes that come and go. FDrives holds an entry for each listed drive,
 * hidden ones included, while the combo's items and IconArray hold the visible ones, so positions
 * differ and the entry's text links the two. Changes to entries therefore end in RebuildItems or
 * update both sides in place. A volume notice just records the drive and starts a timer, whose
 * ticks refresh or rebuild the entries until the change shows or the time is up.
 */
#include "screen/ssDrvCbBox.h"

#include <algorithm>

#include "foundation/ssDrive.h"
#include "foundation/ssOSVer.h"
#include "platform/rtl/MessagePump.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Dbt.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ShellApi.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Volume.h"

namespace {

// These spans are in milliseconds: a notice is followed by a check every second for five seconds,
// so by about five ticks.
constexpr Cardinal CheckInterval = 1000;
constexpr Cardinal CheckSpan = 5000;
constexpr Cardinal ShellPatience = 50;
constexpr size_t MaxNameLength = 260;
constexpr Cardinal SEM_FAILCRITICALERRORS = 0x0001;

const TssVisibleDriveTypes AllKinds{dcvDRIVE_REMOVABLE, dcvDRIVE_FIXED, dcvDRIVE_REMOTE, dcvDRIVE_CDROM};
const TssVisibleDriveTypes DefaultKinds{dcvDRIVE_REMOVABLE, dcvDRIVE_FIXED, dcvDRIVE_CDROM};

// Converts just the letters a to z, independent of the locale; other characters pass through
// unchanged.
char16_t Upper(char16_t Letter) { return Letter >= u'a' && Letter <= u'z' ? Letter - u'a' + u'A' : Letter; }

String RootOf(char16_t Letter) { return String(1, Letter) + u":\\"; }

// The code the entries carry, so that a notice's code compares with them.
Integer DriveTypeOf(char16_t Letter) {
  TssDrive drive(nullptr);
  drive.SetDriveLetter(Letter);
  return drive.DriveType();
}

// The shell's answer for a drive root (0 for none), critical-error boxes off on XP and later.
std::uintptr_t AskShell(char16_t Letter, bool quiet, SHFILEINFOW& info, Cardinal flags) {
  Cardinal previous = quiet ? SetErrorMode(SEM_FAILCRITICALERRORS) : 0;
  std::uintptr_t answer = SHGetFileInfo(RootOf(Letter), 0, info, flags);
  // The error mode belongs to the whole process, so the earlier mode has to be put back after the
  // call.
  if (quiet) SetErrorMode(previous);
  return answer;
}

const TPublishedProperties<TssDriveComboBox> registered(
    {ObjectProperty<TssDriveComboBox, TssDirectoryListBox>(u"DirList", u"TssDirectoryListBox",
                                                           &TssDriveComboBox::DirList, &TssDriveComboBox::SetDirList),
     SetProperty<TssDriveComboBox, TssVisibleDriveType>(
         u"VisibleDriveType", u"TssVisibleDriveTypes", &TssDriveComboBox::VisibleDriveType,
         &TssDriveComboBox::SetVisibleDriveType, dcvDRIVE_CDROM,
         {u"dcvDRIVE_REMOVABLE", u"dcvDRIVE_FIXED", u"dcvDRIVE_REMOTE", u"dcvDRIVE_CDROM"}),
     IntegerProperty<TssDriveComboBox>(u"DropDownWidth", &TssDriveComboBox::DropDownWidth,
                                       &TssDriveComboBox::SetDropDownWidth),
     PublishedControlProperty(u"Anchors"), PublishedControlProperty(u"Color"), PublishedControlProperty(u"Constraints"),
     PublishedControlProperty(u"DragMode"), PublishedControlProperty(u"Enabled"), PublishedControlProperty(u"Font"),
     PublishedControlProperty(u"ParentColor"), PublishedControlProperty(u"ParentFont"),
     PublishedControlProperty(u"ParentShowHint"), PublishedControlProperty(u"ShowHint"),
     PublishedControlProperty(u"TabOrder"), PublishedControlProperty(u"TabStop"), PublishedControlProperty(u"Visible"),
     EventProperty(u"OnChange", u"TNotifyEvent"), PublishedControlProperty(u"OnClick"),
     EventProperty(u"OnContextPopup", u"TContextPopupEvent"), PublishedControlProperty(u"OnDblClick"),
     EventProperty(u"OnDropDown", u"TNotifyEvent"), PublishedControlProperty(u"OnEnter"),
     PublishedControlProperty(u"OnExit"), PublishedControlProperty(u"OnKeyDown"),
     PublishedControlProperty(u"OnKeyPress"), PublishedControlProperty(u"OnKeyUp"),
     EventProperty(u"OnDriveChange", u"TssDrvChgEvent")});

}  // namespace

// ---- TssDrvComboInfo

void TssDrvComboInfo::SetText(const String& Value) {
  if (Value == FText) return;
  if (DrvComBox == nullptr) {
    FText = Value;
    return;
  }
  // The index must be taken before the text changes: DriveIndex finds the entry by comparing its
  // text with the selected item, which still shows the old one.
  Integer index = DrvComBox->DriveIndex();
  FText = Value;
  DrvComBox->RebuildItems(index);
}

void TssDrvComboInfo::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (DrvComBox != nullptr) DrvComBox->RebuildItems(DrvComBox->DriveIndex());
}

// ---- TssDriveComboBox

TssDriveComboBox::TssDriveComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  TssOSVer version;
  FisAboveWinXP = version.isAboveWinXP();
  SetStyle(csOwnerDrawFixed);
  String current = GetCurrentDir();
  // A network directory such as \\server\share has no drive letter, so FDrive is left alone.
  if (!current.empty() && current.rfind(u"\\\\", 0) != 0) FDrive = Upper(current[0]);
  BuildDriveList();
  // BuildDriveList makes all entries visible, and AllKinds says so. The next call then sees the
  // remote kind as removed and hides those drives; storing DefaultKinds directly would leave them
  // shown.
  FVisibleDriveType = AllKinds;
  SetVisibleDriveType(DefaultKinds);
  // The height depends on IconSize, which AddDrive sets while the list is built.
  UpdateItemHeight();
  IconArray.resize(26);
  FHookId = Application()->HookMainWindow([this](TMessage& Message) { return DeviceChange(Message); });
  WatchVolumes();
  tmChangeDrive = std::make_unique<TTimer>(nullptr);
  tmChangeDrive->SetEnabled(false);
  tmChangeDrive->SetInterval(CheckInterval);
  tmChangeDrive->SetOnTimer([this](TObject* Sender) { DriveCheckTick(Sender); });
}

TssDriveComboBox::~TssDriveComboBox() {
  FreeEntries(FDrives);
  tmChangeDrive->SetOnTimer(nullptr);
  tmChangeDrive->SetEnabled(false);
  tmChangeDrive.reset();
  Application()->UnhookMainWindow(FHookId);
  // The list box would otherwise call a destroyed combo box from its Change.
  if (FDirList != nullptr) FDirList->DrvComb = nullptr;
}

void TssDriveComboBox::FreeEntries(TEntries& Entries) {
  for (auto& entry : Entries) {
    // The entries own their icons. IconArray holds copies of the same handles, so it must be
    // refilled before it is drawn from again.
    if (entry->IconHandle != nullptr) DestroyIcon(entry->IconHandle);
  }
  Entries.clear();
}

TssDrvComboInfo* TssDriveComboBox::Drives(Integer Index) const {
  if (Index < 0 || Index >= static_cast<Integer>(FDrives.size())) return nullptr;
  return FDrives[Index].get();
}

Integer TssDriveComboBox::EntryOfLetter(char16_t Letter) const {
  for (size_t i = 0; i < FDrives.size(); ++i) {
    // Entries store upper-case letters, so the caller has to pass one too.
    if (FDrives[i]->FDriveLetter == Letter) return static_cast<Integer>(i);
  }
  return -1;
}

void TssDriveComboBox::BuildDriveList() {
  // No icons are destroyed here, so entries still in use must be moved out beforehand, as
  // RecheckDrives does.
  FDrives.clear();
  TssDriveWalk walk(nullptr);
  walk.SetDriveKind(dwAllDrives);
  walk.SetIncludeFloppy(true);
  walk.SetOnFoundDrive([this](TssDrive* drv) { AddDrive(drv); });
  walk.Execute();
  FDriveCount = static_cast<Integer>(FDrives.size());
}

void TssDriveComboBox::AddDrive(TssDrive* drv) {
  auto entry = std::make_unique<TssDrvComboInfo>();
  SHFILEINFOW info;
  Cardinal flags = SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME | SHGFI_ICON | SHGFI_SMALLICON;
  Cardinal first = GetTickCount();
  bool answered = false;
  std::uintptr_t list = 0;
  for (;;) {
    list = AskShell(drv->DriveLetter(), FisAboveWinXP, info, flags);
    answered = list != 0;
    // The shell is asked at least once, then again after short sleeps until 50 ms have passed. The
    // unsigned difference stays right when the tick counter wraps.
    if (answered || GetTickCount() - first >= ShellPatience) break;
    Sleep(1);
  }
  // A drive the shell does not describe gets no entry at all, not even a hidden one.
  if (!answered) return;
  Integer cx = 0;
  if (!ImageList_GetIconSize(list, cx, IconSize)) IconSize = 16;
  entry->DrvComBox = this;
  entry->FDriveLetter = Upper(drv->DriveLetter());
  entry->FText = info.szDisplayName.substr(0, MaxNameLength);
  entry->FVisible = true;
  entry->FDriveType = drv->DriveType();
  // The kinds form a set, so a drive can answer to more than one of them when SetVisibleDriveType
  // filters.
  if (drv->IsCDROM()) entry->FInternalDriveTypes.Include(dcvDRIVE_CDROM);
  if (drv->IsRemovable()) entry->FInternalDriveTypes.Include(dcvDRIVE_REMOVABLE);
  if (drv->IsRemote()) entry->FInternalDriveTypes.Include(dcvDRIVE_REMOTE);
  if (drv->IsFixed()) entry->FInternalDriveTypes.Include(dcvDRIVE_FIXED);
  entry->IconHandle = info.hIcon;
  FDrives.push_back(std::move(entry));
}

void TssDriveComboBox::SetVisibleDriveType(TssVisibleDriveTypes Value) {
  TssVisibleDriveTypes present = FVisibleDriveType;
  if (Value == present) return;
  if (Value == AllKinds || Value.Empty()) {
    // SetVisible rebuilds the items for each entry that changes; the other branch writes the field
    // directly and leaves the work to the single rebuild below.
    for (auto& entry : FDrives) entry->SetVisible(!Value.Empty());
  } else {
    TssVisibleDriveTypes removed = present - Value;
    TssVisibleDriveTypes kept = present * Value;
    TssVisibleDriveTypes added = Value - present;
    for (auto& entry : FDrives) {
      const TssVisibleDriveTypes& kinds = entry->FInternalDriveTypes;
      // Going from removable, fixed and CD-ROM to fixed and remote hides a removable drive, but
      // one that is also fixed stays because a kept kind covers it. Entries touched by neither
      // test keep their state, including one hidden through SetVisible.
      if (!(kinds * removed).Empty() && (kinds * kept).Empty()) entry->FVisible = false;
      // This test comes last, so an entry with both a removed and an added kind ends up visible.
      if (!(kinds * added).Empty()) entry->FVisible = true;
    }
  }
  FVisibleDriveType = Value;
  // Without a window there are no items to rebuild; CreateWnd fills them from the entries later.
  if (!HandleAllocated()) return;
  RebuildItems(DriveIndex());
  // The selected drive may just have been hidden, which leaves the combo without a selection.
  if (DriveIndex() == -1) SelectFirstVisibleDrive();
}

void TssDriveComboBox::RebuildItems(Integer Index) {
  if (!HandleAllocated()) return;
  char16_t letter = Drives(Index) != nullptr ? Drives(Index)->FDriveLetter : u'\0';
  Items()->Clear();
  Perform(CB_SETCURSEL, static_cast<WPARAM>(-1));
  // Items and icons are refilled in the same pass, so DrawItem can use one index for both.
  IconArray.clear();
  for (auto& entry : FDrives) {
    if (!entry->FVisible) continue;
    Items()->Add(entry->FText);
    IconArray.push_back(entry->IconHandle);
  }
  TssDrvComboInfo* kept = Drives(Index);
  // Selection is restored by entry because hiding one shifts the positions of the items behind it.
  // An Index of -1 or a hidden entry leaves nothing selected.
  if (kept != nullptr && kept->FVisible && kept->FDriveLetter == letter) SetDriveIndex(Index);
  Invalidate();
}

Integer TssDriveComboBox::DriveIndex() const {
  Integer selected = ItemIndex();
  if (selected < 0 || selected >= Items()->Count()) return -1;
  const String text = Items()->Strings(selected);
  for (size_t i = 0; i < FDrives.size(); ++i) {
    // If two entries share a text, the first one is taken.
    if (FDrives[i]->FText == text) return static_cast<Integer>(i);
  }
  return -1;
}

void TssDriveComboBox::SetDriveIndex(Integer Index) {
  TssDrvComboInfo* entry = Drives(Index);
  if (entry == nullptr || !entry->FVisible) return;
  Perform(CB_SETCURSEL, static_cast<WPARAM>(Items()->IndexOf(entry->FText)));
  FDrive = entry->FDriveLetter;
  SyncDirList();
}

void TssDriveComboBox::SyncDirList() {
  if (FDirList == nullptr || FDrive == u'\0') return;
  // A list box already on this drive keeps its folder; setting the directory regardless would
  // throw it back to the root.
  if (Upper(FDirList->Drive()) != FDrive) FDirList->SetDirectory(RootOf(FDrive));
}

void TssDriveComboBox::SetDrive(char16_t Value) {
  // The same letter still goes through when nothing is selected. CreateWnd relies on this to
  // select FDrive again in a new window.
  if (ItemIndex() >= 0 && Upper(Value) == Upper(FDrive)) return;
  if (Value == u'\0') {
    FDrive = u'\0';
    Perform(CB_SETCURSEL, static_cast<WPARAM>(-1));
  } else {
    Integer index = EntryOfLetter(Upper(Value));
    if (index >= 0 && FDrives[index]->FVisible) {
      SetDriveIndex(index);
      FDrive = Upper(Value);
    }
  }
  if (FDrive != u'\0' && ItemIndex() >= 0) SyncDirList();
  Change();
}

void TssDriveComboBox::FollowDirectory(char16_t Letter) {
  if (ItemIndex() >= 0 && Upper(Letter) == Upper(FDrive)) return;
  if (Letter == u'\0') {
    FDrive = u'\0';
    Perform(CB_SETCURSEL, static_cast<WPARAM>(-1));
    return;
  }
  Integer index = EntryOfLetter(Upper(Letter));
  if (index < 0 || !FDrives[index]->FVisible) return;
  TssDirectoryListBox* list = FDirList;
  // The link is taken off during the selection, so SyncDirList returns at once and cannot redirect
  // the list box whose change is being followed. Unlike SetDrive, this method does not call Change
  // itself.
  FDirList = nullptr;
  SetDriveIndex(index);
  FDirList = list;
  FDrive = Upper(Letter);
}

void TssDriveComboBox::SetDrives(Integer Index, TssDrvComboInfo* Value) {
  // Ownership of Value passes to this method from the start, so it is freed even when Index is out
  // of range.
  std::unique_ptr<TssDrvComboInfo> replacement(Value);
  if (Drives(Index) == nullptr || Value == nullptr) return;
  Integer present = DriveIndex();
  TssDrvComboInfo& old = *FDrives[Index];
  replacement->FDriveLetter = old.FDriveLetter;
  replacement->FDriveType = old.FDriveType;
  replacement->FInternalDriveTypes = old.FInternalDriveTypes;
  // The icon moves on to the replacement and must not be destroyed with the old entry. Letter,
  // type and kinds also stay; text and visibility come from Value.
  replacement->IconHandle = old.IconHandle;
  replacement->DrvComBox = this;
  FDrives[Index] = std::move(replacement);
  RebuildItems(present);
}

void TssDriveComboBox::SetDropDownWidth(Integer Value) {
  FDropDownWidth = Value;
  if (ComponentState().Contains(csDesigning) || !HandleAllocated()) return;
  // Zero stands for the combo's own width.
  Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(Value != 0 ? Value : Width()));
}

void TssDriveComboBox::SetDirList(TssDirectoryListBox* Value) {
  if (FDirList != nullptr) {
    FDirList->DrvComb = nullptr;
    FDirList->RemoveFreeNotification(this);
  }
  FDirList = Value;
  if (Value == nullptr) return;
  Value->DrvComb = this;
  Value->FreeNotification(this);
  // Each side asks to hear of the other's destruction, and both Notification methods then clear
  // their pointer.
  FreeNotification(Value);
}

void TssDriveComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDirList) FDirList = nullptr;
}

void TssDriveComboBox::Click() {
  TCustomComboBox::Click();
  Integer selected = ItemIndex();
  if (selected < 0 || selected >= static_cast<Integer>(FDrives.size())) return;
  // The combo already shows the clicked item while FDrive still holds the previous drive, so
  // SetDrive can tell that it changed.
  if (TssDrvComboInfo* entry = Drives(DriveIndex()); entry != nullptr) SetDrive(entry->FDriveLetter);
}

void TssDriveComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  if (FDropDownWidth != 0) Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDropDownWidth));
  // A new window starts without items or a selection, so they are filled first; SetDrive can only
  // select an item that is there.
  RebuildItems(-1);
  SetDrive(FDrive);
  if (DriveIndex() == -1) SelectFirstVisibleDrive();
}

void TssDriveComboBox::SelectFirstVisibleDrive() {
  for (Integer i = 0; i < FDriveCount && i < static_cast<Integer>(FDrives.size()); ++i) {
    if (FDrives[i]->FVisible) return SetDriveIndex(i);
  }
}

void TssDriveComboBox::UpdateItemHeight() {
  TCanvas* canvas = Canvas();
  SetItemHeight(std::max<Integer>(IconSize, canvas->TextHeight(u"Ag")));
}

void TssDriveComboBox::WndProc(TMessage& Message) {
  TCustomComboBox::WndProc(Message);
  if (Message.Msg != CM_FONTCHANGED) return;
  UpdateItemHeight();
  // Windows takes the item height of a fixed owner-drawn combo at creation, so the window is made
  // anew and CreateWnd refills it.
  RecreateWnd();
}

void TssDriveComboBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState) {
  TCanvas* canvas = Canvas();
  canvas->FillRect(Rect);
  // The icon grows with the row: size 16 in a row of 20 is drawn at 20, and the text starts 26
  // pixels from the left.
  Integer side = std::max<Integer>(IconSize, Rect.Height());
  if (Index >= 0 && Index < static_cast<Integer>(IconArray.size()) && IconArray[Index] != nullptr) {
    DrawIconEx(canvas->Handle(), Rect.Left + 2, (Rect.Top + Rect.Bottom - side) / 2, IconArray[Index], side, side);
  }
  if (Index < 0 || Index >= Items()->Count()) return;
  TRect text{Rect.Left + side + 6, Rect.Top, Rect.Right, Rect.Bottom};
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(text.Left, text.Top + (text.Height() - canvas->TextHeight(u"Ag")) / 2, Items()->Strings(Index));
}

// ---- Device notices and the drive check

bool TssDriveComboBox::DeviceChange(TMessage& Message) {
  if (ComponentState().Contains(csDesigning) || Message.Msg != WM_DEVICECHANGE) return false;
  if (Message.WParam != DBT_DEVICEARRIVAL && Message.WParam != DBT_DEVICEREMOVECOMPLETE) return false;
  const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(Message.LParam);
  // LParam can be read as a volume only once the header says so, hence the order of these tests.
  // The mask must not be zero, or the search below would find no bit to stop at.
  if (volume == nullptr || volume->Header.dbch_devicetype != DBT_DEVTYP_VOLUME || volume->dbcv_unitmask == 0) {
    return false;
  }
  Integer bit = 0;
  while ((volume->dbcv_unitmask & (Cardinal{1} << bit)) == 0) ++bit;
  // Bit 0 stands for A, so a mask of 8 has its lowest bit at 3 and gives D.
  cChgDrive = static_cast<char16_t>(u'A' + bit);
  iChgDriveType = DriveTypeOf(cChgDrive);
  PrevText.clear();
  SHFILEINFOW info;
  if (EntryOfLetter(cChgDrive) >= 0 && AskShell(cChgDrive, FisAboveWinXP, info, SHGFI_DISPLAYNAME) != 0) {
    // The name at the time of the notice lets a later tick see that the shell reports a new one.
    // It stays empty for an unlisted drive.
    PrevText = info.szDisplayName;
  }
  StartTime = GetTickCount();
  EndTime = StartTime + CheckSpan;
  // Switching off and on restarts the interval, so the first check comes a full second after the
  // latest notice.
  tmChangeDrive->SetEnabled(false);
  tmChangeDrive->SetEnabled(true);
  return false;
}

void TssDriveComboBox::DriveCheckTick(TObject*) {
  Sleep(0);
  TssDrive drive(nullptr);
  drive.SetDriveLetter(cChgDrive);
  bool exists = drive.IsExist();
  Integer index = EntryOfLetter(cChgDrive);
  // The signed difference holds across a wrap of the tick counter: now at 0xFFFFFF00 and an end at
  // 0x00000100 give -512, so time is not up.
  bool timeUp = static_cast<std::int32_t>(GetTickCount() - EndTime) >= 0;
  // A listed drive of the same type is refreshed in place, which keeps its visibility and
  // position.
  if (exists && index >= 0 && FDrives[index]->FDriveType == iChgDriveType) {
    TssDrvComboInfo& entry = *FDrives[index];
    SHFILEINFOW info;
    if (AskShell(cChgDrive, FisAboveWinXP, info, SHGFI_DISPLAYNAME | SHGFI_ICON | SHGFI_SMALLICON) == 0) {
      // No answer yet: the old text and icon stay, and the next tick tries again until the time is
      // up.
      if (timeUp) FinishDriveChange();
      return;
    }
    if (entry.IconHandle != nullptr) DestroyIcon(entry.IconHandle);
    entry.IconHandle = info.hIcon;
    // The item is looked up by the old text, so this must come before FText is replaced.
    Integer item = entry.FVisible ? Items()->IndexOf(entry.FText) : -1;
    entry.FText = info.szDisplayName.substr(0, MaxNameLength);
    if (item >= 0) {
      Integer selected = ItemIndex();
      Items()->Put(item, entry.FText);
      if (item < static_cast<Integer>(IconArray.size())) IconArray[item] = entry.IconHandle;
      Perform(CB_SETCURSEL, static_cast<WPARAM>(selected));
      Invalidate();
    }
    // A changed name ends the check early; an unchanged one is asked for again on each tick until
    // the five seconds are over.
    if (entry.FText != PrevText || timeUp) FinishDriveChange();
    return;
  }
  // The drive has appeared, gone or changed its type, so the list is built anew. If it is neither
  // present nor listed, there is nothing to do but wait.
  if (exists || index >= 0) RecheckDrives(cChgDrive);
  if (timeUp) FinishDriveChange();
}

void TssDriveComboBox::FinishDriveChange() {
  StartTime = 0;
  EndTime = 0;
  if (OnDriveChange) OnDriveChange(cChgDrive);
  tmChangeDrive->SetEnabled(false);
}

void TssDriveComboBox::RecheckDrives(char16_t Letter) {
  // Moving the entries out keeps their icon handles reachable while BuildDriveList fills FDrives
  // again.
  TEntries old = std::move(FDrives);
  BuildDriveList();
  // An equal count is taken as the same drives in the same order. With C, D and E and a notice for
  // D, the old C and E go back with their texts and visibility, and D alone is new.
  if (old.size() == FDrives.size()) {
    TEntries unused;
    for (size_t i = 0; i < old.size(); ++i) {
      if (old[i]->FDriveLetter == Letter) {
        unused.push_back(std::move(old[i]));
      } else {
        unused.push_back(std::move(FDrives[i]));
        FDrives[i] = std::move(old[i]);
      }
    }
    FreeEntries(unused);
    // IconArray still holds handles just destroyed, so the rebuild has to follow at once.
    RebuildItems(DriveIndex());
    return;
  }
  FreeEntries(old);
  FDrive = u'\0';
  TssVisibleDriveTypes kinds = FVisibleDriveType;
  // The new entries are all visible, so the filter starts from AllKinds as in the constructor and
  // hides the unwanted kinds again.
  FVisibleDriveType = AllKinds;
  SetVisibleDriveType(kinds);
  // SetVisibleDriveType returns early when all kinds are wanted, so the items are rebuilt here in
  // any case.
  RebuildItems(-1);
}

// ---- TssDirectoryListBox

void TssDirectoryListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TDirectoryListBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == DrvComb) DrvComb = nullptr;
}

void TssDirectoryListBox::Change() {
  TDirectoryListBox::Change();
  // An empty directory clears the combo's selection. A network path hands over a backslash, which
  // matches no entry, so the combo keeps its drive.
  if (DrvComb != nullptr) DrvComb->FollowDirectory(Directory().empty() ? u'\0' : Directory()[0]);
}

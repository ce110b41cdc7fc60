/*
 * Keeps one folder's path and attributes, and walks a tree of such folders depth first. Execute
 * checks the target and hands it to Walk, which fires the enter event, lists the files, goes
 * through the subfolders (calling itself for them when the walk is recursive) and fires the exit
 * event. The level and the stop flag are shared by the whole recursion; Stop sets the flag, and
 * the loops test it before they take the next entry. The process's current folder changes along
 * the way, so Execute saves it before anything else.
 */
#include "foundation/ssDir.h"

#include <memory>

#include "foundation/ssFilePattern.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"

namespace {

constexpr std::size_t kMaxFullPath = 259;

// ParentName and RootName have no setter: both are worked out from DirName on every read.
const TPublishedProperties<TssDirectory> directoryProperties(
    {StringProperty<TssDirectory>(u"DirName", &TssDirectory::DirName, &TssDirectory::SetDirName),
     StringProperty<TssDirectory>(u"ParentName", &TssDirectory::ParentName, nullptr),
     StringProperty<TssDirectory>(u"RootName", &TssDirectory::RootName, nullptr)});

const TPublishedProperties<TssDirWalk> walkProperties(
    {SetProperty<TssDirWalk, TssDirWalkAttribute>(u"Attribute", u"TssDirWalkAttributes", &TssDirWalk::Attribute,
                                                  &TssDirWalk::SetAttribute, dwaHidden),
     StringProperty<TssDirWalk>(u"TargetDirectory", &TssDirWalk::TargetDirectory, &TssDirWalk::SetTargetDirectory),
     StringProperty<TssDirWalk>(u"TargetFile", &TssDirWalk::TargetFile, &TssDirWalk::SetTargetFile),
     BoolProperty<TssDirWalk>(u"Recursive", &TssDirWalk::Recursive, &TssDirWalk::SetRecursive),
     StringProperty<TssDirWalk>(u"SubDirMask", &TssDirWalk::SubDirMask, &TssDirWalk::SetSubDirMask),
     IntegerProperty<TssDirWalk>(u"MaxLevel", &TssDirWalk::MaxLevel, &TssDirWalk::SetMaxLevel),
     EventProperty(u"OnEnterDirectory", u"TDirWalkEventA"), EventProperty(u"OnExitDirectory", u"TDirWalkEventA"),
     EventProperty(u"OnFoundFile", u"TDirWalkEventB"), EventProperty(u"OnFoundDir", u"TDirWalkEventA")});

// The full path, or "" when it does not fit.
String FullPath(const String& path) {
  const String full = ExpandFileName(path);
  return full.size() > kMaxFullPath ? String() : full;
}

// folder + "\" + mask, with neither "\" doubled.
String JoinMask(const String& folder, const String& mask) {
  // "C:\" with "*.*" gives "C:\*.*", and "C:\Data" with "\*.txt" gives "C:\Data\*.txt".
  const String head = !folder.empty() && folder.back() == u'\\' ? folder : folder + u"\\";
  return head + (!mask.empty() && mask.front() == u'\\' ? mask.substr(1) : mask);
}

}  // namespace

TssDirectory::TssDirectory(TComponent* AOwner) : TComponent(AOwner) {}

void TssDirectory::SetDirName(const String& Value) {
  if (FileExists(Value)) {
    // Cleared before the raise, so that a caller who catches the error does not go on with the
    // previous folder.
    FDirName.clear();
    throw CreateIoError(static_cast<Integer>(ERROR_FILE_EXISTS));
  }
  String full = FullPath(Value);
  // A root keeps its backslash, since "C:" alone means the current folder of that drive. Elsewhere
  // the added dot makes the expansion drop it: "C:\Data\" becomes "C:\Data\." and then "C:\Data".
  if (full.size() != 3 && !full.empty() && full.back() == u'\\') full = FullPath(full + u".");
  FDirName = full;
}

void TssDirectory::SetRightDirName(const String& dir) { FDirName = FullPath(dir); }

// "C:\Data\Sub\.." expands to "C:\Data". The root is tested first because ".." there expands to
// the root itself.
String TssDirectory::ParentName() const { return IsRoot() ? String() : FullPath(FDirName + u"\\.."); }

String TssDirectory::RootName() const { return FDirName.size() < 3 ? String() : FDirName.substr(0, 3); }

bool TssDirectory::IsExist() const {
  if (FileExists(FDirName)) throw CreateIoError(static_cast<Integer>(ERROR_FILE_EXISTS));
  return DirectoryExists(FDirName);
}

Integer TssDirectory::Attribute() const { return static_cast<Integer>(GetFileAttributes(FDirName)); }

void TssDirectory::SetAttribute(Integer Value) {
  if (!SetFileAttributes(FDirName, static_cast<Cardinal>(Value) | FILE_ATTRIBUTE_DIRECTORY)) {
    throw CreateIoError(static_cast<Integer>(GetLastError()));
  }
}

Integer TssDirectory::AttributePlus(Integer attr) {
  // A missing folder reads as all bits set; the write that follows is then refused and raises.
  const Integer value = Attribute() | attr;
  SetAttribute(value);
  return value;
}

Integer TssDirectory::AttributeMinus(Integer attr) {
  const Integer value = Attribute() & ~attr;
  SetAttribute(value);
  return value;
}

TssDirWalk::TssDirWalk(TComponent* AOwner) : TComponent(AOwner) {}

// The mask is joined to each folder's path, so a separator or a drive colon in it would point the
// search at another place.
void TssDirWalk::SetSubDirMask(const String& Value) {
  if (Value.find_first_of(u"\\:") != String::npos) throw CreateIoError(static_cast<Integer>(ERROR_INVALID_NAME));
  FSubDirMask = Value;
}

void TssDirWalk::Execute() {
  // Walk raises the level on entry, so starting at -1 makes the target level 0. A stopped walk
  // leaves both fields as they were, hence the reset here.
  FLevel = -1;
  FStopFlag = false;
  // Set up before the first statement that can raise, so the current folder comes back on every
  // way out.
  const auto restore = ScopeExit([previous = GetCurrentDir()] { SetCurrentDir(previous); });
  const TComponentPtr<TssDirectory> target = MakeComponent<TssDirectory>(nullptr);
  target->SetDirName(FTargetDirectory);
  if (!target->IsExist()) throw CreateIoError(static_cast<Integer>(ERROR_FILE_NOT_FOUND));
  Walk(target.get());
}

Integer TssDirWalk::SearchAttribute() const {
  // Hidden and system entries are found only when asked for, and this holds for folders too:
  // without dwaHidden a hidden folder is not entered.
  Integer attr = faReadOnly | faArchive;
  if (FAttribute.Contains(dwaHidden)) attr |= faHidden;
  if (FAttribute.Contains(dwaSysFile)) attr |= faSysFile;
  return attr;
}

void TssDirWalk::AfterEvent() {
  if (FisDoProcessMessages) ProcessMessages();
}

void TssDirWalk::Notify(const TDirWalkEventA& Event, TssDirectory* Dir) {
  if (!Event) return;
  // Set anew for each event, because an earlier handler or a message processed in between may have
  // changed the current folder.
  SetCurrentDir(Dir->DirName());
  Event(Dir);
  AfterEvent();
}

void TssDirWalk::Walk(TssDirectory* Dir) {
  const String previous = GetCurrentDir();
  // Only a trial: a folder that cannot be made current, for instance for lack of rights, is passed
  // over without events or a change of level.
  if (!SetCurrentDir(Dir->DirName())) return;
  SetCurrentDir(previous);
  // Tested before the increment. With MaxLevel 0 the target passes (-1 < 0) and its subfolders do
  // not (0 >= 0); with -1 even the target is refused.
  if (FLevel >= FMaxLevel) return;
  ++FLevel;
  Notify(OnEnterDirectory, Dir);
  if (!FStopFlag) WalkFiles(Dir);
  if (!FStopFlag) WalkSubDirectories(Dir);
  // After a stop the exit event is not fired and the level is not lowered, so Level still shows
  // how deep the walk was.
  if (FStopFlag) return;
  Notify(OnExitDirectory, Dir);
  --FLevel;
}

// Files and links to folders; a folder itself is never reported here.
void TssDirWalk::WalkFiles(TssDirectory* Dir) {
  TSearchRec rec;
  const auto close = ScopeExit([&rec] { FindClose(rec); });
  // The folder bit is added because links to folders carry it and would otherwise not be found.
  for (Integer found = FindFirst(JoinMask(Dir->DirName(), FTargetFile), SearchAttribute() | faDirectory, rec);
       found == 0 && !FStopFlag; found = FindNext(rec)) {
    if (IsFolderEntry(rec) && !IsFolderLinkEntry(rec)) continue;
    if (!OnFoundFile) continue;
    SetCurrentDir(Dir->DirName());
    OnFoundFile(Dir, rec);
    AfterEvent();
  }
}

void TssDirWalk::WalkSubDirectories(TssDirectory* Dir) {
  // One object serves all the subfolders of this folder and is freed on return, so a handler must
  // not keep the pointer it gets.
  const TComponentPtr<TssDirectory> sub = MakeComponent<TssDirectory>(nullptr);
  TSearchRec rec;
  const auto close = ScopeExit([&rec] { FindClose(rec); });
  for (Integer found = FindFirst(JoinMask(Dir->DirName(), FSubDirMask), SearchAttribute() | faDirectory, rec);
       found == 0 && !FStopFlag; found = FindNext(rec)) {
    // The dot test keeps out "." and "..", which would send the walk back into this folder or its
    // parent; other folders whose names begin with a dot are left out with them.
    if (!IsFolderEntry(rec) || IsFolderLinkEntry(rec) || rec.Name.front() == u'.') continue;
    sub->SetDirName(JoinMask(Dir->DirName(), rec.Name));
    if (FRecursive) {
      Walk(sub.get());
    } else {
      Notify(OnFoundDir, sub.get());
    }
  }
}

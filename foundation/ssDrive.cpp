/*
 * Answers questions about one drive letter and goes through the letters A to Z with a single drive
 * object. Setting the letter rebuilds the file-system and drive-type objects on which the kind
 * queries rest. IsReady is the centre of the rest: it records the error that IsMediaOK tests, and
 * the space queries go through IsMediaOK. With WriteCheck on, these calls therefore write to the
 * drive.
 */
#include "foundation/ssDrive.h"

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "foundation/ssDll.h"
#include "foundation/ssOSVer.h"
#include "foundation/ssUtils.h"
#include "platform/libs/SystemDlls.h"
#include "platform/libs/Zel3Fmt.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/Environment.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"
#include "platform/win/Library.h"
#include "platform/win/Volume.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

constexpr Cardinal SEM_FAILCRITICALERRORS = 0x0001;
constexpr Integer kTestNameTries = 100;
constexpr Integer kWriteTestWait = 100;

TPropInfoOf<TssDrive> DriveLetterProperty() {
  // The letter is published as an integer under the type name Char, so both accessors convert
  // between char16_t and Int64.
  TPropInfoOf<TssDrive> info = NewPropInfoOf<TssDrive>(u"DriveLetter", tkInteger, u"Char");
  info.GetOrd = [](const TObject* o) -> Int64 { return static_cast<const TssDrive*>(o)->DriveLetter(); };
  info.SetOrd = [](TObject* o, Int64 v) { static_cast<TssDrive*>(o)->SetDriveLetter(static_cast<char16_t>(v)); };
  return info;
}

const TPublishedProperties<TssDrive> driveProperties(
    {DriveLetterProperty(), BoolProperty<TssDrive>(u"WriteCheck", &TssDrive::WriteCheck, &TssDrive::SetWriteCheck)});

const TPublishedProperties<TssDriveWalk> walkProperties(
    {EnumProperty<TssDriveWalk>(u"DriveKind", u"TDriveWalkKind",
                                {u"dwAllDrives", u"dwLocalDrives", u"dwRemoteDrives", u"dwFixedDrives"},
                                &TssDriveWalk::DriveKind, &TssDriveWalk::SetDriveKind),
     BoolProperty<TssDriveWalk>(u"IncludeFloppy", &TssDriveWalk::IncludeFloppy, &TssDriveWalk::SetIncludeFloppy),
     EventProperty(u"OnFoundDrive", u"TDriveWalkEvent")});

// Seeded from the clock, with the thread's id added, as the suite's programs seed it.
std::mt19937 NewTestNameGenerator() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  return std::mt19937(static_cast<std::mt19937::result_type>(ticks + thread));
}

// A name below root that is neither a file nor a folder; after as many tries, the last drawn.
String DrawTestName(const String& root, std::mt19937& generator) {
  String name;
  for (Integer i = 0; i < kTestNameTries; ++i) {
    // The generator yields 32-bit values, so eight hexadecimal digits hold any of them.
    name = root + IntToHex(static_cast<Int64>(generator()), 8);
    if (!FileExists(name) && !DirectoryExists(name)) break;
  }
  return name;
}

// Opens or creates the file for reading and writing, then removes it: 0, or the system error.
Cardinal RunFileTest(const String& fileName) {
  const Cardinal disposition = FileExists(fileName) ? OPEN_EXISTING : CREATE_NEW;
  // Share mode 0 opens the file exclusively, and CREATE_NEW fails rather than overwrite a file
  // that has appeared since the check.
  auto file = CreateFile(fileName, GENERIC_READ | GENERIC_WRITE, 0, disposition);
  if (!file) return GetLastError();
  // The handle must be closed first: while it is open without sharing, the file cannot be deleted.
  file.reset();
  SleepMs(kWriteTestWait);
  DeleteFile(fileName);
  return ERROR_SUCCESS;
}

}  // namespace

// ---- TssDrive ----

TssDrive::TssDrive(TComponent* AOwner) : TComponent(AOwner) { SetDriveLetter(u'C'); }

TssDrive::~TssDrive() = default;

void TssDrive::SetDriveLetter(char16_t Value) {
  // Comes first, as both objects below are built from the upper-cased letter.
  FDrive = UpperCase(String(1, Value)) + u":";
  FFileSystem = std::make_unique<TssFileSystem>(FDrive[0]);
  FDriveType = std::make_unique<TssDriveType>(FDrive[0]);
}

String TssDrive::VolumeLabel() const {
  TVolumeInformation info;
  return GetVolumeInformation(FDrive + u"\\", info) ? info.VolumeName : String();
}

Integer TssDrive::MaxNameLength() const {
  TVolumeInformation info;
  return GetVolumeInformation(FDrive + u"\\", info) ? static_cast<Integer>(info.MaxComponentLength) : 0;
}

Int64 TssDrive::FreeSpace() {
  Int64 free = 0;
  Int64 total = 0;
  GetSpace(free, total);
  return free;
}

Int64 TssDrive::TotalSpace() {
  Int64 free = 0;
  Int64 total = 0;
  GetSpace(free, total);
  return total;
}

void TssDrive::GetSpace(Int64& Free, Int64& Total) {
  Free = 0;
  Total = 0;
  // Runs the full readiness check, write test included when WriteCheck is on, once for each
  // FreeSpace or TotalSpace call.
  if (!IsMediaOK()) return;
  const TssOSVer osVer;
  // Windows 95 before OSR2 has only the cluster query.
  if (!osVer.isWinNT() && !osVer.isWin98() && !osVer.isOSR2()) {
    Cardinal sectorsPerCluster = 0;
    Cardinal bytesPerSector = 0;
    Cardinal freeClusters = 0;
    Cardinal totalClusters = 0;
    if (!GetDiskFreeSpace(FDrive + u"\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return;
    // Widened before multiplying: 64 sectors of 512 bytes make 32,768 bytes a cluster, and 200,000
    // such clusters make 6,553,600,000 bytes, more than 32 bits hold.
    const Int64 clusterSize = Int64{sectorsPerCluster} * bytesPerSector;
    Free = freeClusters * clusterSize;
    Total = totalClusters * clusterSize;
    return;
  }
  const HMODULE kernel = LoadLibrary(u"KERNEL32.DLL");
  if (kernel == 0) return;
  UInt64 available = 0;
  UInt64 totalBytes = 0;
  UInt64 totalFree = 0;
  // Looked up at run time, because a direct import would keep the program from starting on a
  // system whose kernel lacks the entry.
  auto* getDiskFreeSpaceEx = GetProcAddressAs<TGetDiskFreeSpaceExW>(kernel, "GetDiskFreeSpaceExW");
  if (getDiskFreeSpaceEx != nullptr && getDiskFreeSpaceEx(FDrive + u"\\", &available, &totalBytes, &totalFree)) {
    // The bytes open to the calling user, which a disk quota can make fewer than totalFree.
    Free = static_cast<Int64>(available);
    Total = static_cast<Int64>(totalBytes);
  }
  FreeLibrary(kernel);
}

String TssDrive::UNC() const {
  String remote;
  return WNetGetConnection(FDrive, remote) ? remote : String();
}

// Bit 0 stands for A, bit 1 for B and so on. With C and D present the mask is 12 (binary 1100):
// shifted by 2 for C its lowest bit is 1, shifted by 4 for E it is 0. The letter must lie in A to
// Z for the shift to make sense.
bool TssDrive::IsExist() const { return (GetLogicalDrives() >> (FDrive[0] - u'A')) & 1; }

bool TssDrive::IsReady() {
  FError = 0;
  if (!IsExist()) {
    // Error stays 0 here; the missing drive shows only in the result and in the system's last
    // error.
    SetLastError(ERROR_INVALID_DRIVE);
    return false;
  }
  TVolumeInformation info;
  if (!GetVolumeInformation(FDrive + u"\\", info)) {
    // Read at once, before another system call can replace it.
    const Cardinal error = GetLastError();
    FError = static_cast<Integer>(error);
    // Only a missing medium ends the check. Another failure, such as an unrecognized file system,
    // stays in FError and goes on, so IsReady can be True while IsMediaOK is False.
    if (error == ERROR_NOT_READY || error == ERROR_NO_MEDIA_IN_DRIVE) return false;
  }
  if (!FWriteCheck) return true;
  // Keeps the system's own error box from appearing during the write test; the earlier mode
  // returns on every way out.
  const auto restore = ScopeExit([previous = SetErrorMode(SEM_FAILCRITICALERRORS)] { SetErrorMode(previous); });
  return RunWriteTest();
}

bool TssDrive::RunWriteTest() {
  std::mt19937 generator = NewTestNameGenerator();
  const String root = FDrive + u"\\";
  const String fileName = DrawTestName(root, generator);
  // The file name is drawn in either case, as the folder test falls back on a file when it cannot
  // create its folder.
  if (TssOSVer().isAboveWinXP() && IsNTFS()) {
    const String folder = DrawTestName(root, generator);
    return RunFolderWriteTest(folder, fileName);
  }
  if (RunFileTest(fileName) == ERROR_SUCCESS) return true;
  FError = ERROR_WRITE_FAULT;
  return false;
}

bool TssDrive::RunFolderWriteTest(const String& Folder, const String& FileName) {
  // Reached with an existing folder only if the draw used up its tries or the folder appeared
  // since. RemoveDir takes only an empty folder, so one with content stays and fails the test.
  if (DirectoryExists(Folder)) {
    RemoveDir(Folder);
    SleepMs(kWriteTestWait);
    if (DirectoryExists(Folder)) {
      FError = ERROR_WRITE_FAULT;
      return false;
    }
  }
  if (CreateDir(Folder)) {
    SleepMs(kWriteTestWait);
    const bool created = DirectoryExists(Folder);
    if (created) RemoveDir(Folder);
    return created;
  }
  // Access-control rules may refuse folders where files can still be written.
  const Cardinal error = RunFileTest(FileName);
  // Only clear signs of an unwritable drive count. Access denied on a local drive may come from
  // the rights on the root alone, so it still passes, while on a remote drive it fails.
  if (error == ERROR_WRITE_PROTECT || (error == ERROR_ACCESS_DENIED && IsRemote())) {
    FError = ERROR_WRITE_FAULT;
    return false;
  }
  return true;
}

// The order matters: IsReady resets and fills FError before it is compared.
bool TssDrive::IsMediaOK() { return IsReady() && FError == 0; }

bool TssDrive::IsEmpty() const {
  TSearchRec found;
  // faAnyFile includes hidden and system entries, so a root holding only those is not empty.
  if (FindFirst(FDrive + u"\\*.*", faAnyFile, found) != 0) return true;
  bool empty = true;
  do {
    // The first entry other than the two dot names settles the answer and ends the loop.
    if (found.Name != u"." && found.Name != u"..") empty = false;
  } while (empty && FindNext(found) == 0);
  FindClose(found);
  return empty;
}

bool TssDrive::SetVolLabel(const String& VolumeLabelName) {
  if (!IsExist()) return false;
  return SetVolumeLabel(FDrive + u"\\", VolumeLabelName);
}

std::uintptr_t TssDrive::OwnerWindow() const {
  // The cast also gives nullptr for a drive without an owner, and the library then gets window 0.
  auto* control = dynamic_cast<TWinControl*>(Owner());
  return control == nullptr ? 0 : control->Handle();
}

void TssDrive::FormatRemovableDisk() {
  if (DriveType() != static_cast<Integer>(DRIVE_REMOVABLE)) return;
  const auto library = MakeComponent<TssDll>(this);
  library->SetDllName(Zel3FmtName);
  if (!library->Load()) return;
  if (auto* format = reinterpret_cast<TSsFmtDisk*>(library->GetFuncAddress(AnsiString("ssFmtDisk")))) {
    // The library takes a drive number counted from 0: A is 0, B is 1, C is 2.
    format(OwnerWindow(), DriveLetter() - u'A');
  }
  // Comes after the call, since the entry's address is valid only while the library is loaded.
  library->Unload();
}

void TssDrive::FormatRemovableDiskDialog() {
  const auto library = MakeComponent<TssDll>(this);
  library->SetDllName(Zel3FmtName);
  if (!library->Load()) return;
  if (auto* dialog = reinterpret_cast<TSsFmtDlg*>(library->GetFuncAddress(AnsiString("ssFmtDlg")))) {
    // Gets no drive number, so this object's letter has no influence on the dialog.
    dialog(OwnerWindow());
  }
  library->Unload();
}

// ---- TssDriveWalk ----

TssDriveWalk::TssDriveWalk(TComponent* AOwner) : TComponent(AOwner) {}

bool TssDriveWalk::IsReported(const TssDrive& drive) const {
  // Used for all and local drives only; the remote and fixed kinds pay no heed to IncludeFloppy.
  const bool floppyAllowed = !drive.IsFloppy() || FIncludeFloppy;
  switch (FDriveKind) {
    case dwAllDrives: return floppyAllowed;
    case dwLocalDrives: return drive.IsLocal() && floppyAllowed;
    case dwRemoteDrives: return drive.IsRemote();
    case dwFixedDrives: return drive.IsFixed();
  }
  return false;
}

void TssDriveWalk::Execute() {
  FStopFlag = false;
  // The same object is passed to every call and freed at the end, so a handler must copy what it
  // wants to keep.
  const auto drive = MakeComponent<TssDrive>(this);
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    drive->SetDriveLetter(letter);
    if (!drive->IsExist() || !IsReported(*drive)) continue;
    if (FOnFoundDrive) FOnFoundDrive(drive.get());
    // Tested after the handler, so a Stop called inside it prevents the next letter; the flag
    // stays set until the next Execute.
    if (FStopFlag) return;
  }
}

// ---- The system drive ----

String GetComSpecDrive() {
  String comSpec;
  if (!GetEnvironmentVariable(u"COMSPEC", comSpec) && !GetEnvironmentVariable(u"ComSpec", comSpec)) return u"C";
  if (comSpec.empty()) return u"C";
  // "c:\windows\system32\cmd.exe" gives "C", without the colon.
  return UpperCase(comSpec.substr(0, 1));
}

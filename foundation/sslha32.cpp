/*
 * Packs, unpacks, lists and checks LZH archives by driving UNLHA32.DLL, partly through command
 * lines and partly through an archive handle. One process-wide table holds the library's entry
 * points and is filled when the first component is constructed. Extract, Compress, Delete and the
 * queries about an archive first call CheckArchive, which raises without the library and closes
 * this component's handle, so commands run on a closed archive. Lookups open the handle again on
 * demand. The member names are cached and count as stale once the archive is opened, closed,
 * changed or replaced by another name.
 */
#include "foundation/sslha32.h"

#include "foundation/ssDrive.h"
#include "foundation/ssFileOpe.h"
#include "foundation/ssFilePattern.h"
#include "foundation/ssOSVer.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"
#include "platform/win/Library.h"
#include "platform/win/WinPath.h"

namespace {

// The bound library. Handle is set last, after all entries were found, so a nonzero Handle vouches
// for every pointer.
struct TLha32Library {
  HMODULE Handle = 0;
  // Set by the first attempt even if it fails, so later components do not try to load again.
  bool Started = false;
  TUnlha* Unlha = nullptr;
  TUnlhaCheckArchive* CheckArchive = nullptr;
  TUnlhaGetFileCount* GetFileCount = nullptr;
  TUnlhaSetCursorMode* SetCursorMode = nullptr;
  TUnlhaOpenArchive* OpenArchive = nullptr;
  TUnlhaCloseArchive* CloseArchive = nullptr;
  TUnlhaFindFirst* FindFirst = nullptr;
  TUnlhaFindNext* FindNext = nullptr;
  TUnlhaGetArcFileName* GetArcFileName = nullptr;
  TUnlhaGetArcFileSize* GetArcFileSize = nullptr;
  TUnlhaGetVersion* GetVersion = nullptr;
};

TLha32Library& Library() {
  static TLha32Library library;
  return library;
}

template <class Function>
void Bind(HMODULE module, const char* name, Function*& entry) {
  entry = GetProcAddressAs<Function>(module, name);
  if (entry == nullptr) throw ELhaAddressErr(Utf8ToString(name));
}

// All eleven entries, or ELhaAddressErr with nothing bound.
TLha32Library BindAll(HMODULE module) {
  TLha32Library library;
  library.Started = true;
  Bind(module, "Unlha", library.Unlha);
  Bind(module, "UnlhaCheckArchive", library.CheckArchive);
  Bind(module, "UnlhaGetFileCount", library.GetFileCount);
  Bind(module, "UnlhaSetCursorMode", library.SetCursorMode);
  Bind(module, "UnlhaOpenArchive", library.OpenArchive);
  Bind(module, "UnlhaCloseArchive", library.CloseArchive);
  Bind(module, "UnlhaFindFirst", library.FindFirst);
  Bind(module, "UnlhaFindNext", library.FindNext);
  Bind(module, "UnlhaGetArcFileName", library.GetArcFileName);
  Bind(module, "UnlhaGetArcFileSize", library.GetArcFileSize);
  Bind(module, "UnlhaGetVersion", library.GetVersion);
  library.Handle = module;
  return library;
}

// The unit's start, at the first component.
void StartLha32() {
  if (!Library().Started) LoadLha32();
}

const TPublishedProperties<TssLHA32> lhaProperties(
    {StringProperty<TssLHA32>(u"ArcFileName", &TssLHA32::ArcFileName, &TssLHA32::SetArcFileName),
     StringProperty<TssLHA32>(u"ExtractFolder", &TssLHA32::ExtractFolder, &TssLHA32::SetExtractFolder),
     EnumProperty<TssLHA32>(u"ExtractMode", u"TLhaActionMode", {u"LhaUpdate", u"LhaReplace", u"LhaNew"},
                            &TssLHA32::ExtractMode, &TssLHA32::SetExtractMode),
     EnumProperty<TssLHA32>(u"CompressMode", u"TLhaActionMode", {u"LhaUpdate", u"LhaReplace", u"LhaNew"},
                            &TssLHA32::CompressMode, &TssLHA32::SetCompressMode),
     BoolProperty<TssLHA32>(u"CursorMode", &TssLHA32::CursorMode, &TssLHA32::SetCursorMode),
     BoolProperty<TssLHA32>(u"AddDirectory", &TssLHA32::AddDirectory, &TssLHA32::SetAddDirectory),
     BoolProperty<TssLHA32>(u"BackGroundMode", &TssLHA32::BackGroundMode, &TssLHA32::SetBackGroundMode),
     BoolProperty<TssLHA32>(u"FullLzhCheck", &TssLHA32::FullLzhCheck, &TssLHA32::SetFullLzhCheck)});

// Indexed by FExtractMode, so the order must follow the ordinals of TLhaActionMode.
const char16_t* const kExtractSwitch[] = {u"c0", u"c1", u"jn"};

String Quoted(const String& text) { return u"\"" + text + u"\""; }

// A quote inside a name would end its quoted argument early and turn the rest into further
// arguments, so the callers refuse such names.
bool HasQuote(const String& text) { return text.find(u'"') != String::npos; }

}  // namespace

// A missing library is no error here: the table stays empty with Started set, and CheckArchive
// raises later. A library that lacks an entry is freed by the scope guard while ELhaAddressErr
// passes on.
void LoadLha32() {
  ReleaseLha32();
  const HMODULE module = LoadLibrary(Unlha32Name);
  if (module == 0) return;
  auto release = ScopeExit([&] { FreeLibrary(module); });
  Library() = BindAll(module);
  release.Release();
}

void ReleaseLha32() {
  TLha32Library& library = Library();
  if (library.Handle != 0) FreeLibrary(library.Handle);
  library = TLha32Library{};
  library.Started = true;
}

TssLHA32::TssLHA32(TComponent* AOwner) : TComponent(AOwner), FFileNames(std::make_unique<TStringList>()) {
  StartLha32();
}

TssLHA32::~TssLHA32() {
  // The entry is null when ReleaseLha32 has emptied the table while this component still held a
  // handle.
  if (_harc != 0 && Library().CloseArchive != nullptr) Library().CloseArchive(_harc);
}

void TssLHA32::SetArcFileName(const String& Value) {
  CloseArchive();
  FArcFileName = Value;
  // CloseArchive returns early when no handle is open and then leaves the flag alone, so it is set
  // here as well.
  FNeedGetNames = true;
}

void TssLHA32::SetCursorMode(bool Value) {
  if (Library().Handle == 0) return;
  FCursorMode = Value;
  Library().SetCursorMode(Value);
}

bool TssLHA32::CheckArchive() {
  if (Library().Handle == 0) throw ELhaLoadErr(u"UNLHA32.DLL Not Found");
  CloseArchive();
  return FileExists(FArcFileName) && Library().CheckArchive(StringToAnsi(FArcFileName).c_str(), 1);
}

Integer TssLHA32::RunCommand(const String& CommandLine) {
  CloseArchive();
  return Library().Unlha(_hwnd, StringToAnsi(CommandLine).c_str(), nullptr, 0);
}

void TssLHA32::OpenArchive() {
  if (_harc != 0) return;
  _harc = Library().OpenArchive(_hwnd, StringToAnsi(FArcFileName).c_str(), 2);
  if (_harc == 0) throw ELhaOpenErr(u"Cannot Open");
  FNeedGetNames = true;
}

void TssLHA32::CloseArchive() {
  if (_harc == 0) return;
  Library().CloseArchive(_harc);
  _harc = 0;
  FNeedGetNames = true;
}

// With mode c0 and both options off, archive C:\a.lzh, folder D:\out and file x.txt give: e -c0 -y
// -+ -n -jsb "C:\a.lzh" "D:\out\" "x.txt". The result is -1, with nothing run, when the archive
// fails its check, the folder is empty or a name holds a quote; otherwise it is the library's own.
Integer TssLHA32::Extract(const String& filename) {
  if (!CheckArchive()) return -1;
  if (FExtractFolder.empty() || HasQuote(FArcFileName) || HasQuote(FExtractFolder) || HasQuote(filename)) return -1;
  const String background = FBackGroundMode ? String() : String(u"-jsb ");
  const String head = FAddDirectory ? String(u"e -x1m1 -") : String(u"e -");
  const String tail = FAddDirectory ? String(u" -jf0") : String();
  return RunCommand(head + kExtractSwitch[FExtractMode] + u" -y -+ -n " + background + Quoted(FArcFileName) + u" " +
                    Quoted(FExtractFolder + u"\\") + u" " + Quoted(filename) + tail);
}

// Leaves the archive open, so a series of lookups shares one handle until the next CloseArchive.
bool TssLHA32::HoldsMember(const String& Mask) {
  OpenArchive();
  INDIVIDUALINFO info;
  return Library().FindFirst(_harc, StringToAnsi(Mask).c_str(), &info) == 0;
}

// The files of the mask in folder + relative, and with AddDirectory those of its sub-folders
// (not through folder links, which may lead back up), by their names relative to folder.
void TssLHA32::FindFiles(const String& folder, const String& relative, const String& mask, std::vector<String>& files) {
  TSearchRec rec;
  for (Integer found = FindFirst(folder + relative + mask, faReadOnly | faHidden | faSysFile | faArchive, rec);
       found == 0; found = FindNext(rec)) {
    files.push_back(relative + rec.Name);
  }
  FindClose(rec);
  if (!FAddDirectory) return;
  // Collected first and entered only after FindClose, so no search of this level stays open during
  // the recursion. This search uses "*.*" because the mask applies to files: with "*.txt" a folder
  // "sub" must still be entered.
  std::vector<String> folders;
  for (Integer found = FindFirst(folder + relative + u"*.*", faDirectory | faHidden | faSysFile | faReadOnly, rec);
       found == 0; found = FindNext(rec)) {
    if (IsFolderEntry(rec) && !IsFolderLinkEntry(rec) && !IsDotsName(rec.Name)) folders.push_back(rec.Name);
  }
  FindClose(rec);
  for (const String& name : folders) FindFiles(folder, relative + name + u"\\", mask, files);
}

// Adds, one by one, the files of the mask that the archive does not hold yet, each under its
// name relative to the mask's folder (the current folder for a mask without one: an empty base
// folder would name every file there).
Integer TssLHA32::AddMissing(const String& filename) {
  const String given = ExtractFilePath(filename);
  const String folder = given.empty() ? IncludeTrailingPathDelimiter(GetCurrentDir()) : given;
  std::vector<String> files;
  FindFiles(folder, String(), ExtractFileName(filename), files);
  // All lookups come before the first command, because RunCommand closes the handle they share.
  std::vector<String> missing;
  for (const String& file : files) {
    if (!HoldsMember(file)) missing.push_back(file);
  }
  Integer result = 0;
  const String options = String(u" -y -+ -n ") + (FBackGroundMode ? u"" : u"-jsb ");
  for (const String& file : missing) {
    result = RunCommand(u"a" + options + Quoted(FArcFileName) + u" " + Quoted(folder) + u" " + Quoted(file));
    if (result != 0) break;
  }
  return result;
}

void TssLHA32::GiveFolderAccess() {
  const TssOSVer os;
  if (!os.isWinNT() || os.MajorVersion() < 5) return;
  TssDrive drive(nullptr);
  drive.SetDriveLetter(GetComSpecDrive()[0]);
  if (drive.IsNTFS()) TssFileOperation::SetflNormalSD(FArcFileName);
}

Integer TssLHA32::Compress(const String& filename) {
  // CheckArchive has to come first, since it also raises without the library. Only an existing
  // file that fails it is refused; a missing one passes this test.
  if (!CheckArchive() && FileExists(FArcFileName)) return -1;
  if (HasQuote(FArcFileName) || HasQuote(filename)) return -1;
  FNeedGetNames = true;
  Integer result = 0;
  if (FCompressMode == LhaNew && HasWildcards(ExtractFileName(filename))) {
    result = AddMissing(filename);
  } else if (FCompressMode == LhaNew && HoldsMember(ExtractFileName(filename))) {
    // The member is looked up by its bare file name. When it is held, no command runs, and the
    // access and check steps below are skipped too.
    return 0;
  } else {
    const String options =
        String(FAddDirectory ? u" -y -+ -n -d1 " : u" -y -+ -n ") + (FBackGroundMode ? u"" : u"-jsb ");
    result = RunCommand(String(FCompressMode == LhaUpdate ? u"u" : u"a") + options + Quoted(FArcFileName) + u" " +
                        Quoted(filename));
  }
  GiveFolderAccess();
  // The -2 sets a failed check after a successful command apart from the -1 of a refused call.
  if (result == 0 && FFullLzhCheck && FileExists(FArcFileName) &&
      !Library().CheckArchive(StringToAnsi(FArcFileName).c_str(), 2)) {
    return -2;
  }
  return result;
}

Integer TssLHA32::Delete(const String& filename) {
  if (!CheckArchive()) return -1;
  if (HasQuote(FArcFileName) || HasQuote(filename)) return -1;
  const Integer result = RunCommand(u"d -y -+ -n " + Quoted(FArcFileName) + u" " + Quoted(filename));
  // CheckArchive has already closed the handle, so the CloseArchive in RunCommand does not mark
  // the names stale.
  FNeedGetNames = true;
  return result;
}

Integer TssLHA32::FileCount() {
  if (!CheckArchive()) return -1;
  CloseArchive();
  return Library().GetFileCount(StringToAnsi(FArcFileName).c_str());
}

Integer TssLHA32::ArcFileSize() {
  if (!CheckArchive()) return -1;
  OpenArchive();
  return static_cast<Integer>(Library().GetArcFileSize(_harc));
}

double TssLHA32::Version() const {
  // The entry counts in hundredths: 264 becomes 2.64. Without the library the result is 0.
  return Library().GetVersion == nullptr ? 0 : Library().GetVersion() / 100.0;
}

void TssLHA32::ReadFileNames() {
  if (!FNeedGetNames) return;
  OpenArchive();
  FFileNames->Clear();
  INDIVIDUALINFO info;
  for (int found = Library().FindFirst(_harc, "*.*", &info); found == 0; found = Library().FindNext(_harc, &info)) {
    FFileNames->Add(AnsiToString(info.szFileName));
  }
  CloseArchive();
  // Must follow CloseArchive, which sets the flag again. An exception before this point leaves it
  // set, so the next call reads anew.
  FNeedGetNames = false;
}

// Checks the archive on every call, though the names may come from the cache. A failed check
// raises here, while FileNames answers it with an empty list.
String TssLHA32::GetFileName(Integer index) {
  if (!CheckArchive()) throw ELhaOpenErr(u"Cannot Open");
  ReadFileNames();
  return FFileNames->Strings(index);
}

std::vector<String> TssLHA32::FileNames() {
  if (!CheckArchive()) return {};
  ReadFileNames();
  std::vector<String> names;
  for (Integer i = 0; i < FFileNames->Count(); ++i) names.push_back(FFileNames->Strings(i));
  return names;
}

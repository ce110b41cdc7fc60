/*
 * Keeps an ini file in memory as a list of sections, each a list of key, comment and empty lines,
 * and writes it back with that layout. Accessors call LoadIfNeeded first, which reads the file
 * while ShouldRead is set. Changes touch only the model and set IsEditing; UpdateFile then writes
 * the whole text. TssFileLock guards the file between processes through a side file held open
 * without sharing. Lock makes the next access read the file again, and Unlock writes pending
 * changes before it lets go.
 */
#include "foundation/ssIniFil.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"

namespace {

const String kSideFileExt = u"._@#";

// Whether names holds name, trimmed, without regard to case.
bool ListHasName(const TStrings& names, const String& name) {
  const String wanted = AnsiUpperCase(Trim(name));
  for (Integer i = 0; i < names.Count(); ++i) {
    if (AnsiUpperCase(names.Strings(i)) == wanted) return true;
  }
  return false;
}

bool HasLineBreak(const String& s) { return s.find_first_of(u"\r\n") != String::npos; }

// A name that the file would read back as another key, a comment or another section.
void RefuseUnwritableNames(const String& Section, const String& Ident) {
  // Tested on the raw text, because ModelText would turn the breaks into blanks and hide them.
  // Values are not refused; their breaks do become blanks.
  if (HasLineBreak(Section)) {
    throw EssIniError(u"設定ファイルに書けないセクション名です: " + Section, ssIniErrorCode);
  }
  const String key = Trim(Ident);
  if (HasLineBreak(Ident) || key.find(u'=') != String::npos || key.starts_with(u';') || key.starts_with(u'[')) {
    throw EssIniError(u"設定ファイルに書けないキー名です: " + Ident, ssIniErrorCode);
  }
}

AnsiString TrimAnsi(const AnsiString& s) {
  // The cast matters where char is signed: lead bytes of double-byte characters would be negative
  // and pass for blanks. Trail bytes start at 0x40, so trimming cannot split a character.
  const auto isBlank = [](char ch) { return static_cast<Byte>(ch) <= 0x20; };
  const auto first = std::find_if_not(s.begin(), s.end(), isBlank);
  const auto last = std::find_if_not(s.rbegin(), s.rend(), isBlank).base();
  // In an all-blank string first is the end and last the beginning, so the result is empty.
  return first < last ? AnsiString(first, last) : AnsiString();
}

// A section, key or value as the model keeps it: code page 932, trimmed, on one line.
AnsiString ModelText(const String& s) {
  String line = s;
  for (char16_t& ch : line) {
    // Every such character becomes one blank, so "a", CR, LF, "b" is stored as "a", two blanks,
    // "b".
    if (ch == u'\r' || ch == u'\n' || ch == u'\0') ch = u' ';
  }
  return TrimAnsi(StringToAnsi(line));
}

// Names compare upper-cased, both sides decoded.
bool SameName(const AnsiString& a, const AnsiString& b) {
  // Decoding comes first because the second byte of a double-byte character can look like a
  // lower-case letter.
  return AnsiUpperCase(AnsiToString(a)) == AnsiUpperCase(AnsiToString(b));
}

// "[name]" with a name that is not empty after trimming.
bool IsNamedHeader(const String& line, String* name = nullptr) {
  if (line.size() < 2 || line.front() != u'[' || line.back() != u']') return false;
  const String inner = Trim(line.substr(1, line.size() - 2));
  if (name != nullptr) *name = inner;
  return !inner.empty();
}

bool IsEmptyRec(const TssIniRec& rec) { return rec.Ident().empty() && rec.Comment().empty(); }

template <class T, class Visit>
void ForEachItem(TssList& list, Visit&& visit) {
  // The visits in this file leave the list itself unchanged; EraseSection gathers its lines first
  // and moves them afterwards.
  const std::unique_ptr<TssListIterator> it = list.CreateIterator();
  while (it->HasNext()) visit(static_cast<T*>(it->Next()));
}

// A key line appended at a section's end goes above the empty lines that end the section.
void MoveAboveTrailingEmptyLines(TssList& lines) {
  // The new line is the last one. With two keys, two empty lines and the new line at index 4, the
  // search stops at index 1 and the line moves to 2. When only empty lines precede it, it stays at
  // the end.
  const Integer last = lines.Count() - 1;
  for (Integer k = last - 1; k >= 0; --k) {
    if (IsEmptyRec(*static_cast<TssIniRec*>(lines.Items(k)))) continue;
    lines.Move(last, k + 1);
    return;
  }
}

// The name part as the file system spells it when the file exists, so that every spelling of
// one ini file leads to one side file.
String OnDiskSpelling(const String& fileName) {
  const TMappedPath mapped = MapWindowsPath(fileName);
  if (mapped.Error != ERROR_SUCCESS || !mapped.Exists) return fileName;
  return ExtractFilePath(mapped.FullPath) + Utf8ToString(mapped.Path.filename().string());
}

}  // namespace

// TssFileLock

TssFileLock::TssFileLock(const String& FileName, Integer RetryCount, Integer WaitingTime)
    : FFileName(FileName), FWaitingTime(WaitingTime), FRetryCount(RetryCount) {}

TssFileLock::~TssFileLock() { UnLock(); }

// Only the extension changes, so "a.ini" and "a.cfg" in one folder share the side file "a._@#".
String TssFileLock::SideFileName() const { return ChangeFileExt(OnDiskSpelling(FFileName), kSideFileExt); }

// One test: an open for reading that lets others read only meets a sharing violation.
bool TssFileLock::OccupiedNow() const {
  // The probe closes when the function returns, so the test holds nothing. An open that fails for
  // another reason, such as a missing file, counts as not occupied.
  const std::unique_ptr<TWinFile> probe = CreateFile(FFileName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  return probe == nullptr && GetLastError() == ERROR_SHARING_VIOLATION;
}

bool TssFileLock::isOccupied() {
  const Cardinal start = GetTickCount();
  Integer tries = 0;
  while (OccupiedNow()) {
    ++tries;
    // The unsigned difference stays right when the tick counter wraps around.
    const Int64 elapsed = GetTickCount() - start;
    // Whichever limit is met first ends the wait. With 3 retries of 100 ms it is the fourth
    // occupied test or 300 ms; with 0 retries the first occupied test answers at once.
    if (tries > FRetryCount || elapsed >= static_cast<Int64>(FRetryCount) * FWaitingTime) return true;
    WaitWithMessages(FWaitingTime);
  }
  return false;
}

// The side file, emptied and shared with nobody; one that others could have lent (not the
// user's own file) is not taken. A holder that released it may have deleted its name after
// this open found the file: then the name leads elsewhere and the open holds nothing.
bool TssFileLock::TakeSideFile() {
  const String side = SideFileName();
  // Share mode 0 is the lock itself: while this handle is open, nobody else can open the side
  // file.
  std::unique_ptr<TWinFile> file = CreateLockFile(side, GENERIC_WRITE, 0);
  if (!file || !file->Truncate(0)) return false;
  TFileInformation held;
  TFileInformation named;
  if (!file->GetInformation(held) || !GetFileInformation(side, named) || held.FileIndex != named.FileIndex ||
      held.VolumeSerialNumber != named.VolumeSerialNumber) {
    return false;
  }
  FFHdl = std::move(file);
  // Remembered because FFileName may be swapped back after a Lock for another name; UnLock must
  // delete the file that was really taken.
  FHeldSideFile = side;
  return true;
}

bool TssFileLock::Lock() {
  // Locks are not counted: a repeated Lock succeeds at once, and a single UnLock releases it.
  if (FFHdl) return true;
  if (isOccupied()) return false;
  // At least one attempt is made, even with a retry count of 0.
  const Integer attempts = std::max(FRetryCount, 1);
  for (Integer attempt = 0; attempt < attempts; ++attempt) {
    if (TakeSideFile()) return true;
    WaitWithMessages(FWaitingTime);
  }
  return false;
}

void TssFileLock::UnLock() {
  if (!FFHdl) return;
  // The handle must close before the delete, as it shares the file with nobody. Another process
  // may open the file in between, which is what the identity test in TakeSideFile catches.
  FFHdl.reset();
  DeleteFile(FHeldSideFile);
}

bool TssFileLock::IsLocked() {
  if (FFHdl || OccupiedNow()) return true;
  const std::unique_ptr<TWinFile> probe = CreateLockFile(SideFileName(), GENERIC_WRITE, 0);
  // Any failure to open the side file counts as locked.
  return probe == nullptr;
}

bool TssFileLock::Lock(const String& FileName, const String& WaitingTime, const String& RetryCount) {
  // Settings given here stay in force for later calls, while an empty text keeps the present one.
  // The file name is swapped for this call only.
  if (!WaitingTime.empty()) FWaitingTime = StrToInt(WaitingTime);
  if (!RetryCount.empty()) FRetryCount = StrToInt(RetryCount);
  const TRestoreOnExit<String> swap(FFileName, FileName);
  return Lock();
}

void TssFileLock::UnLock(const String& FileName) {
  const TRestoreOnExit<String> swap(FFileName, FileName);
  UnLock();
}

bool TssFileLock::IsLocked(const String& FileName) {
  const TRestoreOnExit<String> swap(FFileName, FileName);
  return IsLocked();
}

// TssIniRec

TssIniRec::TssIniRec(const AnsiString& aIdent, const AnsiString& aValue, const AnsiString& aComment)
    : FIdent(TrimAnsi(aIdent)), FValue(TrimAnsi(aValue)), FComment(aComment) {}

void TssIniRec::SetIdent(const AnsiString& Value) { FIdent = TrimAnsi(Value); }

void TssIniRec::SetValue(const AnsiString& Value) { FValue = TrimAnsi(Value); }

// TssIniSection

TssIniSection::TssIniSection(const AnsiString& aSection) : FSection(TrimAnsi(aSection)) {
  // The section owns its lines, so deleting a line from the list frees it; Extract is the way to
  // take one out alive.
  FIniRecList.SetIsOwner(true);
}

void TssIniSection::SetSection(const AnsiString& Value) { FSection = TrimAnsi(Value); }

TssIniRec* TssIniSection::FindIniRec(const AnsiString& aIdent) {
  Integer index = -1;
  return FindIniRecAndIndex(aIdent, index);
}

TssIniRec* TssIniSection::FindIniRecAndIndex(const AnsiString& aIdent, Integer& Index) {
  Index = -1;
  const AnsiString ident = TrimAnsi(aIdent);
  // Comment and empty lines have no name and never match.
  if (ident.empty()) return nullptr;
  TssIniRec* found = nullptr;
  Integer position = 0;
  ForEachItem<TssIniRec>(FIniRecList, [&](TssIniRec* rec) {
    // The first of several equal keys wins. The position goes on counting, but Index keeps the
    // place of that first match.
    if (found == nullptr && !rec->Ident().empty() && SameName(rec->Ident(), ident)) {
      found = rec;
      Index = position;
    }
    ++position;
  });
  return found;
}

void TssIniSection::SettingIniRecList(TssTextStream& Stream) {
  while (!Stream.IsEof()) {
    // Remembered so that the header of the next section can be handed back unread to ParseStream.
    const Int64 position = Stream.Position();
    const String line = Trim(Stream.GetLine());
    if (line.empty()) {
      // Empty lines become empty records, so that the file is written back with its spacing.
      AddIniRec("", "", "");
      continue;
    }
    if (IsNamedHeader(line)) {
      Stream.SetPosition(position);
      return;
    }
    // A line without a key name (";...", no "=", "=value", "[]") is kept as a comment.
    const std::size_t equals = line.find(u'=');
    // Only the first "=" separates: "a=b=c" is the key "a" with the value "b=c".
    const String ident = equals == String::npos ? String() : Trim(line.substr(0, equals));
    if (line.front() == u';' || ident.empty()) {
      AddIniRec("", "", StringToAnsi(line));
      continue;
    }
    AddIniRec(StringToAnsi(ident), StringToAnsi(Trim(line.substr(equals + 1))), "");
  }
}

TssIniRec* TssIniSection::AddIniRec(const AnsiString& Ident, const AnsiString& Value, const AnsiString& Comment) {
  auto* rec = new TssIniRec(Ident, Value, Comment);
  FIniRecList.Add(rec);
  return rec;
}

// TssIniFile

TssIniFile::TssIniFile(const String& IniFileName, bool OldStyle, Integer RetryCount, Integer WaitingTime)
    : TCustomIniFile(EffectiveFileName(IniFileName, OldStyle)),
      FOldStyle(OldStyle),
      Ini_Lock(std::make_unique<TssFileLock>(FileName(), RetryCount, WaitingTime)) {
  FSectionList.SetIsOwner(true);
  // Only a test with the given retries; the constructor takes no lock.
  if (Ini_Lock->isOccupied()) throw EssIniError(u"他のプロセスで利用されています", ssIniErrorCode);
}

// Writes nothing: changes reach the file only through UpdateFile, Unlock or Close. A lock still
// held is released by the destructor of TssFileLock.
TssIniFile::~TssIniFile() = default;

String TssIniFile::EffectiveFileName(const String& IniFileName, bool OldStyle) {
  // A name with a folder is taken as given; only a bare one such as "app.ini" is placed in the
  // Windows folder.
  if (!OldStyle || !ExtractFilePath(IniFileName).empty()) return IniFileName;
  // The Windows folder, as the system information reports it.
  return GetWindowsDirectory() + u"\\" + IniFileName;
}

void TssIniFile::LoadIfNeeded() {
  if (!ShouldRead) return;
  if (!FileExists(FileName())) {
    // A missing file is no error. Marking it as read also lets UpdateFile write, which it refuses
    // while ShouldRead is set.
    ShouldRead = false;
    return;
  }
  // An open that fails passes as the platform's file-open error; the model stays unread.
  TssTextStream stream(FileName(), fmOpenRead | fmShareDenyWrite);
  try {
    FSectionList.Clear();
    ParseStream(stream);
  } catch (...) {
    // A partial model must never be written back.
    FSectionList.Clear();
    // ShouldRead is still set here, so UpdateFile writes nothing and the next access tries to read
    // again.
    throw EssIniError(u"設定ファイルの読み込み中に例外発生", ssIniErrorCode);
  }
  ShouldRead = false;
  stream.Close();
}

void TssIniFile::ParseStream(TssTextStream& Stream) {
  while (!Stream.IsEof()) {
    const Int64 position = Stream.Position();
    String name;
    if (!IsNamedHeader(Trim(Stream.GetLine()), &name)) {
      // The lines before the first header form the nameless section.
      Stream.SetPosition(position);
      name.clear();
    }
    // The section reads up to the next named header without consuming it, so each later pass
    // starts at a header. A repeated name makes a second section, while FindSection returns the
    // first.
    AddSection(StringToAnsi(name))->SettingIniRecList(Stream);
  }
}

TssIniSection* TssIniFile::AddSection(const AnsiString& Name) {
  auto* section = new TssIniSection(Name);
  FSectionList.Add(section);
  return section;
}

TssIniSection* TssIniFile::FindSection(const AnsiString& Name, Integer* Index) {
  const AnsiString name = TrimAnsi(Name);
  TssIniSection* found = nullptr;
  Integer position = 0;
  ForEachItem<TssIniSection>(FSectionList, [&](TssIniSection* section) {
    // An empty name matches the nameless section, unlike an empty key, which finds no line.
    if (found == nullptr && SameName(section->Section(), name)) {
      found = section;
      if (Index != nullptr) *Index = position;
    }
    ++position;
  });
  return found;
}

String TssIniFile::StripDoubleQuotes(const String& Value) const {
  if (Value.size() >= 2 && Value.front() == u'"' && Value.back() == u'"') return Value.substr(1, Value.size() - 2);
  return Value;
}

String TssIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  LoadIfNeeded();
  TssIniSection* section = FindSection(ModelText(Section));
  TssIniRec* rec = section != nullptr ? section->FindIniRec(ModelText(Ident)) : nullptr;
  // The default serves only for a missing key; a key with nothing after "=" gives an empty string.
  if (rec == nullptr) return Default;
  const String value = AnsiToString(rec->Value());
  const String unquoted = StripDoubleQuotes(value);
  // A changed length shows that double quotes were removed. Only one pair goes, so single quotes
  // inside double ones are kept.
  if (unquoted.size() != value.size()) return unquoted;
  if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'') return value.substr(1, value.size() - 2);
  return value;
}

void TssIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  RefuseUnwritableNames(Section, Ident);
  LoadIfNeeded();
  const AnsiString name = ModelText(Section);
  const AnsiString ident = ModelText(Ident);
  // A blank key is ignored before any section is created for it.
  if (ident.empty()) return;
  TssIniSection* section = FindSection(name);
  if (section == nullptr && name.empty()) {
    // The nameless section is written without a header, so it must come first.
    section = new TssIniSection(name);
    FSectionList.Insert(0, section);
  }
  if (section == nullptr) section = AddSection(name);
  if (TssIniRec* rec = section->FindIniRec(ident)) {
    // An existing key keeps its place among the lines; only its value changes.
    rec->SetValue(ModelText(Value));
  } else {
    section->AddIniRec(ident, ModelText(Value), "");
    MoveAboveTrailingEmptyLines(section->IniRecList());
  }
  IsEditing = true;
}

void TssIniFile::DeleteKey(const String& Section, const String& Ident) {
  LoadIfNeeded();
  TssIniSection* section = FindSection(ModelText(Section));
  Integer index = -1;
  // Returning here leaves IsEditing alone, so a delete that finds nothing causes no write.
  if (section == nullptr || section->FindIniRecAndIndex(ModelText(Ident), index) == nullptr) return;
  section->IniRecList().Delete(index);
  IsEditing = true;
}

void TssIniFile::EraseSection(const String& Section) {
  LoadIfNeeded();
  Integer index = -1;
  TssIniSection* found = FindSection(ModelText(Section), &index);
  if (found == nullptr) return;
  TssIniSection* receiving = nullptr;
  if (index == 0) {
    // The first section has none before it to receive its comments, so a nameless one is put in
    // front; having no header, it has to be the first.
    receiving = new TssIniSection("");
    FSectionList.Insert(0, receiving);
  } else {
    receiving = static_cast<TssIniSection*>(FSectionList.Items(index - 1));
  }
  std::vector<TssIniRec*> comments;
  ForEachItem<TssIniRec>(found->IniRecList(), [&](TssIniRec* rec) {
    // Comments outlive the section: a ";note" in [B] moves to the end of the section before it.
    // Keys and empty lines go with the section.
    if (!rec->Comment().empty()) comments.push_back(rec);
  });
  for (TssIniRec* rec : comments) {
    // Extract before Add, so that only one owning list holds the line; otherwise removing the
    // section would free it.
    found->IniRecList().Extract(rec);
    receiving->IniRecList().Add(rec);
  }
  FSectionList.Remove(found);
  // Drops the nameless section again when no comment came into it.
  if (receiving->Section().empty() && receiving->IniRecList().Count() == 0) FSectionList.Remove(receiving);
  IsEditing = true;
}

void TssIniFile::ReadSection(const String& Section, TStrings& Strings) {
  // Loading comes before the clearing, so a failed read leaves the caller's list as it was.
  LoadIfNeeded();
  const TStringsUpdate update(Strings);
  Strings.Clear();
  TssIniSection* section = FindSection(ModelText(Section));
  if (section == nullptr) return;
  ForEachItem<TssIniRec>(section->IniRecList(), [&](TssIniRec* rec) {
    if (!rec->Ident().empty()) Strings.Add(AnsiToString(rec->Ident()));
  });
}

void TssIniFile::ReadSections(TStrings& Strings) {
  LoadIfNeeded();
  const TStringsUpdate update(Strings);
  Strings.Clear();
  ForEachItem<TssIniSection>(FSectionList, [&](TssIniSection* section) {
    // The nameless section is left out, so SectionExists is False for an empty name although
    // ReadString can read its keys.
    if (!section->Section().empty()) Strings.Add(AnsiToString(section->Section()));
  });
}

void TssIniFile::ReadSectionValues(const String& Section, TStrings& Strings) {
  LoadIfNeeded();
  const TStringsUpdate update(Strings);
  Strings.Clear();
  TssIniSection* section = FindSection(ModelText(Section));
  if (section == nullptr) return;
  ForEachItem<TssIniRec>(section->IniRecList(), [&](TssIniRec* rec) {
    // Keys without a value are left out here, though ReadSection lists them.
    if (rec->Ident().empty() || rec->Value().empty()) return;
    const String value = AnsiToString(rec->Value());
    // Double quotes are removed only in the old style; ReadString removes them in both.
    Strings.Add(AnsiToString(rec->Ident()) + u"=" + (FOldStyle ? StripDoubleQuotes(value) : value));
  });
}

bool TssIniFile::SectionExists(const String& Section) {
  TStringList sections;
  ReadSections(sections);
  return ListHasName(sections, Section);
}

bool TssIniFile::EntryExists(const String& Section, const String& Ident) {
  TStringList keys;
  ReadSection(Section, keys);
  return ListHasName(keys, Ident);
}

bool TssIniFile::ValueExists(const String& Section, const String& Ident) {
  // A key with an empty value counts as missing here, whereas EntryExists finds it.
  return !ReadString(Section, Ident, u"").empty();
}

AnsiString TssIniFile::BuildFileText() {
  std::size_t length = 0;
  ForEachItem<TssIniSection>(FSectionList, [&](TssIniSection* section) {
    // The 4 stands for "[", "]", CR and LF. Below, a key line adds 1 for "=" and 2 for its line
    // end: "A=12" takes 1 + 1 + 2 + 2 = 6 bytes.
    if (!section->Section().empty()) length += section->Section().size() + 4;
    ForEachItem<TssIniRec>(section->IniRecList(), [&](TssIniRec* rec) {
      length += (rec->Ident().empty() ? rec->Comment().size() : rec->Ident().size() + 1 + rec->Value().size()) + 2;
    });
  });
  AnsiString text;
  text.reserve(length);
  ForEachItem<TssIniSection>(FSectionList, [&](TssIniSection* section) {
    if (!section->Section().empty()) text.append("[").append(section->Section()).append("]\r\n");
    ForEachItem<TssIniRec>(section->IniRecList(), [&](TssIniRec* rec) {
      // A record without a key is a comment or an empty line, and the latter writes just its line
      // end.
      if (rec->Ident().empty()) {
        text.append(rec->Comment());
      } else {
        text.append(rec->Ident()).append("=").append(rec->Value());
      }
      text.append("\r\n");
    });
  });
  return text;
}

// The old file stays whole until the new text is complete.
void TssIniFile::WriteFileText(const AnsiString& Text) { ReplaceFileText(FileName(), Text); }

void TssIniFile::UpdateFile() {
  // While ShouldRead is set the model does not stand for the file, so it must not replace it.
  if (!IsEditing || ShouldRead) return;
  WriteFileText(BuildFileText());
  // Reset only after the write: if that raises, the changes still count as pending.
  IsEditing = false;
}

bool TssIniFile::IsLocked() { return Ini_Lock->IsLocked(); }

bool TssIniFile::Lock() {
  // Returning before ShouldRead is set keeps changes made under the lock from being read over.
  if (Ini_Lock->IsHeld()) return true;
  if (!Ini_Lock->Lock()) return false;
  // Others may have written the file before the lock was obtained, so the next access reads it
  // afresh.
  ShouldRead = true;
  return true;
}

void TssIniFile::Unlock() {
  // The guard releases the lock after the write, and also when the write raises.
  const auto unlock = ScopeExit([&] { Ini_Lock->UnLock(); });
  UpdateFile();
}

void TssIniFile::Close() { Unlock(); }

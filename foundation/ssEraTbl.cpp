/*
 * Turns era lines, built in or read from a file, into a table of at most ten entries, and keeps
 * one shared instance of it. A table built while no shared one exists starts from the built-in
 * lines; when an era file is found, its text is split into lines and parsed over those entries.
 * Too few lines bring the built-in eras back. A table built while the shared one exists copies its
 * count and entries, so later changes to either do not reach the other.
 */
#include "foundation/ssEraTbl.h"

#include <algorithm>
#include <memory>

#include "foundation/ssComFolder.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

// The built-in eras, in the line form of the era file.
constexpr const char16_t* kDefaultEraLines[] = {
    u"1,明治,1868.09.08,M,明",
    u"2,大正,1912.07.30,T,大",
    u"3,昭和,1926.12.25,S,昭",
    u"4,平成,1989.01.08,H,平",
    u"5,令和,2019.05.01,R,令",
};
constexpr Integer kDefaultEraCount = static_cast<Integer>(std::size(kDefaultEraLines));
// A file must give at least this many eras to replace the built-in ones.
constexpr Integer kMinFileEraCount = 4;

constexpr char16_t kEraFileTitle[] = u"ctrlDate2.ZEL";

constexpr std::size_t kInitialSize = 4;
constexpr std::size_t kShortNameSize = 4;
constexpr std::size_t kLongNameSize = 16;

std::unique_ptr<TssEraTable> gEraTable;

// The text in the system code page, cut to the record's size without splitting a character.
AnsiString ShortAnsi(const String& text, std::size_t size) {
  // Sizes count bytes, and a kanji takes two in code page 932, so the cut advances by whole
  // characters: three kanji, six bytes, cut to size 4 keep the first two.
  const AnsiString bytes = StringToAnsi(text);
  std::size_t end = 0;
  while (end < bytes.size()) {
    const std::size_t width = IsCp932LeadByte(static_cast<Byte>(bytes[end])) ? 2 : 1;
    if (end + width > size) break;
    end += width;
  }
  return bytes.substr(0, end);
}

bool EndsEraList(const String& line) {
  // A line that passes has at least 18 characters, so the initial in column 17 is present; the
  // short name in column 19 may still be empty.
  return line.size() <= 17 || StartsStr(u";", line) || Copy(line, 3, 4) == u"XXXX";
}

bool TryEraStart(const String& line, TDateTime& start) {
  Integer year, month, day;
  if (!TryStrToInt(Copy(line, 6, 4), year) || !TryStrToInt(Copy(line, 11, 2), month) ||
      !TryStrToInt(Copy(line, 14, 2), day)) {
    return false;
  }
  // The ranges are tested before the casts to Word, where a parsed -1 would become 65535.
  // TryEncodeDate then refuses days the month lacks, such as 31 April.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), start);
}

void ParseEraLine(const String& line, TEra& era) {
  era.LongName = ShortAnsi(Copy(line, 3, 2), kLongNameSize);
  TDateTime start;
  if (!TryEraStart(line, start)) return;
  era.start = start;
  era.Initial = ShortAnsi(Copy(line, 17, 1), kInitialSize);
  era.ShortName = ShortAnsi(Copy(line, 19, 1), kShortNameSize);
}

TEra DefaultEra(Integer index) {
  TEra era;
  ParseEraLine(kDefaultEraLines[index - 1], era);
  return era;
}

String FileIn(const String& folder) { return IncludeTrailingPathDelimiter(folder) + kEraFileTitle; }

// The whole file as text; EInOutError when it cannot be opened or read.
String ReadEraFile(const String& fileName) {
  auto file = CreateFile(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (!file) throw CreateIoError(static_cast<Integer>(GetLastError()));
  AnsiString bytes;
  char buffer[4096];
  for (;;) {
    Cardinal done = 0;
    if (!file->ReadFile(buffer, sizeof buffer, done)) throw CreateIoError(static_cast<Integer>(GetLastError()));
    if (done == 0) break;
    bytes.append(buffer, done);
  }
  // Decoding waits for the whole file, since a two-byte character may straddle two 4096-byte
  // reads.
  return AnsiToString(bytes);
}

}  // namespace

TssEraTable::TssEraTable() {
  // GetEraTable stores the pointer only after construction has succeeded, so the shared table
  // itself takes the path below.
  if (gEraTable) {
    fCount = gEraTable->fCount;
    fInfos = gEraTable->fInfos;
    return;
  }
  LoadDefault();
  const String fileName = EraFileName();
  if (!fileName.empty()) LoadFromFile(fileName);
}

void TssEraTable::SetCount(Integer Value) { fCount = std::clamp(Value, 0, MaxEraCount); }

void TssEraTable::LoadDefault() {
  fInfos = TssEraInfoArray();
  for (Integer i = 1; i <= kDefaultEraCount; ++i) fInfos[i] = DefaultEra(i);
  fCount = kDefaultEraCount;
}

void TssEraTable::LoadFromLines(const std::vector<String>& Lines) {
  Integer parsed = 0;
  for (const String& line : Lines) {
    // The limit is tested before the increment, which keeps the index within 1 to 10; further
    // lines are ignored.
    if (EndsEraList(line) || parsed == MaxEraCount) break;
    ParseEraLine(line, fInfos[++parsed]);
  }
  if (parsed < kMinFileEraCount) {
    LoadDefault();
    return;
  }
  fCount = parsed;
  AppendNewerDefaults();
}

void TssEraTable::AppendNewerDefaults() {
  // The latest start is searched for because the order of the file's lines is not checked. A file
  // of four eras ending with 1989.01.08 gains the one of 2019.05.01 as entry 5; an equal start is
  // not appended twice.
  TDateTime latest = fInfos[1].start;
  for (Integer i = 2; i <= fCount; ++i) latest = std::max(latest, fInfos[i].start);
  for (Integer i = 1; i <= kDefaultEraCount && fCount < MaxEraCount; ++i) {
    TEra era = DefaultEra(i);
    if (era.start > latest) fInfos[++fCount] = era;
  }
}

void TssEraTable::LoadFromFile(const String& FileName) {
  TStringList lines;
  lines.SetText(ReadEraFile(FileName));
  std::vector<String> texts;
  for (Integer i = 0; i < lines.Count(); ++i) texts.push_back(lines.Strings(i));
  LoadFromLines(texts);
}

String EraFileName() {
  const String program = ProgramFileName();
  if (!program.empty() && FileExists(FileIn(ExtractFilePath(program)))) return FileIn(ExtractFilePath(program));
  const String dataFolder = CommonFolder()->DataFolder();
  if (!dataFolder.empty() && FileExists(FileIn(dataFolder))) return FileIn(dataFolder);
  return String();
}

TssEraTable* GetEraTable() {
  if (!gEraTable) gEraTable = std::make_unique<TssEraTable>();
  return gEraTable.get();
}

// Pointers obtained from GetEraTable dangle after this.
void FreeEraTable() { gEraTable.reset(); }

#pragma once
// The process-wide table of the Japanese eras (元号). Five eras are built in, 明治 to 令和; the
// era file "ctrlDate2.ZEL" replaces them when it holds at least four usable lines. The era
// index used everywhere in the system is the table's index, 1 being the oldest era.
//
// Era file: text in code page 932, one era per line in fixed columns (characters counted from
// 1): 1 number (not read), 3-4 long name, 6-9 year, 11-12 month and 14-15 day of the first day,
// 17 initial, 19 short name, separated by "," and ".", as in "5,令和,2019.05.01,R,令". The list
// ends at the end of the file, at a line of 17 characters or fewer, at a line beginning with
// ";", or at a line whose characters 3 to 6 are "XXXX".

#include <array>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

inline constexpr Integer MaxEraCount = 10;

// One era. The names are kept in the system code page within the sizes of the era record.
struct TEra {
  AnsiString Initial;    // at most 4 bytes: "M", "T", "S", "H", "R"
  AnsiString ShortName;  // at most 4 bytes: 明, 大, 昭, 平, 令
  AnsiString LongName;   // at most 16 bytes: 明治, 大正 ...
  TDateTime start = 0;   // the era's first day
};

// The eras, indexed 1 to MaxEraCount.
class TssEraInfoArray {
 public:
  TEra& operator[](Integer index) { return FItems.at(static_cast<std::size_t>(index - 1)); }
  const TEra& operator[](Integer index) const { return FItems.at(static_cast<std::size_t>(index - 1)); }

 private:
  std::array<TEra, MaxEraCount> FItems{};
};

class TssEraTable : public TObject {
  CLASS_INFO(TssEraTable, TObject)

 public:
  // A copy of the process-wide table when that exists. Otherwise the built-in eras, then the
  // eras of EraFileName() when there is such a file; a file that exists but cannot be read
  // raises EInOutError.
  TssEraTable();

  // The number of eras in use, at most MaxEraCount.
  Integer Count() const { return fCount; }
  void SetCount(Integer Value);
  const TssEraInfoArray& Table() const { return fInfos; }
  void SetTable(const TssEraInfoArray& Value) { fInfos = Value; }

  // The built-in eras alone.
  void LoadDefault();
  // Parses the lines of an era file into the entries 1, 2, ... over the eras held. A line
  // whose date is not valid sets its entry's long name only. With fewer than four lines
  // parsed, the built-in eras; otherwise the built-in eras that begin after the latest era of
  // the file are appended, so that an older file does not lose the newest eras.
  void LoadFromLines(const std::vector<String>& Lines);

 private:
  void LoadFromFile(const String& FileName);
  void AppendNewerDefaults();

  Integer fCount = 0;
  TssEraInfoArray fInfos;
};

// The era file: "ctrlDate2.ZEL" in the running program's folder, else in the common data
// folder; "" when neither holds it.
String EraFileName();

// The process-wide table, built at the first call. When building fails, the error travels
// and the next call tries again.
TssEraTable* GetEraTable();
// Frees the process-wide table, so that the next call builds it afresh.
void FreeEraTable();

#pragma once
// The national table of local-government codes ("MuniCode.csv") and the search of the
// municipality that a free-text address names.
//
// The file holds one municipality per line: the five-digit code, the prefecture name and the
// municipality name (empty for the prefecture's own line; a ward of a designated city with or
// without its city's name in front). Each designated city and Tokyo's ward-area line must stand
// directly before its wards, which take it as their parent.

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/ssArray.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

// A table that does not read as the whole national table, named with its fault.
RTL_EXCEPTION(EssMunicipalityTableError, Exception);

enum class TssGovDesignateKbn {
  gdkSpecialParent,        // a line of Tokyo's ward area that is not itself a ward
  gdkSpecial,              // a special ward of Tokyo
  gdkGovDesignatedParent,  // a government-designated city
  gdkGovDesignated,        // a ward of a government-designated city
  gdkNone,                 // any other municipality, and the prefecture lines
};

// The text both the table's names and the searched address are compared in: through the system
// code page (what it cannot hold becomes "?"), spaces of both widths removed, ケ, ヶ and ｹ as
// が, ヵ and ｶ as か, katakana as hiragana.
String NormalizeMunicipalityName(const String& s);
// The suite's data folder, which holds the default table: the common folder's DataFolder.
String MunicipalityDataFolder();
// The default table: "MuniCode.csv" in the suite's data folder.
String DefaultMunicipalityFileName();
// The kind by the code's prefecture digits and first municipality digit, and whether the name
// ends in 区.
TssGovDesignateKbn ClassifyGovDesignate(Integer code, const String& name);

class TssMunicipalityData : public TObject {
  CLASS_INFO(TssMunicipalityData, TObject)

 public:
  TssMunicipalityData(Integer aMunicipalityCode, const String& aPrefectureName, const String& aMunicipalityName,
                      TssGovDesignateKbn aGovDesignateKbn, TssMunicipalityData* aGovDesignateParent);

  Integer MunicipalityCode() const { return FMunicipalityCode; }
  const String& PrefectureName() const { return FPrefectureName; }
  // For a ward, without the name of its city.
  const String& MunicipalityName() const { return FMunicipalityName; }
  Integer PrefectureCode() const { return FPrefectureCode; }
  TssGovDesignateKbn GovDesignateKbn() const { return FGovDesignateKbn; }
  // The city (or Tokyo's ward-area line) of a ward when the table gave one; not owned.
  TssMunicipalityData* GovDesignateParent() const { return FGovDesignateParent; }

  // Prefecture and full municipality name (神奈川県横浜市鶴見区); the prefecture alone for its
  // own line.
  String DispNameLong() const;
  // The full municipality name; the prefecture name when that is empty.
  String DispNameShort() const;
  // The sixth digit that the national standard defines for the five-digit code.
  Integer CheckDigit() const;

 private:
  friend class TssMunicipalityList;
  friend class TssMunicipalityTable;
  friend class TssMunicipalityCode;

  // A designated city's ward followed by its full name; without the parent's name it would
  // only repeat the ward itself.
  bool NeedsCloneForGovDesignated() const;
  // The entry that matches a ward by its city's and its own name.
  std::unique_ptr<TssMunicipalityData> CloneForGovDesignated() const;
  // 1-based position of the normalised name in the normalised address; 0 when absent or the
  // entry has no municipality name.
  Integer MatchPosition(const String& normalizedAddr) const;
  String FullMunicipalityName() const;

  Integer FMunicipalityCode;
  String FPrefectureName;
  String FMunicipalityName;
  Integer FPrefectureCode;
  // The name that ranks matches: the municipality name, or city and ward for a comparison copy.
  String FMunicipalityName4Compare;
  String FNormalizedMunicipalityName;
  TssGovDesignateKbn FGovDesignateKbn;
  TssMunicipalityData* FGovDesignateParent;
  bool FIsClone4GovDesignated = false;
};

// A list of municipalities; a prefecture's list also carries the prefecture's facts.
class TssMunicipalityList : public TssArray {
  CLASS_INFO(TssMunicipalityList, TssArray)

 public:
  TssMunicipalityList() = default;

  // Reading an item that is not a municipality raises EInvalidCast.
  TssMunicipalityData* First() const;
  TssMunicipalityData* Last() const;
  TssMunicipalityData* GetObject(Integer index) const;
  void SetObject(Integer index, TssMunicipalityData* value);

  // -1 when this is not a prefecture's list.
  Integer TargetPrefectureCode() const { return FTargetPrefectureCode; }
  // The normalised prefecture name; empty when this is not a prefecture's list.
  const String& TargetPrefectureName() const { return FTargetPrefectureName; }
  // The prefecture's entry with the lowest code: its own line when the table has one.
  TssMunicipalityData* TargetPrimitiveMunicipality() const { return FTargetPrimitiveMunicipality; }
  Integer TargetPrimitiveMunicipalityCode() const { return FTargetPrimitiveMunicipalityCode; }

 private:
  friend class TssPrefectureList;
  friend class TssMunicipalityTable;
  friend class TssMunicipalityCode;

  // Adds the entry of one line of the table, split into items (kept from line to line, so that
  // a load makes no list per line); nullptr when the line does not start with a code.
  TssMunicipalityData* AddCsvLine(std::u16string_view line, TssMunicipalityData* currentParent,
                                  std::vector<String>& items);
  // Adds every entry of source, the comparison copies only when withClones; not owned here.
  void CopyList(const TssMunicipalityList& source, bool withClones);
  // Longest compare name first; equal lengths keep their order.
  void SortLongestCompareNameFirst();
  // Code ascending; equal codes keep their order.
  void SortByCode();
  // Reorders the entries by less, on the entries themselves rather than through the array's
  // comparer: the table's load sorts some four thousand entries.
  template <class Less>
  void StableSort(Less less);

  Integer FTargetPrefectureCode = -1;
  String FTargetPrefectureName;
  TssMunicipalityData* FTargetPrimitiveMunicipality = nullptr;
  Integer FTargetPrimitiveMunicipalityCode = -1;
};

// One list per prefecture, in prefecture-code order, each longest compare name first; owns the
// lists, not their entries.
class TssPrefectureList : public TssArray {
  CLASS_INFO(TssPrefectureList, TssArray)

 public:
  explicit TssPrefectureList(const TssMunicipalityList& municipalityList);

  // The list of the prefecture whose name starts the address (the last in code order when
  // several do); nullptr when none does.
  TssMunicipalityList* ExtractList(const String& normalizedAddrStr) const;

  TssMunicipalityList* First() const;
  TssMunicipalityList* Last() const;
  TssMunicipalityList* GetObject(Integer index) const;
  void SetObject(Integer index, TssMunicipalityList* value);
};

// The parsed table of one file: every entry, the display list and the prefecture lists.
// Read-only once built, so that every search object made on the same file shares it.
class TssMunicipalityTable {
 public:
  // Reads and indexes the file; a file that does not open raises the platform's file-open
  // error.
  explicit TssMunicipalityTable(const String& filename);
  TssMunicipalityTable(const TssMunicipalityTable&) = delete;
  TssMunicipalityTable& operator=(const TssMunicipalityTable&) = delete;

  // Every entry with the comparison copies, longest compare name first; owns them.
  const TssMunicipalityList& MunicipalityList() const { return FMunicipalityList; }
  // Every entry but the comparison copies, in code order.
  const TssMunicipalityList& DispList() const { return FDispList; }
  const TssPrefectureList& PrefectureList() const { return *FPrefectureList; }
  // The first entry of the display list with the code; nullptr when none.
  TssMunicipalityData* FirstWithCode(Integer code) const;
  // Empty when the file reads as the whole national table: after its heading every line that
  // is not blank is a municipality of one of the 47 prefectures, each designated city stands
  // directly before its wards, each ward's name begins with its city's name, and every
  // prefecture has a line. Otherwise the first fault found,
  // as a sentence for the user. The search itself takes any table, as it always did.
  const String& Defect() const { return FDefect; }

 private:
  TssMunicipalityList FMunicipalityList;
  TssMunicipalityList FDispList;
  std::unique_ptr<TssPrefectureList> FPrefectureList;
  // The display list's first entry of each code.
  std::unordered_map<Integer, TssMunicipalityData*> FByCode;
  String FDefect;
};

// The table of the file as it stands: parsed once per file identity (its Linux path, device,
// inode, size and modification time to the nanosecond) and shared for the process' life; any
// change of these reads the file anew. The Linux path of a full Windows name is kept with the
// table, so a drive relinked to another folder while the old file stays is not seen.
std::shared_ptr<const TssMunicipalityTable> MunicipalityTableOf(const String& filename);

class TssMunicipalityCode : public TObject {
  CLASS_INFO(TssMunicipalityCode, TObject)

 public:
  // The table of filename (MunicipalityTableOf); an empty name takes "MuniCode.csv" of the
  // suite's data folder. A file that does not open raises the platform's file-open error.
  explicit TssMunicipalityCode(const String& filename);
  ~TssMunicipalityCode() override;

  // The municipalities that the address names, in code order; owned here and refilled by the
  // next search. An address that starts with a prefecture but names none of its municipalities
  // gives the prefecture's lowest-code entry alone.
  TssMunicipalityList* Search(const String& addrStr);
  // Whether the last search matched a municipality name: false when its result is empty or
  // only the prefecture's lowest-code entry.
  bool LastSearchMatched() const { return FLastSearchMatched; }
  // The first entry with the code, comparison copies left out; nullptr when none.
  TssMunicipalityData* FindByCode(Integer code) const;
  // EssMunicipalityTableError naming the file and its fault when the table has a Defect.
  void CheckWholeTable() const;

  // Every entry but the comparison copies, in code order; shared with every object on the
  // same file.
  const TssMunicipalityList* DispList() const { return &FTable->DispList(); }
  // A result that is a designated city's ward is replaced by its city.
  bool GetGovernmentDesignatedParent() const { return FGetGovernmentDesignatedParent; }
  void SetGetGovernmentDesignatedParent(bool value) { FGetGovernmentDesignatedParent = value; }

 private:
  void MatchMunicipalities(const TssMunicipalityList& candidates, const String& normalizedAddr);

  String FFileName;
  std::shared_ptr<const TssMunicipalityTable> FTable;
  std::unique_ptr<TssMunicipalityList> FRetList;
  bool FGetGovernmentDesignatedParent = false;
  bool FLastSearchMatched = false;
};

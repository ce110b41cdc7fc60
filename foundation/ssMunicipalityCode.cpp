/*
 * Finds the Japanese municipalities that an address names, or the one with a given code, in a
 * table read from a CSV file. The load makes one entry per line, adds a second entry for a
 * designated city's ward under its city's name, and then builds the display, code and prefecture
 * views over the same entries. Parsed tables are shared through a cache that checks the file's
 * state on each query. A search normalizes the address as the names were normalized, narrows to a
 * prefecture named at its start, and keeps the earliest, longest matches. A table with a defect
 * still loads; CheckWholeTable is the call that refuses it.
 */
#include "foundation/ssMunicipalityCode.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ssComFolder.h"
#include "foundation/ssMBCSUty.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "platform/win/WinPath.h"

namespace {

// Search text and replacement, applied in this order. All of them are characters of the system
// code page, and the text they apply to has been through it, so replacing in the decoded text
// is the same as replacing in its bytes. Each search text is one character that no replacement
// holds, so one pass over the text replaces as the seven passes in turn would.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 7> NormalizePairs = {{
    {u"\u3000", u""},
    {u" ", u""},
    {u"ケ", u"が"},
    {u"ヶ", u"が"},
    {u"ヵ", u"か"},
    {u"\uFF79", u"が"},  // half-width ke
    {u"\uFF76", u"か"},  // half-width ka
}};

// Proves at compile time what the single pass in NormalizeMunicipalityName relies on. Adding a
// pair that replaces か with ケ would stop the build, because ケ is itself a search text and the one
// pass would leave it unreplaced.
constexpr bool EachSearchIsOneCharacter() {
  for (const auto& [search, replacement] : NormalizePairs) {
    if (search.size() != 1) return false;
    for (const auto& [other, unused] : NormalizePairs) {
      if (replacement.find(other[0]) != std::u16string_view::npos) return false;
    }
  }
  return true;
}
static_assert(EachSearchIsOneCharacter());

constexpr char16_t WardSuffix = u'区';
// Compared with code / 100, so it covers the codes 13100 to 13199.
constexpr Integer TokyoWardArea = 131;

bool EndsWithWard(const String& name) { return !name.empty() && name.back() == WardSuffix; }

// Unchecked, unlike CastItem: the caller must know that the item is a municipality entry.
TssMunicipalityData* AsMunicipality(TObject* item) { return static_cast<TssMunicipalityData*>(item); }

// The difference cannot overflow, because AddCsvLine accepts no negative code.
Integer ByCodeAscending(TObject* item1, TObject* item2) {
  return AsMunicipality(item1)->MunicipalityCode() - AsMunicipality(item2)->MunicipalityCode();
}


// Earlier positions rank first, and at one position the longer compare name; the text sorts as
// the number does.
String MatchKey(Integer position, const String& compareName) {
  // Position 5 with a name of 6 characters gives 5994, with 3 characters 5997, and position 8 with
  // 3 characters 8997, so the smallest key is the best match. The order holds for names shorter
  // than 1000 characters; a longer one would reach into the keys of an earlier position. The
  // padding to ten digits in the next step is what lets a text sort follow the number.
  const Int64 key = static_cast<Int64>(position) * 1000 + 1000 - static_cast<Int64>(compareName.size());
  return Format(u"%.10d", key);
}

constexpr Integer PrefectureCount = 47;

bool IsPrefectureName(const String& name) {
  return !name.empty() && String(u"都道府県").find(name.back()) != String::npos;
}

// Whether the lines of a file make the whole national table (TssMunicipalityTable::Defect),
// told line by line as the load reads them; keeps the fault of the earliest line.
class TWholeTableCheck {
 public:
  // name: the line's municipality name as written, before a ward loses its city's name.
  void Line(std::u16string_view line, const TssMunicipalityData* entry, const String& name) {
    // Counted before any return, so that headings and blank lines are included in the line numbers
    // of the messages.
    ++FLine;
    if (entry == nullptr) {
      // Headings come before the first municipality; later, a line that is no municipality is
      // damage (a table of other bytes, or in another encoding).
      if (FAnyEntry && !TrimZen(String(line)).empty()) Unreadable();
      return;
    }
    FAnyEntry = true;
    const Integer prefecture = entry->PrefectureCode();
    // The range is tested before the code serves as an index into FPrefectures below.
    if (prefecture < 1 || prefecture > PrefectureCount || !IsPrefectureName(entry->PrefectureName())) {
      return Unreadable();
    }
    FPrefectures[static_cast<std::size_t>(prefecture)] = true;
    switch (entry->GovDesignateKbn()) {
      case TssGovDesignateKbn::gdkGovDesignatedParent:
        // A new city ends the one before it, which is when that city's lack of wards can be told.
        CloseCity();
        FCity = entry;
        FCityLine = FLine;
        FCityHasWard = false;
        FCities[entry->MunicipalityCode()] = entry;
        break;
      case TssGovDesignateKbn::gdkGovDesignated:
        // Wards are only collected here. CityByCode needs every city of the file, and a city may
        // stand on a later line than a ward whose code lies under it.
        FWards.push_back({FLine, entry, name});
        FCityHasWard = true;
        break;
      case TssGovDesignateKbn::gdkSpecialParent:
      case TssGovDesignateKbn::gdkNone:
        CloseCity();
        break;
      // A special ward neither opens nor ends a designated city, so the state stays as it is.
      case TssGovDesignateKbn::gdkSpecial:
        break;
    }
  }

  String Defect() {
    // A city at the very end of the file has no following line to close it.
    CloseCity();
    for (const TWard& ward : FWards) CheckWard(ward);
    // Reported before the missing prefectures: all of them carry the line EndOfTable, and Fault
    // keeps the first of equal lines. A file without entries is thus described as such and not as
    // lacking prefecture 01.
    if (!FAnyEntry) Fault(EndOfTable, u"市町村の行がありません。");
    for (Integer prefecture = 1; prefecture <= PrefectureCount; ++prefecture) {
      if (!FPrefectures[static_cast<std::size_t>(prefecture)]) {
        Fault(EndOfTable, Format(u"都道府県コード %.2d の行がありません。", prefecture));
      }
    }
    return FDefect;
  }

 private:
  // Entry's own name has lost the city's name, so Name keeps the text of the line for the check of
  // which city it names.
  struct TWard {
    Integer Line;
    const TssMunicipalityData* Entry;
    String Name;
  };
  // Ranks behind every real line, so a fault of the whole table shows only when no single line is
  // at fault.
  static constexpr Integer EndOfTable = std::numeric_limits<Integer>::max();

  void Fault(Integer line, const String& text) {
    if (!FDefect.empty() && line >= FDefectLine) return;
    FDefect = text;
    FDefectLine = line;
  }
  void Unreadable() { Fault(FLine, Format(u"%d 行目を市町村の行として読み取れません。", FLine)); }
  // Without its wards, an address in one of them would take the city's own code.
  void CloseCity() {
    // The fault names the city's own line, not the line that closed it. Clearing FCity afterwards
    // keeps a second call from judging the same city again.
    if (FCity != nullptr && !FCityHasWard) {
      Fault(FCityLine, Format(u"%d 行目の%sの後に、その区の行がありません。", FCityLine, FCity->MunicipalityName()));
    }
    FCity = nullptr;
  }
  // The designated city a ward's code lies under: the city of its prefecture with the highest
  // code below the ward's.
  const TssMunicipalityData* CityByCode(Integer code) const {
    // lower_bound finds the first city at or above the code, and one step back gives the highest
    // below it. With the cities 14100, 14130 and 14150, ward 14131 lands on 14150 and steps back
    // to 14130. Ward 22131 would step back to 14150, whose prefecture 14 is not 22, and gets none.
    auto city = FCities.lower_bound(code);
    if (city == FCities.begin()) return nullptr;
    --city;
    return city->second->PrefectureCode() == code / 1000 ? city->second : nullptr;
  }
  // A ward belongs to the city its code lies under, which must be the city the load gave it
  // (the one before it); a ward named with a city in front must name that city. A city's
  // wards are numbered on from its code without skipping a whole ten, so a ward that does
  // belongs to a city whose line is missing.
  void CheckWard(const TWard& ward) {
    const Integer code = ward.Entry->MunicipalityCode();
    const TssMunicipalityData* parent = ward.Entry->GovDesignateParent();
    const TssMunicipalityData* city = CityByCode(code);
    if (parent == nullptr || city == nullptr) return MissingCity(ward);
    // Only a ward written with 市 in its name is held to its city's name; a bare ward name is
    // judged by its code alone.
    const bool namesACity = ward.Name.find(u'市') != String::npos;
    if (city != parent || (namesACity && !StartsStr(city->MunicipalityName(), ward.Name))) {
      return Fault(ward.Line, Format(u"%d 行目の%sは、その前の%sの区ではありません。", ward.Line, ward.Name,
                                     parent->MunicipalityName()));
    }
    // The first ward of a city is measured from the city's own code; try_emplace leaves a code
    // noted earlier untouched.
    const auto last = FLastWardCodes.try_emplace(city, city->MunicipalityCode()).first;
    // After ward 14109, ward 14111 moves from ten 1410 to 1411 and passes. After 14118, ward 14131
    // moves from 1411 to 1413, so its own city's line must be missing, although CityByCode still
    // answers 14100.
    if (code / 10 - last->second / 10 >= 2) return MissingCity(ward);
    last->second = code;
  }
  void MissingCity(const TWard& ward) {
    Fault(ward.Line, Format(u"%d 行目の区の前に、その市の行がありません。", ward.Line));
  }

  Integer FLine = 0;
  bool FAnyEntry = false;
  // The designated city whose wards are being awaited; null when none is open.
  const TssMunicipalityData* FCity = nullptr;
  Integer FCityLine = 0;
  bool FCityHasWard = false;
  // Keyed by code, since CityByCode depends on the map's order.
  std::map<Integer, const TssMunicipalityData*> FCities;
  std::vector<TWard> FWards;
  // By city, the code of its last ward judged.
  std::map<const TssMunicipalityData*, Integer> FLastWardCodes;
  // Indexed by prefecture code 1 to 47; place 0 stays unused.
  std::array<bool, PrefectureCount + 1> FPrefectures{};
  String FDefect;
  // Has a meaning only while FDefect is not empty.
  Integer FDefectLine = 0;
};

// Null passes through as null, while an item of another class raises instead of turning into null,
// so a wrong item cannot be taken for a missing one.
template <class Target>
Target* CastItem(TObject* item) {
  if (item == nullptr) return nullptr;
  auto* typed = dynamic_cast<Target*>(item);
  if (typed == nullptr) throw EInvalidCast(u"無効なクラス型キャストです");
  return typed;
}

}  // namespace

String MunicipalityDataFolder() { return CommonFolder()->DataFolder(); }

String DefaultMunicipalityFileName() { return IncludeTrailingPathDelimiter(MunicipalityDataFolder()) + u"MuniCode.csv"; }

String NormalizeMunicipalityName(const String& s) {
  // The trip through the system code page brings the address and the table's names to the same set
  // of characters before they are compared.
  const String text = AnsiToString(StringToAnsi(s));
  String result;
  result.reserve(text.size());
  for (const char16_t ch : text) {
    const auto* pair = std::find_if(NormalizePairs.begin(), NormalizePairs.end(),
                                    [ch](const auto& p) { return p.first[0] == ch; });
    if (pair == NormalizePairs.end()) {
      result += ch;
    } else {
      result += pair->second;
    }
  }
  // Runs after the replacements, because it would turn ケ into け before it could become が. So 茅ヶ崎市
  // and 茅ケ崎市 both end as 茅が崎市.
  return KataToHira(result);
}

TssGovDesignateKbn ClassifyGovDesignate(Integer code, const String& name) {
  const Integer c = code / 100;
  // Tested first, because 131 also ends in 1 and would otherwise be taken for a designated city's
  // area.
  if (c == TokyoWardArea) {
    return EndsWithWard(name) ? TssGovDesignateKbn::gdkSpecial : TssGovDesignateKbn::gdkSpecialParent;
  }
  // 14100 and 14101 both give 141 and are told apart by the name: one ending in 区 is a ward, any
  // other a city. 14201 gives 142 and is neither.
  if (c % 10 == 1) {
    return EndsWithWard(name) ? TssGovDesignateKbn::gdkGovDesignated : TssGovDesignateKbn::gdkGovDesignatedParent;
  }
  return TssGovDesignateKbn::gdkNone;
}

// TssMunicipalityData

TssMunicipalityData::TssMunicipalityData(Integer aMunicipalityCode, const String& aPrefectureName,
                                         const String& aMunicipalityName, TssGovDesignateKbn aGovDesignateKbn,
                                         TssMunicipalityData* aGovDesignateParent)
    : FMunicipalityCode(aMunicipalityCode),
      FPrefectureName(aPrefectureName),
      FMunicipalityName(aMunicipalityName),
      FPrefectureCode(aMunicipalityCode / 1000),
      FMunicipalityName4Compare(aMunicipalityName),
      FNormalizedMunicipalityName(NormalizeMunicipalityName(aMunicipalityName)),
      FGovDesignateKbn(aGovDesignateKbn),
      FGovDesignateParent(aGovDesignateParent) {}

String TssMunicipalityData::FullMunicipalityName() const {
  // Only a designated city's ward gets its parent's name in front, such as 横浜市鶴見区; a special ward
  // has a parent too but is shown by its own name.
  if (FGovDesignateKbn == TssGovDesignateKbn::gdkGovDesignated && FGovDesignateParent != nullptr) {
    return FGovDesignateParent->MunicipalityName() + FMunicipalityName;
  }
  return FMunicipalityName;
}

String TssMunicipalityData::DispNameLong() const { return FPrefectureName + FullMunicipalityName(); }

String TssMunicipalityData::DispNameShort() const {
  const String name = FullMunicipalityName();
  // An entry without a municipality name, such as a prefecture's own line, shows the prefecture.
  return name.empty() ? FPrefectureName : name;
}

// Weights the five lowest digits from the right by 2 to 6. For 14100 the sum is 4 + 20 + 6 = 30,
// 30 % 11 is 8, and 11 - 8 gives 3. The last % 10 turns the results 10 and 11 into 0 and 1.
Integer TssMunicipalityData::CheckDigit() const {
  Integer sum = 0;
  Integer rest = FMunicipalityCode;
  for (Integer weight = 2; weight <= 6; ++weight) {
    sum += weight * (rest % 10);
    rest /= 10;
  }
  return (11 - sum % 11) % 10;
}

bool TssMunicipalityData::NeedsCloneForGovDesignated() const {
  // With an unnamed city the clone's compare name would equal the ward's own, so it would add
  // nothing.
  return FGovDesignateKbn == TssGovDesignateKbn::gdkGovDesignated && FGovDesignateParent != nullptr &&
         !FGovDesignateParent->MunicipalityName().empty();
}

// The clone keeps the code, the ward's own name and the parent, and differs in what it is matched
// by: 横浜市鶴見区 where the original has 鶴見区. An address that names the city as well thus matches at
// the city, with the longer name. The clone mark lets CopyList leave it out, so that a ward is not
// listed twice.
std::unique_ptr<TssMunicipalityData> TssMunicipalityData::CloneForGovDesignated() const {
  auto clone = std::make_unique<TssMunicipalityData>(FMunicipalityCode, FPrefectureName, FMunicipalityName,
                                                     FGovDesignateKbn, FGovDesignateParent);
  if (FGovDesignateKbn == TssGovDesignateKbn::gdkGovDesignated && FGovDesignateParent != nullptr) {
    clone->FMunicipalityName4Compare = FGovDesignateParent->MunicipalityName() + FMunicipalityName;
    clone->FNormalizedMunicipalityName = NormalizeMunicipalityName(clone->FMunicipalityName4Compare);
  }
  clone->FIsClone4GovDesignated = true;
  return clone;
}

Integer TssMunicipalityData::MatchPosition(const String& normalizedAddr) const {
  // An entry without a municipality name never matches; Search brings in a prefecture's entry by
  // another way.
  if (FMunicipalityName.empty()) return 0;
  return Pos(FNormalizedMunicipalityName, normalizedAddr);
}

// TssMunicipalityList

TssMunicipalityData* TssMunicipalityList::First() const { return CastItem<TssMunicipalityData>(TssArray::First()); }

TssMunicipalityData* TssMunicipalityList::Last() const { return CastItem<TssMunicipalityData>(TssArray::Last()); }

TssMunicipalityData* TssMunicipalityList::GetObject(Integer index) const {
  return CastItem<TssMunicipalityData>(TssArray::GetObject(index));
}

void TssMunicipalityList::SetObject(Integer index, TssMunicipalityData* value) { TssArray::SetObject(index, value); }

// items is the caller's buffer, reused from line to line; after the call it still holds the
// columns as read, which the table's load uses. A line whose first column is no number, such as a
// heading, adds nothing and gives null. The returned entry belongs to the list when the list is an
// owner.
TssMunicipalityData* TssMunicipalityList::AddCsvLine(std::u16string_view line, TssMunicipalityData* currentParent,
                                                     std::vector<String>& items) {
  items.clear();
  ForEachDelimitedItem(line, false, u',', u'"', [&items](String&& item) { items.push_back(std::move(item)); });
  // A line with too few columns reads as if the missing ones were empty.
  const auto item = [&items](std::size_t index) { return index < items.size() ? TrimZen(items[index]) : String(); };
  const Integer code = StrToIntDef(item(0), -1);
  if (code < 0) return nullptr;

  String name = item(2);
  const TssGovDesignateKbn kind = ClassifyGovDesignate(code, name);
  TssMunicipalityData* parent = nullptr;
  if (kind == TssGovDesignateKbn::gdkSpecial || kind == TssGovDesignateKbn::gdkGovDesignated) {
    parent = currentParent;
    if (parent != nullptr) {
      const Integer cityAt = Pos(parent->MunicipalityName(), name);
      // 横浜市鶴見区 after the city line 横浜市 becomes 鶴見区, so both ways of writing a ward give the same
      // entry. FullMunicipalityName and the clone put the city's name back.
      if (cityAt > 0) ::Delete(name, cityAt, static_cast<Integer>(parent->MunicipalityName().size()));
    }
  }
  auto* entry = new TssMunicipalityData(code, item(1), name, kind, parent);
  Add(entry);
  return entry;
}

// Adds the source's own entries, not copies of them, so the receiving list must not own them as
// well and must not be used after they are freed.
void TssMunicipalityList::CopyList(const TssMunicipalityList& source, bool withClones) {
  for (Integer i = 0; i < source.Count(); ++i) {
    TssMunicipalityData* entry = AsMunicipality(source.TssArray::GetObject(i));
    if (withClones || !entry->FIsClone4GovDesignated) Add(entry);
  }
}

template <class Less>
void TssMunicipalityList::StableSort(Less less) {
  std::vector<TssMunicipalityData*> entries;
  entries.reserve(static_cast<std::size_t>(Count()));
  for (Integer i = 0; i < Count(); ++i) entries.push_back(AsMunicipality(TssArray::GetObject(i)));
  // Stability matters to the callers: entries with equal keys keep their order from the previous
  // sort.
  std::stable_sort(entries.begin(), entries.end(), less);
  for (Integer i = 0; i < Count(); ++i) TssArray::SetObject(i, entries[static_cast<std::size_t>(i)]);
}

void TssMunicipalityList::SortLongestCompareNameFirst() {
  StableSort([](const TssMunicipalityData* a, const TssMunicipalityData* b) {
    return a->FMunicipalityName4Compare.size() > b->FMunicipalityName4Compare.size();
  });
}

void TssMunicipalityList::SortByCode() {
  StableSort([](const TssMunicipalityData* a, const TssMunicipalityData* b) {
    return a->MunicipalityCode() < b->MunicipalityCode();
  });
}

// TssPrefectureList

TssPrefectureList::TssPrefectureList(const TssMunicipalityList& municipalityList) {
  // This list owns the prefecture lists made below; the entries in them stay the property of the
  // table's municipality list.
  SetIsOwner(true);
  TssMunicipalityList byCode;
  byCode.CopyList(municipalityList, true);
  // The prefecture is code / 1000, so sorting by code puts the entries of one prefecture side by
  // side, and a change of prefecture in the loop means a new list.
  byCode.SortByCode();

  TssMunicipalityList* current = nullptr;
  for (Integer i = 0; i < byCode.Count(); ++i) {
    TssMunicipalityData* entry = AsMunicipality(byCode.TssArray::GetObject(i));
    if (current == nullptr || current->FTargetPrefectureCode != entry->PrefectureCode()) {
      current = new TssMunicipalityList();
      Add(current);
      current->FTargetPrefectureCode = entry->PrefectureCode();
      current->FTargetPrefectureName = NormalizeMunicipalityName(entry->PrefectureName());
      // The entry that opens a group has the prefecture's lowest code; Search answers with it when
      // an address names a prefecture but no municipality.
      current->FTargetPrimitiveMunicipality = entry;
      current->FTargetPrimitiveMunicipalityCode = entry->MunicipalityCode();
    }
    current->Add(entry);
  }
  // Has to wait until the groups are complete, since grouping depends on the order by code.
  for (Integer i = 0; i < Count(); ++i) GetObject(i)->SortLongestCompareNameFirst();
}

TssMunicipalityList* TssPrefectureList::ExtractList(const String& normalizedAddrStr) const {
  TssMunicipalityList* found = nullptr;
  for (Integer i = 0; i < Count(); ++i) {
    TssMunicipalityList* prefecture = GetObject(i);
    // The prefecture must stand at the very start of the address. If several names fit, the last
    // one in code order is kept; null means that none does.
    if (Pos(prefecture->TargetPrefectureName(), normalizedAddrStr) == 1) found = prefecture;
  }
  return found;
}

TssMunicipalityList* TssPrefectureList::First() const { return CastItem<TssMunicipalityList>(TssArray::First()); }

TssMunicipalityList* TssPrefectureList::Last() const { return CastItem<TssMunicipalityList>(TssArray::Last()); }

TssMunicipalityList* TssPrefectureList::GetObject(Integer index) const {
  return CastItem<TssMunicipalityList>(TssArray::GetObject(index));
}

void TssPrefectureList::SetObject(Integer index, TssMunicipalityList* value) { TssArray::SetObject(index, value); }

// TssMunicipalityTable

TssMunicipalityTable::TssMunicipalityTable(const String& filename) {
  // The one owner of all entries, clones included. FDispList, FByCode and the prefecture lists
  // point into it.
  FMunicipalityList.SetIsOwner(true);
  const String text = LoadTextFromFile(filename);
  // A text with 1000 line breaks reserves 1101 places, more than one a line, because some wards
  // add a clone.
  FMunicipalityList.SetCapacity(static_cast<Integer>(std::count(text.begin(), text.end(), u'\n')) * 11 / 10 + 1);
  std::vector<String> items;
  TssMunicipalityData* currentParent = nullptr;
  TWholeTableCheck check;
  ForEachTextLine(text, [&](std::u16string_view line) {
    TssMunicipalityData* entry = FMunicipalityList.AddCsvLine(line, currentParent, items);
    // Comes before the null test, because the check has to see every line, and before the next
    // AddCsvLine, which empties items.
    check.Line(line, entry, items.size() > 2 ? TrimZen(items[2]) : String());
    if (entry == nullptr) return;
    switch (entry->GovDesignateKbn()) {
      case TssGovDesignateKbn::gdkSpecialParent:
      case TssGovDesignateKbn::gdkGovDesignatedParent:
        // The wards on the following lines take this entry as their parent.
        currentParent = entry;
        break;
      case TssGovDesignateKbn::gdkGovDesignated:
        if (entry->NeedsCloneForGovDesignated()) FMunicipalityList.Add(entry->CloneForGovDesignated().release());
        break;
      case TssGovDesignateKbn::gdkNone:
        // An ordinary municipality ends the city, so that a later ward is not attached to a city
        // further up.
        currentParent = nullptr;
        break;
      case TssGovDesignateKbn::gdkSpecial:
        break;
    }
  });
  FDefect = check.Defect();
  FMunicipalityList.SortLongestCompareNameFirst();

  FDispList.CopyList(FMunicipalityList, false);
  FDispList.SortByCode();
  for (Integer i = 0; i < FDispList.Count(); ++i) {
    TssMunicipalityData* entry = FDispList.GetObject(i);
    // try_emplace keeps the first entry of a code. Since the list was sorted longest name first
    // and then stably by code, that is the longest-named one when a code occurs twice.
    FByCode.try_emplace(entry->MunicipalityCode(), entry);
  }
  FPrefectureList = std::make_unique<TssPrefectureList>(FMunicipalityList);
}

TssMunicipalityData* TssMunicipalityTable::FirstWithCode(Integer code) const {
  const auto found = FByCode.find(code);
  return found == FByCode.end() ? nullptr : found->second;
}

namespace {

// What tells one state of a file from another.
struct TFileIdentity {
  // Device and inode tell when another file has taken the path, size and modification time when
  // the same file was written again.
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};

  bool operator==(const TFileIdentity& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
  }
};

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  // No identity never equals a stored one, so a file that cannot be examined is not answered from
  // the cache.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return TFileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// A table as parsed from the file, with the Linux path its Windows name mapped to and the
// state of the file it was read in.
struct TCachedTable {
  std::string Path;
  TFileIdentity Identity;
  std::shared_ptr<const TssMunicipalityTable> Table;
};

// By prefix and full Windows name: mapping a name walks the drive's link and every folder,
// which would cost a cached query several times its search, so a query that finds its table
// only checks the state of the path mapped before.
using TTableKey = std::pair<std::string, String>;

TTableKey TableKeyOf(const String& filename) { return {PrefixPath().string(), FullPathName(filename)}; }

std::string LinuxPathOf(const String& filename) {
  const TMappedPath mapped = MapWindowsPath(filename);
  // A name that cannot be mapped becomes the empty path, which IdentityOf treats as a file without
  // identity.
  return mapped.Error == 0 ? mapped.Path.string() : std::string();
}

}  // namespace

std::shared_ptr<const TssMunicipalityTable> MunicipalityTableOf(const String& filename) {
  static std::mutex lock;
  static std::map<TTableKey, TCachedTable> cache;

  const TTableKey key = TableKeyOf(filename);
  {
    // The lock covers only the look-up and the store, not the reading of the file. Two threads may
    // therefore parse the same file at once; each gets a complete table, and the later store
    // replaces the earlier one.
    const std::lock_guard guard(lock);
    const auto found = cache.find(key);
    if (found != cache.end() && IdentityOf(found->second.Path) == found->second.Identity) return found->second.Table;
  }
  const std::string path = LinuxPathOf(filename);
  // Taken before the file is opened, so that a change at any moment of the reading shows in the
  // comparison below.
  const std::optional<TFileIdentity> before = IdentityOf(path);
  auto table = std::make_shared<const TssMunicipalityTable>(filename);
  // A file that changed while it was read is read anew by the next query.
  const std::optional<TFileIdentity> after = IdentityOf(path);
  // Without both identities the table is still returned, only not kept. Replacing a cached table
  // does not disturb its users, who hold it through their own shared pointer.
  if (before && after && *before == *after) {
    const std::lock_guard guard(lock);
    cache[key] = {path, *after, table};
  }
  return table;
}

// TssMunicipalityCode

TssMunicipalityCode::TssMunicipalityCode(const String& filename)
    : FFileName(filename.empty() ? DefaultMunicipalityFileName() : filename),
      FTable(MunicipalityTableOf(FFileName)),
      FRetList(std::make_unique<TssMunicipalityList>()) {}

TssMunicipalityCode::~TssMunicipalityCode() = default;

// The result list belongs to this object and is refilled by the next call, so a caller that needs
// it longer must copy it. Its entries live in the shared table.
TssMunicipalityList* TssMunicipalityCode::Search(const String& addrStr) {
  FRetList->Clear();
  const String normalizedAddr = NormalizeMunicipalityName(addrStr);
  const TssMunicipalityList* prefecture = FTable->PrefectureList().ExtractList(normalizedAddr);
  // A provisional answer, which MatchMunicipalities clears as soon as any municipality matches.
  if (prefecture != nullptr) FRetList->Add(prefecture->TargetPrimitiveMunicipality());
  // With a prefecture named, only its own entries compete; otherwise the whole table does, and
  // equally named cities of several prefectures can all be found.
  MatchMunicipalities(prefecture != nullptr ? *prefecture : FTable->MunicipalityList(), normalizedAddr);
  FRetList->Sort(ByCodeAscending);
  return FRetList.get();
}

void TssMunicipalityCode::MatchMunicipalities(const TssMunicipalityList& candidates, const String& normalizedAddr) {
  TStringList keys;
  for (Integer i = 0; i < candidates.Count(); ++i) {
    TssMunicipalityData* candidate = candidates.GetObject(i);
    const Integer position = candidate->MatchPosition(normalizedAddr);
    if (position > 0) keys.AddObject(MatchKey(position, candidate->FMunicipalityName4Compare), candidate);
  }
  FLastSearchMatched = keys.Count() > 0;
  // Leaves FRetList as Search prepared it: the prefecture's entry or nothing.
  if (!FLastSearchMatched) return;

  FRetList->Clear();
  keys.Sort();
  // After sorting, the best key stands first, and all entries sharing it are results. For
  // 神奈川県横浜市鶴見区 the clone 横浜市鶴見区 matches at 5 with key 5994, ahead of 横浜市 with 5997 and the plain
  // 鶴見区 at 8 with 8997. For 府中市 alone, each city of that name has key 1997, and all are returned.
  for (Integer i = 0; i < keys.Count() && keys.Strings(i) == keys.Strings(0); ++i) {
    TssMunicipalityData* found = AsMunicipality(keys.Objects(i));
    // On request a ward is answered by its designated city; a special ward stays itself.
    if (FGetGovernmentDesignatedParent && found->GovDesignateKbn() == TssGovDesignateKbn::gdkGovDesignated &&
        found->GovDesignateParent() != nullptr) {
      found = found->GovDesignateParent();
    }
    FRetList->Add(found);
  }
}

// The constructor accepts a defective table silently, so code that depends on a complete one must
// call this itself; it raises with the earliest fault found.
void TssMunicipalityCode::CheckWholeTable() const {
  if (FTable->Defect().empty()) return;
  throw EssMunicipalityTableError(u"市町村コード表 " + FFileName + u" を使えません。" + FTable->Defect());
}

// Never a clone, because the index by code is built from the display list; null for an unknown
// code.
TssMunicipalityData* TssMunicipalityCode::FindByCode(Integer code) const { return FTable->FirstWithCode(code); }

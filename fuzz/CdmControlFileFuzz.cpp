// The client-data manager's control file "CLDTCTRL": a fuzzed file of a storage folder is
// read into the manager's control data, checked against the folder, written back whole and
// read again; only the manager's ECDMError may answer. The second read must give every value
// of the first as the ini engine writes it, but for the keys that each write sets anew; and
// after its SYSTEM0 codes are written from the folder's path, the file must name that very
// folder.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "environment/aaCDM.h"
#include "environment/aaCDMError.h"
#include "environment/aaCDMFolder.h"
#include "foundation/ssIniFil.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/StrUtils.h"

namespace {

using TEntries = std::vector<std::pair<String, String>>;

// The five lists of the control data, in the order of their sections.
std::vector<TEntries> Sections(const TaaCDMCTRLData& data) {
  std::vector<TEntries> sections;
  for (const TStringList* list : {&data.CONTROL, &data.SYSTEM0, &data.SYSTEM1, &data.SYSTEM2, &data.COMMON}) {
    TEntries entries;
    for (Integer i = 0; i < list->Count(); ++i) entries.emplace_back(list->Names(i), list->ValueFromIndex(i));
    sections.push_back(std::move(entries));
  }
  return sections;
}

// The key of every line of the same five sections of the file, those of empty values too,
// which the control data do not list.
std::vector<std::vector<String>> KeyLines(const String& file) {
  TssIniFile ini(file);
  std::vector<std::vector<String>> sections;
  for (const char16_t* section : {u"CONTROL", u"SYSTEM0", u"SYSTEM1", u"SYSTEM2", u"COMMON"}) {
    TStringList keys;
    ini.ReadSection(section, keys);
    std::vector<String>& lines = sections.emplace_back();
    for (Integer i = 0; i < keys.Count(); ++i) lines.push_back(keys.Strings(i));
  }
  return sections;
}

// The keys a write of the control file sets itself: the run time, the size and the mode, and
// the five codes of the folder.
bool SetByTheWrite(std::size_t section, const String& key) {
  if (section == 0) return SameText(key, u"RUN") || SameText(key, u"DATASIZE") || SameText(key, u"OPMODE");
  return section == 1 && (key == u"01" || key == u"02" || key == u"03" || key == u"04" || key == u"05");
}

// The values of the key in the entries.
std::vector<String> ValuesOf(const TEntries& entries, const String& key) {
  std::vector<String> values;
  for (const auto& [name, value] : entries) {
    if (SameText(name, key)) values.push_back(value);
  }
  return values;
}

// A value as the ini engine writes it, on one line: a NUL, which a read keeps, becomes a space.
String AsWritten(String value) {
  std::replace(value.begin(), value.end(), u'\0', u' ');
  return value;
}

// A key holding a NUL, which the write leaves on the line the file holds, value and all.
bool Unwritable(const String& key) { return key.find(u'\0') != String::npos; }

// Each key that the first read holds once, and that the write does not set, has its value as
// written in the second read, and no other; and the second read holds no key that neither the
// first nor the write gave. A write sets the key's first line: where the file
// held the key on an earlier line of an empty value, which a read does not list, the value is
// listed twice, and more where the file held the key on more lines.
void CheckSameValues(const std::vector<TEntries>& first, const std::vector<std::vector<String>>& lines,
                     const std::vector<TEntries>& second) {
  for (std::size_t section = 0; section < first.size(); ++section) {
    for (const auto& entry : first[section]) {
      // Named apart from the pair: a structured binding cannot be captured by clang 14.
      const String& key = entry.first;
      const String& value = entry.second;
      if (SetByTheWrite(section, key) || ValuesOf(first[section], key).size() != 1) continue;
      const std::vector<String> values = ValuesOf(second[section], key);
      const auto keyLines =
          std::count_if(lines[section].begin(), lines[section].end(), [&](const String& name) { return SameText(name, key); });
      const auto same = [&](const String& v) { return v == AsWritten(value) || (Unwritable(key) && v == value); };
      const bool kept = !values.empty() && std::cmp_less_equal(values.size(), keyLines) &&
                        std::all_of(values.begin(), values.end(), same);
      if (!kept) InvariantFailed("a value changed on the rewrite");
    }
    for (const auto& entry : second[section]) {
      const String& key = entry.first;
      if (!SetByTheWrite(section, key) && ValuesOf(first[section], key).empty()) InvariantFailed("the rewrite added a key");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzPrefix();
  // A storage folder where the suite keeps them on drive C:.
  static const String StorageFolder = GetClientDataRoot(u"C:") + u"\\12345678\\00\\MDR4000W\\0001";
  const String file = WriteWindowsFile(StorageFolder + u"\\CLDTCTRL", std::string(reinterpret_cast<const char*>(bytes), size));
  TaaCDMData cdm(StorageFolder);
  Ignoring<ECDMError>([&] {
    cdm.ReadCtrlFile(StorageFolder);
    const std::vector<TEntries> first = Sections(*cdm.CTRLData());
    const std::vector<std::vector<String>> lines = KeyLines(file);
    cdm.IsGoodCTRL(StorageFolder);
    cdm.WriteCtrlFile(StorageFolder, *cdm.CTRLData());
    cdm.ReadCtrlFile(StorageFolder);
    CheckSameValues(first, lines, Sections(*cdm.CTRLData()));
    cdm.WriteCtrlSystem0(StorageFolder);
    if (!cdm.IsGoodCTRL(StorageFolder)) InvariantFailed("the control file does not name its folder");
  });
  return 0;
}

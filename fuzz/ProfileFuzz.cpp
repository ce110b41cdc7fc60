// The profile functions and the typed readers over them: every section and key of a fuzzed
// file is read, a fuzzed key is written, and every other key must read as before.

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Profile.h"

namespace {

using TProfileContents = std::map<std::pair<String, String>, String>;

// The keys of each section with the value each reads as; the typed readers must not fail.
TProfileContents Contents(const String& file) {
  TIniFile ini(file);
  TProfileContents contents;
  for (const String& section : GetPrivateProfileSectionNames(file)) {
    for (const String& key : GetPrivateProfileKeyNames(section, file)) {
      contents.emplace(std::pair(section, key), GetPrivateProfileString(section, key, u"\x1F", file));
      GetPrivateProfileInt(section, key, -1, file);
      ini.ReadInteger(section, key, -1);
      ini.ReadBool(section, key, false);
      ini.ReadFloat(section, key, 0);
      ini.ReadDate(section, key, 0);
      ini.ReadTime(section, key, 0);
    }
    GetPrivateProfileSection(section, file);
  }
  return contents;
}

// Names are written with a blank for each CR and LF, trimmed, and compare without regard to
// case.
String WrittenName(String name) {
  std::replace_if(name.begin(), name.end(), [](char16_t ch) { return ch == u'\r' || ch == u'\n'; }, u' ');
  return Trim(name);
}

bool SameName(const String& a, const String& b) { return AnsiSameText(WrittenName(a), WrittenName(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const String section = WithoutNul(FuzzText(data, 12));
  const String key = WithoutNul(FuzzText(data, 12));
  const String value = WithoutNul(FuzzText(data, 24));
  const String file = WriteFuzzFile("fuzz.ini", data.ConsumeRemainingBytesAsString());
  FuzzSteps() = "WritePrivateProfileString [" + StringToUtf8(section) + "] <" + StringToUtf8(key) + "> <" +
                StringToUtf8(value) + ">\n";
  TProfileContents before = Contents(file);
  if (section.empty() || key.empty() || !WritePrivateProfileString(section, key, value, file)) return 0;
  TProfileContents after = Contents(file);
  // Every key of a section of the written name may have moved; the other sections must read
  // as they did.
  const auto touched = [&](const std::pair<String, String>& name) { return SameName(name.first, section); };
  std::erase_if(before, [&](const auto& entry) { return touched(entry.first); });
  std::erase_if(after, [&](const auto& entry) { return touched(entry.first); });
  if (before == after) return 0;
  for (const auto& [name, text] : before) {
    const auto found = after.find(name);
    if (found == after.end() || found->second != text) NoteStep("before: [" + StringToUtf8(name.first) + "] " + StringToUtf8(name.second) + "=" + StringToUtf8(text));
  }
  for (const auto& [name, text] : after) {
    const auto found = before.find(name);
    if (found == before.end() || found->second != text) NoteStep("after: [" + StringToUtf8(name.first) + "] " + StringToUtf8(name.second) + "=" + StringToUtf8(text));
  }
  InvariantFailed("a write changed another key");
}

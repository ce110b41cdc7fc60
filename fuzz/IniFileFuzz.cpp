// The ini engine: a fuzzed file is read whole, edited by a fuzzed script of writes and
// deletions, and written; a fresh read of the written file must show what the edited model
// showed, section by section and key by key.

#include <string>
#include <vector>

#include "foundation/ssIniFil.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace {

// Every section in file order with each of its keys and the value it reads as.
std::vector<String> Contents(TssIniFile& ini) {
  TStringList sections;
  ini.ReadSections(sections);
  std::vector<String> lines;
  for (Integer s = 0; s < sections.Count(); ++s) {
    lines.push_back(u"[" + sections.Strings(s) + u"]");
    TStringList keys;
    ini.ReadSection(sections.Strings(s), keys);
    for (Integer k = 0; k < keys.Count(); ++k) {
      lines.push_back(keys.Strings(k) + u"=" + ini.ReadString(sections.Strings(s), keys.Strings(k), u"\x1F"));
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  FuzzSteps().clear();
  const String file = WriteFuzzFile("fuzz.ini", data.ConsumeRandomLengthString(4096));
  std::vector<String> edited;
  {
    TssIniFile ini(file, false, 1, 0);
    Contents(ini);
    const int edits = data.ConsumeIntegralInRange(0, 20);
    for (int i = 0; i < edits && data.remaining_bytes() > 0; ++i) {
      const String section = WithoutNul(FuzzText(data, 12));
      const String ident = WithoutNul(FuzzText(data, 12));
      const std::string names = "[" + StringToUtf8(section) + "] <" + StringToUtf8(ident) + ">";
      // A name the engine cannot store is refused with its error, and nothing is written.
      try {
        switch (data.ConsumeIntegralInRange(0, 3)) {
          case 0:
          case 1: {
            const String value = WithoutNul(FuzzText(data, 24));
            NoteStep("WriteString " + names + " <" + StringToUtf8(value) + ">");
            ini.WriteString(section, ident, value);
            break;
          }
          case 2:
            NoteStep("DeleteKey " + names);
            ini.DeleteKey(section, ident);
            break;
          default:
            NoteStep("EraseSection " + names);
            ini.EraseSection(section);
            break;
        }
      } catch (const EssIniError&) {
        NoteStep("refused");
      }
    }
    edited = Contents(ini);
    ini.Close();
  }
  TssIniFile reread(file, false, 1, 0);
  if (Contents(reread) != edited) InvariantFailed("the written file reads otherwise than the edited model");
  return 0;
}

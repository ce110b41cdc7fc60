/*
 * Matches an upper-cased name against a fixed word list, stopping at the first hit.
 */
#include "BUILD/COMMON/RivevExeList.h"

#include <array>

#include "platform/rtl/StrUtils.h"

namespace {

// Kept in capitals, since IsRivev upper-cases only the name before searching.
constexpr std::array<const char16_t*, 11> RivevExeWords = {
    u"HOTEIW",   u"DIVADI",   u"HOTEIOA",  u"HODLLMNU", u"HODLSGET", u"HODLCTRL",
    u"HODBCTRL", u"HOSTUPDB", u"HOGOUSET", u"HOCHKSHO", u"HOQVMNCK",
};

}  // namespace

bool TRivevExeList::IsRivev(const String& exeName) {
  const String name = UpperCase(exeName);
  for (const char16_t* word : RivevExeWords) {
    if (ContainsStr(name, word)) return true;
  }
  return false;
}

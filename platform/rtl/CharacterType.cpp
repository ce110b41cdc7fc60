/*
 * Adopts the environment's character type, then looks for either spelling of UTF-8 in the
 * resulting locale name before falling back.
 */
#include "platform/rtl/CharacterType.h"

#include <clocale>
#include <cstring>

namespace {

bool IsUtf8CharacterType() {
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  return ctype != nullptr && (std::strstr(ctype, "UTF-8") != nullptr || std::strstr(ctype, "utf8") != nullptr);
}

}  // namespace

void UseUtf8CharacterType() {
  if (std::setlocale(LC_CTYPE, "") == nullptr || !IsUtf8CharacterType()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

#pragma once
// The platform's system locale facts: whether the system is a far-east one (input methods in
// use) and the primary language of the system's locale. This machine answers as a Japanese
// Windows; a test may set other values.

#include "platform/rtl/Types.h"

constexpr Integer LANG_JAPANESE = 0x11;
constexpr Integer LANG_KOREAN = 0x12;

struct TSysLocale {
  bool FarEast = true;
  Integer PriLangID = LANG_JAPANESE;
};

TSysLocale& SysLocale();

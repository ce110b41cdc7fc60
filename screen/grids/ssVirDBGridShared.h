#pragma once
// What the source files of TssCustomDBGrid share beyond the class's header.

#include "platform/vcl/SysLocale.h"

// A Korean system locale: the grid shows its editor by default, and a change of the record
// refreshes the editor only after Esc.
inline bool KoreanLocale() { return SysLocale().PriLangID == LANG_KOREAN; }

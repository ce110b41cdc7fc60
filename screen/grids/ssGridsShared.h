#pragma once
// What the source files of TssCustomGrid share beyond the class's header.

inline constexpr const char16_t* IndexOutOfRange = u"グリッドインデックス が範囲を超えています";

#pragma once
// What the source files of TssCustomGrid and its stores (ssGridInfo) share beyond the class's
// header: the texts of the grid errors they raise.

inline constexpr const char16_t* IndexOutOfRange = u"グリッドインデックス が範囲を超えています";
inline constexpr const char16_t* TooManyDeleted = u"削除する行または列が多すぎます";
inline constexpr const char16_t* GridTooLarge = u"グリッドが大きすぎます";

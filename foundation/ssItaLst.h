#pragma once
// The variant-character groups: each text lists one-character members separated by commas,
// the group's representative first.

#include <array>
#include <string_view>

inline constexpr int ItaijiGroupCount = 672;

extern const std::array<std::u16string_view, ItaijiGroupCount> ItaijiGroups;

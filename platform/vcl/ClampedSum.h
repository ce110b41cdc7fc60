#pragma once
// Sums and differences of coordinates that stop at the Integer limits instead of overflowing:
// a place read back from a file may lie anywhere in the Integer range.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/rtl/Types.h"

constexpr Integer ClampedInteger(std::int64_t value) {
  return static_cast<Integer>(std::clamp<std::int64_t>(value, std::numeric_limits<Integer>::min(),
                                                        std::numeric_limits<Integer>::max()));
}

constexpr Integer ClampedSum(Integer a, Integer b) { return ClampedInteger(std::int64_t{a} + b); }

constexpr Integer ClampedDifference(Integer a, Integer b) { return ClampedInteger(std::int64_t{a} - b); }

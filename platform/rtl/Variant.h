#pragma once
// The platform's Variant as far as the system uses it: Null, a currency amount, a text or an
// integer. A default Variant is Null.

#include <variant>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Types.h"

struct TVarNull {
  friend constexpr bool operator==(TVarNull, TVarNull) = default;
};

using Variant = std::variant<TVarNull, Currency, String, Integer>;

inline Variant Null() { return TVarNull{}; }
inline bool VarIsNull(const Variant& v) { return std::holds_alternative<TVarNull>(v); }

#pragma once
// Fixed-width Shift-JIS byte fields and the remapping of double-byte codes that standard
// Shift-JIS leaves empty onto the vendor row 13.

#include <array>
#include <span>
#include <string_view>

#include "platform/rtl/Types.h"

// The full-width space in code page 932.
inline constexpr std::string_view FullWidthSpaceAnsi = "\x81\x40";

// Parallel tables of double-byte codes; DbcsMapFrom ends with a zero entry.
extern const std::array<Word, 35> DbcsMapFrom;
extern const std::array<Word, 34> DbcsMapTo;

// Fills every byte of field from s, never splitting a double-byte character, then with the
// fill: fillKind 0 blanks, 1 zero bytes, otherwise full-width spaces (a blank in a last odd
// byte). True when all of s fitted.
bool PadFixedField(const AnsiString& s, std::span<Byte> field, Integer fillKind);
// Each double-byte character whose code stands in DbcsMapFrom replaced by its DbcsMapTo code.
AnsiString MapDoubleByteChars(const AnsiString& s);

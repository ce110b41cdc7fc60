#pragma once
// The platform's basic types: 16-bit Unicode text, ANSI bytes and fixed-size integers.

#include <cstdint>
#include <string>
#include <string_view>

// The platform's Unicode string; positions in its routines are 1-based, lengths count 16-bit units.
using String = std::u16string;
// Bytes in the system code page (code page 932); never UTF-8.
using AnsiString = std::string;

using Byte = std::uint8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;

// The halves of a character beyond the BMP.
inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-8 meets UTF-16 only at the edges: file names, the database wire, diagnostics.
String Utf8ToString(std::string_view text);
std::string StringToUtf8(const String& text);

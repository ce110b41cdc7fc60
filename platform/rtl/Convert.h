#pragma once
// The platform's conversions between numbers and text. Texts use "." as the decimal separator
// and "," as the thousands separator, as the Japanese locale has them. A malformed text raises
// EConvertError.

#include "platform/rtl/Currency.h"
#include "platform/rtl/Types.h"

String IntToStr(Integer value);
String IntToStr(Int64 value);
String UIntToStr(Cardinal value);
String UIntToStr(UInt64 value);
// The most characters a width, precision or digit count of Format and IntToHex may ask for;
// more raises EConvertError rather than taking memory without bound.
constexpr Integer MaxFormatLength = 1 << 20;

// Upper-case hexadecimal of the value's two's complement (32 or 64 bits), at least digits long
// (digits up to MaxFormatLength).
String IntToHex(Integer value, Integer digits);
String IntToHex(Int64 value, Integer digits);

// Integer texts: leading characters up to U+0020 are skipped, trailing ones are not allowed;
// an optional sign; decimal digits, or hexadecimal after "$", "0x", "0X", "x" or "X".
// Hexadecimal takes the full unsigned width and reinterprets it ("$FFFFFFFF" is -1).
// A text out of range is malformed. Errors read "'text' は整数値ではありません".
Integer StrToInt(const String& s);
Integer StrToIntDef(const String& s, Integer defaultValue);
bool TryStrToInt(const String& s, Integer& value);
Int64 StrToInt64(const String& s);
Int64 StrToInt64Def(const String& s, Int64 defaultValue);
bool TryStrToInt64(const String& s, Int64& value);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The platform's float-to-text engine. Decimal digits are taken to 18 significant digits first
// and then rounded half away from zero to what the format asks for.
// ffGeneral: precision significant digits, trailing zeros dropped, exponent form ("1.5E20",
//   "1E-5") when the decimal exponent exceeds precision or the value is below 0.0001; digits is
//   the least number of exponent digits.
// ffExponent: "d.dddE+ddd" with precision digits in all and at least digits exponent digits.
// ffFixed / ffNumber: digits decimals (ffNumber with thousands separators); exponent form as
//   ffGeneral when the value has more than precision integer digits.
// ffCurrency: as ffNumber, with the currency symbol in front (CurrencyString).
// NaN and infinities give "NAN", "INF" and "-INF".
String FloatToStrF(long double value, TFloatFormat format, Integer precision, Integer digits);
// The same for an amount, converted exactly.
String CurrToStrF(Currency value, TFloatFormat format, Integer digits);

// The Japanese locale's currency symbol (U+00A5, as Windows gives it), placed before the amount
// without a blank; amounts show no decimals by default.
inline constexpr char16_t CurrencyString[] = u"\u00A5";
inline constexpr Integer CurrencyDecimals = 0;

// General form with 15 significant digits.
String FloatToStr(long double value);
// Float texts: blanks (characters up to U+0020) around, an optional sign, digits with an
// optional "." part, an optional exponent ("E" or "e", optional sign, digits). Errors read
// "'text' は浮動小数点数値ではありません".
long double StrToFloat(const String& s);
long double StrToFloatDef(const String& s, long double defaultValue);
bool TryStrToFloat(const String& s, long double& value);
bool TryStrToFloat(const String& s, double& value);

// General form with up to four decimals ("1.5", "3").
String CurrToStr(Currency value);
// A float text converted exactly to ten-thousandths, ties to even; out of range is malformed.
Currency StrToCurr(const String& s);
bool TryStrToCurr(const String& s, Currency& value);

// "-1" / "0", or "True" / "False" with useBoolStrs.
String BoolToStr(bool value, bool useBoolStrs = false);

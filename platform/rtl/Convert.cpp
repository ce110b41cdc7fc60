/*
 * Converts integers, floats and currency amounts to text and back. Output goes through DecimalRec:
 * ToDecimal takes a value apart into sign, digits and exponent, RoundDigits shortens it, and the
 * text helpers lay it out, so floats and amounts share one formatter. Input goes through
 * ParseNumber, whose digit string ToFloat or ToCurrency then evaluates; integers have their own
 * parser. The Try functions report failure as false, and the raising and defaulting variants are
 * built on them.
 */
#include "platform/rtl/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/rtl/Exception.h"

namespace {

bool IsBlank(char16_t c) { return c <= u' '; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

String AsciiToString(const std::string& text) { return String(text.begin(), text.end()); }

[[noreturn]] void RaiseInvalidInteger(const String& s) {
  throw EConvertError(u"'" + s + u"' は整数値ではありません");
}

[[noreturn]] void RaiseInvalidFloat(const String& s) {
  throw EConvertError(u"'" + s + u"' は浮動小数点数値ではありません");
}

// ---- integers ----------------------------------------------------------------------------

Integer HexDigit(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Skips a hexadecimal prefix at i; whether there was one.
bool SkipHexPrefix(const String& s, std::size_t& i) {
  if (i >= s.size()) return false;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    ++i;
    return true;
  }
  if (s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    i += 2;
    return true;
  }
  return false;
}

// The platform's integer syntax for a width of 32 or 64 bits. Hexadecimal fills the unsigned
// width; decimal must fit the signed range.
bool ParseInteger(const String& s, int bits, Int64& value) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  // The sign comes before the hexadecimal prefix, so "-$10" is -16.
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  const bool hex = SkipHexPrefix(s, i);
  // Nothing may follow but digits, and at least one is needed: an empty text, a lone sign and a
  // bare "$" or "0x" all end here.
  if (i >= s.size()) return false;
  const UInt64 unsignedMax = bits == 64 ? std::numeric_limits<UInt64>::max() : 0xFFFFFFFFu;
  // A minus sign allows one more: for 32 bits the limit is 2147483647, or 2147483648 when
  // negative.
  const UInt64 signedLimit = (UInt64{1} << (bits - 1)) - (negative ? 0 : 1);
  const UInt64 base = hex ? 16 : 10;
  const UInt64 limit = hex ? unsignedMax : signedLimit;
  UInt64 magnitude = 0;
  for (; i < s.size(); ++i) {
    const Integer d = hex ? HexDigit(s[i]) : (IsDigit(s[i]) ? s[i] - u'0' : -1);
    if (d < 0) return false;
    // Tested before multiplying, so magnitude cannot wrap. With limit 2147483647 and magnitude
    // 214748364, a next digit 7 gives (limit - 7) / 10 = 214748364 and passes; 8 gives 214748363
    // and fails.
    if (magnitude > (limit - d) / base) return false;
    magnitude = magnitude * base + d;
  }
  // Sign-extends the 32-bit pattern before the sign is applied: "$FFFFFFFF" becomes -1, and
  // "-$FFFFFFFF" therefore 1.
  if (bits == 32 && hex) magnitude = static_cast<UInt64>(static_cast<Int64>(static_cast<Integer>(magnitude)));
  value = static_cast<Int64>(negative ? UInt64{0} - magnitude : magnitude);
  // Needed for "-$80000000": the sign-extended pattern negates to +2147483648, which is brought
  // back into 32 bits as -2147483648.
  if (bits == 32) value = static_cast<Integer>(value);
  return true;
}

String HexText(UInt64 value, Integer digits) {
  if (digits > MaxFormatLength) throw EConvertError(u"桁数 " + IntToStr(digits) + u" が大きすぎます");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // The body runs at least once, so zero gives "0" rather than an empty text.
  do {
    text.insert(text.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<Integer>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
  return AsciiToString(text);
}

// ---- decimal texts of numbers -----------------------------------------------------------

// A decimal number 0.d1d2d3... × 10^exponent; digits has no leading or trailing zeros and is
// empty for zero.
struct DecimalRec {
  bool negative = false;
  std::string digits;
  Integer exponent = 0;
};

void StripTrailingZeros(DecimalRec& rec) {
  while (!rec.digits.empty() && rec.digits.back() == '0') rec.digits.pop_back();
  if (rec.digits.empty()) rec.exponent = 0;
}

// The extended value to 18 significant digits, as the platform's conversion takes them.
DecimalRec ToDecimal(long double value) {
  DecimalRec rec;
  rec.negative = std::signbit(value);
  if (value == 0) {
    // Negative zero loses its sign here, so it prints as plain zero.
    rec.negative = false;
    return rec;
  }
  char buffer[64];
  // One digit before the point and 17 after it make the 18 significant digits.
  std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));
  // "d.ddddddddddddddddde+XX"
  const std::string text(buffer);
  const std::size_t e = text.find('e');
  rec.digits = text.substr(0, 1) + text.substr(2, e - 2);
  // The record puts the point before the first digit, printf after it, hence one more: 1234.5
  // prints as 1.2345...e+03 and becomes digits "12345" with exponent 4.
  rec.exponent = std::atoi(text.c_str() + e + 1) + 1;
  StripTrailingZeros(rec);
  return rec;
}

DecimalRec ToDecimal(Currency value) {
  DecimalRec rec;
  rec.negative = value.Raw < 0;
  // Negated as unsigned, because the lowest Int64 has no positive counterpart.
  const UInt64 magnitude = rec.negative ? UInt64{0} - static_cast<UInt64>(value.Raw) : value.Raw;
  if (magnitude == 0) {
    rec.negative = false;
    return rec;
  }
  rec.digits = std::to_string(magnitude);
  // Raw counts ten-thousandths, so four digits lie after the point: 1.5 is raw 15000, five digits,
  // exponent 1. Raw 5 gives exponent -3, that is 0.0005.
  rec.exponent = static_cast<Integer>(rec.digits.size()) - 4;
  StripTrailingZeros(rec);
  return rec;
}

// Keeps the first count digits, rounding half away from zero.
void RoundDigits(DecimalRec& rec, Integer count) {
  if (count >= static_cast<Integer>(rec.digits.size())) return;
  // A negative count means the first digit lies at least one place below the one rounded to, so
  // the value is less than a tenth of that unit and becomes zero.
  if (count < 0) {
    rec = DecimalRec();
    return;
  }
  const bool up = rec.digits[count] >= '5';
  rec.digits.resize(count);
  if (up) {
    Integer i = count - 1;
    while (i >= 0 && rec.digits[i] == '9') rec.digits[i--] = '0';
    // When all kept digits were nines, or none were kept, the carry becomes a new leading digit.
    // 9.99 to two digits turns "99" into "00", then "100" with exponent 2, which is 10; 0.7 to no
    // digits becomes 1.
    if (i >= 0) {
      ++rec.digits[i];
    } else {
      rec.digits.insert(rec.digits.begin(), '1');
      ++rec.exponent;
    }
  }
  const bool negative = rec.negative;
  StripTrailingZeros(rec);
  // A value rounded to zero drops its sign, so -0.001 with two decimals gives "0.00", not "-0.00".
  rec.negative = negative && !rec.digits.empty();
}

// Positions outside the stored digits read as zero, on both sides. This supplies the trailing
// zeros that were stripped and the zeros between the point and the first digit.
char DigitAt(const DecimalRec& rec, Integer i) {
  return i >= 0 && i < static_cast<Integer>(rec.digits.size()) ? rec.digits[i] : '0';
}

std::string ExponentText(Integer exponent, Integer minDigits, bool plusSign) {
  std::string text = exponent < 0 ? "-" : (plusSign ? "+" : "");
  std::string number = std::to_string(std::abs(exponent));
  if (static_cast<Integer>(number.size()) < minDigits) number.insert(0, minDigits - number.size(), '0');
  return "E" + text + number;
}

std::string SignText(const DecimalRec& rec) { return rec.negative ? "-" : ""; }

// Scientific form of a rounded record: the first digit, "." and the others (all of width when
// width is above 0, else without trailing zeros), then the exponent.
std::string ScientificText(const DecimalRec& rec, Integer width, Integer expDigits, bool plusSign) {
  const Integer shown = width > 0 ? width : std::max<Integer>(1, rec.digits.size());
  std::string text = SignText(rec) + DigitAt(rec, 0);
  if (shown > 1) {
    text += '.';
    for (Integer i = 1; i < shown; ++i) text += DigitAt(rec, i);
  }
  // The exponent drops by one because the point moves behind the first digit; zero is shown with
  // exponent 0.
  const Integer exponent = rec.digits.empty() ? 0 : rec.exponent - 1;
  return text + ExponentText(exponent, expDigits, plusSign);
}

std::string GroupThousands(const std::string& integerPart) {
  std::string out;
  const std::size_t n = integerPart.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in where the number of digits still to come is a multiple of three: "1234567"
    // gets one before the 2 and one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += integerPart[i];
  }
  return out;
}

// Digits before the point (at least "0") and exactly decimals digits after it.
std::string FixedText(const DecimalRec& rec, Integer decimals, bool thousands) {
  std::string integerPart;
  // Runs zero times for values below 1. For 0.05, digits "5" and exponent -1, the integer part
  // becomes "0" and the decimals read positions -1 and 0, giving "0.05". The sign is left to the
  // caller.
  for (Integer i = 0; i < rec.exponent; ++i) integerPart += DigitAt(rec, i);
  if (integerPart.empty()) integerPart = "0";
  std::string text = thousands ? GroupThousands(integerPart) : integerPart;
  if (decimals > 0) {
    text += '.';
    for (Integer i = 0; i < decimals; ++i) text += DigitAt(rec, rec.exponent + i);
  }
  return text;
}

std::string GeneralText(DecimalRec rec, Integer precision, Integer expDigits) {
  RoundDigits(rec, precision);
  if (rec.digits.empty()) return "0";
  // Judged after rounding, which can raise the exponent: at precision 15, sixteen nines with
  // exponent 15 round to "1" with exponent 16 and print as "1E15". At the lower end exponent -3
  // still gives "0.0001", while -4 gives "1E-5".
  if (rec.exponent > precision || rec.exponent < -3) return ScientificText(rec, 0, expDigits, false);
  const Integer decimals = std::max<Integer>(0, static_cast<Integer>(rec.digits.size()) - rec.exponent);
  return SignText(rec) + FixedText(rec, decimals, false);
}

String FormatDecimal(DecimalRec rec, TFloatFormat format, Integer precision, Integer digits) {
  switch (format) {
    case TFloatFormat::ffGeneral:
      return AsciiToString(GeneralText(rec, precision, digits));
    case TFloatFormat::ffExponent:
      RoundDigits(rec, precision);
      return AsciiToString(ScientificText(rec, precision, digits, true));
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency:
      break;
  }
  const Integer decimals = std::clamp<Integer>(digits, 0, 18);
  // The digits to keep are those before the point plus the decimals, capped by precision: 1234.567
  // with two decimals keeps 4 + 2 digits and becomes 1234.57.
  RoundDigits(rec, std::min(precision, rec.exponent + decimals));
  // Checked after rounding as well, since a carry can add an integer digit: 99.9 with precision 2
  // and no decimals becomes 100 and prints as "1E2".
  if (rec.exponent > precision) return AsciiToString(GeneralText(rec, precision, 0));
  const String number = AsciiToString(FixedText(rec, decimals, format != TFloatFormat::ffFixed));
  const String sign = rec.negative ? u"-" : u"";
  // The sign stands before the currency symbol, not between symbol and number.
  if (format == TFloatFormat::ffCurrency) return sign + CurrencyString + number;
  return sign + number;
}

String SpecialText(long double value) {
  if (std::isnan(value)) return u"NAN";
  return value < 0 ? u"-INF" : u"INF";
}

// ---- float texts ---------------------------------------------------------------------------

// A parsed float text: the value is digits × 10^exponent; digits has no leading zeros.
struct ParsedNumber {
  bool negative = false;
  std::string digits;
  Int64 exponent = 0;
};

bool ParseDigits(const String& s, std::size_t& i, std::string& digits) {
  const std::size_t start = i;
  for (; i < s.size() && IsDigit(s[i]); ++i) digits += static_cast<char>(s[i]);
  return i > start;
}

bool ParseExponent(const String& s, std::size_t& i, Int64& exponent) {
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  const std::size_t start = i;
  Int64 value = 0;
  // Saturates far beyond every representable value.
  for (; i < s.size() && IsDigit(s[i]); ++i) value = std::min<Int64>(value * 10 + (s[i] - u'0'), 1000000);
  exponent = negative ? -value : value;
  return i > start;
}

bool ParseNumber(const String& s, ParsedNumber& number) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) number.negative = s[i++] == u'-';
  bool any = ParseDigits(s, i, number.digits);
  if (i < s.size() && s[i] == u'.') {
    std::string fraction;
    // ParseDigits is called first so that the fraction is consumed whether or not integer digits
    // came before it. Digits on one side of the point are enough: "1." and ".5" are accepted, "."
    // is not.
    any = ParseDigits(s, ++i, fraction) || any;
    number.digits += fraction;
    // The point is dropped and its place kept in the exponent: "12.50" becomes digits "1250" with
    // exponent -2.
    number.exponent = -static_cast<Int64>(fraction.size());
  }
  if (!any) return false;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    Int64 exponent = 0;
    if (!ParseExponent(s, ++i, exponent)) return false;
    number.exponent += exponent;
  }
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i != s.size()) return false;
  const std::size_t first = number.digits.find_first_not_of('0');
  // ToCurrency takes the size of the number from the digit count, so leading zeros must go; a zero
  // of any spelling ends up with no digits.
  number.digits.erase(0, first == std::string::npos ? number.digits.size() : first);
  return true;
}

bool ToFloat(const ParsedNumber& number, long double& value) {
  // Digits and exponent only: no decimal point, so no locale enters the conversion.
  const std::string text = (number.digits.empty() ? "0" : number.digits) + "e" + std::to_string(number.exponent);
  const long double magnitude = std::strtold(text.c_str(), nullptr);
  // Overflow counts as malformed; a value too small to represent is accepted as whatever strtold
  // returns for it.
  if (std::isinf(magnitude)) return false;
  value = number.negative ? -magnitude : magnitude;
  return true;
}

// Whether the digits dropped below the raw unit round the kept part up, ties to even.
bool RoundsUp(const std::string& dropped, bool keptIsOdd) {
  // Only an exact half, a 5 followed by nothing but zeros, reaches the test of the kept part: raw
  // 1.5 goes to 2 and raw 0.5 to 0.
  if (dropped.empty() || dropped[0] < '5') return false;
  if (dropped[0] > '5') return true;
  return dropped.find_first_not_of('0', 1) != std::string::npos || keptIsOdd;
}

bool ToCurrency(const ParsedNumber& number, Currency& value) {
  if (number.digits.empty()) {
    value = Currency();
    return true;
  }
  const Int64 scale = number.exponent + 4;
  // The number of leading digits that form the raw amount. "1.23456" has six digits and exponent
  // -5, so scale is -1 and keep is 5: 12345 is kept, the dropped "6" rounds it to 12346, and the
  // amount is 1.2346.
  const Int64 keep = static_cast<Int64>(number.digits.size()) + scale;
  // An Int64 has at most 19 digits and the first digit here is not zero, so 20 digits cannot fit.
  // The check also bounds the loop below for huge exponents.
  if (keep > 19) return false;
  unsigned __int128 magnitude = 0;
  for (Int64 i = 0; i < keep; ++i) {
    const char d = i < static_cast<Int64>(number.digits.size()) ? number.digits[i] : '0';
    magnitude = magnitude * 10 + (d - '0');
  }
  // A negative keep means less than a tenth of a raw unit, which rounds to zero; the test also
  // keeps a negative position away from substr.
  if (scale < 0 && keep >= 0 && RoundsUp(number.digits.substr(keep), magnitude % 2 == 1)) ++magnitude;
  // As with integers, the negative side reaches one raw unit further.
  const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<Int64>::max()) + (number.negative ? 1 : 0);
  if (magnitude > limit) return false;
  const auto raw = static_cast<UInt64>(magnitude);
  value = Currency::FromRaw(static_cast<Int64>(number.negative ? UInt64{0} - raw : raw));
  return true;
}

}  // namespace

String IntToStr(Integer value) { return AsciiToString(std::to_string(value)); }
String IntToStr(Int64 value) { return AsciiToString(std::to_string(value)); }
String UIntToStr(Cardinal value) { return AsciiToString(std::to_string(value)); }
String UIntToStr(UInt64 value) { return AsciiToString(std::to_string(value)); }

// Goes through the unsigned type of the same width first; widening -1 directly would give sixteen
// F digits instead of eight.
String IntToHex(Integer value, Integer digits) { return HexText(static_cast<Cardinal>(value), digits); }
String IntToHex(Int64 value, Integer digits) { return HexText(static_cast<UInt64>(value), digits); }

Integer StrToInt(const String& s) {
  Integer value = 0;
  if (!TryStrToInt(s, value)) RaiseInvalidInteger(s);
  return value;
}

Integer StrToIntDef(const String& s, Integer defaultValue) {
  Integer value = 0;
  return TryStrToInt(s, value) ? value : defaultValue;
}

// On failure value is left as the caller had it.
bool TryStrToInt(const String& s, Integer& value) {
  Int64 parsed = 0;
  if (!ParseInteger(s, 32, parsed)) return false;
  value = static_cast<Integer>(parsed);
  return true;
}

Int64 StrToInt64(const String& s) {
  Int64 value = 0;
  if (!TryStrToInt64(s, value)) RaiseInvalidInteger(s);
  return value;
}

Int64 StrToInt64Def(const String& s, Int64 defaultValue) {
  Int64 value = 0;
  return TryStrToInt64(s, value) ? value : defaultValue;
}

bool TryStrToInt64(const String& s, Int64& value) { return ParseInteger(s, 64, value); }

String FloatToStrF(long double value, TFloatFormat format, Integer precision, Integer digits) {
  // Has to come before ToDecimal, which expects printf's digits-and-exponent form and finds no
  // such text for NaN or infinity.
  if (!std::isfinite(value)) return SpecialText(value);
  return FormatDecimal(ToDecimal(value), format, std::clamp<Integer>(precision, 1, 18), digits);
}

String CurrToStrF(Currency value, TFloatFormat format, Integer digits) {
  // Nineteen digits hold every amount, so the exact digits are never cut.
  return FormatDecimal(ToDecimal(value), format, 19, digits);
}

String FloatToStr(long double value) { return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0); }

long double StrToFloat(const String& s) {
  long double value = 0;
  if (!TryStrToFloat(s, value)) RaiseInvalidFloat(s);
  return value;
}

long double StrToFloatDef(const String& s, long double defaultValue) {
  long double value = 0;
  return TryStrToFloat(s, value) ? value : defaultValue;
}

bool TryStrToFloat(const String& s, long double& value) {
  ParsedNumber number;
  return ParseNumber(s, number) && ToFloat(number, value);
}

bool TryStrToFloat(const String& s, double& value) {
  long double extended = 0;
  if (!TryStrToFloat(s, extended)) return false;
  // Compared before narrowing, so a text that fits the extended type but exceeds the range of
  // double is refused instead of being stored as infinity.
  if (std::fabs(extended) > std::numeric_limits<double>::max()) return false;
  value = static_cast<double>(extended);
  return true;
}

// No amount reaches the exponent form: the smallest, 0.0001, has exponent -3, and the largest have
// 15 integer digits against a precision of 19.
String CurrToStr(Currency value) { return CurrToStrF(value, TFloatFormat::ffGeneral, 0); }

Currency StrToCurr(const String& s) {
  Currency value;
  if (!TryStrToCurr(s, value)) RaiseInvalidFloat(s);
  return value;
}

// Works on the parsed digits without passing through a floating-point value, so no binary rounding
// enters the amount.
bool TryStrToCurr(const String& s, Currency& value) {
  ParsedNumber number;
  return ParseNumber(s, number) && ToCurrency(number, value);
}

String BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? u"True" : u"False";
  return value ? u"-1" : u"0";
}

/*
 * Converts a field value, a variant of NULL and seven kinds, to the type a caller asks for. Each
 * ValueAs function visits the kind held and has one branch for each. NULL raises nothing but gives
 * the target's zero, False or empty text, so a caller who must tell it apart has to test for NULL
 * first. Pairs without a sensible meaning, such as bytes to a number, end in CannotConvert, which
 * raises EConvertError.
 */
#include "platform/db/FieldValue.h"

#include <cmath>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"

namespace {

// Joins lambdas into one visitor. An exact match wins, so a bool reaches its own lambda and not
// the integer one. A new kind of value needs a lambda in each visitor, or it may fail to compile
// or slip into an arithmetic one.
template <class... Ts>
struct TOverloaded : Ts... {
  using Ts::operator()...;
};
// Spelled out for compilers without the implicit guides of aggregates (clang 14).
template <class... Ts>
TOverloaded(Ts...) -> TOverloaded<Ts...>;

const char* KindName(const TFieldValue& value) {
  // The order must follow the variant's alternatives, since index() picks the name.
  static const char* const names[] = {"NULL",     "Boolean",   "integer", "float",
                                      "currency", "date-time", "text",    "bytes"};
  return names[value.index()];
}

// Being noreturn, it lets the branches that must give a value end in this call.
[[noreturn]] void CannotConvert(const TFieldValue& value, const char* target) {
  throw EConvertError(Utf8ToString(std::string("The ") + KindName(value) +
                                   " value cannot be converted to " + target));
}

// Round to nearest, ties to even, as the platform's Round does.
Int64 RoundFloat(const TFieldValue& value, long double number) {
  // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2, 3.5 gives
  // 4.
  const long double rounded = std::nearbyint(number);
  // Checked before the cast, which is undefined for a number out of range. The lower bound, -2^63,
  // fits and is let through; 2^63 does not fit and is refused, as are NaN and the infinities.
  if (!std::isfinite(rounded) || rounded < -9223372036854775808.0L ||
      rounded >= 9223372036854775808.0L) {
    CannotConvert(value, "a 64-bit integer");
  }
  return static_cast<Int64>(rounded);
}

// Rounds half to even in integers, with no detour through a float. For 3.5 whole is 3 and twice
// equals Scale; 3 is odd, so it becomes 4, while 2.5 stays 2. Division cuts toward zero and rest
// keeps the sign, so -3.5 goes from -3 to -4.
Int64 RoundCurrency(Currency amount) {
  Int64 whole = amount.Raw / Currency::Scale;
  const Int64 rest = amount.Raw % Currency::Scale;
  const Int64 twice = 2 * (rest < 0 ? -rest : rest);
  if (twice > Currency::Scale || (twice == Currency::Scale && whole % 2 != 0)) {
    whole += rest < 0 ? -1 : 1;
  }
  return whole;
}

// Each byte becomes the character of the same code, with no decoding: 0xE9 gives U+00E9, and zero
// bytes are kept.
String BytesAsString(const TBytesValue& bytes) {
  String text;
  text.reserve(bytes.Bytes.size());
  for (unsigned char b : bytes.Bytes) text += static_cast<char16_t>(b);
  return text;
}

// The first character alone decides: "yes" and "10" are true, "0.5" is false, "-1" raises. The
// value is passed along just for the message.
bool TextAsBoolean(const TFieldValue& value, const String& text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case u'T':
    case u't':
    case u'Y':
    case u'y':
    case u'1':
      return true;
    case u'F':
    case u'f':
    case u'N':
    case u'n':
    case u'0':
      return false;
    default:
      CannotConvert(value, "a Boolean");
  }
}

}  // namespace

// NULL and an empty text both come out empty. A date-time is written with its time here;
// TField::AsString is what shortens it by field type.
String ValueAsString(const TFieldValue& value) {
  return std::visit(TOverloaded{
                        [](std::monostate) { return String(); },
                        [](bool b) { return String(b ? u"True" : u"False"); },
                        [](Int64 i) { return IntToStr(i); },
                        [](double d) { return FloatToStr(d); },
                        [](Currency c) { return CurrToStr(c); },
                        [](const TDateTimeValue& d) { return DateTimeToStr(d.Value); },
                        [](const String& s) { return s; },
                        [](const TBytesValue& b) { return BytesAsString(b); },
                    },
                    value);
}

// A date-time is refused here though ValueAsFloat takes it, so a date cannot turn into a rounded
// day number unnoticed.
Int64 ValueAsLargeInt(const TFieldValue& value) {
  return std::visit(TOverloaded{
                        [](std::monostate) -> Int64 { return 0; },
                        [](bool b) -> Int64 { return b ? 1 : 0; },
                        [](Int64 i) { return i; },
                        [&](double d) { return RoundFloat(value, d); },
                        [](Currency c) { return RoundCurrency(c); },
                        [&](const TDateTimeValue&) -> Int64 { CannotConvert(value, "an integer"); },
                        [](const String& s) { return StrToInt64(s); },
                        [&](const TBytesValue&) -> Int64 { CannotConvert(value, "an integer"); },
                    },
                    value);
}

// Goes through the 64-bit conversion so that a value too large raises instead of being cut:
// 3000000000 fits Int64 but not Integer.
Integer ValueAsInteger(const TFieldValue& value) {
  const Int64 wide = ValueAsLargeInt(value);
  if (wide < INT32_MIN || wide > INT32_MAX) CannotConvert(value, "a 32-bit integer");
  return static_cast<Integer>(wide);
}

// A date-time gives its day number with the time as fraction, so noon adds 0.5.
long double ValueAsFloat(const TFieldValue& value) {
  return std::visit(TOverloaded{
                        [](std::monostate) -> long double { return 0; },
                        [](bool b) -> long double { return b ? 1 : 0; },
                        [](Int64 i) -> long double { return static_cast<long double>(i); },
                        [](double d) -> long double { return d; },
                        [](Currency c) { return c.ToLongDouble(); },
                        [](const TDateTimeValue& d) -> long double { return d.Value; },
                        [](const String& s) { return StrToFloat(s); },
                        [&](const TBytesValue&) -> long double { CannotConvert(value, "a float"); },
                    },
                    value);
}

Currency ValueAsCurrency(const TFieldValue& value) {
  return std::visit(
      TOverloaded{
          [](std::monostate) { return Currency(); },
          [](bool b) { return Currency::FromInteger(b ? 1 : 0); },
          [&](Int64 i) {
            Int64 raw;
            // Scaling can exceed 64 bits for large integers. The builtin reports that, where a
            // plain signed product would be undefined; raw is used just when the product fits.
            if (__builtin_mul_overflow(i, Currency::Scale, &raw))
              CannotConvert(value, "a currency");
            return Currency::FromRaw(raw);
          },
          [](double d) { return Currency::FromFloat(d); },
          [](Currency c) { return c; },
          [&](const TDateTimeValue&) -> Currency { CannotConvert(value, "a currency"); },
          [](const String& s) { return StrToCurr(s); },
          [&](const TBytesValue&) -> Currency { CannotConvert(value, "a currency"); },
      },
      value);
}

// Integers and floats count as day numbers, while a Boolean or a currency raises. NULL gives 0,
// which is itself a valid date-time.
TDateTime ValueAsDateTime(const TFieldValue& value) {
  return std::visit(
      TOverloaded{
          [](std::monostate) -> TDateTime { return 0; },
          [&](bool) -> TDateTime { CannotConvert(value, "a date-time"); },
          [](Int64 i) { return static_cast<TDateTime>(i); },
          [](double d) { return d; },
          [&](Currency) -> TDateTime { CannotConvert(value, "a date-time"); },
          [](const TDateTimeValue& d) { return d.Value; },
          [](const String& s) { return StrToDateTime(s); },
          [&](const TBytesValue&) -> TDateTime { CannotConvert(value, "a date-time"); },
      },
      value);
}

// A number is true when it is not zero, with no rounding first: 0.4 is true here although
// ValueAsLargeInt makes it 0.
bool ValueAsBoolean(const TFieldValue& value) {
  return std::visit(TOverloaded{
                        [](std::monostate) { return false; },
                        [](bool b) { return b; },
                        [](Int64 i) { return i != 0; },
                        [](double d) { return d != 0; },
                        [](Currency c) { return c.Raw != 0; },
                        [&](const TDateTimeValue&) -> bool { CannotConvert(value, "a Boolean"); },
                        [&](const String& s) { return TextAsBoolean(value, s); },
                        [&](const TBytesValue&) -> bool { CannotConvert(value, "a Boolean"); },
                    },
                    value);
}

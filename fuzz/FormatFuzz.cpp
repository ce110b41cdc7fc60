// Format with fuzzed format texts over arguments of every kind, and the conversions between
// numbers and text: a Try form agrees with its raising form, and a number written as text
// reads back as the same number. Widths and digit counts stay small: a huge one is a separate
// question of limits.

#include <cstring>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

// A format text whose widths and precisions keep to three digits.
bool SmallWidths(const String& fmt) {
  int run = 0;
  for (const char16_t ch : fmt) {
    run = (ch >= u'0' && ch <= u'9') ? run + 1 : 0;
    if (run > 3) return false;
  }
  return true;
}

// Whether the raising form failed exactly when the Try form did, and else gave its value.
template <class Value, class Raising>
bool Agree(Raising&& raising, bool tried, const Value& triedValue) {
  try {
    const Value value = raising();
    return tried && (value == triedValue || (value != value && triedValue != triedValue));
  } catch (const EConvertError&) {
    return !tried;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const Integer small = data.ConsumeIntegralInRange<Integer>(-999, 999);
  const Int64 wide = data.ConsumeIntegral<Int64>();
  long double extended = 0;
  const std::string raw = data.ConsumeBytesAsString(sizeof extended);
  std::memcpy(&extended, raw.data(), raw.size());
  const String word = FuzzText(data, 16);
  const String fmt = FuzzText(data, 64);
  const String number = FuzzText(data, 32);
  const auto format = static_cast<TFloatFormat>(data.ConsumeIntegralInRange(0, 4));
  const Integer precision = data.ConsumeIntegralInRange<Integer>(0, 40);
  const Integer digits = data.ConsumeIntegralInRange<Integer>(0, 40);

  if (SmallWidths(fmt)) Ignoring<EConvertError>([&] { Format(fmt, {small, wide, extended, word, small, wide, word, extended}); });
  FloatToStrF(extended, format, precision, digits);
  IntToHex(wide, digits);
  IntToHex(small, digits);

  Integer asInteger = 0;
  const bool isInteger = TryStrToInt(number, asInteger);
  if (!Agree<Integer>([&] { return StrToInt(number); }, isInteger, asInteger)) {
    InvariantFailed("StrToInt and TryStrToInt disagree");
  }
  if (StrToInt(IntToStr(small)) != small) InvariantFailed("an integer does not read back");
  Int64 asInt64 = 0;
  const bool isInt64 = TryStrToInt64(number, asInt64);
  if (!Agree<Int64>([&] { return StrToInt64(number); }, isInt64, asInt64)) {
    InvariantFailed("StrToInt64 and TryStrToInt64 disagree");
  }
  if (StrToInt64(IntToStr(wide)) != wide) InvariantFailed("a 64-bit integer does not read back");
  long double asFloat = 0;
  const bool isFloat = TryStrToFloat(number, asFloat);
  if (!Agree<long double>([&] { return StrToFloat(number); }, isFloat, asFloat)) {
    InvariantFailed("StrToFloat and TryStrToFloat disagree");
  }
  Currency amount;
  if (TryStrToCurr(number, amount)) {
    if (StrToCurr(CurrToStr(amount)) != amount) InvariantFailed("an amount does not read back");
    CurrToStrF(amount, format, digits);
  }
  return 0;
}

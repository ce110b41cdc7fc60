/*
 * Expands a format string in a single pass from left to right. Run copies plain text,
 * ParseDirective turns each directive into a Directive without touching the arguments, and Convert
 * then resolves any stars, renders the argument by its type letter and pads the result. FPos
 * tracks the place in the text and FNext the next argument, so the order of these steps decides
 * which argument goes where. A mismatch ends in Fail, and the partial output is lost with the
 * exception.
 */
#include "platform/rtl/Format.h"

#include <cstdint>
#include <optional>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"

namespace {

using Kind = TVarRec::TVarKind;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// A number written in a directive, or "*" for one taken from the arguments.
struct Token {
  // Tells an absent number from a written 0, which matters for the index.
  bool present = false;
  bool star = false;
  Integer value = 0;
};

// One directive: "%" [index ":"] ["-"] [width] ["." precision] type.
struct Directive {
  Token index;
  bool leftAlign = false;
  Token width;
  bool hasPrecision = false;
  Token precision;
  char16_t type = 0;
};

class Formatter {
 public:
  Formatter(const String& fmt, std::span<const TVarRec> args) : FFmt(fmt), FArgs(args) {}

  String Run() {
    while (FPos < FFmt.size()) {
      const char16_t c = FFmt[FPos++];
      if (c != u'%') {
        FOut += c;
      } else if (FPos < FFmt.size() && FFmt[FPos] == u'%') {
        FOut += u'%';
        ++FPos;
      } else {
        FOut += Convert(ParseDirective());
      }
    }
    return FOut;
  }

 private:
  [[noreturn]] void Fail() const {
    throw EConvertError(u"書式 '" + FFmt + u"' が無効、または引数と互換性がありません");
  }

  // Returns a token with present false, and moves nothing, when neither a star nor a digit
  // follows.
  Token ParseToken() {
    Token token;
    if (FPos < FFmt.size() && FFmt[FPos] == u'*') {
      ++FPos;
      token.present = token.star = true;
      return token;
    }
    for (; FPos < FFmt.size() && IsDigit(FFmt[FPos]); ++FPos) {
      token.present = true;
      token.value = token.value * 10 + (FFmt[FPos] - u'0');
      // Tested at every digit, so a long run of digits fails at the first value over the limit
      // instead of growing on.
      if (token.value > MaxFormatLength) Fail();
    }
    return token;
  }

  Directive ParseDirective() {
    Directive d;
    // A leading number is the index or the width, and only a following colon tells which. In
    // "%1:-8.3d" the 1 becomes the index, then the minus, width 8 and precision 3 are read; in
    // "%8d" the 8 stays in first and becomes the width.
    Token first = ParseToken();
    if (first.present && FPos < FFmt.size() && FFmt[FPos] == u':') {
      ++FPos;
      d.index = first;
      first = Token();
    }
    if (!first.present) {
      if (FPos < FFmt.size() && FFmt[FPos] == u'-') {
        d.leftAlign = true;
        ++FPos;
      }
      first = ParseToken();
    }
    d.width = first;
    if (FPos < FFmt.size() && FFmt[FPos] == u'.') {
      ++FPos;
      d.hasPrecision = true;
      // A dot with no digits leaves the value at 0, so "%.f" asks for no decimals.
      d.precision = ParseToken();
    }
    if (FPos >= FFmt.size()) Fail();
    d.type = UpperAscii(FFmt[FPos++]);
    return d;
  }

  const TVarRec& NextArg() {
    if (FNext >= FArgs.size()) Fail();
    return FArgs[FNext++];
  }

  // A star takes its number from the argument list, which moves FNext; a negative one passes here
  // and is dealt with by Convert or Pad.
  Integer Resolve(const Token& token) {
    if (!token.star) return token.value;
    const TVarRec& arg = NextArg();
    if (arg.Kind() != Kind::vtInteger || arg.AsInteger() > MaxFormatLength) Fail();
    return arg.AsInteger();
  }

  String Convert(const Directive& d) {
    if (d.index.present) {
      const Integer index = Resolve(d.index);
      if (index < 0) Fail();
      // Moves the running position, so later directives continue from here: after "%1:d" a plain
      // "%d" takes argument 2, counting from 0. An index past the end fails in NextArg.
      FNext = static_cast<std::size_t>(index);
    }
    // Stars are resolved before the value is fetched, width first: "%*.*f" takes the width, the
    // precision and then the number.
    const Integer width = d.width.present ? Resolve(d.width) : 0;
    std::optional<Integer> precision;
    if (d.hasPrecision) {
      const Integer p = Resolve(d.precision);
      // A negative precision from a star counts as none given.
      if (p >= 0) precision = p;
    }
    const String text = ConvertArg(d.type, NextArg(), precision);
    return Pad(text, width, d.leftAlign);
  }

  static String Pad(const String& text, Integer width, bool leftAlign) {
    // Longer text is kept whole, and a zero or negative width also returns here, so the count of
    // blanks below cannot be negative.
    if (width <= static_cast<Integer>(text.size())) return text;
    const String blanks(width - text.size(), u' ');
    return leftAlign ? text + blanks : blanks + text;
  }

  String ConvertArg(char16_t type, const TVarRec& arg, std::optional<Integer> precision) {
    switch (type) {
      case u'D':
        return ZeroPad(SignedText(arg), precision);
      case u'U':
        return ZeroPad(UnsignedText(arg), precision);
      case u'X':
        return ZeroPad(HexText(arg), precision);
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M':
        return FloatText(type, arg, precision);
      case u'P':
        return PointerText(arg);
      case u'S':
        return precision ? StringText(arg).substr(0, *precision) : StringText(arg);
      default:
        Fail();
    }
  }

  // Leading zeros up to precision digits, after the sign.
  static String ZeroPad(const String& number, std::optional<Integer> precision) {
    // For "-7" with precision 3, sign is 1 and digits is 1, so two zeros go in at position 1,
    // giving "-007".
    const std::size_t sign = !number.empty() && number[0] == u'-' ? 1 : 0;
    const auto digits = static_cast<Integer>(number.size() - sign);
    if (!precision || *precision <= digits) return number;
    String out = number;
    out.insert(sign, *precision - digits, u'0');
    return out;
  }

  String SignedText(const TVarRec& arg) const {
    switch (arg.Kind()) {
      case Kind::vtInteger: return IntToStr(arg.AsInteger());
      case Kind::vtInt64: return IntToStr(arg.AsInt64());
      case Kind::vtUInt64: return UIntToStr(arg.AsUInt64());
      default: Fail();
    }
  }

  String UnsignedText(const TVarRec& arg) const {
    switch (arg.Kind()) {
      // Reinterprets at the argument's own width, so a 32-bit -1 prints as 4294967295 rather than
      // 18446744073709551615.
      case Kind::vtInteger: return UIntToStr(static_cast<Cardinal>(arg.AsInteger()));
      case Kind::vtInt64: return UIntToStr(static_cast<UInt64>(arg.AsInt64()));
      case Kind::vtUInt64: return UIntToStr(arg.AsUInt64());
      default: Fail();
    }
  }

  String HexText(const TVarRec& arg) const {
    switch (arg.Kind()) {
      case Kind::vtInteger: return IntToHex(arg.AsInteger(), 0);
      case Kind::vtInt64: return IntToHex(arg.AsInt64(), 0);
      case Kind::vtUInt64: return IntToHex(static_cast<Int64>(arg.AsUInt64()), 0);
      default: Fail();
    }
  }

  static Integer DefaultPrecision(char16_t type) {
    switch (type) {
      case u'E':
      case u'G': return 15;
      case u'M': return CurrencyDecimals;
      default: return 2;
    }
  }

  static TFloatFormat FloatFormat(char16_t type) {
    switch (type) {
      case u'E': return TFloatFormat::ffExponent;
      case u'F': return TFloatFormat::ffFixed;
      case u'G': return TFloatFormat::ffGeneral;
      case u'N': return TFloatFormat::ffNumber;
      default: return TFloatFormat::ffCurrency;
    }
  }

  String FloatText(char16_t type, const TVarRec& arg, std::optional<Integer> precision) const {
    const Integer prec = precision.value_or(DefaultPrecision(type));
    const TFloatFormat format = FloatFormat(type);
    // Significant digits for E and G, decimals for the others.
    const bool significant = type == u'E' || type == u'G';
    const Integer expDigits = type == u'E' ? 3 : 0;
    if (arg.Kind() == Kind::vtExtended) {
      const long double v = arg.AsExtended();
      return significant ? FloatToStrF(v, format, prec, expDigits) : FloatToStrF(v, format, 18, prec);
    }
    if (arg.Kind() != Kind::vtCurrency) Fail();
    const Currency c = arg.AsCurrency();
    // E and G go through long double; the other forms hand over the Currency itself, with no
    // floating-point step here.
    return significant ? FloatToStrF(c.ToLongDouble(), format, prec, expDigits) : CurrToStrF(c, format, prec);
  }

  String PointerText(const TVarRec& arg) const {
    if (arg.Kind() != Kind::vtPointer) Fail();
    const auto address = reinterpret_cast<std::uintptr_t>(arg.AsPointer());
    // Two digits a byte: 16 on a 64-bit platform.
    return IntToHex(static_cast<Int64>(address), sizeof(void*) * 2);
  }

  String StringText(const TVarRec& arg) const {
    switch (arg.Kind()) {
      case Kind::vtUnicodeString: return arg.AsUnicodeString();
      // Constructing a String from a null pointer is undefined, so null reads as empty text.
      case Kind::vtPWideChar: return arg.AsPWideChar() ? String(arg.AsPWideChar()) : String();
      case Kind::vtAnsiString: return AnsiToString(arg.AsAnsiString());
      case Kind::vtPChar: return arg.AsPChar() ? AnsiToString(AnsiString(arg.AsPChar())) : String();
      case Kind::vtWideChar: return String(1, arg.AsWideChar());
      case Kind::vtChar: return AnsiToString(AnsiString(1, arg.AsChar()));
      default: Fail();
    }
  }

  const String& FFmt;
  std::span<const TVarRec> FArgs;
  std::size_t FPos = 0;
  std::size_t FNext = 0;
  String FOut;
};

}  // namespace

String Format(const String& fmt, std::span<const TVarRec> args) { return Formatter(fmt, args).Run(); }

String Format(const String& fmt, std::initializer_list<TVarRec> args) {
  // The list's array outlives this call, so the span over it stays valid.
  return Format(fmt, std::span<const TVarRec>(args.begin(), args.size()));
}

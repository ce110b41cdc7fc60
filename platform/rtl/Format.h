#pragma once
// The platform's Format: "%" [index ":"] ["-"] [width] ["." precision] type, where index, width
// and precision may be "*" (taken from the next argument, an integer). Types (either case):
//   d u x  integers (x upper-case hexadecimal); precision = least digits, zero-padded
//   e f g n m  floats and amounts; default precision e 15, f 2, g 15, n 2, m CurrencyDecimals
//   p  pointer, upper-case hexadecimal of pointer width
//   s  text; precision = most characters
//   %%  a percent sign
// Width pads with blanks on the left, on the right after "-". An unknown type, too few arguments,
// an argument of the wrong kind or a width or precision beyond MaxFormatLength (Convert.h)
// raises EConvertError
// "書式 '<format>' が無効、または引数と互換性がありません".

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

// One argument of an open list of typed values. It refers to strings it was made from, so it is
// valid for the duration of the call it is passed to, like the platform's open arrays.
class TVarRec {
 public:
  enum class TVarKind {
    vtInteger,     // Integer: signed integers up to 32 bits
    vtInt64,       // Int64: 64-bit signed integers and unsigned ones up to 32 bits
    vtUInt64,      // UInt64: 64-bit unsigned integers
    vtExtended,    // long double: every floating type
    vtCurrency,    // Currency
    vtUnicodeString,  // const String*
    vtPWideChar,   // const char16_t*, zero-terminated
    vtAnsiString,  // const AnsiString*, code page 932
    vtPChar,       // const char*, zero-terminated code page 932
    vtWideChar,    // char16_t
    vtChar,        // char, one code-page-932 byte
    vtBoolean,     // bool (Format refuses it)
    vtPointer,     // const void*
    vtObject,      // TObject* (Format refuses it)
    vtClass,       // const TClass* (Format refuses it)
  };

  template <std::signed_integral T>
    requires(!std::same_as<T, char> && sizeof(T) <= 4)
  TVarRec(T v) : FKind(TVarKind::vtInteger), FInteger(v) {}
  template <std::signed_integral T>
    requires(!std::same_as<T, char> && sizeof(T) == 8)
  TVarRec(T v) : FKind(TVarKind::vtInt64), FInt64(v) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char16_t> && !std::same_as<T, char8_t> &&
             !std::same_as<T, char32_t> && !std::same_as<T, char> && sizeof(T) <= 4)
  TVarRec(T v) : FKind(TVarKind::vtInt64), FInt64(v) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, char> && sizeof(T) == 8)
  TVarRec(T v) : FKind(TVarKind::vtUInt64), FUInt64(v) {}
  template <std::floating_point T>
  TVarRec(T v) : FKind(TVarKind::vtExtended), FExtended(v) {}
  TVarRec(Currency v) : FKind(TVarKind::vtCurrency), FCurrency(v) {}
  TVarRec(const String& v) : FKind(TVarKind::vtUnicodeString), FString(&v) {}
  TVarRec(const char16_t* v) : FKind(TVarKind::vtPWideChar), FPWideChar(v) {}
  TVarRec(const AnsiString& v) : FKind(TVarKind::vtAnsiString), FAnsiString(&v) {}
  TVarRec(const char* v) : FKind(TVarKind::vtPChar), FPChar(v) {}
  TVarRec(char16_t v) : FKind(TVarKind::vtWideChar), FWideChar(v) {}
  TVarRec(char v) : FKind(TVarKind::vtChar), FChar(v) {}
  TVarRec(bool v) : FKind(TVarKind::vtBoolean), FBoolean(v) {}
  TVarRec(const void* v) : FKind(TVarKind::vtPointer), FPointer(v) {}
  TVarRec(std::nullptr_t) : FKind(TVarKind::vtPointer), FPointer(nullptr) {}
  TVarRec(TObject* v) : FKind(TVarKind::vtObject), FObject(v) {}
  TVarRec(const TClass* v) : FKind(TVarKind::vtClass), FClass(v) {}

  TVarKind Kind() const { return FKind; }
  Integer AsInteger() const { return FInteger; }
  Int64 AsInt64() const { return FInt64; }
  UInt64 AsUInt64() const { return FUInt64; }
  long double AsExtended() const { return FExtended; }
  Currency AsCurrency() const { return FCurrency; }
  const String& AsUnicodeString() const { return *FString; }
  const char16_t* AsPWideChar() const { return FPWideChar; }
  const AnsiString& AsAnsiString() const { return *FAnsiString; }
  const char* AsPChar() const { return FPChar; }
  char16_t AsWideChar() const { return FWideChar; }
  char AsChar() const { return FChar; }
  bool AsBoolean() const { return FBoolean; }
  const void* AsPointer() const { return FPointer; }
  TObject* AsObject() const { return FObject; }
  const TClass* AsClass() const { return FClass; }

 private:
  TVarKind FKind;
  union {
    Integer FInteger;
    Int64 FInt64;
    UInt64 FUInt64;
    long double FExtended;
    Currency FCurrency;
    const String* FString;
    const char16_t* FPWideChar;
    const AnsiString* FAnsiString;
    const char* FPChar;
    char16_t FWideChar;
    char FChar;
    bool FBoolean;
    const void* FPointer;
    TObject* FObject;
    const TClass* FClass;
  };
};

String Format(const String& fmt, std::span<const TVarRec> args);
String Format(const String& fmt, std::initializer_list<TVarRec> args);

// Format(u"%s=%d", name, value): the arguments as an open list.
template <typename... Args>
  requires(sizeof...(Args) > 0)
String Format(const String& fmt, const Args&... args) {
  return Format(fmt, {TVarRec(args)...});
}

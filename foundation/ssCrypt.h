#pragma once
// The library's string scrambler: turns a text into printable ASCII that cannot be read at a
// glance, and back, with a check character that reveals most changes. It is obfuscation, not
// a cipher: the key and the alphabet are built in, so anything scrambled with it is as good
// as stored in the clear. Never use it for secrets.
//
// Encoding: every byte is xor'ed with the key, the bytes are regrouped into six-bit values in
// Base64 bit order without fill characters, each value is mapped through the alphabet, one
// check character is appended (the sum of the character codes, low six bits, mapped through
// the alphabet), and the whole text is reordered. Decoding undoes the steps in reverse.
//
// The fixed elements; backups scrambled by a build with other ones cannot be read back:
//   default key: 0xA7;
//   alphabet: "gPBsqxGE4aft15v2Tdo-HlZhcwXumMDLVN3zQFJ_jnRiy9OU0ASWk6Y8CK7rbpeI" (value 0 first);
//   reordering: the characters at positions i and n-1-i swap for every even i < n/2;
//   an empty text, a wrong check character or a character outside the alphabet is refused
//   by Decode with the same error.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TssStrCrypt : public TObject {
  CLASS_INFO(TssStrCrypt, TObject)

 public:
  // The key takes its default value.
  TssStrCrypt();
  ~TssStrCrypt() override = default;

  Byte key() const { return fKey; }
  void SetKey(Byte Value) { fKey = Value; }

  // The scrambled text of the bytes of src: four characters for every three bytes (rounded
  // up) and one check character.
  AnsiString Encode(const AnsiString& src);
  // src in code page 932 (a character outside it becomes "?"), scrambled.
  String Encode(const String& src);
  // The UTF-16 code units of src (two bytes each, low byte first) scrambled, so that any
  // text survives without the code page.
  String EncodeNoConvert(const String& src);

  // The inverses. A text that fails the check raises Exception with the message
  // "復号できません。データが書き換えられている可能性があります。".
  AnsiString Decode(const AnsiString& src);
  String Decode(const String& src);
  // The decoded bytes read as UTF-16 code units, two bytes each (a lone last byte is dropped).
  String DecodeNoConvert(const String& src);

 private:
  // Applies the reordering to fStr; it is its own inverse.
  void Reorder();

  Byte fKey;
  // The work text of the reordering.
  AnsiString fStr;
};

#include "foundation/ssCrypt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"

namespace {

const String kTampered = u"復号できません。データが書き換えられている可能性があります。";

// n bytes that run through all byte values as n and the seed vary.
AnsiString Bytes(std::size_t n, unsigned seed) {
  AnsiString bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((seed + i * 97) & 0xFF);
  return bytes;
}

std::string Hex(const AnsiString& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char b : bytes) {
    hex += digits[static_cast<Byte>(b) >> 4];
    hex += digits[static_cast<Byte>(b) & 0x0F];
  }
  return hex;
}

// Decode must refuse the text with the scrambler's error.
void ExpectRefused(TssStrCrypt& crypt, const AnsiString& text) {
  try {
    crypt.Decode(text);
    ADD_FAILURE() << "accepted " << Hex(text);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kTampered) << Hex(text);
  }
}

TEST(ssCryptTest, BytesMakeTheRoundTripForEveryKey) {
  TssStrCrypt crypt;
  for (unsigned key = 0; key < 256; ++key) {
    crypt.SetKey(static_cast<Byte>(key));
    for (std::size_t n = 0; n <= 7; ++n) {
      const AnsiString src = Bytes(n, key * 31 + static_cast<unsigned>(n));
      const AnsiString encoded = crypt.Encode(src);
      // Four characters for every three bytes, rounded up, and the check character.
      EXPECT_EQ(encoded.size(), (n * 4 + 2) / 3 + 1) << key << " " << n;
      for (const char c : encoded) {
        EXPECT_TRUE(c > ' ' && c < 0x7F) << "key " << key << ": " << Hex(encoded);
      }
      EXPECT_EQ(crypt.Decode(encoded), src) << "key " << key << ": " << Hex(src);
    }
  }
}

TEST(ssCryptTest, TextsMakeTheRoundTripWithAndWithoutTheCodePage) {
  const String texts[] = {
      u"",
      u"A",
      u"RecCount=12; [T_001]",
      u"源泉徴収票",
      // 0x5C as the trail byte of a double-byte character.
      u"表示・ソフト",
      u"ｱｲｳｴｵ半角カナ混じり",
      u"①髙﨑",
  };
  TssStrCrypt crypt;
  for (const Byte key : {Byte{0x00}, Byte{0x5C}, Byte{0xA7}, Byte{0xFF}}) {
    crypt.SetKey(key);
    for (const String& text : texts) {
      EXPECT_EQ(crypt.Decode(crypt.Encode(text)), text) << StringToUtf8(text);
      EXPECT_EQ(crypt.DecodeNoConvert(crypt.EncodeNoConvert(text)), text) << StringToUtf8(text);
      // The Unicode form scrambles the code-page bytes.
      EXPECT_EQ(crypt.Encode(text), AnsiToString(crypt.Encode(StringToAnsi(text))));
    }
  }
}

TEST(ssCryptTest, OnlyTheNoConvertFormsCarryTextOutsideTheCodePage) {
  const String text = u"税😀ü€";
  TssStrCrypt crypt;
  EXPECT_EQ(crypt.DecodeNoConvert(crypt.EncodeNoConvert(text)), text);
  EXPECT_EQ(crypt.Decode(crypt.Encode(text)), AnsiToString(StringToAnsi(text)));
  EXPECT_NE(crypt.Decode(crypt.Encode(text)), text);
}

// The default key, the alphabet and the reordering decide whether earlier backups can be
// read back: they must not change.
TEST(ssCryptTest, TheScrambledFormIsFixed) {
  TssStrCrypt crypt;
  EXPECT_EQ(crypt.key(), 0xA7);
  EXPECT_EQ(crypt.Encode(AnsiString("")), "g");
  EXPECT_EQ(crypt.Encode(AnsiString("ABC")), "-OhQK");
  EXPECT_EQ(crypt.Encode(String(u"源泉")), u"3Al8CTf");
  EXPECT_EQ(crypt.EncodeNoConvert(u"源泉"), u"UbSOF05");
}

TEST(ssCryptTest, AnEmptyTextIsTheCheckCharacterAlone) {
  TssStrCrypt crypt;
  for (const Byte key : {Byte{0x00}, Byte{0x81}}) {
    crypt.SetKey(key);
    const AnsiString encoded = crypt.Encode(AnsiString());
    EXPECT_EQ(encoded.size(), 1u);
    EXPECT_EQ(crypt.Decode(encoded), AnsiString());
  }
}

TEST(ssCryptTest, TheKeyChangesTheScrambledText) {
  TssStrCrypt crypt;
  const AnsiString src = "0001";
  const AnsiString withDefault = crypt.Encode(src);
  crypt.SetKey(static_cast<Byte>(crypt.key() ^ 0x01));
  EXPECT_NE(crypt.Encode(src), withDefault);
  EXPECT_NE(crypt.Decode(withDefault), src);
}

TEST(ssCryptTest, OneChangedCharacterIsRefused) {
  TssStrCrypt crypt;
  for (std::size_t n = 1; n <= 7; ++n) {
    const AnsiString encoded = crypt.Encode(Bytes(n, static_cast<unsigned>(n)));
    for (std::size_t at = 0; at < encoded.size(); ++at) {
      // A neighbouring code moves the character sum off its check character.
      for (const int step : {-1, 1}) {
        AnsiString changed = encoded;
        changed[at] = static_cast<char>(changed[at] + step);
        ExpectRefused(crypt, changed);
      }
    }
  }
}

TEST(ssCryptTest, CharactersOutsideTheAlphabetAndTheEmptyTextAreRefused) {
  TssStrCrypt crypt;
  ExpectRefused(crypt, AnsiString());
  ExpectRefused(crypt, "?");
  const AnsiString encoded = crypt.Encode(AnsiString("abcd"));
  for (std::size_t at = 0; at < encoded.size(); ++at) {
    // Moving a code by 128 keeps the character sum's check but leaves printable ASCII.
    AnsiString changed = encoded;
    changed[at] = static_cast<char>(static_cast<Byte>(changed[at]) ^ 0x80);
    ExpectRefused(crypt, changed);
  }
}

}  // namespace

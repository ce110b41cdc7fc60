#include "foundation/ssStrUty.h"

#include <cstdlib>
#include <string>

#include "platform/rtl/RegEx.h"

namespace {

// Each row of the half-width text stands above its full-width row.
constexpr std::u16string_view kHalfWidthText =
    u" !\"#$%&'()*+,-./"
    u"0123456789:;<=>?"
    u"@ABCDEFGHIJKLMNO"
    u"PQRSTUVWXYZ[\\]^_"
    u"`abcdefghijklmno"
    u"pqrstuvwxyz{|}~"
    u"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯ"
    u"ｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ"
    u"ﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏ"
    u"ﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ";

// The quotes, the backslash and the two marks deliberately differ from the compatibility
// forms: ” ’ ￥ ‘ and the spacing marks ゛ ゜.
constexpr std::u16string_view kFullWidthText =
    u"　！”＃＄％＆’（）＊＋，－．／"
    u"０１２３４５６７８９：；＜＝＞？"
    u"＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"
    u"ＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿"
    u"‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏ"
    u"ｐｑｒｓｔｕｖｗｘｙｚ｛｜｝～"
    u"。「」、・ヲァィゥェォャュョッ"
    u"ーアイウエオカキクケコサシスセソ"
    u"タチツテトナニヌネノハヒフヘホマ"
    u"ミムメモヤユヨラリルレロワン゛゜";

constexpr std::u16string_view kFullWidthVoicedText = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ";

template <std::size_t N>
constexpr std::array<std::u16string_view, N> OneCharTexts(std::u16string_view chars) {
  std::array<std::u16string_view, N> texts{};
  for (std::size_t i = 0; i < N; ++i) texts[i] = chars.substr(i, 1);
  return texts;
}

static_assert(kHalfWidthText.size() == 158 && kFullWidthText.size() == 158);
static_assert(kFullWidthVoicedText.size() == 26);

struct TCharRange {
  char16_t first;
  char16_t last;
};

// Characters whose code page 932 form is a single byte.
constexpr TCharRange kHalfWidthRanges[] = {
    {0x0000, 0x0080}, {0x00A1, 0x00A1}, {0x00A5, 0x00A6}, {0x00A9, 0x00AA},
    {0x00AD, 0x00AE}, {0x00B2, 0x00B3}, {0x00B9, 0x00BA}, {0x00C0, 0x00D6},
    {0x00D8, 0x00F6}, {0x00F8, 0x00FF}, {0xF8F0, 0xF8F3}, {0xFF61, 0xFF9F},
};

}  // namespace

constexpr std::array<std::u16string_view, 158> HalfWidthChars = OneCharTexts<158>(kHalfWidthText);
constexpr std::array<std::u16string_view, 158> FullWidthChars = OneCharTexts<158>(kFullWidthText);
constexpr std::array<std::u16string_view, 26> HalfWidthVoicedPairs = {
    u"ｶﾞ", u"ｷﾞ", u"ｸﾞ", u"ｹﾞ", u"ｺﾞ", u"ｻﾞ", u"ｼﾞ", u"ｽﾞ", u"ｾﾞ", u"ｿﾞ", u"ﾀﾞ", u"ﾁﾞ", u"ﾂﾞ",
    u"ﾃﾞ", u"ﾄﾞ", u"ﾊﾞ", u"ﾋﾞ", u"ﾌﾞ", u"ﾍﾞ", u"ﾎﾞ", u"ﾊﾟ", u"ﾋﾟ", u"ﾌﾟ", u"ﾍﾟ", u"ﾎﾟ", u"ｳﾞ",
};
constexpr std::array<std::u16string_view, 26> FullWidthVoiced = OneCharTexts<26>(kFullWidthVoicedText);

String IntToZeroPadStr(Integer value, Integer digits) {
  // In 64 bits, so that the lowest Integer has an absolute value.
  const std::string magnitude = std::to_string(std::llabs(static_cast<long long>(value)));
  String text(magnitude.begin(), magnitude.end());
  const auto width = static_cast<std::size_t>(digits < 0 ? 0 : digits);
  if (text.size() < width)
    text.insert(0, width - text.size(), u'0');
  else
    text.erase(0, text.size() - width);
  return value < 0 ? u"-" + text : text;
}

String BoolToText(bool value) { return value ? u"True" : u"False"; }

// Dollar at the very end only: with the default options "$" also matches before a final line
// feed, which would let "12\n" pass as a number.
bool IsNumericStr(const String& s) {
  static const TRegEx digitsOnly(u"^[0-9]+$", {TRegExOption::roDollarEndOnly});
  return s.empty() || digitsOnly.IsMatch(s);
}

bool IsHalfWidthChar(char16_t ch) {
  for (const TCharRange& range : kHalfWidthRanges) {
    if (ch >= range.first && ch <= range.last) return true;
  }
  return false;
}

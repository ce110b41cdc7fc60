/*
 * Compiles a pattern once into FCode, which the TRegEx owns, and runs it against a cleaned copy of
 * each input. Match turns PCRE2's 0-based offset pairs into 1-based groups holding their own text.
 * No match is an ordinary result with one unset group, while compile errors and other matcher
 * failures throw. The static forms compile the pattern anew on every call, so keep an object for
 * repeated matching.
 */
#include "platform/rtl/RegEx.h"

// Must be defined before pcre2.h is included, since the header stops compilation without it.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>

namespace {

// Lets unique_ptr free the match data on every way out of Match, including the throws.
struct TMatchDataFree {
  void operator()(pcre2_match_data_16* data) const { pcre2_match_data_free_16(data); }
};
using TMatchData = std::unique_ptr<pcre2_match_data_16, TMatchDataFree>;

uint32_t CompileOptions(const TRegExOptions& options) {
  uint32_t flags = PCRE2_UTF;
  if (options.contains(TRegExOption::roIgnoreCase)) flags |= PCRE2_CASELESS;
  if (options.contains(TRegExOption::roMultiLine)) flags |= PCRE2_MULTILINE;
  if (options.contains(TRegExOption::roSingleLine)) flags |= PCRE2_DOTALL;
  if (options.contains(TRegExOption::roExtended)) flags |= PCRE2_EXTENDED;
  if (options.contains(TRegExOption::roDollarEndOnly)) flags |= PCRE2_DOLLAR_ENDONLY;
  return flags;
}

PCRE2_SPTR16 Units(const String& s) { return reinterpret_cast<PCRE2_SPTR16>(s.data()); }

String ErrorText(int errorCode) {
  PCRE2_UCHAR16 buffer[256];
  int length = pcre2_get_error_message_16(errorCode, buffer, std::size(buffer));
  // PCRE2 returns a negative length for a code it has no message for; the bare number is reported
  // then.
  if (length < 0) return u"PCRE2 error " + Utf8ToString(std::to_string(errorCode));
  return String(buffer, buffer + length);
}

// PCRE2 refuses ill-formed UTF-16; a lone surrogate becomes U+FFFD, which keeps every offset.
String WellFormed(const String& input) {
  String result = input;
  for (std::size_t i = 0; i < result.size(); ++i) {
    // A proper pair is skipped as a whole: D83D DE00 stays, while D83D 0041 becomes FFFD 0041.
    if (IsHighSurrogate(result[i]) && i + 1 < result.size() && IsLowSurrogate(result[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(result[i]) || IsLowSurrogate(result[i])) {
      result[i] = u'\uFFFD';
    }
  }
  return result;
}

}  // namespace

// The class header only forward-declares the PCRE2 type, so the freeing call lives here where the
// library's header is available.
void TRegEx::TCodeFree::operator()(pcre2_real_code_16* code) const { pcre2_code_free_16(code); }

TRegEx::TRegEx(const String& pattern, const TRegExOptions& options) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  FCode.reset(pcre2_compile_16(Units(pattern), pattern.size(), CompileOptions(options), &errorCode,
                               &errorOffset, nullptr));
  if (!FCode) {
    throw ERegularExpressionError(u"正規表現のエラー (位置 " +
                                  Utf8ToString(std::to_string(errorOffset)) +
                                  u"): " + ErrorText(errorCode));
  }
}

TRegEx::TRegEx(TRegEx&& other) noexcept = default;
TRegEx& TRegEx::operator=(TRegEx&& other) noexcept = default;
TRegEx::~TRegEx() = default;

TMatch TRegEx::Match(const String& input) const {
  const String subject = WellFormed(input);
  // Sized from the pattern, so there is an offset pair for the whole match and for every capture
  // group.
  TMatchData data(pcre2_match_data_create_from_pattern_16(FCode.get(), nullptr));
  if (!data) throw EOutOfMemory(u"正規表現の照合領域を確保できません");
  int rc = pcre2_match_16(FCode.get(), Units(subject), subject.size(), 0, 0, data.get(), nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return TMatch({TGroup()});
  if (rc < 0) throw ERegularExpressionError(u"正規表現の照合エラー: " + ErrorText(rc));
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data.get());
  uint32_t pairs = pcre2_get_ovector_count_16(data.get());
  std::vector<TGroup> groups(pairs);
  for (uint32_t i = 0; i < pairs; ++i) {
    PCRE2_SIZE start = ovector[2 * i];
    PCRE2_SIZE end = ovector[2 * i + 1];
    // A group that took no part keeps its default unset state: (a)|(b) on "b" leaves group 1
    // unset.
    if (start == PCRE2_UNSET || end < start) continue;
    // Offsets 2 and 5 give index 3 and three units. The text is cut from input, not subject, so a
    // lone surrogate comes back unchanged.
    groups[i] = TGroup(static_cast<Integer>(start) + 1, input.substr(start, end - start));
  }
  return TMatch(std::move(groups));
}

bool TRegEx::IsMatch(const String& input) const { return Match(input).Success(); }

bool TRegEx::IsMatch(const String& input, const String& pattern, const TRegExOptions& options) {
  return TRegEx(pattern, options).IsMatch(input);
}

TMatch TRegEx::Match(const String& input, const String& pattern, const TRegExOptions& options) {
  return TRegEx(pattern, options).Match(input);
}

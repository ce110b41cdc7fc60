#pragma once
// The platform's regular expressions, over PCRE2 with 16-bit code units in UTF mode. Positions
// are 1-based and lengths count 16-bit units, as in every string routine. A lone surrogate in
// the input is matched as U+FFFD.

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

struct pcre2_real_code_16;

enum class TRegExOption {
  roIgnoreCase,     // letters match in either case
  roMultiLine,      // ^ and $ match at every line start and end
  roSingleLine,     // . matches line breaks too
  roExtended,       // blanks and # comments in the pattern are ignored
  roDollarEndOnly,  // $ matches only at the very end, not before a final line break
};
using TRegExOptions = std::set<TRegExOption>;

// A bad pattern, with PCRE2's message and the offset at which it failed; also a failure of
// the matcher itself, such as its match limit.
RTL_EXCEPTION(ERegularExpressionError, Exception);

// One capture group of a match; an unset group has no success, index 0 and no text.
class TGroup {
 public:
  TGroup() = default;
  TGroup(Integer index, String value) : FSuccess(true), FIndex(index), FValue(std::move(value)) {}

  bool Success() const { return FSuccess; }
  Integer Index() const { return FIndex; }
  Integer Length() const { return static_cast<Integer>(FValue.size()); }
  const String& Value() const { return FValue; }

 private:
  bool FSuccess = false;
  Integer FIndex = 0;
  String FValue;
};

// The first match: group 0 is the whole match, then the pattern's groups in order.
class TMatch {
 public:
  explicit TMatch(std::vector<TGroup> groups) : FGroups(std::move(groups)) {}

  bool Success() const { return FGroups.front().Success(); }
  Integer Index() const { return FGroups.front().Index(); }
  Integer Length() const { return FGroups.front().Length(); }
  const String& Value() const { return FGroups.front().Value(); }
  const std::vector<TGroup>& Groups() const { return FGroups; }

 private:
  std::vector<TGroup> FGroups;  // never empty
};

class TRegEx {
 public:
  explicit TRegEx(const String& pattern, const TRegExOptions& options = {});
  TRegEx(TRegEx&& other) noexcept;
  TRegEx& operator=(TRegEx&& other) noexcept;
  ~TRegEx();

  bool IsMatch(const String& input) const;
  TMatch Match(const String& input) const;

  static bool IsMatch(const String& input, const String& pattern,
                      const TRegExOptions& options = {});
  static TMatch Match(const String& input, const String& pattern,
                      const TRegExOptions& options = {});

 private:
  struct TCodeFree {
    void operator()(pcre2_real_code_16* code) const;
  };
  std::unique_ptr<pcre2_real_code_16, TCodeFree> FCode;
};

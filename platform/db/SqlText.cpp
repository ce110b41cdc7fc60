/*
 * Takes statement texts apart by scanning their characters, without a full SQL parser. The scans
 * for markers, separators and keywords first ask SkipQuotedOrComment at the current position and
 * go on from where it ends, so that nothing inside quotes or comments counts as syntax. An order
 * is split off by finding the last ORDER BY outside parentheses, checking the words around it,
 * then cutting its items and reading each from its end.
 */
#include "platform/db/SqlText.h"

#include <algorithm>

#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"

namespace {

// isql's commands that are not statements of the engine; each statement commits anyway.
constexpr const char16_t* kIsqlCommands[] = {u"COMMIT", u"SET SQL DIALECT", u"SET NAMES",
                                             u"SET AUTODDL"};

bool IsLetter(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }

bool IsNameStart(char16_t ch) { return IsLetter(ch) || ch == u'_'; }

bool IsNamePart(char16_t ch) { return IsNameStart(ch) || (ch >= u'0' && ch <= u'9') || ch == u'$'; }

// Blanks of any kind collapse to one space, so that commands match however they are spaced.
String NormalizeBlanks(const String& text) {
  String normalized;
  for (char16_t ch : Trim(text)) {
    const bool blank = ch <= u' ';
    if (blank && !normalized.empty() && normalized.back() == u' ') continue;
    normalized += blank ? u' ' : ch;
  }
  return normalized;
}

// The text with its comments taken out (a blank in their place); quoted parts stay.
String WithoutComments(const String& text) {
  String kept;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t skipped = SkipQuotedOrComment(text, i);
    const bool quoted = text[i] == u'\'' || text[i] == u'"';
    if (skipped == i || quoted) {
      const std::size_t end = skipped == i ? i + 1 : skipped;
      kept.append(text, i, end - i);
      i = end;
      continue;
    }
    kept += u' ';
    i = skipped;
  }
  return kept;
}

// The new separator when the statement is "SET TERM x".
bool IsSetTerm(const String& statement, String& terminator) {
  const String normalized = NormalizeBlanks(WithoutComments(statement));
  if (!StartsText(u"SET TERM ", normalized)) return false;
  // 9 is the length of "SET TERM ". The output is set even when the answer is false, so
  // SplitSqlScript passes a scratch string.
  terminator = Trim(normalized.substr(9));
  return !terminator.empty() && terminator.find(u' ') == String::npos;
}

// A command matches whole or with a space after it: "commit work" is one, "COMMITTED" is not.
bool IsIsqlCommand(const String& statement) {
  const String normalized = NormalizeBlanks(WithoutComments(statement));
  return std::any_of(std::begin(kIsqlCommands), std::end(kIsqlCommands), [&](const char16_t* c) {
    return SameText(normalized, c) || StartsText(String(c) + u" ", normalized);
  });
}

bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; }

// Calls visit(start, end) for each word at depth 0 of sql from at on.
template <class Visit>
void ForEachTopLevelWord(const String& sql, std::size_t at, Visit visit) {
  int depth = 0;
  for (std::size_t i = at; i < sql.size();) {
    const std::size_t skipped = SkipQuotedOrComment(sql, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    const char16_t ch = sql[i];
    if (ch == u'(') ++depth;
    if (ch == u')') --depth;
    if (!IsNamePart(ch)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < sql.size() && IsNamePart(sql[end])) ++end;
    if (depth == 0) visit(i, end);
    i = end;
  }
}

// Where the last ORDER BY at depth 0 begins; npos when there is none.
std::size_t ClosingOrderBy(const String& sql) {
  // Each match overwrites the one before, which leaves the last. An ORDER BY in a subquery stands
  // in parentheses and is not visited.
  std::size_t found = String::npos;
  ForEachTopLevelWord(sql, 0, [&](std::size_t start, std::size_t end) {
    if (!SameText(sql.substr(start, end - start), u"ORDER")) return;
    std::size_t next = end;
    while (next < sql.size() && IsBlank(sql[next])) ++next;
    if (next + 2 <= sql.size() && SameText(sql.substr(next, 2), u"BY") &&
        (next + 2 == sql.size() || !IsNamePart(sql[next + 2]))) {
      found = start;
    }
  });
  return found;
}

// Words after an order that make it more than an order.
constexpr const char16_t* kAfterOrder[] = {u"ROWS",  u"OFFSET", u"FETCH", u"FOR",
                                           u"UNION", u"PLAN",   u"WITH"};
// Words before an order that pick rows by it.
constexpr const char16_t* kBeforeOrder[] = {u"FIRST", u"SKIP"};

// Whether a word of those occurs at depth 0 of sql between from and to.
template <std::size_t N>
bool HasTopLevelWord(const String& sql, std::size_t from, std::size_t to,
                     const char16_t* const (&words)[N]) {
  // The words must be listed in capitals: only the text's word is raised before the exact
  // comparison.
  bool found = false;
  ForEachTopLevelWord(sql, from, [&](std::size_t start, std::size_t end) {
    if (end > to) return;
    const String word = UpperCase(sql.substr(start, end - start));
    found = found || std::find(std::begin(words), std::end(words), word) != std::end(words);
  });
  return found;
}

// The parts of text between separators at depth 0, outside quoted texts.
std::vector<String> SplitTopLevel(const String& text, char16_t separator) {
  std::vector<String> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t skipped = SkipQuotedOrComment(text, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (text[i] == u'(') ++depth;
    if (text[i] == u')') --depth;
    if (text[i] == separator && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Takes word off the end of text where it stands as a word of its own.
bool TakeLastWord(String& text, const String& word) {
  // A blank must stand before the word, so an item that is nothing but "DESC" stays a column's
  // name. The size test keeps the index from falling below 0.
  if (text.size() <= word.size() || !IsBlank(text[text.size() - word.size() - 1])) return false;
  if (!SameText(text.substr(text.size() - word.size()), word)) return false;
  text = TrimRight(text.substr(0, text.size() - word.size()));
  return true;
}

// Reads backwards, since the NULLS clause follows the direction: "PRICE DESC NULLS LAST" loses
// LAST and NULLS, then DESC, which leaves PRICE, Descending true and NullsFirst false.
TOrderItem ParseOrderItem(String item) {
  TOrderItem parsed;
  std::optional<bool> nullsFirst;
  for (const bool first : {true, false}) {
    // Works on a copy: when FIRST or LAST comes off but no NULLS stands before it, the item must
    // keep the word.
    String rest = item;
    if (TakeLastWord(rest, first ? u"FIRST" : u"LAST") && TakeLastWord(rest, u"NULLS")) {
      item = rest;
      nullsFirst = first;
      break;
    }
  }
  if (TakeLastWord(item, u"DESC") || TakeLastWord(item, u"DESCENDING")) {
    parsed.Descending = true;
  } else if (!TakeLastWord(item, u"ASC")) {
    TakeLastWord(item, u"ASCENDING");
  }
  parsed.Expression = item;
  parsed.NullsFirst = nullsFirst.value_or(!parsed.Descending);
  return parsed;
}

// A name at position at of text, plain or quoted, and the position after it; nothing when
// none starts there.
std::optional<String> ReadSqlName(const String& text, std::size_t& at) {
  if (at < text.size() && text[at] == u'"') {
    String name;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] != u'"') {
        name += text[i];
        continue;
      }
      if (i + 1 < text.size() && text[i + 1] == u'"') {
        name += text[++i];
        continue;
      }
      at = i + 1;
      if (name.empty()) return std::nullopt;
      return name;
    }
    return std::nullopt;
  }
  std::size_t end = at;
  while (end < text.size() && IsNamePart(text[end])) ++end;
  const String name = text.substr(at, end - at);
  if (!IsPlainSqlName(name)) return std::nullopt;
  at = end;
  return UpperCase(name);
}

}  // namespace

// For "select a from t order by a" the order is found at 16, and Rows keeps the blank before it. A
// word of kAfterOrder or kBeforeOrder on its side of the order gives no split, even as a column's
// name: the order then merely stays, whereas taking off one that picks rows would change the
// result.
std::optional<TOrderedSelect> SplitClosingOrderBy(const String& sql) {
  const std::size_t order = ClosingOrderBy(sql);
  if (order == String::npos || HasTopLevelWord(sql, order, sql.size(), kAfterOrder) ||
      HasTopLevelWord(sql, 0, order, kBeforeOrder)) {
    return std::nullopt;
  }
  TOrderedSelect split{sql.substr(0, order), {}};
  // 5 is the length of ORDER. The loop needs no bound, as ClosingOrderBy has found BY after these
  // blanks.
  std::size_t by = order + 5;
  while (IsBlank(sql[by])) ++by;
  // Comments go first, or a trailing one would hide the direction from ParseOrderItem, which looks
  // at the item's end.
  for (const String& item : SplitTopLevel(WithoutComments(sql.substr(by + 2)), u',')) {
    split.Order.push_back(ParseOrderItem(Trim(item)));
  }
  return split;
}

String WithoutClosingOrderBy(const String& sql) {
  std::optional<TOrderedSelect> split = SplitClosingOrderBy(sql);
  return split ? std::move(split->Rows) : sql;
}

// "T.NAME" reads T up to the dot at 1, then NAME from 2 to the end. "T.NAME + 1" leaves text
// unread and gives nothing.
std::optional<TColumnReference> ParseColumnReference(const String& expression) {
  const String text = Trim(expression);
  TColumnReference reference;
  // Four digits at most keep the number within StrToInt's range. "12345" goes on to ReadSqlName,
  // which refuses a leading digit, so it gives nothing.
  if (!text.empty() && text.size() <= 4 &&
      std::all_of(text.begin(), text.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; })) {
    reference.Position = StrToInt(text);
    if (reference.Position == 0) return std::nullopt;
    return reference;
  }
  std::size_t at = 0;
  std::optional<String> name = ReadSqlName(text, at);
  if (!name) return std::nullopt;
  if (at < text.size() && text[at] == u'.') {
    reference.Qualifier = *name;
    name = ReadSqlName(text, ++at);
    if (!name) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  reference.Name = *name;
  return reference;
}

// Position at must lie outside quoted texts, or a closing quote would be taken for an opening one.
// Callers rely on a result other than at being greater, which keeps their loops moving. What is
// left unclosed runs to the end of the text. A doubled quote needs no case of its own: 'it''s' is
// skipped as two quoted texts, 0 to 4 and 4 to 7.
std::size_t SkipQuotedOrComment(const String& sql, std::size_t at) {
  const char16_t ch = sql[at];
  if (ch == u'\'' || ch == u'"') {
    const std::size_t close = sql.find(ch, at + 1);
    return close == String::npos ? sql.size() : close + 1;
  }
  if (ch == u'-' && at + 1 < sql.size() && sql[at + 1] == u'-') {
    const std::size_t end = sql.find_first_of(u"\r\n", at);
    return end == String::npos ? sql.size() : end;
  }
  if (ch == u'/' && at + 1 < sql.size() && sql[at + 1] == u'*') {
    const std::size_t close = sql.find(u"*/", at + 2);
    return close == String::npos ? sql.size() : close + 2;
  }
  return at;
}

// "a = :Id and b = ':x'" becomes "a = ? and b = ':x'" with the one name Id. A colon before a digit
// or a blank is copied as it is.
TParsedSql ParseSqlParams(const String& sql) {
  TParsedSql parsed;
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t skipped = SkipQuotedOrComment(sql, i);
    if (skipped != i) {
      parsed.Text.append(sql, i, skipped - i);
      i = skipped;
      continue;
    }
    if (sql[i] == u':' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
      std::size_t end = i + 1;
      while (end < sql.size() && IsNamePart(sql[end])) ++end;
      parsed.Names.push_back(sql.substr(i + 1, end - i - 1));
      parsed.Text += u'?';
      i = end;
      continue;
    }
    parsed.Text += sql[i++];
  }
  return parsed;
}

bool IsPlainSqlName(const String& name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), IsNamePart);
}

std::string QuoteSqlName(const std::string& name) {
  std::string quoted = "\"";
  for (char ch : name) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + '"';
}

std::vector<String> SplitSqlScript(const String& script) {
  std::vector<String> statements;
  String terminator = u";";
  std::size_t start = 0;
  std::size_t i = 0;
  // Ends the piece that began at start. SET TERM changes the separator for what follows; a piece
  // of comments alone is dropped, but a kept statement keeps its comments.
  const auto take = [&](std::size_t end) {
    const String statement = Trim(script.substr(start, end - start));
    String newTerminator;
    if (IsSetTerm(statement, newTerminator)) {
      terminator = newTerminator;
    } else if (!Trim(WithoutComments(statement)).empty() && !IsIsqlCommand(statement)) {
      statements.push_back(statement);
    }
  };
  while (i < script.size()) {
    const std::size_t skipped = SkipQuotedOrComment(script, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    // The separator is never empty, as IsSetTerm refuses that: an empty one would match everywhere
    // and the scan would not move on.
    if (script.compare(i, terminator.size(), terminator) == 0) {
      // Taken before the call, which may change terminator: after "SET TERM !! ;" the step must be
      // 1, for the ";" found, not 2.
      const std::size_t length = terminator.size();
      take(i);
      i += length;
      start = i;
      continue;
    }
    ++i;
  }
  // The last statement needs no separator after it; a blank rest is dropped.
  take(script.size());
  return statements;
}

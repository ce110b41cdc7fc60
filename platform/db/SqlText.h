#pragma once
// The layer's rules for statement texts: parameter markers, quoted names, scripts.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"

// A statement's text with every ":Name" marker replaced by "?", and the marker names in the
// order they occur (a name used twice occurs twice). Markers inside quoted texts, quoted
// names and comments are left alone.
struct TParsedSql {
  String Text;
  std::vector<String> Names;
};
TParsedSql ParseSqlParams(const String& sql);

// The position just after the quoted text ('...'), quoted name ("...") or comment (-- and
// /* */) that starts at position at of sql; at itself when none starts there.
std::size_t SkipQuotedOrComment(const String& sql, std::size_t at);

// The select without its closing ORDER BY (outside parentheses, quoted texts and comments)
// when nothing but the order follows it: the same rows, for a count or a lookup that needs no
// order. The text itself otherwise.
String WithoutClosingOrderBy(const String& sql);

// One item of an ORDER BY: what it orders by, its direction and where its NULLs go (the
// engine's default: first when ascending, last when descending).
struct TOrderItem {
  String Expression;
  bool Descending = false;
  bool NullsFirst = true;
};
// The select split at its closing ORDER BY where WithoutClosingOrderBy takes the order off:
// the text before it and the order's items. Nothing when it keeps the text.
struct TOrderedSelect {
  String Rows;
  std::vector<TOrderItem> Order;
};
std::optional<TOrderedSelect> SplitClosingOrderBy(const String& sql);

// A column as an ORDER BY item names it: by its place in the select list from 1, or by its
// name with the table before it, if any ("T.NAME"). Unquoted names come in capitals, as the
// engine reads them; quoted ones as spelled. Nothing for any other expression.
struct TColumnReference {
  Integer Position = 0;
  String Qualifier;
  String Name;
};
std::optional<TColumnReference> ParseColumnReference(const String& expression);

// A name that can stand in a statement without quotes: a letter, then letters, digits, "_"
// and "$".
bool IsPlainSqlName(const String& name);
// The name in double quotes, inner quotes doubled: taken exactly as spelled.
std::string QuoteSqlName(const std::string& name);

// The statements of a script, separated by ";" outside quoted texts and comments, trimmed,
// empty ones dropped. "SET TERM x ;" makes x the separator (for bodies of procedures and
// triggers); it and isql's own commands (COMMIT, SET SQL DIALECT, SET NAMES, SET AUTODDL) are
// not returned.
std::vector<String> SplitSqlScript(const String& script);

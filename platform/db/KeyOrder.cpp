/*
 * Turns an ORDER BY and a set of key columns into an order that can be resumed at a given row. Of
 * resolves the items to result columns, adds the missing keys, and gives up when a column cannot
 * be named or compared exactly. SelectList, OrderBy and Past then write SQL over a derived table
 * that must be called q. FColumns and FNames run in parallel, and the values given to Past and
 * Tied must follow the same order. TieBroken works from the order's own text and needs no
 * TKeyOrder.
 */
#include "platform/db/KeyOrder.h"

#include <algorithm>

#include "platform/db/FirebirdClient.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Currency.h"

namespace {

// Values that a statement gets back as they were read: whole numbers, amounts of up to four
// decimals, floats, dates and texts. Times lose their last decimal of a second on the way.
// A text's collation other than its character set's own (in the high byte) may hold texts
// equal that it sorts apart ('a' and 'A' under UNICODE_CI).
bool ComparesExactly(const TColumnDesc& column) {
  switch (column.Type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // Scales are negative: -4 passes, while -5 has more decimals than Currency holds and is
      // refused.
      return column.Scale >= -Currency::Decimals;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TYPE_DATE:
    case SQL_TEXT:
    case SQL_VARYING:
      // The low byte is the character set: 4 shifts to 0 and passes, 260 (set 4 with collation 1)
      // shifts to 1 and is refused.
      return (column.CharSet >> 8) == 0;
    default:
      return false;
  }
}

std::string TextWithoutPadding(const TFieldValue& value, char padding) {
  std::string text;
  if (const auto* bytes = std::get_if<TBytesValue>(&value)) {
    text = bytes->Bytes;
  } else if (const auto* string = std::get_if<String>(&value)) {
    text = StringToUtf8(*string);
  }
  // For a text of nothing but padding the search gives npos, and npos + 1 wraps to 0, so the whole
  // text goes.
  text.erase(text.find_last_not_of(padding) + 1);
  return text;
}

std::string Marker(const TOrderColumn& column, const TFieldValue& value) {
  const bool bytes = std::holds_alternative<TBytesValue>(value) && !column.BytesMarker.empty();
  return bytes ? column.BytesMarker : "?";
}

bool IsText(const TFieldValue& value) {
  return std::holds_alternative<TBytesValue>(value) || std::holds_alternative<String>(value);
}

// The column that a reference names: by place, else the one column whose name or alias it
// is (with its table, the one column of that table and name).
std::optional<std::size_t> ReferencedColumn(const TColumnReference& reference,
                                            const std::vector<TColumnDesc>& columns) {
  if (reference.Position > 0) {
    const auto index = static_cast<std::size_t>(reference.Position - 1);
    if (index < columns.size()) return index;
    return std::nullopt;
  }
  const std::string name = StringToUtf8(reference.Name);
  const std::string table = StringToUtf8(reference.Qualifier);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TColumnDesc& column = columns[i];
    const bool named = table.empty() ? column.Alias == name || column.Field == name
                                     : column.Relation == table && column.Field == name;
    if (!named) continue;
    // A second match makes the name ambiguous: with ID selected from two joined tables, a bare ID
    // gives no column.
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

}  // namespace

std::optional<TKeyOrder> TKeyOrder::Of(const std::vector<TOrderItem>& order,
                                       const std::vector<TColumnDesc>& columns,
                                       const std::vector<std::size_t>& keyColumns) {
  TKeyOrder keyOrder;
  for (const TOrderItem& item : order) {
    const std::optional<TColumnReference> reference = ParseColumnReference(item.Expression);
    if (!reference) return std::nullopt;
    const std::optional<std::size_t> column = ReferencedColumn(*reference, columns);
    if (!column) return std::nullopt;
    keyOrder.FColumns.push_back({*column, item.Descending, item.NullsFirst, {}});
  }
  for (std::size_t key : keyColumns) {
    const bool ordered = std::any_of(keyOrder.FColumns.begin(), keyOrder.FColumns.end(),
                                     [&](const TOrderColumn& c) { return c.Column == key; });
    // Ascending with NULLs first is the engine's default, so OrderBy spells nothing extra for it.
    if (!ordered) keyOrder.FColumns.push_back({key, false, true, {}});
  }
  for (TOrderColumn& c : keyOrder.FColumns) {
    const TColumnDesc& column = columns[c.Column];
    if (!ComparesExactly(column)) return std::nullopt;
    keyOrder.FNames.push_back("q." + QuoteSqlName(column.Alias));
    c.Octets = column.CharSet == kCharSetOctets;
    // Length counts bytes and an octets varchar holds one byte per character, so the cast has room
    // for the full text: a UTF8 varchar(10) is described with 40.
    if ((column.Type == SQL_TEXT || column.Type == SQL_VARYING) && column.CharSet == kCharSetUtf8) {
      c.BytesMarker =
          "cast(? as varchar(" + std::to_string(column.Length) + ") character set octets)";
    }
  }
  return keyOrder;
}

// Keys not found among the items are added by their place in the select list, counted from 1. An
// item that cannot be resolved stays as written; a key it already sorts by is merely repeated,
// which does not change the order.
std::string TKeyOrder::TieBroken(const std::vector<TOrderItem>& order,
                                 const std::vector<TColumnDesc>& columns,
                                 const std::vector<std::size_t>& keyColumns) {
  std::vector<std::string> items;
  std::vector<std::size_t> ordered;
  for (const TOrderItem& item : order) {
    std::string spelled = StringToUtf8(item.Expression) + (item.Descending ? " desc" : "");
    // By default NULLs come first ascending and last descending, so equal flags mean a departure:
    // ascending with NULLs last is false and false, and is spelled out.
    if (item.NullsFirst == item.Descending) spelled += item.NullsFirst ? " nulls first" : " nulls last";
    items.push_back(spelled);
    const std::optional<TColumnReference> reference = ParseColumnReference(item.Expression);
    if (!reference) continue;
    if (const std::optional<std::size_t> column = ReferencedColumn(*reference, columns)) {
      ordered.push_back(*column);
    }
  }
  for (std::size_t key : keyColumns) {
    if (std::find(ordered.begin(), ordered.end(), key) == ordered.end()) {
      items.push_back(std::to_string(key + 1));
    }
  }
  return " order by " + Joined(items, ", ");
}

bool TKeyOrder::Tied(const std::vector<TFieldValue>& a, const std::vector<TFieldValue>& b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char padding = i < FColumns.size() && FColumns[i].Octets ? '\0' : ' ';
    const bool same = IsText(a[i]) && IsText(b[i])
                          ? TextWithoutPadding(a[i], padding) == TextWithoutPadding(b[i], padding)
                          : a[i] == b[i];
    if (!same) return false;
  }
  return true;
}

std::string TKeyOrder::SelectList() const { return Joined(FNames, ", "); }

std::string TKeyOrder::OrderBy() const {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    const bool descending = FColumns[i].Descending;
    const bool nullsFirst = FColumns[i].NullsFirst;
    std::string item = FNames[i] + (descending ? " desc" : "");
    // Only a place that differs from the default is spelled: the default lets an index serve.
    if (nullsFirst == descending) item += nullsFirst ? " nulls first" : " nulls last";
    items.push_back(item);
  }
  return " order by " + Joined(items, ", ");
}

// Reversed flips both the direction and the place of NULLs. For A ascending with NULLs first, then
// B descending with NULLs last, the row (5, 7) gives: A >= ? and (A > ? or (A = ? and (B < ? or B
// is null))), with 5, 5, 5, 7 appended to parameters. Values needs an entry for each order column,
// and the parameters must keep the order of their markers in the text.
std::string TKeyOrder::Past(const std::vector<TFieldValue>& values, bool reversed, bool inclusive,
                            std::vector<TFieldValue>& parameters) const {
  // After the row: the same values up to a column, and past its value in that one.
  std::vector<std::string> alternatives;
  std::vector<TFieldValue> bound;
  std::string same;
  std::vector<TFieldValue> sameValues;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    const std::string& name = FNames[i];
    const TFieldValue& value = values[i];
    const bool descending = FColumns[i].Descending != reversed;
    const bool nullsFirst = FColumns[i].NullsFirst != reversed;
    std::string past;
    std::vector<TFieldValue> pastValues;
    if (IsNullValue(value)) {
      // With NULLs last nothing in this column lies past a NULL, so it adds no alternative.
      if (nullsFirst) past = name + " is not null";
    } else {
      past = name + (descending ? " < " : " > ") + Marker(FColumns[i], value);
      pastValues.push_back(value);
      // A comparison with NULL is never true, so rows whose NULLs sort after the value must be let
      // in by name.
      if (!nullsFirst) past = "(" + past + " or " + name + " is null)";
    }
    if (!past.empty()) {
      alternatives.push_back(same.empty() ? past : "(" + same + " and " + past + ")");
      bound.insert(bound.end(), sameValues.begin(), sameValues.end());
      bound.insert(bound.end(), pastValues.begin(), pastValues.end());
    }
    if (!same.empty()) same += " and ";
    if (IsNullValue(value)) {
      same += name + " is null";
    } else {
      same += name + " = " + Marker(FColumns[i], value);
      sameValues.push_back(value);
    }
  }
  if (inclusive) {
    alternatives.push_back("(" + same + ")");
    bound.insert(bound.end(), sameValues.begin(), sameValues.end());
  }
  // Reached when every value is NULL, NULLs come last in the walking direction and the row itself
  // is not wanted: no row can follow, and parameters stay untouched.
  if (alternatives.empty()) return {};
  std::string condition = Joined(alternatives, " or ");
  // A bound on the first column alone lets an index on it start at the row.
  const bool leadingBound = alternatives.size() > 1 && !IsNullValue(values[0]) &&
                            FColumns[0].NullsFirst != reversed;
  // Each alternative already implies this bound, so it removes no rows. It is left out where NULLs
  // come last in the walking direction, since it would drop the NULL rows that lie past the value.
  if (leadingBound) {
    const bool descending = FColumns[0].Descending != reversed;
    condition = FNames[0] + (descending ? " <= " : " >= ") + Marker(FColumns[0], values[0]) +
                " and (" + condition + ")";
    // Its marker stands first in the text, so its value goes in ahead of the others.
    parameters.push_back(values[0]);
  }
  parameters.insert(parameters.end(), bound.begin(), bound.end());
  return condition;
}

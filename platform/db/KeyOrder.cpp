#include "platform/db/KeyOrder.h"

#include <algorithm>

#include "platform/db/FirebirdClient.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Currency.h"

namespace {

// Values that a statement gets back as they were read: whole numbers, amounts of up to four
// decimals, floats, dates and texts. Times lose their last decimal of a second on the way.
bool ComparesExactly(const TColumnDesc& column) {
  switch (column.Type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      return column.Scale >= -Currency::Decimals;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TYPE_DATE:
    case SQL_TEXT:
    case SQL_VARYING:
      return true;
    default:
      return false;
  }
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
    keyOrder.FColumns.push_back({*column, item.Descending, item.NullsFirst});
  }
  for (std::size_t key : keyColumns) {
    const bool ordered = std::any_of(keyOrder.FColumns.begin(), keyOrder.FColumns.end(),
                                     [&](const TOrderColumn& c) { return c.Column == key; });
    if (!ordered) keyOrder.FColumns.push_back({key, false, true});
  }
  for (const TOrderColumn& c : keyOrder.FColumns) {
    if (!ComparesExactly(columns[c.Column])) return std::nullopt;
    keyOrder.FNames.push_back("q." + QuoteSqlName(columns[c.Column].Alias));
  }
  return keyOrder;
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

std::string TKeyOrder::Past(const std::vector<TFieldValue>& values, bool reversed,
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
      if (nullsFirst) past = name + " is not null";
    } else {
      past = name + (descending ? " < ?" : " > ?");
      pastValues.push_back(value);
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
      same += name + " = ?";
      sameValues.push_back(value);
    }
  }
  if (alternatives.empty()) return {};
  std::string condition = Joined(alternatives, " or ");
  // A bound on the first column alone lets an index on it start at the row.
  const bool leadingBound = alternatives.size() > 1 && !IsNullValue(values[0]) &&
                            FColumns[0].NullsFirst != reversed;
  if (leadingBound) {
    const bool descending = FColumns[0].Descending != reversed;
    condition = FNames[0] + (descending ? " <= ?" : " >= ?") + " and (" + condition + ")";
    parameters.push_back(values[0]);
  }
  parameters.insert(parameters.end(), bound.begin(), bound.end());
  return condition;
}

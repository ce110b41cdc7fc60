#pragma once
// A keyed result's order as columns of the result, so that the rows after or before a known
// row are asked for by that row's values (a seek) instead of by their places, which the engine
// can only find by walking the ordered result from its start. The order is the query's
// closing ORDER BY, then the key fields that it leaves out, as the tie-breaker: an order
// without ties, the same for every statement that reads the result.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/FirebirdMessage.h"
#include "platform/db/SqlText.h"

struct TOrderColumn {
  std::size_t Column = 0;
  bool Descending = false;
  bool NullsFirst = true;
};

class TKeyOrder {
 public:
  // Nothing when an item of the order is not a column of the result (an expression, a column
  // left out of the select list, a name two columns answer to), or when a column's values do
  // not come back exactly as they were read (blobs, Booleans, times and decimals that the
  // platform rounds), so that a seek could miss a row.
  static std::optional<TKeyOrder> Of(const std::vector<TOrderItem>& order,
                                     const std::vector<TColumnDesc>& columns,
                                     const std::vector<std::size_t>& keyColumns);

  const std::vector<TOrderColumn>& Columns() const { return FColumns; }
  // The order's columns of the derived table q, for a select list.
  std::string SelectList() const;
  // " order by q.<column> ..." over the derived table q.
  std::string OrderBy() const;
  // The condition on q that a row comes after (reversed: before) the row whose values of the
  // order's columns are values; the values it compares with are added to parameters. Empty
  // when no row can.
  std::string Past(const std::vector<TFieldValue>& values, bool reversed,
                   std::vector<TFieldValue>& parameters) const;

 private:
  std::vector<TOrderColumn> FColumns;
  std::vector<std::string> FNames;
};

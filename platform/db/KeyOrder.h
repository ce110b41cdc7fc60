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
  // A UTF-8 text compared with bytes that are no UTF-8 (a value of TBytesValue): their marker,
  // which the engine compares byte by byte as its UTF-8 order does.
  std::string BytesMarker;
  // A text of character set OCTETS, which the engine pads with zero bytes instead of blanks.
  bool Octets = false;
};

class TKeyOrder {
 public:
  // Nothing when an item of the order is not a column of the result (an expression, a column
  // left out of the select list, a name two columns answer to), when a column's values do
  // not come back exactly as they were read (blobs, Booleans, times and decimals that the
  // platform rounds), or when its text compares otherwise than it sorts (a collation that
  // holds texts of different case or accents equal), so that a seek could miss a row.
  static std::optional<TKeyOrder> Of(const std::vector<TOrderItem>& order,
                                     const std::vector<TColumnDesc>& columns,
                                     const std::vector<std::size_t>& keyColumns);
  // The same order spelled for the text itself: its own items, then the key fields that they
  // leave out by their places in the select list (" order by ..."). Every read of a keyed
  // result that cannot seek sorts by it, so that ties fall the same way in each.
  static std::string TieBroken(const std::vector<TOrderItem>& order,
                               const std::vector<TColumnDesc>& columns,
                               const std::vector<std::size_t>& keyColumns);

  const std::vector<TOrderColumn>& Columns() const { return FColumns; }
  // The order's columns of the derived table q, for a select list.
  std::string SelectList() const;
  // " order by q.<column> ..." over the derived table q.
  std::string OrderBy() const;
  // The condition on q that a row comes after (reversed: before) the row whose values of the
  // order's columns are values, or is that row itself when inclusive; the values it compares
  // with are added to parameters. Empty when no row can.
  std::string Past(const std::vector<TFieldValue>& values, bool reversed, bool inclusive,
                   std::vector<TFieldValue>& parameters) const;
  // Whether two rows' values of the order's columns are the same to the engine: texts without
  // the trailing bytes that it pads them with.
  bool Tied(const std::vector<TFieldValue>& a, const std::vector<TFieldValue>& b) const;

 private:
  std::vector<TOrderColumn> FColumns;
  std::vector<std::string> FNames;
};

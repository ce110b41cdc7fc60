#pragma once
// The grid's stored extents and attributes: twelve properties beyond the published ones,
// each a list of integers and strings in the component stream, defined only while the grid
// saves its cell extents:
//
//   "ColWidths", "RowHeights"   the widths (heights) of all ColCount (RowCount) items; stored
//                               when they differ from the ancestor's, or without one when
//                               the grid has its own extents
//   "ColColor", "RowColor"      index, colour                   of each coloured column (row)
//   "CellColor"                 column, row, colour             of each coloured cell
//   "ColFont", "RowFont"        index, then the font values
//   "CellFont"                  column, row, then the font values
//   "ColLine", "RowLine"        index, style name, colour, width
//   "CellOuterLine",            column, row, side, colour, style name, width, for each side
//   "CellInnerLine"             present (0 upper, 1 bottom, 2 left, 3 right, in that order)
//
// Font values: charset, colour, height, name, pitch (0 default, 1 variable, 2 fixed), style
// (1 bold + 16 italic + 256 underline + 4096 strike-out). Style names are the pen styles'
// names ("psSolid"); a name that is no pen style reads as psSolid. Columns and rows are
// walked from 0 over their store, cells column by column; a list is stored only when it has
// an entry. Reading goes through the grid's public attribute writers, so their
// normalisations apply; the counts must be read before the extents.

#include "platform/vcl/Filer.h"
#include "screen/grids/ssGrids.h"

class TssGridFiler {
 public:
  explicit TssGridFiler(TssCustomGrid& Grid) : FGrid(Grid) {}

  void DefineProperties(TFiler* Filer);

 private:
  void DefineExtents(TFiler* Filer, const TssCustomGrid* Ancestor);
  void DefineColours(TFiler* Filer);
  void DefineFonts(TFiler* Filer);
  void DefineLines(TFiler* Filer);
  void DefineCellLines(TFiler* Filer, bool Outer);

  TssCustomGrid& FGrid;
};

/*
 * Passes the grid's extents and its column, row and cell attributes through the component stream
 * as lists of integers and strings. DefineProperties registers one property per list, giving the
 * filer a reader, a writer and a flag that tells whether there is anything to store. Writing walks
 * the attribute stores by moving their cursors, while reading hands the values to the grid's own
 * setters. Entries carry no lengths or tags, so each read routine must take its values in exactly
 * the order in which its write counterpart puts them.
 */
#include "screen/grids/ssGridFiler.h"

#include <functional>
#include <memory>

#include "platform/vcl/TypInfo.h"

namespace {

// Font style bits as the stream holds them, in TFontStyle's order.
constexpr Integer FontStyleBits[] = {1, 16, 256, 4096};

// The six values have no markers, so a change to their order or number has to be made in ReadFont
// too.
void WriteFont(TWriter& Writer, const TFont& Font) {
  Writer.WriteInteger(Font.Charset());
  Writer.WriteInteger(Font.Color());
  Writer.WriteInteger(Font.Height());
  Writer.WriteString(Font.Name());
  Writer.WriteInteger(Font.Pitch());
  Integer style = 0;
  for (const TFontStyle item : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
    // Each style adds its own bit, so bold with underline gives 1 + 256 = 257, from which ReadFont
    // recovers both.
    if (Font.Style().Contains(item)) style += FontStyleBits[item];
  }
  Writer.WriteInteger(style);
}

// The caller owns the font. The readers below pass its get() to a grid setter, so it lives only
// until that statement ends and the setter has to copy what it keeps.
std::unique_ptr<TFont> ReadFont(TReader& Reader) {
  auto font = std::make_unique<TFont>();
  TFont& Font = *font;
  Font.SetCharset(static_cast<TFontCharset>(Reader.ReadInteger()));
  Font.SetColor(Reader.ReadInteger());
  Font.SetHeight(Reader.ReadInteger());
  Font.SetName(Reader.ReadString());
  const Integer pitch = Reader.ReadInteger();
  // Any other number leaves the pitch a new TFont starts with, so no unknown value is cast to the
  // enum.
  if (pitch == fpVariable || pitch == fpFixed) Font.SetPitch(static_cast<TFontPitch>(pitch));
  const Integer bits = Reader.ReadInteger();
  TFontStyles style;
  for (const TFontStyle item : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
    if (bits & FontStyleBits[item]) style.Include(item);
  }
  Font.SetStyle(style);
  return font;
}

String StyleName(const TPen& Pen) { return GetEnumName(TypeInfo<TPenStyle>(), Pen.Style()); }

TPenStyle StyleOf(const String& Name) {
  // An unknown name gives a negative number, which must not be cast to a pen style.
  const Integer style = GetEnumValue(TypeInfo<TPenStyle>(), Name);
  return style < 0 ? psSolid : static_cast<TPenStyle>(style);
}

// Column and row lines: the style name before the colour.
void WriteLine(TWriter& Writer, const TPen& Pen) {
  Writer.WriteString(StyleName(Pen));
  Writer.WriteInteger(Pen.Color());
  Writer.WriteInteger(Pen.Width());
}

std::unique_ptr<TPen> ReadLine(TReader& Reader) {
  auto pen = std::make_unique<TPen>();
  pen->SetStyle(StyleOf(Reader.ReadString()));
  pen->SetColor(Reader.ReadInteger());
  pen->SetWidth(Reader.ReadInteger());
  return pen;
}

// The stores with their cursor placed.
TssGridColInfo& ColAt(TssGridColInfo& Cols, Integer Index) {
  // Moves the store's only cursor and returns the same store, so the result stands for item Index
  // only until the next SetCol. Callers read one attribute from it at once.
  Cols.SetCol(Index);
  return Cols;
}

TssGridRowInfo& RowAt(TssGridRowInfo& Rows, Integer Index) {
  Rows.SetRow(Index);
  return Rows;
}

TssGridCellInfo& CellAt(TssGridCellInfo& Cells, Integer Col, Integer Row) {
  Cells.SetCol(Col);
  Cells.SetRow(Row);
  return Cells;
}

// One list: WriteAll writes its entries, ReadEntry reads one entry until the list ends.
void DefineList(TFiler* Filer, const String& Name, bool HasData, const std::function<void(TWriter&)>& WriteAll,
                const std::function<void(TReader&)>& ReadEntry) {
  // The callbacks hold references to WriteAll and ReadEntry, which can be temporaries of the
  // caller, so they may run only before DefineList returns.
  Filer->DefineProperty(
      Name,
      [&ReadEntry](TReader& Reader) {
        // The stream holds no entry count, so reading goes on to the end mark. ReadEntry has to
        // consume one whole entry, or the next would start in the middle of its values.
        Reader.ReadListBegin();
        while (!Reader.EndOfList()) ReadEntry(Reader);
        Reader.ReadListEnd();
      },
      [&WriteAll](TWriter& Writer) {
        Writer.WriteListBegin();
        WriteAll(Writer);
        Writer.WriteListEnd();
      },
      HasData);
}

// A list of the items 0..Count-1 that are Present: each entry is the index, then the values
// WriteValues writes; stored when it has an entry. Reading hands each entry's index to
// ReadValues.
void DefineItems(TFiler* Filer, const String& Name, Integer Count, const std::function<bool(Integer)>& Present,
                 const std::function<void(TWriter&, Integer)>& WriteValues,
                 const std::function<void(TReader&, Integer)>& ReadValues) {
  bool any = false;
  for (Integer i = 0; i < Count && !any; ++i) any = Present(i);
  DefineList(
      Filer, Name, any,
      [&](TWriter& Writer) {
        for (Integer i = 0; i < Count; ++i) {
          if (!Present(i)) continue;
          // Absent items leave gaps: with only columns 1 and 4 coloured, the list holds 1, colour,
          // 4, colour.
          Writer.WriteInteger(i);
          WriteValues(Writer, i);
        }
      },
      [&ReadValues](TReader& Reader) { ReadValues(Reader, Reader.ReadInteger()); });
}

// The same over the cells, column by column: each entry starts with the column and the row.
void DefineCells(TFiler* Filer, const String& Name, const TssGridCellInfo& Cells,
                 const std::function<bool(Integer, Integer)>& Present,
                 const std::function<void(TWriter&, Integer, Integer)>& WriteValues,
                 const std::function<void(TReader&, Integer, Integer)>& ReadValues) {
  const Integer cols = Cells.ColCount();
  const Integer rows = Cells.RowCount();
  bool any = false;
  for (Integer c = 0; c < cols && !any; ++c) {
    for (Integer r = 0; r < rows && !any; ++r) any = Present(c, r);
  }
  DefineList(
      Filer, Name, any,
      [&](TWriter& Writer) {
        for (Integer c = 0; c < cols; ++c) {
          for (Integer r = 0; r < rows; ++r) {
            if (!Present(c, r)) continue;
            Writer.WriteInteger(c);
            Writer.WriteInteger(r);
            WriteValues(Writer, c, r);
          }
        }
      },
      [&ReadValues](TReader& Reader) {
        // The column is read in its own statement because C++ does not fix the order in which a
        // call's arguments are evaluated; two reads inside the call could swap column and row.
        const Integer col = Reader.ReadInteger();
        ReadValues(Reader, col, Reader.ReadInteger());
      });
}

// The pens of a cell's line set by side number.
TPen* SidePen(TssCellLine& Line, Integer Side) {
  // The side numbers are part of the stream format. Any number but 0, 1 or 2 gives the right line,
  // so callers have to keep to 0 to 3.
  switch (Side) {
    case 0: return Line.UpperLine();
    case 1: return Line.BottomLine();
    case 2: return Line.LeftLine();
    default: return Line.RightLine();
  }
}

void SetSidePen(TssCellLine& Line, Integer Side, const TPen* Pen) {
  switch (Side) {
    case 0: return Line.SetUpperLine(Pen);
    case 1: return Line.SetBottomLine(Pen);
    case 2: return Line.SetLeftLine(Pen);
    default: return Line.SetRightLine(Pen);
  }
}

}  // namespace

void TssGridFiler::DefineProperties(TFiler* Filer) {
  if (!FGrid.FSaveCellExtents) return;
  // The cast gives nullptr when there is no ancestor or it is no grid. Only the extents are
  // compared with the ancestor; attributes are stored whenever an entry is present.
  DefineExtents(Filer, dynamic_cast<const TssCustomGrid*>(Filer->Ancestor()));
  DefineColours(Filer);
  DefineFonts(Filer);
  DefineLines(Filer);
  DefineCellLines(Filer, true);
  DefineCellLines(Filer, false);
}

void TssGridFiler::DefineExtents(TFiler* Filer, const TssCustomGrid* Ancestor) {
  TssCustomGrid& grid = FGrid;
  // With an ancestor, a grid without an array of its own is still stored if the ancestor has one,
  // as the two differ. The writers ask for each item's extent through the grid, so they need no
  // array.
  auto stored = [Ancestor](const TExtents& Own, const TExtents& Theirs) {
    return Ancestor ? !SameExtents(Own, Theirs) : !Own.empty();
  };
  Filer->DefineProperty(
      u"ColWidths",
      [&grid](TReader& Reader) {
        Reader.ReadListBegin();
        // Takes exactly ColCount values without testing for the end of the list, so the grid must
        // already have the column count the list was written with.
        for (Integer i = 0; i < grid.ColCount(); ++i) grid.SetColWidths(i, Reader.ReadInteger());
        Reader.ReadListEnd();
      },
      [&grid](TWriter& Writer) {
        Writer.WriteListBegin();
        for (Integer i = 0; i < grid.ColCount(); ++i) Writer.WriteInteger(grid.GetColWidths(i));
        Writer.WriteListEnd();
      },
      stored(grid.FColWidths, Ancestor ? Ancestor->FColWidths : TExtents()));
  Filer->DefineProperty(
      u"RowHeights",
      [&grid](TReader& Reader) {
        Reader.ReadListBegin();
        for (Integer i = 0; i < grid.RowCount(); ++i) grid.SetRowHeights(i, Reader.ReadInteger());
        Reader.ReadListEnd();
      },
      [&grid](TWriter& Writer) {
        Writer.WriteListBegin();
        for (Integer i = 0; i < grid.RowCount(); ++i) Writer.WriteInteger(grid.GetRowHeights(i));
        Writer.WriteListEnd();
      },
      stored(grid.FRowHeights, Ancestor ? Ancestor->FRowHeights : TExtents()));
}

void TssGridFiler::DefineColours(TFiler* Filer) {
  TssCustomGrid& grid = FGrid;
  TssGridColInfo& cols = *grid.FssGridColInfo;
  TssGridRowInfo& rows = *grid.FssGridRowInfo;
  TssGridCellInfo& cells = *grid.FssGridCellInfo;
  // Each callback places the cursor itself, since the presence test and the writer share the
  // store's cursor and neither can rely on where the other left it.
  DefineItems(
      Filer, u"ColColor", cols.Count(), [&](Integer i) { return ColAt(cols, i).Color() != NoGridColor; },
      [&](TWriter& Writer, Integer i) { Writer.WriteInteger(ColAt(cols, i).Color()); },
      [&](TReader& Reader, Integer i) { grid.SetColColor(i, Reader.ReadInteger()); });
  DefineItems(
      Filer, u"RowColor", rows.Count(), [&](Integer i) { return RowAt(rows, i).Color() != NoGridColor; },
      [&](TWriter& Writer, Integer i) { Writer.WriteInteger(RowAt(rows, i).Color()); },
      [&](TReader& Reader, Integer i) { grid.SetRowColor(i, Reader.ReadInteger()); });
  DefineCells(
      Filer, u"CellColor", cells, [&](Integer c, Integer r) { return CellAt(cells, c, r).Color() != NoGridColor; },
      [&](TWriter& Writer, Integer c, Integer r) { Writer.WriteInteger(CellAt(cells, c, r).Color()); },
      [&](TReader& Reader, Integer c, Integer r) { grid.SetCellColor(c, r, Reader.ReadInteger()); });
}

void TssGridFiler::DefineFonts(TFiler* Filer) {
  TssCustomGrid& grid = FGrid;
  TssGridColInfo& cols = *grid.FssGridColInfo;
  TssGridRowInfo& rows = *grid.FssGridRowInfo;
  TssGridCellInfo& cells = *grid.FssGridCellInfo;
  // Dereferencing Font() relies on DefineItems calling the write callback only for items that
  // passed the presence test.
  DefineItems(
      Filer, u"ColFont", cols.Count(), [&](Integer i) { return ColAt(cols, i).Font() != nullptr; },
      [&](TWriter& Writer, Integer i) { WriteFont(Writer, *ColAt(cols, i).Font()); },
      [&](TReader& Reader, Integer i) { grid.SetColFont(i, ReadFont(Reader).get()); });
  DefineItems(
      Filer, u"RowFont", rows.Count(), [&](Integer i) { return RowAt(rows, i).Font() != nullptr; },
      [&](TWriter& Writer, Integer i) { WriteFont(Writer, *RowAt(rows, i).Font()); },
      [&](TReader& Reader, Integer i) { grid.SetRowFont(i, ReadFont(Reader).get()); });
  DefineCells(
      Filer, u"CellFont", cells, [&](Integer c, Integer r) { return CellAt(cells, c, r).Font() != nullptr; },
      [&](TWriter& Writer, Integer c, Integer r) { WriteFont(Writer, *CellAt(cells, c, r).Font()); },
      [&](TReader& Reader, Integer c, Integer r) { grid.SetCellFont(c, r, ReadFont(Reader).get()); });
}

void TssGridFiler::DefineLines(TFiler* Filer) {
  TssCustomGrid& grid = FGrid;
  TssGridColInfo& cols = *grid.FssGridColInfo;
  TssGridRowInfo& rows = *grid.FssGridRowInfo;
  // An entry is the index and WriteLine's three values, such as 2, psSolid, colour, 1 for a solid
  // pen of width 1 on column 2.
  DefineItems(
      Filer, u"ColLine", cols.Count(), [&](Integer i) { return ColAt(cols, i).Line() != nullptr; },
      [&](TWriter& Writer, Integer i) { WriteLine(Writer, *ColAt(cols, i).Line()); },
      [&](TReader& Reader, Integer i) { grid.SetColLine(i, ReadLine(Reader).get()); });
  DefineItems(
      Filer, u"RowLine", rows.Count(), [&](Integer i) { return RowAt(rows, i).Line() != nullptr; },
      [&](TWriter& Writer, Integer i) { WriteLine(Writer, *RowAt(rows, i).Line()); },
      [&](TReader& Reader, Integer i) { grid.SetRowLine(i, ReadLine(Reader).get()); });
}

// Outer picks the property name, the line set read and the setter alike. DefineCells does not fit
// here, because a cell gives up to four entries, which the reader has to gather before assigning.
void TssGridFiler::DefineCellLines(TFiler* Filer, bool Outer) {
  TssCustomGrid& grid = FGrid;
  TssGridCellInfo& cells = *grid.FssGridCellInfo;
  auto lineAt = [&cells, Outer](Integer c, Integer r) {
    cells.SetCol(c);
    cells.SetRow(r);
    return Outer ? cells.CellOuterLine() : cells.CellInnerLine();
  };
  bool any = false;
  for (Integer c = 0; c < cells.ColCount() && !any; ++c) {
    for (Integer r = 0; r < cells.RowCount() && !any; ++r) {
      const TssCellLine* line = lineAt(c, r);
      // A line set can exist with all four pens missing; it would write no entry, so it does not
      // count as data.
      any = line != nullptr && line->isLineSetting();
    }
  }
  auto assign = [&grid, Outer](Integer Col, Integer Row, const TssCellLine* Line) {
    if (Outer) {
      grid.SetCellOuterLine(Col, Row, Line);
    } else {
      grid.SetCellInnerLine(Col, Row, Line);
    }
  };
  Filer->DefineProperty(
      Outer ? u"CellOuterLine" : u"CellInnerLine",
      [&assign](TReader& Reader) {
        Reader.ReadListBegin();
        // The code below reads a first entry without asking, so an empty list has to end here.
        if (Reader.EndOfList()) return Reader.ReadListEnd();
        // Entries of one cell follow each other; the collected set goes to its cell once the
        // next entry names another cell or the list ends.
        Integer col = Reader.ReadInteger();
        Integer row = Reader.ReadInteger();
        // Gathering matters because TssCellLine::Assign frees the sides its source lacks, so
        // separate sets for each side would replace one another. Entries (1, 2, side 0), (1, 2,
        // side 3) and (1, 4, side 1) give cell (1, 2) one set with two pens and cell (1, 4)
        // another.
        TComponentPtr<TssCellLine> line = MakeComponent<TssCellLine>(nullptr);
        for (;;) {
          const Integer side = Reader.ReadInteger();
          TPen pen;
          pen.SetColor(Reader.ReadInteger());
          pen.SetStyle(StyleOf(Reader.ReadString()));
          pen.SetWidth(Reader.ReadInteger());
          // An unknown side is dropped only after its pen values are read, which keeps the stream
          // in step; SetSidePen would take it for the right line.
          if (side >= 0 && side <= 3) SetSidePen(*line, side, &pen);
          if (Reader.EndOfList()) break;
          const Integer nextCol = Reader.ReadInteger();
          const Integer nextRow = Reader.ReadInteger();
          if (nextCol == col && nextRow == row) continue;
          assign(col, row, line.get());
          // A fresh set keeps the finished cell's sides from passing to the next cell.
          line = MakeComponent<TssCellLine>(nullptr);
          col = nextCol;
          row = nextRow;
        }
        // The loop assigns a cell only on meeting the next one, so the last cell is still pending
        // here.
        assign(col, row, line.get());
        Reader.ReadListEnd();
      },
      [&](TWriter& Writer) {
        Writer.WriteListBegin();
        for (Integer c = 0; c < cells.ColCount(); ++c) {
          for (Integer r = 0; r < cells.RowCount(); ++r) {
            TssCellLine* line = lineAt(c, r);
            if (line == nullptr) continue;
            // With the sides as the innermost loop, a cell's entries stay together, as the reader
            // requires.
            for (Integer side = 0; side < 4; ++side) {
              const TPen* pen = SidePen(*line, side);
              if (pen == nullptr) continue;
              Writer.WriteInteger(c);
              Writer.WriteInteger(r);
              Writer.WriteInteger(side);
              // The colour comes before the style name here, unlike in WriteLine, so WriteLine and
              // ReadLine cannot serve this list.
              Writer.WriteInteger(pen->Color());
              Writer.WriteString(StyleName(*pen));
              Writer.WriteInteger(pen->Width());
            }
          }
        }
        Writer.WriteListEnd();
      },
      any);
}

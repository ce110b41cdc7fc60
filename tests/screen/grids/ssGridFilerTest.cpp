/*
 * Checks how a grid's widths, heights, colours, fonts and lines are stored in a component stream
 * and read back. Most of it runs one path: build a grid, give it attributes, write it, then list
 * the stored property names, read the raw values or load a second grid and compare. Further tests
 * cover when a property is left out and when loading has to fail, the latter with a list too short
 * for the grid or with a count patched into the bytes. Writing rewinds the stream, so reading can
 * follow directly.
 */
#include "screen/grids/ssGridFiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screen/grids/ssDrawGrid.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// Opens the switch for saving cell extents to the tests. Painting is empty because these tests
// look only at streams and stored attributes.
class TStoredGrid : public TssCustomGrid {
  CLASS_INFO(TStoredGrid, TssCustomGrid)

 public:
  explicit TStoredGrid(TComponent* AOwner) : TssCustomGrid(AOwner) {}

  using TssCustomGrid::FSaveCellExtents;

 protected:
  void PaintCell(Integer, Integer, TRect, TGridDrawState) override {}
};

std::vector<Byte> Bytes(TMemoryStream& stream) {
  return std::vector<Byte>(stream.Memory(), stream.Memory() + stream.Size());
}

class GridFilerTest : public ScreenTest {
 protected:
  // A grid on a form of its own, with counts set as a form's published ones would be.
  TStoredGrid* NewGrid(Integer cols = 5, Integer rows = 5) {
    TForm* form = NewForm(Bounds(0, 0, 400, 300));
    auto* grid = NewComponent<TStoredGrid>(form);
    grid->SetParent(form);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    return grid;
  }

  // With an ancestor, what equals the ancestor's is left out; without one, the grid is written on
  // its own. The rewind lets a reader start at the signature.
  static void Write(TMemoryStream& stream, TStoredGrid* grid, TStoredGrid* ancestor = nullptr) {
    TWriter(stream).WriteDescendent(grid, ancestor);
    stream.SetPosition(0);
  }

  static void Read(TMemoryStream& stream, TStoredGrid* grid) {
    stream.SetPosition(0);
    TReader(stream).ReadRootComponent(grid);
  }

  // A reader placed at the value of one of the root's properties.
  static TReader& At(TReader& reader, const String& name) {
    // A root begins with the signature, then two strings, its class name and its component name,
    // and after them pairs of property name and value. Values of other properties are skipped
    // whole. The stream must stand at its start, and if the name is absent the reader stops at the
    // end of the list.
    reader.ReadSignature();
    reader.ReadStr();
    reader.ReadStr();
    while (!reader.EndOfList() && reader.ReadStr() != name) reader.SkipValue();
    return reader;
  }

  static bool Has(const std::vector<String>& names, const String& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

// The order counts: the round trip compares the stored names with this list as a sequence, not as
// a set.
const std::vector<String> TwelveProperties = {u"ColWidths", u"RowHeights",    u"ColColor",     u"RowColor",
                                              u"CellColor", u"ColFont",       u"RowFont",      u"CellFont",
                                              u"ColLine",   u"RowLine",       u"CellOuterLine", u"CellInnerLine"};

void Decorate(TStoredGrid& grid) {
  grid.SetColWidths(1, 80);
  grid.SetRowHeights(3, 30);
  grid.SetColColor(2, clYellow);
  grid.SetRowColor(4, clAqua);
  grid.SetCellColor(3, 1, clRed);
  TFont font;
  font.SetName(u"ＭＳ 明朝");
  font.SetHeight(-16);
  font.SetStyle(TFontStyles{fsBold, fsUnderline});
  grid.SetColFont(1, &font);
  // The same font object is changed and handed over again. Column 1 is later expected bold and
  // underlined and row 2 italic, so each call has to take the values the font has at that moment.
  font.SetStyle(TFontStyles{fsItalic});
  grid.SetRowFont(2, &font);
  grid.SetCellFont(4, 4, &font);
  TPen pen;
  pen.SetWidth(2);
  pen.SetStyle(psDot);
  pen.SetColor(clBlue);
  grid.SetColLine(0, &pen);
  grid.SetRowLine(1, &pen);
  auto line = MakeComponent<TssCellLine>(nullptr);
  line->SetBottomLine(&pen);
  // The bottom line was set while the pen was blue, so cell (2, 3) gets a blue bottom and a green
  // right line from one pen object.
  pen.SetColor(clGreen);
  line->SetRightLine(&pen);
  grid.SetCellOuterLine(2, 3, line.get());
  // Without its bottom line, the set that goes to cell (1, 1) holds the right line alone, so a
  // partly filled set is streamed too.
  line->SetBottomLine(nullptr);
  grid.SetCellInnerLine(1, 1, line.get());
}

TEST_F(GridFilerTest, EveryAttributeComesBackAndIsWrittenAgainByteForByte) {
  TStoredGrid* grid = NewGrid();
  Decorate(*grid);
  TMemoryStream stream;
  Write(stream, grid);
  std::vector<String> stored;
  // The stream also holds properties other than the twelve. They are dropped here, while the order
  // of the rest is kept.
  for (const String& name : RootPropertyNames(stream)) {
    if (Has(TwelveProperties, name)) stored.push_back(name);
  }
  EXPECT_EQ(stored, TwelveProperties) << "all twelve, in their order";

  TStoredGrid* copy = NewGrid();
  Read(stream, copy);
  // Before the reads below: reading a cell's line set completes it with the default pens.
  TMemoryStream again;
  Write(again, copy);
  EXPECT_EQ(Bytes(again), Bytes(stream));
  EXPECT_EQ(copy->GetColWidths(1), 80);
  // Column 0 was never given a width, so it must come back with the default and not with its
  // neighbour's 80.
  EXPECT_EQ(copy->GetColWidths(0), 64);
  EXPECT_EQ(copy->GetRowHeights(3), 30);
  EXPECT_EQ(copy->GetColColor(2), clYellow);
  EXPECT_EQ(copy->GetRowColor(4), clAqua);
  EXPECT_EQ(copy->GetCellColor(3, 1), clRed);
  ASSERT_TRUE(copy->IsSetColFont(1));
  EXPECT_EQ(copy->EffectiveColFont(1)->Name(), u"ＭＳ 明朝");
  EXPECT_EQ(copy->EffectiveColFont(1)->Height(), -16);
  EXPECT_EQ(copy->EffectiveColFont(1)->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(copy->EffectiveRowFont(2)->Style(), (TFontStyles{fsItalic}));
  EXPECT_TRUE(copy->IsSetCellFont(4, 4));
  ASSERT_NE(copy->EffectiveColLine(0), nullptr);
  EXPECT_EQ(copy->EffectiveColLine(0)->Width(), 2);
  EXPECT_EQ(copy->EffectiveColLine(0)->Style(), psDot);
  EXPECT_EQ(copy->EffectiveRowLine(1)->Color(), clBlue);
  TssCellLine* outer = copy->GetCellOuterLine(2, 3);
  ASSERT_NE(outer->BottomLine(), nullptr);
  ASSERT_NE(outer->RightLine(), nullptr);
  EXPECT_EQ(outer->BottomLine()->Color(), clBlue);
  EXPECT_EQ(outer->RightLine()->Color(), clGreen);
  EXPECT_TRUE(copy->IsSetCellLine(1, 1));
}

TEST_F(GridFilerTest, WithoutSavingCellExtentsNoneOfTheTwelveIsStored) {
  TStoredGrid* grid = NewGrid();
  Decorate(*grid);
  // Switched off after decorating: the attributes are there, and only the writing must leave them
  // out.
  grid->FSaveCellExtents = false;
  TMemoryStream stream;
  Write(stream, grid);
  for (const String& name : RootPropertyNames(stream)) EXPECT_FALSE(Has(TwelveProperties, name)) << StringToUtf8(name);
}

TEST_F(GridFilerTest, WidthsEqualToTheAncestorsAreNotStored) {
  TStoredGrid* ancestor = NewGrid();
  TStoredGrid* grid = NewGrid();
  ancestor->SetColWidths(1, 80);
  grid->SetColWidths(1, 80);
  TMemoryStream same;
  Write(same, grid, ancestor);
  EXPECT_FALSE(Has(RootPropertyNames(same), u"ColWidths"));
  // One differing column is enough: column 1 still equals the ancestor's, yet the width list is
  // stored again.
  grid->SetColWidths(2, 10);
  TMemoryStream differs;
  Write(differs, grid, ancestor);
  EXPECT_TRUE(Has(RootPropertyNames(differs), u"ColWidths"));
  EXPECT_FALSE(Has(RootPropertyNames(differs), u"RowHeights")) << "both have none";
}

TEST_F(GridFilerTest, ACellColourEqualToTheBackgroundIsNotStored) {
  TStoredGrid* grid = NewGrid();
  // The colour is set explicitly but equals the grid's own, so the cell would look the same
  // without it.
  grid->SetCellColor(2, 2, grid->Color());
  TMemoryStream stream;
  Write(stream, grid);
  EXPECT_FALSE(Has(RootPropertyNames(stream), u"CellColor"));
  EXPECT_FALSE(Has(RootPropertyNames(stream), u"ColWidths")) << "no extents of its own";
}

TEST_F(GridFilerTest, FontValuesAndCellLineEntriesInTheirOrder) {
  TStoredGrid* grid = NewGrid();
  Decorate(*grid);
  TMemoryStream stream;
  Write(stream, grid);
  {
    // This reader has its own block so that it is gone before the stream is rewound for the next
    // one; both work on the same stream and its position.
    TReader reader(stream);
    At(reader, u"ColFont").ReadListBegin();
    // Each font entry starts with the index it belongs to. Only column 1 was given a font, so
    // after its seven values the list must end.
    EXPECT_EQ(reader.ReadInteger(), 1);
    EXPECT_EQ(reader.ReadInteger(), DEFAULT_CHARSET);
    EXPECT_EQ(reader.ReadInteger(), clWindowText);
    EXPECT_EQ(reader.ReadInteger(), -16);
    EXPECT_EQ(reader.ReadString(), u"ＭＳ 明朝");
    EXPECT_EQ(reader.ReadInteger(), 0) << "default pitch";
    EXPECT_EQ(reader.ReadInteger(), 257) << "bold and underline";
    EXPECT_TRUE(reader.EndOfList());
  }
  stream.SetPosition(0);
  TReader reader(stream);
  At(reader, u"CellOuterLine").ReadListBegin();
  struct TEntry {
    Integer Col, Row, Side;
    TColor Color;
    const char16_t* Style;
    Integer Width;
  };
  // Cell (2, 3) has two lines and so gives two entries, each repeating the column and row. Side 1
  // is the blue bottom line and side 3 the green right one.
  for (const TEntry& e : {TEntry{2, 3, 1, clBlue, u"psDot", 2}, TEntry{2, 3, 3, clGreen, u"psDot", 2}}) {
    EXPECT_EQ(reader.ReadInteger(), e.Col);
    EXPECT_EQ(reader.ReadInteger(), e.Row);
    EXPECT_EQ(reader.ReadInteger(), e.Side) << "the bottom first";
    EXPECT_EQ(reader.ReadInteger(), e.Color) << "cell lines: the colour before the name";
    EXPECT_EQ(reader.ReadString(), e.Style);
    EXPECT_EQ(reader.ReadInteger(), e.Width);
  }
  EXPECT_TRUE(reader.EndOfList());
}

TEST_F(GridFilerTest, AShortWidthListFailsTheLoading) {
  TStoredGrid* grid = NewGrid(3, 3);
  // One width set is enough for the list to be stored, and it then covers all three columns. The
  // grid that reads it has four, and the missing width must raise an error, not leave the last
  // column as it was.
  grid->SetColWidths(0, 20);
  TMemoryStream stream;
  Write(stream, grid);
  TStoredGrid* wider = NewGrid(4, 3);
  EXPECT_THROW(Read(stream, wider), EReadError) << "three widths for four columns";
}

// The stream of a draw grid whose count property Name holds Count: written from a grid with
// a small count, its value then replaced.
std::vector<Byte> GridStreamWithCount(TssDrawGrid* grid, const char* name, Integer count) {
  TMemoryStream written;
  TWriter(written).WriteRootComponent(grid);
  const std::vector<Byte> bytes = Bytes(written);
  // The stored name is its length byte and its letters, such as 8 and "RowCount".
  const std::string key = std::string(1, static_cast<char>(std::strlen(name))) + name;
  const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end()) + key.size();
  // The count must fit a signed byte, as the 6 and 7 used here do. Its value is then one type byte
  // and one data byte, which is why the copying goes on at at + 2. The new count may take more
  // bytes, so the patched stream can be longer.
  EXPECT_EQ(*at, vaInt8);
  TMemoryStream value;
  TWriter(value).WriteInteger(count);
  std::vector<Byte> patched(bytes.begin(), at);
  patched.insert(patched.end(), value.Memory(), value.Memory() + value.Size());
  patched.insert(patched.end(), at + 2, bytes.end());
  return patched;
}

TEST_F(GridFilerTest, AStreamedCountBeyondAFormsGridIsRefusedAndChangesNothing) {
  TForm* form = NewForm(Bounds(0, 0, 400, 300));
  auto* source = NewComponent<TssDrawGrid>(form);
  // Counts other than the default 5, because a property at its default is not written and there
  // would be nothing to patch.
  source->SetColCount(6);
  source->SetRowCount(7);
  struct Case {
    const char* name;
    Integer count;
  };
  const std::vector<Case> cases = {{"RowCount", 10000000}, {"RowCount", 134217725}, {"ColCount", 1 << 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.count));
    const std::vector<Byte> bytes = GridStreamWithCount(source, c.name, c.count);
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<Integer>(bytes.size()));
    stream.SetPosition(0);
    auto* grid = NewComponent<TssDrawGrid>(NewForm(Bounds(0, 0, 400, 300)));
    // A mark in the grid before loading, to show that a refused count has not cleared or rebuilt
    // the cells.
    grid->SetCellColor(4, 4, clRed);
    EXPECT_THROW(TReader(stream).ReadRootComponent(grid), EReadError);
    // The other count may have been read before the refusal, so the grid need not be 5 by 5 still:
    // 6 columns with the old 5 rows make 30. The bound of 42 allows that. The product is taken in
    // 64 bits because an accepted count would overflow 32.
    EXPECT_LE(static_cast<Int64>(grid->ColCount()) * grid->RowCount(), 6 * 7);
    EXPECT_EQ(grid->GetCellColor(4, 4), clRed);
  }
  // The same patching with a moderate count must load, so the refusals above come from the size of
  // the count and not from the patched bytes.
  const std::vector<Byte> bytes = GridStreamWithCount(source, "RowCount", 1000);
  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<Integer>(bytes.size()));
  stream.SetPosition(0);
  auto* grid = NewComponent<TssDrawGrid>(NewForm(Bounds(0, 0, 400, 300)));
  TReader(stream).ReadRootComponent(grid);
  EXPECT_EQ(grid->RowCount(), 1000) << "a count a form's grid can have is read";
}

}  // namespace

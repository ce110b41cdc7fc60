#pragma once
// TssMultiLineAttribute, the string grid's one cursor over the per-line attributes of its
// multi-line cells: the grid positions it on a cell (Col, Row) and a line (LineIndex) and
// reads or writes that line's alignment and font, which live in the cell attribute table and
// so move with their cells. LineItems offers the lines of the addressed cell as a string
// list: reading it splits the cell text anew, changing it writes the lines back, each ended
// by CR LF.
//
// Line attributes belong to line numbers, not to texts. Reaching the line attributes of a
// cell outside the attribute table raises the list's index error.

#include <memory>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "screen/grids/ssGridInfo.h"

class TssStringGrid;

class TssMultiLineAttribute : public TObject {
  CLASS_INFO(TssMultiLineAttribute, TObject)

 public:
  explicit TssMultiLineAttribute(TssStringGrid* AOwner);
  ~TssMultiLineAttribute() override;
  TssMultiLineAttribute(const TssMultiLineAttribute&) = delete;
  TssMultiLineAttribute& operator=(const TssMultiLineAttribute&) = delete;

  Integer Col() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }
  Integer Row() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }
  Integer LineIndex() const { return FLineIndex; }
  void SetLineIndex(Integer Value) { FLineIndex = Value; }

  // The addressed cell's lines, split anew on every read; a change writes the cell text.
  TStringList* LineItems();

  // True (and left justified, and the cell's font) while the line has no attributes.
  bool DefaultAlignment() const;
  // False gives the line attributes of its own; True adds none.
  void SetDefaultAlignment(bool Value);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  bool DefaultFont() const;
  // True also frees the line's own font.
  void SetDefaultFont(bool Value);
  // The line's own font, else a copy of the cell's effective font whose change gives the
  // line a font of its own with the changed settings.
  TFont* Font();
  void SetFont(const TFont* Value);

 private:
  TssGridCellItem& AddressedCell() const;
  // The first attribute record of the addressed line, none when it has none.
  TssGridLineItem* LineItem() const;
  TssGridLineItem& NeededLineItem();
  void LineItemsChanged(TObject* Sender);
  void FontChanged(TObject* Sender);
  void CellChanged();

  TssStringGrid* FGrid;
  TssGridCellInfo* FCellInfo;
  Integer FCol = 0;
  Integer FRow = 0;
  Integer FLineIndex = 0;
  std::unique_ptr<TStringList> FLineItems;
  std::unique_ptr<TFont> FFont;
};

/*
 * Gives access to the text lines, alignment and font of one line of one grid cell, chosen
 * beforehand through the column, row and line index. Reads look up a record in the cell attribute
 * table and fall back to defaults; writes create the record when needed and then report the cell
 * as changed. The string list and the fallback font are single shared objects whose change events
 * write back to whatever cell and line are addressed at that moment, so the position must not move
 * between fetching one and changing it.
 */
#include "screen/grids/ssMultiLine.h"

#include <string_view>

#include "platform/rtl/PointerList.h"
#include "platform/rtl/StrUtils.h"
#include "screen/grids/ssStringGrid.h"

namespace {

constexpr std::u16string_view LineBreak = u"\r\n";

}  // namespace

TssMultiLineAttribute::TssMultiLineAttribute(TssStringGrid* AOwner)
    : FGrid(AOwner),
      FCellInfo(AOwner->FssGridCellInfo.get()),
      FLineItems(std::make_unique<TStringList>()),
      FFont(std::make_unique<TFont>()) {
  FLineItems->OnChange = [this](TObject* Sender) { LineItemsChanged(Sender); };
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TssMultiLineAttribute::~TssMultiLineAttribute() = default;

TStringList* TssMultiLineAttribute::LineItems() {
  // Silent while refilling; otherwise each Clear and Add would write a half-built text back to the
  // cell.
  FLineItems->OnChange = nullptr;
  FLineItems->Clear();
  const String text = AdjustLineBreaks(FGrid->Cells(FCol, FRow));
  std::u16string_view rest = text;
  for (auto end = rest.find(LineBreak); end != std::u16string_view::npos; end = rest.find(LineBreak)) {
    FLineItems->Add(String(rest.substr(0, end)));
    rest.remove_prefix(end + LineBreak.size());
  }
  // Text after the last break is a line only if not empty: "a CR LF b" and "a CR LF b CR LF" both
  // give two lines, so the closing break written by LineItemsChanged adds none.
  if (!rest.empty()) FLineItems->Add(String(rest));
  FLineItems->OnChange = [this](TObject* Sender) { LineItemsChanged(Sender); };
  return FLineItems.get();
}

void TssMultiLineAttribute::LineItemsChanged(TObject*) {
  String text;
  for (Integer i = 0; i < FLineItems->Count(); ++i) {
    text += FLineItems->Get(i);
    text += LineBreak;
  }
  FGrid->SetCells(FCol, FRow, text);
}

// Moves the table's own Col and Row and leaves them on this cell.
TssGridCellItem& TssMultiLineAttribute::AddressedCell() const {
  FCellInfo->SetCol(FCol);
  FCellInfo->SetRow(FRow);
  TssGridCellItem* cell = FCellInfo->Cell();
  if (cell == nullptr) ListIndexError(FCol >= FCellInfo->ColCount() ? FCol : FRow);
  return *cell;
}

TssGridLineItem* TssMultiLineAttribute::LineItem() const {
  TssGridCellItem& cell = AddressedCell();
  if (!cell.LineItems) return nullptr;
  for (TssGridLineItem& item : *cell.LineItems) {
    if (item.LineIndex == FLineIndex) return &item;
  }
  return nullptr;
}

TssGridLineItem& TssMultiLineAttribute::NeededLineItem() {
  if (TssGridLineItem* item = LineItem()) return *item;
  TssGridCellItem& cell = AddressedCell();
  if (!cell.LineItems) cell.LineItems = std::make_unique<std::vector<TssGridLineItem>>();
  // Adding a record may move the others of the cell, so references and pointers to them must not
  // be kept across this call.
  TssGridLineItem& item = cell.LineItems->emplace_back();
  item.LineIndex = FLineIndex;
  return item;
}

void TssMultiLineAttribute::CellChanged() { FGrid->CellChanged(FCol, FRow); }

bool TssMultiLineAttribute::DefaultAlignment() const {
  const TssGridLineItem* item = LineItem();
  return item == nullptr || item->DefaultAlignment;
}

void TssMultiLineAttribute::SetDefaultAlignment(bool Value) {
  if (!Value) {
    NeededLineItem().DefaultAlignment = false;
  } else if (TssGridLineItem* item = LineItem()) {
    // The stored alignment survives, so a later False brings it back; SetDefaultFont, in contrast,
    // drops the font.
    item->DefaultAlignment = true;
  }
  CellChanged();
}

TAlignment TssMultiLineAttribute::Alignment() const {
  const TssGridLineItem* item = LineItem();
  return item != nullptr ? item->Alignment : taLeftJustify;
}

void TssMultiLineAttribute::SetAlignment(TAlignment Value) {
  NeededLineItem().Alignment = Value;
  SetDefaultAlignment(false);
  CellChanged();
}

bool TssMultiLineAttribute::DefaultFont() const {
  const TssGridLineItem* item = LineItem();
  return item == nullptr || item->DefaultFont;
}

void TssMultiLineAttribute::SetDefaultFont(bool Value) {
  if (!Value) {
    NeededLineItem().DefaultFont = false;
  } else if (TssGridLineItem* item = LineItem()) {
    item->DefaultFont = true;
    item->Font.reset();
  }
  CellChanged();
}

TFont* TssMultiLineAttribute::Font() {
  if (TssGridLineItem* item = LineItem(); item != nullptr && item->Font) return item->Font.get();
  // Without this, merely reading the font would run FontChanged and give the line a font of its
  // own. The returned object is reused by the next call.
  FFont->OnChange = nullptr;
  FFont->Assign(FGrid->EffectiveCellFont(FCol, FRow));
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  return FFont.get();
}

void TssMultiLineAttribute::SetFont(const TFont* Value) {
  TssGridLineItem& item = NeededLineItem();
  if (!item.Font) item.Font = std::make_unique<TFont>();
  item.Font->Assign(Value);
  // Finds the record made above, so no second one is added and item stays valid.
  SetDefaultFont(false);
  CellChanged();
}

void TssMultiLineAttribute::FontChanged(TObject* Sender) { SetFont(static_cast<TFont*>(Sender)); }

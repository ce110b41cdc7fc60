/*
 * Holds a summary row's numbers in one flat vector and maps them to the table's columns as the
 * layout describes. Cells run by item, then line, then variant. AddItems follows this order when
 * it binds columns and CellIndex when it finds a cell, so a change to one needs the same change in
 * the other, or values land in the wrong columns. SumColumns builds a layout's column table on
 * first use, and Assign copies through that same table.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/rtl/Convert.h"

namespace {

constexpr Integer Variants = 3;

Integer CellsOf(const TY40SumItem& Item) { return (Item.Lines == 0 ? 1 : Item.Lines) * Variants; }

Integer CellCount(const TY40SumLayout& Layout) {
  Integer count = 0;
  for (const TY40SumItem& item : Layout.Items) count += CellsOf(item);
  return count;
}

// The scheme's column of a cell, or the table's own name where the layout renames it.
String CellColumn(const TY40SumLayout& Layout, const TY40SumItem& Item, Integer Line,
                  Integer Variant) {
  // The two sets differ in variant 0 alone: a lined item needs the underscore before its line
  // number, an unlined one is its bare name. Item YUPAY without lines gives YUPAY, YUPAY_CALC and
  // YUPAY_REV.
  static const std::array<const char16_t*, Variants> lined{u"_", u"_CALC", u"_REV"};
  static const std::array<const char16_t*, Variants> unlined{u"", u"_CALC", u"_REV"};
  const String name = Item.Lines == 0 ? Item.Name + unlined[Variant]
                                      : Item.Name + lined[Variant] + IntToStr(Line + 1);
  // Matched against the finished name, so one entry renames a single column, not a whole grid.
  for (const auto& [scheme, table] : Layout.Renamed) {
    if (scheme == name) return table;
  }
  return name;
}

}  // namespace

// The cells' column makers, one per cell index, for integer and for currency cells.
struct TY40SumColumns {
  using R = TY40SumRecord;
  using C = TY40Columns<R>;
  using TMaker = TY40Column<R> (*)(String, Integer, Byte);

  template <std::size_t... I>
  static constexpr std::array<TMaker, sizeof...(I)> IntMakers(std::index_sequence<I...>) {
    // The cell index is a template argument, so each index needs its own function, made at compile
    // time; the array lets an index known only at run time choose among them.
    return {&C::template Int<&R::FCells, static_cast<int>(I)>...};
  }
  template <std::size_t... I>
  static constexpr std::array<TMaker, sizeof...(I)> CurrMakers(std::index_sequence<I...>) {
    return {&C::template Curr<&R::FCells, static_cast<int>(I)>...};
  }

  // Cell is passed by reference so that the call for the items after the text goes on numbering
  // where the first call stopped.
  static void AddItems(std::vector<TY40Column<R>>& Columns, const TY40SumLayout& Layout,
                       Integer From, Integer To, Integer& Cell) {
    static constexpr auto ints = IntMakers(std::make_index_sequence<SumMaxCells>());
    static constexpr auto currs = CurrMakers(std::make_index_sequence<SumMaxCells>());
    for (Integer k = From; k < To; ++k) {
      const TY40SumItem& item = Layout.Items[k];
      const Integer lines = item.Lines == 0 ? 1 : item.Lines;
      for (Integer line = 0; line < lines; ++line) {
        for (Integer variant = 0; variant < Variants; ++variant, ++Cell) {
          const TMaker make = item.IsCurrency ? currs[Cell] : ints[Cell];
          Columns.push_back(make(CellColumn(Layout, item, line, variant), 0, 0));
        }
      }
    }
  }

  static std::unique_ptr<TY40ColumnTable<R>> Build(const TY40SumLayout& Layout) {
    // Must come before AddItems, which indexes maker arrays of exactly SumMaxCells entries with
    // the running cell number.
    Y40Assert(CellCount(Layout) <= SumMaxCells, u"Y40SumRecord");
    std::vector<TY40Column<R>> columns{C::Int<&R::FId>(u"ID"),
                                       C::Date<&R::FLastUpDate>(u"LASTUPDATE")};
    const Integer items = static_cast<Integer>(Layout.Items.size());
    Integer cell = 0;
    AddItems(columns, Layout, 0, Layout.ItemsBeforeSummary, cell);
    // A text of several lines, whose width leaves its line breaks out: its column is as wide
    // as the table makes it, and the width is checked by the setter alone.
    columns.push_back(C::Custom<&R::FSummary>(
        Layout.Prefix + u"SUMMARY", [](R& r, const TField& f) { r.FSummary = f.AsString(); },
        [](const R& r, TField& f) { f.SetAsString(r.FSummary); }));
    AddItems(columns, Layout, Layout.ItemsBeforeSummary, items, cell);
    columns.push_back(C::Code<&R::FETaxShinkokuDiv, etsInit>(Layout.Prefix + u"ETAXSHINKOKUDIV"));
    columns.push_back(C::Code<&R::FGoukeiCalcDiv, gcdInit>(Layout.Prefix + u"GOUKEICALCDIV"));
    return std::make_unique<TY40ColumnTable<R>>(std::move(columns), &R::FReadImage);
  }
};

const TY40ColumnTable<TY40SumRecord>& SumColumns(const TY40SumLayout& Layout) {
  // Keyed by the layout's address, not its content: two equal layouts at different addresses get a
  // table each.
  static std::map<const TY40SumLayout*, std::unique_ptr<TY40ColumnTable<TY40SumRecord>>> tables;
  std::unique_ptr<TY40ColumnTable<TY40SumRecord>>& table = tables[&Layout];
  if (!table) table = TY40SumColumns::Build(Layout);
  return *table;
}

// ---- TY40SumRecord

TY40SumRecord::TY40SumRecord(const TY40SumLayout& Layout, TKanyo* Kanyo)
    : FLayout(Layout), FKanyo(Kanyo), FCells(CellCount(Layout)) {
  // SetSummary calls through this pointer without testing it.
  Y40Assert(Kanyo != nullptr, u"Y40SumRecord");
}

TY40SumRecord::~TY40SumRecord() = default;

void TY40SumRecord::Assign(const TY40SumRecord* Source) {
  // One layout object for both records means equal cell counts and the same columns, which the
  // copy through this record's table relies on.
  if (Source == nullptr || Source == this || &Source->FLayout != &FLayout) return;
  // These three are not columns of the table, so the copy below does not reach them.
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FKanyo = Source->FKanyo;
  SumColumns(FLayout).Copy(*this, *Source);
}

void TY40SumRecord::SetId(const TQvNum& Value) { AssignNumChanged(FId, Value, FIsAlt); }

void TY40SumRecord::SetLastUpDate(const TssDate& Value) {
  AssignDateChanged(FLastUpDate, Value, FIsAlt);
}

Integer TY40SumRecord::ItemOf(const char16_t* Name) const {
  const auto found = std::find_if(FLayout.Items.begin(), FLayout.Items.end(),
                                  [Name](const TY40SumItem& item) { return item.Name == Name; });
  // Without this, an unknown name would give Items.size(), which CellIndex answers with -1: reads
  // would return nullptr and writes would be dropped silently.
  Y40Assert(found != FLayout.Items.end(), u"Y40SumRecord");
  return static_cast<Integer>(found - FLayout.Items.begin());
}

Integer TY40SumRecord::CellIndex(Integer Item, Integer Line, Integer Variant) const {
  if (Item < 0 || Item >= static_cast<Integer>(FLayout.Items.size())) return -1;
  if (Variant < 0 || Variant >= Variants) return -1;
  const TY40SumItem& item = FLayout.Items[Item];
  if (Line < 0 || Line >= (item.Lines == 0 ? 1 : item.Lines)) return -1;
  Integer index = 0;
  for (Integer k = 0; k < Item; ++k) index += CellsOf(FLayout.Items[k]);
  return index + Line * Variants + Variant;
}

const TQvNum* TY40SumRecord::Cell(Integer Item, Integer Line, Integer Variant) const {
  const Integer index = CellIndex(Item, Line, Variant);
  return index < 0 ? nullptr : &FCells[index];
}

void TY40SumRecord::SetCell(Integer Item, Integer Line, Integer Variant, const TQvNum& Value) {
  const Integer index = CellIndex(Item, Line, Variant);
  if (index < 0) return;
  // Passes on the record's own flag only; unlike a changed text, a changed cell does not call the
  // client's mark.
  AssignNumChanged(FCells[index], Value, FIsAlt);
}

void TY40SumRecord::SetSummary(const String& Value) {
  // FIsAlt may already be true from an earlier setter, so a separate flag tells whether this call
  // changed the text.
  bool changed = false;
  AssignMemoChanged2(FSummary, FIsAlt, Value, changed, FLayout.SummaryBytes);
  if (changed) (FKanyo->*FLayout.Mark)(lcNeedCalc);
}

void TY40SumRecord::SetETaxShinkokuDiv(TeTaxShinkokuDiv Value) {
  AssignByteChanged(FETaxShinkokuDiv, FIsAlt, Value);
}

void TY40SumRecord::SetGoukeiCalcDiv(TGoukeiCalcDiv Value) {
  AssignByteChanged(FGoukeiCalcDiv, FIsAlt, Value);
}

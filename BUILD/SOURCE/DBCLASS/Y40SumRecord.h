#pragma once
// The summary records (合計表): one row of a summary table per record, told apart by its
// total-calculation kind. Every table of the family has the same layout, an id, the date of
// the last write, grids of numbers, a free text, the e-filing declaration kind and the
// total-calculation kind; the tables differ only in their name, column prefix, grids, text
// width and the client mark that a changed text sets. A TY40SumLayout states those
// differences, and TY40SumRecord holds a row of any of them; each table's record class names
// its own grids over it.
//
// A grid of L lines has L x 3 cells, line i and variant j in the columns <ITEM>_<i+1>,
// <ITEM>_CALC<i+1> and <ITEM>_REV<i+1>; an item without lines has the three cells <ITEM>,
// <ITEM>_CALC and <ITEM>_REV.

#include <vector>

#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

class TKanyo;
class TY40SumRecord;

// One grid: its item name, its lines (0 for an item without lines) and whether its cells hold
// persons and counts (integers) or amounts (currency).
struct TY40SumItem {
  String Name;
  Integer Lines = 0;
  bool IsCurrency = false;
};

// The named accessors of a record's grids: Name(i, j) and SetName(i, j, Value) for a grid
// of lines, Name(j) and SetName(j, Value) for an item without lines, over the layout's item
// named Item. Each accessor finds the item's place once, since a record class has one layout;
// a name the layout lacks fails the data model's assertion at the first call.
#define Y40_SUM_GRID(Name, Item)                                    \
  const TQvNum* Name(Integer i, Integer j) const {                  \
    static const Integer item = ItemOf(Item);                       \
    return Cell(item, i, j);                                        \
  }                                                                 \
  void Set##Name(Integer i, Integer j, const TQvNum& Value) {       \
    static const Integer item = ItemOf(Item);                       \
    SetCell(item, i, j, Value);                                     \
  }
#define Y40_SUM_CELLS(Name, Item)                                   \
  const TQvNum* Name(Integer j) const {                             \
    static const Integer item = ItemOf(Item);                       \
    return Cell(item, 0, j);                                        \
  }                                                                 \
  void Set##Name(Integer j, const TQvNum& Value) {                  \
    static const Integer item = ItemOf(Item);                       \
    SetCell(item, 0, j, Value);                                     \
  }
// The text and the two kinds under the record's own names (Pfx Sa: SaSummary, SetSaSummary,
// SaETaxShinkokuDiv, ...).
#define Y40_SUM_TEXT_AND_KINDS(Pfx)                                                     \
  const String& Pfx##Summary() const { return Summary(); }                              \
  void Set##Pfx##Summary(const String& Value) { SetSummary(Value); }                    \
  TeTaxShinkokuDiv Pfx##ETaxShinkokuDiv() const { return ETaxShinkokuDiv(); }           \
  void Set##Pfx##ETaxShinkokuDiv(TeTaxShinkokuDiv Value) { SetETaxShinkokuDiv(Value); } \
  TGoukeiCalcDiv Pfx##GoukeiCalcDiv() const { return GoukeiCalcDiv(); }                 \
  void Set##Pfx##GoukeiCalcDiv(TGoukeiCalcDiv Value) { SetGoukeiCalcDiv(Value); }

// The most cells any summary table has.
inline constexpr Integer SumMaxCells = 144;

struct TY40SumLayout {
  String Table;
  // The prefix of the id-less columns: <Prefix>SUMMARY, <Prefix>ETAXSHINKOKUDIV and
  // <Prefix>GOUKEICALCDIV.
  String Prefix;
  std::vector<TY40SumItem> Items;
  // How many items stand before the text column; the others follow it.
  Integer ItemsBeforeSummary = 0;
  Integer SummaryBytes = 0;
  // Columns that break the scheme: the scheme's name and the table's.
  std::vector<std::pair<String, String>> Renamed;
  // The client mark that a changed text and a delete set to lcNeedCalc.
  void (TKanyo::*Mark)(TListCalcDiv) = nullptr;
};

// The columns of the layout's table in table order; built once per layout, which must live
// as long as the program.
const TY40ColumnTable<TY40SumRecord>& SumColumns(const TY40SumLayout& Layout);

class TY40SumRecord : public TY40ClassBase {
  CLASS_INFO(TY40SumRecord, TY40ClassBase)
  friend class TY40SumDBCtrl;
  friend struct TY40SumColumns;

 public:
  TY40SumRecord(const TY40SumRecord&) = delete;
  TY40SumRecord& operator=(const TY40SumRecord&) = delete;
  ~TY40SumRecord() override;

  // Every member by value, WriteMode, IsAlt and the client included. Nothing for nullptr, the
  // record itself or a record of another table.
  void Assign(const TY40SumRecord* Source);

  const TY40SumLayout& Layout() const { return FLayout; }
  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  TKanyo* Kanyo() const { return FKanyo; }
  // Id is set.
  bool TourokuCheck() const { return !FId.IsNull(); }

  const TQvNum& Id() const { return FId; }
  void SetId(const TQvNum& Value);
  const TssDate& LastUpDate() const { return FLastUpDate; }
  void SetLastUpDate(const TssDate& Value);

  // The cell of the item's line and variant (line 0 for an item without lines); nullptr
  // outside the grid.
  const TQvNum* Cell(Integer Item, Integer Line, Integer Variant) const;
  // Copies the value into the cell (null clears it); IsAlt when it differs. Ignored outside
  // the grid.
  void SetCell(Integer Item, Integer Line, Integer Variant, const TQvNum& Value);

  const String& Summary() const { return FSummary; }
  // ESizeError "文字列が長すぎます" (nothing changed) beyond the layout's width, CR LF pairs
  // not counted; a different text sets IsAlt and the client's mark.
  void SetSummary(const String& Value);
  TeTaxShinkokuDiv ETaxShinkokuDiv() const { return FETaxShinkokuDiv; }
  void SetETaxShinkokuDiv(TeTaxShinkokuDiv Value);
  TGoukeiCalcDiv GoukeiCalcDiv() const { return FGoukeiCalcDiv; }
  void SetGoukeiCalcDiv(TGoukeiCalcDiv Value);

 protected:
  // Kanyo: the client; required, since a changed text marks it; not owned.
  TY40SumRecord(const TY40SumLayout& Layout, TKanyo* Kanyo);
  // The place of the layout's item of that name in its Items; EAssertionFailed for a name the
  // layout lacks.
  Integer ItemOf(const char16_t* Name) const;

 private:
  // The index of the cell in FCells; -1 outside the grid.
  Integer CellIndex(Integer Item, Integer Line, Integer Variant) const;

  const TY40SumLayout& FLayout;
  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  TQvNum FId;
  TssDate FLastUpDate;
  std::vector<TQvNum> FCells;
  String FSummary;
  TeTaxShinkokuDiv FETaxShinkokuDiv = etsInit;
  TGoukeiCalcDiv FGoukeiCalcDiv = gcdInit;
};

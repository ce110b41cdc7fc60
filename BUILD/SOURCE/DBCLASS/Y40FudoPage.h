#pragma once
// One page of a real-estate payment record (usage fees, purchase prices, brokerage fees). A
// record may run over several pages of the statutory form; each page is one row of its table
// and the pages of one record form a record group: the rows with one PARENTID, the first page
// with PAGEINDEX 0 and an ID equal to PARENTID, the further pages with PAGEINDEX 1, 2, ... and
// ids of their own. Sixteen header columns hold the same value on every page of a group; the
// lines, the text and the broker belong to the page alone.
//
// TY40FudoPage holds what every page of the three tables has: the record base, the header,
// the text, the group key and the e-filing kinds. A table's record class derives from
// TY40FudoPageOf<TRecord>, declares its own lines and its column table, and names its setter
// rules in the table's Family:
// - plain: the value is stored, IsAlt when it differs;
// - mark: as plain, and a changed value sets the client's change mark of the table;
// - total: as mark, and first, when the value differs (numbers compared with null as 0), the
//   client's linked total of the table goes from lcDone to lcNeedCalc;
// - total only: the linked total as in total, then plain.

#include <array>
#include <iterator>
#include <vector>

#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/db/Query.h"
#include "platform/rtl/Types.h"

class TKanyo;

enum TY40FudoRule : Byte { frPlain, frMark, frTotal, frTotalOnly };

// The client's marks of one table.
struct TY40FudoMarks {
  const TQvNum& (TKanyo::*MaxId)() const;
  void (TKanyo::*SetMaxId)(const TQvNum&);
  TListCalcDiv (TKanyo::*RendoDiv)() const;
  void (TKanyo::*SetRendoDiv)(TListCalcDiv);
  void (TKanyo::*SetIsChange)(TListCalcDiv);
};

// What the tables of the page scheme differ in, beside their columns.
struct TY40FudoLayout {
  String Table;
  // The unit that assertions name.
  const char16_t* Unit;
  // Lines a page; the amounts PAY_1 .. PAY_<Lines>.
  Integer Lines;
  TY40FudoMarks Marks;
  // The assignments of the roll-over's ntMoji statement, after " UpDate <Table>" and " Set ".
  std::vector<String> MojiClears;
};

// The client's linked total of the layout's table: lcDone becomes lcNeedCalc, any other state
// stays. Nothing for nullptr.
void MarkFudoRendoNeedCalc(TKanyo* Kanyo, const TY40FudoLayout& Layout);

// Accessors of a page's own members, over the setter rules of its column table: a text, a
// number, a date and a yes/no value held as TBool, and the same for a line (an index outside
// the page's lines reads as an empty text or nullptr, and its setter does nothing).
#define Y40_FUDO_TEXT(Name)                                \
  const String& Name() const { return F##Name; }           \
  void Set##Name(const String& Value) { SetTextOf(F##Name, Value); }
#define Y40_FUDO_NUM(Name)                                 \
  const TQvNum& Name() const { return F##Name; }           \
  void Set##Name(const TQvNum& Value) { SetNumOf(F##Name, Value); }
#define Y40_FUDO_DATE(Name)                                \
  const TssDate& Name() const { return F##Name; }          \
  void Set##Name(const TssDate& Value) { SetDateOf(F##Name, Value); }
#define Y40_FUDO_FLAG(Name)                                \
  bool Name() const { return TBoolToBoolean(F##Name); }    \
  void Set##Name(bool Value) { SetFlagOf(F##Name, Value); }
#define Y40_FUDO_TEXTS(Name)                                                      \
  String Name(Integer i) const { return IsLine(F##Name, i) ? F##Name[i] : String(); } \
  void Set##Name(Integer i, const String& Value) {                                \
    if (IsLine(F##Name, i)) SetTextOf(F##Name[i], Value);                         \
  }
#define Y40_FUDO_NUMS(Name)                                                          \
  const TQvNum* Name(Integer i) const { return IsLine(F##Name, i) ? &F##Name[i] : nullptr; } \
  void Set##Name(Integer i, const TQvNum& Value) {                                   \
    if (IsLine(F##Name, i)) SetNumOf(F##Name[i], Value);                             \
  }
#define Y40_FUDO_DATES(Name)                                                          \
  const TssDate* Name(Integer i) const { return IsLine(F##Name, i) ? &F##Name[i] : nullptr; } \
  void Set##Name(Integer i, const TssDate& Value) {                                   \
    if (IsLine(F##Name, i)) SetDateOf(F##Name[i], Value);                             \
  }

class TY40FudoPage : public TY40ClassBase {
  CLASS_INFO(TY40FudoPage, TY40ClassBase)
  friend class TY40FudoPageDBCtrl;

 public:
  TY40FudoPage(const TY40FudoPage&) = delete;
  TY40FudoPage& operator=(const TY40FudoPage&) = delete;
  ~TY40FudoPage() override;

  // Every member by value, WriteMode, IsAlt, the client and the counted values included.
  // Nothing for nullptr, the page itself or a page of another table.
  void Assign(const TY40FudoPage* Source);

  const TY40FudoLayout& Layout() const { return FLayout; }
  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  TKanyo* Kanyo() const { return FKanyo; }
  // Id is set.
  bool TourokuCheck() const { return !FId.IsNull(); }

  Y40_FUDO_NUM(Id)
  Y40_FUDO_DATE(LastUpDate)
  Y40_FUDO_FLAG(TeishutuDiv)
  Y40_FUDO_TEXT(Zip)
  Y40_FUDO_TEXT(Address1)
  Y40_FUDO_TEXT(Address2)
  Y40_FUDO_TEXT(Name)
  // At most 120 bytes, CR LF pairs not counted; mark.
  const String& Summary() const { return FSummary; }
  void SetSummary(const String& Value);
  Y40_FUDO_TEXT(PayerAddress1)
  Y40_FUDO_TEXT(PayerAddress2)
  Y40_FUDO_TEXT(PayerName)
  Y40_FUDO_TEXT(PayerTel1)
  Y40_FUDO_TEXT(PayerTel2)
  Y40_FUDO_TEXT(PayerTel3)
  // -1 until the first page is first written; mark.
  Integer ParentID() const { return FParentID; }
  void SetParentID(Integer Value);
  Integer PageIndex() const { return FPageIndex; }
  void SetPageIndex(Integer Value);
  // The group's pages when the page was read (1 for a new page).
  Integer PageCount() const { return FPageCount; }
  TeTaxShinkokuDiv eTaxShinkokuDiv() const { return FeTaxShinkokuDiv; }
  void SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value);
  TFirstSendMargeDiv FirstSendMargeDiv() const { return FFirstSendMargeDiv; }
  void SetFirstSendMargeDiv(TFirstSendMargeDiv Value);
  Y40_FUDO_TEXT(HojinNo)
  Y40_FUDO_TEXT(KojinNo_GUID)
  Y40_FUDO_TEXT(KojinNo_Reason)

 protected:
  // Kanyo: the client; required, since setters mark it; not owned.
  TY40FudoPage(const TY40FudoLayout& Layout, TKanyo* Kanyo);

  // The setter family and text width of the member's column.
  struct TFacts {
    Byte Rule = frPlain;
    Integer Bytes = 0;
  };
  virtual TFacts FactsOf(const void* Member) const = 0;
  // The columns by name from the query's current row, and into the edit query's row.
  virtual void ReadColumns(TFDQuery& Query) = 0;
  virtual void WriteColumns(TFDQuery& Edit) const = 0;
  // Every column's member of Source, a page of the same class.
  virtual void CopyColumns(const TY40FudoPage& Source) = 0;
  // The header's members of Source (a page of the same class): the sixteen header columns.
  virtual void CopyHeader(const TY40FudoPage& Source) = 0;
  // The storage code of KOJINDIV.
  virtual String KojinDivCode() const = 0;
  // The counted values beside PageCount; nothing by default.
  virtual void CopyCounted(const TY40FudoPage& Source);

  template <class A>
  static bool IsLine(const A& Array, Integer i) {
    return i >= 0 && i < static_cast<Integer>(std::size(Array));
  }
  void SetTextOf(String& Field, const String& Value);
  void SetNumOf(TQvNum& Field, const TQvNum& Value);
  void SetDateOf(TssDate& Field, const TssDate& Value);
  void SetFlagOf(TBool& Field, bool Value);
  template <class E>
  void SetPlainCode(E& Field, E Value) {
    bool alt = false;
    AssignByteChanged(Field, alt, Value);
    Changed(frPlain, alt);
  }
  // IsAlt, and the change mark under mark and total, when Alt.
  void Changed(Byte Rule, bool Alt);

  const TY40FudoLayout& FLayout;
  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  TQvNum FId;
  TssDate FLastUpDate;
  TBool FTeishutuDiv = blTrue;
  String FZip;
  String FAddress1;
  String FAddress2;
  String FName;
  String FSummary;
  String FPayerAddress1;
  String FPayerAddress2;
  String FPayerName;
  String FPayerTel1;
  String FPayerTel2;
  String FPayerTel3;
  Integer FParentID = -1;
  Integer FPageIndex = 0;
  Integer FPageCount = 1;
  TeTaxShinkokuDiv FeTaxShinkokuDiv = etsInit;
  TFirstSendMargeDiv FFirstSendMargeDiv = fsmInit;
  String FHojinNo;
  String FKojinNo_GUID;
  String FKojinNo_Reason;
};

// The sixteen header columns of every table of the page scheme.
const std::vector<String>& FudoHeaderColumns();

// The column makers of the members every page has, for the tables of TRecord.
template <class TRecord>
struct TY40FudoColumns : TY40Columns<TRecord> {
  using C = TY40Columns<TRecord>;
  using R = TRecord;

  static TY40Column<R> ParentID() {
    return C::template Custom<&R::FParentID>(
        u"PARENTID", [](R& r, const TField& f) { r.FParentID = f.AsInteger(); },
        [](const R& r, TField& f) { f.SetAsInteger(r.FParentID); }, 0, frMark);
  }
  static TY40Column<R> PageIndex() {
    return C::template Custom<&R::FPageIndex>(
        u"PAGEINDEX", [](R& r, const TField& f) { r.FPageIndex = f.AsInteger(); },
        [](const R& r, TField& f) { f.SetAsInteger(r.FPageIndex); }, 0, frMark);
  }
  // A text of several lines: the setter checks its width without the line breaks.
  static TY40Column<R> Summary() {
    return C::template Custom<&R::FSummary>(
        u"SUMMARY", [](R& r, const TField& f) { r.FSummary = f.AsString(); },
        [](const R& r, TField& f) { f.SetAsString(r.FSummary); }, 0, frMark);
  }
};

// The page operations over the column table of TRecord, which derives from this class and
// gives its table as the static Columns().
template <class TRecord>
class TY40FudoPageOf : public TY40FudoPage {
 protected:
  using TY40FudoPage::TY40FudoPage;

  const TRecord& Self() const { return static_cast<const TRecord&>(*this); }
  TRecord& Self() { return static_cast<TRecord&>(*this); }

  TFacts FactsOf(const void* Member) const override {
    const TY40Column<TRecord>* column = TRecord::Columns().ColumnOf(Self(), Member);
    if (column == nullptr) return {};
    return {column->Family, column->Bytes};
  }
  void ReadColumns(TFDQuery& Query) override {
    TRecord::Columns().ReadGroupByName(Self(), Query, 0);
  }
  void WriteColumns(TFDQuery& Edit) const override {
    for (const TY40Column<TRecord>& column : TRecord::Columns().Columns()) {
      column.Write(Self(), Edit.FieldByName(column.Name));
    }
  }
  void CopyColumns(const TY40FudoPage& Source) override {
    TRecord::Columns().Copy(Self(), static_cast<const TRecord&>(Source));
  }
  void CopyHeader(const TY40FudoPage& Source) override {
    for (const String& name : FudoHeaderColumns()) {
      TRecord::Columns().Find(name)->Copy(Self(), static_cast<const TRecord&>(Source));
    }
  }
};

#pragma once
// What the statement records of one payee share (the retirement-income slip, the fee
// statement): the fields that start every record, the write mode, the change flag, the client,
// the id and the date of the last save, and the setter rules that move the client's marks.
//
// TRecord derives from TY40SlipRecord<TRecord>, declares its columns in Columns() with the rule
// of each member as the column's family, and names its marks: MarkChanged (the client's data of
// the table changed) and MarkTotals (the client's linked totals need recalculation, each only
// from lcDone). The rules:
//   srA: the value is stored, IsAlt set when it differs;
//   srB: as srA, and a changed value marks the client's data as changed;
//   srC: as srB, and before that a number that compares unequal to the stored one (a null
//        counting as 0) marks the linked totals;
//   srD: a yes/no value of the other meaning marks the linked totals, then as srB.
// A text is checked against its column's width first (ESizeError, nothing changed).

#include <algorithm>
#include <array>
#include <initializer_list>

#include "BUILD/COMMON/Y40Common.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

class TKanyo;

enum TSlipRule : Byte { srA, srB, srC, srD };

template <class TRecord>
class TY40SlipDBCtrlOf;

template <class TRecord>
class TY40SlipRecord : public TY40ClassBase {
  friend class TY40SlipDBCtrlOf<TRecord>;

 public:
  TY40SlipRecord(const TY40SlipRecord&) = delete;
  TY40SlipRecord& operator=(const TY40SlipRecord&) = delete;

  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  TKanyo* Kanyo() const { return FKanyo; }
  // The record has a row.
  bool TourokuCheck() const { return !FId.IsNull(); }

  const TQvNum& Id() const { return FId; }
  void SetId(const TQvNum& Value) { SetNum(FId, Value); }
  const TssDate& LastUpDate() const { return FLastUpDate; }
  void SetLastUpDate(const TssDate& Value) { SetDate(FLastUpDate, Value); }

 protected:
  // Kanyo: the client; required, since the setters mark it; not owned.
  explicit TY40SlipRecord(TKanyo* Kanyo) : FKanyo(Kanyo) {
    Y40Assert(Kanyo != nullptr, u"Y40SlipRecord");
  }

  // Every column of Source, then its write mode, change flag and client.
  void AssignSlip(const TRecord& Source) {
    TRecord::Columns().Copy(Self(), Source);
    FWriteMode = Source.FWriteMode;
    FIsAlt = Source.FIsAlt;
    FKanyo = Source.FKanyo;
  }
  // The take-over from the linked data: every column of Source but those of the Kept members,
  // then its change flag and client; the write mode stays.
  void AssignExcept(const TRecord& Source, std::initializer_list<const void*> Kept) {
    for (const TY40Column<TRecord>& column : TRecord::Columns().Columns()) {
      if (std::find(Kept.begin(), Kept.end(), column.Member(Self())) != Kept.end()) continue;
      column.Copy(Self(), Source);
    }
    FIsAlt = Source.FIsAlt;
    FKanyo = Source.FKanyo;
  }

  void SetNum(TQvNum& Field, const TQvNum& Value) {
    const Byte rule = RuleOf(&Field);
    if (rule == srC && Value.Compare(Field) != 0) TRecord::MarkTotals(FKanyo);
    bool changed = false;
    AssignNumChanged(Field, Value, changed);
    Mark(rule, changed);
  }
  void SetText(String& Field, const String& Value) {
    const TY40Column<TRecord>& column = ColumnOf(&Field);
    bool changed = false;
    AssignTextChanged(Field, changed, Value, column.Bytes);
    Mark(column.Family, changed);
  }
  // A text of several lines: its width is counted without its CR LF pairs.
  void SetMemo(String& Field, const String& Value, Integer MaxBytes) {
    bool changed = false;
    bool unused = false;
    AssignMemoChanged2(Field, changed, Value, unused, MaxBytes);
    Mark(RuleOf(&Field), changed);
  }
  void SetDate(TssDate& Field, const TssDate& Value) {
    bool changed = false;
    AssignDateChanged(Field, Value, changed);
    Mark(RuleOf(&Field), changed);
  }
  void SetFlag(TBool& Field, bool Value) {
    const Byte rule = RuleOf(&Field);
    if (rule == srD && Field != BooleanToTBool(Value)) TRecord::MarkTotals(FKanyo);
    bool changed = false;
    AssignTBoolChanged(Field, changed, Value);
    Mark(rule, changed);
  }
  template <class E>
  void SetEnum(E& Field, E Value) {
    bool changed = false;
    AssignByteChanged(Field, changed, Value);
    Mark(RuleOf(&Field), changed);
  }

  // The element i of a line group; nullptr outside it.
  template <std::size_t N>
  static const TQvNum* Element(const std::array<TQvNum, N>& Group, Integer i) {
    return i < 0 || i >= static_cast<Integer>(N) ? nullptr : &Group[i];
  }
  template <std::size_t N>
  static const String& Element(const std::array<String, N>& Group, Integer i) {
    static const String none;
    return i < 0 || i >= static_cast<Integer>(N) ? none : Group[i];
  }
  // Sets the element i of a line group by its rule; nothing outside it.
  template <std::size_t N>
  void SetElement(std::array<TQvNum, N>& Group, Integer i, const TQvNum& Value) {
    if (i >= 0 && i < static_cast<Integer>(N)) SetNum(Group[i], Value);
  }
  template <std::size_t N>
  void SetElement(std::array<String, N>& Group, Integer i, const String& Value) {
    if (i >= 0 && i < static_cast<Integer>(N)) SetText(Group[i], Value);
  }

 private:
  TRecord& Self() { return static_cast<TRecord&>(*this); }
  const TRecord& Self() const { return static_cast<const TRecord&>(*this); }
  const TY40Column<TRecord>& ColumnOf(const void* Member) const {
    const TY40Column<TRecord>* column = TRecord::Columns().ColumnOf(Self(), Member);
    Y40Assert(column != nullptr, u"Y40SlipRecord");
    return *column;
  }
  Byte RuleOf(const void* Member) const { return ColumnOf(Member).Family; }
  void Mark(Byte Rule, bool Changed) {
    if (!Changed) return;
    FIsAlt = true;
    if (Rule != srA) TRecord::MarkChanged(FKanyo);
  }

 protected:
  // The first fields of every record; the record's columns name FId and FLastUpDate.
  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  TQvNum FId;
  TssDate FLastUpDate;
};

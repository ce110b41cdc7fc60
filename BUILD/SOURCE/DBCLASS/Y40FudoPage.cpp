/*
 * Common behaviour of the payment record pages: copying, and setters that report changes to the
 * client. A setter looks up the field's facts, compares and stores the value, then Changed raises
 * FIsAlt and, if the rule asks for it, the client's change mark. Amounts and flags that feed
 * totals also set the recalculation state. The client accessors are reached through member
 * pointers in the layout, so one code serves several tables.
 */
#include "BUILD/SOURCE/DBCLASS/Y40FudoPage.h"

#include <typeinfo>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

void MarkFudoRendoNeedCalc(TKanyo* Kanyo, const TY40FudoLayout& Layout) {
  if (Kanyo == nullptr) return;
  // Only lcDone is moved; any other state stays as it is.
  if ((Kanyo->*Layout.Marks.RendoDiv)() == lcDone) (Kanyo->*Layout.Marks.SetRendoDiv)(lcNeedCalc);
}

const std::vector<String>& FudoHeaderColumns() {
  static const std::vector<String> columns{
      u"LASTUPDATE",    u"TEISHUTUDIV",   u"ZIP",       u"ADDRESS1",     u"ADDRESS2",
      u"NAME",          u"KOJINDIV",      u"PAYERADDRESS1", u"PAYERADDRESS2", u"PAYERNAME",
      u"PAYERTEL1",     u"PAYERTEL2",     u"PAYERTEL3", u"HOJINNO",      u"KOJINNO_GUID",
      u"KOJINNO_REASON"};
  return columns;
}

TY40FudoPage::TY40FudoPage(const TY40FudoLayout& Layout, TKanyo* Kanyo)
    : FLayout(Layout), FKanyo(Kanyo) {
  // Changed calls through FKanyo without a check, so a page must have a client from the start.
  Y40Assert(Kanyo != nullptr, Layout.Unit);
}

TY40FudoPage::~TY40FudoPage() = default;

void TY40FudoPage::Assign(const TY40FudoPage* Source) {
  // The exact types must match, because the copied columns belong to the concrete page class;
  // another type is silently ignored.
  if (Source == nullptr || Source == this || typeid(*Source) != typeid(*this)) return;
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FKanyo = Source->FKanyo;
  FPageCount = Source->FPageCount;
  CopyColumns(*Source);
  // Runs last, after the columns; the base version copies nothing, and a page type can override
  // it.
  CopyCounted(*Source);
}

void TY40FudoPage::CopyCounted(const TY40FudoPage&) {}

void TY40FudoPage::Changed(Byte Rule, bool Alt) {
  if (!Alt) return;
  FIsAlt = true;
  // A frTotalOnly field raises FIsAlt but not the client's change mark; its effect on the totals
  // is handled in the setters.
  if (Rule == frMark || Rule == frTotal) (FKanyo->*FLayout.Marks.SetIsChange)(lcNeedCalc);
}

void TY40FudoPage::SetTextOf(String& Field, const String& Value) {
  const TFacts facts = FactsOf(&Field);
  bool alt = false;
  AssignTextChanged(Field, alt, Value, facts.Bytes);
  Changed(facts.Rule, alt);
}

void TY40FudoPage::SetNumOf(TQvNum& Field, const TQvNum& Value) {
  const TFacts facts = FactsOf(&Field);
  // Must run before AssignNumChanged overwrites Field, or the old amount is lost. Going from 500
  // to null compares 500 with 0 and asks for a recalculation.
  if (facts.Rule == frTotal || facts.Rule == frTotalOnly) {
    // Null counts as 0 here: a null amount set to 0 moves no total.
    TQvNum before;
    before.SetAsCurrency(Field.IsNull() ? Currency() : Field.AsCurrency());
    TQvNum after;
    after.SetAsCurrency(Value.IsNull() ? Currency() : Value.AsCurrency());
    if (before.Compare(after) != 0) MarkFudoRendoNeedCalc(FKanyo, FLayout);
  }
  bool alt = false;
  AssignNumChanged(Field, Value, alt);
  Changed(facts.Rule, alt);
}

void TY40FudoPage::SetDateOf(TssDate& Field, const TssDate& Value) {
  // Dates never touch the recalculation state, whatever their rule.
  bool alt = false;
  AssignDateChanged(Field, Value, alt);
  Changed(FactsOf(&Field).Rule, alt);
}

void TY40FudoPage::SetFlagOf(TBool& Field, bool Value) {
  const TFacts facts = FactsOf(&Field);
  const bool totals = facts.Rule == frTotal || facts.Rule == frTotalOnly;
  // Compared before the assignment, while Field still holds the old value.
  if (totals && BooleanToTBool(Value) != Field) MarkFudoRendoNeedCalc(FKanyo, FLayout);
  bool alt = false;
  AssignTBoolChanged(Field, alt, Value);
  Changed(facts.Rule, alt);
}

void TY40FudoPage::SetSummary(const String& Value) {
  bool alt = false;
  bool changed = false;
  // The summary is limited to 120 bytes here, not through FactsOf.
  AssignMemoChanged2(FSummary, alt, Value, changed, 120);
  Changed(frMark, changed);
}

void TY40FudoPage::SetParentID(Integer Value) {
  // Compared before storing, so setting the same id again marks neither the page nor the client.
  const bool alt = FParentID != Value;
  FParentID = Value;
  Changed(frMark, alt);
}

void TY40FudoPage::SetPageIndex(Integer Value) {
  const bool alt = FPageIndex != Value;
  FPageIndex = Value;
  Changed(frMark, alt);
}

void TY40FudoPage::SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value) { SetPlainCode(FeTaxShinkokuDiv, Value); }

void TY40FudoPage::SetFirstSendMargeDiv(TFirstSendMargeDiv Value) {
  SetPlainCode(FFirstSendMargeDiv, Value);
}

/*
 * Reads, writes, resizes and rolls over the page groups of one table. A read places a query on a
 * row and builds a fresh current record from it; a write goes through the edit query, then copies
 * the header over the group and ends by copying the page into the current record. The table's
 * counter links the parts: saves, deletions and the roll-over move it, and the all-pages view is
 * reopened when its remembered counter value no longer matches. Counting, summing and the header
 * copy share one sum query, so none of them may run while another still reads its rows.
 */
#include "BUILD/SOURCE/DBCLASS/Y40FudoPageDBCtrl.h"

#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Called while the base class is being initialised, so the client is asserted before its path is
// read and before any other member exists.
String FudoDBPath(TKanyo* Kanyo, const TY40FudoLayout& Layout) {
  Y40Assert(Kanyo != nullptr, Layout.Unit);
  return Kanyo->DBPath();
}

// The lines of a statement, one text line each.
String SqlLines(const std::vector<String>& Lines) {
  // Only line breaks are put between the lines, so commas and blanks must already be in them: {"
  // Set ", "A = Null, ", "B = Null"} gives a valid list, but without the comma after the first
  // Null the statement would fail.
  String text;
  for (const String& line : Lines) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

// A page is located by its group and index, the first in the view's order; the view itself
// navigates by ID, which stays unique where an older database holds one page index twice.
constexpr char16_t PageKeys[] = u"PARENTID;PAGEINDEX";

}  // namespace

// The layout is kept by reference and must outlive the controller.
TY40FudoPageDBCtrl::TY40FudoPageDBCtrl(const TY40FudoLayout& Layout, TKanyo* Kanyo,
                                       TY40TableCounter& Counter)
    : TY40DBCtrlBase(FudoDBPath(Kanyo, Layout), Counter, Layout.Table, u"ID", false),
      FLayout(Layout),
      FqrySum(FBConnect().ADSum()),
      FqryNewView(FBConnect().ADViewSub()),
      FKanyo(Kanyo) {
  FqryNewView.UpdateOptions().SetKeyFields(u"ID");
  ReadMaxId();
}

TY40FudoPageDBCtrl::~TY40FudoPageDBCtrl() {
  try {
    CloseQueries();
  } catch (...) {
    // Closing only releases statements; the module's end releases the rest.
  }
}

void TY40FudoPageDBCtrl::SetSortOrder(TDispOrder Value) { SetFilter(FDispOrder, Value); }

void TY40FudoPageDBCtrl::SetTargetETaxDiv(const TSetETaxShinkokuDiv& Value) {
  SetFilter(FTargetETaxDiv, Value);
}

// TEISHUTUDIV and LASTUPDATE are header columns, equal on all pages of a group, so sorting by them
// first still keeps a group's pages together and in page order.
String TY40FudoPageDBCtrl::OrderText() const {
  return FDispOrder == doLastUpdate ? u"TEISHUTUDIV,LASTUPDATE,PARENTID,PAGEINDEX"
                                    : u"PARENTID,PAGEINDEX";
}

// The PAGEINDEX condition gives one row per group, which is what makes a row count a group count.
// An empty clause adds no condition, so a filter without codes shows everything instead of
// nothing.
String TY40FudoPageDBCtrl::BuildViewSql() {
  std::vector<String> lines{u" Select * from " + FLayout.Table, u" Where PAGEINDEX = 0"};
  const String clause =
      FTargetETaxDiv.Empty() ? String() : BuildCodeInClause(u"ETAXSHINKOKUDIV", FTargetETaxDiv);
  if (!clause.empty()) lines.push_back(u" and " + clause);
  lines.push_back(u" Order by " + OrderText());
  return SqlLines(lines);
}

// The all-pages view carries its own stamp of the counter. If it was opened at 7 and a save has
// moved the counter to 8, it is closed here and opened again with the present sort order; with an
// equal stamp it is left as it stands.
void TY40FudoPageDBCtrl::OpenQueries() {
  // The base closes its own queries on a refresh; the all-pages view follows the counter too.
  if (FqryNewView.Active() && FNewViewAt != Counter().Value()) {
    FqryNewView.Close();
    FqryNewView.Unprepare();
  }
  TY40DBCtrlBase::OpenQueries();
  if (FqryNewView.Active()) return;
  FqryNewView.SQL().SetText(
      SqlLines({u" Select * from " + FLayout.Table, u" Order by " + OrderText()}));
  FqryNewView.Prepare();
  FqryNewView.Open();
  FNewViewAt = Counter().Value();
}

// Closes the all-pages view as well as the base's queries. The sum query is not touched, since its
// users release it themselves.
void TY40FudoPageDBCtrl::CloseQueries() {
  TY40DBCtrlBase::CloseQueries();
  if (!FqryNewView.Active()) return;
  FqryNewView.Close();
  FqryNewView.Unprepare();
}

void TY40FudoPageDBCtrl::Changed() { IncrementCounter(); }

void TY40FudoPageDBCtrl::MarkIsChange() { (FKanyo->*FLayout.Marks.SetIsChange)(lcNeedCalc); }

Integer TY40FudoPageDBCtrl::Count() { return ViewCount(); }

// Only a hit in the list view counts, so the id of a further page, or of a group that the e-filing
// filter hides, gives false even though the row exists.
bool TY40FudoPageDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) == TY40RowSource::rsView; }

Integer TY40FudoPageDBCtrl::CountPages(Integer ParentID) {
  FqrySum.Close();
  FqrySum.SQL().SetText(
      SqlSelectWhereOrdered(FLayout.Table, u"PAGEINDEX", u"PARENTID = " + IntToStr(ParentID)));
  FqrySum.Prepare();
  FqrySum.Open();
  const Integer count = CountRecords(FqrySum);
  FqrySum.Close();
  FqrySum.Unprepare();
  return count;
}

void TY40FudoPageDBCtrl::ReadMore(TY40FudoPage&) {}

// The columns come first because the page count needs the ParentID just read. wmUpdate at the end
// makes a later write rewrite this row instead of inserting another.
void TY40FudoPageDBCtrl::ReadRecord(TY40FudoPage& Page, TFDQuery& Query) {
  Page.ReadColumns(Query);
  Page.FPageCount = CountPages(Page.FParentID);
  ReadMore(Page);
  Page.FIsAlt = false;
  Page.FWriteMode = wmUpdate;
}

// The previous current record is destroyed first, so pointers handed out earlier become invalid
// here. If the read throws, there is no current record at all rather than a half-filled one.
TY40FudoPage* TY40FudoPageDBCtrl::ReadCurrent(TFDQuery& Query) {
  FCurrent.reset();
  std::unique_ptr<TY40FudoPage> page = NewRecord();
  ReadRecord(*page, Query);
  FCurrent = std::move(page);
  return FCurrent.get();
}

TY40FudoPage* TY40FudoPageDBCtrl::ListRecord(Integer i) {
  if (!MoveViewTo(i)) return nullptr;
  return ReadCurrent(qryView());
}

TY40FudoPage* TY40FudoPageDBCtrl::FindRecord(Integer Id) {
  if (!IsIdExist(Id)) return nullptr;
  return ReadCurrent(qryView());
}

// Two steps: group and index find the row in the all-pages view, then its ID places the edit query
// on the same row. Both must succeed, because the update that follows writes to the row where the
// edit query stands.
bool TY40FudoPageDBCtrl::LocatePage(Integer ParentID, Integer PageIndex) {
  OpenQueries();
  if (FqryNewView.IsEmpty()) return false;
  if (!FqryNewView.Locate(PageKeys, {static_cast<Int64>(ParentID), static_cast<Int64>(PageIndex)})) {
    return false;
  }
  const Int64 id = FqryNewView.FieldByName(u"ID").AsInteger();
  return qryEdit().Locate(u"ID", TFieldValue(id));
}

TY40FudoPage* TY40FudoPageDBCtrl::FindPage(Integer ParentID, Integer PageIndex) {
  if (!LocatePage(ParentID, PageIndex)) return nullptr;
  return ReadCurrent(FqryNewView);
}

// The SET list is built from the shared header column list, but the values are bound by hand:
// three here and thirteen in the table below make the sixteen. A column added to that list needs a
// binding here too. LASTUPDATE takes the current time, not the page's value.
void TY40FudoPageDBCtrl::UpdateGroupHeader(const TY40FudoPage& Page) {
  const std::vector<String>& header = FudoHeaderColumns();
  std::vector<String> lines{u" UpDate " + FLayout.Table + u" set "};
  for (std::size_t i = 0; i < header.size(); ++i) {
    lines.push_back(Format(u"%s = :%s", header[i], header[i]) +
                    (i + 1 < header.size() ? u", " : u" "));
  }
  lines.push_back(u" where PARENTID = " + IntToStr(Page.FParentID));
  FqrySum.Close();
  FqrySum.SQL().SetText(SqlLines(lines));
  FqrySum.ParamByName(u"LASTUPDATE").SetAsDateTime(Now());
  FqrySum.ParamByName(u"TEISHUTUDIV").SetAsString(TBoolToCode(Page.FTeishutuDiv));
  FqrySum.ParamByName(u"KOJINDIV").SetAsString(Page.KojinDivCode());
  const std::pair<const char16_t*, const String*> texts[] = {
      {u"ZIP", &Page.FZip},
      {u"ADDRESS1", &Page.FAddress1},
      {u"ADDRESS2", &Page.FAddress2},
      {u"NAME", &Page.FName},
      {u"PAYERADDRESS1", &Page.FPayerAddress1},
      {u"PAYERADDRESS2", &Page.FPayerAddress2},
      {u"PAYERNAME", &Page.FPayerName},
      {u"PAYERTEL1", &Page.FPayerTel1},
      {u"PAYERTEL2", &Page.FPayerTel2},
      {u"PAYERTEL3", &Page.FPayerTel3},
      {u"HOJINNO", &Page.FHojinNo},
      {u"KOJINNO_GUID", &Page.FKojinNo_GUID},
      {u"KOJINNO_REASON", &Page.FKojinNo_Reason},
  };
  for (const auto& [name, text] : texts) FqrySum.ParamByName(name).SetAsString(*text);
  FqrySum.ExecSQL();
  FqrySum.Unprepare();
}

// An update of an unchanged page ends before anything is written, so its header is not copied to
// the group either. For an insert the caller must have set the Id already.
void TY40FudoPageDBCtrl::SaveRecord(TY40FudoPage& Page, bool IsUpdate) {
  OpenQueries();
  if (IsUpdate && !Page.FIsAlt) return;
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) {
    Page.FLastUpDate.SetDateTime(Date());
    // A first page is its own parent.
    if (Page.FParentID < 0) Page.SetParentID(Page.FId.AsInteger());
    Page.WriteColumns(Edit);
  });
  // Counted before the header copy: a failed copy leaves a saved row that others must see.
  Changed();
  UpdateGroupHeader(Page);
}

Integer TY40FudoPageDBCtrl::NextId() {
  // The closure holds the client and its setter, not this: GCC 12's vptr check takes a member
  // reached through a captured this for one of the closure itself.
  TKanyo* const kanyo = FKanyo;
  const auto setMaxId = FLayout.Marks.SetMaxId;
  return NextIdFromTableAndMark((kanyo->*FLayout.Marks.MaxId)(),
                                [kanyo, setMaxId](const TQvNum& Mark) { (kanyo->*setMaxId)(Mark); });
}

// An insert sets the client's marks only after the row is saved, so a failed insert leaves them
// alone. An update sets none here, because the page's setters have already done so under their
// rules.
void TY40FudoPageDBCtrl::WriteRecord(TY40FudoPage* Page) {
  if (Page == nullptr) return;
  if (Page->FWriteMode == wmAppend) {
    Page->FId.SetAsInteger(NextId());
    SaveRecord(*Page, false);
    MarkFudoRendoNeedCalc(FKanyo, FLayout);
    MarkIsChange();
  } else if (!Page->FId.IsNull() && LocatePage(Page->FParentID, Page->FPageIndex)) {
    // Only located: the current record, which Page may be, stays as it is until saved.
    SaveRecord(*Page, true);
  }
  CloseQueries();
  Page->FWriteMode = wmUpdate;
  Page->FIsAlt = false;
  // The current record may be missing, before the first read or after a failed one. Otherwise it
  // is filled in place and not replaced, since Page may be that same object; Assign then does
  // nothing.
  if (!FCurrent) FCurrent = NewRecord();
  FCurrent->Assign(Page);
}

// Any page of the group will do, as the deletion goes by PARENTID. The queries are closed first
// because the edit query itself is given the delete statement, and it is unprepared even when that
// statement throws.
void TY40FudoPageDBCtrl::DeleteRecord(TY40FudoPage* Page) {
  if (Page == nullptr || Page->FId.IsNull()) return;
  CloseQueries();
  TFDQuery& edit = qryEdit();
  edit.SQL().SetText(SqlDeleteWhere(FLayout.Table, Format(u" %s = :PARENTID", String(u"PARENTID"))));
  edit.ParamByName(u"PARENTID").SetAsInteger(Page->FParentID);
  {
    const auto unprepare = ScopeExit([&edit] { edit.Unprepare(); });
    edit.ExecSQL();
  }
  Changed();
  MarkFudoRendoNeedCalc(FKanyo, FLayout);
  MarkIsChange();
}

void TY40FudoPageDBCtrl::ResizeGroup(TY40FudoPage* Detail, Integer cnt) {
  if (Detail == nullptr) return;
  if (cnt < 0) cnt = 0;
  if (Detail->FParentID < 0) {
    Y40Assert(cnt == Detail->FPageCount, u"新規登録で、ページ数の変更はできません。", FLayout.Unit);
    return;
  }
  const Integer parentId = Detail->FParentID;
  // The database decides, not a count read earlier: pages added since stay counted.
  const Integer pages = CountPages(parentId);
  if (cnt == pages) {
    Detail->FPageCount = cnt;
    return;
  }
  // Page indexes start at 0, so cutting four pages to cnt 2 deletes indexes 2 and 3, and cnt 0
  // removes the first page as well.
  if (cnt < pages) {
    const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
    query->ExecSQL(SqlDeleteWhere(FLayout.Table, u"PARENTID = " + IntToStr(parentId) + u" and " +
                                                     u"PAGEINDEX" + u" >= " + IntToStr(cnt)));
    CloseQueries();
    Changed();
    MarkFudoRendoNeedCalc(FKanyo, FLayout);
  } else {
    // Detail may be the current record, which every Write replaces: its header is kept aside.
    const std::unique_ptr<TY40FudoPage> header = NewRecord();
    header->Assign(Detail);
    // Growing from three pages to five adds indexes 3 and 4. Each write sets the client's linked
    // total mark itself, and also spreads the header, so unsaved header edits in Detail reach the
    // whole group when it grows but not when it shrinks.
    for (Integer k = pages; k < cnt; ++k) {
      const std::unique_ptr<TY40FudoPage> page = NewRecord();
      // The group's header first, so that a failed insert leaves it on every page.
      page->CopyHeader(*header);
      page->SetParentID(parentId);
      page->SetPageIndex(k);
      WriteRecord(page.get());
    }
    UpdateGroupHeader(*header);
    // The writes above left the last added page in the current record. When Detail is that record,
    // its own contents are put back before the caller sees it.
    if (Detail == FCurrent.get()) FCurrent->Assign(header.get());
  }
  MarkIsChange();
  Detail->FPageCount = cnt;
}

// Null amounts are skipped, so lines of 100, null and 250 give 350, while a group with only null
// amounts, or no rows, stays null instead of becoming 0.
const TQvNum& TY40FudoPageDBCtrl::GetPaySum(Integer ParentID) {
  FPaySum.Clear();
  FqrySum.Close();
  FqrySum.SQL().SetText(
      SqlSelectWhereOrdered(FLayout.Table, u"PAGEINDEX", u"PARENTID = " + IntToStr(ParentID)));
  FqrySum.Prepare();
  FqrySum.Open();
  for (; !FqrySum.Eof(); FqrySum.Next()) {
    for (Integer line = 1; line <= FLayout.Lines; ++line) {
      TQvNum amount;
      FieldToNumCurr(amount, FqrySum.FieldByName(u"PAY_" + IntToStr(line)));
      if (!amount.IsNull()) FPaySum.AddNum(&amount);
    }
  }
  FqrySum.Close();
  FqrySum.Unprepare();
  return FPaySum;
}

void TY40FudoPageDBCtrl::RestorePages(TY40ArrayEx& changeArray) {
  const Integer n = changeArray.Count();
  if (n < 1) return;
  const Integer parentId = AsPage(changeArray.Items(0)).FParentID;
  if (!IsIdExist(parentId)) return;
  // A separate copy is needed, because resizing and each write below overwrite the current record
  // that FindRecord returns.
  const std::unique_ptr<TY40FudoPage> detail = NewRecord();
  detail->Assign(FindRecord(parentId));
  if (n != detail->FPageCount) ResizeGroup(detail.get(), n);
  for (Integer i = 0; i < n; ++i) {
    TY40FudoPage& item = AsPage(changeArray.Items(i));
    // Without this an item that was not edited would be taken as unchanged, and the update would
    // write nothing.
    item.FIsAlt = true;
    item.SeteTaxShinkokuDiv(etsSame);
    item.SetFirstSendMargeDiv(fsmNoAction);
    WriteRecord(&item);
  }
}

void TY40FudoPageDBCtrl::RunStatement(TFDQuery& Query, std::initializer_list<String> Lines) {
  Query.SQL().SetText(SqlLines(Lines));
  Query.ExecSQL();
}

void TY40FudoPageDBCtrl::ExecNextYear2016(TFDQuery&) {}

// The 2016 clearing runs in addition to the statement chosen by NextType, on the same temporary
// query. A null year throws before the scope guard exists, so the counter then stays put.
void TY40FudoPageDBCtrl::ExecNextYear(TNextType NextType) {
  CloseQueries();
  const TQvNum& makeYear = FKanyo->MakeYear();
  if (makeYear.IsNull()) throw EDataInvalid(u"MakeYear is Null.");
  const Integer year = makeYear.AsInteger();
  const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
  const String update = u" UpDate " + FLayout.Table;
  {
    // What ran before a failure is committed; the other controllers must see it.
    const auto changed = ScopeExit([this] { Changed(); });
    if (year == 2016) {
      RunStatement(*query, {update, u" Set ", u"PAYERADDRESS1 = Null, ", u"PAYERADDRESS2 = Null, ",
                            u"PAYERNAME = Null, ", u"PAYERTEL1 = Null, ", u"PAYERTEL2 = Null, ",
                            u"PAYERTEL3 = Null  "});
      ExecNextYear2016(*query);
    }
    if (NextType == ntDel) {
      query->ExecSQL(SqlDeleteAll(FLayout.Table));
    } else if (NextType == ntNone) {
      RunStatement(*query,
                   {update, u" Set ", u"ETAXSHINKOKUDIV = Null, ", u"FIRSTSENDMARGEDIV = Null  "});
    } else {
      // The layout's assignments follow " Set " directly, so the list must not be empty and must
      // bring its own commas.
      std::vector<String> lines{update, u" Set "};
      lines.insert(lines.end(), FLayout.MojiClears.begin(), FLayout.MojiClears.end());
      query->SQL().SetText(SqlLines(lines));
      query->ExecSQL();
    }
  }
  MarkFudoRendoNeedCalc(FKanyo, FLayout);
}

void TY40FudoPageDBCtrl::UpDateFromKanyo() {
  CloseQueries();
  UpdatePayerColumns(FBConnect(), FKanyo, FLayout.Table);
  MarkFudoRendoNeedCalc(FKanyo, FLayout);
  MarkIsChange();
}

// Both columns get the storage codes of the initial states here, whereas the roll-over with ntNone
// sets them to Null.
void TY40FudoPageDBCtrl::ClearETAndFstDiv() {
  CloseQueries();
  const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
  query->SQL().SetText(SqlLines({u" UpDate " + FLayout.Table, u" Set ", u"ETAXSHINKOKUDIV= :ETDiv, ",
                                 u"FIRSTSENDMARGEDIV= :FstDiv"}));
  query->ParamByName(u"ETDiv").SetAsString(TeTaxShinkokuDivToCode(etsInit));
  query->ParamByName(u"FstDiv").SetAsString(TFirstSendMargeDivToCode(fsmInit));
  query->ExecSQL();
}

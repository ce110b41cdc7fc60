#pragma once
// The controller of a table of the page scheme (TY40FudoPage). Its list view holds the first
// pages only, so that Count, List, IsIdExist and IdFind deal in record groups, each shown by
// its first page (and filtered by the e-filing kinds); its all-pages view holds every row and
// serves PageIndexFind and the update of a page. After every saved page and after pages are
// added, the header of that page is copied onto every page of its group.
//
// New ids are one above the larger of the controller's highest id and the client's mark of
// the table, which takes the new id; a deleted top id is issued again when the client record
// was not written back in between.
//
// The records that List, IdFind and PageIndexFind return stay the controller's until the next
// of them; Write copies the written page into it, and may be given that very record.

#include <memory>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40ArrayEx.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoPage.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "datamodel/Y4xFBConnect.h"
#include "foundation/QvNum.h"
#include "platform/rtl/Types.h"

class TKanyo;

class TY40FudoPageDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TY40FudoPageDBCtrl, TY40DBCtrlBase)

 public:
  ~TY40FudoPageDBCtrl() override;

  TDispOrder SortOrder() const { return FDispOrder; }
  // doLastUpdate lists by TEISHUTUDIV, LASTUPDATE, PARENTID, PAGEINDEX; the others by
  // PARENTID, PAGEINDEX. A change moves the table's counter.
  void SetSortOrder(TDispOrder Value);
  const TSetETaxShinkokuDiv& TargetETaxDiv() const { return FTargetETaxDiv; }
  // The e-filing kinds the list view shows; empty, or a set without a code, shows every
  // group. A change moves the table's counter.
  void SetTargetETaxDiv(const TSetETaxShinkokuDiv& Value);

  // The record groups of the list view, counted once until the next refresh.
  Integer Count();
  // Whether the list view shows the group whose first page has this id; the edit query and
  // the list view then stand on it.
  bool IsIdExist(Integer Id);
  // The sum of the line amounts of every page of the group; null when none has one. The
  // number is the controller's, valid until the next call.
  const TQvNum& GetPaySum(Integer ParentID);

  // Into the next year, after the payer block of every row is cleared when the client's
  // MakeYear is 2016 (EDataInvalid before any statement when it is null): ntDel removes
  // every row, ntNone clears the e-filing kinds, ntMoji the amounts and dates (the texts
  // stay).
  void ExecNextYear(TNextType NextType);
  // The payer block of every row from the client.
  void UpDateFromKanyo();
  // The e-filing kinds of every row back to their first states.
  void ClearETAndFstDiv();

 protected:
  // The database is Kanyo's DBPath\Y40DATA.KFB; the highest id is read at once, and a failure
  // to read it travels on.
  TY40FudoPageDBCtrl(const TY40FudoLayout& Layout, TKanyo* Kanyo, TY40TableCounter& Counter);

  // A new page of the table's own class on the controller's client.
  virtual std::unique_ptr<TY40FudoPage> NewRecord() = 0;
  // Item as a page of the table's own class; EInvalidCast otherwise.
  virtual TY40FudoPage& AsPage(TObject* Item) = 0;
  // What a table reads beside its columns, after PageCount.
  virtual void ReadMore(TY40FudoPage& Page);
  // The roll-over's statements of 2016 after the payer clearing, on the same query.
  virtual void ExecNextYear2016(TFDQuery& Query);

  TY40FudoPage* ListRecord(Integer i);
  TY40FudoPage* FindRecord(Integer Id);
  // The page of a group into the current record; nullptr when the table has none.
  TY40FudoPage* FindPage(Integer ParentID, Integer PageIndex);
  // By the page's WriteMode: a new page gets the next id (a first page becomes its own
  // parent) and is inserted; an existing one is found by group and page index and rewritten
  // when it IsAlt (nothing when it is gone). The page then is wmUpdate and not IsAlt, and a
  // copy of it the current record.
  void WriteRecord(TY40FudoPage* Page);
  // Removes every page of the page's group.
  void DeleteRecord(TY40FudoPage* Page);
  // Makes Detail's group cnt pages long (a negative cnt as 0), counting its pages in the
  // database first: pages from index cnt on go, or new pages with Detail's header and blank
  // lines are added under new ids. Detail's PageCount is cnt afterwards. A page never written
  // fails the assertion "新規登録で、ページ数の変更はできません。" unless cnt is its PageCount.
  void ResizeGroup(TY40FudoPage* Detail, Integer cnt);
  // Writes back the pages of one group (all of the table's own class): the group, found by the
  // first item's ParentID in the list view, is resized to the items' count, and each item is
  // written with IsAlt, eTaxShinkokuDiv etsSame and FirstSendMargeDiv fsmNoAction.
  void RestorePages(TY40ArrayEx& changeArray);

  String BuildViewSql() override;

  TKanyo* Kanyo() const { return FKanyo; }
  const TY40FudoLayout& Layout() const { return FLayout; }
  // The queries, and the all-pages view beside them.
  void OpenQueries();
  void CloseQueries();
  // The rows of the group, counted on the sum query.
  Integer CountPages(Integer ParentID);
  // Moves the counter, as every change of the table's rows does.
  void Changed();

 private:
  String OrderText() const;
  // Places the all-pages view and the edit query on the page; false when it is absent.
  bool LocatePage(Integer ParentID, Integer PageIndex);
  TY40FudoPage* ReadCurrent(TFDQuery& Query);
  void ReadRecord(TY40FudoPage& Page, TFDQuery& Query);
  void SaveRecord(TY40FudoPage& Page, bool IsUpdate);
  void UpdateGroupHeader(const TY40FudoPage& Page);
  Integer NextId();
  void MarkIsChange();
  // Runs the lines on a temporary query, after closing the queries.
  void RunStatement(TFDQuery& Query, std::initializer_list<String> Lines);

  const TY40FudoLayout& FLayout;
  TFDQuery& FqrySum;
  TFDQuery& FqryNewView;
  Integer FNewViewAt = 0;
  std::unique_ptr<TY40FudoPage> FCurrent;
  TKanyo* FKanyo;
  TDispOrder FDispOrder = doId;
  TQvNum FPaySum;
  TSetETaxShinkokuDiv FTargetETaxDiv;
};

// A table's controller in its own record class TRecord, which derives from TY40FudoPage and
// is made from the client alone.
template <class TRecord>
class TY40FudoPageDBCtrlOf : public TY40FudoPageDBCtrl {
 public:
  // The first page of the i-th group of the list view (from 0); nullptr outside.
  TRecord* List(Integer i) { return static_cast<TRecord*>(ListRecord(i)); }
  TRecord* GetList(Integer i) { return List(i); }
  // The first page of the group of that id, as the list view shows it; nullptr otherwise.
  TRecord* IdFind(Integer Id) { return static_cast<TRecord*>(FindRecord(Id)); }
  TRecord* PageIndexFind(Integer ParentID, Integer PageIndex) {
    return static_cast<TRecord*>(FindPage(ParentID, PageIndex));
  }
  void Write(TRecord* Record) { WriteRecord(Record); }
  void Delete(TRecord* Record) { DeleteRecord(Record); }
  void SetPageCount(TRecord* Detail, Integer cnt) { ResizeGroup(Detail, cnt); }
  void RestoreGroup(TY40ArrayEx& changeArray) { RestorePages(changeArray); }

 protected:
  TY40FudoPageDBCtrlOf(const TY40FudoLayout& Layout, TKanyo* Kanyo, TY40TableCounter& Counter)
      : TY40FudoPageDBCtrl(Layout, Kanyo, Counter) {}

  std::unique_ptr<TY40FudoPage> NewRecord() override { return std::make_unique<TRecord>(Kanyo()); }
  TY40FudoPage& AsPage(TObject* Item) override {
    auto* page = dynamic_cast<TRecord*>(Item);
    if (page == nullptr) throw EInvalidCast(u"無効なクラス型キャストです");
    return *page;
  }
};

/*
 * Keeps records in FRecords in their own order and shows them through FShown, a list of the
 * positions that the filter accepts. The cursor and record numbers count places in FShown from 1,
 * so a change to FRecords or to the filter is followed by Refilter, which rebuilds that list.
 * Edits and inserts are gathered in FEdit and reach FRecords at InternalPost. Bookmarks hold a
 * record's serial, which stays the same while its position moves.
 */
#include "platform/db/MemTable.h"

#include <algorithm>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/ScopeExit.h"

namespace {

const TFieldValue kNull;

}  // namespace

TFDMemTable::TFDMemTable(TComponent* owner) : TFDDataSet(owner) { SetDefaultFields(false); }

// Closed here because once the base destructor runs, virtual calls no longer reach this class's
// InternalClose.
TFDMemTable::~TFDMemTable() { Close(); }

TField& TFDMemTable::AddField(const String& fieldName, TFieldType dataType, Integer size,
                              TObjectField* parent) {
  // Each record's Values are sized to the field list when the record is made, and they are read by
  // field number without a check, so a field added later would lie past their end.
  if (Active() || !FRecords.empty()) {
    throw EFDException(u"Fields are added to a closed table without records");
  }
  // Names are compared among siblings, so a child field may bear the name of a top-level one.
  const TFields& siblings = parent != nullptr ? parent->Fields() : Fields();
  if (fieldName.empty() || siblings.FindField(fieldName) != nullptr) {
    throw EDatabaseError(u"Field name '" + fieldName + u"' is empty or taken");
  }
  switch (dataType) {
    case TFieldType::ftADT:
      return TDataSet::AddField(std::make_unique<TADTField>(*this, fieldName, parent));
    case TFieldType::ftArray:
      return TDataSet::AddField(std::make_unique<TArrayField>(*this, fieldName, parent));
    case TFieldType::ftDataSet:
      return TDataSet::AddField(std::make_unique<TDataSetField>(
          *this, fieldName, std::make_unique<TFDMemTable>(), parent));
    default:
      return TDataSet::AddField(
          std::make_unique<TField>(*this, fieldName, dataType, size, String(), parent));
  }
}

void TFDMemTable::AppendRecord(const std::vector<TFieldValue>& values) {
  TRecord record;
  record.Serial = FNextSerial++;
  record.Values = values;
  // Pads missing values with NULL and cuts off surplus ones: with 4 fields, 2 values become 4 and
  // 6 become 4.
  record.Values.resize(static_cast<std::size_t>(FieldList().Count()));
  FRecords.push_back(std::move(record));
  if (!Active()) return;
  Refilter();
  Resync();
}

void TFDMemTable::EmptyDataSet() {
  // A pending edit is settled while its record still exists. FNextSerial is not reset below, so a
  // bookmark from before the emptying matches no later record.
  if (Active()) CheckBrowseMode();
  FRecords.clear();
  FShown.clear();
  FCursor = 0;
  if (Active()) Resync();
}

void TFDMemTable::InternalOpen() {
  Refilter();
  FCursor = FShown.empty() ? 0 : 1;
}

void TFDMemTable::InternalClose() {
  FShown.clear();
  FCursor = 0;
}

bool TFDMemTable::InternalHasRecord() { return FCursor > 0; }

bool TFDMemTable::InternalFirst() {
  FCursor = FShown.empty() ? 0 : 1;
  return FCursor > 0;
}

bool TFDMemTable::InternalLast() {
  FCursor = static_cast<Integer>(FShown.size());
  return FCursor > 0;
}

bool TFDMemTable::InternalGotoRecNo(Integer recNo) {
  if (recNo < 1 || recNo > static_cast<Integer>(FShown.size())) return false;
  FCursor = recNo;
  return true;
}

Integer TFDMemTable::InternalRecNo() { return FCursor; }

Integer TFDMemTable::InternalRecordCount() { return static_cast<Integer>(FShown.size()); }

Integer TFDMemTable::InternalCountTo(Integer limit) {
  return std::min(limit, static_cast<Integer>(FShown.size()));
}

// While Refilter runs, the record being judged answers instead of the cursor's, so that a filter
// handler reading fields sees the candidate. NULL comes from a static value because a reference is
// returned.
const TFieldValue& TFDMemTable::CursorValue(Integer fieldNo) {
  if (FCandidate != nullptr) return FCandidate->Values[static_cast<std::size_t>(fieldNo - 1)];
  if (FCursor == 0) return kNull;
  return Shown(FCursor).Values[static_cast<std::size_t>(fieldNo - 1)];
}

const TFieldValue& TFDMemTable::RecordValue(Integer recNo, Integer fieldNo) {
  if (recNo < 1 || recNo > static_cast<Integer>(FShown.size())) return kNull;
  return Shown(recNo).Values[static_cast<std::size_t>(fieldNo - 1)];
}

const TFieldValue& TFDMemTable::EditValue(Integer fieldNo) {
  return FEdit.Values[static_cast<std::size_t>(fieldNo - 1)];
}

void TFDMemTable::SetEditValue(Integer fieldNo, TFieldValue value) {
  FEdit.Values[static_cast<std::size_t>(fieldNo - 1)] = std::move(value);
}

// Edits a copy: the record keeps its old values until InternalPost, and a cancel just drops the
// copy.
void TFDMemTable::InternalEdit() {
  FEdit = Shown(FCursor);
}

void TFDMemTable::InternalInsert(bool append) {
  FEdit = TRecord();
  FEdit.Values.resize(static_cast<std::size_t>(FieldList().Count()));
  // Without a record under the cursor there is no place to insert before, so the insert becomes an
  // append and InternalPost does not look up FShown at -1.
  FAppending = append || FCursor == 0;
  if (append) FCursor = static_cast<Integer>(FShown.size());
}

void TFDMemTable::InternalPost() {
  if (State() == TDataSetState::dsEdit) {
    // An edited record keeps its serial and place, so bookmarks to it hold.
    Shown(FCursor).Values = FEdit.Values;
    return;
  }
  FEdit.Serial = FNextSerial++;
  const std::size_t serial = FEdit.Serial;
  // An insert goes before the cursor's record in FRecords, not in FShown: with FShown {0, 2, 5}
  // and cursor 2, it lands at position 2 and the old record there moves to 3. FShown is stale
  // until Refilter.
  const auto at = FAppending ? FRecords.end()
                             : FRecords.begin() + static_cast<std::ptrdiff_t>(
                                                      FShown[static_cast<std::size_t>(FCursor - 1)]);
  FRecords.insert(at, std::move(FEdit));
  FEdit = TRecord();
  Refilter();
  // A new record that the filter refuses leaves the cursor where the record would be.
  const Integer recNo = RecNoOfSerial(serial);
  // The upper limit is applied last, so that an empty FShown gives 0: the cursor is raised to 1,
  // then cut to the size 0.
  FCursor = recNo > 0 ? recNo
                      : std::min<Integer>(std::max<Integer>(FCursor, 1),
                                          static_cast<Integer>(FShown.size()));
}

void TFDMemTable::InternalCancel() { FEdit = TRecord(); }

void TFDMemTable::InternalDelete() {
  FRecords.erase(FRecords.begin() +
                 static_cast<std::ptrdiff_t>(FShown[static_cast<std::size_t>(FCursor - 1)]));
  Refilter();
  // The same number now means the record that followed. Deleting the last of 3 moves the cursor
  // from 3 to 2, deleting the sole one to 0.
  FCursor = std::min(FCursor, static_cast<Integer>(FShown.size()));
}

TBookmark TFDMemTable::InternalBookmark() { return SerialBookmark(Shown(FCursor).Serial); }

bool TFDMemTable::InternalGotoBookmark(const TBookmark& bookmark) {
  // A bookmark without a serial counts as 0, which no record has because serials start at 1. A
  // record hidden by the filter is not found either, and the cursor then stays.
  const Integer recNo = RecNoOfSerial(BookmarkSerial(bookmark).value_or(0));
  if (recNo == 0) return false;
  FCursor = recNo;
  return true;
}

bool TFDMemTable::InternalBookmarkValid(const TBookmark& bookmark) {
  return RecNoOfSerial(BookmarkSerial(bookmark).value_or(0)) > 0;
}

Integer TFDMemTable::InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) {
  const std::size_t left = BookmarkSerial(a).value_or(0);
  const std::size_t right = BookmarkSerial(b).value_or(0);
  if (left == right) return 0;
  // By the records' order; a record no longer there comes last.
  Integer leftNo = RecNoOfSerial(left);
  Integer rightNo = RecNoOfSerial(right);
  // A hidden or deleted record gets the highest number and so sorts after the shown ones; two such
  // records are ordered by serial, which keeps the comparison consistent.
  if (leftNo == 0) leftNo = INT32_MAX;
  if (rightNo == 0) rightNo = INT32_MAX;
  if (leftNo == rightNo) return left < right ? -1 : 1;
  return leftNo < rightNo ? -1 : 1;
}

void TFDMemTable::FilterChanged() { Refilter(); }

// Searches the shown records from the first, wherever the cursor is, and moves the cursor only on
// a match. The columns count from 0, unlike the field numbers elsewhere here.
bool TFDMemTable::InternalLocate(const std::vector<String>& /*names*/,
                                 const std::vector<std::size_t>& columns,
                                 const std::vector<TFieldValue>& keyValues, TLocateOptions options,
                                 bool /*exact*/) {
  for (std::size_t shown = 0; shown < FShown.size(); ++shown) {
    const TRecord& record = FRecords[FShown[shown]];
    bool found = true;
    for (std::size_t k = 0; k < columns.size() && found; ++k) {
      found = LocateMatches(record.Values[columns[k]], keyValues[k], options);
    }
    if (found) {
      FCursor = static_cast<Integer>(shown) + 1;
      return true;
    }
  }
  return false;
}

void TFDMemTable::Refilter() {
  FShown.clear();
  // Reset even when the filter handler throws; otherwise CursorValue would go on answering from
  // the candidate. The pointer leads into FRecords, so records must not be added or removed during
  // the loop.
  auto done = ScopeExit([&] { FCandidate = nullptr; });
  for (std::size_t i = 0; i < FRecords.size(); ++i) {
    FCandidate = &FRecords[i];
    if (RecordAccepted()) FShown.push_back(i);
  }
}

// The caller ensures that recNo is between 1 and the size of FShown; nothing is checked here.
TFDMemTable::TRecord& TFDMemTable::Shown(Integer recNo) {
  return FRecords[FShown[static_cast<std::size_t>(recNo - 1)]];
}

Integer TFDMemTable::RecNoOfSerial(std::size_t serial) const {
  for (std::size_t i = 0; i < FShown.size(); ++i) {
    if (FRecords[FShown[i]].Serial == serial) return static_cast<Integer>(i) + 1;
  }
  return 0;
}

/*
 * Runs a dataset over a Firebird statement: cursor, fields, searches and changes. Opening prepares
 * the statement, puts a row source over it and makes the fields. The current row is either an
 * index among the fetched rows (FCurrent) or a copy read by key (FKeyedRow), which wins while it
 * is set; FPending marks a first row not yet looked up. Inserting and deleting first turn a keyed
 * result into fetched rows. Edits gather in FBuffer and are posted as one statement that must
 * reach exactly one row. The statement and key plan are returned before the connection changes.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/RowSource.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/TypInfo.h"

namespace {

// Handed out by reference where there is no row, so it has to outlive the call.
const TFieldValue kNull;

// How an update assigns a column, a byte of its shape.
constexpr char kNotAssigned = '0';
constexpr char kAssigned = '1';
// Written through COALESCE, so that a value stored meanwhile wins over the parameter.
constexpr char kAssignedWhereNull = '2';

// The scale is tested before the storage width, because a decimal is stored as a scaled integer:
// scale -2 makes a SQL_LONG an ftBCD, not an ftInteger. More decimals than Currency holds make an
// ftFMTBcd. Text in the octets character set becomes bytes.
TFieldType FieldTypeOf(const TColumnDesc& column) {
  const bool octets = column.CharSet == kCharSetOctets;
  switch (column.Type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (column.Scale < -Currency::Decimals) return TFieldType::ftFMTBcd;
      if (column.Scale < 0) return TFieldType::ftBCD;
      if (column.Type == SQL_SHORT) return TFieldType::ftSmallint;
      return column.Type == SQL_LONG ? TFieldType::ftInteger : TFieldType::ftLargeint;
    case SQL_FLOAT:
      return TFieldType::ftSingle;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return TFieldType::ftFloat;
    case SQL_TYPE_DATE:
      return TFieldType::ftDate;
    case SQL_TYPE_TIME:
      return TFieldType::ftTime;
    case SQL_TIMESTAMP:
      return TFieldType::ftTimeStamp;
    case SQL_TEXT:
      return octets ? TFieldType::ftBytes : TFieldType::ftFixedWideChar;
    case SQL_VARYING:
      return octets ? TFieldType::ftVarBytes : TFieldType::ftWideString;
    case SQL_BLOB:
      return column.SubType == isc_blob_text ? TFieldType::ftWideMemo : TFieldType::ftBlob;
    case SQL_BOOLEAN:
      return TFieldType::ftBoolean;
    default:
      return TFieldType::ftUnknown;
  }
}

Integer FieldSizeOf(const TColumnDesc& column, TFieldType type) {
  const auto length = static_cast<Integer>(column.Length);
  switch (type) {
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideString:
      // The length counts bytes, and UTF-8 reserves four for a character: a VARCHAR(20) has length
      // 80 and size 20.
      return column.CharSet == kCharSetUtf8 ? length / 4 : length;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
      return length;
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
      // The size of a decimal field is its number of decimals, so scale -2 gives 2.
      return -column.Scale;
    default:
      return 0;
  }
}

// A name not yet taken (names compare without regard to case), taken.
String UniqueFieldName(const String& wanted, std::unordered_set<String>& taken) {
  // Columns ID and id become ID and id_1. The made-up name is taken as well, so a later column
  // really called ID_1 becomes ID_1_1.
  if (taken.insert(AnsiUpperCase(wanted)).second) return wanted;
  for (Integer n = 1;; ++n) {
    const String candidate = wanted + u"_" + IntToStr(n);
    if (taken.insert(AnsiUpperCase(candidate)).second) return candidate;
  }
}

// Whether two columns make the same field.
bool SameFieldColumn(const TColumnDesc& a, const TColumnDesc& b) {
  // Covers what a field's name, type, size and origin are made from; equal columns can therefore
  // share one shape.
  return a.Alias == b.Alias && a.Field == b.Field && a.Relation == b.Relation && a.Type == b.Type &&
         a.SubType == b.SubType && a.Length == b.Length && a.Scale == b.Scale && a.CharSet == b.CharSet;
}

void AppendListItem(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

// Splits at semicolons, trims the names and drops empty ones: "A; B;" gives A and B. An end beyond
// the last semicolon is cut to the text's length, which puts the next start past it and ends the
// loop.
std::vector<String> SplitKeyFields(const String& keyFields) {
  std::vector<String> names;
  std::size_t start = 0;
  while (start <= keyFields.size()) {
    const std::size_t end = std::min(keyFields.find(u';', start), keyFields.size());
    const String name = Trim(keyFields.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

// With loPartialKey only as many leading characters are compared as are wanted: a stored Smith
// matches Smi. A stored text shorter than the wanted one is compared whole and so does not match.
bool TextMatches(const String& have, const String& wanted, const TLocateOptions& options) {
  const bool caseInsensitive = options.Contains(TLocateOption::loCaseInsensitive);
  const String& compared =
      options.Contains(TLocateOption::loPartialKey) && wanted.size() <= have.size()
          ? have.substr(0, wanted.size())
          : have;
  return caseInsensitive ? AnsiSameText(compared, wanted) : compared == wanted;
}

bool IsExactNumber(const TFieldValue& value) {
  return std::holds_alternative<Int64>(value) || std::holds_alternative<Currency>(value);
}

// Two integers are compared as they are, which keeps large ones exact. Otherwise exact numbers are
// compared as amounts, so that 0.1 given as text equals a stored 0.1 without float rounding;
// floats are the last resort.
bool SameNumber(const TFieldValue& have, const TFieldValue& wanted) {
  if (std::holds_alternative<Int64>(have) && std::holds_alternative<Int64>(wanted)) {
    return std::get<Int64>(have) == std::get<Int64>(wanted);
  }
  if (IsExactNumber(have) && (IsExactNumber(wanted) || std::holds_alternative<String>(wanted))) {
    try {
      return ValueAsCurrency(have) == ValueAsCurrency(wanted);
    } catch (const EConvertError&) {
      // Beyond the range of amounts: compared as floats below.
    }
  }
  return ValueAsFloat(have) == ValueAsFloat(wanted);
}

// The type of the stored value decides how the wanted one is converted. Text wanted in a bytes
// column is compared by its UTF-8 bytes. A conversion may raise, which LocateMatches takes as no
// match.
bool SameValue(const TFieldValue& have, const TFieldValue& wanted) {
  if (const auto* b = std::get_if<bool>(&have)) return *b == ValueAsBoolean(wanted);
  if (const auto* d = std::get_if<TDateTimeValue>(&have))
    return d->Value == ValueAsDateTime(wanted);
  if (const auto* bytes = std::get_if<TBytesValue>(&have)) {
    if (const auto* other = std::get_if<TBytesValue>(&wanted)) return bytes->Bytes == other->Bytes;
    return bytes->Bytes == StringToUtf8(ValueAsString(wanted));
  }
  return SameNumber(have, wanted);
}

}  // namespace

bool LocateMatches(const TFieldValue& have, const TFieldValue& wanted, TLocateOptions options) {
  // Null matches null and nothing else, unlike in an SQL comparison.
  if (IsNullValue(have) || IsNullValue(wanted)) return IsNullValue(have) && IsNullValue(wanted);
  if (const auto* text = std::get_if<String>(&have)) {
    return TextMatches(*text, ValueAsString(wanted), options);
  }
  try {
    return SameValue(have, wanted);
  } catch (const EConvertError&) {
    return false;
  } catch (const EMathError&) {
    return false;
  }
}


TLocateOptions::TLocateOptions(std::initializer_list<TLocateOption> options) {
  // Each option sets the bit at its enumerator's position, so naming one twice changes nothing.
  for (TLocateOption option : options) FBits |= 1u << static_cast<unsigned>(option);
}

bool TLocateOptions::Contains(TLocateOption option) const {
  return (FBits & (1u << static_cast<unsigned>(option))) != 0;
}

const TPublishedProperties<TFDDataSet> kDataSetProperties(
    {ObjectProperty<TFDDataSet, const TFDFetchOptions>(u"FetchOptions", u"TFDFetchOptions",
                                                       &TFDDataSet::PublishedFetchOptions,
                                                       nullptr)});
const TPublishedProperties<TFDFetchOptions> kFetchOptionsProperties(
    {EnumProperty<TFDFetchOptions>(u"Mode", u"TFDFetchMode", {u"fmOnDemand", u"fmAll"},
                                   &TFDFetchOptions::Mode, &TFDFetchOptions::SetMode)});

// The fields' makings, kept when the dataset closes, so that opening it again can skip working out
// names, types and sizes. Columns holds the descriptions that the shapes were made from, one shape
// for each.
struct TFDDataSet::TFieldShapes {
  struct TShape {
    String Name;
    TFieldType Type;
    Integer Size;
    String Origin;
  };
  std::vector<TColumnDesc> Columns;
  std::vector<TShape> Shapes;
  // The statement whose columns they are: a statement prepared again has a serial of its own.
  std::uint64_t Serial = 0;

  bool Of(std::uint64_t serial, const std::vector<TColumnDesc>& columns) {
    // The serial settles the usual case without comparing columns. Another statement with equal
    // columns passes too, and its serial is remembered for the next open.
    if (serial == Serial) return true;
    if (!std::equal(Columns.begin(), Columns.end(), columns.begin(), columns.end(), SameFieldColumn)) return false;
    Serial = serial;
    return true;
  }
};

TFDDataSet::TFDDataSet(TComponent* owner) : TDataSet(owner) {}

// Closing has to happen here, because the base destructor can no longer reach the overrides of
// this class. The statement goes back while the connection is still known.
TFDDataSet::~TFDDataSet() {
  Close();
  GiveBackStatement();
  if (FConnection != nullptr) FConnection->UnregisterDataSet(this);
}

void TFDDataSet::SetConnection(TFDConnection* connection) {
  if (connection == FConnection) return;
  Close();
  // Has to come before FConnection changes, as the statement and key plan belong to the old
  // connection.
  UnprepareStatement();
  if (FConnection != nullptr) FConnection->UnregisterDataSet(this);
  FConnection = connection;
  if (FConnection != nullptr) FConnection->RegisterDataSet(this);
}

bool TFDDataSet::IsSequenced() {
  return FFetchOptions.Mode() == TFDFetchMode::fmAll || !FUpdateOptions.KeyFields().empty();
}

void TFDDataSet::InternalOpen() {
  TFDConnection& connection = CheckConnection();
  PrepareStatement();
  if (!FStatement->HasCursor()) {
    throw EFDException(u"The statement returns no rows: it is run with ExecSQL, not opened");
  }
  TFbReadOptions options;
  options.TrimFixedText = FFormatOptions.StrsTrim();
  options.FetchAll = FFetchOptions.Mode() == TFDFetchMode::fmAll;
  // A rowset size of zero or less is read as 1.
  options.RowsetSize = static_cast<unsigned>(std::max<Integer>(1, FFetchOptions.RowsetSize()));
  options.KeyFields = SplitKeyFields(FUpdateOptions.KeyFields());
  if (FSnapshotOf != nullptr) {
    // The other dataset must be open, since its row source is passed on by pointer.
    if (!FSnapshotOf->FSource) throw EFDException(u"The dataset whose snapshot is to be read is closed");
    options.SnapshotOf = FSnapshotOf->FSource.get();
  }
  // The key plan moves into the source for as long as the dataset is open; InternalClose takes it
  // back for the next open.
  options.Plan = std::move(FKeyPlan);
  FSource = std::make_unique<TFbRowSource>(connection, *FStatement, OpenParams(), std::move(options));
  CreateFields();
  FCurrent = 0;
  FKeyedRow.reset();
  FKeyedRecNo = 0;
  // A keyed result leaves its first row unread until Resolve, so opening it and then locating by
  // key does not read a first row that nobody looks at.
  FPending = FSource->Keyed();
}

void TFDDataSet::InternalClose() {
  FBuffer.reset();
  FKeyedRow.reset();
  // The plan must be taken before the source is destroyed. FTarget can stay, because UpdateTarget
  // checks it against the statement's serial.
  if (FSource) FKeyPlan = FSource->TakeKeyPlan();
  FSource.reset();
  FAssigned.clear();
  FWriteRules.clear();
  FCurrent = 0;
  FKeyedRecNo = 0;
  FPending = false;
}

bool TFDDataSet::InternalFirst() {
  // The move picks a row of its own, so the pending lookup is dropped, not made.
  FPending = false;
  return MoveTo(1, true);
}

bool TFDDataSet::InternalLast() {
  FPending = false;
  // Without a key the last row is known only after fetching everything; with one, the count gives
  // its number and MoveTo can read that row alone.
  if (!FSource->Keyed()) FSource->FetchAll();
  const Integer last = FSource->Keyed() ? FSource->Count()
                                        : static_cast<Integer>(FSource->Rows().size());
  return last > 0 && MoveTo(last, false);
}

bool TFDDataSet::InternalGotoRecNo(Integer recNo) { return MoveTo(recNo, false); }

Integer TFDDataSet::InternalRecNo() {
  Resolve();
  // Zero stands for no current row; record numbers start at 1.
  return CurrentRow() != nullptr ? CurrentRecNo() : 0;
}

Integer TFDDataSet::InternalRecordCount() {
  if (FSource->Keyed()) return FSource->Count();
  FSource->FetchAll();
  return static_cast<Integer>(FSource->Rows().size());
}

// Counts no further than the limit, so a caller asking whether there are at least 100 rows does
// not make an unkeyed source fetch thousands. With 30 rows and a limit of 100 the result is 30.
Integer TFDDataSet::InternalCountTo(Integer limit) {
  if (FSource->Keyed()) return std::min(limit, FSource->Count());
  FSource->FetchTo(static_cast<std::size_t>(std::max<Integer>(0, limit)));
  return std::min(limit, static_cast<Integer>(FSource->Rows().size()));
}

Integer TFDDataSet::InternalMoveBy(Integer distance) {
  Resolve();
  if (CurrentRow() == nullptr) return 0;
  // For a row located by key this may have to ask the source for its number.
  const Integer from = CurrentRecNo();
  // One step is the common case: it fetches on, without counting.
  if (distance == 1 || distance == -1) return MoveTo(from + distance, distance > 0) ? distance : 0;
  return TDataSet::InternalMoveBy(distance);
}

// Field numbers start at 1 and columns at 0, hence the shift here and in the methods below.
const TFieldValue& TFDDataSet::CursorValue(Integer fieldNo) {
  Resolve();
  TFbRow* row = CurrentRow();
  if (row == nullptr) return kNull;
  return FSource->Value(*row, static_cast<std::size_t>(fieldNo - 1));
}

// Reads a record without moving the cursor. Fetched rows are served first; beyond them a keyed
// source looks the row up by number, while an unkeyed one yields null and is not made to fetch.
const TFieldValue& TFDDataSet::RecordValue(Integer recNo, Integer fieldNo) {
  const auto column = static_cast<std::size_t>(fieldNo - 1);
  const auto index = static_cast<std::size_t>(recNo - 1);
  if (index < FSource->Rows().size()) return FSource->Value(FSource->Rows()[index], column);
  if (!FSource->Keyed()) return kNull;
  TFbRow* row = FSource->RowAt(recNo);
  return row != nullptr ? FSource->Value(*row, column) : kNull;
}

const TFieldValue& TFDDataSet::EditValue(Integer fieldNo) {
  return FSource->Value(*FBuffer, static_cast<std::size_t>(fieldNo - 1));
}

// Relies on FTarget, FBuffer and FAssigned, which InternalEdit or StartChange sets up. The
// assigned mark decides whether posting looks at the column at all.
void TFDDataSet::SetEditValue(Integer fieldNo, TFieldValue value) {
  const auto column = static_cast<std::size_t>(fieldNo - 1);
  if (!FTarget->Writable[column]) {
    throw EFDException(u"Field '" + FieldList()[fieldNo - 1].FieldName() + u"' cannot be modified");
  }
  // A buffer copied from a row may hold fewer values than there are columns.
  if (FBuffer->Values.size() < Columns().size()) FBuffer->Values.resize(Columns().size());
  FBuffer->Values[column] = std::move(value);
  FAssigned[column] = true;
}

// Asking must not raise: a read-only dataset, or a result drawn from several tables, answers false
// for its fields.
bool TFDDataSet::InternalFieldCanModify(Integer fieldNo) {
  try {
    return UpdateTarget().Writable[static_cast<std::size_t>(fieldNo - 1)];
  } catch (const EFDException&) {
    // A result that cannot be changed at all.
    return false;
  }
}

void TFDDataSet::InternalEdit() {
  // Called for its exceptions as well: a dataset that cannot be changed raises before a buffer
  // exists.
  UpdateTarget();
  // The edit works on a copy, so cancelling only has to drop it, and PostUpdate can compare it
  // with the row still shown.
  FBuffer = std::make_unique<TFbRow>(*CurrentRow());
  FAssigned.assign(Columns().size(), false);
  FWriteRules.assign(Columns().size(), TFDWriteRule::wrNotShown);
}

// Rules last for one edit: InternalEdit resets them to wrNotShown, and posting or cancelling
// clears them. A field number outside the columns raises through at().
void TFDDataSet::SetWriteRule(const TField& field, TFDWriteRule rule) {
  if (State() != TDataSetState::dsEdit) throw EFDException(u"The dataset is not being edited");
  FWriteRules.at(static_cast<std::size_t>(field.FieldNo() - 1)) = rule;
}

void TFDDataSet::InternalInsert(bool append) {
  // The new row needs a place in the list of fetched rows, which a row read by key does not have.
  EndKeyed();
  if (append) {
    FSource->FetchAll();
    // Appending shows the last row as current first, and the new one goes behind it.
    if (!FSource->Rows().empty()) MoveToFetched(FSource->Rows().size() - 1);
    StartChange(FSource->Rows().size());
    return;
  }
  StartChange(FSource->Rows().empty() ? 0 : FCurrent);
}

void TFDDataSet::InternalPost() {
  if (State() == TDataSetState::dsInsert) {
    PostInsert();
  } else {
    PostUpdate();
  }
  // Reached only when the change went through; if the statement fails, the buffer and its marks
  // remain for another attempt.
  FBuffer.reset();
  FAssigned.clear();
  FWriteRules.clear();
}

void TFDDataSet::InternalCancel() {
  FBuffer.reset();
  FAssigned.clear();
  FWriteRules.clear();
}

// A bookmark is the bytes of a row's serial. The serial stays with the row when others are
// inserted or deleted, which its index does not.
TBookmark TFDDataSet::SerialBookmark(std::size_t serial) {
  TBookmark bookmark(sizeof serial);
  std::memcpy(bookmark.data(), &serial, sizeof serial);
  return bookmark;
}

std::optional<std::size_t> TFDDataSet::BookmarkSerial(const TBookmark& bookmark) {
  std::size_t serial = 0;
  // A bookmark of another size, an empty one included, was not made by SerialBookmark.
  if (bookmark.size() != sizeof serial) return std::nullopt;
  std::memcpy(&serial, bookmark.data(), sizeof serial);
  return serial;
}

TBookmark TFDDataSet::InternalBookmark() { return SerialBookmark(CurrentSerial()); }

bool TFDDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  const std::optional<std::size_t> serial = BookmarkSerial(bookmark);
  if (!serial) return false;
  if (FSource->Keyed()) {
    // In a keyed result the serial is the record number less one, so serial 4 leads to record 5.
    // Serials from kNewRowSerial on belong to inserted rows and are no record numbers.
    return *serial < TFbRow::kNewRowSerial && MoveTo(static_cast<Integer>(*serial) + 1, false);
  }
  const std::optional<std::size_t> index = FindSerial(*serial);
  if (!index) return false;
  MoveToFetched(*index);
  return true;
}

bool TFDDataSet::InternalBookmarkValid(const TBookmark& bookmark) {
  const std::optional<std::size_t> serial = BookmarkSerial(bookmark);
  if (!serial) return false;
  if (FSource->Keyed()) return static_cast<Integer>(*serial) < FSource->Count();
  return FindSerial(*serial).has_value();
}

Integer TFDDataSet::InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) {
  const std::optional<std::size_t> left = BookmarkSerial(a);
  const std::optional<std::size_t> right = BookmarkSerial(b);
  // Bookmarks without a serial are compared by their bytes, which still gives a consistent order.
  if (!left || !right) return a < b ? -1 : (b < a ? 1 : 0);
  if (*left == *right) return 0;
  if (FSource->Keyed()) return *left < *right ? -1 : 1;
  // The rows' order in the dataset decides; a row no longer there comes last.
  const std::size_t leftPlace = FindSerial(*left).value_or(SIZE_MAX);
  // Two rows that are both gone share SIZE_MAX, and their serials then decide the order.
  const std::size_t rightPlace = FindSerial(*right).value_or(SIZE_MAX);
  if (leftPlace == rightPlace) return *left < *right ? -1 : 1;
  return leftPlace < rightPlace ? -1 : 1;
}

void TFDDataSet::FilterChanged() {
  // Raises only when a handler is set and filtering is on; either one alone is accepted.
  if (Filtered() && OnFilterRecord()) {
    throw EFDException(u"This dataset does not filter its rows: filter them in its statement");
  }
}

// Tries the index equal to the serial first, which holds while no row before it was inserted or
// deleted. After deleting the first row, serial 5 sits at index 4 and the scan finds it.
std::optional<std::size_t> TFDDataSet::FindSerial(std::size_t serial) {
  std::vector<TFbRow>& rows = FSource->Rows();
  if (serial < rows.size() && rows[serial].Serial == serial) return serial;
  for (std::size_t i = 0;; ++i) {
    // The scan fetches on when it runs out of rows, except for the serial of an inserted row,
    // which no fetch can bring.
    if (i >= rows.size() && (serial >= TFbRow::kNewRowSerial || !FSource->FetchTo(i + 1))) {
      return std::nullopt;
    }
    if (rows[i].Serial == serial) return i;
  }
}

// Needs a current row. A row read by key may come without a serial; it is worked out from the
// record number when first asked for and kept in the row.
std::size_t TFDDataSet::CurrentSerial() {
  TFbRow* row = CurrentRow();
  if (row->Serial == TFbRow::kUnknownSerial) row->Serial = static_cast<std::size_t>(CurrentRecNo() - 1);
  return row->Serial;
}

// An unknown field or a wrong number of values raises before the scroll events. These come in
// pairs even when nothing is found, and the cursor then stays where it was.
bool TFDDataSet::Locate(const String& keyFields, const std::vector<TFieldValue>& keyValues,
                        TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<String> names = SplitKeyFields(keyFields);
  std::vector<std::size_t> columns;
  for (const String& name : names) {
    columns.push_back(static_cast<std::size_t>(FieldByName(name).FieldNo() - 1));
  }
  if (columns.empty() || columns.size() != keyValues.size()) {
    throw EFDException(u"Locate needs one value for each of the key fields '" + keyFields + u"'");
  }
  // Only an exact search may use the key. A wanted null goes the fetching way, where null matches
  // null.
  const bool exact = !options.Contains(TLocateOption::loCaseInsensitive) &&
                     !options.Contains(TLocateOption::loPartialKey) &&
                     std::none_of(keyValues.begin(), keyValues.end(), IsNullValue);
  DoBeforeScroll();
  const bool found = InternalLocate(names, columns, keyValues, options, exact);
  if (found) CursorJumped();
  DoAfterScroll();
  return found;
}

bool TFDDataSet::Locate(const String& keyFields, const TFieldValue& keyValue,
                        TLocateOptions options) {
  return Locate(keyFields, std::vector<TFieldValue>{keyValue}, options);
}

bool TFDDataSet::InternalLocate(const std::vector<String>& names,
                                const std::vector<std::size_t>& columns,
                                const std::vector<TFieldValue>& keyValues, TLocateOptions options,
                                bool exact) {
  if (exact && FSource->AreKeyFields(names)) return LocateByKey(keyValues);
  return LocateByFetching(columns, keyValues, options);
}

// Reads the one row by its key and fetches nothing before it. Each failure returns before the
// cursor fields are touched.
bool TFDDataSet::LocateByKey(const std::vector<TFieldValue>& keyValues) {
  std::optional<TFbRow> row;
  try {
    row = FSource->RowByKey(keyValues);
  } catch (const EConvertError&) {
    // A value that the key cannot hold matches no row.
    return false;
  }
  if (!row) return false;
  FKeyedRow = std::make_unique<TFbRow>(std::move(*row));
  // Zero means not known yet: CurrentRecNo asks for the number when somebody needs it.
  FKeyedRecNo = 0;
  FPending = false;
  return true;
}

bool TFDDataSet::LocateByFetching(const std::vector<std::size_t>& columns,
                                  const std::vector<TFieldValue>& keyValues,
                                  TLocateOptions options) {
  // Starts at the first row, not at the current one, and fetches only as far as the first match.
  // The cursor moves only then.
  for (std::size_t row = 0; FSource->FetchTo(row + 1); ++row) {
    bool found = true;
    for (std::size_t k = 0; k < columns.size() && found; ++k) {
      found = LocateMatches(FSource->Value(FSource->Rows()[row], columns[k]), keyValues[k], options);
    }
    if (found) {
      MoveToFetched(row);
      return true;
    }
  }
  return false;
}

void TFDDataSet::InternalDelete() {
  EndKeyed();
  // Also sets FTarget, which WhereRow and AppendKeyParameters read.
  const TUpdateTarget& target = UpdateTarget();
  std::vector<TFieldValue> parameters;
  std::vector<TFbRow>& rows = FSource->Rows();
  AppendKeyParameters(parameters, rows[FCurrent]);
  RunChange(CheckConnection().TakeStatement("DELETE FROM " + QuoteSqlName(target.Table) + WhereRow()),
            parameters, nullptr);
  // Erased only once the database has deleted it. With rows A, B, C and C current, FCurrent is 2,
  // no third row can be fetched, and it steps back to 1, which is B.
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(FCurrent));
  // The next row takes the place of the deleted one; after the last, the one before it.
  if (!FSource->FetchTo(FCurrent + 1) && FCurrent > 0) --FCurrent;
}

void TFDDataSet::ConnectionClosing() noexcept {
  Close();
  UnprepareStatement();
}

// The pointer is cleared after the statement was returned, and the destructor then leaves the
// connection alone.
void TFDDataSet::ConnectionGone() noexcept {
  ConnectionClosing();
  FConnection = nullptr;
}

TFDConnection& TFDDataSet::CheckConnection() const {
  if (FConnection == nullptr) throw EFDException(u"The dataset has no connection");
  return *FConnection;
}

// A statement kept prepared across a change of the schema is prepared again at the next open,
// with what was made of its columns.
void TFDDataSet::PrepareStatement() {
  TFDConnection& connection = CheckConnection();
  // While the dataset is open its source reads through this statement, so it is kept even if the
  // schema has changed.
  if (FStatement && (FSource || FStatement->SchemaGeneration == connection.SchemaGeneration())) return;
  GiveBackStatement();
  FStatement = connection.TakeStatement(OpenSql());
}

void TFDDataSet::UnprepareStatement() noexcept {
  Close();
  GiveBackStatement();
}

// Callers close the dataset first, because the row source refers to the statement. Without a
// connection both are simply destroyed.
void TFDDataSet::GiveBackStatement() noexcept {
  if (FConnection != nullptr) {
    TFbRowSource::GiveKeyPlanBack(*FConnection, std::move(FKeyPlan));
    FConnection->GiveStatement(std::move(FStatement));
  }
  FKeyPlan.reset();
  FStatement.reset();
}

const std::vector<TColumnDesc>& TFDDataSet::Columns() const { return FSource->Columns(); }

void TFDDataSet::CreateFields() {
  // Taken out before DestroyFields, which would otherwise destroy the fields that can be used
  // again.
  std::vector<std::unique_ptr<TField>> aside = TakeFieldsAside();
  DestroyFields();
  const std::vector<TColumnDesc>& columns = Columns();
  if (!FFieldShapes || !FFieldShapes->Of(FStatement->Serial(), columns)) {
    // Fields made from other columns must not be used again; emptying the list leads to the loop
    // that makes new ones.
    aside.clear();
    auto made = std::make_unique<TFieldShapes>();
    made->Columns = columns;
    made->Serial = FStatement->Serial();
    std::unordered_set<String> taken;
    for (const TColumnDesc& column : columns) {
      const TFieldType type = FieldTypeOf(column);
      const std::string& alias = column.Alias.empty() ? column.Field : column.Alias;
      // An expression has no table and gets an empty origin; a column of a table gets
      // TABLE.COLUMN.
      const String origin = column.Relation.empty() ? String() : Utf8ToString(column.Relation + "." + column.Field);
      made->Shapes.push_back({UniqueFieldName(Utf8ToString(alias), taken), type, FieldSizeOf(column, type), origin});
    }
    FFieldShapes = std::move(made);
  }
  // The fields set aside were made from these shapes, one each, in their order.
  if (aside.size() == FFieldShapes->Shapes.size()) {
    AddFieldsAgain(std::move(aside));
    return;
  }
  for (const TFieldShapes::TShape& shape : FFieldShapes->Shapes) {
    AddField(std::make_unique<TField>(*this, shape.Name, shape.Type, shape.Size, shape.Origin));
  }
}

void TFDDataSet::Resolve() {
  if (!FPending) return;
  // Cleared before the lookup, so an empty result is not asked again at each call.
  FPending = false;
  const TFbRow* row = FSource->RowAt(1);
  if (row == nullptr) return;
  FKeyedRow = std::make_unique<TFbRow>(*row);
  FKeyedRecNo = 1;
}

bool TFDDataSet::HasRows() {
  Resolve();
  return CurrentRow() != nullptr;
}

// The pointer is good only until the cursor moves or more rows are fetched, since either may move
// or destroy the row.
TFbRow* TFDDataSet::CurrentRow() {
  if (FKeyedRow) return FKeyedRow.get();
  std::vector<TFbRow>& rows = FSource->Rows();
  return FCurrent < rows.size() ? &rows[FCurrent] : nullptr;
}

Integer TFDDataSet::CurrentRecNo() {
  if (!FKeyedRow) return static_cast<Integer>(FCurrent) + 1;
  if (FKeyedRecNo == 0) FKeyedRecNo = FSource->RecNoOf(*FKeyedRow);
  return FKeyedRecNo;
}

// Puts the cursor on a record, and leaves it alone when there is none. Fetched rows are used
// first. An unkeyed source fetches up to the record; a keyed one does so only when stepping
// forward and not seeking. With 50 rows fetched, a jump to record 5000 of a keyed result reads
// that row alone.
bool TFDDataSet::MoveTo(Integer recNo, bool fetching) {
  if (recNo < 1) return false;
  const auto index = static_cast<std::size_t>(recNo - 1);
  // A seeking source reads the next rows by key as cheaply as it would fetch them.
  const bool fetch = !FSource->Keyed() || (fetching && !FSource->Seeks());
  if (index < FSource->Rows().size() || (fetch && FSource->FetchTo(index + 1))) {
    MoveToFetched(index);
    return true;
  }
  if (!FSource->Keyed()) return false;
  const TFbRow* row = FSource->RowAt(recNo);
  if (row == nullptr) return false;
  // The row is copied, so later reads by the source cannot change what is shown.
  FKeyedRow = std::make_unique<TFbRow>(*row);
  FKeyedRecNo = recNo;
  FPending = false;
  return true;
}

void TFDDataSet::MoveToFetched(std::size_t index) {
  // The copy has to go, or CurrentRow would still prefer it to the index.
  FKeyedRow.reset();
  FKeyedRecNo = 0;
  FCurrent = index;
  FPending = false;
}

// Gives up access by key before an insert or delete, whose places are indexes into the fetched
// rows. Does nothing for an unkeyed source.
void TFDDataSet::EndKeyed() {
  if (!FSource->Keyed()) return;
  Resolve();
  // The row shown stays current, found by its exact key among the rows fetched; a row that
  // cannot be told from another, or is not found, raises before anything changes.
  std::size_t index = 0;
  if (const TFbRow* current = CurrentRow()) {
    // A copy: fetching moves the rows fetched.
    const TFbRow shown = *current;
    FSource->FetchAll();
    const std::optional<std::size_t> found = FSource->FetchedIndexOf(shown);
    if (!found) throw EFDException(u"The row shown is no longer among the rows of the result");
    index = *found;
  }
  // Comes after the search above, so a row that is not found leaves the dataset keyed and on the
  // same row.
  FSource->EndKeyed();
  FKeyedRow.reset();
  FKeyedRecNo = 0;
  FCurrent = index;
}

// Starts a new row whose values are null and unassigned. The place is kept in FInsertAt until
// PostInsert puts the row there.
void TFDDataSet::StartChange(std::size_t insertAt) {
  UpdateTarget();
  FBuffer = std::make_unique<TFbRow>();
  FBuffer->Values.assign(Columns().size(), TFieldValue());
  FAssigned.assign(Columns().size(), false);
  FInsertAt = insertAt;
}

// Made once for each prepare of the statement, so that a query opened again for every row
// does not look through the table's columns again each time.
const TFDDataSet::TUpdateTarget& TFDDataSet::UpdateTarget() {
  // Checked at each call, not kept with the target, so switching RequestLive takes effect at once.
  if (!FUpdateOptions.RequestLive()) throw EFDException(u"The dataset is read-only");
  if (!FTarget || FTargetStatement != FStatement->Serial()) {
    FTarget = MakeUpdateTarget();
    FTargetStatement = FStatement->Serial();
  }
  return *FTarget;
}

// Works out which table a change goes to, which columns it may write and what finds the row again.
// The primary key is preferred, then the row key, then the values of the columns. With a primary
// key of A and B but only A selected, the first choice fails, as A alone could reach several rows.
TFDDataSet::TUpdateTarget TFDDataSet::MakeUpdateTarget() {
  const std::vector<TColumnDesc>& columns = Columns();
  std::set<std::string> relations;
  for (const TColumnDesc& column : columns) {
    if (!column.Relation.empty()) relations.insert(column.Relation);
  }
  // Expressions name no table and do not count here, so a query may add them and stay changeable.
  // A result made of expressions alone is refused.
  if (relations.size() != 1) {
    throw EFDException(u"The dataset cannot be changed: its rows do not come from one table");
  }
  TUpdateTarget target;
  target.Table = *relations.begin();
  const TTableInfo& info = CheckConnection().TableInfo(target.Table);
  target.Writable.assign(columns.size(), false);
  target.Returned.assign(columns.size(), false);
  const std::unordered_set<std::string> storedColumns(info.Columns.begin(), info.Columns.end());
  std::unordered_set<std::string> taken;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TColumnDesc& column = columns[i];
    if (column.Relation != target.Table) continue;
    const bool stored = storedColumns.contains(column.Field);
    // Every column of the table but its row key: the stored ones and the computed ones.
    target.Returned[i] = stored || column.Field != "DB_KEY";
    // A column selected twice is writable only where it first appears, because a statement may not
    // set it twice.
    if (stored && taken.insert(column.Field).second) {
      target.Writable[i] = true;
    } else if (!stored && column.Field == "DB_KEY" && column.CharSet == kCharSetOctets &&
               !target.DbKeyColumn) {
      target.DbKeyColumn = i;
    }
  }
  for (const std::string& keyColumn : info.PrimaryKey) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Writable marks a column once at most, so comparing the two sizes below tells whether the
      // whole key was selected.
      if (target.Writable[i] && columns[i].Field == keyColumn) target.KeyColumns.push_back(i);
    }
  }
  if (!info.PrimaryKey.empty() && target.KeyColumns.size() == info.PrimaryKey.size()) {
    target.Key = TRowKey::rkPrimaryKey;
    return target;
  }
  target.KeyColumns.clear();
  if (target.DbKeyColumn) {
    target.Key = TRowKey::rkDbKey;
    target.KeyColumns.push_back(*target.DbKeyColumn);
    return target;
  }
  target.Key = TRowKey::rkAllValues;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Blobs take no part in finding the row; a result with nothing else to go by raises below.
    if (target.Writable[i] && columns[i].Type != SQL_BLOB) target.KeyColumns.push_back(i);
  }
  if (target.KeyColumns.empty()) {
    throw EFDException(u"The dataset cannot be changed: no column identifies its rows");
  }
  return target;
}

// Writes one marker for each of FTarget's key columns, in the order in which AppendKeyParameters
// supplies the values. A primary key of A and B gives A = ? AND B = ?, with the names quoted.
// Matching by values uses IS NOT DISTINCT FROM, because = would not find a row holding a null.
std::string TFDDataSet::WhereRow() const {
  const std::vector<TColumnDesc>& columns = Columns();
  std::string where;
  for (std::size_t column : FTarget->KeyColumns) {
    if (!where.empty()) where += " AND ";
    switch (FTarget->Key) {
      case TRowKey::rkDbKey:
        where += "RDB$DB_KEY = ?";
        break;
      case TRowKey::rkPrimaryKey:
        where += QuoteSqlName(columns[column].Field) + " = ?";
        break;
      case TRowKey::rkAllValues:
        where += QuoteSqlName(columns[column].Field) + " IS NOT DISTINCT FROM ?";
        break;
    }
  }
  // Rows found by their values alone may have twins; only one of them is changed.
  if (FTarget->Key == TRowKey::rkAllValues) where += " ROWS 1";
  return " WHERE " + where;
}

void TFDDataSet::AppendKeyParameters(std::vector<TFieldValue>& parameters, TFbRow& row) {
  for (std::size_t column : FTarget->KeyColumns) parameters.push_back(FSource->ExactValue(row, column));
}

// Lists the marked columns in select order and the row key last; TakeReturned reads the values
// back in that same order. Without anything to return the clause is left out.
std::string TFDDataSet::ReturningList(const std::vector<bool>& returned) const {
  const std::vector<TColumnDesc>& columns = Columns();
  std::string list;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (returned[i]) AppendListItem(list, QuoteSqlName(columns[i].Field));
  }
  if (FTarget->DbKeyColumn) AppendListItem(list, "RDB$DB_KEY");
  return list.empty() ? list : " RETURNING " + list;
}

// Runs a prepared change in a write transaction and insists that it reaches one row. The
// parameters must follow the order of the markers; the values of a RETURNING clause land in
// returned, if given.
void TFDDataSet::RunChange(std::unique_ptr<TFbStatement> statement,
                           const std::vector<TFieldValue>& parameters,
                           std::vector<TFieldValue>* returned) {
  const bool trim = FFormatOptions.StrsTrim();
  TFDConnection& connection = CheckConnection();
  // Returns the statement to the connection on an exception as well.
  const auto giveBack = ScopeExit([&] { connection.GiveStatement(std::move(statement)); });
  connection.ChangeComing();
  connection.RunInTransaction(
      TTransactionKind::tkWrite,
      [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        const Int64 changed =
            statement->Execute(attachment, transaction, parameters, returned, trim);
        // Raised inside the callback, so that the transaction sees the failure before its work is
        // finished. A count of zero means that the key or the old values no longer find the row.
        if (changed != 1) {
          throw EFDException(u"The change reached " + IntToStr(changed) + u" rows of table " +
                             Utf8ToString(FTarget->Table) +
                             u" instead of one: the row was changed or deleted meanwhile");
        }
      });
}

void TFDDataSet::PostInsert() {
  const TUpdateTarget& target = UpdateTarget();
  const std::vector<TColumnDesc>& columns = Columns();
  std::string names;
  std::string markers;
  std::vector<TFieldValue> parameters;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Columns not assigned are not named, so that the database applies their defaults. Assigning A
    // and C gives (A, C) VALUES (?, ?).
    if (!FAssigned[i]) continue;
    AppendListItem(names, QuoteSqlName(columns[i].Field));
    AppendListItem(markers, "?");
    parameters.push_back(FSource->Value(*FBuffer, i));
  }
  // With nothing assigned there is no column list to write, and DEFAULT VALUES still inserts a
  // row.
  const std::string values =
      names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + markers + ")";
  std::vector<TFieldValue> returned;
  RunChange(CheckConnection().TakeStatement("INSERT INTO " + QuoteSqlName(target.Table) + values +
                                            ReturningList(target.Returned)),
            parameters, &returned);
  TFbRow row = *FBuffer;
  // Counts up from kNewRowSerial, which keeps the serials of inserted rows apart from those of
  // fetched ones.
  row.Serial = TFbRow::kNewRowSerial + FInserted++;
  TakeReturned(row, returned, target.Returned);
  std::vector<TFbRow>& rows = FSource->Rows();
  // Limited to the end of the list, where an insert is still valid.
  const std::size_t at = std::min(FInsertAt, rows.size());
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  MoveToFetched(at);
}

// The update's text follows from the target and from how each column is assigned, which is
// all its shape holds: the prepared select it changes the rows of, whether it takes the row
// back, and a byte a column.
void TFDDataSet::PostUpdate() {
  const TUpdateTarget& target = UpdateTarget();
  const std::vector<TColumnDesc>& columns = Columns();
  TFbRow& row = *CurrentRow();
  const bool refresh = FUpdateOptions.RefreshAfterUpdate();
  // For statement serial 12 with refresh and three columns, of which the second is assigned, the
  // finished shape reads "UPDATE 12 R 010".
  std::string shape = "UPDATE " + std::to_string(FStatement->Serial()) + (refresh ? " R " : " - ");
  const std::size_t forms = shape.size();
  shape.append(columns.size(), kNotAssigned);
  std::vector<TFieldValue> parameters;
  // A column given the value it shows keeps what another user may have written to it since,
  // unless the caller says the value is a change of its own. The whole row comes back as
  // stored, so that it shows what triggers, computed columns and other users made of it.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!FAssigned[i]) continue;
    const TFieldValue& value = FSource->Value(*FBuffer, i);
    char form = kAssigned;
    switch (FWriteRules[i]) {
      case TFDWriteRule::wrNotShown:
        // Equal to what is shown: the column is left out, and its byte stays kNotAssigned.
        if (value == FSource->Value(row, i)) continue;
        break;
      case TFDWriteRule::wrChange:
        break;
      case TFDWriteRule::wrUnchanged:
        // A value declared unchanged is written only where the row shows null, and through
        // COALESCE even then, so a value stored by somebody else meanwhile survives.
        if (IsNullValue(value) || !IsNullValue(FSource->Value(row, i))) continue;
        form = kAssignedWhereNull;
        break;
    }
    shape[forms + i] = form;
    parameters.push_back(value);
  }
  // Nothing differs from the row shown, so no statement is run.
  if (parameters.empty()) return;
  // The key fields identify one row: a change to another row's key is refused before it is made.
  FSource->CheckKeyChange(*FBuffer, row);
  // Added after the assigned values, because the markers of SET come before those of WHERE.
  AppendKeyParameters(parameters, row);
  std::vector<TFieldValue> returned;
  RunChange(CheckConnection().TakeShapedStatement(
                shape,
                [&] {
                  std::string assignments;
                  for (std::size_t i = 0; i < columns.size(); ++i) {
                    const char form = shape[forms + i];
                    if (form == kNotAssigned) continue;
                    const std::string name = QuoteSqlName(columns[i].Field);
                    AppendListItem(assignments, form == kAssigned
                                                    ? name + " = ?"
                                                    : name + " = COALESCE(" + name + ", ?)");
                  }
                  return "UPDATE " + QuoteSqlName(target.Table) + " SET " + assignments +
                         WhereRow() + (refresh ? ReturningList(target.Returned) : std::string());
                }),
            parameters, refresh ? &returned : nullptr);
  // The buffer ends with the post.
  row = std::move(*FBuffer);
  // Overwrites the posted values with the stored ones, so it has to follow the move of the buffer.
  if (refresh) TakeReturned(row, returned, target.Returned);
  FSource->Remember(row);
}

// Spreads the returned values over the marked columns and leaves the others as they were. With
// columns 0 and 2 marked and the row key in column 1, the first value goes to column 0, the second
// to column 2 and the third to column 1.
void TFDDataSet::TakeReturned(TFbRow& row, const std::vector<TFieldValue>& values,
                              const std::vector<bool>& returned) const {
  const std::size_t count = Columns().size();
  if (row.Values.size() < count) row.Values.resize(count);
  std::size_t next = 0;
  for (std::size_t i = 0; i < count && next < values.size(); ++i) {
    if (returned[i]) row.Values[i] = values[next++];
  }
  if (FTarget->DbKeyColumn && next < values.size()) row.Values[*FTarget->DbKeyColumn] = values[next];
}

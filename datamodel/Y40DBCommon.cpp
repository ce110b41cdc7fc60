/*
 * Converts between database fields and in-memory values, records whether an assignment changed
 * anything, and builds and runs SQL for whole tables. Field readers share one test that treats
 * NULL and empty text alike, and enumerations pass through code tables indexed by ordinal.
 * Two-flag assignments, except the memo one, run their one-flag counterpart on a fresh local flag
 * and raise both caller flags from it. The date shift and the table copy run inside a
 * TTransactionScope, which has to be committed explicitly before it ends, or the transaction it
 * started is rolled back.
 */
#include "datamodel/Y40DBCommon.h"

#include <array>
#include <limits>
#include <memory>

#include "foundation/ssCrypt.h"
#include "foundation/ssMBCSUty.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"

namespace {

// The position in this table is the enumerator's ordinal, so its order must follow THjnSoshikiDiv:
// entry 1 (hsdKabushiki) is "10" and entry 24 (hsdKojin) is "90".
constexpr std::array<std::u16string_view, 25> kHjnSoshikiCodes = {
    u"",   u"10", u"11", u"12", u"13", u"14", u"20", u"21", u"22", u"23", u"24", u"25", u"26",
    u"27", u"28", u"30", u"31", u"32", u"33", u"34", u"35", u"36", u"37", u"80", u"90"};
// This checks the count only. Two swapped entries would still compile and make stored rows read as
// another kind.
static_assert(kHjnSoshikiCodes.size() == static_cast<std::size_t>(hsdKojin) + 1);

bool IsNullOrEmpty(const TField& Field) { return Field.IsNull() || Field.AsString().empty(); }

// Only complete CR LF pairs are dropped, so "ab\r\ncd" becomes "abcd", while a lone CR or LF stays
// and counts towards the width.
String WithoutCrLf(const String& Text) {
  String result;
  result.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // The bounds test comes before the look at the next character, so a CR at the very end is
    // kept.
    if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') {
      ++i;
      continue;
    }
    result += Text[i];
  }
  return result;
}

// Runs a one-flag assignment and raises both flags when it changed the value.
template <class Assign>
void WithSecondFlag(bool& Changed, bool& Changed2, Assign&& assign) {
  // The caller's Changed may already be true from an earlier assignment, so it cannot tell whether
  // this one changed the value. A fresh flag can, and if assign throws, neither caller flag has
  // been touched.
  bool changed = false;
  assign(changed);
  if (!changed) return;
  Changed = true;
  Changed2 = true;
}

// The states of an e-filing filter that can take part in BuildCodeInClause, in order.
constexpr std::array<TeTaxShinkokuDiv, 11> kCodeInClauseStates = {
    etsInit,     etsSame,     etsMuk_ChgF, etsTei_AltY, etsTsu_ChgY, etsShi_AltF,
    etsTsu_AddY, etsShi_AddF, etsMuk_DelY, etsShi_DelF, etsMuk_AltY};

}  // namespace

void IncrementChecked(Integer& Value) {
  Integer next = 0;
  // The builtin stores the wrapped sum even when it reports an overflow. Writing straight into
  // Value would turn 2147483647 into -2147483648 before the exception.
  if (__builtin_add_overflow(Value, 1, &next)) throw EIntOverflow(u"整数オーバーフロー");
  Value = next;
}

// ---------------------------------------------------------------------------------------
// Storage codes.

Integer IndexOfCodeChar(char16_t Ch, std::u16string_view Alphabet) {
  const std::size_t at = Alphabet.find(Ch);
  if (at == std::u16string_view::npos) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(at);
}

// Only the first character decides: with the alphabet "012" a field holding "12" gives 1. With
// folding, "B" in "123456789ab" gives 10, which is rdVantorKojin.
Integer ReadCodeIndex(const TField& Field, std::u16string_view Alphabet, bool FoldCase) {
  if (IsNullOrEmpty(Field)) return -1;
  String first = Field.AsString().substr(0, 1);
  if (FoldCase) first = LowerCase(first);
  const Integer index = IndexOfCodeChar(first[0], Alphabet);
  // Narrows the "not found" minimum to -1, so callers have one negative value for every unreadable
  // field.
  return index < 0 ? -1 : index;
}

String CodeAt(std::u16string_view Alphabet, Integer Ordinal) {
  // Writing has no default to fall back on, unlike reading. With the alphabet "129" ordinal 2
  // gives "9", while ordinal 3 raises instead of storing a code no reader knows.
  if (Ordinal < 0 || static_cast<std::size_t>(Ordinal) >= Alphabet.size()) {
    throw ERangeError(u"Range check error: no storage code for ordinal " + IntToStr(Ordinal));
  }
  return String(1, Alphabet[static_cast<std::size_t>(Ordinal)]);
}

THjnSoshikiDiv ReadTHjnSoshikiDivCode(const TField& Field, THjnSoshikiDiv Default) {
  // An empty text leaves here, so the empty first entry of the table is never matched. A stored
  // hsdInit therefore comes back as Default, and survives a round trip only when the caller passes
  // hsdInit.
  if (IsNullOrEmpty(Field)) return Default;
  const String text = Field.AsString();
  for (std::size_t i = 0; i < kHjnSoshikiCodes.size(); ++i) {
    // The whole text has to match, so "1" is not taken for "10" and ends in Default.
    if (SameText(text, String(kHjnSoshikiCodes[i]))) return static_cast<THjnSoshikiDiv>(i);
  }
  return Default;
}

String THjnSoshikiDivToCode(THjnSoshikiDiv Value) {
  const auto ordinal = static_cast<std::size_t>(Value);
  if (ordinal >= kHjnSoshikiCodes.size()) {
    throw ERangeError(u"Range check error: no organisation code for ordinal " +
                      IntToStr(static_cast<Integer>(ordinal)));
  }
  return String(kHjnSoshikiCodes[ordinal]);
}

// No alphabet limits the result, so values above 9 give several digits: 12 becomes "12".
String OrdinalToCode(Byte Value) { return IntToStr(static_cast<Integer>(Value)); }

// ---------------------------------------------------------------------------------------
// Text length.

bool CheckTextByteLength(const String& Text, Integer MaxBytes) {
  // The result is never false; a text that is too wide shows only as the exception. Ten full-width
  // characters need a MaxBytes of at least 20.
  if (StrWidth(Text) > MaxBytes) throw ESizeError(u"文字列が長すぎます");
  return true;
}

// ---------------------------------------------------------------------------------------
// Fields and values.

void NumIntToField(TField& Field, const TQvNum& Num) {
  // Null is stored as NULL, not as 0, so that "no value" and zero stay distinct when FieldToNumInt
  // reads the field back.
  if (Num.IsNull()) {
    Field.Clear();
    return;
  }
  Field.SetAsInteger(Num.AsInteger());
}

void FieldToNumInt(TQvNum& Num, const TField& Field) {
  if (IsNullOrEmpty(Field)) {
    Num.Clear();
    return;
  }
  Num.SetAsInteger(Field.AsInteger());
}

void NumCurrToField(TField& Field, const TQvNum& Num) {
  if (Num.IsNull()) {
    Field.Clear();
    return;
  }
  Field.SetAsCurrency(Num.AsCurrency());
}

void FieldToNumCurr(TQvNum& Num, const TField& Field) {
  if (IsNullOrEmpty(Field)) {
    Num.Clear();
    return;
  }
  Num.SetAsCurrency(Field.AsCurrency());
}

void DateToField(TField& Field, const TssDate& Date) {
  if (Date.IsEmpty()) {
    Field.Clear();
    return;
  }
  Field.SetAsDateTime(Date.DateTime());
}

void FieldToDate(TssDate& Date, const TField& Field) {
  if (IsNullOrEmpty(Field)) {
    Date.Clear();
    return;
  }
  Date.SetDateTime(Field.AsDateTime());
}

void BooleanToField(TField& Field, bool Value) { Field.SetAsString(Value ? u"1" : u"0"); }

void FieldToBoolean(bool& Value, const TField& Field, bool Default) {
  // Set first, so that any other integer, such as 2, leaves the default in place. Value already
  // holds the default if the conversion below raises.
  Value = Default;
  if (IsNullOrEmpty(Field)) return;
  const Integer stored = Field.AsInteger();
  if (stored == 0) Value = false;
  if (stored == 1) Value = true;
}

void TBoolToField(TField& Field, TBool Value) { Field.SetAsString(TBoolToCode(Value)); }

void FieldToTBool(TBool& Value, const TField& Field, TBool Default) {
  Value = Default;
  if (IsNullOrEmpty(Field)) return;
  // False is stored as 9 here, unlike in FieldToBoolean; a stored 0 gives Default.
  const Integer stored = Field.AsInteger();
  if (stored == 1) Value = blTrue;
  if (stored == 9) Value = blFalse;
}

bool TBoolToBoolean(TBool Value) { return Value == blTrue; }

TBool BooleanToTBool(bool Value) { return Value ? blTrue : blFalse; }

// ---------------------------------------------------------------------------------------
// Assignments with change flags.

void AssignIntChanged(TQvNum& Num, bool& Changed, Integer Value) {
  // The null test comes first, so a null number that receives 0 counts as a change, and the old
  // value is read only when there is one.
  if (Num.IsNull() || Num.AsInteger() != Value) Changed = true;
  Num.SetAsInteger(Value);
}

void AssignCurrChanged(TQvNum& Num, bool& Changed, Currency Value) {
  if (Num.IsNull() || Num.AsCurrency() != Value) Changed = true;
  Num.SetAsCurrency(Value);
}

void AssignDateTimeChanged(TssDate& Date, bool& Changed, TDateTime Value) {
  if (Date.IsEmpty() || Date.DateTime() != Value) Changed = true;
  Date.SetDateTime(Value);
}

void AssignTBoolChanged(TBool& Field, bool& Changed, bool Value) {
  // Compares by meaning. A byte that is neither blTrue nor blFalse matches neither half and is
  // left as it is, without a flag.
  const bool otherMeaning = (Field == blFalse && Value) || (Field == blTrue && !Value);
  if (!otherMeaning) return;
  Field = BooleanToTBool(Value);
  Changed = true;
}

void AssignTextChanged(String& Field, bool& Changed, const String& Text, Integer MaxBytes) {
  CheckTextByteLength(Text, MaxBytes);
  if (Text != Field) Changed = true;
  Field = Text;
}

void ClearNumChanged(TQvNum& Num, bool& Changed) {
  if (Num.IsNull()) return;
  Num.Clear();
  Changed = true;
}

void ClearDateChanged(TssDate& Date, bool& Changed) {
  if (Date.IsEmpty()) return;
  Date.Clear();
  Changed = true;
}

void AssignNumChanged(TQvNum& Dest, const TQvNum& Source, bool& Changed) {
  // Source's kind chooses the path and also how Dest is read for the comparison; the kind Dest had
  // before plays no part.
  if (!Source.IsNull() && Source.Kind() == pnkInt) {
    AssignIntChanged(Dest, Changed, Source.AsInteger());
    return;
  }
  if (!Source.IsNull() && Source.Kind() == pnkCurr) {
    AssignCurrChanged(Dest, Changed, Source.AsCurrency());
    return;
  }
  ClearNumChanged(Dest, Changed);
}

void AssignDateChanged(TssDate& Dest, const TssDate& Source, bool& Changed) {
  if (Source.IsEmpty()) {
    ClearDateChanged(Dest, Changed);
    return;
  }
  AssignDateTimeChanged(Dest, Changed, Source.DateTime());
}

void AssignTBoolChanged2(TBool& Field, bool& Changed, bool& Changed2, bool Value) {
  WithSecondFlag(Changed, Changed2,
                 [&](bool& changed) { AssignTBoolChanged(Field, changed, Value); });
}

void AssignNumChanged2(TQvNum& Dest, const TQvNum& Source, bool& Changed, bool& Changed2) {
  WithSecondFlag(Changed, Changed2,
                 [&](bool& changed) { AssignNumChanged(Dest, Source, changed); });
}

void ClearNumChanged2(TQvNum& Num, bool& Changed, bool& Changed2) {
  WithSecondFlag(Changed, Changed2, [&](bool& changed) { ClearNumChanged(Num, changed); });
}

void AssignIntChanged2(TQvNum& Num, bool& Changed, bool& Changed2, Integer Value) {
  WithSecondFlag(Changed, Changed2, [&](bool& changed) { AssignIntChanged(Num, changed, Value); });
}

void AssignCurrChanged2(TQvNum& Num, bool& Changed, bool& Changed2, Currency Value) {
  WithSecondFlag(Changed, Changed2, [&](bool& changed) { AssignCurrChanged(Num, changed, Value); });
}

void AssignTextChanged2(String& Field, bool& Changed, bool& Changed2, const String& Text,
                        Integer MaxBytes) {
  // ESizeError leaves through WithSecondFlag before either flag is raised, so a refused text
  // changes nothing.
  WithSecondFlag(Changed, Changed2,
                 [&](bool& changed) { AssignTextChanged(Field, changed, Text, MaxBytes); });
}

void AssignDateChanged2(TssDate& Dest, const TssDate& Source, bool& Changed, bool& Changed2) {
  WithSecondFlag(Changed, Changed2,
                 [&](bool& changed) { AssignDateChanged(Dest, Source, changed); });
}

void ClearDateChanged2(TssDate& Date, bool& Changed, bool& Changed2) {
  WithSecondFlag(Changed, Changed2, [&](bool& changed) { ClearDateChanged(Date, changed); });
}

void AssignDateTimeChanged2(TssDate& Date, bool& Changed, bool& Changed2, TDateTime Value) {
  WithSecondFlag(Changed, Changed2,
                 [&](bool& changed) { AssignDateTimeChanged(Date, changed, Value); });
}

void AssignMemoChanged2(String& Field, bool& Changed, const String& Text, bool& Changed2,
                        Integer MaxBytes) {
  // The stored text may be longer than MaxBytes by two for each line break: with a limit of 10,
  // "12345\r\n67890" passes as 10 and is stored with 12 characters.
  CheckTextByteLength(WithoutCrLf(Text), MaxBytes);
  if (Text != Field) {
    Changed = true;
    Changed2 = true;
  }
  Field = Text;
}

// ---------------------------------------------------------------------------------------
// SQL texts.

String SqlSelectMax(const String& Table, const String& Column) {
  // The column fills the first placeholder although Table is the first parameter. On a table
  // without rows the statement still returns one row, with MAXID NULL.
  return Format(u"select max(%s) as MAXID from %s", Column, Table);
}

String SqlSelectOrdered(const String& Table, const String& OrderBy) {
  return Format(u"select * from %s order by %s", Table, OrderBy);
}

String SqlSelectWhereOrdered(const String& Table, const String& OrderBy, const String& Where) {
  // OrderBy comes before Where in the parameters but after it in the statement. All three are
  // strings, so the compiler does not notice a swap.
  return Format(u"select * from %s where %s order by %s", Table, Where, OrderBy);
}

String SqlDeleteWhere(const String& Table, const String& Where) {
  return Format(u"delete from %s where %s", Table, Where);
}

String SqlSelectCount(const String& Table, const String& Column) {
  // SQL counts only rows where the column is not NULL, so a key column is needed to count every
  // row.
  return Format(u"select count(%s) as COUNTID from %s", Column, Table);
}

String SqlDeleteAll(const String& Table) { return Format(u"delete from %s", Table); }

String SqlSelectByDbKey(const String& Table) {
  // The index in %0:s uses the one argument twice. The star is qualified with the table so that
  // Firebird's row key can stand beside it in the select list.
  return Format(u"select %0:s.*, RDB$DB_KEY from %0:s order by RDB$DB_KEY", Table);
}

String JoinSqlLines(std::initializer_list<String> Lines) {
  String text;
  for (const String& line : Lines) {
    // The test looks at the text so far, not at the position: empty lines at the start vanish,
    // while an empty line in the middle keeps its break.
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

void AddOrLine(TssStringList& List) {
  if (List.Count() > 0) List.Add(u" or ");
}

String BuildCodeInClause(const String& Column, TSetETaxShinkokuDiv States) {
  TssStringList terms;
  // Walks the fixed list rather than the set, so the terms have a stable order. For etsInit and
  // etsSame the terms test for 'a' and 'c', with an " or " line between them.
  for (const TeTaxShinkokuDiv state : kCodeInClauseStates) {
    if (!States.Contains(state)) continue;
    AddOrLine(terms);
    terms.Add(Column + u" = '" + TeTaxShinkokuDivToCode(state) + u"'");
  }
  // Avoids an empty pair of parentheses, which would be invalid SQL. A caller that puts "and"
  // before the clause has to test for the empty text.
  if (terms.Count() == 0) return u"";
  return u" ( " + terms.Text() + u" ) ";
}

// ---------------------------------------------------------------------------------------
// Table-wide operations.

TTransactionScope::TTransactionScope(TFDConnection& Connection)
    : FConnection(Connection), FOwn(!Connection.InTransaction()) {
  // FOwn was settled before this call; asking InTransaction afterwards would make every scope look
  // like a guest in someone else's transaction.
  if (FOwn) FConnection.StartTransaction();
}

TTransactionScope::~TTransactionScope() {
  // After a successful Commit the connection is no longer in a transaction, so nothing is rolled
  // back.
  if (!FOwn || !FConnection.InTransaction()) return;
  // The destructor may run while another exception is unwinding, and one escaping from here would
  // end the program.
  try {
    FConnection.Rollback();
  } catch (const Exception&) {
    // The engine drops an unfinished transaction with the attachment anyway.
  }
}

void TTransactionScope::Commit() {
  // Inside an outer transaction this does nothing; the work becomes permanent only when the owner
  // commits.
  if (FOwn) FConnection.Commit();
}

void ShiftDateColumnOneYear(ZOZConnectDataModule& Connection, const String& Table,
                            const String& DateColumn, const String& KeyColumn) {
  TssDate date;
  const std::unique_ptr<TFDQuery> query = Connection.CreateTmpQuery();
  query->SQL().Add(u"Select " + KeyColumn + u", " + DateColumn);
  query->SQL().Add(u" from " + Table);
  query->SQL().Add(u" Order By " + KeyColumn);
  // The shift is all or nothing: a failure on one row leaves the earlier ones unshifted.
  TTransactionScope transaction(Connection.ADCommonConnection());
  query->Prepare();
  query->Open();
  for (query->First(); !query->Eof();) {
    TField& field = query->FieldByName(DateColumn);
    FieldToDate(date, field);
    date.AddY(1, false);
    // The row has to be in edit state before its field is written.
    query->Edit();
    DateToField(field, date);
    // Moving on posts the edited row, which is why there is no separate Post; the loop header
    // leaves the step to this line.
    query->Next();
  }
  query->Close();
  query->Unprepare();
  // Reached only when every row went through. On an exception the scope, declared after the query,
  // ends first and rolls back while the query still exists.
  transaction.Commit();
}

void ExportTableToIni(ZOZConnectDataModule& Connection, const String& Dir, const String& Table,
                      const String& KeyColumn, const std::vector<String>& Columns) {
  const std::unique_ptr<TFDQuery> query = Connection.CreateTmpQuery();
  TssStrCrypt crypt;
  query->Open(SqlSelectOrdered(Table, KeyColumn));
  // Leaves before anything is written, so an ini file from an earlier export stays on disk.
  if (query->IsEmpty()) return;
  TssStringList lines;
  Integer recNo = 0;
  for (query->First(); !query->Eof(); query->Next()) {
    ++recNo;
    // Rows 1 and 1000 of TOWN give [TOWN_001] and [TOWN_1000].
    lines.Add(Format(u"[%s_%.3d]", Table, recNo));
    for (const String& column : Columns) {
      lines.Add(Format(u"%s=%s", column, crypt.Encode(query->FieldByName(column).AsString())));
    }
  }
  lines.Add(Format(u"[%s]", Table));
  lines.Add(u"RecCount=" + IntToStr(recNo));
  // The file is written once, after all rows are read, so a failure while reading does not touch
  // an existing file.
  lines.SaveToFile(Dir + u"\\" + Table + u".ini");
}

Integer CountRecords(TFDQuery& Query) {
  const bool wasOpen = Query.Active();
  // Opened before the guard exists: if opening fails, there is nothing to restore.
  if (!wasOpen) Query.Open();
  const bool paranoic = Query.FetchOptions().LiveWindowParanoic();
  Query.FetchOptions().SetLiveWindowParanoic(true);
  // The layer counts the rows itself, without moving the cursor.
  const auto restore = ScopeExit([&] {
    Query.FetchOptions().SetLiveWindowParanoic(paranoic);
    if (!wasOpen) Query.Close();
  });
  // The count is taken before the guard runs, so closing the query afterwards does not affect the
  // result.
  return Query.RecordCount();
}

// Unlike CountRecords this does not open the query; the caller has to have it open.
void GotoRecNo(TFDQuery& Query, Integer RecNo) {
  const bool paranoic = Query.FetchOptions().LiveWindowParanoic();
  Query.FetchOptions().SetLiveWindowParanoic(true);
  const auto restore = ScopeExit([&] { Query.FetchOptions().SetLiveWindowParanoic(paranoic); });
  Query.SetRecNo(RecNo);
}

bool IsTableEmpty(TFDTable& Table) {
  const bool wasActive = Table.Active();
  // Set up before Open, so the earlier state comes back even when Open or IsEmpty raises.
  const auto restore = ScopeExit([&] { Table.SetActive(wasActive); });
  if (!wasActive) Table.Open();
  return Table.IsEmpty();
}

void CopyTownTable(const String& CommonDir, const String& YearDir, Byte Mode) {
  ZOZConnectDataModule common;
  ZOZConnectDataModule year;
  // Removing a trailing delimiter first lets the folder be given with or without one and still
  // yields a single backslash.
  common.SetDatabaseFullPath(ExcludeTrailingPathDelimiter(CommonDir) + u"\\Y4XCOM.KFB");
  year.SetDatabaseFullPath(ExcludeTrailingPathDelimiter(YearDir) + u"\\Y40DATA.KFB");
  common.FDTable1().SetTableName(u"TOWN");
  year.FDTable1().SetTableName(u"TOWN");
  if (Mode == 0) {
    CopyNamedTable(common, year, u"TOWN");
    return;
  }
  // CopyTable empties its destination first, so copying an empty year's table would wipe the
  // common one. The mode is tested first, so other modes do not open the table.
  if (Mode != 1 || IsTableEmpty(year.FDTable1())) return;
  CopyNamedTable(year, common, u"TOWN");
}

void CopyNamedTable(ZOZConnectDataModule& Source, ZOZConnectDataModule& Dest,
                    const String& Table) {
  CopyTable(Source, Dest, Table, Table);
}

void CopyTable(ZOZConnectDataModule& Source, ZOZConnectDataModule& Dest,
               const String& SourceTable, const String& DestTable) {
  // Both modules' FDTable1 are redirected and keep these table names after the return.
  Source.FDTable1().SetTableName(SourceTable);
  Dest.FDTable1().SetTableName(DestTable);
  // As one transaction, so that a failed copy cannot leave the destination emptied.
  TTransactionScope transaction(Dest.ADCommonConnection());
  // Runs on the connection that holds the transaction, so the delete is undone together with a
  // failed copy.
  Dest.ADCommonConnection().ExecSQL(SqlDeleteAll(DestTable));
  TFDDataMove& mover = Dest.FDDataMove1();
  mover.SetSource(&Source.FDTable1());
  mover.SetDestination(&Dest.FDTable1());
  mover.Execute();
  transaction.Commit();
}

// A keyed query on demand against the same text fetched whole, its ties broken by the key, over
// random tables, orders, keys and steps: after every step both show the same window, record
// numbers, ends and current record, and after a change the same table; and the table holds
// what the change meant, read by a statement of its own. Each side has its own copy of the
// database, so that changes are mirrored. A key that rows share may be reported instead, and
// then nothing is changed. A fixed set of seeds runs here; KEYED_DIFF_SEEDS asks for more, and
// KEYED_DIFF_FIRST_SEED starts later.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/platform/db/WindowTestSupport.h"

namespace {

// U8 is a UTF-8 column holding bytes that are no UTF-8 (made NONE, filled, then altered); UF,
// UTM, UTS, UN6 and UO are unique, for keys of those types: a last bit, a ten-thousandth of a
// second, a millionth of 18 digits apart, and bytes of which some end in a byte 0x20.
const char16_t* const kColumns =
    u"ID INTEGER NOT NULL PRIMARY KEY, K2 INTEGER, I INTEGER, S VARCHAR(12),"
    u" C CHAR(4), SCI VARCHAR(8) CHARACTER SET UTF8 COLLATE UNICODE_CI, N2 NUMERIC(18, 2),"
    u" N4 NUMERIC(18, 4), D DATE, RAW VARCHAR(8) CHARACTER SET NONE, U8 VARCHAR(8) CHARACTER SET NONE,"
    u" F DOUBLE PRECISION, TM TIME, TS TIMESTAMP, UF DOUBLE PRECISION, UTM TIME, UTS TIMESTAMP,"
    u" UN6 NUMERIC(18, 6), UO VARCHAR(6) CHARACTER SET OCTETS";
constexpr std::size_t kColumnCount = 19;
// The columns of the table filled at random.
const char16_t* const kRandomColumns[] = {u"I", u"S", u"C", u"SCI", u"N2", u"N4", u"D", u"RAW", u"U8", u"F", u"TM", u"TS"};
const char16_t* const kTexts[] = {u"a",  u"A",   u"b ",  u"B",   u"",    u"髙橋", u"①",  u"㈱",
                                  u"～", u"－",  u"ｱ",   u"ア",  u"あ",  u"é",   u"E",   u"a  "};
// The select list's columns after ID, as the order items name them; SC is S under a collation
// that holds case and accents equal.
const char16_t* const kListColumns[] = {u"K2", u"I",  u"S",  u"C",   u"SCI", u"N2",  u"N4",
                                        u"D",  u"RAW", u"U8", u"F",  u"TM",  u"TS",  u"UF",
                                        u"UTM", u"UTS", u"UN6", u"UO", u"SC"};
// The key fields a case may take, with their places in the select list; K2 is shared by some rows.
struct TKeyKind {
  const char16_t* Fields;
  const char16_t* Places;
};
const TKeyKind kSharedKey = {u"K2", u"2"};
const TKeyKind kKeyKinds[] = {{u"ID", u"1"},   {u"I;ID", u"3, 1"}, {u"UF", u"15"}, {u"UTM", u"16"},
                              {u"UTS", u"17"}, {u"UN6", u"18"},    {u"UO", u"19"}};

class TRandom {
 public:
  explicit TRandom(unsigned seed) : FEngine(seed) {}
  Integer Below(Integer n) { return std::uniform_int_distribution<Integer>(0, n - 1)(FEngine); }
  bool Chance(Integer percent) { return Below(100) < percent; }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) { return items[Below(static_cast<Integer>(N))]; }

 private:
  std::mt19937 FEngine;
};

String Quoted(const String& text) { return u"'" + StringReplace(text, u"'", u"''", {TReplaceFlag::rfReplaceAll}) + u"'"; }

String RandomValue(TRandom& random, const String& column, Integer nulls) {
  if (random.Chance(nulls)) return u"NULL";
  if (column == u"I" || column == u"K2") return IntToStr(random.Below(7));
  if (column == u"S" || column == u"C" || column == u"SCI") return Quoted(random.Pick(kTexts));
  if (column == u"N2") return IntToStr(random.Below(5) - 2) + u"." + IntToStr(random.Below(3) * 25);
  if (column == u"N4") return IntToStr(random.Below(3)) + u".000" + IntToStr(random.Below(3));
  if (column == u"D") return u"'2024-01-0" + IntToStr(1 + random.Below(3)) + u"'";
  // Doubles and times that print alike but differ in their last bit or millisecond.
  const char16_t* const doubles[] = {u"1e0", u"1e0 + power(2e0, -52)", u"0.5e0", u"-2.5e0", u"0e0"};
  if (column == u"F") return random.Pick(doubles);
  const char16_t* const times[] = {u"'10:00:00.1000'", u"'10:00:00.2000'", u"'09:59:59.9990'"};
  if (column == u"TM") return u"time " + String(random.Pick(times));
  const char16_t* const stamps[] = {u"'2024-01-01 10:00:00.1000'", u"'2024-01-01 10:00:00.2000'",
                                    u"'2023-12-31 23:59:59.9990'"};
  if (column == u"TS") return u"timestamp " + String(random.Pick(stamps));
  const char16_t* const raw[] = {u"x'96D8'", u"x'8E6C'", u"'abc'", u"x'C0AF'", u"'ab'"};
  return random.Pick(raw);
}

struct TDiffCase {
  String Schema;
  String Sql;
  String Whole;
  String KeyFields;
  Integer RowsetSize;
  Integer Buffers;
  bool SharedKey;
};

TDiffCase MakeCase(TRandom& random) {
  TDiffCase c;
  const Integer rows = random.Chance(20) ? random.Below(4) : random.Below(300);
  const Integer nulls = random.Pick({0, 10, 30});
  c.Schema = String(u"CREATE TABLE T (") + kColumns + u");";
  for (Integer id = 1; id <= rows; ++id) {
    String values = IntToStr((id * 7919) % 1009 + 1);
    // K2 is unique but for the rows that share it (5 %).
    values += u", " + (random.Chance(5) ? u"0" : IntToStr(id));
    for (const char16_t* column : kRandomColumns) values += u", " + RandomValue(random, column, nulls);
    const String step = IntToStr(id);
    const String tick = u"time '10:00:00' + " + step + u" * 0.0001";
    values += u", 1e0 + " + step + u" * power(2e0, -52), " + tick + u", cast('2024-01-01 ' || (" + tick +
              u") as timestamp), 1000000000000 + " + step + u" * 0.000001, cast(" + step +
              u" as varchar(5) character set octets)" + (id % 2 == 0 ? u" || x'20'" : u"");
    c.Schema += u"INSERT INTO T VALUES (" + values + u");";
  }
  c.Schema += u"ALTER TABLE T ALTER U8 TYPE VARCHAR(8) CHARACTER SET UTF8;";
  const bool aliased = random.Chance(30);
  const String list =
      aliased ? u"select t.ID, t.K2, t.I as GI, t.S, t.C, t.SCI, t.N2, t.N4, t.D, t.RAW, t.U8, t.F, t.TM,"
                u" t.TS, t.UF, t.UTM, t.UTS, t.UN6, t.UO, t.S collate UNICODE_CI_AI as SC from T t"
              : u"select ID, K2, I, S, C, SCI, N2, N4, D, RAW, U8, F, TM, TS, UF, UTM, UTS, UN6, UO,"
                u" S collate UNICODE_CI_AI as SC from T";
  String order;
  const Integer items = 1 + random.Below(3);
  for (Integer i = 0; i < items; ++i) {
    const Integer place = random.Below(static_cast<Integer>(std::size(kListColumns)));
    const String column = kListColumns[place];
    // SC is an alias alone: it has no other spelling.
    const Integer spelling = column == u"SC" ? 5 : random.Below(6);
    String item;
    switch (spelling) {
      case 0:
        item = LowerCase(column);
        break;
      case 1:
        item = u"\"" + column + u"\"";
        break;
      case 2:
        item = (aliased ? u"t." : u"T.") + column;
        break;
      case 3:
        item = IntToStr(place + 2);
        break;
      case 4:
        item = column == u"I" ? u"I + 0" : (column == u"S" ? u"upper(S)" : u"-ID");
        break;
      default:
        item = column == u"I" && aliased ? u"GI" : column;
    }
    const char16_t* const directions[] = {u"", u" asc", u" desc", u" ascending", u" descending"};
    item += random.Pick(directions);
    if (random.Chance(30)) item += random.Chance(50) ? u" nulls first" : u" nulls last";
    order += (order.empty() ? u"" : u", ") + item;
  }
  c.SharedKey = random.Chance(10);
  const TKeyKind key = c.SharedKey ? kSharedKey : random.Pick(kKeyKinds);
  c.KeyFields = key.Fields;
  if (aliased) c.KeyFields = StringReplace(c.KeyFields, u"I;", u"GI;", {});
  c.Sql = list + u" order by " + order;
  // Rows that share the key fall as the whole fetch has them by their IDs.
  c.Whole = c.Sql + u", " + key.Places + (c.SharedKey ? u", 1" : u"");
  c.RowsetSize = 1 + (random.Chance(50) ? random.Below(20) : random.Below(300));
  c.Buffers = 1 + random.Below(12);
  return c;
}

// The rows of a table by their IDs, each its columns' texts; "*" stands for a value not checked.
using TTableRows = std::map<Integer, std::vector<String>>;

// One side: a database of its own, the query and a link on it.
struct TSide {
  String Database;
  TFDConnection Connection;
  std::unique_ptr<TFDQuery> Query;
  TDataSource Source;
  TRecordingLink Link;
  TFDConnection Checker;

  // Between the query's open and the link's first read, between runs.
  void Open(const TDiffCase& c, bool whole, const std::function<void()>& between = [] {}) {
    PointConnection(Connection, Database);
    Query = NewQuery(Connection, whole ? c.Whole : c.Sql);
    if (whole) {
      Query->FetchOptions().SetMode(TFDFetchMode::fmAll);
    } else {
      Query->UpdateOptions().SetKeyFields(c.KeyFields);
      Query->FetchOptions().SetRowsetSize(c.RowsetSize);
    }
    Query->Open();
    between();
    Source.SetDataSet(Query.get());
    Link.SetBufferCount(c.Buffers);
    Link.SetDataSource(&Source);
  }

  // What the user sees: the ends, the record number, the window and the current record.
  String State() {
    String state = IntToStr(Query->RecNo()) + (Query->Bof() ? u" bof" : u"") +
                   (Query->Eof() ? u" eof" : u"") + u" active " + IntToStr(Link.ActiveRecord()) + u":";
    const Integer active = Link.ActiveRecord();
    for (Integer i = 0; i < Link.RecordCount(); ++i) {
      Link.SetActiveRecord(i);
      state += u" [" + Row() + u"]";
    }
    Link.SetActiveRecord(active);
    return state + u" current [" + Row() + u"]";
  }

  String Row() {
    String row;
    for (Integer i = 0; i < Query->FieldCount(); ++i) row += Query->Fields(i).AsString() + u"|";
    return row;
  }

  // The table as a connection of its own reads it.
  TTableRows Rows() {
    if (!Checker.Connected()) PointConnection(Checker, Database);
    auto table = NewQuery(Checker, u"select * from T");
    table->FetchOptions().SetMode(TFDFetchMode::fmAll);
    table->Open();
    TTableRows rows;
    for (; !table->Eof(); table->Next()) {
      std::vector<String>& row = rows[table->Fields(0).AsInteger()];
      for (Integer i = 0; i < table->FieldCount(); ++i) row.push_back(table->Fields(i).AsString());
    }
    return rows;
  }
};

// Whether the table holds the rows, but for the values marked "*".
bool Holds(const TTableRows& actual, const TTableRows& expected) {
  if (actual.size() != expected.size()) return false;
  for (const auto& [id, row] : expected) {
    const auto found = actual.find(id);
    if (found == actual.end() || found->second.size() != row.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i] != u"*" && row[i] != found->second[i]) return false;
    }
  }
  return true;
}

// The first row where the table differs from the rows expected, for a message.
std::string Difference(const TTableRows& actual, const TTableRows& expected) {
  const auto text = [](const std::vector<String>& row) {
    String joined;
    for (const String& value : row) joined += value + u"|";
    return StringToUtf8(joined);
  };
  for (const auto& [id, row] : expected) {
    const auto found = actual.find(id);
    if (found == actual.end()) return "row " + std::to_string(id) + " missing";
    if (!Holds({*found}, {{id, row}})) return "row " + std::to_string(id) + ": " + text(found->second) + " expected " + text(row);
  }
  return "rows " + std::to_string(actual.size()) + " expected " + std::to_string(expected.size());
}

// The keyed side reported a key that rows share, where the whole fetch went on.
struct TSharedKeyReported {};

bool ReportsASharedKey(const String& error) { return error.find(u"do not identify one row") != String::npos; }

class KeyedDifferentialTest : public TDatabaseTest {
 protected:
  void RunSeed(unsigned seed) {
    TRandom random(seed);
    const TDiffCase c = MakeCase(random);
    SCOPED_TRACE(StringToUtf8(c.Sql + u" keyed by " + c.KeyFields + u", row set " +
                              IntToStr(c.RowsetSize) + u", buffers " + IntToStr(c.Buffers)));
    TSide keyed;
    TSide whole;
    keyed.Database = MakeDatabase(u"a" + IntToStr(static_cast<Integer>(seed)) + u".fdb", c.Schema);
    whole.Database = MakeDatabase(u"b" + IntToStr(static_cast<Integer>(seed)) + u".fdb", c.Schema);
    whole.Open(c, true);
    TTableRows table = keyed.Rows();
    try {
      // Another connection may write after both opened, before the keyed side reads a key.
      keyed.Open(c, false, [&] {
        if (!random.Chance(30)) return;
        const String sql = u"delete from T where mod(ID, 3) = 0";
        fixtures::ExecSql(keyed.Database, sql);
        fixtures::ExecSql(whole.Database, sql);
        table = keyed.Rows();
      });
      RunSteps(random, c, keyed, whole, table);
      // The link lets go of its window while a raise can still be caught: it reads rows as it
      // goes.
      keyed.Link.SetDataSource(nullptr);
    } catch (const TSharedKeyReported&) {
      ExpectNoChange(keyed, table);
    } catch (const EFDException& e) {
      // Reading a row can meet the twin of a shared key, where the whole fetch reads on.
      if (!c.SharedKey || !ReportsASharedKey(e.Message())) throw;
      ExpectNoChange(keyed, table);
    }
  }

  // Where the key was reported, the table is as it was, and the keyed side lets go of its rows.
  static void ExpectNoChange(TSide& keyed, const TTableRows& table) {
    EXPECT_TRUE(Holds(keyed.Rows(), table)) << "a change was made where the key was reported";
    try {
      keyed.Link.SetDataSource(nullptr);
    } catch (const EFDException&) {
      // The window read once more as the link goes met the twin again.
    }
  }

  // The steps; table is what the keyed side's table must hold, kept up to date.
  void RunSteps(TRandom& random, const TDiffCase& c, TSide& keyed, TSide& whole, TTableRows& table) {
    Integer nextId = 5000;
    // The record number of the row changed last.
    Integer postedRecNo = 1;
    for (Integer step = 0; step < 40; ++step) {
      const Integer kind = random.Below(23);
      const Integer count = whole.Query->RecordCount();
      const Integer target = 1 + random.Below(std::max<Integer>(1, count));
      const bool empty = whole.Query->IsEmpty();
      const Integer shownId = empty ? 0 : whole.Query->FieldByName(u"ID").AsInteger();
      const Integer locateId = empty ? 1 : shownId;
      const Integer value = random.Below(7);
      const String text = random.Pick(kTexts);
      SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind));
      // What the change must leave in the table, when it is made.
      TTableRows expected = table;
      bool changed = false;
      bool raised = false;
      const auto both = [&](const std::function<void(TFDQuery&)>& work) {
        String errors[2];
        TSide* sides[] = {&keyed, &whole};
        for (int s = 0; s < 2; ++s) {
          try {
            work(*sides[s]->Query);
          } catch (const Exception& e) {
            errors[s] = e.Message();
            if (sides[s]->Query->State() != TDataSetState::dsBrowse) sides[s]->Query->Cancel();
          }
        }
        if (c.SharedKey && errors[1].empty() && ReportsASharedKey(errors[0])) throw TSharedKeyReported();
        raised = !errors[1].empty();
        ASSERT_EQ(errors[0].empty(), errors[1].empty()) << StringToUtf8(errors[0] + u" / " + errors[1]);
      };
      // The same Locate on both sides finds the same.
      const auto locate = [&](const String& fields, const std::vector<TFieldValue>& values,
                              TLocateOptions options) {
        bool found[2] = {false, false};
        Integer s = 0;
        both([&](TFDQuery& q) { found[s++] = q.Locate(fields, values, options); });
        EXPECT_EQ(found[0], found[1]);
      };
      switch (kind) {
        case 0: both([](TFDQuery& q) { q.Next(); }); break;
        case 1: both([](TFDQuery& q) { q.Prior(); }); break;
        case 2: both([&](TFDQuery& q) { q.MoveBy(c.Buffers - 1); }); break;
        case 3: both([&](TFDQuery& q) { q.MoveBy(1 - c.Buffers); }); break;
        case 4: both([&](TFDQuery& q) { q.MoveBy(target - 1 - count / 2); }); break;
        case 5: both([](TFDQuery& q) { q.First(); }); break;
        case 6: both([](TFDQuery& q) { q.Last(); }); break;
        case 7: both([&](TFDQuery& q) { q.SetRecNo(target); }); break;
        case 8:
          locate(u"ID", {Int64{locateId + random.Below(2)}}, {});
          break;
        case 9: {
          const bool insensitive = random.Chance(50);
          const String field = insensitive ? u"S" : whole.Query->Fields(2).FieldName();
          const TFieldValue wanted = insensitive ? TFieldValue(text) : TFieldValue(Int64{value});
          locate(field, {wanted},
                 insensitive ? TLocateOptions{TLocateOption::loCaseInsensitive} : TLocateOptions{});
          break;
        }
        case 10: {
          const TBookmark marks[] = {keyed.Query->Bookmark(), whole.Query->Bookmark()};
          both([](TFDQuery& q) { q.MoveBy(3); });
          EXPECT_EQ(keyed.Query->BookmarkValid(marks[0]), whole.Query->BookmarkValid(marks[1]));
          if (!marks[0].empty() && !marks[1].empty()) {
            keyed.Query->GotoBookmark(marks[0]);
            whole.Query->GotoBookmark(marks[1]);
          }
          break;
        }
        case 11: both([](TFDQuery& q) { q.Resync(); }); break;
        case 12: both([](TFDQuery& q) {
            q.Close();
            q.Open();
          });
          break;
        case 13: {
          // A value that the row shows is left as another connection may have written it.
          const String shownS = empty ? String() : whole.Query->FieldByName(u"S").AsString();
          const String shownN2 = empty ? String() : whole.Query->FieldByName(u"N2").AsString();
          both([&](TFDQuery& q) {
            if (q.IsEmpty()) return;
            q.Edit();
            q.FieldByName(u"S").SetAsString(text);
            q.FieldByName(u"N2").SetAsInteger(value);
            if (value == 0) {
              q.Cancel();
            } else {
              q.Post();
            }
          });
          // A row deleted meanwhile raises on both sides, and the table stays.
          if (const auto row = expected.find(shownId); row != expected.end() && value != 0) {
            if (text != shownS) row->second[3] = text;
            if (IntToStr(value) != shownN2) row->second[6] = IntToStr(value);
          }
          postedRecNo = whole.Query->RecNo();
          changed = true;
          break;
        }
        case 14:
          // The ID, and the key where it is another column, change.
          both([&](TFDQuery& q) {
            if (q.IsEmpty()) return;
            q.Edit();
            q.FieldByName(u"ID").SetAsInteger(q.FieldByName(u"ID").AsInteger() + 10000);
            EditKey(q, c.KeyFields);
            q.Post();
          });
          if (const auto found = expected.find(shownId); found != expected.end()) {
            std::vector<String> row = found->second;
            row[0] = IntToStr(shownId + 10000);
            for (std::size_t i = 14; i < row.size(); ++i) row[i] = u"*";
            expected.erase(found);
            expected[shownId + 10000] = row;
          }
          postedRecNo = whole.Query->RecNo();
          changed = true;
          break;
        case 15:
        case 16: {
          const Integer id = ++nextId;
          both([&](TFDQuery& q) {
            if (kind == 15) {
              q.Insert();
            } else {
              q.Append();
            }
            q.FieldByName(u"ID").SetAsInteger(id);
            q.FieldByName(u"K2").SetAsInteger(id);
            q.FieldByName(u"S").SetAsString(text);
            q.FieldByName(u"UF").SetAsFloat(id);
            q.FieldByName(u"UTM").SetAsDateTime(EncodeTime(1, 0, 0, 0) + id / 86400000.0);
            q.FieldByName(u"UTS").SetAsDateTime(EncodeDate(2025, 1, 1) + id / 86400000.0);
            q.FieldByName(u"UN6").SetAsInteger(id);
            q.FieldByName(u"UO").SetAsString(u"i" + IntToStr(id));
            q.Post();
          });
          std::vector<String> row(kColumnCount);
          row[0] = row[1] = IntToStr(id);
          row[3] = text;
          for (std::size_t i = 14; i < row.size(); ++i) row[i] = u"*";
          expected[id] = row;
          changed = true;
          break;
        }
        case 17:
          both([](TFDQuery& q) {
            if (!q.IsEmpty()) q.Delete();
          });
          expected.erase(shownId);
          changed = true;
          break;
        case 18: {
          // Another connection writes; neither side sees it until it opens again.
          const String sql =
              random.Chance(50)
                  ? u"delete from T where mod(ID, 7) = " + IntToStr(value)
                  : u"insert into T (ID, K2, S, UF, UTM, UTS, UN6, UO) values (" + IntToStr(9000 + step) +
                        u", " + IntToStr(9000 + step) + u", " + Quoted(text) + u", " + IntToStr(9000 + step) +
                        u", dateadd(" + IntToStr(step) + u" millisecond to time '02:00:00'), dateadd(" +
                        IntToStr(step) + u" millisecond to timestamp '2026-01-01 00:00:00'), " +
                        IntToStr(9000 + step) + u", 'o" + IntToStr(step) + u"')";
          fixtures::ExecSql(keyed.Database, sql);
          fixtures::ExecSql(whole.Database, sql);
          table = keyed.Rows();
          break;
        }
        case 19: {
          // Locate by the key fields: the values of the row shown, or one step past them. A
          // decimal key does not come back exactly through a field.
          if (c.KeyFields == u"UN6") break;
          std::vector<TFieldValue> values;
          const std::vector<String> fields = KeyFieldNames(c.KeyFields);
          for (const String& field : fields) values.push_back(whole.Query->FieldByName(field).Value());
          if (random.Chance(50) && !values.empty()) values.back() = Beside(values.back());
          locate(c.KeyFields, values, {});
          break;
        }
        case 21:
          // A far jump back to the row changed last.
          both([&](TFDQuery& q) {
            q.First();
            q.SetRecNo(postedRecNo);
          });
          break;
        case 22: {
          // The key of the last row edited to the first row's, on the keyed side alone: refused,
          // nothing changes. A decimal key does not come back exactly through a field.
          both([](TFDQuery& q) { q.First(); });
          if (c.SharedKey || c.KeyFields == u"UN6" || whole.Query->IsEmpty()) break;
          std::vector<TFieldValue> first;
          const std::vector<String> fields = KeyFieldNames(c.KeyFields);
          for (const String& field : fields) first.push_back(whole.Query->FieldByName(field).Value());
          both([](TFDQuery& q) { q.Last(); });
          if (whole.Query->RecNo() == 1) break;
          keyed.Query->Edit();
          for (std::size_t f = 0; f < fields.size(); ++f) keyed.Query->FieldByName(fields[f]).SetValue(first[f]);
          bool refused = false;
          try {
            keyed.Query->Post();
          } catch (const Exception&) {
            refused = true;
            keyed.Query->Cancel();
          }
          EXPECT_TRUE(refused) << "a key edited to another row's was taken";
          changed = true;
          break;
        }
        default: {
          // Another connection changes rows that the sides show and may change next.
          const String sql = u"update T set S = " + Quoted(text) + u", N4 = " + IntToStr(value) +
                             u" where mod(ID, 5) = " + IntToStr(value % 5);
          fixtures::ExecSql(keyed.Database, sql);
          fixtures::ExecSql(whole.Database, sql);
          table = keyed.Rows();
        }
      }
      if (HasFatalFailure()) return;
      ASSERT_EQ(StringToUtf8(keyed.State()), StringToUtf8(whole.State()));
      if (step % 5 == 0) {
        ASSERT_EQ(keyed.Query->RecordCount(), whole.Query->RecordCount());
      }
      if (!changed) continue;
      const TTableRows rows = keyed.Rows();
      ASSERT_TRUE(Holds(rows, raised ? table : expected))
          << "the table does not hold what the change meant: " << Difference(rows, raised ? table : expected);
      ASSERT_TRUE(rows == whole.Rows()) << "the sides' tables differ";
      table = rows;
    }
  }

  static std::vector<String> KeyFieldNames(const String& keyFields) {
    std::vector<String> names;
    for (std::size_t start = 0; start <= keyFields.size();) {
      const std::size_t end = std::min(keyFields.find(u';', start), keyFields.size());
      names.push_back(keyFields.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }

  // A value one step past the value: the next integer, the next double, a millisecond later.
  static TFieldValue Beside(const TFieldValue& value) {
    if (const auto* number = std::get_if<Int64>(&value)) return *number + 1;
    if (const auto* number = std::get_if<double>(&value)) return std::nextafter(*number, 2.0);
    if (const auto* time = std::get_if<TDateTimeValue>(&value)) return TDateTimeValue{time->Value + 1.0 / 86400000};
    return value;
  }

  // Moves the key of the row edited where it is a double or a time, keeping it unique.
  static void EditKey(TFDQuery& q, const String& keyFields) {
    if (keyFields == u"UF") q.FieldByName(u"UF").SetAsFloat(-q.FieldByName(u"UF").AsFloat());
    if (keyFields == u"UTS") q.FieldByName(u"UTS").SetAsDateTime(q.FieldByName(u"UTS").AsDateTime() + 1);
    if (keyFields == u"UTM") {
      q.FieldByName(u"UTM").SetAsDateTime(q.FieldByName(u"UTM").AsDateTime() + 1.0 / 24);
    }
    if (keyFields == u"UN6") q.FieldByName(u"UN6").SetAsInteger(q.FieldByName(u"ID").AsInteger());
    if (keyFields == u"UO") q.FieldByName(u"UO").SetAsString(u"e" + q.FieldByName(u"ID").AsString());
  }
};

TEST_F(KeyedDifferentialTest, AKeyedQueryShowsAndChangesWhatTheWholeFetchDoes) {
  const char* const more = std::getenv("KEYED_DIFF_SEEDS");
  const char* const from = std::getenv("KEYED_DIFF_FIRST_SEED");
  const unsigned seeds = more != nullptr ? static_cast<unsigned>(std::atoi(more)) : 4;
  for (unsigned seed = from != nullptr ? static_cast<unsigned>(std::atoi(from)) : 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    try {
      RunSeed(seed);
    } catch (const Exception& e) {
      FAIL() << "seed " << seed << ": " << StringToUtf8(e.Message());
    }
    if (HasFatalFailure()) return;
  }
}

}  // namespace

// A keyed query on demand against the same text fetched whole, its ties broken by the key, over
// random tables, orders and steps: after every step both show the same window, record numbers,
// ends and current record, and after a change the same table. Each side has its own copy of
// the database, so that changes are mirrored. A fixed set of seeds runs here; KEYED_DIFF_SEEDS
// asks for more.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/platform/db/WindowTestSupport.h"

namespace {

const char16_t* const kColumns =
    u"ID INTEGER NOT NULL PRIMARY KEY, K2 INTEGER, I INTEGER, S VARCHAR(12),"
    u" C CHAR(4), SCI VARCHAR(8) CHARACTER SET UTF8 COLLATE UNICODE_CI, N2 NUMERIC(18, 2),"
    u" N4 NUMERIC(18, 4), D DATE, RAW VARCHAR(8) CHARACTER SET NONE";
const char16_t* const kTexts[] = {u"a",  u"A",   u"b ",  u"B",   u"",    u"髙橋", u"①",  u"㈱",
                                  u"～", u"－",  u"ｱ",   u"ア",  u"あ",  u"é",   u"E",   u"a  "};
// Names the order items may take: the column itself, lower case, quoted, qualified, by place,
// an alias, an expression.
const char16_t* const kOrderColumns[] = {u"I", u"S", u"C", u"SCI", u"N2", u"N4", u"D", u"RAW", u"K2"};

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
    for (const char16_t* column : {u"I", u"S", u"C", u"SCI", u"N2", u"N4", u"D", u"RAW"}) {
      values += u", " + RandomValue(random, column, nulls);
    }
    c.Schema += u"INSERT INTO T VALUES (" + values + u");";
  }
  const bool aliased = random.Chance(30);
  const String list = aliased ? u"select t.ID, t.K2, t.I as GI, t.S, t.C, t.SCI, t.N2, t.N4, t.D, t.RAW from T t"
                              : u"select ID, K2, I, S, C, SCI, N2, N4, D, RAW from T";
  const String places[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"};
  String order;
  const Integer items = 1 + random.Below(3);
  for (Integer i = 0; i < items; ++i) {
    const String column = random.Pick(kOrderColumns);
    String item;
    switch (random.Below(6)) {
      case 0:
        item = LowerCase(column);
        break;
      case 1:
        item = u"\"" + column + u"\"";
        break;
      case 2:
        item = (aliased ? u"t." : u"T.") + column;
        break;
      case 3: {
        const char16_t* const names[] = {u"K2", u"I", u"S", u"C", u"SCI", u"N2", u"N4", u"D", u"RAW"};
        for (std::size_t p = 0; p < std::size(names); ++p) {
          if (column == names[p]) item = places[p + 1];
        }
        break;
      }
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
  const Integer keys = random.Below(10);
  c.SharedKey = keys == 0;
  c.KeyFields = c.SharedKey ? u"K2" : (keys < 3 ? (aliased ? u"GI;ID" : u"I;ID") : u"ID");
  c.Sql = list + u" order by " + order;
  c.Whole = c.Sql + (c.SharedKey ? u", 2, 1" : (keys < 3 ? u", 3, 1" : u", 1"));
  c.RowsetSize = random.Chance(20) ? 257 + random.Below(44) : 1 + random.Below(60);
  c.Buffers = 1 + random.Below(12);
  return c;
}

// One side: a database of its own, the query and a link on it.
struct TSide {
  String Database;
  TFDConnection Connection;
  std::unique_ptr<TFDQuery> Query;
  TDataSource Source;
  TRecordingLink Link;

  void Open(const TDiffCase& c, bool whole) {
    PointConnection(Connection, Database);
    Query = NewQuery(Connection, whole ? c.Whole : c.Sql);
    if (whole) {
      Query->FetchOptions().SetMode(TFDFetchMode::fmAll);
    } else {
      Query->UpdateOptions().SetKeyFields(c.KeyFields);
      Query->FetchOptions().SetRowsetSize(c.RowsetSize);
    }
    Query->Open();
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

  String Table() {
    TFDConnection connection;
    PointConnection(connection, Database);
    auto table = NewQuery(connection, u"select * from T order by ID");
    table->FetchOptions().SetMode(TFDFetchMode::fmAll);
    table->Open();
    String rows;
    for (; !table->Eof(); table->Next()) {
      for (Integer i = 0; i < table->FieldCount(); ++i) rows += table->Fields(i).AsString() + u"|";
      rows += u"\n";
    }
    return rows;
  }
};

class KeyedDifferentialTest : public TDatabaseTest {
 protected:
  // Runs one seed; false when it stopped at a mismatch.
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
    if (c.SharedKey) {
      ExpectEveryRowOnceOrRaise(keyed, c, *whole.Query);
      return;
    }
    keyed.Open(c, false);
    Integer nextId = 5000;
    for (Integer step = 0; step < 40; ++step) {
      const Integer kind = random.Below(19);
      const Integer count = whole.Query->RecordCount();
      const Integer target = 1 + random.Below(std::max<Integer>(1, count));
      const Integer locateId = whole.Query->IsEmpty() ? 1 : whole.Query->FieldByName(u"ID").AsInteger();
      const Integer value = random.Below(7);
      const String text = random.Pick(kTexts);
      SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind));
      bool changed = false;
      const auto both = [&](const std::function<void(TFDQuery&)>& work) {
        String errors[2];
        TSide* sides[] = {&keyed, &whole};
        for (int s = 0; s < 2; ++s) {
          try {
            work(*sides[s]->Query);
          } catch (const Exception&) {
            errors[s] = u"raised";
            if (sides[s]->Query->State() != TDataSetState::dsBrowse) sides[s]->Query->Cancel();
          }
        }
        ASSERT_EQ(StringToUtf8(errors[0]), StringToUtf8(errors[1]));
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
        case 8: {
          const Int64 id = locateId + random.Below(2);
          EXPECT_EQ(keyed.Query->Locate(u"ID", id), whole.Query->Locate(u"ID", id));
          break;
        }
        case 9: {
          const bool insensitive = random.Chance(50);
          const String field = insensitive ? u"S" : whole.Query->Fields(2).FieldName();
          const TFieldValue wanted = insensitive ? TFieldValue(text) : TFieldValue(Int64{value});
          const TLocateOptions options = insensitive ? TLocateOptions{TLocateOption::loCaseInsensitive}
                                                     : TLocateOptions{};
          EXPECT_EQ(keyed.Query->Locate(field, wanted, options), whole.Query->Locate(field, wanted, options));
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
        case 13:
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
          changed = true;
          break;
        case 14:
          both([&](TFDQuery& q) {
            if (q.IsEmpty()) return;
            q.Edit();
            q.FieldByName(u"ID").SetAsInteger(q.FieldByName(u"ID").AsInteger() + 10000);
            q.Post();
          });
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
            q.Post();
          });
          changed = true;
          break;
        }
        case 17:
          both([](TFDQuery& q) {
            if (!q.IsEmpty()) q.Delete();
          });
          changed = true;
          break;
        default: {
          // Another connection writes; neither side sees it until it opens again.
          const String sql = random.Chance(50)
                                 ? u"delete from T where mod(ID, 7) = " + IntToStr(value)
                                 : u"insert into T (ID, K2, S) values (" + IntToStr(9000 + step) + u", " +
                                       IntToStr(9000 + step) + u", " + Quoted(text) + u")";
          fixtures::ExecSql(keyed.Database, sql);
          fixtures::ExecSql(whole.Database, sql);
        }
      }
      if (HasFatalFailure()) return;
      ASSERT_EQ(StringToUtf8(keyed.State()), StringToUtf8(whole.State()));
      if (step % 5 == 0) {
        ASSERT_EQ(keyed.Query->RecordCount(), whole.Query->RecordCount());
      }
      if (changed) {
        ASSERT_EQ(StringToUtf8(keyed.Table()), StringToUtf8(whole.Table()));
      }
    }
  }

  // A key that two rows share either raises or leaves every row shown once.
  static void ExpectEveryRowOnceOrRaise(TSide& keyed, const TDiffCase& c, TFDQuery& whole) {
    std::multiset<Integer> shown;
    std::multiset<Integer> all;
    for (whole.First(); !whole.Eof(); whole.Next()) all.insert(whole.FieldByName(u"ID").AsInteger());
    try {
      keyed.Open(c, false);
      TFDQuery& query = *keyed.Query;
      for (query.First(); !query.Eof(); query.Next()) shown.insert(query.FieldByName(u"ID").AsInteger());
    } catch (const EFDException&) {
      return;
    }
    EXPECT_EQ(shown, all);
  }
};

TEST_F(KeyedDifferentialTest, AKeyedQueryShowsAndChangesWhatTheWholeFetchDoes) {
  const char* const more = std::getenv("KEYED_DIFF_SEEDS");
  const unsigned seeds = more != nullptr ? static_cast<unsigned>(std::atoi(more)) : 4;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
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

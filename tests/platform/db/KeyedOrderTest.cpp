// A keyed query shows, and changes, its rows in one order whichever way it reads them: the
// statement's order with the key fields breaking its ties. Each case is a small table where
// the seek, the read by place, the fetch for Locate, Delete or Insert, or the tie check once
// went wrong; each is set against the same text, its ties broken by the key, fetched whole.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/platform/db/WindowTestSupport.h"

namespace {

// Rows 1 and 2 tie on GRP, and their names run against their IDs, so a tie broken by anything but
// the key can show. With the key as tie-breaker the order by GRP is 1, 2, 3.
const String kThreeRows =
    u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, GRP INTEGER, NAME VARCHAR(10));"
    u"INSERT INTO T VALUES (1, 1, 'b'); INSERT INTO T VALUES (2, 1, 'a');"
    u"INSERT INTO T VALUES (3, 2, 'c');";
// The text has to end in its order by clause: the cases append ", ID" to it to get the text of the
// whole fetch.
const String kTieOrder = u"select ID, GRP, NAME from T order by GRP";

// Rows 1 to count of a table T (ID, NAME), as a script.
String Numbered(Integer count) {
  return u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10));"
         u"INSERT INTO T WITH RECURSIVE N (I) AS (SELECT 1 FROM RDB$DATABASE UNION ALL"
         u" SELECT I + 1 FROM N WHERE I < " +
         IntToStr(count) + u") SELECT I, 'n' || I FROM N;";
}

// A column of bytes that are no UTF-8 (Shift-JIS, and bytes of no code page), left in a
// column of character set NONE, or in a UTF-8 column as a database of another character set
// leaves them.
String RawTexts(bool utf8) {
  // The rows go in while the column is of character set NONE, which takes any bytes. 'abc' and
  // 'abd' lie among them, so the order has to place plain text and malformed bytes together.
  String script =
      u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, RAW VARCHAR(20) CHARACTER SET NONE);"
      u"INSERT INTO T VALUES (1, x'96D891BA'); INSERT INTO T VALUES (2, 'abc');"
      u"INSERT INTO T VALUES (3, x'C0AFFF80'); INSERT INTO T VALUES (4, x'8E6C9859');"
      u"INSERT INTO T VALUES (5, 'abd'); INSERT INTO T VALUES (6, x'93C1');";
  // This has to come after the inserts: a UTF-8 column checks the text written to it and would
  // refuse x'96D891BA'.
  if (utf8) script += u"ALTER TABLE T ALTER RAW TYPE VARCHAR(20) CHARACTER SET UTF8;";
  return script;
}

// Cases() fills this by position, so a field added or moved here shifts the values in each case. A
// field with a default can be left out there just when the fields after it are left out too.
struct TOrderCase {
  const char* Name;
  String Schema;
  // The keyed query, and the same rows in the order that it promises, fetched whole.
  String Sql;
  // This text must leave no ties, since its IDs are what the keyed walk is compared with. Where
  // Sql already orders by something unique, such as ID or -ID, the two texts are the same.
  String Whole;
  // Names are separated by semicolons, as in "GRP;ID". The fields need not be the table's primary
  // key: several cases key by K, which no constraint keeps unique.
  String KeyFields = u"ID";
  // The cases take sizes from 1 to 300 over tables of 3 to 1000 rows. A size below the row count
  // makes a walk cross the edge between reads, while 50 covers a small table at once.
  Integer RowsetSize = 50;
  // Runs the steps and checks; whole is the IDs of the whole fetch.
  std::function<void(TFDQuery& keyed, TRecordingLink& link, const std::vector<Integer>& whole,
                     const String& database)>
      Check;
  // The number of records the link's window holds. It stands last so that the cases content with
  // three can leave it out; a window of three shows a whole table of three rows.
  Integer Buffers = 3;
};

// The walk moves the dataset and leaves it at its end, so a check that goes on afterwards has to
// move to the row it wants first. An empty dataset gives an empty list. The query has to select
// ID.
std::vector<Integer> Ids(TDataSet& query) {
  std::vector<Integer> ids;
  for (query.First(); !query.Eof(); query.Next()) ids.push_back(query.FieldByName(u"ID").AsInteger());
  return ids;
}

// Each ID goes in at the front, so the result reads in forward order and compares directly with
// that of Ids. The dataset is left at its beginning.
std::vector<Integer> IdsBackwards(TDataSet& query) {
  std::vector<Integer> ids;
  for (query.Last(); !query.Bof(); query.Prior()) {
    ids.insert(ids.begin(), query.FieldByName(u"ID").AsInteger());
  }
  return ids;
}

// The connection is its own, so this sees what the keyed side has committed and not what its
// dataset merely shows. The IDs come sorted, so the result tells which rows exist and says nothing
// of the keyed order.
std::vector<Integer> TableIds(const String& database) {
  TFDConnection connection;
  PointConnection(connection, database);
  auto query = NewQuery(connection, u"select ID from T order by ID");
  query->FetchOptions().SetMode(TFDFetchMode::fmAll);
  query->Open();
  return Ids(*query);
}

// The keyed walk, both ways, is the whole fetch.
void ExpectWalks(TFDQuery& keyed, const std::vector<Integer>& whole) {
  EXPECT_EQ(Ids(keyed), whole);
  // This starts with a Last of its own, so it does not depend on where the forward walk stopped.
  // It can fail where the forward walk passes, because rows are then reached from the other side
  // of a tie or of a read's edge.
  EXPECT_EQ(IdsBackwards(keyed), whole);
}

// The keyed walk, both ways, is the whole fetch (a case's check).
void ExpectTheWholeWalk(TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>& whole,
                        const String&) {
  ExpectWalks(keyed, whole);
}

// Walking on over a key that two rows share raises, wherever the twin falls.
void ExpectTheWalkToReportTheTwin(TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&,
                                  const String&) {
  // The whole loop is inside the macro because the raise may come at any of the steps. Both tables
  // used have four rows with the twins second and third, so from the first row three steps visit
  // the rest and the fourth passes the end. If no step raises, the loop ends quietly and the
  // expectation fails.
  EXPECT_THROW(
      {
        for (Integer i = 0; i < 4 && !keyed.Eof(); ++i) keyed.Next();
      },
      EFDException);
}

// Rows 1 to 3 of a table T (ID, K, NAME) in the order of K, whose keys of rows 1 and 2 differ
// in a last digit that the key's text does not show.
String CloseKeys(const String& type, const String& first, const String& second, const String& third) {
  // The values go into the script as they are, so a caller brings the quotes or the x'' of a
  // literal with them. The type may carry a character set clause as well.
  return u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, K " + type + u", NAME VARCHAR(10));"
         u"INSERT INTO T VALUES (1, " + first + u", 'a'); INSERT INTO T VALUES (2, " + second +
         u", 'b'); INSERT INTO T VALUES (3, " + third + u", 'c');";
}

// Locate by the second row's key finds it and Edit changes it; Delete of the second row
// removes it and nothing else.
std::function<void(TFDQuery&, TRecordingLink&, const std::vector<Integer>&, const String&)>
ExpectTheRowOfItsExactKey(TFieldValue second) {
  // The key is captured by value because the returned function runs long after this call has
  // ended.
  return [second](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String& database) {
    // Moves off the second row, so that finding it takes a real move.
    keyed.Last();
    // Row 1's key is the near miss: 0.1 against 0.10000000000000002, or 10:00:00.1230 against
    // 10:00:00.1234. For the latter, 360001234 ticks are 36000.1234 seconds, which is ten hours
    // and .1234. A key rounded or compared as printed text could stop at row 1, which the check of
    // the ID catches.
    ASSERT_TRUE(keyed.Locate(u"K", second));
    EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 2);
    keyed.Edit();
    keyed.FieldByName(u"NAME").SetAsString(u"edited");
    keyed.Post();
    // All three names are read, in the order of ID, because an update by an inexact key could also
    // have changed row 1 and the dataset alone would not tell.
    EXPECT_EQ(fixtures::SelectText(database, u"select list(NAME) from (select NAME from T order by ID)"),
              std::optional<String>(u"a,edited,c"));
    keyed.First();
    // Row 2 is the middle one whether the case orders by K or by -ID, so its record number is 2 in
    // both. This time the row is reached by place and not by its key, and Delete still has to
    // address it exactly.
    keyed.SetRecNo(2);
    ASSERT_EQ(keyed.FieldByName(u"ID").AsInteger(), 2);
    keyed.Delete();
    EXPECT_EQ(TableIds(database), (std::vector<Integer>{1, 3}));
  };
}

// Rows 1 to 4 of a table T (ID, K, NAME) where rows 1 and 3 share K, apart in the order of NAME.
const String kTwinsApart =
    u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, K INTEGER, NAME VARCHAR(10));"
    u"INSERT INTO T VALUES (1, 5, 'x'); INSERT INTO T VALUES (2, 6, 'y');"
    u"INSERT INTO T VALUES (3, 5, 'z'); INSERT INTO T VALUES (4, 7, 'w');";

// After the first row's key is edited and posted, Locate by the new key finds that row at its
// place, and Edit and Delete act on it.
void ExpectTheEditedKeyToFindItsRow(TFDQuery& keyed, TRecordingLink& link, const std::vector<Integer>& whole,
                                    const String& database) {
  // The dataset stands on its first row after opening, so whole.front() is the ID shown. Ordered
  // by -ID over kSmallKeys that is 3, which becomes 13; ordered by K it is 1, which becomes 11.
  const Integer id = whole.front() + 10;
  keyed.Edit();
  keyed.FieldByName(u"ID").SetAsInteger(id);
  keyed.Post();
  // Leaves the edited row, so that Locate has to find it again by the new key.
  keyed.Last();
  ASSERT_TRUE(keyed.Locate(u"ID", Int64{id}));
  // The first place is right under both orders: -13 sorts before -2 and -1, and in the order of K
  // the row's K of 1 was not touched.
  EXPECT_EQ(keyed.RecNo(), 1);
  // Three rows fit the window of three, so the first record is also the window's first.
  EXPECT_EQ(link.ActiveRecord(), 0);
  EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), id);
  keyed.Edit();
  keyed.FieldByName(u"NAME").SetAsString(u"x");
  keyed.Post();
  // No row of kSmallKeys is named 'x', so the ID found here belongs to the row that the second
  // edit reached.
  EXPECT_EQ(fixtures::SelectText(database, u"select ID from T where NAME = 'x'"),
            std::optional<String>(IntToStr(id)));
  keyed.Delete();
  // The size shows that one row went, and the count after it that it was the edited one. Either
  // alone would pass with a wrong row deleted or with none.
  EXPECT_EQ(TableIds(database).size(), whole.size() - 1);
  EXPECT_EQ(fixtures::SelectText(database, u"select count(*) from T where NAME = 'x'"),
            std::optional<String>(u"0"));
}

// A date-time of the engine's ten-thousandths of a second, as the engine gives it back.
TDateTimeValue Ticks(TDateTime day, Integer ticks) { return TDateTimeValue{day + ticks / 864000000.0}; }

// After a Post of a row far off, a jump to it shows it as stored, and putting the old value
// back is written.
auto ExpectAFarJumpToShowThePostedRow(Integer recNo) {
  // The place of ID 500 among the 1000 rows depends on the order: 500 by ID, and 1001 - 500 = 501
  // by -ID.
  return [recNo](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String& database) {
    ASSERT_TRUE(keyed.Locate(u"ID", Int64{500}));
    keyed.Edit();
    keyed.FieldByName(u"NAME").SetAsString(u"changed");
    keyed.Post();
    // With a row set of 10, the first rows lie far from the posted one, so the jump that follows
    // goes away from it and back.
    keyed.First();
    keyed.SetRecNo(recNo);
    ASSERT_EQ(keyed.FieldByName(u"ID").AsInteger(), 500);
    EXPECT_EQ(keyed.FieldByName(u"NAME").AsString(), u"changed");
    // The name put back is the one the row was first read with. If the edit were compared with
    // that first reading, nothing would seem changed and the table would keep 'changed', so the
    // last check reads the table itself.
    keyed.Edit();
    keyed.FieldByName(u"NAME").SetAsString(u"n500");
    keyed.Post();
    EXPECT_EQ(fixtures::SelectText(database, u"select NAME from T where ID = 500"), std::optional<String>(u"n500"));
  };
}

// Locate by a key that the dataset's own Post edited away finds nothing.
void ExpectTheOldKeyToFindNothing(TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String&) {
  // Locating row 2 first proves that the key can be found before it is edited away.
  ASSERT_TRUE(keyed.Locate(u"ID", Int64{2}));
  keyed.Edit();
  keyed.FieldByName(u"ID").SetAsInteger(1002);
  keyed.Post();
  // The table holds 20 rows, so after the edit no row has ID 2. A remembered place for the old key
  // would wrongly find one. The failed Locate also has to leave the current record where it was,
  // on 1002.
  EXPECT_FALSE(keyed.Locate(u"ID", Int64{2}));
  EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 1002);
}

// K equals ID in each row but has no unique constraint, so the engine itself would accept two rows
// with the same K.
const String kSmallKeys =
    u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, K INTEGER, NAME VARCHAR(10));"
    u"INSERT INTO T VALUES (1, 1, 'a'); INSERT INTO T VALUES (2, 2, 'b'); INSERT INTO T VALUES (3, 3, 'c');";

// Several checks run twice, once ordered by a column and once by the expression -ID, so that both
// ways of reading meet the same steps. The cases share no data: the test makes a new database for
// each.
std::vector<TOrderCase> Cases() {
  return {
      {"Delete removes the row shown", kThreeRows, kTieOrder, kTieOrder + u", ID", u"ID", 50,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String& database) {
         // Stops the case before Delete if the tie between rows 1 and 2 was not broken by ID,
         // since another row would then be removed.
         ASSERT_EQ(keyed.FieldByName(u"ID").AsInteger(), 1);
         keyed.Delete();
         EXPECT_EQ(TableIds(database), (std::vector<Integer>{2, 3}));
         // After a Delete the row that followed becomes the current one.
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 2);
         EXPECT_EQ(Ids(keyed), (std::vector<Integer>{2, 3}));
       }},
      {"an insert leaves the rows before it in their places", kThreeRows, kTieOrder,
       kTieOrder + u", ID", u"ID", 50,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String&) {
         // Insert places the new row before the current one, so standing on row 3 puts row 9
         // between 2 and 3.
         keyed.Last();
         keyed.Insert();
         keyed.FieldByName(u"ID").SetAsInteger(9);
         keyed.FieldByName(u"GRP").SetAsInteger(2);
         keyed.Post();
         // Row 9 ties with row 3 on GRP 2, and its key would sort it after 3. The dataset keeps it
         // where it was inserted instead of sorting it in.
         EXPECT_EQ(Ids(keyed), (std::vector<Integer>{1, 2, 9, 3}));
       }},
      {"an append and a delete after it keep the order", kThreeRows, kTieOrder,
       kTieOrder + u", ID", u"ID", 1,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String& database) {
         keyed.Next();
         keyed.Append();
         keyed.FieldByName(u"ID").SetAsInteger(9);
         // GRP 0 would sort before all the other rows, yet the walk below expects row 9 last: an
         // appended row stays at the end until the query is opened again.
         keyed.FieldByName(u"GRP").SetAsInteger(0);
         keyed.Post();
         EXPECT_EQ(Ids(keyed), (std::vector<Integer>{1, 2, 3, 9}));
         // The appended row must not shift the places before it: the second place is still row 2,
         // and that is the row Delete has to remove.
         keyed.SetRecNo(2);
         keyed.Delete();
         EXPECT_EQ(TableIds(database), (std::vector<Integer>{1, 3, 9}));
       }},
      {"Locate by another field finds the first row of the order", kThreeRows, kTieOrder,
       kTieOrder + u", ID", u"ID", 50,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>& whole, const String&) {
         // Rows 1 and 2 both have GRP 1, so the match has to be the first in the keyed order and
         // not whichever row a search meets first.
         ASSERT_TRUE(keyed.Locate(u"GRP", Int64{1}));
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 1);
         EXPECT_EQ(keyed.RecNo(), 1);
         // Walks again after the Locate, because a row placed wrongly by it would show up as one
         // skipped or repeated.
         ExpectWalks(keyed, whole);
       }},
      {"a Locate that finds nothing leaves the window", kThreeRows, kTieOrder,
       kTieOrder + u", ID", u"ID", 1,
       [](TFDQuery& keyed, TRecordingLink& link, const std::vector<Integer>&, const String&) {
         // The window shows all three rows although the row set is 1, so it is filled by more than
         // one read.
         ASSERT_EQ(link.WindowIds(), (std::vector<Integer>{1, 2, 3}));
         // No row has GRP 7. The search has to pass over the rows without moving the window that
         // the user sees.
         EXPECT_FALSE(keyed.Locate(u"GRP", Int64{7}));
         EXPECT_EQ(link.WindowIds(), (std::vector<Integer>{1, 2, 3}));
       }},
      {"a row set larger than a run's rows", Numbered(1000), u"select ID, NAME from T order by ID",
       u"select ID, NAME from T order by ID", u"ID", 300,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String&) {
         EXPECT_FALSE(keyed.IsEmpty());
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 1);
         // The count is that of the whole result and not of the 300 rows in a row set.
         EXPECT_EQ(keyed.RecordCount(), 1000);
         keyed.First();
         // In this table an ID equals its place, so a jump to 600 has to show ID 600. Moving on by
         // 299 then gives 899, well past the rows around the jump.
         keyed.SetRecNo(600);
         EXPECT_EQ(keyed.RecNo(), 600);
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 600);
         keyed.MoveBy(299);
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 899);
       }},
      {"a row set of 257", Numbered(300), u"select ID, NAME from T order by ID",
       u"select ID, NAME from T order by ID", u"ID", 257,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>& whole, const String&) {
         // The 300 rows do not fit one row set of 257. 43 are left over, so both walks cross the
         // edge.
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 1);
         ExpectWalks(keyed, whole);
       }},
      {"a case-insensitive collation",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY,"
       u" NAME VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI);"
       u"INSERT INTO T VALUES (1, 'A'); INSERT INTO T VALUES (2, 'a'); INSERT INTO T VALUES (3, 'a');"
       u"INSERT INTO T VALUES (4, 'ｱ'); INSERT INTO T VALUES (5, 'あ'); INSERT INTO T VALUES (6, 'ア');"
       u"INSERT INTO T VALUES (7, 'B'); INSERT INTO T VALUES (8, 'e'); INSERT INTO T VALUES (9, 'É');",
       u"select ID, NAME from T order by NAME", u"select ID, NAME from T order by NAME, ID", u"ID", 1,
       ExpectTheWholeWalk},
      {"a collation given in the select list, over texts of other case and accents",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10));"
       u"INSERT INTO T VALUES (1, 'b'); INSERT INTO T VALUES (2, 'A'); INSERT INTO T VALUES (3, 'a');"
       u"INSERT INTO T VALUES (4, 'B'); INSERT INTO T VALUES (5, 'á'); INSERT INTO T VALUES (6, 'A');",
       u"select ID, NAME collate UNICODE_CI_AI as SC from T order by SC",
       u"select ID, NAME collate UNICODE_CI_AI as SC from T order by SC, ID", u"ID", 1,
       ExpectTheWholeWalk},
      {"a double key that differs in its last bit, seeking", CloseKeys(u"DOUBLE PRECISION", u"0.1", u"0.10000000000000002", u"0.5"),
       u"select ID, K, NAME from T order by K", u"select ID, K, NAME from T order by K, ID", u"K", 1,
       ExpectTheRowOfItsExactKey(std::nextafter(0.1, 1.0))},
      {"a timestamp key that differs in its milliseconds, read by place",
       CloseKeys(u"TIMESTAMP", u"'2024-01-01 10:00:00.1000'", u"'2024-01-01 10:00:00.2000'", u"'2024-01-02 10:00:00'"),
       u"select ID, K, NAME from T order by K", u"select ID, K, NAME from T order by K, ID", u"K", 50,
       ExpectTheRowOfItsExactKey(TDateTimeValue{EncodeDateTime(2024, 1, 1, 10, 0, 0, 200)})},
      {"a time key that differs in its milliseconds, read by place",
       CloseKeys(u"TIME", u"'10:00:00.1000'", u"'10:00:00.2000'", u"'11:00:00'"),
       u"select ID, K, NAME from T order by K", u"select ID, K, NAME from T order by K, ID", u"K", 50,
       ExpectTheRowOfItsExactKey(TDateTimeValue{EncodeTime(10, 0, 0, 200)})},
      {"a timestamp key that differs in its ten-thousandths, read by place",
       CloseKeys(u"TIMESTAMP", u"'2024-01-01 10:00:00.1230'", u"'2024-01-01 10:00:00.1234'", u"'2024-01-02 10:00:00'"),
       u"select ID, K, NAME from T order by -ID", u"select ID, K, NAME from T order by -ID", u"K", 50,
       ExpectTheRowOfItsExactKey(Ticks(EncodeDate(2024, 1, 1), 360001234))},
      {"a time key that differs in its ten-thousandths, seeking",
       CloseKeys(u"TIME", u"'10:00:00.1230'", u"'10:00:00.1234'", u"'11:00:00'"),
       u"select ID, K, NAME from T order by K", u"select ID, K, NAME from T order by K, ID", u"K", 1,
       ExpectTheRowOfItsExactKey(Ticks(0, 360001234))},
      {"a key of 18 digits and six decimals, read by place",
       CloseKeys(u"NUMERIC(18, 6)", u"1000000000000.000000", u"1000000000000.000001", u"5"),
       u"select ID, K, NAME from T order by -ID", u"select ID, K, NAME from T order by -ID", u"K", 50,
       ExpectTheRowOfItsExactKey(String(u"1000000000000.000001"))},
      {"a key of two decimals beyond the platform's amounts, seeking",
       CloseKeys(u"NUMERIC(18, 2)", u"10000000000000000.01", u"10000000000000000.02", u"10000000000000000.03"),
       u"select ID, K, NAME from T order by K", u"select ID, K, NAME from T order by K, ID", u"K", 1,
       ExpectTheRowOfItsExactKey(String(u"10000000000000000.02"))},
      {"a key of bytes that ends in a byte 0x20",
       CloseKeys(u"VARCHAR(4) CHARACTER SET OCTETS", u"x'41'", u"x'4120'", u"x'42'"),
       u"select ID, K, NAME from T order by K", u"select ID, K, NAME from T order by K, ID", u"K", 1,
       ExpectTheRowOfItsExactKey(TBytesValue{"A "})},
      {"a fixed key of bytes, which the engine pads with zero bytes",
       CloseKeys(u"CHAR(4) CHARACTER SET OCTETS", u"x'41'", u"x'42'", u"x'43'"),
       u"select ID, K, NAME from T order by -ID", u"select ID, K, NAME from T order by -ID", u"K", 50,
       ExpectTheRowOfItsExactKey(TBytesValue{"B"})},
      {"a far jump to a row posted, seeking", Numbered(1000), u"select ID, NAME from T order by ID",
       u"select ID, NAME from T order by ID", u"ID", 10, ExpectAFarJumpToShowThePostedRow(500)},
      {"a far jump to a row posted, read by place", Numbered(1000), u"select ID, NAME from T order by -ID",
       u"select ID, NAME from T order by -ID", u"ID", 10, ExpectAFarJumpToShowThePostedRow(501)},
      {"a key edited away, seeking", Numbered(20), u"select ID, NAME from T order by ID",
       u"select ID, NAME from T order by ID", u"ID", 5, ExpectTheOldKeyToFindNothing},
      {"a key edited away, read by place", Numbered(20), u"select ID, NAME from T order by -ID",
       u"select ID, NAME from T order by -ID", u"ID", 5, ExpectTheOldKeyToFindNothing},
      {"a key edited to another row's where no constraint forbids it", kSmallKeys,
       u"select ID, K, NAME from T order by ID", u"select ID, K, NAME from T order by ID", u"K", 1,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String& database) {
         // The first row's K goes from 1 to 2, which row 2 already has. The table has no
         // constraint against that, so the refusal has to come from the keyed query and not from a
         // unique index.
         keyed.Edit();
         keyed.FieldByName(u"K").SetAsInteger(2);
         EXPECT_THROW(keyed.Post(), EFDException);
         // Ends the edit that the refused Post leaves open, before the table is read for a trace
         // of it.
         keyed.Cancel();
         EXPECT_EQ(fixtures::SelectText(database, u"select list(K) from (select K from T order by ID)"),
                   std::optional<String>(u"1,2,3"));
       }},
      {"a key two rows share apart in the order", kTwinsApart, u"select ID, K, NAME from T order by NAME",
       u"select ID, K, NAME from T order by NAME, K", u"K", 1,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String& database) {
         // By NAME the rows run w, x, y, z, that is IDs 4, 1, 2, 3. One step leads to row 1, whose
         // K of 5 row 3 shares two places further on.
         keyed.Next();
         keyed.Edit();
         keyed.FieldByName(u"NAME").SetAsString(u"x2");
         keyed.Post();
         // The new name x2 still sorts between w and y, so the order stays. Row 3 has the posted
         // row's key, and must not be shown with the posted row's values.
         EXPECT_EQ(Ids(keyed), (std::vector<Integer>{4, 1, 2, 3})) << "the twin shows as itself";
         keyed.Next();
         // Two rows answer to K 5, so Locate raises and does not choose one of them.
         EXPECT_THROW(keyed.Locate(u"K", Int64{5}), EFDException);
         keyed.Last();
         ASSERT_EQ(keyed.FieldByName(u"ID").AsInteger(), 3);
         // A delete by K 5 would take row 1 along with row 3. It has to be refused before anything
         // is removed, as the four IDs below confirm.
         EXPECT_THROW(keyed.Delete(), EFDException);
         EXPECT_EQ(TableIds(database), (std::vector<Integer>{1, 2, 3, 4}));
       }},
      {"an edited key read by place", kSmallKeys, u"select ID, K, NAME from T order by -ID",
       u"select ID, K, NAME from T order by -ID", u"ID", 2, ExpectTheEditedKeyToFindItsRow},
      {"an edited key seeking", kSmallKeys, u"select ID, K, NAME from T order by K",
       u"select ID, K, NAME from T order by K", u"ID", 2, ExpectTheEditedKeyToFindItsRow},
      {"an edited key shows when moved off and back and can be edited again",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10));"
       u"INSERT INTO T VALUES (1, 'one'); INSERT INTO T VALUES (2, 'two');"
       u"INSERT INTO T VALUES (3, 'three');",
       u"select ID, NAME from T order by NAME", u"select ID, NAME from T order by NAME, ID", u"ID", 1,
       [](TFDQuery& keyed, TRecordingLink&, const std::vector<Integer>&, const String& database) {
         // The first row by NAME is 'one', ID 1. Both its key and the column it is ordered by
         // change in a single edit.
         keyed.Edit();
         keyed.FieldByName(u"ID").SetAsInteger(10);
         keyed.FieldByName(u"NAME").SetAsString(u"one!");
         keyed.Post();
         // Stepping off and back makes the dataset show the row again, which has to work by the
         // new key 10, as ID 1 is no longer in the table.
         keyed.Next();
         keyed.Prior();
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 10);
         EXPECT_EQ(keyed.FieldByName(u"NAME").AsString(), u"one!");
         // The second edit has to address the row by ID 10 too. An update still aimed at ID 1
         // would reach no row.
         keyed.Edit();
         keyed.FieldByName(u"NAME").SetAsString(u"uno");
         keyed.Post();
         EXPECT_EQ(fixtures::SelectText(database, u"select NAME from T where ID = 10"),
                   std::optional<String>(u"uno"));
         // 'uno' sorts after 'two', so a query opened anew would give 3, 2, 10. The open dataset
         // keeps the edited row in its first place.
         EXPECT_EQ(Ids(keyed), (std::vector<Integer>{10, 3, 2}));
       }},
      {"a NULL in a key field read by place",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, GRP INTEGER);"
       u"INSERT INTO T VALUES (1, 1); INSERT INTO T VALUES (2, NULL); INSERT INTO T VALUES (3, 3);",
       u"select ID, GRP from T order by -ID", u"select ID, GRP from T order by -ID", u"GRP;ID", 1,
       [](TFDQuery& keyed, TRecordingLink& link, const std::vector<Integer>&, const String&) {
         EXPECT_EQ(link.WindowIds(), (std::vector<Integer>{3, 2, 1}));
         // The key of this row is a NULL GRP and ID 2. In SQL a comparison with = is not true for
         // NULL, so a plain equality on both key fields would lose the row.
         keyed.SetRecNo(2);
         EXPECT_EQ(keyed.RecNo(), 2);
         EXPECT_EQ(keyed.FieldByName(u"ID").AsInteger(), 2);
         EXPECT_TRUE(keyed.FieldByName(u"GRP").IsNull());
       }},
      {"a key two rows share at the edge of a read",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, K INTEGER);"
       u"INSERT INTO T VALUES (1, 1); INSERT INTO T VALUES (2, 2); INSERT INTO T VALUES (3, 2);"
       u"INSERT INTO T VALUES (4, 3);",
       u"select ID, K from T order by K", u"select ID, K from T order by K, ID", u"K", 1,
       ExpectTheWalkToReportTheTwin},
      {"a text key two rows share but for trailing blanks",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, K VARCHAR(5));"
       u"INSERT INTO T VALUES (1, 'a'); INSERT INTO T VALUES (2, 'b'); INSERT INTO T VALUES (3, 'b  ');"
       u"INSERT INTO T VALUES (4, 'c');",
       u"select ID, K from T order by K", u"select ID, K from T order by K, ID", u"K", 2,
       ExpectTheWalkToReportTheTwin},
      {"an amount beyond the platform's range",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AMT NUMERIC(18, 2));"
       u"INSERT INTO T VALUES (1, 1000000000000000.01); INSERT INTO T VALUES (2, 1000000000000000.02);"
       u"INSERT INTO T VALUES (3, -1000000000000000.01); INSERT INTO T VALUES (4, 5.5);"
       u"INSERT INTO T VALUES (5, 1000000000000000.01);",
       u"select ID, AMT from T order by AMT", u"select ID, AMT from T order by AMT, ID", u"ID", 1,
       ExpectTheWholeWalk},
      {"a UTF-8 column holding bytes of another code page", RawTexts(true),
       u"select ID, RAW from T order by RAW", u"select ID, RAW from T order by RAW, ID", u"ID", 1,
       ExpectTheWholeWalk},
      {"a column of character set NONE", RawTexts(false), u"select ID, RAW from T order by RAW",
       u"select ID, RAW from T order by RAW, ID", u"ID", 1,
       ExpectTheWholeWalk},
      {"an expression with ties read by place",
       u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(5), N INTEGER, NAME VARCHAR(5));"
       u"INSERT INTO T VALUES (1, 'a', 5, 'e'); INSERT INTO T VALUES (2, 'A', 4, 'd');"
       u"INSERT INTO T VALUES (3, 'a', 3, 'c'); INSERT INTO T VALUES (4, 'b', 2, 'b');"
       u"INSERT INTO T VALUES (5, 'A', 1, 'a');",
       u"select ID, S, N, NAME from T order by upper(S)",
       u"select ID, S, N, NAME from T order by upper(S), ID", u"ID", 2,
       [](TFDQuery& keyed, TRecordingLink& link, const std::vector<Integer>& whole, const String&) {
         // Rows 1, 2, 3 and 5 all give 'A' and row 4 gives 'B', so the IDs break a tie of four and
         // the order is 1, 2, 3, 5, 4. The ties run over the edges of a row set of 2.
         EXPECT_EQ(link.WindowIds(), whole);
         keyed.Next();
         // The window of five holds the whole table, so Next moves the active record and the rows
         // in the window stay the same.
         EXPECT_EQ(link.WindowIds(), whole);
         ExpectWalks(keyed, whole);
       },
       5},
  };
}

class KeyedOrderTest : public TDatabaseTest {};

// Each case first fetches its IDs whole, then opens the keyed query on the same connection with a
// link attached, and hands both to its check. A failed ASSERT inside a check returns from that
// check alone, so the remaining cases still run.
TEST_F(KeyedOrderTest, EveryReadAndChangeTakesTheOrderWithTheKeyAsTieBreaker) {
  Integer n = 0;
  for (const TOrderCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    // The counter gives each case a file of its own, order1.fdb, order2.fdb and so on, because
    // many checks change their table.
    const String database = MakeDatabase(u"order" + IntToStr(++n) + u".fdb", c.Schema);
    TFDConnection connection;
    PointConnection(connection, database);
    auto whole = NewQuery(connection, c.Whole);
    whole->FetchOptions().SetMode(TFDFetchMode::fmAll);
    whole->Open();
    // These IDs are taken before the check runs, so they show the table as it was before its edits
    // and deletes. ExpectTheEditedKeyToFindItsRow relies on that when it expects one row fewer.
    const std::vector<Integer> ids = Ids(*whole);
    whole->Close();

    auto keyed = NewQuery(connection, c.Sql);
    // The key fields and the row set are set before Open, so the first read already uses them.
    keyed->UpdateOptions().SetKeyFields(c.KeyFields);
    keyed->FetchOptions().SetRowsetSize(c.RowsetSize);
    // Declared after the query, the source and the link are destroyed before it, so neither is
    // left pointing at a dataset that is gone.
    TDataSource source;
    TRecordingLink link;
    // An exception that a check does not expect is reported as a failure of this case, and the
    // loop goes on to the next.
    try {
      keyed->Open();
      source.SetDataSet(keyed.get());
      // The window's size is set before the link gets its source, so that its first fill already
      // has the case's number of records.
      link.SetBufferCount(c.Buffers);
      link.SetDataSource(&source);
      c.Check(*keyed, link, ids, database);
    } catch (const Exception& e) {
      ADD_FAILURE() << StringToUtf8(e.Message());
    }
  }
}

}  // namespace

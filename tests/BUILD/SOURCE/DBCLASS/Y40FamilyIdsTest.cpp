// New ids of the salary-slip family's controllers that keep a mark in the client row: a row
// written by someone else after the controller was made must not be hit by its next id.

#include <gtest/gtest.h>

#include <exception>
#include <functional>

#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Jyutaku.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// The client, the owner slip and the database are made anew for each test, since gtest builds one
// fixture object per test.
class TFamilyIdsTest : public ::testing::Test {
 protected:
  // Each of the three tables starts with a row of id 1 before any controller exists, so 2 is the
  // next id if nobody else writes. The SAGENSEN row names BUKACD 1, which is therefore inserted
  // first, and the two rows after it name slip 1 as MEMID.
  TFamilyIdsTest() {
    kanyo.SetDBPath(db.DataPath() + u"\\Trn");
    kanyo.SetMakeYear(Int(2019));
    owner.SetId(Int(1));
    owner.SetStaffNo(Int(1));
    for (const char16_t* sql :
         {u"insert into BUKA (BUKACD) values (1)",
          u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (1, 1, 1)",
          u"insert into FUYO (FUYOID, MEMID) values (1, 1)",
          u"insert into JYUTAKU (JYUTAKUID, MEMID) values (1, 1)"}) {
      fixtures::ExecSql(db.Path(), sql);
    }
  }

  fixtures::TTestDatabase db;
  TKanyo kanyo;
  TSaGensen owner{&kanyo};
};

TEST_F(TFamilyIdsTest, NewIdStaysAboveARowInsertedAfterTheControllerWasMade) {
  // Each append makes its controller, lets Behind insert a row, then writes a new record
  // and answers its id.
  using TAppend = std::function<Integer(const std::function<void()>& Behind)>;
  struct Case {
    const char* name;
    const char16_t* behind;
    TAppend append;
    const TQvNum& (TKanyo::*mark)() const;
  };
  const Case cases[] = {
      {"SAGENSEN", u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (2, 1, 9)",
       [&](const std::function<void()>& Behind) {
         // The order matters: the controller must exist before Behind adds row 2. Made afterwards,
         // it could find that row at once, and a stale mark would go unnoticed.
         TSaGensenDBCtrl ctrl(&kanyo, true);
         Behind();
         TSaGensen slip(&kanyo);
         slip.SetBukaCd(Int(1));
         slip.SetStaffNo(Int(2));
         slip.SetKanji(u"新人");
         ctrl.Write(&slip);
         return slip.Id().AsInteger();
       },
       &TKanyo::SaMaxId},
      {"FUYO", u"insert into FUYO (FUYOID, MEMID) values (2, 1)",
       [&](const std::function<void()>& Behind) {
         TFuyoDBCtrl ctrl(&kanyo, &owner, true);
         Behind();
         TFuyo fuyo(&kanyo, &owner);
         fuyo.SetMemId(owner.Id());
         fuyo.SetName(u"家族");
         ctrl.Write(&fuyo);
         return fuyo.Id().AsInteger();
       },
       &TKanyo::FuyoMaxId},
      {"JYUTAKU", u"insert into JYUTAKU (JYUTAKUID, MEMID) values (2, 1)",
       [&](const std::function<void()>& Behind) {
         TJyutakuDBCtrl ctrl(&kanyo, true);
         Behind();
         TJyutaku entry(&kanyo);
         entry.SetMemId(Int(1));
         ctrl.Write(&entry);
         return entry.JyutakuId().AsInteger();
       },
       &TKanyo::JyutakuMaxId},
  };
  for (const Case& c : cases) {
    // Stays 0 when the append throws, so the case fails at the id check as well and the loop still
    // goes on to the next table.
    Integer id = 0;
    try {
      id = c.append([&] { fixtures::ExecSql(db.Path(), c.behind); });
    } catch (const std::exception& error) {
      ADD_FAILURE() << c.name << ": " << error.what();
    }
    // Id 1 comes from the fixture and id 2 from Behind, so the append must take 3; a mark kept
    // from the controller's creation would give 2. The client's mark has to move up to the same 3.
    EXPECT_EQ(id, 3) << c.name;
    EXPECT_EQ((kanyo.*c.mark)().AsInteger(), 3) << c.name;
  }
}

}  // namespace

// The table of a storage folder's states at the head of environment/aaCDM.h, row by row: each
// state made on disk, then the next check-out and the check-in after it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "environment/aaCDM.h"
#include "tests/environment/CDMClient.h"
#include "tests/environment/CDMContents.h"
#include "tests/environment/EnvironmentTest.h"

namespace {

namespace fs = std::filesystem;
using environment_test::Contents;
using environment_test::LinuxOf;
using environment_test::NewClient;
using environment_test::TContents;
using environment_test::TModalAnswers;
using environment_test::Utf8;

// The two sets differ in the text of data.txt and in new.txt, so a Trn that mixes stored data with
// left work equals neither.
const TContents Stored = {{"data.txt", "stored"}};
const TContents Work = {{"data.txt", "work"}, {"new.txt", "new"}};

// StoreClient sets Folder, and the other helpers build their paths on it, so it has to run before
// them.
class aaCDMStateTest : public environment_test::EnvironmentTest {
 protected:
  // A client whose Org holds Stored, at rest (S9).
  void StoreClient() {
    auto data = NewClient(u"D:");
    Folder = data->KakunouDir();
    ASSERT_EQ(data->CheckOut(), 0);
    Put(data->DataDir() + u"\\data.txt", "stored");
    ASSERT_EQ(data->CheckIn(), 0);
  }
  // A check-out whose holder ended without a check-in, its Trn holding Work (S7).
  void LeaveWork() {
    // The holder goes out of scope without CheckIn, which leaves Trn with its files and its marker
    // for the next check-out to find.
    TaaCDMData holder(Folder);
    ASSERT_EQ(holder.CheckOut(), 0);
    Put(holder.DataDir() + u"\\data.txt", "work");
    Put(holder.DataDir() + u"\\new.txt", "new");
  }
  // The argument is appended to Folder as text: an empty one gives the folder itself, one with a
  // leading backslash a path inside it.
  fs::path Linux(const String& below) const { return LinuxOf(Folder + below); }
  void Mark(const String& folder) const { Put(Folder + folder + u"\\ssAbort.ini", "[CheckOut]\r\n"); }

  String Folder;
};

TEST_F(aaCDMStateTest, EveryStateOfTheTable) {
  struct TRow {
    const char* State;
    std::function<void()> Make;
    // The check-out's answer to the recovery question, when it asks one.
    std::optional<TssMDialogBtnKind> Answer;
    // The check-out's result, or the code it is refused with.
    Integer Result;
    // When this is set, the row ends at the refusal, and Result and Checked are not looked at.
    std::optional<Integer> Refused;
    // Trn after the check-out.
    TContents Checked;
  };
  // Result 0 goes with Trn filled from Org, 1 with the work in Trn being kept. A row without an
  // Answer also demands that no question is shown.
  const TRow rows[] = {
      {"S0 the folder set aside, a copy beside it",
       [this] {
         // The whole client now exists only under the name ending in .old, while the copy beside
         // it has just a control file. Getting Stored back proves that the check-out restored the
         // former.
         fs::rename(Linux(u""), LinuxOf(Folder + u".old"));
         Put(Folder + u".000\\CLDTCTRL", "[CONTROL]\r\n");
       },
       std::nullopt, 0, std::nullopt, Stored},
      {"S1 aside folders",
       [this] {
         for (const char16_t* aside : {u"\\Trn.000", u"\\Org.000", u"\\Kept.000", u"\\WrkIn.000", u"\\WrkOut.003",
                                       u".001", u".old", u".old.000"}) {
           Put(Folder + aside + u"\\left.txt", "left");
         }
       },
       std::nullopt, 0, std::nullopt, Stored},
      {"S2 no Org, Trn marked",
       [this] {
         // The work has to be left first: its own check-out needs Org and would be refused once
         // Org is gone.
         LeaveWork();
         fs::remove_all(Linux(u"\\Org"));
       },
       std::nullopt, 1, std::nullopt, Work},
      {"S3 no Org, Trn not marked", [this] { fs::remove_all(Linux(u"\\Org")); }, std::nullopt, 0,
       cdmCheckOutNoOrg, {}},
      {"S4 Org marked, Trn marked",
       [this] {
         // Org is marked after the work is left, since a marked Org with an unmarked Trn refuses
         // the check-out, as in S5.
         LeaveWork();
         Mark(u"\\Org");
       },
       std::nullopt, 1, std::nullopt, Work},
      {"S5 Org marked, Trn not marked", [this] { Mark(u"\\Org"); }, std::nullopt, 0, cdmOrgUnfinished,
       {}},
      {"S6 Trn marked, Org without files",
       [this] {
         LeaveWork();
         // Empties Org but keeps the folder itself, which is the difference from S2.
         for (const auto& entry : fs::directory_iterator(Linux(u"\\Org"))) fs::remove_all(entry.path());
       },
       std::nullopt, 1, std::nullopt, Work},
      {"S7 Trn marked, answered はい", [this] { LeaveWork(); }, dbkYes, 1, std::nullopt, Work},
      {"S7 Trn marked, answered いいえ", [this] { LeaveWork(); }, dbkNo, 0, std::nullopt, Stored},
      {"S8 Trn not marked", [this] { Put(Folder + u"\\Trn\\stray.txt", "stray"); }, std::nullopt, 0,
       std::nullopt, Stored},
      {"S9 at rest", [] {}, std::nullopt, 0, std::nullopt, Stored},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.State);
    // Clears the folders beside the client too, such as those ending in .old, so that no row
    // inherits the state of the one before.
    fs::remove_all(DriveD / "ZEL");
    StoreClient();
    row.Make();
    // Read after Make, because the state itself may have changed or removed Org, and the refusal
    // is measured against that.
    const TContents orgBefore = Contents(Folder + u"\\Org");

    TaaCDMData next(Folder);
    // Few tries and short waits keep a refused check-out from holding up the test.
    next.SetRetryCount(3);
    next.SetWaitingTime(10);
    // The answer list stays empty for a row without a question; the count of shown dialogs is
    // compared below.
    TModalAnswers answers(row.Answer ? std::vector<TModalAnswers::TAnswer>{TModalAnswers::Press(*row.Answer)}
                                     : std::vector<TModalAnswers::TAnswer>{});
    if (row.Refused) {
      try {
        next.CheckOut();
        ADD_FAILURE() << "checked out";
      } catch (const ECDMError& e) {
        EXPECT_EQ(e.ErrorCode, *row.Refused) << Utf8(e.Message());
      }
      EXPECT_EQ(Contents(Folder + u"\\Org"), orgBefore) << "the refusal changed Org";
      continue;
    }
    ASSERT_EQ(next.CheckOut(), row.Result);
    EXPECT_EQ(answers.Shown.size(), row.Answer ? 1u : 0u) << "the recovery question";
    // Checked never names ssAbort.ini although the next check finds it in Trn, so Contents has to
    // leave the marker out.
    EXPECT_EQ(Contents(next.DataDir()), row.Checked);
    EXPECT_TRUE(fs::exists(Linux(u"\\Trn\\ssAbort.ini"))) << "Trn marked";
    // These names lie inside the client's folder, those of the next loop beside it. Both are
    // checked in each row that is not refused, not only in the rows that made them.
    for (const char* aside : {"Trn.000", "Org.000", "Kept.000", "WrkIn.000", "WrkOut.003"}) {
      EXPECT_FALSE(fs::exists(LinuxOf(Folder) / aside)) << aside;
    }
    for (const char16_t* beside : {u".000", u".001", u".old", u".old.000"}) {
      EXPECT_FALSE(fs::exists(LinuxOf(Folder + beside))) << Utf8(beside);
    }

    ASSERT_EQ(next.CheckIn(), 0);
    EXPECT_FALSE(fs::exists(Linux(u"\\Org\\ssAbort.ini"))) << "Org's marker";
    EXPECT_FALSE(fs::exists(Linux(u"\\Trn"))) << "Trn after the check-in";
    EXPECT_FALSE(fs::exists(Linux(u"\\Kept"))) << "Kept after the check-in";
    // A fresh object unpacks what was just stored. Its result 0, with no question prepared, shows
    // that the check-in left no marker behind, and for the rows with kept work it shows that the
    // work reached Org.
    TaaCDMData after(Folder);
    ASSERT_EQ(after.CheckOut(), 0);
    EXPECT_EQ(Contents(after.DataDir()), row.Checked) << "what the check-in stored";
    // Ends the session without a check-in; the folder it leaves is removed at the start of the
    // next row.
    after.UnLock();
  }
}

}  // namespace

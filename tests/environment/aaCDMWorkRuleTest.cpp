// The working folder under every operation of the client data manager: a session's work was
// left in Trn by a crash, and each operation then fails at each of its file operations in turn
// (or succeeds); the host unlocks. The next check-out must find the work in Trn with its marker,
// or stored whole in Org (or, after the user discarded it, the stored data whole); never
// neither. The members of Org that no check-out can write must come back into Org with the next
// check-in, whatever happened to the members kept aside.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "environment/aaCDM.h"
#include "platform/libs/LhaArchive.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"
#include "tests/environment/CDMClient.h"
#include "tests/environment/CDMContents.h"
#include "tests/environment/EnvironmentTest.h"

namespace {

namespace fs = std::filesystem;
using environment_test::Contents;
using environment_test::CopyTree;
using environment_test::EnvironmentTest;
using environment_test::LinuxOf;
using environment_test::NewClient;
using environment_test::TContents;
using environment_test::TextMember;
using environment_test::TModalAnswers;
using environment_test::Utf8;

bool HoldsMember(const String& archive, const std::string& name) {
  const auto members = ReadLhaMembers(archive).value_or(std::vector<TLhaMember>{});
  return std::any_of(members.begin(), members.end(), [&](const TLhaMember& m) { return m.Name == name; });
}

// The objects of one operation; the first is the client whose work is judged.
using TObjects = std::vector<std::unique_ptr<TaaCDMData>>;

struct TOperation {
  const char* Name;
  // Before the faults: the state the operation starts from.
  std::function<void(TObjects&)> Prepare;
  std::function<void(TObjects&)> Run;
  // The answer to the recovery question; いいえ gives the work up for the stored data.
  TssMDialogBtnKind Answer = dbkYes;
  // Where the client's data go when the operation moves them.
  String MovedTo;
};

// Every dialog that comes up: the button of that kind where the dialog has one, else closed
// (a failing drive probe asks whether to retry).
TModalAnswers::TAnswer Answer(TssMDialogBtnKind kind) {
  return [kind](TCustomForm& form) {
    auto* dialog = dynamic_cast<TfmMDialog*>(&form);
    if (dialog != nullptr && dialog->Button(kind) != nullptr) return dialog->Button(kind)->Click();
    form.SetModalResult(mrAbort);
  };
}
std::vector<TModalAnswers::TAnswer> Answers(TssMDialogBtnKind kind) { return std::vector(4, Answer(kind)); }

class aaCDMWorkRuleTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    Snapshot = Suite.Prefix().MakeFolder("snapshot");
    auto data = NewClient(u"D:");
    Folder = data->KakunouDir();
    // Beside a.txt, members that no check-out can write: a refused name, and twins that an open
    // takes for the first of their names.
    ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\ZELDT.lzh",
                                {TextMember("a.txt", "stored a"), TextMember("??.txt", "refused"),
                                 TextMember("same.txt", "plain"), TextMember("same.txt.", "dot twin"),
                                 TextMember("blank.txt", "plain blank"), TextMember("blank.txt ", "blank twin")}));
    ASSERT_TRUE(ForceDirectories(Folder + u"\\Org\\Sub"));
    ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\Sub\\ZELDT.lzh", {TextMember("s.txt", "stored s")}));
    Put(Folder + u"\\Org\\_Normal\\plain.dat", "plain stored");
    ASSERT_EQ(data->CheckOut(), 0);
    Stored = Contents(data->DataDir());
    Put(data->DataDir() + u"\\a.txt", "work a");
    Put(data->DataDir() + u"\\Sub\\new.txt", "work new");
    ASSERT_TRUE(DeleteFile(data->DataDir() + u"\\Sub\\s.txt"));
    Put(data->DataDir() + u"\\_Normal\\plain.dat", "plain work");
    Work = Contents(data->DataDir());
    // The session ends without a check-in: the lock goes, Trn and its marker stay.
    data.reset();
    auto other = std::make_unique<TaaCDMData>();
    other->SetAllCodes(String(), u"12345", u"679", u"00", u"MDR4000W", String());
    ASSERT_TRUE(other->Append(u"D:", 0));
    OtherFolder = other->KakunouDir();
    CopyTree(LinuxOf(u"D:\\ZEL"), Snapshot);
  }

  void Restore() { CopyTree(Snapshot, LinuxOf(u"D:\\ZEL")); }

  std::unique_ptr<TaaCDMData> Client(const String& folder) {
    auto data = std::make_unique<TaaCDMData>(folder);
    data->SetRetryCount(2);
    data->SetWaitingTime(5);
    return data;
  }

  std::vector<TOperation> Operations() {
    const auto checkOut = [](TObjects& objects) { objects[0]->CheckOut(); };
    return {
        {"CheckOut はい", nullptr, checkOut, dbkYes, String()},
        {"CheckOut いいえ", nullptr, checkOut, dbkNo, String()},
        {"CheckIn", checkOut, [](TObjects& objects) { objects[0]->CheckIn(); }, dbkYes, String()},
        // A named pipe made in the work from Linux: the check-in refuses it and keeps the work.
        {"CheckIn with a named pipe",
         [checkOut](TObjects& objects) {
           checkOut(objects);
           ASSERT_EQ(::mkfifo((LinuxOf(objects[0]->DataDir()) / "pipe").c_str(), 0644), 0);
         },
         [](TObjects& objects) { objects[0]->CheckIn(); }, dbkYes, String()},
        {"UnLock", checkOut, [](TObjects& objects) { objects[0]->UnLock(); }, dbkYes, String()},
        {"AssignData", nullptr,
         [this](TObjects& objects) {
           objects.push_back(Client(OtherFolder));
           objects[1]->AssignData(objects[0].get());
         },
         dbkYes, String()},
        {"Delete", nullptr, [](TObjects& objects) { objects[0]->Delete(); }, dbkYes, String()},
        {"Rename", nullptr, [](TObjects& objects) { objects[0]->Rename(String(), u"680", String(), String()); },
         dbkYes, TaaCDMData(u"D:", u"12345", u"680", u"00", u"MDR4000W", u"0001").KakunouDir()},
    };
  }

  // The operation from the crashed state (its preparation answered はい), with the nth file
  // operation failing (none for 0); then the host's UnLock. Gives "success" or the code, and
  // the folder the client's object names afterwards.
  std::string RunOnce(const TOperation& operation, int n, String& judged) {
    Restore();
    TObjects objects;
    objects.push_back(Client(Folder));
    if (operation.Prepare) {
      TModalAnswers answers(Answers(dbkYes));
      operation.Prepare(objects);
    }
    std::string outcome = "success";
    {
      TModalAnswers answers(Answers(operation.Answer));
      TFaultScope faults;
      if (n > 0) FileSystemFaults::Instance().FailNth(n, ERROR_DISK_FULL);
      FileSystemFaults::Instance().ResetCounts();
      try {
        operation.Run(objects);
      } catch (const ECDMError& e) {
        outcome = std::to_string(e.ErrorCode);
      }
      if (n == 0) Counted = FileSystemFaults::Instance().Count();
    }
    judged = objects[0]->KakunouDir();
    // A move that failed after the data had left gives them at their new place.
    if (!DirectoryExists(judged) && !operation.MovedTo.empty()) judged = operation.MovedTo;
    for (const auto& object : objects) {
      try {
        object->UnLock();
      } catch (const ECDMError&) {
      }
    }
    return outcome;
  }

  // The next check-out, answered はい if asked: the work, or the stored data when the user gave
  // the work up; then the check-in stores the member kept aside again. Gives what was found.
  std::string Judge(const TOperation& operation, const std::string& outcome, const String& judged) {
    // A delete that succeeded removed the client as asked (what a failing removal left of it
    // does not count).
    if (operation.Name == std::string("Delete") && outcome == "success") return "deleted";
    if (!DirectoryExists(judged)) {
      ADD_FAILURE() << "the client's folder is gone";
      return "gone";
    }
    TModalAnswers answers(Answers(dbkYes));
    auto next = Client(judged);
    try {
      next->CheckOut();
    } catch (const ECDMError& e) {
      ADD_FAILURE() << "the next check-out failed: " << Utf8(e.Message());
      return "failed";
    }
    const TContents got = Contents(next->DataDir());
    const bool work = got == Work;
    const bool stored = operation.Answer == dbkNo && got == Stored;
    EXPECT_TRUE(work || stored) << "neither the work nor the stored data: " << got.size() << " files";
    // The user removes what the check-in refuses.
    for (const auto& entry : fs::recursive_directory_iterator(LinuxOf(next->DataDir()))) {
      if (entry.is_fifo()) fs::remove(entry.path());
    }
    try {
      EXPECT_EQ(next->CheckIn(), 0);
    } catch (const ECDMError& e) {
      ADD_FAILURE() << "the check-in failed: " << Utf8(e.Message());
    }
    for (const char* kept : {"??.txt", "same.txt.", "blank.txt "}) {
      EXPECT_TRUE(HoldsMember(judged + u"\\Org\\ZELDT.lzh", kept)) << "a member kept aside was lost: " << kept;
    }
    if (!work) return "stored data";
    return answers.Shown.empty() ? "work, not asked" : "work, asked";
  }

  // CDM_SWEEP_OPERATIONS (names joined by ",") runs only those operations, so that a full sweep
  // can be shared among processes; by default every one.
  static bool Chosen(const TOperation& operation) {
    const char* chosen = std::getenv("CDM_SWEEP_OPERATIONS");
    if (chosen == nullptr) return true;
    return ("," + std::string(chosen) + ",").find("," + std::string(operation.Name) + ",") != std::string::npos;
  }

  // CDM_FULL_SWEEP=1 fails every file operation of each operation in turn (minutes); by default
  // the middle one.
  static std::vector<int> FailingPoints(int total) {
    if (total == 0) return {};
    if (std::getenv("CDM_FULL_SWEEP") == nullptr) return {(total + 1) / 2};
    std::vector<int> points;
    for (int n = 1; n <= total; ++n) points.push_back(n);
    return points;
  }

  fs::path Snapshot;
  String Folder;
  String OtherFolder;
  TContents Stored;
  TContents Work;
  int Counted = 0;
};

TEST_F(aaCDMWorkRuleTest, TheWorkIsInTrnOrStoredWholeAfterAnyOperationFailingAnywhere) {
  ASSERT_NE(Stored, Work);
  for (const TOperation& operation : Operations()) {
    if (!Chosen(operation)) continue;
    SCOPED_TRACE(operation.Name);
    String judged;
    std::map<std::string, int> tally;
    const std::string clean = RunOnce(operation, 0, judged);
    ++tally[clean + " → " + Judge(operation, clean, judged)];
    const int total = Counted;
    const std::vector<int> points = FailingPoints(total);
    for (const int n : points) {
      SCOPED_TRACE("failing file operation " + std::to_string(n) + " of " + std::to_string(total));
      const std::string outcome = RunOnce(operation, n, judged);
      ++tally[outcome + " → " + Judge(operation, outcome, judged)];
      if (HasFatalFailure()) return;
    }
    std::cout << "[ SWEEP    ] " << operation.Name << ": " << points.size() << " of " << total << " file operations failed:";
    for (const auto& [outcome, times] : tally) std::cout << " [" << outcome << "] x" << times;
    std::cout << std::endl;
  }
}

}  // namespace

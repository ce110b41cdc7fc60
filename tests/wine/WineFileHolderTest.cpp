// A Windows program of the prefix that holds the client database as a Windows engine's open
// does (Wine's server has the file open for it, and keeps its share modes to itself): the
// layer never writes beside it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/win/FileHolders.h"
#include "tests/wine/WinePrefix.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void ExecuteCommitted(Firebird::IAttachment* attachment, const std::string& sql) {
  TFbTransaction transaction = StartTransaction(attachment, TTransactionKind::tkWrite);
  TFbStatement(attachment, transaction.get(), sql).Execute(attachment, transaction.get(), {}, nullptr, false);
  Commit(transaction);
}

Int64 ValueOf(Firebird::IAttachment* attachment) {
  TFbTransaction transaction = StartTransaction(attachment, TTransactionKind::tkRead);
  TFbStatement select(attachment, transaction.get(), "select V from T");
  const Int64 value = ValueAsLargeInt(select.Fetch(attachment, transaction.get(), {}, false).at(0).at(0));
  Commit(transaction);
  return value;
}

bool HasHolders(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 && !FileHolders({info.st_dev, info.st_ino}).empty();
}

// The Windows program holding the file, from the moment it says so until it is ended and
// Wine's server let the file go.
class THoldingProgram {
 public:
  THoldingProgram(const TWinePrefix& prefix, const fs::path& file, const char* windowsFile) : FFile(file) {
    const fs::path mark = prefix.DriveC() / "hold" / "held";
    fs::remove(mark);
    FPid = prefix.Start({"wine", HOLD_FILE_PROGRAM, windowsFile, "C:\\hold\\held"});
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         FPid && !fs::exists(mark) && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(50ms);
    }
    FHeld = fs::exists(mark);
  }
  ~THoldingProgram() {
    if (!FPid) return;
    ::kill(*FPid, SIGKILL);
    ::waitpid(*FPid, nullptr, 0);
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         HasHolders(FFile) && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(50ms);
    }
  }
  THoldingProgram(const THoldingProgram&) = delete;
  THoldingProgram& operator=(const THoldingProgram&) = delete;

  bool Held() const { return FHeld; }

 private:
  fs::path FFile;
  std::optional<pid_t> FPid;
  bool FHeld = false;
};

bool RefusedAsInUse(const std::function<void()>& action) {
  try {
    action();
  } catch (const EFDDBEngineException& e) {
    return e.HasCode(isc_already_opened);
  }
  return false;
}

// While the Windows program holds the file, the attach is refused as the file in use; when it
// comes while the layer has the file (Wine grants it the file, since it sees none of the
// layer's share modes), the next commit is refused so, and nothing of it is written.
TEST(WineFileHolderTest, AWindowsProgramThatHoldsTheDatabaseKeepsTheLayerFromWritingIt) {
  TWinePrefix prefix;
  fs::create_directories(prefix.DriveC() / "hold");
  const fs::path file = prefix.DriveC() / "hold" / "client.fdb";
  const char* windowsFile = "C:\\hold\\client.fdb";
  {
    TFbAttachment made = CreateDatabase(file, 4096, "SYSDBA", false);
    ExecuteCommitted(made.get(), "create table T (V integer)");
    ExecuteCommitted(made.get(), "insert into T values (0)");
    Detach(made);
  }
  {
    const THoldingProgram holder(prefix, file, windowsFile);
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(RefusedAsInUse([&] {
      TFbAttachment attachment = AttachDatabase(file, "SYSDBA", "");
      Detach(attachment);
    }));
  }
  TFbAttachment mine = AttachDatabase(file, "SYSDBA", "");
  ExecuteCommitted(mine.get(), "update T set V = 1");
  {
    const THoldingProgram holder(prefix, file, windowsFile);
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(RefusedAsInUse([&] { ExecuteCommitted(mine.get(), "update T set V = 2"); }));
  }
  EXPECT_EQ(ValueOf(mine.get()), 1) << "the refused commit wrote nothing";
  Detach(mine);
}

}  // namespace

#pragma once
// The embedded Firebird engine under the layer: its configuration of our own, the master
// interface, engine errors turned into EFDDBEngineException, and owning handles of the
// engine's objects.
//
// The engine runs inside the program (provider Engine12, no server). Its root (FIREBIRD) is the
// user's own folder of EngineFolders, which links the system's plugins, character sets and
// messages and holds a firebird.conf with ServerMode SuperClassic, so that several programs
// of the user can hold one database open at once; their locks meet in the user's own lock
// folder (FIREBIRD_LOCK, PrivateLockFolder), cleared of what killed programs left before the
// engine first starts. Both variables are set before the master interface is fetched, and so
// is a UTF-8 character type (CharacterType.h), in which the engine takes the names of files.
// Every attachment holds the database file's guard (DatabaseFileGuard.h) from before its
// attach to after its detach, and runs none of the database's own triggers of the attach, the
// detach or transactions.

#include <firebird/Interface.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/Types.h"

// The root folder given to the engine, prepared by the first call.
std::filesystem::path EmbeddedRootFolder();
// The user's lock folder given to the engine, made and cleared by the first call.
std::filesystem::path EngineLockFolder();
// The engine's master interface; the first call prepares the root folder.
Firebird::IMaster* FirebirdMaster();
// The system's Firebird client library, the only engine library the layer uses.
std::filesystem::path FirebirdClientLibrary();
// ShutdownEngine's work (Connection.h): detaches what is still attached and shuts the engine
// down in the calling thread; nothing when the engine was never used, and the process' end
// when an attach given up on still runs.
void ShutdownEmbeddedEngine();

// One status object for a run of engine calls; a failed call throws Firebird::FbException.
class TFbStatus {
 public:
  TFbStatus();
  ~TFbStatus();
  TFbStatus(const TFbStatus&) = delete;
  TFbStatus& operator=(const TFbStatus&) = delete;

  Firebird::ThrowStatusWrapper* Get() { return &FWrapper; }

 private:
  Firebird::ThrowStatusWrapper FWrapper;
};

// Seconds a change waits for a row that another transaction holds before it fails (10); a
// test sets fewer.
void SetLockTimeoutSeconds(int seconds);

// How long an attach or a create waits for another engine of the user's to finish its start
// before it is refused as in use (5 s); a test that holds the start sets less, so that the
// user's other programs, which wait the whole time, outlast its hold.
void SetEngineStartWait(std::chrono::milliseconds wait);

// For a test: work that each attach runs first with the database file, in the attach's own
// thread; one that does not return stands for an engine whose attach does not. None by default.
void SetAttachPrelude(std::function<void(const std::filesystem::path&)> prelude);

// Raises EFDDBEngineException with the engine's message and codes; a row that another
// transaction holds raises it with the kind ekRecordLocked, in plain words.
[[noreturn]] void RaiseEngineError(const Firebird::IStatus* status);

// Runs work(status) and turns an engine error into EFDDBEngineException.
template <class Work>
decltype(auto) CallEngine(Work&& work) {
  TFbStatus status;
  try {
    return work(status.Get());
  } catch (const Firebird::FbException& e) {
    RaiseEngineError(e.getStatus());
  }
}

// Owning handles. Closing one without an explicit step detaches, rolls back, frees or
// closes, and ignores errors: destructors never throw.
struct TAttachmentCloser {
  void operator()(Firebird::IAttachment* attachment) const noexcept;
};
struct TTransactionCloser {
  void operator()(Firebird::ITransaction* transaction) const noexcept;
};
struct TStatementCloser {
  void operator()(Firebird::IStatement* statement) const noexcept;
};
struct TResultSetCloser {
  void operator()(Firebird::IResultSet* resultSet) const noexcept;
};
struct TBlobCloser {
  void operator()(Firebird::IBlob* blob) const noexcept;
};
struct TMetadataReleaser {
  void operator()(Firebird::IMessageMetadata* metadata) const noexcept;
};

using TFbAttachment = std::unique_ptr<Firebird::IAttachment, TAttachmentCloser>;
using TFbTransaction = std::unique_ptr<Firebird::ITransaction, TTransactionCloser>;
using TFbStatementHandle = std::unique_ptr<Firebird::IStatement, TStatementCloser>;
using TFbResultSet = std::unique_ptr<Firebird::IResultSet, TResultSetCloser>;
using TFbBlob = std::unique_ptr<Firebird::IBlob, TBlobCloser>;
using TFbMetadata = std::unique_ptr<Firebird::IMessageMetadata, TMetadataReleaser>;

// Attaches to an existing database file as user, in character set UTF8 and dialect 3, without
// the database's triggers of the attach, the detach and transactions, bounded by the engine
// call limit (EngineCallLimit.h): one that has not returned in time fails with isc_cancelled. A
// lock folder that is unsafe raises EFDEngineFolderError, here and at CreateDatabase; a file
// that a program of another user or another lock table, any process outside the system, or an
// open of the layer keeps, the guard's error (isc_already_opened).
// With forcedWrites, the attach sets the database header's forced writes, which every later
// attach of the file takes up, and this one's writes follow them.
TFbAttachment AttachDatabase(const std::filesystem::path& file, const std::string& user,
                             const std::string& password, std::optional<bool> forcedWrites = std::nullopt);
// Whether the attachment's database writes each page through to the disk (its header's forced
// writes as they were at the attach, or as it set them).
bool ForcedWritesOf(Firebird::IAttachment* attachment);
// Creates a database file: page size, default character set UTF8, dialect 3; forced writes
// flush every commit to the disk.
TFbAttachment CreateDatabase(const std::filesystem::path& file, unsigned pageSize, const std::string& user,
                             bool forcedWrites);
// Detaches, raising the engine's error; the handle is gone afterwards either way.
void Detach(TFbAttachment& attachment);

// Read committed (record versions), waiting a while for a row that another transaction
// holds: tkRead read-only, tkWrite for changes. tkSnapshot is read-only and sees the database
// as it was when it started, to its end; the record versions it has seen, and their blobs,
// stay while it lasts.
enum class TTransactionKind { tkRead, tkWrite, tkSnapshot };
TFbTransaction StartTransaction(Firebird::IAttachment* attachment, TTransactionKind kind);
// End the transaction, raising the engine's error; the handle is gone afterwards either way.
// A commit first raises the guard's error, and rolls back, while a process outside the
// system's programs on this lock table holds a guarded file (DatabaseFileGuard.h).
void Commit(TFbTransaction& transaction);
void Rollback(TFbTransaction& transaction);

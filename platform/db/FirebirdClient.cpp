/*
 * Brings up the embedded engine once per process and hands out owned attachments and transactions
 * over its raw interfaces. The first call of FirebirdMaster prepares the root and lock folders,
 * points the environment at them and then fetches the master interface, which the status objects,
 * parameter blocks and the dispatcher depend on. Calls whose errors matter go through CallEngine,
 * so that RaiseEngineError builds the exception, while the closers use a bare TFbStatus and drop
 * the error. An attach takes the file guard, waits for a free engine start, sets the program's
 * signal handlers aside and then runs under a time limit. The guard is given back after the
 * detach.
 */
#include "platform/db/FirebirdClient.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseFileGuard.h"
#include "platform/db/EngineCallLimit.h"
#include "platform/db/EngineFolders.h"
#include "platform/rtl/CharacterType.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/FileOperations.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

// Tried after the folder beside the loaded client library, see SystemRoot.
constexpr const char* kFallbackSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
// Relative to a root; a folder without this module is not taken as the system's root.
constexpr const char* kEngineModule = "plugins/libEngine12.so";
// The entries of the system's root that the engine needs: plugins, character sets, messages.
constexpr const char* kLinkedEntries[] = {"plugins", "intl", "firebird.msg", "plugins.conf"};
// Seconds a statement waits for a row that another transaction holds before it fails.
int gLockTimeoutSeconds = 10;

// The engine's codes of a row that another transaction holds or has changed.
constexpr ISC_STATUS kRowLockedCodes[] = {isc_lock_conflict, isc_update_conflict, isc_deadlock,
                                          isc_lock_timeout};

// RaiseEngineError puts the engine's own text after it, so the detail of the conflict is kept.
constexpr const char16_t* kRowLockedMessage =
    u"The row is being changed by another program. Try again when that program has finished "
    u"with it.";

// ReplaceFile compares this text byte for byte with the file, so a change here rewrites the file
// when a program next prepares the root.
constexpr const char* kConfiguration =
    "# Written by the data-access layer. The engine runs inside each program; SuperClassic\n"
    "# lets several programs hold one database open at once.\n"
    "ServerMode = SuperClassic\n"
    "Providers = Engine12\n"
    "UdfAccess = None\n";

// For failures that come before there is an engine status to report.
[[noreturn]] void SetupError(const std::string& text) { throw EFDException(Utf8ToString(text)); }

// The folder beside the client library comes first, so that plugins and client belong to one
// installation. A client in /usr/lib/x86_64-linux-gnu gives
// /usr/lib/x86_64-linux-gnu/firebird/3.0, the same folder as the fallback.
std::filesystem::path SystemRoot() {
  const std::filesystem::path besideClient = FirebirdClientLibrary().parent_path() / "firebird" / "3.0";
  if (std::filesystem::exists(besideClient / kEngineModule)) return besideClient;
  if (std::filesystem::exists(std::filesystem::path(kFallbackSystemRoot) / kEngineModule)) return kFallbackSystemRoot;
  SetupError("The embedded Firebird engine (libEngine12.so) is not installed");
}

// Replaces path atomically, so that a program starting at the same time never sees a half
// made entry.
void ReplaceSymlink(const std::filesystem::path& link, const std::filesystem::path& target) {
  // The calls with an error code do not throw: a missing or unreadable link just counts as
  // different and is made anew.
  std::error_code error;
  if (std::filesystem::is_symlink(link, error) && std::filesystem::read_symlink(link, error) == target) return;
  // The process id keeps two programs from working on one temporary name. A leftover of that name
  // is removed first, because create_symlink fails on a name that exists.
  const std::filesystem::path temporary = link.string() + ".new" + std::to_string(getpid());
  std::filesystem::remove(temporary, error);
  std::filesystem::create_symlink(target, temporary);
  // A rename puts the new link in the place of the old one in one step; removing the old link
  // first would leave a moment without any.
  std::filesystem::rename(temporary, link);
}

// A file that cannot be opened reads as empty, which ReplaceFile then sees as different from its
// text.
std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Left alone when it already holds the text, since other processes of the machine read it.
void ReplaceFile(const std::filesystem::path& file, const std::string& content) {
  if (std::filesystem::exists(file) && ReadWholeFile(file) == content) return;
  if (ReplaceLinuxFileContents(file, content) != ERROR_SUCCESS) SetupError("Cannot write " + file.string());
}

// SystemRoot runs first, so that a missing engine is reported before a link is made. Errors of the
// links leave as EFDException with the path named by the filesystem error, like the other setup
// errors.
std::filesystem::path PrepareRootFolder() {
  const std::filesystem::path system = SystemRoot();
  const std::filesystem::path root = PrivateRootFolder();
  try {
    for (const char* entry : kLinkedEntries) ReplaceSymlink(root / entry, system / entry);
    ReplaceFile(root / "firebird.conf", kConfiguration);
  } catch (const std::filesystem::filesystem_error& e) {
    SetupError(std::string("Cannot prepare the engine's folder: ") + e.what());
  }
  return root;
}

// Kept as a bare count in an atomic, so that one thread may set it while another attaches.
std::atomic<std::chrono::milliseconds::rep> gEngineStartWaitMs{5000};

// Waits for another engine of the user's to finish its start, and refuses the attach or create
// when it does not in time.
void AwaitEngineStart() {
  if (EngineStartComesFree(EngineLockFolder(), std::chrono::milliseconds(gEngineStartWaitMs.load()))) return;
  throw EFDDBEngineException(u"Another program of this user holds the database engine's start and does not let it go",
                             isc_already_opened, -902, {isc_already_opened});
}

// Guards gAttachPrelude, since a std::function must not be copied while another thread assigns it.
std::mutex gAttachPreludeLock;
std::function<void(const fs::path&)> gAttachPrelude;

// Returns a copy, so that the prelude runs without the lock and one that never returns does not
// block SetAttachPrelude.
std::function<void(const fs::path&)> AttachPrelude() {
  const std::lock_guard lock(gAttachPreludeLock);
  return gAttachPrelude;
}

// Whether the master interface was fetched, so that there is an engine to shut down.
std::atomic<bool> gEngineUsed{false};
constexpr unsigned kShutdownWaitMs = 5000;

// Around an attachment: the engine's client installs its own handlers of these signals there.
// They stay blocked in this thread meanwhile, and a signal that came is taken by the program's
// own handler once it is back.
class TProgramSignalHandlers {
 public:
  // Saves the handlers before the engine can replace them, and the thread's earlier mask along
  // with the block.
  TProgramSignalHandlers() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      sigaction(kSignals[i], nullptr, &FHandlers[i]);
      sigaddset(&blocked, kSignals[i]);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &FMask);
  }
  // The handlers go back before the mask: unblocking first would deliver a waiting signal to the
  // engine's handler. The saved mask is restored as a whole, so that a signal the caller had
  // blocked before stays blocked.
  ~TProgramSignalHandlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &FHandlers[i], nullptr);
    pthread_sigmask(SIG_SETMASK, &FMask, nullptr);
  }
  TProgramSignalHandlers(const TProgramSignalHandlers&) = delete;
  TProgramSignalHandlers& operator=(const TProgramSignalHandlers&) = delete;

 private:
  // FHandlers[i] belongs to kSignals[i], so another signal needs both sizes raised together.
  static constexpr std::array<int, 2> kSignals = {SIGINT, SIGTERM};
  std::array<struct sigaction, 2> FHandlers{};
  sigset_t FMask{};
};

// A builder is not reference counted; it ends by dispose, unlike the provider below.
struct TXpbDisposer {
  void operator()(Firebird::IXpbBuilder* builder) const noexcept { builder->dispose(); }
};
using TXpb = std::unique_ptr<Firebird::IXpbBuilder, TXpbDisposer>;

TXpb NewXpb(Firebird::ThrowStatusWrapper* status, unsigned kind) {
  return TXpb(FirebirdMaster()->getUtilInterface()->getXpbBuilder(status, kind, nullptr, 0));
}

// Copies the block out, because the buffer belongs to the builder and goes with it when the
// caller's lambda ends.
std::vector<unsigned char> XpbBytes(Firebird::ThrowStatusWrapper* status, const TXpb& xpb) {
  const unsigned char* data = xpb->getBuffer(status);
  return std::vector<unsigned char>(data, data + xpb->getBufferLength(status));
}

struct TProviderReleaser {
  void operator()(Firebird::IProvider* provider) const noexcept { provider->release(); }
};

// Holds one reference to the provider. Used as a temporary, as in Dispatcher()->attachDatabase, it
// lasts until that call is over.
std::unique_ptr<Firebird::IProvider, TProviderReleaser> Dispatcher() {
  return std::unique_ptr<Firebird::IProvider, TProviderReleaser>(FirebirdMaster()->getDispatcher());
}

// A message longer than the buffer is cut at 4096 bytes; the minimum keeps the copy inside the
// buffer whatever length is reported.
std::string FormatStatus(const Firebird::IStatus* status) {
  std::vector<char> buffer(4096);
  Firebird::IUtil* util = FirebirdMaster()->getUtilInterface();
  const unsigned length = util->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()),
                                             const_cast<Firebird::IStatus*>(status));
  return std::string(buffer.data(), std::min<std::size_t>(length, buffer.size()));
}

std::vector<unsigned char> BuildTpb(TTransactionKind kind) {
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    const TXpb tpb = NewXpb(status, Firebird::IXpbBuilder::TPB);
    // A snapshot only reads, so it is set not to wait and takes no lock timeout, which has a
    // meaning only beside isc_tpb_wait.
    if (kind == TTransactionKind::tkSnapshot) {
      tpb->insertTag(status, isc_tpb_read);
      tpb->insertTag(status, isc_tpb_concurrency);
      tpb->insertTag(status, isc_tpb_nowait);
      return XpbBytes(status, tpb);
    }
    tpb->insertTag(status, kind == TTransactionKind::tkRead ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(status, isc_tpb_read_committed);
    // With record versions, a reader gets the last committed version of a row being changed
    // instead of waiting for the change to end.
    tpb->insertTag(status, isc_tpb_rec_version);
    tpb->insertTag(status, isc_tpb_wait);
    tpb->insertInt(status, isc_tpb_lock_timeout, gLockTimeoutSeconds);
    return XpbBytes(status, tpb);
  });
}

// A kind's parameters, built once a thread for each lock timeout rather than for every
// transaction.
const std::vector<unsigned char>& TpbOf(TTransactionKind kind) {
  struct TBuilt {
    int LockTimeout = 0;
    std::vector<unsigned char> Bytes;
  };
  // One cache per thread needs no lock, and a returned reference stays good in its thread until
  // the same kind is rebuilt. The array has a place for each enumerator of TTransactionKind; at()
  // throws if a further kind is added without enlarging it.
  thread_local std::array<TBuilt, 3> built;
  TBuilt& entry = built.at(static_cast<std::size_t>(kind));
  // Empty bytes mark an entry never built, since its timeout of 0 could equal a timeout that was
  // set. After SetLockTimeoutSeconds(2), an entry built for 10 no longer matches and is rebuilt at
  // its next use.
  if (entry.Bytes.empty() || entry.LockTimeout != gLockTimeoutSeconds) {
    // The timeout is noted after the bytes, so that a failed build does not mark old bytes as
    // current.
    entry.Bytes = BuildTpb(kind);
    entry.LockTimeout = gLockTimeoutSeconds;
  }
  return entry.Bytes;
}

// Shared by attach and create. The connection's character set must stay UTF8, because texts are
// converted with Utf8ToString and StringToUtf8 on the way in and out.
void InsertLogin(Firebird::ThrowStatusWrapper* status, const TXpb& dpb, const std::string& user,
                 const std::string& password) {
  dpb->insertString(status, isc_dpb_user_name, user.c_str());
  if (!password.empty()) dpb->insertString(status, isc_dpb_password, password.c_str());
  dpb->insertString(status, isc_dpb_lc_ctype, "UTF8");
  dpb->insertInt(status, isc_dpb_sql_dialect, 3);
}

std::vector<unsigned char> AttachDpb(const std::string& user, const std::string& password,
                                     std::optional<bool> forcedWrites) {
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    const TXpb dpb = NewXpb(status, Firebird::IXpbBuilder::DPB);
    InsertLogin(status, dpb, user, password);
    // A database from elsewhere runs no code of its own at the attach or around transactions.
    dpb->insertInt(status, isc_dpb_no_db_triggers, 1);
    // Three cases: no value leaves the setting in the database header as it is, while true and
    // false both write it.
    if (forcedWrites) dpb->insertInt(status, isc_dpb_force_write, *forcedWrites ? 1 : 0);
    return XpbBytes(status, dpb);
  });
}

std::vector<unsigned char> CreateDpb(const std::string& user, unsigned pageSize,
                                     bool forcedWrites) {
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    const TXpb dpb = NewXpb(status, Firebird::IXpbBuilder::DPB);
    InsertLogin(status, dpb, user, std::string());
    dpb->insertInt(status, isc_dpb_page_size, static_cast<int>(pageSize));
    // The default for the columns of the new database; the isc_dpb_lc_ctype of InsertLogin
    // concerns this connection's texts.
    dpb->insertString(status, isc_dpb_set_db_charset, "UTF8");
    dpb->insertInt(status, isc_dpb_force_write, forcedWrites ? 1 : 0);
    return XpbBytes(status, dpb);
  });
}

}  // namespace

// The static is prepared once even when several threads arrive together. If the preparation
// throws, the next call tries it again.
std::filesystem::path EmbeddedRootFolder() {
  static const std::filesystem::path root = PrepareRootFolder();
  return root;
}

// Stale files are removed before the folder is first given out, so the clearing does not run again
// once this process's engine works in it.
std::filesystem::path EngineLockFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path made = PrivateLockFolder();
    RemoveStaleLockFiles(made);
    return made;
  }();
  return folder;
}

// The order matters: folders and environment must be complete before fb_get_master_interface,
// because the engine takes its configuration from them. The 1 given to setenv replaces values that
// the program inherited.
Firebird::IMaster* FirebirdMaster() {
  static Firebird::IMaster* const master = [] {
    const std::filesystem::path root = EmbeddedRootFolder();
    setenv("FIREBIRD", root.c_str(), 1);
    setenv("FIREBIRD_LOCK", EngineLockFolder().c_str(), 1);
    // The engine takes file names in the character type of the process.
    UseUtf8CharacterType();
    // A setup step that throws above leaves this false, so that ShutdownEmbeddedEngine does not
    // call into an engine that was never reached.
    gEngineUsed = true;
    return Firebird::fb_get_master_interface();
  }();
  return master;
}

// Asks the dynamic loader which module holds fb_get_master_interface, which gives the library
// really in use rather than one found by search.
std::filesystem::path FirebirdClientLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Firebird::fb_get_master_interface), &info) == 0 ||
      info.dli_fname == nullptr) {
    SetupError("The Firebird client library cannot be found");
  }
  // Links are resolved so that SystemRoot looks beside the real file; if that fails, the name the
  // loader knows is used.
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path(info.dli_fname) : file;
}

void ShutdownEmbeddedEngine() {
  if (!gEngineUsed) return;
  // The engine waits for an attach in progress at its shutdown and at the process' end, for
  // ever when the attach never returns.
  if (AttachLeftRunning()) {
    // _exit skips the exit handlers and static destructors, where the wait would happen. It also
    // skips the flush of the C streams, which is therefore done here.
    std::fflush(nullptr);
    _exit(EXIT_FAILURE);
  }
  fb_shutdown(kShutdownWaitMs, fb_shutrsn_app_stopped);
}

TFbStatus::TFbStatus() : FWrapper(FirebirdMaster()->getStatus()) {}

// The wrapper does not dispose of its status in its own destructor.
TFbStatus::~TFbStatus() { FWrapper.dispose(); }

// Takes effect at the next StartTransaction, where TpbOf notices the change; running transactions
// keep the timeout they began with.
void SetLockTimeoutSeconds(int seconds) { gLockTimeoutSeconds = seconds; }

void SetEngineStartWait(std::chrono::milliseconds wait) { gEngineStartWaitMs = wait.count(); }

void SetAttachPrelude(std::function<void(const fs::path&)> prelude) {
  const std::lock_guard lock(gAttachPreludeLock);
  gAttachPrelude = std::move(prelude);
}

// The status vector is a run of pairs, a kind and its value, ended by isc_arg_end. The pairs
// (isc_arg_gds, isc_deadlock), (isc_arg_gds, isc_update_conflict) give isc_deadlock as the code
// and both in the list.
void RaiseEngineError(const Firebird::IStatus* status) {
  const intptr_t* errors = const_cast<Firebird::IStatus*>(status)->getErrors();
  const Integer code = errors[0] == isc_arg_gds ? static_cast<Integer>(errors[1]) : 0;
  const Integer sqlCode = static_cast<Integer>(isc_sqlcode(errors));
  const String text = Utf8ToString(FormatStatus(status));
  std::vector<Integer> codes;
  for (const intptr_t* at = errors; *at != isc_arg_end; at += 2) {
    if (at[0] == isc_arg_gds) codes.push_back(static_cast<Integer>(at[1]));
  }
  // Looks through the whole list, since the conflict can stand behind a more general first code.
  const bool locked = std::any_of(codes.begin(), codes.end(), [](Integer c) {
    return std::find(std::begin(kRowLockedCodes), std::end(kRowLockedCodes), c) !=
           std::end(kRowLockedCodes);
  });
  if (locked) {
    throw EFDDBEngineException(String(kRowLockedMessage) + u"\n\n" + text, code, sqlCode,
                               std::move(codes), TFDCommandExceptionKind::ekRecordLocked);
  }
  throw EFDDBEngineException(text, code, sqlCode, std::move(codes));
}

// A successful detach also gives up the interface, so release is called only after a failure. The
// file guard goes last in both cases.
void TAttachmentCloser::operator()(Firebird::IAttachment* attachment) const noexcept {
  TFbStatus status;
  try {
    attachment->detach(status.Get());
  } catch (const Firebird::FbException&) {
    attachment->release();
  }
  ReleaseDatabaseFileGuard(attachment);
}

// Undoes work that was not committed, as when an exception leaves the scope; Commit relies on this
// after a failure.
void TTransactionCloser::operator()(Firebird::ITransaction* transaction) const noexcept {
  TFbStatus status;
  try {
    transaction->rollback(status.Get());
  } catch (const Firebird::FbException&) {
    transaction->release();
  }
}

void TStatementCloser::operator()(Firebird::IStatement* statement) const noexcept {
  TFbStatus status;
  try {
    statement->free(status.Get());
  } catch (const Firebird::FbException&) {
    statement->release();
  }
}

void TResultSetCloser::operator()(Firebird::IResultSet* resultSet) const noexcept {
  TFbStatus status;
  try {
    resultSet->close(status.Get());
  } catch (const Firebird::FbException&) {
    resultSet->release();
  }
}

// Cancel drops a blob that was only partly written. Code that finished its blob closes it and lets
// go of the handle before this runs.
void TBlobCloser::operator()(Firebird::IBlob* blob) const noexcept {
  TFbStatus status;
  try {
    blob->cancel(status.Get());
  } catch (const Firebird::FbException&) {
    blob->release();
  }
}

void TMetadataReleaser::operator()(Firebird::IMessageMetadata* metadata) const noexcept {
  metadata->release();
}

TFbAttachment AttachDatabase(const std::filesystem::path& file, const std::string& user,
                             const std::string& password, std::optional<bool> forcedWrites) {
  const std::vector<unsigned char> dpb = AttachDpb(user, password, forcedWrites);
  std::unique_ptr<TDatabaseFileGuard> guard = TDatabaseFileGuard::Take(file, EngineLockFolder());
  AwaitEngineStart();
  // Blocked here, the signals stay blocked in the attach's thread, which starts from here.
  const TProgramSignalHandlers kept;
  // An attach left to go on alone keeps the guard as long as the engine may have the file.
  const auto held = std::make_shared<std::unique_ptr<TDatabaseFileGuard>>(std::move(guard));
  const std::function<void(const fs::path&)> prelude = AttachPrelude();
  // The closure owns what it needs, because it may outlive this call when the limit passes. The
  // file guard is shared rather than moved in, which keeps the closure copyable.
  return AttachWithinLimit([file, dpb, held, prelude] {
    if (prelude) prelude(file);
    TFbAttachment attachment = CallEngine([&](Firebird::ThrowStatusWrapper* status) {
      return TFbAttachment(Dispatcher()->attachDatabase(
          status, file.c_str(), static_cast<unsigned>(dpb.size()), dpb.data()));
    });
    // If the attach throws, this is not reached and the guard goes with the closure. Done before
    // the return, so that an attachment dropped later finds its guard to release.
    KeepDatabaseFileGuard(attachment.get(), std::move(*held));
    return attachment;
  });
}

// Runs in the calling thread, without the limit and the prelude of AttachDatabase. If the guard
// cannot be taken at the end, the handle's closer detaches on the way out.
TFbAttachment CreateDatabase(const std::filesystem::path& file, unsigned pageSize, const std::string& user,
                             bool forcedWrites) {
  const std::vector<unsigned char> dpb = CreateDpb(user, pageSize, forcedWrites);
  AwaitEngineStart();
  const TProgramSignalHandlers kept;
  TFbAttachment attachment = CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    return TFbAttachment(Dispatcher()->createDatabase(
        status, file.c_str(), static_cast<unsigned>(dpb.size()), dpb.data()));
  });
  // Guarded from its making on: nobody else knew the new file before.
  KeepDatabaseFileGuard(attachment.get(), TDatabaseFileGuard::Take(file, EngineLockFolder()));
  return attachment;
}

// The answer holds the item, a length of two bytes with the low one first, then the value: after
// the item, 1, 0, 1 means length 1 and forced writes on. An answer that starts with another item
// reads as false.
bool ForcedWritesOf(Firebird::IAttachment* attachment) {
  const unsigned char items[] = {isc_info_forced_writes, isc_info_end};
  unsigned char answer[16] = {};
  CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    attachment->getInfo(status, sizeof items, items, sizeof answer, answer);
  });
  if (answer[0] != isc_info_forced_writes) return false;
  const unsigned length = answer[1] | (answer[2] << 8);
  return length > 0 && answer[3] != 0;
}

// The handle is emptied first, so that its closer cannot detach a second time, and the scope exit
// gives the guard back whether or not the detach fails. An empty handle does nothing.
void Detach(TFbAttachment& attachment) {
  Firebird::IAttachment* raw = attachment.release();
  if (raw == nullptr) return;
  auto released = ScopeExit([raw] { ReleaseDatabaseFileGuard(raw); });
  try {
    CallEngine([&](Firebird::ThrowStatusWrapper* status) { raw->detach(status); });
  } catch (...) {
    raw->release();
    throw;
  }
}

TFbTransaction StartTransaction(Firebird::IAttachment* attachment, TTransactionKind kind) {
  const std::vector<unsigned char>& tpb = TpbOf(kind);
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    return TFbTransaction(
        attachment->startTransaction(status, static_cast<unsigned>(tpb.size()), tpb.data()));
  });
}

// The handle must hold a transaction. It keeps it until the commit has succeeded, so that a
// refusal by the holder check or the engine ends in reset, which rolls back.
void Commit(TFbTransaction& transaction) {
  Firebird::ITransaction* raw = transaction.get();
  try {
    // Nothing is committed while a program outside this system's lock table holds a file.
    CheckDatabaseFileHolders();
    CallEngine([&](Firebird::ThrowStatusWrapper* status) { raw->commit(status); });
  } catch (...) {
    transaction.reset();
    throw;
  }
  // The commit has already given up the interface; the handle must forget it without a rollback.
  static_cast<void>(transaction.release());
}

// Unlike Commit, lets go of the handle at once, since the closer would only try the same rollback
// again.
void Rollback(TFbTransaction& transaction) {
  Firebird::ITransaction* raw = transaction.release();
  if (raw == nullptr) return;
  try {
    CallEngine([&](Firebird::ThrowStatusWrapper* status) { raw->rollback(status); });
  } catch (...) {
    raw->release();
    throw;
  }
}

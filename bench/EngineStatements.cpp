/*
 * Wraps the engine's object interface in an attachment and prepared statements that work on raw
 * message buffers. The attachment builds its parameter blocks once and reuses the two transaction
 * blocks for each transaction it starts. A statement is prepared against it, lays out one input
 * and one output message, and then runs in whatever transaction the caller passes. Statements
 * borrow the attachment's handle and its one status object, so they must be destroyed before it.
 */
#include "bench/EngineStatements.h"

#include <algorithm>
#include <cstring>

#include "platform/db/FirebirdClient.h"

namespace {

// Seconds a write waits for a row that another transaction holds, as the layer waits.
constexpr int LockTimeoutSeconds = 10;

Firebird::IMaster* Master() { return Firebird::fb_get_master_interface(); }

// Runs build on a fresh parameter-block builder and returns the finished bytes. The buffer belongs
// to the builder, so it is copied before dispose.
template <class Build>
std::vector<unsigned char> Xpb(Firebird::ThrowStatusWrapper& status, unsigned kind, Build&& build) {
  Firebird::IXpbBuilder* xpb = Master()->getUtilInterface()->getXpbBuilder(&status, kind, nullptr, 0);
  build(xpb);
  const unsigned char* data = xpb->getBuffer(&status);
  std::vector<unsigned char> bytes(data, data + xpb->getBufferLength(&status));
  xpb->dispose();
  return bytes;
}

// Looks at the type alone; a scaled NUMERIC held in one of these types counts as whole too.
bool IsWholeNumber(unsigned type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

// Copies bytes because the buffer is untyped storage. The caller guarantees that offset plus the
// value's size lies inside it.
template <class Value>
void Store(std::vector<unsigned char>& buffer, unsigned offset, const Value& value) {
  std::memcpy(buffer.data() + offset, &value, sizeof value);
}

}  // namespace

TEngineAttachment::TEngineAttachment(const std::string& databaseFile, std::optional<bool> forcedWrites)
    : FStatus(Master()->getStatus()) {
  const std::vector<unsigned char> dpb = Xpb(FStatus, Firebird::IXpbBuilder::DPB, [&](Firebird::IXpbBuilder* x) {
    x->insertString(&FStatus, isc_dpb_user_name, "SYSDBA");
    x->insertString(&FStatus, isc_dpb_lc_ctype, "UTF8");
    x->insertInt(&FStatus, isc_dpb_sql_dialect, 3);
    // Without a value the tag is left out and the file keeps its present setting.
    if (forcedWrites) x->insertInt(&FStatus, isc_dpb_force_write, *forcedWrites ? 1 : 0);
  });
  FSnapshotTpb = Xpb(FStatus, Firebird::IXpbBuilder::TPB, [&](Firebird::IXpbBuilder* x) {
    x->insertTag(&FStatus, isc_tpb_read);
    x->insertTag(&FStatus, isc_tpb_concurrency);
    x->insertTag(&FStatus, isc_tpb_wait);
  });
  FWriteTpb = Xpb(FStatus, Firebird::IXpbBuilder::TPB, [&](Firebird::IXpbBuilder* x) {
    x->insertTag(&FStatus, isc_tpb_write);
    x->insertTag(&FStatus, isc_tpb_read_committed);
    // Reads take the latest committed version of a row instead of waiting for a pending one.
    x->insertTag(&FStatus, isc_tpb_rec_version);
    x->insertTag(&FStatus, isc_tpb_wait);
    x->insertInt(&FStatus, isc_tpb_lock_timeout, LockTimeoutSeconds);
  });
  Firebird::IProvider* provider = Master()->getDispatcher();
  try {
    FAttachment = provider->attachDatabase(&FStatus, databaseFile.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
  } catch (...) {
    // A throwing constructor never reaches the destructor, so the provider and the status are let
    // go here.
    provider->release();
    FStatus.dispose();
    throw;
  }
  provider->release();
}

TEngineAttachment::~TEngineAttachment() {
  try {
    FAttachment->detach(&FStatus);
  } catch (const Firebird::FbException&) {
    // A successful detach releases the interface itself; after a failed one the reference is still
    // held. The exception stops here because a destructor must not throw.
    FAttachment->release();
  }
  FStatus.dispose();
}

bool TEngineAttachment::ForcedWrites() { return ForcedWritesOf(FAttachment); }

Firebird::ITransaction* TEngineAttachment::StartSnapshot() { return Start(FSnapshotTpb); }

Firebird::ITransaction* TEngineAttachment::StartWrite() { return Start(FWriteTpb); }

Firebird::ITransaction* TEngineAttachment::Start(const std::vector<unsigned char>& tpb) {
  return FAttachment->startTransaction(&FStatus, static_cast<unsigned>(tpb.size()), tpb.data());
}

void TEngineAttachment::Commit(Firebird::ITransaction* transaction) { transaction->commit(&FStatus); }

TEngineStatement::TEngineStatement(TEngineAttachment& attachment, const std::string& text,
                                   const std::vector<TEngineValue>& values)
    : FAttachment(attachment) {
  Firebird::ThrowStatusWrapper& status = attachment.Status();
  // Preparing needs a transaction, but the statement outlives it, so this one ends at once and
  // each run brings its own.
  Firebird::ITransaction* transaction = attachment.StartSnapshot();
  // Length 0 makes the engine read the text up to its terminating zero; the 3 is the SQL dialect.
  FStatement = attachment.Handle()->prepare(&status, transaction, 0, text.c_str(), 3,
                                            Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  attachment.Commit(transaction);

  // The values, not the declared parameter types, decide the message layout; the engine converts
  // from it when the statement runs.
  Firebird::IMessageMetadata* declared = FStatement->getInputMetadata(&status);
  Firebird::IMetadataBuilder* input = declared->getBuilder(&status);
  for (unsigned i = 0; i < values.size(); ++i) {
    if (const auto* textValue = std::get_if<std::string>(&values[i])) {
      input->setType(&status, i, SQL_VARYING);
      // The larger length wins: 5 bytes for a declared 20 reserve 20, while 30 bytes reserve 30,
      // so the copy below always fits its slot.
      input->setLength(&status, i, std::max(static_cast<unsigned>(textValue->size()), declared->getLength(&status, i)));
    } else {
      input->setType(&status, i, SQL_INT64);
      input->setLength(&status, i, sizeof(std::int64_t));
      // With a declared scale of -2 kept, a value of 500 would mean 5.00.
      input->setScale(&status, i, 0);
    }
  }
  FInput = input->getMetadata(&status);
  input->release();
  declared->release();
  FInputBuffer.assign(FInput->getMessageLength(&status), 0);
  for (unsigned i = 0; i < values.size(); ++i) {
    // A null indicator of 0 marks the parameter as present. Set never touches it, so it holds for
    // later values too.
    Store(FInputBuffer, FInput->getNullOffset(&status, i), std::int16_t{0});
    if (const auto* textValue = std::get_if<std::string>(&values[i])) {
      const unsigned offset = FInput->getOffset(&status, i);
      // A varying slot is a two-byte length followed by the bytes, with no terminator.
      Store(FInputBuffer, offset, static_cast<std::uint16_t>(textValue->size()));
      std::memcpy(FInputBuffer.data() + offset + sizeof(std::uint16_t), textValue->data(), textValue->size());
    } else {
      Set(i, std::get<std::int64_t>(values[i]));
    }
  }

  Firebird::IMessageMetadata* columns = FStatement->getOutputMetadata(&status);
  // Widening the single column to 64 bits at scale 0 lets FirstColumn copy eight bytes whatever
  // integer type the query yields. In the other branch FOutput takes over the reference to
  // columns.
  if (columns->getCount(&status) == 1 && IsWholeNumber(columns->getType(&status, 0))) {
    Firebird::IMetadataBuilder* output = columns->getBuilder(&status);
    output->setType(&status, 0, SQL_INT64);
    output->setLength(&status, 0, sizeof(std::int64_t));
    output->setScale(&status, 0, 0);
    FOutput = output->getMetadata(&status);
    output->release();
    columns->release();
  } else {
    FOutput = columns;
  }
  FOutputBuffer.assign(FOutput->getMessageLength(&status), 0);
}

TEngineStatement::~TEngineStatement() {
  Firebird::ThrowStatusWrapper& status = FAttachment.Status();
  FOutput->release();
  FInput->release();
  try {
    FStatement->free(&status);
  } catch (const Firebird::FbException&) {
    // As with detach, free releases the statement only when it succeeds.
    FStatement->release();
  }
}

// For whole-number parameters only: in a text slot the eight bytes would overwrite the length and
// the start of the text. The new value applies from the next run.
void TEngineStatement::Set(unsigned index, std::int64_t value) {
  Store(FInputBuffer, FInput->getOffset(&FAttachment.Status(), index), value);
}

// The row stays in FOutputBuffer after the cursor closes, until the next fetch overwrites it.
// After false there is no row for FirstColumn to read.
bool TEngineStatement::FetchFirst(Firebird::ITransaction* transaction) {
  Firebird::ThrowStatusWrapper& status = FAttachment.Status();
  Firebird::IResultSet* cursor = FStatement->openCursor(&status, transaction, FInput, FInputBuffer.data(), FOutput, 0);
  const bool found = cursor->fetchNext(&status, FOutputBuffer.data()) == Firebird::IStatus::RESULT_OK;
  cursor->close(&status);
  return found;
}

// Meaningful only where the constructor widened a single whole-number column; other layouts keep
// their own types at this offset.
std::int64_t TEngineStatement::FirstColumn() {
  std::int64_t value = 0;
  std::memcpy(&value, FOutputBuffer.data() + FOutput->getOffset(&FAttachment.Status(), 0), sizeof value);
  return value;
}

// Every row passes through the same buffer, so each value is taken out before the next fetch.
std::vector<std::int64_t> TEngineStatement::FirstColumnOfEachRow(Firebird::ITransaction* transaction) {
  Firebird::ThrowStatusWrapper& status = FAttachment.Status();
  Firebird::IResultSet* cursor = FStatement->openCursor(&status, transaction, FInput, FInputBuffer.data(), FOutput, 0);
  std::vector<std::int64_t> values;
  while (cursor->fetchNext(&status, FOutputBuffer.data()) == Firebird::IStatus::RESULT_OK) values.push_back(FirstColumn());
  cursor->close(&status);
  return values;
}

void TEngineStatement::Execute(Firebird::ITransaction* transaction) {
  // A statement without output columns has an empty buffer and passes a null pointer.
  FStatement->execute(&FAttachment.Status(), transaction, FInput, FInputBuffer.data(), FOutput,
                      FOutputBuffer.empty() ? nullptr : FOutputBuffer.data());
}

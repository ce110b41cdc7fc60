/*
 * Prepares one SQL text with the engine and runs it, either directly or through a cursor. Execute
 * and OpenCursor turn the parameter values into a message and go through Retrying, which prepares
 * the text again when the engine finds the statement obsolete. Fetch is built from OpenCursor,
 * FetchNext, ReadRow and CloseCursor. A new prepare replaces the handle, the columns and the
 * lengths, so nothing taken from them may be carried across one.
 */
#include "platform/db/FirebirdStatement.h"

#include <atomic>

#include "platform/db/DatabaseError.h"
#include "platform/db/EngineCallLimit.h"

namespace {

constexpr unsigned kDialect = 3;
std::size_t gPrepareCount = 0;

// The schema changed under a prepared statement.
bool IsObsolete(const EFDDBEngineException& e) {
  return e.HasCode(isc_obsolete_metadata) || e.HasCode(isc_bad_req_handle) ||
         e.HasCode(isc_req_sync);
}

}  // namespace

std::size_t FbPrepareCount() { return gPrepareCount; }

TFbStatement::TFbStatement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                           std::string sql)
    : FSql(std::move(sql)) {
  Prepare(attachment, transaction);
}

// Also runs a second time out of Retrying, over what the earlier prepare left. The serial moves on
// before the engine is called, so even a failed prepare ends what callers derived under the old
// number.
void TFbStatement::Prepare(Firebird::IAttachment* attachment,
                           Firebird::ITransaction* transaction) {
  static std::atomic<std::uint64_t> serials{0};
  FSerial = ++serials;
  CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    TFbStatementHandle handle(attachment->prepare(status, transaction, 0, FSql.c_str(), kDialect,
                                                  Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    FInput.reset(handle->getInputMetadata(status));
    // The kept layout was made from the previous input metadata, whose offsets need not fit the
    // new one.
    FInputLayout = TInputLayout();
    FOutput.reset(handle->getOutputMetadata(status));
    FOutputLength = FOutput->getMessageLength(status);
    FParameterCount = FInput->getCount(status);
    FHasCursor = (handle->getFlags(status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
    FIsDdl = handle->getType(status) == isc_info_sql_stmt_ddl;
    // Handed over last, so a failure in the calls above leaves the earlier handle in place.
    FHandle = std::move(handle);
  });
  FColumns = DescribeMessage(FOutput.get());
  ++gPrepareCount;
}

// Work runs at most twice: an error of the second run, or one unrelated to obsolescence, goes to
// the caller. Prepare may change the members in between, so work has to build its message and
// buffers inside itself.
template <class Work>
decltype(auto) TFbStatement::Retrying(Firebird::IAttachment* attachment,
                                      Firebird::ITransaction* transaction, Work&& work) {
  try {
    return work();
  } catch (const EFDDBEngineException& e) {
    if (!IsObsolete(e)) throw;
  }
  Prepare(attachment, transaction);
  return work();
}

Int64 TFbStatement::Execute(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                            std::span<const TFieldValue> parameters, TRowValues* returned,
                            bool trimFixedText) {
  if (FHasCursor) {
    // A select run for its effect only: its rows are not wanted.
    Fetch(attachment, transaction, parameters, false);
    return 0;
  }
  return Retrying(attachment, transaction, [&] {
    TInputMessage input = BuildInputMessage(FInput.get(), parameters, attachment, transaction, FInputLayout);
    std::vector<unsigned char> output(FOutputLength);
    const bool returns = !FColumns.empty();
    const TEngineCallBound bound(attachment);
    const Int64 changed = CallEngine([&](Firebird::ThrowStatusWrapper* status) {
      FHandle->execute(status, transaction, input.Metadata, input.Buffer.data(),
                       returns ? FOutput.get() : nullptr, returns ? output.data() : nullptr);
      return static_cast<Int64>(FHandle->getAffectedRecords(status));
    });
    if (returned != nullptr && returns) {
      *returned = ReadRow(output.data(), attachment, transaction, trimFixedText);
    }
    return changed;
  });
}

// The retry covers the opening alone; FetchNext calls the engine directly, so an error there goes
// to the caller.
TFbResultSet TFbStatement::OpenCursor(Firebird::IAttachment* attachment,
                                      Firebird::ITransaction* transaction,
                                      std::span<const TFieldValue> parameters,
                                      Firebird::IMessageMetadata* output) {
  return Retrying(attachment, transaction, [&] {
    TInputMessage input = BuildInputMessage(FInput.get(), parameters, attachment, transaction, FInputLayout);
    const TEngineCallBound bound(attachment);
    return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
      return TFbResultSet(FHandle->openCursor(status, transaction, input.Metadata,
                                              input.Buffer.data(),
                                              output != nullptr ? output : FOutput.get(), 0));
    });
  });
}

std::vector<TRowValues> TFbStatement::Fetch(Firebird::IAttachment* attachment,
                                            Firebird::ITransaction* transaction,
                                            std::span<const TFieldValue> parameters,
                                            bool trimFixedText) {
  TFbResultSet cursor = OpenCursor(attachment, transaction, parameters);
  std::vector<TRowValues> rows;
  // Sized after the cursor is open, because opening may have prepared the statement again and
  // changed the row length.
  std::vector<unsigned char> buffer(FOutputLength);
  while (FetchNext(attachment, cursor.get(), buffer.data())) {
    rows.push_back(ReadRow(buffer.data(), attachment, transaction, trimFixedText));
  }
  CloseCursor(cursor);
  return rows;
}

TRowValues TFbStatement::ReadRow(const unsigned char* row, Firebird::IAttachment* attachment,
                                 Firebird::ITransaction* transaction, bool trimFixedText) const {
  TRowValues values;
  values.reserve(FColumns.size());
  for (const TColumnDesc& column : FColumns) {
    values.push_back(ReadColumn(column, row, attachment, transaction, trimFixedText));
  }
  return values;
}

bool FetchNext(Firebird::IAttachment* attachment, Firebird::IResultSet* cursor, unsigned char* buffer) {
  const TEngineCallBound bound(attachment);
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
           return cursor->fetchNext(status, buffer);
         }) == Firebird::IStatus::RESULT_OK;
}

// A successful close also releases the engine's object, so the raw pointer leaves the handle
// first, or it would be released twice. After a failed close the object still exists and is
// released here before the error goes on. An empty handle is left alone.
void CloseCursor(TFbResultSet& cursor) {
  Firebird::IResultSet* raw = cursor.release();
  if (raw == nullptr) return;
  try {
    CallEngine([&](Firebird::ThrowStatusWrapper* status) { raw->close(status); });
  } catch (...) {
    raw->release();
    throw;
  }
}

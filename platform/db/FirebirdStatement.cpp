#include "platform/db/FirebirdStatement.h"

namespace {

constexpr unsigned kDialect = 3;

}  // namespace

TFbStatement::TFbStatement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                           const std::string& sql) {
  CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    FHandle.reset(attachment->prepare(status, transaction, 0, sql.c_str(), kDialect,
                                      Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    FInput.reset(FHandle->getInputMetadata(status));
    FOutput.reset(FHandle->getOutputMetadata(status));
    FOutputLength = FOutput->getMessageLength(status);
    FParameterCount = FInput->getCount(status);
    FHasCursor = (FHandle->getFlags(status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
  });
  FColumns = DescribeMessage(FOutput.get());
}

Int64 TFbStatement::Execute(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                            std::span<const TFieldValue> parameters, TRowValues* returned,
                            bool trimFixedText) {
  if (FHasCursor) {
    // A select run for its effect only: its rows are not wanted.
    Fetch(attachment, transaction, parameters, false);
    return 0;
  }
  TInputMessage input = BuildInputMessage(FInput.get(), parameters, attachment, transaction);
  std::vector<unsigned char> output(FOutputLength);
  const bool returns = !FColumns.empty();
  const Int64 changed = CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    FHandle->execute(status, transaction, input.Metadata.get(), input.Buffer.data(),
                     returns ? FOutput.get() : nullptr, returns ? output.data() : nullptr);
    return static_cast<Int64>(FHandle->getAffectedRecords(status));
  });
  if (returned != nullptr && returns) {
    *returned = ReadRow(output.data(), attachment, transaction, trimFixedText);
  }
  return changed;
}

std::vector<TRowValues> TFbStatement::Fetch(Firebird::IAttachment* attachment,
                                            Firebird::ITransaction* transaction,
                                            std::span<const TFieldValue> parameters,
                                            bool trimFixedText) {
  TInputMessage input = BuildInputMessage(FInput.get(), parameters, attachment, transaction);
  std::vector<TRowValues> rows;
  std::vector<unsigned char> buffer(FOutputLength);
  TFbResultSet cursor(CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    return FHandle->openCursor(status, transaction, input.Metadata.get(), input.Buffer.data(),
                               FOutput.get(), 0);
  }));
  for (;;) {
    const int result = CallEngine([&](Firebird::ThrowStatusWrapper* status) {
      return cursor->fetchNext(status, buffer.data());
    });
    if (result != Firebird::IStatus::RESULT_OK) break;
    rows.push_back(ReadRow(buffer.data(), attachment, transaction, trimFixedText));
  }
  CallEngine([&](Firebird::ThrowStatusWrapper* status) { cursor->close(status); });
  static_cast<void>(cursor.release());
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

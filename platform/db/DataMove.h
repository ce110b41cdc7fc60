#pragma once
// The platform's data mover, for whole-table copies: every row of the source dataset is
// inserted into the destination table, columns matched by name (the mover's default
// mapping). The copy runs in one transaction of the destination's connection (its explicit
// one when it has one), so that a failure leaves the destination as it was; with poClearDest
// the destination's rows are deleted first in the same transaction.

#include <set>

#include "platform/db/DataSet.h"
#include "platform/db/Table.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

enum class TFDDataMoveOption { poClearDest };

class TFDDataMove : public TObject {
  CLASS_INFO(TFDDataMove, TObject)

 public:
  TFDDataSet* Source() const { return FSource; }
  void SetSource(TFDDataSet* source) { FSource = source; }
  TFDTable* Destination() const { return FDestination; }
  void SetDestination(TFDTable* destination) { FDestination = destination; }

  const std::set<TFDDataMoveOption>& Options() const { return FOptions; }
  void SetOptions(std::set<TFDDataMoveOption> options) { FOptions = std::move(options); }
  // Kept as set: a copy between two tables writes neither a text nor a log file.
  const String& TextFileName() const { return FTextFileName; }
  void SetTextFileName(const String& name) { FTextFileName = name; }
  const String& LogFileName() const { return FLogFileName; }
  void SetLogFileName(const String& name) { FLogFileName = name; }

  // Opens a closed source (and closes it again); an open destination is reopened afterwards,
  // so that it shows the copied rows.
  void Execute();
  // Rows read from the source and inserted by the last Execute.
  Integer ReadCount() const { return FReadCount; }
  Integer InsertCount() const { return FInsertCount; }

 private:
  void Move(TFDConnection& connection, const std::string& table,
            const std::vector<std::string>& columns, const std::vector<TField*>& sources);

  TFDDataSet* FSource = nullptr;
  TFDTable* FDestination = nullptr;
  std::set<TFDDataMoveOption> FOptions;
  String FTextFileName;
  String FLogFileName;
  Integer FReadCount = 0;
  Integer FInsertCount = 0;
};

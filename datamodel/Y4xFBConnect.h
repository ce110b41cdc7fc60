#pragma once
// The connection module: one connection to one database file, with the queries and tables
// that the record controllers and the database helpers run over it and a data mover for
// whole-table copies. Its connection gets its parameters only from DatabaseFullPath and opens
// on demand, when a query or table of the module first opens; each statement commits on its
// own. On every query and table of the module an empty text stays an empty text (fvSE2Null
// assigned, StrsEmpty2Null off).

#include <array>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/DataMove.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

class ZOZConnectDataModule : public TObject {
  CLASS_INFO(ZOZConnectDataModule, TObject)

 public:
  // The components with their design-time settings, and an empty database path.
  ZOZConnectDataModule();

  const String& DatabaseFullPath() const { return FDatabaseFullPath; }
  // A new path rebuilds the connection's parameters: exactly "DriverID=FB", "Database=" the
  // path, "User_Name=SYSDBA" and "CharacterSet=UTF8". The same path changes nothing.
  void SetDatabaseFullPath(const String& Value);

  // A new live query on the module's connection with the module's text options. The caller
  // owns it.
  std::unique_ptr<TFDQuery> CreateTmpQuery();
  // The names of the database's own tables (tables only, full names). The caller owns it.
  std::unique_ptr<TStringList> CreateTableList();

  // Every dataset of the module, and every temporary query made afterwards, runs on Owner's
  // connection instead of the module's own, and so inside Owner's transaction; the module's
  // own connection closes. Owner must outlive the module.
  void ShareConnectionOf(ZOZConnectDataModule& Owner);

  // The connection that the module's datasets run on.
  TFDConnection& ADCommonConnection() { return *FConnection; }
  TFDQuery& ADEdit() { return FADEdit; }
  TFDQuery& ADView() { return FADView; }
  TFDQuery& ADIsExist() { return FADIsExist; }
  TFDQuery& ADEditSub() { return FADEditSub; }
  TFDQuery& ADViewSub() { return FADViewSub; }
  TFDQuery& ADSum() { return FADSum; }
  TFDDataMove& FDDataMove1() { return FFDDataMove1; }
  TFDTable& FDTable1() { return FFDTable1; }
  TFDTable& FDTable2() { return FFDTable2; }

 private:
  void SetUpDataSet(TFDDataSet& dataSet);
  std::array<TFDDataSet*, 8> DataSets();

  String FDatabaseFullPath;
  // Declared first, so that it ends after the datasets that use it.
  TFDConnection FADCommonConnection;
  TFDConnection* FConnection = &FADCommonConnection;
  TFDQuery FADEdit;
  TFDQuery FADView;
  TFDQuery FADIsExist;
  TFDQuery FADEditSub;
  TFDQuery FADViewSub;
  TFDQuery FADSum;
  TFDDataMove FFDDataMove1;
  TFDTable FFDTable1;
  TFDTable FFDTable2;
};

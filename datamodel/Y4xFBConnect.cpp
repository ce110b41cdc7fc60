/*
 * Runs the module's datasets over a single connection pointer, which starts at the module's own
 * connection and can be switched to another module's. Temporary queries take the pointer as it is
 * when they are made, so one made before a switch keeps its former connection. The database path
 * goes into the own connection's parameters, wherever the pointer leads.
 */
#include "datamodel/Y4xFBConnect.h"

#include "datamodel/Y40DBDriver.h"

ZOZConnectDataModule::ZOZConnectDataModule() {
  // The driver module exists before any connection opens, as unit initialization makes it.
  FBDataDirver();
  for (TFDDataSet* dataSet : DataSets()) SetUpDataSet(*dataSet);
  FFDDataMove1.SetTextFileName(u"Data.txt");
  FFDDataMove1.SetLogFileName(u"Data.log");
}

std::array<TFDDataSet*, 8> ZOZConnectDataModule::DataSets() {
  return {&FADEdit, &FADView, &FADIsExist, &FADEditSub, &FADViewSub, &FADSum, &FFDTable1, &FFDTable2};
}

void ZOZConnectDataModule::SetUpDataSet(TFDDataSet& dataSet) {
  dataSet.SetConnection(FConnection);
  // Marks the setting as the dataset's own, so that it counts instead of the one inherited from
  // the connection.
  dataSet.FormatOptions().SetAssignedValues({TFDFormatValue::fvSE2Null});
  dataSet.FormatOptions().SetStrsEmpty2Null(false);
}

void ZOZConnectDataModule::SetDatabaseFullPath(const String& Value) {
  if (Value == FDatabaseFullPath) return;
  FDatabaseFullPath = Value;
  TStringList& params = FADCommonConnection.Params();
  params.Clear();
  params.Add(u"DriverID=FB");
  params.Add(u"Database=");
  params.Add(u"User_Name=SYSDBA");
  params.Add(u"CharacterSet=UTF8");
  params.SetValue(u"Database", Value);
}

void ZOZConnectDataModule::ShareConnectionOf(ZOZConnectDataModule& Owner) {
  // Going through Owner's accessor means that an Owner which itself shares yields the connection
  // it really runs on.
  FConnection = &Owner.ADCommonConnection();
  for (TFDDataSet* dataSet : DataSets()) dataSet->SetConnection(FConnection);
  // Nothing of the module runs on its own connection any more: its attachment goes.
  if (FConnection != &FADCommonConnection) FADCommonConnection.Close();
}

std::unique_ptr<TFDQuery> ZOZConnectDataModule::CreateTmpQuery() {
  auto query = std::make_unique<TFDQuery>();
  SetUpDataSet(*query);
  query->UpdateOptions().SetRequestLive(true);
  return query;
}

std::unique_ptr<TStringList> ZOZConnectDataModule::CreateTableList() {
  auto list = std::make_unique<TStringList>();
  FConnection->GetTableNames(u"", u"", u"", *list, {TFDPhysObjectScope::osMy}, {TFDPhysTableKind::tkTable},
                             true);
  return list;
}

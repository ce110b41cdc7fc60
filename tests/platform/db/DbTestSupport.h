#pragma once
// Shared pieces of the database tests: a fresh prefix per test with a new database on C:, and
// a connection pointed at it the way the system points its connections.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/Query.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/TestDatabase.h"

namespace fs = std::filesystem;

using fixtures::PointConnection;

inline std::unique_ptr<TFDQuery> NewQuery(TFDConnection& connection, const String& sql = u"") {
  auto query = std::make_unique<TFDQuery>();
  query->SetConnection(&connection);
  if (!sql.empty()) query->SQL().SetText(sql);
  return query;
}

// The first value of a one-row select.
inline TFieldValue SelectValue(TFDConnection& connection, const String& sql) {
  auto query = NewQuery(connection, sql);
  query->Open();
  return query->Fields(0).Value();
}

class TDatabaseTest : public ::testing::Test {
 protected:
  // The DDL of the test's own database.
  virtual String Schema() const { return u""; }

  void SetUp() override {
    FPath = MakeDatabase(u"test.fdb", Schema());
    PointConnection(FConnection, FPath);
  }

  // A new database file in C:\data with the script run on it; its Windows path.
  String MakeDatabase(const String& fileName, const String& script) {
    fs::create_directories(FPrefix.DriveC() / "data");
    const String path = u"C:\\data\\" + fileName;
    CreateDatabaseFile(path, 8192, false);
    TFDConnection connection;
    PointConnection(connection, path);
    ExecuteSqlScript(connection, script);
    return path;
  }

  std::unique_ptr<TFDQuery> Query(const String& sql = u"") { return NewQuery(FConnection, sql); }

  TTemporaryPrefix FPrefix;
  String FPath;
  TFDConnection FConnection;
};

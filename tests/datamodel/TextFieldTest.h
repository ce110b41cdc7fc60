#pragma once
// The fixture of the tests of readers that take a field: a test database on a connection module,
// and a field that holds a given text.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "datamodel/Y4xFBConnect.h"
#include "platform/db/Query.h"
#include "platform/rtl/Types.h"
#include "tests/fixtures/TestDatabase.h"

namespace datamodel_test {

class TTextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FModule.SetDatabaseFullPath(FDatabase.Path());
    FText = FModule.CreateTmpQuery();
    FText->SQL().SetText(u"select cast(:V as varchar(10)) as V from RDB$DATABASE");
  }

  // A field holding the text, or NULL; it holds it until the next call.
  const TField& Holding(std::optional<String> text) {
    FText->Close();
    if (text) FText->ParamByName(u"V").SetAsString(*text);
    else FText->ParamByName(u"V").Clear();
    FText->Open();
    return FText->Fields(0);
  }

  fixtures::TTestDatabase FDatabase;
  ZOZConnectDataModule FModule;

 private:
  std::unique_ptr<TFDQuery> FText;
};

}  // namespace datamodel_test

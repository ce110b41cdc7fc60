/*
 * Pins the starting values of a new TMyCommonObj and checks that the two global PDF printer
 * records are filled in and differ in driver name. The tests only read these values.
 */
#include "datamodel/Y40MyData.h"

#include <gtest/gtest.h>

#include "tests/fixtures/SuiteInstallation.h"

namespace {

class Y40MyDataTest : public ::testing::Test {
 protected:
  fixtures::TSuiteInstallation Suite;
};

TEST_F(Y40MyDataTest, ANewContextHasItsDefaults) {
  const TMyCommonObj context(false);
  EXPECT_TRUE(context.RQSFlag());
  EXPECT_FALSE(context.DtChkOut());
  EXPECT_FALSE(context.KaNendo());
  EXPECT_TRUE(context.Printer().empty());
  EXPECT_TRUE(context.DataPath().empty());
  EXPECT_EQ(context.GoukeiMakeDiv(), gmdInit);
  // Asserted, because the next lines go through this pointer.
  ASSERT_NE(context.FCIManager(), nullptr);
  EXPECT_TRUE(context.FCIManager()->CDMData()->FullLzhCheck());
  EXPECT_FALSE(context.FCIManager()->CDMData()->DoDelDirWhenNT());
}

TEST_F(Y40MyDataTest, BothPrinterRecordsNameADriverAndAPort) {
  for (const TPrinterNames* printer : {&PDFPrinter, &ZELPDFPrinter}) {
    EXPECT_FALSE(printer->DriverName.empty());
    EXPECT_FALSE(printer->PortName.empty());
  }
  // Only the driver names must differ; equal port names would pass.
  EXPECT_NE(PDFPrinter.DriverName, ZELPDFPrinter.DriverName);
}

}  // namespace

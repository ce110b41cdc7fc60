/*
 * Checks the run-time class name of TY40ClassBase and its descent from TObject.
 */
#include "foundation/Y40ClassBase.h"

#include <gtest/gtest.h>

TEST(Y40ClassBaseTest, IsTheRootOfTheDataClasses) {
  TY40ClassBase base;
  EXPECT_EQ(base.ClassName(), u"TY40ClassBase");
  EXPECT_TRUE(base.InheritsFrom(TObject::StaticClass()));
}

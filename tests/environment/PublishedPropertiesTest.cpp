// Every writable published property of the program's registered classes, the file control
// included, reads back what was written.

#include <gtest/gtest.h>

#include <vector>

#include "environment/ssFCtrl.h"
#include "tests/screen/PublishedReadback.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

using namespace published_test;

class PublishedPropertiesTest : public ScreenTest {};

TEST_F(PublishedPropertiesTest, EveryWritablePropertyReadsBack) {
  std::vector<TMaker> makers = ScreenMakers();
  makers.push_back(Component<TssFileControl>());
  ExpectEveryWritablePropertyReadsBack(makers);
}

}  // namespace

// Every writable published property of the program's registered classes, the grids included,
// reads back what was written.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "screen/grids/ssDBGrid.h"
#include "screen/grids/ssDBGridColumns.h"
#include "screen/grids/ssDrawGrid.h"
#include "screen/grids/ssStringGrid.h"
#include "tests/screen/PublishedReadback.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

using namespace published_test;

class PublishedPropertiesTest : public ScreenTest {};

// A column of a data-aware grid of the host.
TInstance GridColumn(TForm& host) {
  auto* grid = NewComponent<TssDBGrid>(&host);
  grid->SetParent(&host);
  return {nullptr, grid->Columns()->Add()};
}

TEST_F(PublishedPropertiesTest, EveryWritablePropertyReadsBack) {
  std::vector<TMaker> makers = ScreenMakers();
  makers.insert(makers.end(), {Component<TssDrawGrid>(), Component<TssStringGrid>(),
                               Component<TssDBGrid>(), GridColumn});
  ExpectEveryWritablePropertyReadsBack(makers);
}

}  // namespace

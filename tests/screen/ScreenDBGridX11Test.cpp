// The data-aware grid on a form in a real window over a Firebird table of 1,000 rows: Page
// Down and the wheel scroll it, a click picks a name further down, typed keys and Enter put a
// text into it and moving off the row writes it to the table; a query of its own finds the
// text in that row, and a screenshot (kept as a PNG beside the test program) shows it.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/win/Prefix.h"
#include "screen/ssInplaceEdit.h"
#include "screen/ssVirDBGrid.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"

namespace {

using fixtures::RunOnDisplay;

class ScreenDBGridX11Test : public fixtures::TX11FormTest {
 protected:
  void SetUp() override {
    TX11FormTest::SetUp();
    if (IsSkipped()) return;
    fixtures::CreateFixtureDatabase(Database, "GridTable.sql");
    fixtures::PointConnection(Connection, Database);
    Application()->CreateForm(Form);
    Form->SetBounds(100, 80, 460, 340);
    Form->SetCaption(u"データグリッド");
    Query = NewComponent<TFDQuery>(Form);
    Query->SetConnection(&Connection);
    Query->FetchOptions().SetMode(TFDFetchMode::fmAll);
    Query->UpdateOptions().SetKeyFields(u"ID");
    Query->SQL().SetText(u"select ID, NAME from T order by ID");
    Query->Open();
    Source = NewComponent<TDataSource>(Form);
    Source->SetDataSet(Query);
    Grid = NewComponent<TssVirtualDBGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 420, 280);
    Grid->Font()->SetName(u"ＭＳ ゴシック");
    Grid->Font()->SetHeight(-14);
    Grid->SetDataSource(Source);
  }

  void TearDown() override {
    if (Query) Query->Close();
    TX11FormTest::TearDown();
  }

  // The right end of the text in a grid cell of a screenshot, or -1: of the pixels, inside the
  // cell's lines and focus frame, that differ from the ground at the cell's right.
  Integer InkRight(cairo_surface_t* shot, const TRect& cell) const {
    const TRect window = Form->Window()->Bounds();
    const auto pixel = [&](Integer x, Integer y) {
      const TPoint screen = Grid->ClientToScreen({x, y});
      return SurfacePixel(shot, screen.X - window.Left, screen.Y - window.Top);
    };
    const TColorRef ground = pixel(cell.Right - 4, cell.Top + 4);
    Integer right = -1;
    for (Integer y = cell.Top + 3; y < cell.Bottom - 3; ++y) {
      for (Integer x = cell.Left + 3; x < cell.Right - 3; ++x) {
        if (pixel(x, y) != ground) right = std::max(right, x + 1);
      }
    }
    return right;
  }

  Integer Id() { return Query->FieldByName(u"ID").AsInteger(); }
  String Name(Integer id) {
    return fixtures::SelectText(Database, u"select NAME from T where ID = " + IntToStr(id)).value_or(u"none");
  }

  TTemporaryPrefix Prefix;
  const String Database = u"C:\\data\\gridx.fdb";
  TFDConnection Connection;
  TForm* Form = nullptr;
  TFDQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TssVirtualDBGrid* Grid = nullptr;
};

TEST_F(ScreenDBGridX11Test, PageDownAndTheWheelScrollAndATypedNameIsWrittenToTheRowShown) {
  Form->Show();
  Pause(300);
  ASSERT_NE(Form->Window(), nullptr);
  const Integer nameCol = 2;  // after the indicator and the key
  ASSERT_EQ(Grid->ColCount(), 3);

  // A click on the first row's name focuses the grid there; Page Down and the wheel move on.
  const TRect first = Grid->CellRect(nameCol, 1);
  ASSERT_TRUE(ClickAt(Grid->ClientToScreen({first.Left + 20, first.Top + 8})));
  ASSERT_TRUE(RunUntil([this] { return Grid->Focused() && Grid->Col() == nameCol && Id() == 1; }));
  const Integer visible = Grid->VisibleRowCount();
  ASSERT_TRUE(Xdotool({"key", "Next"}));
  ASSERT_TRUE(RunUntil([this, visible] { return Id() == 1 + visible; })) << "Page Down moved a page";
  const TPoint middle = Grid->ClientToScreen({Grid->ClientWidth() / 2, Grid->ClientHeight() / 2});
  ASSERT_TRUE(ClickAt(middle, "5"));
  ASSERT_TRUE(RunUntil([this, visible] { return Id() == 2 + visible; })) << "the wheel moved one row";

  // A click on the name three rows above the current one picks the record that row shows.
  const Integer row = Grid->Row() - 3;
  const Integer shown = Id() - 3;
  const TRect target = Grid->CellRect(nameCol, row);
  ASSERT_TRUE(ClickAt(Grid->ClientToScreen({target.Left + 20, target.Top + 8})));
  ASSERT_TRUE(RunUntil([this, row] { return Grid->Row() == row; }));
  ASSERT_EQ(Id(), shown);
  EXPECT_EQ(Query->FieldByName(u"NAME").AsString(), u"name" + IntToStr(shown));
  Pause(200);
  const Integer oldInk = InkRight(Screenshot(*Form, "ScreenDBGridX11Test-before.png").get(), target);
  ASSERT_GT(oldInk, target.Left) << "the cell shows its name";

  // The typed keys open the editor, Enter takes the text into the record, Down posts it.
  ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Kyoto Nakagyo 26"}));
  ASSERT_TRUE(RunUntil([this] { return Grid->InplaceEditor() && Grid->InplaceEditor()->Text() == u"Kyoto Nakagyo 26"; }))
      << "the typed keys reached the editor";
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(RunUntil([this] { return Query->FieldByName(u"NAME").AsString() == u"Kyoto Nakagyo 26"; }))
      << "Enter took the text into the record";
  ASSERT_TRUE(Xdotool({"key", "Down"}));
  ASSERT_TRUE(RunUntil([this, shown] { return Id() == shown + 1 && Query->State() == TDataSetState::dsBrowse; }))
      << "Down moved off the row and posted it";

  Pause(300);
  const Integer newInk = InkRight(Screenshot(*Form, "ScreenDBGridX11Test-posted.png").get(), Grid->CellRect(nameCol, row));
  EXPECT_GT(newInk, oldInk + 30) << "the screenshot shows the longer text in the row's name cell";
  EXPECT_EQ(Name(shown), u"Kyoto Nakagyo 26");
  EXPECT_EQ(Name(shown - 1), u"name" + IntToStr(shown - 1));
  EXPECT_EQ(Name(shown + 1), u"name" + IntToStr(shown + 1));
}

}  // namespace

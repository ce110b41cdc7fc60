#include "screen/grids/ssVirDBGrid.h"

#include <gtest/gtest.h>

#include "platform/db/DBActns.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/vcl/WinApi.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// The grid of these tests: it can be put in design state, and its popup grids are of its class.
class TObjectsGrid : public TssVirtualDBGrid {
  CLASS_INFO(TObjectsGrid, TssVirtualDBGrid)

 public:
  explicit TObjectsGrid(TComponent* AOwner) : TssVirtualDBGrid(AOwner) {}
  using TComponent::SetComponentStateFlag;

 protected:
  TssCustomDBGrid* NewPopupGrid(TComponent* AOwner) override { return NewComponent<TObjectsGrid>(AOwner); }
};

// A grid over a table that shows objects: ID, ADDRESS (an ADT of CITY and ZIP) and ORDERS
// (a nested dataset of NO). Grid columns: 0 the indicator, 1 ID, 2 CITY, 3 ZIP, 4 ORDERS;
// title rows 0 (ADDRESS over CITY and ZIP) and 1.
class DBGridObjectsTest : public GridFixture<TObjectsGrid> {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    Table = NewComponent<TFDMemTable>(Form);
    Table->AddField(u"ID", TFieldType::ftInteger);
    auto& address = static_cast<TObjectField&>(Table->AddField(u"ADDRESS", TFieldType::ftADT));
    Table->AddField(u"CITY", TFieldType::ftWideString, 10, &address);
    Table->AddField(u"ZIP", TFieldType::ftWideString, 8, &address);
    Orders = static_cast<TDataSetField*>(&Table->AddField(u"ORDERS", TFieldType::ftDataSet));
    auto* nested = static_cast<TFDMemTable*>(Orders->NestedDataSet());
    nested->AddField(u"NO", TFieldType::ftInteger);
    nested->AppendRecord({Int64{7}});
    nested->Open();
    Table->AppendRecord({Int64{1}, {}, u"Sendai", u"980", {}});
    Table->AppendRecord({Int64{2}, {}, u"Aomori", u"030", {}});
    Table->Open();
    Source = NewComponent<TDataSource>(Form);
    Source->SetDataSet(Table);
    Grid->SetDataSource(Source);
    ShowAndFocus();
  }

  TssColumn* Column(const String& FieldName) {
    for (Integer i = 0; i < Grid->Columns()->Count(); ++i) {
      if (Grid->Columns()->Items(i)->FieldName() == FieldName) return Grid->Columns()->Items(i);
    }
    return nullptr;
  }

  String ColumnNames() {
    String all;
    for (Integer i = 0; i < Grid->Columns()->Count(); ++i) all += Grid->Columns()->Items(i)->FieldName() + u" ";
    return all;
  }

  // The expand button at the right of a title rectangle (inside the title's 3-D frame).
  static TRect ButtonIn(const TRect& title) {
    return Rect(title.Right - 1 - GetSystemMetrics(SM_CXHSCROLL), title.Top + 1, title.Right - 1, title.Bottom - 1);
  }

  // The black pixels of each pixel column of r, left to right.
  std::vector<Integer> BlackColumns(const TRect& r) {
    std::vector<Integer> counts;
    for (Integer x = r.Left; x < r.Right; ++x) {
      Integer black = 0;
      for (Integer y = r.Top; y < r.Bottom; ++y) black += ClientPixel(Form, {x, y}) == ColorToRGB(clBlack);
      if (black > 0) counts.push_back(black);
    }
    return counts;
  }

  // Drags from a title cell to the first data row of another column.
  void DragTitle(Integer Row, Integer FromCol, Integer ToCol) {
    Press(Center(Grid->CellRect(FromCol, Row)));
    const TPoint to = Center(Grid->CellRect(ToCol, Grid->TitleOffset()));
    Drag(to);
    Release(to);
  }

  // The floating grids that the grid's forms hold.
  std::vector<TssCustomDBGrid*> PopupGrids() {
    std::vector<TssCustomDBGrid*> grids;
    for (Integer i = 0; i < Grid->ComponentCount(); ++i) {
      auto* form = dynamic_cast<TCustomForm*>(Grid->Components(i));
      for (Integer j = 0; form && j < form->ComponentCount(); ++j) {
        if (auto* grid = dynamic_cast<TssCustomDBGrid*>(form->Components(j))) grids.push_back(grid);
      }
    }
    return grids;
  }

  TFDMemTable* Table = nullptr;
  TDataSetField* Orders = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(DBGridObjectsTest, AParentTitleSpansItsChildrenAndALeafTitleTheRowsBelowIt) {
  Column(u"ADDRESS")->Title()->SetColor(clYellow);
  Column(u"ID")->Title()->SetColor(clAqua);
  Form->PaintWindowNow();
  const TRect city0 = Grid->CellRect(2, 0);
  const TRect city1 = Grid->CellRect(2, 1);
  const TRect id0 = Grid->CellRect(1, 0);
  const Integer middle0 = (city0.Top + city0.Bottom) / 2;
  // The parent's colour covers the line between its children on its own row only.
  EXPECT_EQ(ClientPixel(Form, {city0.Right, middle0}), ColorToRGB(clYellow));
  EXPECT_NE(ClientPixel(Form, {city1.Right, (city1.Top + city1.Bottom) / 2}), ColorToRGB(clYellow));
  EXPECT_EQ(ClientPixel(Form, {(city1.Left + city1.Right) / 2, city1.Bottom - 3}), ColorToRGB(clBtnFace));
  // ID has no children: its title covers the line between the two title rows.
  EXPECT_EQ(ClientPixel(Form, {(id0.Left + id0.Right) / 2, id0.Bottom}), ColorToRGB(clAqua));
  // The title's 3-D frame goes round the joint rectangle, not round each cell.
  EXPECT_EQ(ClientPixel(Form, {city0.Right - 1, middle0}), ColorToRGB(clYellow));
  EXPECT_EQ(ClientPixel(Form, {Grid->CellRect(3, 0).Right - 1, middle0}), ColorToRGB(clBtnShadow));
}

TEST_F(DBGridObjectsTest, TheExpandButtonPointsLeftWhenExpandedAndAPressTogglesTheColumn) {
  Form->PaintWindowNow();
  const TRect title = Rect(Grid->CellRect(2, 0).Left, Grid->CellRect(2, 0).Top, Grid->CellRect(3, 0).Right,
                           Grid->CellRect(3, 0).Bottom);
  const TRect button = ButtonIn(title);
  // A flat frame in the shadow colour and an arrow whose point is on its left.
  EXPECT_EQ(ClientPixel(Form, {button.Left, button.Top + 2}), ColorToRGB(clBtnShadow));
  std::vector<Integer> arrow = BlackColumns(button);
  ASSERT_GE(arrow.size(), 2u);
  EXPECT_LT(arrow.front(), arrow.back());
  // Elsewhere on the title a press does not expand or collapse.
  Press(Center(Grid->CellRect(2, 0)));
  Release(Center(Grid->CellRect(2, 0)));
  EXPECT_TRUE(Column(u"ADDRESS")->Expanded());
  // The button collapses ADDRESS into one column with one title row.
  Press(Center(button));
  Release(Center(button));
  EXPECT_FALSE(Column(u"ADDRESS")->Expanded());
  EXPECT_EQ(Grid->ColCount(), 4);
  EXPECT_EQ(Grid->TitleOffset(), 1);
  Form->PaintWindowNow();
  const TRect collapsed = ButtonIn(Grid->CellRect(2, 0));
  arrow = BlackColumns(collapsed);
  ASSERT_GE(arrow.size(), 2u);
  EXPECT_GT(arrow.front(), arrow.back());
  Press(Center(collapsed));
  Release(Center(collapsed));
  EXPECT_TRUE(Column(u"ADDRESS")->Expanded());
  EXPECT_EQ(Grid->ColCount(), 5);
  // Right-to-left reading turns the arrows round.
  Grid->SetBiDiMode(bdRightToLeft);
  Form->PaintWindowNow();
  arrow = BlackColumns(button);
  ASSERT_GE(arrow.size(), 2u);
  EXPECT_GT(arrow.front(), arrow.back());
}

TEST_F(DBGridObjectsTest, NoButtonOnATitleNoWiderThanIt) {
  Column(u"ADDRESS")->SetExpanded(false);
  Column(u"ADDRESS")->SetWidth(GetSystemMetrics(SM_CXHSCROLL));
  Column(u"ADDRESS")->Title()->SetCaption(u" ");
  Form->PaintWindowNow();
  EXPECT_TRUE(BlackColumns(Grid->CellRect(2, 0)).empty());
  Press(Center(Grid->CellRect(2, 0)));
  Release(Center(Grid->CellRect(2, 0)));
  EXPECT_FALSE(Column(u"ADDRESS")->Expanded());
}

TEST_F(DBGridObjectsTest, ColumnSizingIsRefusedOnTitleRowsAboveTheColumnsDepth) {
  struct TCase {
    Integer Row;
    Integer Col;  // the grid column whose right edge is taken
    bool Sizes;
  };
  const TCase cases[] = {{0, 1, true}, {0, 2, false}, {1, 2, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.Row << " column " << c.Col);
    const TRect cell = Grid->CellRect(c.Col, c.Row);
    const Integer before = Grid->GetColWidths(c.Col);
    const TPoint from{cell.Right, (cell.Top + cell.Bottom) / 2};
    Press(from);
    Drag({from.X + 20, from.Y});
    Release({from.X + 20, from.Y});
    EXPECT_EQ(Grid->GetColWidths(c.Col), c.Sizes ? before + 20 : before);
  }
}

TEST_F(DBGridObjectsTest, ATitleDragMovesTheGroupOfItsRowAmongTheColumnsOfTheSameParent) {
  struct TCase {
    Integer Row;
    Integer From;
    Integer To;
    const char16_t* Order;
  };
  const TCase cases[] = {
      // ADDRESS with its children before ID.
      {0, 2, 1, u"ADDRESS ADDRESS.CITY ADDRESS.ZIP ID ORDERS "},
      // ID after the whole ADDRESS group.
      {0, 1, 3, u"ADDRESS ADDRESS.CITY ADDRESS.ZIP ID ORDERS "},
      // Children change places within their parent.
      {1, 2, 3, u"ID ADDRESS ADDRESS.ZIP ADDRESS.CITY ORDERS "},
      // Dropped outside its parent, a child stops at the parent's first column.
      {1, 3, 1, u"ID ADDRESS ADDRESS.ZIP ADDRESS.CITY ORDERS "},
      {1, 2, 4, u"ID ADDRESS ADDRESS.ZIP ADDRESS.CITY ORDERS "},
  };
  for (TDBGridColumnsState state : {csDefault, csCustomized}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "state " << state << " row " << c.Row << " from " << c.From << " to " << c.To);
      // The default columns follow the fields' order and display widths, which moving them
      // changes.
      Grid->Columns()->SetState(csDefault);
      Table->FieldByName(u"ID").SetIndex(0);
      Table->FieldByName(u"ADDRESS.CITY").SetIndex(0);
      for (Integer i = 0; i < Table->FieldList().Count(); ++i) Table->FieldList()[i].SetDisplayWidth(0);
      Grid->Columns()->SetState(state);
      Grid->SetLeftCol(1);
      ASSERT_EQ(ColumnNames(), u"ID ADDRESS ADDRESS.CITY ADDRESS.ZIP ORDERS ");
      DragTitle(c.Row, c.From, c.To);
      EXPECT_EQ(ColumnNames(), c.Order);
    }
  }
}

TEST_F(DBGridObjectsTest, ThePopupEditorShowsTheNestedDatasetInAFloatingGridOfTheGridsClass) {
  Grid->SetColor(clCream);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect});
  Grid->Columns()->SetState(csCustomized);
  // Not for a column of another field.
  Grid->ShowPopupEditor(Column(u"ID"), 10, 20);
  EXPECT_TRUE(PopupGrids().empty());
  Grid->ShowPopupEditor(Column(u"ORDERS"), 10, 20);
  ASSERT_EQ(PopupGrids().size(), 1u);
  TssCustomDBGrid* popup = PopupGrids()[0];
  EXPECT_EQ(popup->ClassType(), Grid->ClassType());
  EXPECT_NE(popup->DataSource(), Source);
  EXPECT_EQ(popup->DataSource()->DataSet(), Orders->NestedDataSet());
  EXPECT_EQ(popup->Fields(0)->FieldName(), u"NO");
  EXPECT_EQ(popup->Color(), clCream);
  EXPECT_EQ(popup->Options(), Grid->Options());
  EXPECT_EQ(popup->Columns()->State(), csCustomized);
  // At the point given, as wide as its columns, a quarter of the screen high.
  TCustomForm* form = GetParentForm(popup);
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), 20);
  EXPECT_EQ(form->ClientWidth(), popup->CellRect(popup->ColCount() - 1, 0).Right);
  EXPECT_EQ(form->ClientHeight(), Screen()->Height() / 4);
  // Asked again, the same grid takes the focus.
  Grid->SetFocus();
  Grid->ShowPopupEditor(Column(u"ORDERS"));
  EXPECT_EQ(PopupGrids().size(), 1u);
  EXPECT_TRUE(popup->Focused());
  // The grid's reading direction reaches the floating grid's form.
  Grid->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(form->BiDiMode(), bdRightToLeft);
  // The link going inactive frees it.
  Table->Close();
  EXPECT_TRUE(PopupGrids().empty());
}

TEST_F(DBGridObjectsTest, ThePopupEditorOpensAtTheCurrentCellAndIsAQuarterOfAWideScreenWide) {
  // A nested dataset wider than half the screen.
  auto* nested = static_cast<TFDMemTable*>(Orders->NestedDataSet());
  nested->Close();
  nested->FieldByName(u"NO").SetDisplayWidth(Screen()->Width());
  nested->Open();
  Grid->ShowPopupEditor(Column(u"ORDERS"));
  ASSERT_EQ(PopupGrids().size(), 1u);
  TCustomForm* form = GetParentForm(PopupGrids()[0]);
  const TRect cell = Grid->CellRect(Grid->Col(), Grid->Row());
  const TPoint corner = Grid->ClientToScreen({cell.Right, cell.Bottom});
  EXPECT_EQ(form->Left(), corner.X);
  EXPECT_EQ(form->Top(), corner.Y);
  EXPECT_EQ(form->ClientWidth(), Screen()->Width() / 4);
  // A change of data source leaves the link inactive for a moment: that frees it as well.
  Grid->SetDataSource(nullptr);
  EXPECT_TRUE(PopupGrids().empty());
}

TEST_F(DBGridObjectsTest, AtDesignTimeTheGridTakesSizingAndExpandPressesOnlyWithCustomisedColumns) {
  Grid->SetComponentStateFlag(csDesigning, true);
  Form->PaintWindowNow();
  const TRect title = Rect(Grid->CellRect(2, 0).Left, Grid->CellRect(2, 0).Top, Grid->CellRect(3, 0).Right,
                           Grid->CellRect(3, 0).Bottom);
  const TRect idTitle = Grid->CellRect(1, 1);
  const TPoint sizing{idTitle.Right, (idTitle.Top + idTitle.Bottom) / 2};
  const TPoint button = Center(ButtonIn(title));
  const TPoint plain = Center(Grid->CellRect(2, 1));
  const auto hit = [&](TPoint at) { return Grid->Perform(CM_DESIGNHITTEST, 0, MakeLParam(at.X, at.Y)); };
  struct TCase {
    TDBGridColumnsState State;
    bool Active;
    LRESULT Sizing;
    LRESULT Button;
  };
  // The fields were added by code: only an inactive link hands the default columns over.
  const TCase cases[] = {{csDefault, true, 1, 0}, {csCustomized, true, 1, 1}, {csDefault, false, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.State << " active " << c.Active);
    Grid->Columns()->SetState(c.State);
    Table->SetActive(c.Active);
    EXPECT_EQ(hit(sizing), c.Sizing);
    if (c.Active) {
      EXPECT_EQ(hit(button), c.Button);
    }
    EXPECT_EQ(hit(plain), 0);
  }
}

// Moves its dataset to the next record; counts the updates it was asked for.
class TNextAction : public TDataSetAction {
  CLASS_INFO(TNextAction, TDataSetAction)

 public:
  explicit TNextAction(TComponent* owner) : TDataSetAction(owner) {}
  void ExecuteTarget(TObject* target) override { GetDataSet(target)->Next(); }
  void UpdateTarget(TObject*) override { ++Updates; }
  Integer Updates = 0;
};

TEST_F(DBGridObjectsTest, ActionsGoToTheDataLinkWithTheDataSourceAsTarget) {
  auto* next = NewComponent<TNextAction>(Form);
  EXPECT_TRUE(Grid->ExecuteAction(next));
  EXPECT_EQ(Table->FieldByName(u"ID").AsInteger(), 2);
  EXPECT_TRUE(Grid->UpdateAction(next));
  EXPECT_EQ(next->Updates, 1);
  // An action bound to another data source, or one that takes no data source, is not handled.
  auto* other = NewComponent<TDataSource>(Form);
  other->SetDataSet(Table);
  next->SetDataSource(other);
  EXPECT_FALSE(Grid->ExecuteAction(next));
  EXPECT_FALSE(Grid->UpdateAction(next));
  EXPECT_EQ(next->Updates, 1);
  auto* plain = NewComponent<TBasicAction>(Form);
  EXPECT_FALSE(Grid->ExecuteAction(plain));
  next->SetDataSource(nullptr);
  Grid->SetDataSource(nullptr);
  EXPECT_FALSE(Grid->ExecuteAction(next));
  EXPECT_EQ(Table->FieldByName(u"ID").AsInteger(), 2);
}

}  // namespace

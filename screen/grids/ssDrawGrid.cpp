/*
 * Turns the grid core's overridable operations into events and registers the class's published
 * properties. Queries start from an empty or inherited answer that a handler may replace, while
 * notifications run the inherited work first and then tell the handler. MouseMove relies on
 * AllowCellSelect skipping an unassigned OnSelectCell: it takes the handler away for the length of
 * one inherited call.
 */
#include "screen/grids/ssDrawGrid.h"

#include <utility>

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/TypInfo.h"

namespace {

// Constructed during static initialisation, so the properties are registered before the program's
// main code runs. The names of enumerations and sets come without values, so their order must
// match that of the types. The two visible counts have no setter and are read-only.
const TPublishedProperties<TssDrawGrid> registered(
    {PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     EnumProperty<TssCustomGrid>(u"BorderStyle", u"TBorderStyle", {u"bsNone", u"bsSingle"},
                                 &TssCustomGrid::BorderStyle, &TssCustomGrid::SetBorderStyle),
     PublishedControlProperty(u"Color"),
     IntegerProperty<TssCustomGrid>(u"ColCount", &TssCustomGrid::ColCount, &TssCustomGrid::SetColCount),
     PublishedControlProperty(u"Constraints"),
     IntegerProperty<TssCustomGrid>(u"DefaultColWidth", &TssCustomGrid::DefaultColWidth,
                                    &TssCustomGrid::SetDefaultColWidth),
     IntegerProperty<TssCustomGrid>(u"DefaultRowHeight", &TssCustomGrid::DefaultRowHeight,
                                    &TssCustomGrid::SetDefaultRowHeight),
     BoolProperty<TssCustomGrid>(u"DefaultDrawing", &TssCustomGrid::DefaultDrawing, &TssCustomGrid::SetDefaultDrawing),
     PublishedControlProperty(u"DragMode"), PublishedControlProperty(u"Enabled"),
     IntegerProperty<TssCustomGrid>(u"FixedColor", &TssCustomGrid::FixedColor, &TssCustomGrid::SetFixedColor),
     IntegerProperty<TssCustomGrid>(u"FixedCols", &TssCustomGrid::FixedCols, &TssCustomGrid::SetFixedCols),
     IntegerProperty<TssCustomGrid>(u"RowCount", &TssCustomGrid::RowCount, &TssCustomGrid::SetRowCount),
     IntegerProperty<TssCustomGrid>(u"FixedRows", &TssCustomGrid::FixedRows, &TssCustomGrid::SetFixedRows),
     PublishedControlProperty(u"Font"),
     IntegerProperty<TssCustomGrid>(u"GridLineWidth", &TssCustomGrid::GridLineWidth, &TssCustomGrid::SetGridLineWidth),
     SetProperty<TssCustomGrid, TGridOption>(
         u"Options", u"TGridOptions", &TssCustomGrid::Options, &TssCustomGrid::SetOptions, goCanReverse,
         {u"goFixedVertLine", u"goFixedHorzLine", u"goVertLine", u"goHorzLine", u"goRangeSelect",
          u"goDrawFocusSelected", u"goRowSizing", u"goColSizing", u"goRowMoving", u"goColMoving", u"goEditing",
          u"goTabs", u"goRowSelect", u"goAlwaysShowEditor", u"goThumbTracking", u"goCanReverse"}),
     PublishedControlProperty(u"ParentColor"), PublishedControlProperty(u"ParentFont"),
     PublishedControlProperty(u"ParentShowHint"),
     EnumProperty<TssCustomGrid>(u"ScrollBars", u"TScrollStyle", {u"ssNone", u"ssHorizontal", u"ssVertical", u"ssBoth"},
                                 &TssCustomGrid::ScrollBars, &TssCustomGrid::SetScrollBars),
     PublishedControlProperty(u"ShowHint"), PublishedControlProperty(u"TabOrder"),
     PublishedControlProperty(u"TabStop"), PublishedControlProperty(u"Visible"),
     IntegerProperty<TssCustomGrid>(u"VisibleColCount", &TssCustomGrid::VisibleColCount, nullptr),
     IntegerProperty<TssCustomGrid>(u"VisibleRowCount", &TssCustomGrid::VisibleRowCount, nullptr),
     PublishedControlProperty(u"OnClick"), EventProperty(u"OnColumnMoved", u"TMovedEvent"),
     PublishedControlProperty(u"OnDblClick"), EventProperty(u"OnDrawCell", u"TssDrawCellEvent"),
     PublishedControlProperty(u"OnEnter"), PublishedControlProperty(u"OnExit"),
     EventProperty(u"OnGetEditMask", u"TGetEditEvent"), EventProperty(u"OnGetEditText", u"TGetEditEvent"),
     PublishedControlProperty(u"OnKeyDown"), PublishedControlProperty(u"OnKeyPress"),
     PublishedControlProperty(u"OnKeyUp"), PublishedControlProperty(u"OnMouseDown"),
     PublishedControlProperty(u"OnMouseMove"), PublishedControlProperty(u"OnMouseUp"),
     EventProperty(u"OnRowMoved", u"TMovedEvent"), EventProperty(u"OnSelectCell", u"TSelectCellEvent"),
     EventProperty(u"OnSetEditText", u"TSetEditEvent"), EventProperty(u"OnTopLeftChanged", u"TNotifyEvent"),
     EventProperty(u"OnContextPopup", u"TContextPopupEvent"), EventProperty(u"OnMouseWheel", u"TMouseWheelEvent"),
     EventProperty(u"OnMouseWheelDown", u"TMouseWheelUpDownEvent"),
     EventProperty(u"OnMouseWheelUp", u"TMouseWheelUpDownEvent")});

}  // namespace

void TssDrawGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) const {
  // One lookup supplies both numbers, so they belong to the same cell.
  const TGridCoord coord = MouseCoord(X, Y);
  ACol = coord.X;
  ARow = coord.Y;
}

String TssDrawGrid::QueryEditText(Integer ACol, Integer ARow) {
  String result;
  // Without a handler the editor gets an empty text, since no cell contents are kept here.
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, result);
  return result;
}

void TssDrawGrid::StoreEditText(Integer ACol, Integer ARow, const String& Value) {
  // Without a handler the edited text is not stored anywhere by this class.
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

String TssDrawGrid::QueryEditMask(Integer ACol, Integer ARow) {
  String result;
  // Without a handler the mask stays empty.
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, result);
  return result;
}

void TssDrawGrid::PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  // Without a handler nothing is drawn for the cell here.
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TssDrawGrid::AllowCellSelect(Integer ACol, Integer ARow) {
  bool canSelect = TssCustomGrid::AllowCellSelect(ACol, ARow);
  // The handler is asked even when the inherited check refuses, and has the last word: it can turn
  // a refusal into consent as well as the reverse.
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, canSelect);
  return canSelect;
}

void TssDrawGrid::DoColumnMoved(Integer FromIndex, Integer ToIndex) {
  // The inherited work comes first, so the handler runs after it and receives both the old and the
  // new index.
  TssCustomGrid::DoColumnMoved(FromIndex, ToIndex);
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TssDrawGrid::DoRowMoved(Integer FromIndex, Integer ToIndex) {
  // The same order as for columns: inherited work, then the event.
  TssCustomGrid::DoRowMoved(FromIndex, ToIndex);
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TssDrawGrid::DoTopLeftChanged() {
  // The handler runs after the inherited reaction to the scroll.
  TssCustomGrid::DoTopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TssDrawGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGridMetrics info;
  ComputeDrawInfo(info);
  // In row-select mode a move sideways leaves the selected row as it is. With row 4 current,
  // dragging from column 2 to 3 within it counts as within the row, while reaching row 5 does not
  // and asks the handler as usual.
  const bool withinRow = GridState() == gsSelecting && Options().Contains(goRowSelect) &&
                         PointToCell(X, Y, info).Y == Row();
  if (!withinRow || !OnSelectCell) {
    TssCustomGrid::MouseMove(Shift, X, Y);
    return;
  }
  // With the event empty, AllowCellSelect falls back on the inherited answer during this call.
  TSelectCellEvent detached = std::exchange(OnSelectCell, nullptr);
  // The handler returns even when the inherited call throws. It overwrites whatever was assigned
  // to OnSelectCell in the meantime. It must be declared after detached, because locals are
  // destroyed in reverse order and the restoring step still needs the saved handler.
  auto attach = ScopeExit([this, &detached] { OnSelectCell = std::move(detached); });
  TssCustomGrid::MouseMove(Shift, X, Y);
}

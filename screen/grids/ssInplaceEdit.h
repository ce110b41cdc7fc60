#pragma once
// TssInplaceEdit, the edit that the grid lays over its current cell while the cell is
// edited: a mask edit without border and tab stop that shows itself as a one-line strip
// along the bottom of the cell (font height + 2 pixels) and hands every key, click and wheel
// movement that concerns navigation to its grid.

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"
#include "screen/ssCustom.h"

class TssCustomGrid;

class TssInplaceEdit : public TssCustomMaskEdit {
  CLASS_INFO(TssInplaceEdit, TssCustomMaskEdit)

 public:
  explicit TssInplaceEdit(TComponent* AOwner);

  void AttachGrid(TssCustomGrid* Grid) { FGrid = Grid; }
  TssCustomGrid* Grid() const { return FGrid; }
  // Shows the editor on the cell's rectangle, repainted.
  void Move(const TRect& Loc);
  // Follows the cell after it moved or changed size.
  void UpdateLoc(const TRect& Loc);
  // Hides the editor and gives the area of Loc back to the grid; nothing when not visible.
  void Hide(const TRect& Loc);
  bool Visible() const;
  // The editor's rectangle in the grid's client coordinates equals Rect.
  bool PosEqual(const TRect& Rect) const;
  void SetFocus() override;
  void Deselect();
  void Invalidate() override;
  virtual void AdjustTextRect();
  virtual void LoadCellContents();
  virtual bool EditCanModify();

  void WndProc(TMessage& Message) override;

  // The message time of the grid's last left-button press; 0 once a press here used it.
  Cardinal FClickTime = 0;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  // Tells the grid (WM_COMMAND, EN_CHANGE) so that it stores the text.
  void Change() override;
  // Shows the editor on the cell's rectangle Loc (its bounds change).
  virtual void PlaceOnCell(const TRect& Loc, bool Redraw);

 private:
  void PassToGrid(Word& Key, TShiftState Shift);
  void RaiseGridKeyDown(Word& Key, TShiftState Shift);
  void GetSelection(Cardinal& Start, Cardinal& End);
  bool CaretAtLeftEdge();
  bool CaretAtRightEdge();
  bool GridCanModify();

  TssCustomGrid* FGrid = nullptr;
};

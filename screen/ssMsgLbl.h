#pragma once
// TssMessageLabel: a focusable control that shows a multi-line message inside an inner clip
// rectangle, with optional word wrap, extra spacing between characters and lines, scroll
// bars, a caret, selection by mouse and keyboard, and a popup menu ("コピー", "すべて選択").
// The text is drawn into an off-screen image and copied to the window; horizontal scrolling is
// an offset of that copy. TssClipRect is the inner rectangle, TssMsgLblStrings the label's
// lines, TViewLinesList the wrapped view lines.
//
// Text positions (X, Y) are a view-line index Y and a position X in that view line, counted in
// UTF-16 code units, 0 = before the first. Wrapping takes at least one character per view line
// and never splits a surrogate pair, so a clip narrower than a character still ends.

#include <memory>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScrollBars.h"
#include "screen/ssFmResize.h"

class TssMessageLabel;

// The inner rectangle of a label, in the label's client coordinates.
class TssClipRect : public TPersistent {
  CLASS_INFO(TssClipRect, TPersistent)

 public:
  // Exception "Ownerがセットされていません。" without an owner; else (5, 5, width - 5,
  // height - 5) of the owner.
  explicit TssClipRect(TssMessageLabel* AOwner);

  Integer Top() const { return FTop; }
  Integer Left() const { return FLeft; }
  Integer Bottom() const { return FBottom; }
  Integer Right() const { return FRight; }
  // Each edge is kept within 0 and the owner's client height (or width); see the source.
  void SetTop(Integer Value);
  void SetLeft(Integer Value);
  void SetBottom(Integer Value);
  void SetRight(Integer Value);
  TRect Rect() const { return ::Rect(FLeft, FTop, FRight, FBottom); }
  // The edges Right, Bottom, Left, Top inside one update of the owner.
  void SetRect(const TRect& Value);

 private:
  Integer VerticalLimit() const;
  Integer HorizontalLimit() const;
  void SetVerticalEdge(Integer& edge, Integer Value);
  void SetHorizontalEdge(Integer& edge, Integer Value);

  TssMessageLabel* FOwner;
  Integer FTop = 0;
  Integer FLeft = 0;
  Integer FBottom = 0;
  Integer FRight = 0;
};

// The logical lines of a label; every change rebuilds the label (RefreshAll).
class TssMsgLblStrings : public TStringList {
  CLASS_INFO(TssMsgLblStrings, TStringList)

 public:
  // The same exception as TssClipRect without an owner.
  explicit TssMsgLblStrings(TssMessageLabel* AOwner);

  // Both rebuild the label once.
  void Assign(const TStrings& Source) override;
  void LoadFromFile(const String& FileName);

 protected:
  void Changed() override;

 private:
  TssMessageLabel* FOwner;
};

// One view line: the piece of logical line Line from position Pos (from 1), Count positions.
struct TViewLinesInfo {
  Integer Line = 0;
  Integer Pos = 1;
  Integer Count = 0;
};
using PViewLinesInfo = TViewLinesInfo*;

// The view lines, which the list owns; an index out of range raises the list-index error.
class TViewLinesList {
 public:
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  const TViewLinesInfo& Items(Integer index) const;
  void SetItems(Integer index, const TViewLinesInfo& info);
  void Add(const TViewLinesInfo& info);
  // Frees the records from count on.
  void SetCount(Integer count);
  void Clear() { FItems.clear(); }

 private:
  void CheckIndex(Integer index) const;

  std::vector<std::unique_ptr<TViewLinesInfo>> FItems;
};

class TssMessageLabel : public TCustomControl, public IssZoomMessageLabel {
  CLASS_INFO(TssMessageLabel, TCustomControl)

 public:
  // Made with updates held: nothing is shown until the after-loading step or EndUpdate.
  explicit TssMessageLabel(TComponent* AOwner);
  ~TssMessageLabel() override;

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool CanSelect() const { return FCanSelect; }
  void SetCanSelect(bool Value);
  TssClipRect* ClipRect() const { return FClipRect.get(); }
  void SetClipRect(const TssClipRect* Value);
  TssMsgLblStrings* Lines() const { return FLines.get(); }
  void SetLines(const TStrings* Value);
  Integer LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(Integer Value);
  Integer Pitch() const { return FPitch; }
  void SetPitch(Integer Value);
  TScrollStyle ScrollBar() const { return FScrollBar; }
  void SetScrollBar(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

  String SelText() const;
  Integer ViewLineCount() const;
  Integer ViewLineStart() const { return FViewLineStart; }
  void SetViewLineStart(Integer Value);
  // The list-index error for an index outside 0 .. ViewLineCount - 1.
  String ViewLine(Integer Index) const;
  void SetViewLine(Integer Index, const String& Value);
  void CopyToClipboard();
  void BeginUpdate() { bCanUpdate = false; }
  void EndUpdate();

  // The client area: the control less its border and scroll bars.
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;

  // What the form-zoom engine reads and writes.
  TRect ZoomClipRect() const override { return FClipRect->Rect(); }
  void SetZoomClipRect(const TRect& rect) override { FClipRect->SetRect(rect); }
  Integer ZoomLineSpacing() const override { return LineSpacing(); }
  void SetZoomLineSpacing(Integer value) override { SetLineSpacing(value); }
  Integer ZoomPitch() const override { return Pitch(); }
  void SetZoomPitch(Integer value) override { SetPitch(value); }
  TStrings* ZoomLines() override { return FLines.get(); }
  void ZoomBeginUpdate() override { BeginUpdate(); }
  void ZoomEndUpdate() override { EndUpdate(); }

  // State for the form-zoom engine and tests.
  Integer VisibleRows() const { return iViewCount; }
  Integer FontHeight() const { return iFontHeight; }
  Integer FontWidth() const { return iFontWidth; }
  Integer MaxWidth() const { return FMaxWidth; }
  Integer HorzPos() const { return FHSPos; }
  Integer VertPos() const { return FVSPos; }
  TPoint CaretPosition() const { return FCaretPosition; }
  TPoint SelStartPos() const { return FSelStart; }
  TPoint SelEndPos() const { return FSelEnd; }
  bool Selecting() const { return bSelecting; }
  TBitmap* Image() const { return bmpBase.get(); }
  TMenuItem* CopyItem() const { return FCopyItem; }
  TMenuItem* SelectAllItem() const { return FSelectAllItem; }

  // Text positions and pixels of the client area.
  TPoint PosToPixel(TPoint& pos) const;
  TPoint PixelToPos(Integer x, Integer y) const;
  // The width of a text with the control's font and pitch; the number of leading code units
  // of text that fit into pixels.
  Integer TextPixelWidth(const String& text) const;
  Integer FitCount(const String& text, Integer pixels) const;

  // Notices of the clip rectangle.
  void ClipHeightChanged(Integer Value);
  void ClipWidthChanged(Integer Value);
  void RefreshAll();
  bool CanUpdate() const { return bCanUpdate; }

 protected:
  void WndProc(TMessage& message) override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void Paint() override;
  void FontChanged() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  bool DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) override;

 private:
  Integer BorderSize() const;
  bool HasVertBar() const;
  bool HasHorzBar() const;
  Integer RowHeight() const { return iFontHeight + FLineSpacing; }
  Integer VisibleLineCount() const;
  Integer ViewLineLength(Integer index) const;
  void ReadFontMetrics();
  void WrapLine(Integer line, Integer& written);
  void Rewrap();
  Integer WidestLineWidth() const;
  void SetMaxWidth(Integer w);
  void RenderText();
  void InvertSelection();
  void UpdateVertBar(Integer p);
  void UpdateHorzBar(Integer p);
  void SetVertPos(Integer p);
  void SetHorzPos(Integer p);
  void WMVScroll(Word code);
  void WMHScroll(Word code);
  void WMSetFocus();
  void WMContextMenu(TMessage& message);
  void NonClientClick(TPoint point);
  TPoint ClampPos(TPoint pos) const;
  void PlaceCaret(TPoint pos);
  bool ScrollIntoView(TPoint pos);
  void SetSelectionEnd(TPoint pos);
  void SetSelectionStart(TPoint pos);
  void OrderedEnds(TPoint& first, TPoint& last) const;
  void SelectAll();
  void PopupOpening();
  void BuildPopupMenu();

  Integer FViewLineStart = 0;
  Integer iViewCount = 0;
  bool FCanSelect = true;
  std::unique_ptr<TssClipRect> FClipRect;
  std::unique_ptr<TssMsgLblStrings> FLines;
  Integer FLineSpacing = 2;
  Integer FPitch = 0;
  TScrollStyle FScrollBar = ssNone;
  bool FWordWrap = true;
  std::unique_ptr<TBitmap> bmpBase;
  TViewLinesList lstViewLines;
  Integer iFontWidth = 0;
  Integer iFontHeight = 0;
  Integer FClipRectHeight = 90;
  Integer FClipRectWidth = 90;
  TBorderStyle FBorderStyle = bsSingle;
  bool bCanUpdate = true;
  Integer FVSPos = 0;
  Integer FHSPos = 0;
  TPoint FCaretPosition;
  TPoint FSelStart;
  TPoint FSelEnd;
  Integer FMaxWidth = 0;
  bool bSelecting = false;
  TClipboard* clpSelect = nullptr;
  TPopupMenu* popMenu = nullptr;
  TPopupMenu* FPopupMenu = nullptr;
  TMenuItem* FCopyItem = nullptr;
  TMenuItem* FSelectAllItem = nullptr;
};

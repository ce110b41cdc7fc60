#pragma once
// The single-line edit: its text with a caret and a selection, typed characters replacing the
// selection, the caret keys (Left, Right, Home, End; with Shift extending the selection; with Ctrl
// by words), Backspace and Delete, a length limit, read-only mode and the clipboard keys (Ctrl+C,
// Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Insert and Shift+Delete, each sending itself WM_COPY, WM_CUT
// or WM_PASTE), Ctrl+Z and Alt+Backspace sending WM_UNDO. A selection the user makes is offered as
// the primary selection, and a middle click pastes that selection where it is pressed (as WM_PASTE,
// while TextToPaste names it). The mouse selects: a press puts the caret (Shift extends), a drag
// selects (scrolling the text past the edges), a double click selects a word, a run of one kind of
// character (EditWords.h). A right click, the menu key and Shift+F10 open the edit's menu
// (EditMenu.h) unless OnContextPopup handles the request. The edit's own handling of a key runs
// after the KeyDown and KeyPress events and only for a key they leave in place. Positions count
// UTF-16 units. Of the edit messages, EM_REPLACESEL replaces the selection (WParam non-zero: as a
// step that can be undone), WM_PASTE to a read-only edit pastes nothing, and a paste into an edit
// without ES_MULTILINE keeps the text up to its first line break. One step can be undone (WM_UNDO,
// EM_UNDO, EM_CANUNDO, EM_EMPTYUNDOBUFFER): typing, paste, cut, clear and an undoable
// EM_REPLACESEL; a run of typed characters, of Backspaces or of Deletes is one step; undoing swaps
// the text with the step's and selects what it put back, so a second undo redoes. A text the
// program sets empties it. The text scrolls sideways to keep the caret in view. Entered (CM_ENTER)
// otherwise than by a mouse button, an edit without ES_MULTILINE selects its whole text before
// OnEnter runs (AutoSelect); its window's coming back to the front selects nothing.
// While focused, the edit keeps the system caret where it draws its caret; losing the focus, it
// destroys the caret.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/Controls.h"

// The edit style of several lines; the layer's edit keeps its one line either way.
constexpr Cardinal ES_MULTILINE = 0x0004;

class TCustomEdit : public TCustomControl {
  CLASS_INFO(TCustomEdit, TCustomControl)

 public:
  explicit TCustomEdit(TComponent* owner);

  // The selection lies between an anchor and the caret, within the text; setting SelStart
  // puts both there, setting SelLength moves the caret.
  Integer SelStart() const { return std::min(FAnchor, FCaret); }
  void SetSelStart(Integer value);
  Integer SelLength() const { return std::abs(FCaret - FAnchor); }
  void SetSelLength(Integer value);
  String SelText() const;
  // Replaces the selection (typing does the same); ReadOnly does not stop it, as on the
  // platform, but MaxLength cuts what goes in.
  void SetSelText(const String& value);
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo() const { return FUndo.Can; }
  // Swaps the text with the step last done; false when there is none.
  bool Undo();
  void ClearUndo() { FUndo = {}; }
  // What a paste puts in: the clipboard's text, or the primary selection's for a middle click.
  String TextToPaste() const;
  Integer CaretPos() const { return FCaret; }
  // The formatting rectangle last given with EM_SETRECTNP.
  TRect FormattingRect() const { return FFormattingRect; }

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // 0 for no limit. Only input is cut, never inside a surrogate pair (a pair typed unit by
  // unit goes in whole or not at all); a Text set by the program is kept whole.
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer value) { FMaxLength = value; }
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  // How far the text is scrolled to the left, in pixels (as last painted).
  Integer ScrollOffset() const { return FScrollX; }

  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  void WndProc(TMessage& message) override;
  LRESULT DialogCode() const override;
  void DoEnter() override;
  void Paint() override;
  // Whether the caret and the selection show: while the edit has the focus (a combo box's
  // edit part shows them while the combo box has it).
  virtual bool ShowsCaret() const { return Focused(); }
  // The colour the face is filled with.
  virtual TColor BackgroundColor() { return Color(); }

 private:
  // The step that Undo reverses: Inserted stands at Start where Removed stood.
  struct TUndoStep {
    bool Can = false;
    Integer Start = 0;
    String Removed;
    String Inserted;
    bool Typing = false;  // typing, Backspace or Delete, which the next one may extend
  };
  enum class TChange { Typed, Step, NoUndo };

  void EditKey(Word key);
  void EditChar(char16_t ch);
  void MoveCaret(Integer to, bool extend);
  // The caret position one character before or after from; a surrogate pair is one character.
  Integer StepBack(Integer from) const;
  Integer StepOn(Integer from) const;
  // The caret positions of the text as drawn, from the text's start.
  std::vector<Integer> CaretXs();
  Integer PosAtX(Integer x);
  // The character under x, for a double click.
  Integer CharAtX(Integer x);
  void ReplaceSelection(const String& text, bool typed, TChange change);
  void Record(Integer start, const String& removed, const String& inserted, TChange change);
  // A text the edit itself makes: the caret stays where it was put, and the edit is modified.
  void PutText(const String& text);
  void SelectRange(Integer start, Integer end);
  void OfferSelection();
  // Takes the focus for a mouse button, which selects nothing on entering (AutoSelect).
  void FocusByMouse();
  void MouseSelect(TMessage& message);
  void DragTo(Integer x);
  void EndDrag();
  void ScrollTimer();
  void ScrollToCaret(const std::vector<Integer>& xs);
  void ContextMenu(TMessage& message);
  // The messages the edit takes, each its own.
  void WMKeyDown(TMessage& message);
  void WMSysKeyDown(TMessage& message);
  void WMChar(TMessage& message);
  void WMLButtonDown(TMessage& message);
  void WMMouseMove(TMessage& message);
  void WMLButtonUp(TMessage& message);
  void WMTimer(TMessage& message);
  void WMRButtonUp(TMessage& message);
  void WMMButtonDown(TMessage& message);
  void WMSetFocus(TMessage& message);
  void WMKillFocus(TMessage& message);
  void WMSetText(TMessage& message);
  void WMPaste();
  void WMClear();
  void WMUndo(TMessage& message);
  void EMCanUndo(TMessage& message);
  void EMGetSel(TMessage& message);
  void EMSetReadOnly(TMessage& message);
  void EMReplaceSel(TMessage& message);
  void EMSetRectNP(TMessage& message);
  void CMTextChanged(TMessage& message);
  bool Multiline() const { return (WindowStyle() & ES_MULTILINE) != 0; }

  Integer FAnchor = 0;
  Integer FCaret = 0;
  bool FReadOnly = false;
  Integer FMaxLength = 0;
  bool FModified = false;
  bool FSettingText = false;
  bool FPastingPrimary = false;
  char16_t FHighSurrogate = 0;  // the first half of a character typed as two
  bool FAutoSelect = true;
  bool FMouseFocusing = false;
  bool FDragging = false;
  Integer FDragX = 0;
  Integer FScrollX = 0;
  TUndoStep FUndo;
  TRect FFormattingRect;
};

class TEdit : public TCustomEdit {
  CLASS_INFO(TEdit, TCustomEdit)

 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

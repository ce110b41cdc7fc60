#pragma once
// The single-line edit: its text with a caret and a selection, typed characters replacing the
// selection, the caret keys (Left, Right, Home, End; with Shift extending the selection),
// Backspace and Delete, a length limit, read-only mode and the clipboard keys (Ctrl+C, Ctrl+X,
// Ctrl+V, Ctrl+Insert, Shift+Insert and Shift+Delete, each sending itself WM_COPY, WM_CUT or
// WM_PASTE). A selection the user makes is offered as the primary selection, and a middle
// click pastes that selection where it is pressed (as WM_PASTE, while TextToPaste names it).
// The edit's own handling of a key runs after the KeyDown and KeyPress events and only for a key
// they leave in place. Positions count UTF-16 units. Of the edit messages, EM_REPLACESEL
// replaces the selection as SetSelText does, and WM_PASTE to a read-only edit pastes nothing.
// While focused, the edit keeps the system caret where it draws its caret.

#include <algorithm>
#include <cstdlib>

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
  // What a paste puts in: the clipboard's text, or the primary selection's for a middle click.
  String TextToPaste() const;
  Integer CaretPos() const { return FCaret; }
  // The formatting rectangle last given with EM_SETRECTNP.
  TRect FormattingRect() const { return FFormattingRect; }

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // 0 for no limit. Only input is cut; a Text set by the program is kept whole.
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer value) { FMaxLength = value; }
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  void WndProc(TMessage& message) override;
  LRESULT DialogCode() const override;
  void Paint() override;
  // Whether the caret and the selection show: while the edit has the focus (a combo box's
  // edit part shows them while the combo box has it).
  virtual bool ShowsCaret() const { return Focused(); }
  // The colour the face is filled with.
  virtual TColor BackgroundColor() { return Color(); }

 private:
  void EditKey(Word key);
  void EditChar(char16_t ch);
  void MoveCaret(Integer to, bool extend);
  Integer PosAtX(Integer x);
  void ReplaceSelection(const String& text, bool typed);
  void SelectRange(Integer start, Integer end);
  void OfferSelection();

  Integer FAnchor = 0;
  Integer FCaret = 0;
  bool FReadOnly = false;
  Integer FMaxLength = 0;
  bool FModified = false;
  bool FSettingText = false;
  bool FPastingPrimary = false;
  char16_t FHighSurrogate = 0;  // the first half of a character typed as two
  TRect FFormattingRect;
};

class TEdit : public TCustomEdit {
  CLASS_INFO(TEdit, TCustomEdit)

 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

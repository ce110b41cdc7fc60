#pragma once
// The input-method mode of a window, and the input method following the keyboard focus. Each
// window keeps the mode it was given. The focused control has the input method of its form's
// window when it takes typed text (DLGC_WANTCHARS) and its mode is not imDisable; the
// composition then shows at the system caret when the control or a child of it owns the caret.
// Whenever the focus moves, and whenever the focused window or one of its parents is given a
// mode, the mode of the focused window (or of its nearest parent that has one) goes to the input
// method: imClose, imAlpha and imSAlpha switch it off, imOpen, imHira, imKata, imSKata and the
// other languages' modes switch it on (the backend's switch: an input method that takes none
// keeps its own state, and a kana mode is the input method's own choice of kana), imDontCare
// leaves it as it is.
//
// A composition in progress is ended in the control it is typed in before anything moves the
// focus, scrolls or closes a form (the layer's focus change, mouse presses and wheel, and the
// form's close call EndComposition): the input method completes it, as Windows' does, and the
// text goes into that control at once. Text an input method commits for an ended composition
// only later (one that did not answer in time) is dropped: by then the control may show another
// record, and Windows' input method never commits there.

#include "platform/vcl/Messages.h"

enum TImeMode {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel, imHanguel
};

// Puts the window's input method into the mode; imDontCare leaves it as it is.
void SetImeMode(HWND window, TImeMode mode);
// The mode the window was given: imDontCare until one was set.
TImeMode GetImeMode(HWND window);
// Forgets every window's mode (ResetApplication).
void ResetImeModes();
// Brings the input method up to the focus and the caret (the focus and caret calls do so).
void SyncInputMethod();
// Puts the input method into the mode of the focused window again (a window of the program has
// the focus back: ibus keeps one state for every program).
void ApplyImeModeAgain();
// Ends the composition in progress in the focused control, into that control.
void EndComposition();
// Text an input method commits, into target as a composition: the control hears that the
// composition starts (a grid shows its editor, which then has the focus) and then gets the
// characters, at once (now) or queued after the input before them.
void InsertComposition(HWND target, const String& text, bool now);

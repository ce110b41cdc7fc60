#pragma once
// Plain message boxes of the layer: a modal form with an optional system icon, the text and
// a row of buttons; Enter takes the default button, Escape the Cancel (or No) button.

#include "platform/rtl/Types.h"
#include "platform/vcl/WinApi.h"

class TCustomLabel;

// The kinds of message dialog; each but the custom one has its system icon.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// An OK box titled with the application's title.
void ShowMessage(const String& message);
// The box of MessageBox (WinApi.h); returns the chosen button's ID. A text wider than the
// screen's work area allows is wrapped.
Integer ShowMessageBox(const String& text, const String& caption, Cardinal flags);

// The widest client area of a dialog that, with its frame, fits the work area of the screen
// that dialogs are centred on.
Integer WidestDialogClient();
// An auto-sized label wider than Width wraps its text within Width: at blanks, and between
// the characters of Japanese text.
void WrapLabelWithin(TCustomLabel& label, Integer width);

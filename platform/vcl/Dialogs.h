#pragma once
// Plain message boxes of the layer: a modal form with an optional system icon, the text and
// a row of buttons; Enter takes the default button, Escape the Cancel (or No) button.

#include "platform/rtl/Types.h"
#include "platform/vcl/WinApi.h"

// The kinds of message dialog; each but the custom one has its system icon.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// An OK box titled with the application's title.
void ShowMessage(const String& message);
// The box of MessageBox (WinApi.h); returns the chosen button's ID.
Integer ShowMessageBox(const String& text, const String& caption, Cardinal flags);

#pragma once
// Closing the office programs' pop-up forms before a message box is shown.

// Closes every showing pop-up form of the office programs that is owned by one of their
// owner forms; True when it closed one. Those form classes belong to the office programs and
// none of them exists in this system, so here it never finds a form to close.
bool CloseOwnedPopupForms();

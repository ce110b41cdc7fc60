/*
 * Finds nothing to close, so ShowMessageBox goes straight to its box.
 */
#include "BUILD/COMMON/ClosePopupForms.h"

bool CloseOwnedPopupForms() { return false; }

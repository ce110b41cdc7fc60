#pragma once
// A client database runs no code and no expression of its own in the tool: its triggers of the
// attach and of transactions are off at every attach, and one that holds any trigger (but the
// engine's own on its system tables), procedure, function or package, or whose tables of the
// repair are a view or carry a computed column or a check, is refused before the run reads or
// writes a row. The system's schema defines none of them; a table's trigger would run inside
// the tool with the user's rights, and an expression may keep the engine busy for hours. The
// system flags that the file gives its objects are the file's maker's, so none is trusted.

#include "datamodel/Y4xFBConnect.h"
#include "platform/rtl/Exception.h"

RTL_EXCEPTION(EDatabaseCodeError, Exception);

// EDatabaseCodeError naming the database file and its first view, computed column, check,
// trigger, procedure, function or package that the system's schema does not have.
void CheckNoDatabaseCode(ZOZConnectDataModule& Database);

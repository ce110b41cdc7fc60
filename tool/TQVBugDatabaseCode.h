#pragma once
// A client database runs no code of its own in the tool: its triggers of the attach and of
// transactions are off at every attach, and one that holds any trigger, procedure or function
// of its own (the system's schema defines none) is refused before the run reads or writes a
// row, since a table's trigger would run inside the tool with the user's rights.

#include "datamodel/Y4xFBConnect.h"
#include "platform/rtl/Exception.h"

RTL_EXCEPTION(EDatabaseCodeError, Exception);

// EDatabaseCodeError naming the database file and its first trigger, procedure or function
// that is not one of the engine's own.
void CheckNoDatabaseCode(ZOZConnectDataModule& Database);

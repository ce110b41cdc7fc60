#pragma once
// What the user reads when the client database fails the run. The engine speaks English and
// names the file by the path it opened on this machine; the user reads in Japanese what failed,
// with the database as the main application names it.

#include "platform/db/DatabaseError.h"
#include "platform/db/EngineFolders.h"
#include "platform/rtl/Types.h"

// The failure of DatabaseFile as a sentence for the user, by the engine's codes of the error;
// a database of more than one file names its other file.
String DatabaseErrorMessage(const EFDDBEngineException& Error, const String& DatabaseFile);
// A folder of the engine that this process cannot use, as a sentence for the user.
String EngineFolderMessage(const EFDEngineFolderError& Error);
// The failure to open DatabaseFile, as DatabaseErrorMessage gives it.
String DatabaseOpenErrorMessage(const String& DatabaseFile);

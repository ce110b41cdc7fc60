#pragma once
// The maker's folder library "ZEL3FLDR.DLL", built in. Its entries answer the suite's folders
// as zero-terminated code-page-932 texts, without a trailing "\" (a drive root keeps it):
//   ZEL_GetCompanyRootFolder  "CompanyRootFolder", default <ComSpec drive>:\ZEL
//   ZEL_GetBinFolder          "BinFolder",         default <company root>\Bin
//   ZEL_GetDataFolder         "DataFolder",        default <company root>\Data
//   ZEL_GetTempFolder         "TempFolder",        default <company root>\Temp
//   ZEL_GetSharedFolder       "SharedFolder",      default <company root>\Shared
//   ZEL_GetMyDocumentsFolder  "MyDocumentsFolder", default the user's documents folder
//   ZEL_GetAllUsersAppDataFolder(addPath)  "AllUsersAppDataFolder", default the common
//                             application-data folder + "\ZEL"; addPath is appended after "\"
// Each name is a string value of HKLM\Software\ZEL\Common (this library's own settings, apart
// from the overrides the suite's programs read elsewhere). A value of another type is a
// broken environment: the entry returns nullptr. A returned text stays valid until the next
// call of the same entry.
//
// It is not installed system-wide: it is found only where a file "ZEL3FLDR.DLL" lies.

#include "platform/rtl/Types.h"

inline constexpr char16_t Zel3FldrName[] = u"ZEL3FLDR.DLL";
inline constexpr char16_t Zel3FldrSettingsKey[] = u"Software\\ZEL\\Common";

using TZelGetFolder = const char*();
using TZelGetAllUsersAppDataFolder = const char*(const char* addPath);

// Registers the module with the loader; again is harmless.
void RegisterZel3Fldr();

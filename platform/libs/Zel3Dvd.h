#pragma once
// The maker's DVD library "ZEL3DVD.DLL", built in. IsDVDRAM tells whether a drive is a DVD-RAM
// drive: a machine here has no optical hardware to ask, so a CD-ROM drive counts as one when
// its letter is listed in the string value "DVDRAMDrives" of HKLM\Software\ZEL\Common\ZEL3DVD
// (letters in either case, such as "EF"). Found only where a file "ZEL3DVD.DLL" lies.

#include "platform/rtl/Types.h"

inline constexpr char16_t Zel3DvdName[] = u"ZEL3DVD.DLL";
inline constexpr char16_t Zel3DvdSettingsKey[] = u"Software\\ZEL\\Common\\ZEL3DVD";
inline constexpr char16_t Zel3DvdDrivesValue[] = u"DVDRAMDrives";

// The drive letter as code-page-932 text ("E"); non-zero for a DVD-RAM drive.
using TIsDVDRAM = Integer(const char* drive);

void RegisterZel3Dvd();

#pragma once
// The names the shell gives the drives of the prefix: the volume label, or without one the
// name of the drive's kind, followed by the letter, e.g. "ローカル ディスク (C:)". Each name
// holds its letter, so that two drives never share a name.

#include "platform/rtl/Types.h"

// The display name of a drive root ("C:\", "C:"); empty for an unmapped letter.
String DriveDisplayName(const String& rootPath);
// The name of a drive kind (a DRIVE_ code) when the drive has no label.
String DriveKindName(Cardinal driveType);

#pragma once
// The shell's file information for the drive roots of the prefix: the display name (ShellNames.h)
// and small or large icons of the drive's kind, drawn for this layer. Other paths get no answer.

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

struct SHFILEINFOW {
  HICON hIcon = nullptr;
  Integer iIcon = 0;
  Cardinal dwAttributes = 0;
  String szDisplayName;
  String szTypeName;
};

constexpr Cardinal SHGFI_ICON = 0x000000100;
constexpr Cardinal SHGFI_DISPLAYNAME = 0x000000200;
constexpr Cardinal SHGFI_TYPENAME = 0x000000400;
constexpr Cardinal SHGFI_SYSICONINDEX = 0x000004000;
constexpr Cardinal SHGFI_LARGEICON = 0x000000000;
constexpr Cardinal SHGFI_SMALLICON = 0x000000001;

// The system image list a SHGFI_SYSICONINDEX answer names.
using HIMAGELIST = std::uintptr_t;

// Fills info for a drive root ("C:\"); with SHGFI_ICON hIcon is a new icon (16 x 16 with
// SHGFI_SMALLICON, else 32 x 32) that the caller destroys. The answer is the system image list
// with SHGFI_SYSICONINDEX, else 1; 0 for a path that is no mapped drive's root.
std::uintptr_t SHGetFileInfo(const String& path, Cardinal fileAttributes, SHFILEINFOW& info, Cardinal flags);
// The icon size of a system image list: 16 for the small list, 32 for the large one.
bool ImageList_GetIconSize(HIMAGELIST list, Integer& cx, Integer& cy);

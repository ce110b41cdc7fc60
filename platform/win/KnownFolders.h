#pragma once
// The shell's special folders, by CSIDL and by known-folder id, in Windows form and without a
// trailing "\". The user's and the machine's folders come from the prefix's registry
// (...\Explorer\User Shell Folders, expanded, then ...\Explorer\Shell Folders), else from the
// defaults of a Wine prefix (C:\users\<user>\Documents, C:\ProgramData, C:\users\Public\...);
// the program and system folders are those of a 32-bit program (Environment.h).

#include "platform/rtl/Types.h"

using HRESULT = Integer;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

constexpr Integer CSIDL_DESKTOP = 0x0000;
constexpr Integer CSIDL_PROGRAMS = 0x0002;
constexpr Integer CSIDL_PERSONAL = 0x0005;
constexpr Integer CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
constexpr Integer CSIDL_FAVORITES = 0x0006;
constexpr Integer CSIDL_STARTUP = 0x0007;
constexpr Integer CSIDL_RECENT = 0x0008;
constexpr Integer CSIDL_SENDTO = 0x0009;
constexpr Integer CSIDL_STARTMENU = 0x000b;
constexpr Integer CSIDL_MYMUSIC = 0x000d;
constexpr Integer CSIDL_MYVIDEO = 0x000e;
constexpr Integer CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr Integer CSIDL_FONTS = 0x0014;
constexpr Integer CSIDL_TEMPLATES = 0x0015;
constexpr Integer CSIDL_COMMON_STARTMENU = 0x0016;
constexpr Integer CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr Integer CSIDL_COMMON_STARTUP = 0x0018;
constexpr Integer CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr Integer CSIDL_APPDATA = 0x001a;
constexpr Integer CSIDL_LOCAL_APPDATA = 0x001c;
constexpr Integer CSIDL_COMMON_APPDATA = 0x0023;
constexpr Integer CSIDL_WINDOWS = 0x0024;
constexpr Integer CSIDL_SYSTEM = 0x0025;
constexpr Integer CSIDL_PROGRAM_FILES = 0x0026;
constexpr Integer CSIDL_MYPICTURES = 0x0027;
constexpr Integer CSIDL_PROFILE = 0x0028;
constexpr Integer CSIDL_SYSTEMX86 = 0x0029;
constexpr Integer CSIDL_PROGRAM_FILESX86 = 0x002a;
constexpr Integer CSIDL_PROGRAM_FILES_COMMON = 0x002b;
constexpr Integer CSIDL_PROGRAM_FILES_COMMONX86 = 0x002c;
constexpr Integer CSIDL_COMMON_TEMPLATES = 0x002d;
constexpr Integer CSIDL_COMMON_DOCUMENTS = 0x002e;
constexpr Integer CSIDL_COMMON_MUSIC = 0x0035;
constexpr Integer CSIDL_COMMON_PICTURES = 0x0036;
constexpr Integer CSIDL_COMMON_VIDEO = 0x0037;
constexpr Integer CSIDL_FLAG_DONT_VERIFY = 0x4000;
constexpr Integer CSIDL_FLAG_CREATE = 0x8000;
constexpr Integer CSIDL_FLAG_MASK = 0xFF00;

constexpr Cardinal SHGFP_TYPE_CURRENT = 0;
constexpr Cardinal SHGFP_TYPE_DEFAULT = 1;

struct GUID {
  Cardinal Data1;
  Word Data2;
  Word Data3;
  Byte Data4[8];
  bool operator==(const GUID&) const = default;
};
using KNOWNFOLDERID = GUID;

constexpr KNOWNFOLDERID FOLDERID_Desktop{0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
constexpr KNOWNFOLDERID FOLDERID_Documents{0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
constexpr KNOWNFOLDERID FOLDERID_LocalAppData{0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
constexpr KNOWNFOLDERID FOLDERID_Profile{0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
constexpr KNOWNFOLDERID FOLDERID_ProgramData{0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
constexpr KNOWNFOLDERID FOLDERID_ProgramFiles{0x905E63B6, 0xC1BF, 0x494E, {0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A}};
constexpr KNOWNFOLDERID FOLDERID_ProgramFilesX64{0x6D809377, 0x6AF0, 0x444B, {0x89, 0x57, 0xA3, 0x77, 0x3F, 0x02, 0x20, 0x0E}};
constexpr KNOWNFOLDERID FOLDERID_ProgramFilesX86{0x7C5A40EF, 0xA0FB, 0x4BFC, {0x87, 0x4A, 0xC0, 0xF2, 0xE0, 0xB9, 0xFA, 0x8E}};
constexpr KNOWNFOLDERID FOLDERID_PublicDocuments{0xED4824AF, 0xDCE4, 0x45A8, {0x81, 0xE2, 0xFC, 0x79, 0x65, 0x08, 0x36, 0x34}};
constexpr KNOWNFOLDERID FOLDERID_RoamingAppData{0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
constexpr KNOWNFOLDERID FOLDERID_System{0x1AC14E77, 0x02E7, 0x4E5D, {0xB7, 0x44, 0x2E, 0xB1, 0xAE, 0x51, 0x98, 0xB7}};
constexpr KNOWNFOLDERID FOLDERID_Windows{0xF38BF404, 0x1D43, 0x42F2, {0x93, 0x05, 0x67, 0xDE, 0x0B, 0x28, 0xFC, 0x23}};

// The folder of a CSIDL (flags ignored); "" for an id it does not know. Nothing is checked on
// disk.
String ShellFolderPath(Integer csidl);

// The system's folder query: S_OK with the path; E_FAIL when the folder does not exist (unless
// CSIDL_FLAG_DONT_VERIFY is given, or CSIDL_FLAG_CREATE creates it); E_INVALIDARG for an
// unknown id. The path is cleared on failure.
HRESULT SHGetFolderPath(Integer csidl, Cardinal flags, String& path);
// The same by known-folder id. FOLDERID_ProgramFilesX64 fails with E_FAIL, as it does for a
// 32-bit program on Windows.
HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID& id, Cardinal flags, String& path);

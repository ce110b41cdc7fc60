#pragma once
// The archiver library "UNLHA32.DLL", built in and installed system-wide, behind the entry
// points below (texts in code page 932). The command lines of "Unlha" are those of
// LhaCommand.h; archives are read through liblhasa and written by LhaArchive.h.
//   Unlha                 0, or the error code of the command
//   UnlhaCheckArchive     mode 1: every header sound; mode 2: every member also decodes to
//                         its CRC. Non-zero when the archive passes.
// Every entry holds a bounded amount of memory whatever the archive claims; should an
// allocation fail all the same, or anything else raise an exception, the entry answers as for
// any failure (Unlha with LHA_ERROR_ENOUGH_MEMORY or LHA_ERROR_UNEXPECTED), never with an
// exception.
//   UnlhaGetFileCount     members, -1 for a file that is no sound archive
//   UnlhaSetCursorMode    no effect (no cursor to show)
//   UnlhaOpenArchive      a handle over the archive's member list, 0 when it cannot be read
//   UnlhaFindFirst/Next   0 while a member matches the mask (its name part, or its whole name
//                         for a mask with folders), filling the record; -1 at the end
//   UnlhaGetArcFileName   the archive's path
//   UnlhaGetArcFileSize   the archive's size in bytes
//   UnlhaGetVersion       the version × 100

#include <cstdint>

#include "platform/rtl/Types.h"

inline constexpr char16_t Unlha32Name[] = u"UNLHA32.DLL";
inline constexpr Word Unlha32Version = 100;

using HARC = std::uintptr_t;  // 0: none

constexpr std::size_t FNAME_MAX32 = 512;

// The per-member record of the find entries.
struct INDIVIDUALINFO {
  Cardinal dwOriginalSize = 0;
  Cardinal dwCompressedSize = 0;
  Cardinal dwCRC = 0;
  Cardinal uFlag = 0;
  Cardinal uOSType = 0;
  Word wRatio = 0;  // packed size in per mille of the original
  Word wDate = 0;   // packed DOS date and time of the last write (local)
  Word wTime = 0;
  char szFileName[FNAME_MAX32 + 1] = {};
  char dummy1[3] = {};
  char szAttribute[8] = {};
  char szMode[8] = {};
};

using TUnlha = int(std::uintptr_t window, const char* commandLine, char* output, Cardinal outputSize);
using TUnlhaCheckArchive = bool(const char* fileName, int mode);
using TUnlhaGetFileCount = int(const char* archiveFile);
using TUnlhaSetCursorMode = bool(bool cursorMode);
using TUnlhaOpenArchive = HARC(std::uintptr_t window, const char* fileName, Cardinal mode);
using TUnlhaCloseArchive = int(HARC archive);
using TUnlhaFindFirst = int(HARC archive, const char* wildName, INDIVIDUALINFO* info);
using TUnlhaFindNext = int(HARC archive, INDIVIDUALINFO* info);
using TUnlhaGetArcFileName = int(HARC archive, char* buffer, int size);
using TUnlhaGetArcFileSize = Cardinal(HARC archive);
using TUnlhaGetVersion = Word();

// Registers the module with the loader (done at start; again is harmless).
void RegisterUnlha32();

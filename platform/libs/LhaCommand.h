#pragma once
// The archiver's command lines: a command letter, "-" switches (chained as in "-x1m1"; those
// beginning with "j" stand alone), the archive, an optional base folder (an argument ending
// with "\" or ":") and masks or paths. Quoted arguments are taken literally: a "\" before the
// closing quote is part of the argument. Paths are Windows paths in code page 932.
//
//   e, x   extract the members whose name part matches a mask into the base folder (made when
//          missing). Folders of members are dropped, unless -x1 (always with x) keeps them; a
//          member that would then land outside the base folder is refused. -c0 (the default)
//          writes a member only over an older file, -c1 always, -jn only where none exists.
//          Times and attributes of members are restored. A name written with a root ("\dir\a",
//          "/a", "C:a") lands below the base folder without it. A member that would climb out
//          of the base folder, a link, and a member the file system refuses (a name or folder
//          it cannot make) are left out, the others extracted, and the call answers the first
//          refusal's code. A write that fails otherwise (a full disk, denied access, a device
//          error) ends the extraction with LHA_ERROR_CANNOT_WRITE or LHA_ERROR_MAKEDIRECTORY;
//          the last error is then the system's error of that write, and after a refused name
//          that of the refusal. A member's data is decoded into a file beside its target,
//          "<target>.<process id>.tmp", which takes the target's place only when the data is
//          whole; before a member is written, such files of its target whose process no
//          longer runs are removed.
//   a, u   add the files a path names (hidden ones too; with -d1 the sub-folders as well,
//          under their relative names, each with a folder entry), replacing members of the
//          same name; u only with files newer than their member. After a base folder, the
//          paths are relative to it and keep their folders in the members' names. Files are packed in pieces
//          as they are read; a file above 4 GiB - 1 is refused.
//   d      delete the matching members; none matching is no error.
// Other switches (-y, -+, -n, -jsb, -m1, -jf0) have no effect here.

#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"

constexpr int LHA_ERROR_TOO_LARGE = 0x800B;
constexpr int LHA_ERROR_FILE_CRC = 0x800C;
constexpr int LHA_ERROR_FILE_OPEN = 0x800D;
constexpr int LHA_ERROR_MAKEDIRECTORY = 0x8012;
constexpr int LHA_ERROR_CANNOT_WRITE = 0x8013;
constexpr int LHA_ERROR_HEADER_BROKEN = 0x8017;
constexpr int LHA_ERROR_NOT_SAFE_PATH = 0x8020;
constexpr int LHA_ERROR_COMMAND_NAME = 0x8021;
constexpr int LHA_ERROR_LINK_MEMBER = 0x8022;
constexpr int LHA_ERROR_ENOUGH_MEMORY = 0x8023;
constexpr int LHA_ERROR_UNEXPECTED = 0x8024;  // any other exception inside the library

struct TLhaCommand {
  char Letter = 0;
  std::set<std::string> Switches;  // without their "-": "x1", "m1", "c0", "jsb", "+"
  std::vector<String> Arguments;
};

// False for a line without a command or with an unclosed quote.
bool ParseLhaCommand(const AnsiString& line, TLhaCommand& command);
// 0, or one of the codes above.
int RunLhaCommand(const TLhaCommand& command);

// Whether the answer of an extraction, with the last error it left, tells only of members left
// out for their names or kinds (refused by the file system, climbing out of the base folder,
// links): the archive is sound and every other member was extracted.
bool IsLhaMemberRefusal(int code, Cardinal lastError);

// Whether a member name (folders separated by "\") matches a mask with Windows' wildcard rules:
// by its name part, or by its whole name when the mask has folders.
bool LhaMemberMatches(const String& memberName, const String& mask);

/*
 * Composes temporary file names from a folder, up to three prefix characters and four hex digits,
 * and without a given number creates the file to claim its name.
 */
#include "platform/win/TempFileName.h"

#include <chrono>

#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

String HexDigits(Cardinal value) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  String text(4, u'0');
  for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
  return text;
}

String NameFor(const String& pathName, const String& prefix, Cardinal number) {
  String folder = pathName;
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  return folder + prefix.substr(0, 3) + HexDigits(number) + u".TMP";
}

}  // namespace

Cardinal GetTempFileName(const String& pathName, const String& prefixString, Cardinal unique, String& tempFileName) {
  // A given number only yields a name: no file is created and none is looked for.
  if (unique != 0) {
    tempFileName = NameFor(pathName, prefixString, unique & 0xFFFF);
    return unique & 0xFFFF;
  }
  const auto start = static_cast<Cardinal>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (Cardinal step = 0; step < 0x10000; ++step) {
    // Zero becomes 1 because a return of 0 means failure.
    const Cardinal number = ((start + step) & 0xFFFF) == 0 ? 1 : (start + step) & 0xFFFF;
    const String name = NameFor(pathName, prefixString, number);
    // CREATE_NEW checks and creates in one step, so two callers cannot claim the same name.
    if (CreateFile(name, GENERIC_WRITE, 0, CREATE_NEW)) {
      tempFileName = name;
      return number;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

#pragma once
// Code page 932 as Windows converts it: decoding by its multi-byte and double-byte tables,
// an undecodable sequence giving U+30FB; encoding with its best-fit table, an unencodable
// character giving "?".

#include "platform/rtl/Types.h"

// Unicode text to code-page-932 bytes.
AnsiString StringToAnsi(const String& text);
// Code-page-932 bytes to Unicode text.
String AnsiToString(const AnsiString& bytes);
// Whether the byte starts a double-byte character (81-9F, E0-FC).
bool IsCp932LeadByte(Byte b);

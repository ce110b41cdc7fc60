#pragma once
// The process's character type (LC_CTYPE), which Xlib and the database engine read to take and
// give text such as file names: the user's when it is UTF-8, else C.UTF-8. Only the character
// type: numbers and messages keep the C locale the program relies on.

// Sets the character type; calling it again changes nothing.
void UseUtf8CharacterType();

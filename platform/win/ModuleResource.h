#pragma once
// Resources of modules (FindResource and the bytes it finds). The program's own resources
// (module 0) are registered in code. A built-in library's resources come from the reader
// registered under its file name, which is given the Windows path the library was loaded
// from: a resource-only library reads them from its own file, as data. Types and names
// compare without regard to case; a numbered resource is named "#" and its number.

#include <functional>
#include <optional>
#include <string>

#include "platform/rtl/Types.h"
#include "platform/win/Library.h"

using TResourceReader =
    std::function<std::optional<std::string>(const String& modulePath, const String& type, const String& name)>;

// Registers (or replaces) a resource of the program; bytes is asked each time it is found.
void RegisterProgramResource(const String& type, const String& name, std::function<std::string()> bytes);
void UnregisterProgramResource(const String& type, const String& name);
void RegisterResourceReader(const String& moduleName, TResourceReader reader);

// "#" and the number.
String ResourceNumberName(Integer number);

// The resource's bytes; nullopt when the module is not loaded, has no reader or lacks the
// resource.
std::optional<std::string> FindResource(HMODULE module, const String& name, const String& type);

/*
 * Answers resource look-ups from two tables: one holds the program's resources by type and name,
 * the other holds readers by library file name. FindResource takes the first for module 0 and
 * otherwise goes from the handle to its path, then to the reader. Keys are upper-cased both when
 * stored and when sought.
 */
#include "platform/win/ModuleResource.h"

#include <map>
#include <utility>

#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"

namespace {

using TKey = std::pair<String, String>;

// Built on first use, so a static initializer elsewhere can already register.
std::map<TKey, std::function<std::string()>>& ProgramResources() {
  static std::map<TKey, std::function<std::string()>> resources;
  return resources;
}

std::map<String, TResourceReader>& Readers() {
  static std::map<String, TResourceReader> readers;
  return readers;
}

TKey KeyOf(const String& type, const String& name) { return {UpperCase(type), UpperCase(name)}; }

}  // namespace

void RegisterProgramResource(const String& type, const String& name, std::function<std::string()> bytes) {
  ProgramResources()[KeyOf(type, name)] = std::move(bytes);
}

void UnregisterProgramResource(const String& type, const String& name) { ProgramResources().erase(KeyOf(type, name)); }

void RegisterResourceReader(const String& moduleName, TResourceReader reader) {
  Readers()[UpperCase(moduleName)] = std::move(reader);
}

// For example, 101 gives "#101".
String ResourceNumberName(Integer number) { return u"#" + IntToStr(number); }

std::optional<std::string> FindResource(HMODULE module, const String& name, const String& type) {
  if (module == 0) {
    const auto it = ProgramResources().find(KeyOf(type, name));
    if (it == ProgramResources().end()) return std::nullopt;
    return it->second();
  }
  const String path = GetModuleFileName(module);
  if (path.empty()) return std::nullopt;
  // Only the file name selects the reader; the full path goes on to it.
  const auto reader = Readers().find(UpperCase(ExtractFileName(path)));
  if (reader == Readers().end()) return std::nullopt;
  return reader->second(path, type, name);
}

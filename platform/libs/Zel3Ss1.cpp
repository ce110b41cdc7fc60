/*
 * Turns a list of typed, named resources into one byte string and back, and serves lookups from
 * such a file. A lookup goes through ReadLibraryResource, which reads the whole module file,
 * parses it and searches the result; nothing is kept between lookups. Failure travels as nullopt
 * from the byte reader upward.
 */
#include "platform/libs/Zel3Ss1.h"

#include <cstdint>

#include "platform/rtl/ByteReader.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileAccess.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Library.h"
#include "platform/win/ModuleResource.h"

namespace {

constexpr char kMagic[] = "ZEL3SS1\x1A";
// Leaves out the literal's terminating zero, so 8 bytes are written and compared: seven characters
// and 0x1A.
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;

std::optional<std::string> ReadText(TByteReader& reader) {
  const auto length = reader.Number(2);
  if (!length) return std::nullopt;
  return reader.Bytes(*length);
}

std::optional<std::string> ReadFileBytes(const String& path) {
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return bytes;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> ReadLibraryResource(const String& modulePath, const String& type, const String& name) {
  const auto file = ReadFileBytes(modulePath);
  if (!file) return std::nullopt;
  const auto resources = ReadResourceBundle(*file);
  if (!resources) return std::nullopt;
  // Type and name are matched without regard to case, so both sides are upper-cased; with
  // duplicates the first in the bundle wins.
  const String wantedType = UpperCase(type);
  const String wantedName = UpperCase(name);
  for (const TBundledResource& resource : *resources) {
    if (UpperCase(AnsiToString(resource.Type)) == wantedType && UpperCase(AnsiToString(resource.Name)) == wantedName) {
      return resource.Bytes;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string WriteResourceBundle(const std::vector<TBundledResource>& resources) {
  std::string out(kMagic, kMagicSize);
  PutLittleEndian(out, static_cast<std::uint32_t>(resources.size()), 4);
  for (const TBundledResource& resource : resources) {
    for (const std::string* text : {&resource.Type, &resource.Name}) {
      PutLittleEndian(out, static_cast<std::uint32_t>(text->size()), 2);
      out += *text;
    }
    PutLittleEndian(out, static_cast<std::uint32_t>(resource.Bytes.size()), 4);
    out += resource.Bytes;
  }
  return out;
}

std::optional<std::vector<TBundledResource>> ReadResourceBundle(const std::string& bundle) {
  TByteReader reader(bundle);
  if (!reader.Skip(std::string(kMagic, kMagicSize))) return std::nullopt;
  const auto count = reader.Number(4);
  if (!count) return std::nullopt;
  std::vector<TBundledResource> resources;
  // The count is not used to reserve memory: a count larger than the data ends at the first record
  // that cannot be read.
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto type = ReadText(reader);
    // Each step runs only if the one before succeeded, so testing bytes at the end covers all four
    // fields.
    auto name = type ? ReadText(reader) : std::nullopt;
    const auto size = name ? reader.Number(4) : std::nullopt;
    auto bytes = size ? reader.Bytes(*size) : std::nullopt;
    if (!bytes) return std::nullopt;
    resources.push_back({std::move(*type), std::move(*name), std::move(*bytes)});
  }
  // Bytes left over after the last record make the bundle invalid too.
  if (!reader.AtEnd()) return std::nullopt;
  return resources;
}

void RegisterZel3Ss1() {
  RegisterBuiltinModule(TBuiltinModule{Zel3Ss1Name, false, {}});
  RegisterResourceReader(Zel3Ss1Name, ReadLibraryResource);
}

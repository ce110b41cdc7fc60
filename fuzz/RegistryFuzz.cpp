// The registry store's hive files: a fuzzed file that parses is written, and the written text
// parses to a hive that writes the same text again; a copy of the hive writes it too.

#include <optional>
#include <string_view>

#include "fuzz/FuzzFiles.h"
#include "platform/win/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::optional<TRegistryHive> hive =
      TRegistryHive::Parse(std::string_view(reinterpret_cast<const char*>(bytes), size));
  if (!hive) return 0;
  const std::string text = hive->Format();
  const std::optional<TRegistryHive> again = TRegistryHive::Parse(text);
  if (!again) InvariantFailed("a written hive does not parse");
  if (again->Format() != text) InvariantFailed("a written hive writes otherwise once parsed again");
  if (TRegistryHive(*hive).Format() != text) InvariantFailed("a copied hive writes otherwise");
  return 0;
}

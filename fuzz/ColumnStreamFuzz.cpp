// The data-aware grid's column streams: a fuzzed stream is loaded into columns without a
// grid. Columns that load are saved, loaded into fresh columns and saved again; the two saves
// must be the same bytes.

#include <memory>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Filer.h"
#include "screen/grids/ssDBGridColumns.h"

namespace {

// The columns loaded from bytes; none when loading refuses them with one of its errors.
std::unique_ptr<TssDBGridColumns> Loaded(const std::string& bytes) {
  TMemoryStream stream;
  FillStream(stream, bytes);
  auto columns = std::make_unique<TssDBGridColumns>(
      nullptr, [](TssDBGridColumns* owner) { return std::make_unique<TssColumn>(owner); });
  if (!Accepted<EReadError, EComponentError>([&] { columns->LoadFromStream(stream); })) return nullptr;
  return columns;
}

std::string Saved(TssDBGridColumns& columns) {
  TMemoryStream stream;
  columns.SaveToStream(stream);
  return StreamBytes(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzPrefix();
  CheckWrittenReadsBack(std::string(reinterpret_cast<const char*>(bytes), size), Loaded, Saved);
  return 0;
}

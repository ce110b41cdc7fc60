// The resource library's data file "ZEL3SS1.DLL": a fuzzed bundle is read; one that reads is
// written back byte for byte. Each resource, and the whole input, is read as an animation
// clip; a clip that decodes is encoded and decoded again to the same frames and palette.

#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "platform/libs/Zel3Ss1.h"
#include "platform/vcl/AviClips.h"

namespace {

void CheckClip(const std::string& bytes) {
  const std::optional<TAviClip> clip = DecodeAviClip(bytes);
  if (!clip) return;
  const std::optional<TAviClip> again = DecodeAviClip(EncodeAviClip(*clip));
  if (!again) InvariantFailed("an encoded clip does not decode");
  if (again->Frames != clip->Frames || again->Palette != clip->Palette || again->Width != clip->Width ||
      again->Height != clip->Height || again->FrameMilliseconds != clip->FrameMilliseconds) {
    InvariantFailed("a clip changes on its way through the encoder");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  CheckClip(input);
  const std::optional<std::vector<TBundledResource>> resources = ReadResourceBundle(input);
  if (!resources) return 0;
  if (WriteResourceBundle(*resources) != input) InvariantFailed("a bundle is written back differently");
  for (const TBundledResource& resource : *resources) CheckClip(resource.Bytes);
  return 0;
}

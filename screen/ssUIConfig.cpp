/*
 * Holds one lazily made settings object and its active-edit colour.
 */
#include "screen/ssUIConfig.h"

namespace {

// TColor keeps blue in the high byte: blue AA, green FF, red FF.
constexpr TColor kDefaultActiveEditBackColor = 0xAAFFFF;

}  // namespace

TssUIConfig* TssUIConfig::GetInstance() {
  static std::unique_ptr<TssUIConfig> instance;
  // Made through Create because the constructor alone leaves the colour 0.
  if (!instance) instance = Create();
  return instance.get();
}

void TssUIConfig::SetActiveEditBackColor(TColor Value) {
  if (Value == FActiveEditBackColor) return;
  FActiveEditBackColor = Value;
}

TColor TssUIConfig::GetActiveEditBackColor() const { return FActiveEditBackColor; }

TColor TssUIConfig::GetDefaultActiveEditBackColor() const { return kDefaultActiveEditBackColor; }

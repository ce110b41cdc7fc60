#include "platform/vcl/Imm.h"

#include <map>

namespace {

std::map<HWND, TImeMode>& Modes() {
  static std::map<HWND, TImeMode> modes;
  return modes;
}

}  // namespace

void SetImeMode(HWND window, TImeMode mode) {
  if (mode == imDontCare) return;
  Modes()[window] = mode;
}

TImeMode GetImeMode(HWND window) {
  auto found = Modes().find(window);
  return found == Modes().end() ? imDontCare : found->second;
}

void ResetImeModes() { Modes().clear(); }

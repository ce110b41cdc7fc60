/*
 * Decides which module a standard animation clip is loaded from and hands that module and the
 * clip's resource number to the platform's control. SetCommonAVI tries the program's module, then
 * a library opened on demand, and falls back to the base class's own clip. The constructor
 * registers the program's clips, so they can be found before a clip is chosen. The library handle
 * is shared by the whole process.
 */
#include "screen/ssAnimat.h"

#include <iterator>
#include <memory>

#include "foundation/ssComFolder.h"
#include "foundation/ssOSVer.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/AviClips.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/ModuleResource.h"

namespace {

// Indexed by TCommonAVI, so the order must follow the enumeration; the assertion stops the build
// when the length no longer fits its last value.
constexpr Integer kResourceNumbers[] = {0, 150, 151, 152, 160, 161, 162, 163, 164};
static_assert(std::size(kResourceNumbers) == aviDeleteFile + 1);

constexpr Integer kProgramClips[] = {160, 164};

// The resource library, loaded at the first need and kept; freed at the end of the process.
class TResourceLibrary {
 public:
  ~TResourceLibrary() { Free(); }

  // While the handle is 0, also after a load that failed, each call tries to load again.
  HMODULE Handle() {
    // Only the bin folder's file, by its full path: a bare name would let the system's search
    // find a planted library.
    if (FHandle == 0) FHandle = LoadLibrary(CommonFolder()->BinFolder() + u"\\" + ssAnimateLibraryName);
    return FHandle;
  }

  void Free() {
    if (FHandle != 0) FreeLibrary(FHandle);
    // Clearing the handle lets a later Handle() load the library again and keeps the destructor
    // from freeing it twice.
    FHandle = 0;
  }

 private:
  HMODULE FHandle = 0;
};

TResourceLibrary& ResourceLibrary() {
  static TResourceLibrary library;
  return library;
}

// The clips the program file carries, registered with the first control.
void RegisterProgramAnimations() {
  // The static exists for its initializer, which runs once however many controls are created.
  static const bool registered = [] {
    for (Integer number : kProgramClips) {
      RegisterProgramResource(u"AVI", ResourceNumberName(number),
                              [number] { return EncodeAviClip(*DrawStandardAviClip(number)); });
    }
    return true;
  }();
  (void)registered;
}

bool HasAvi(HMODULE module, Integer number) {
  return FindResource(module, ResourceNumberName(number), u"AVI").has_value();
}

const TPublishedProperties<TssAnimate> registered(
    {EnumProperty<TssAnimate>(u"CommonAVI", u"TCommonAVI",
                              {u"aviNone", u"aviFindFolder", u"aviFindFile", u"aviFindComputer", u"aviCopyFiles",
                               u"aviCopyFile", u"aviRecycleFile", u"aviEmptyRecycle", u"aviDeleteFile"},
                              &TssAnimate::CommonAVI, &TssAnimate::SetCommonAVI),
     PublishedControlProperty(u"Color")});

}  // namespace

Integer CommonAVIResourceNumber(TCommonAVI value) { return kResourceNumbers[value]; }


void FreeAnimateResourceLibrary() { ResourceLibrary().Free(); }

TssAnimate::TssAnimate(TComponent* AOwner) : TAnimate(AOwner) { RegisterProgramAnimations(); }

void TssAnimate::SetResHandleId(HMODULE handle, Integer id) {
  // The loading flag covers both assignments and is cleared before Reset, so the reset meets the
  // new handle and id together. With both zero there is no clip to load and no reset.
  SetComponentStateFlag(csLoading, true);
  SetResHandle(handle);
  SetResId(id);
  SetComponentStateFlag(csLoading, false);
  if (handle != 0 || id != 0) Reset();
}

void TssAnimate::SetResHandleName(HMODULE handle, const String& name) {
  SetComponentStateFlag(csLoading, true);
  SetResHandle(handle);
  SetResName(name);
  SetComponentStateFlag(csLoading, false);
  if (handle != 0 || !name.empty()) Reset();
}

void TssAnimate::SetCommonAVI(TCommonAVI Value) {
  FCommonAVI = Value;
  if (!std::make_unique<TssOSVer>()->isAboveWinVista()) {
    TAnimate::SetCommonAVI(Value);
    return;
  }
  try {
    if (Value == aviNone) {
      SetResHandleId(0, 0);
      SetOpen(false);
      return;
    }
    const Integer number = CommonAVIResourceNumber(Value);
    // Module 0 means the program itself. aviCopyFiles has the value 4, which gives number 160, a
    // clip the program registers, so the search ends here.
    if (HasAvi(0, number)) {
      SetResHandleId(0, number);
      return;
    }
    const HMODULE library = ResourceLibrary().Handle();
    if (library != 0 && HasAvi(library, number)) {
      SetResHandleId(library, number);
      return;
    }
    TAnimate::SetCommonAVI(Value);
  } catch (const Exception&) {
    // An exception while the resources are searched or opened also ends with the platform's clip;
    // one thrown by this call reaches the caller.
    TAnimate::SetCommonAVI(Value);
  }
}

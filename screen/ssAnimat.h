#pragma once
// TssAnimate: the platform's animation control, whose standard clips come first from the
// program's own "AVI" resources, then from the suite's resource library "ZEL3SS1.DLL" in the
// bin folder, and only then from the system (from Windows Vista on; before it the system's
// clips are used as the platform does).

#include "platform/rtl/Types.h"
#include "platform/vcl/Animate.h"
#include "platform/win/Library.h"

// The name of the suite's resource library.
inline constexpr char16_t ssAnimateLibraryName[] = u"ZEL3SS1.DLL";

// The program carries the clips of copying files (160) and deleting a file (164).
class TssAnimate : public TAnimate {
  CLASS_INFO(TssAnimate, TAnimate)

 public:
  explicit TssAnimate(TComponent* AOwner);

  // The value last written, which may differ from the platform's (a clip taken from a
  // resource leaves the platform's at aviNone).
  TCommonAVI CommonAVI() const { return FCommonAVI; }
  void SetCommonAVI(TCommonAVI Value);

  void SetResHandleId(HMODULE handle, Integer id);
  void SetResHandleName(HMODULE handle, const String& name);

 private:
  TCommonAVI FCommonAVI = aviNone;
};

// The resource number of a standard clip (150 to 152, 160 to 164); 0 for aviNone.
Integer CommonAVIResourceNumber(TCommonAVI value);
// Frees the resource library when it was loaded (the unit's end does it too).
void FreeAnimateResourceLibrary();

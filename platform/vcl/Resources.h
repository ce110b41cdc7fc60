#pragma once
// Named pictures of the program and the system, drawn in code for the project: the system's
// message icons (IDI_xxx), the button glyphs "SSBBOK" to "SSBBALL", and whatever other units
// register. A resource is made the first time it is asked for. Names compare without regard
// to case, as Windows resource names do; the module handle is accepted and not told apart
// (0 and the program's module reach the same resources).
//
// The glyphs are strips of two 18 x 18 cells on olive (the transparent colour): the normal
// image and the disabled one (a white and grey outline of the same shape).

#include <functional>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Library.h"

RTL_EXCEPTION(EResNotFound, Exception);

// The system icons of LoadIcon(0, IDI_xxx).
enum : Integer {
  IDI_APPLICATION = 32512,
  IDI_HAND = 32513,
  IDI_QUESTION = 32514,
  IDI_EXCLAMATION = 32515,
  IDI_ASTERISK = 32516,
  IDI_WINLOGO = 32517,
  IDI_SHIELD = 32518,
  IDI_WARNING = IDI_EXCLAMATION,
  IDI_ERROR = IDI_HAND,
  IDI_INFORMATION = IDI_ASTERISK,
};

// An icon is 32 x 32, and holds the same picture at every size the desktop shows.
inline constexpr Integer IconSize = 32;
inline constexpr Integer IconResourceSizes[] = {16, 32, 48};

// The shared icon of a system icon id, or nullptr for an id there is none of.
HICON LoadIcon(HMODULE instance, Integer iconId);
// A named icon resource (registered with RegisterIconResource), or nullptr. The program's own
// icon is "MAINICON"; until the program registers one, it is the system's application icon.
HICON LoadIcon(HMODULE instance, const String& name);

// Draws a resource's picture into a bitmap of the resource's own size.
using TBitmapPainter = std::function<void(TBitmap& bitmap)>;
// Draws an icon's picture at size x size pixels (each of IconResourceSizes).
using TIconPainter = std::function<TSurfacePtr(Integer size)>;
// Draws a picture on the grid of an IconSize icon, whatever size it is painted at.
using TIconMotif = void (*)(cairo_t* cr);
// The motif scaled to size x size pixels: an icon painter for a picture drawn on the grid.
TSurfacePtr PaintIconMotif(TIconMotif motif, Integer size);

// Registers a bitmap resource under a name (replacing one of the same name).
void RegisterBitmapResource(const String& name, Integer width, Integer height, TBitmapPainter painter);
void RegisterIconResource(const String& name, TIconPainter painter);
bool HasBitmapResource(HMODULE instance, const String& name);
// Fills bitmap with a copy of the resource's picture; EResNotFound when there is none.
void LoadBitmapResource(HMODULE instance, const String& name, TBitmap& bitmap);

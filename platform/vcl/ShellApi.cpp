/*
 * Answers shell queries for mapped drive roots and draws their icons with cairo. SHGetFileInfo
 * checks that the path is a root, finds the drive type, and from it fills the fields the flags ask
 * for; DriveIcon paints the picture in the colours and shape LookOf selects. No state is kept
 * between calls.
 */
#include "platform/vcl/ShellApi.h"

#include <cairo.h>

#include "platform/win/Prefix.h"
#include "platform/win/ShellNames.h"
#include "platform/win/Volume.h"

namespace {

constexpr HIMAGELIST SmallImageList = 1;
constexpr HIMAGELIST LargeImageList = 2;

struct TKindLook {
  double Red, Green, Blue;
  bool Disc;
};

TKindLook LookOf(Cardinal driveType) {
  switch (driveType) {
    case DRIVE_REMOVABLE: return {0.35, 0.55, 0.85, false};
    case DRIVE_REMOTE: return {0.30, 0.65, 0.35, false};
    case DRIVE_CDROM: return {0.75, 0.75, 0.80, true};
    default: return {0.55, 0.55, 0.58, false};
  }
}

// A drive of the kind: a disc for CD-ROM drives, else a case with a lamp.
HICON DriveIcon(Cardinal driveType, Integer size) {
  TKindLook look = LookOf(driveType);
  TSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  cairo_t* cr = cairo_create(image.get());
  // Shapes are laid out on a 16 unit grid and scaled, so size 32 doubles everything, the line
  // width included.
  cairo_scale(cr, size / 16.0, size / 16.0);
  cairo_set_line_width(cr, 1);
  if (look.Disc) {
    cairo_arc(cr, 8, 8, 6.5, 0, 6.2832);
    cairo_set_source_rgb(cr, look.Red, look.Green, look.Blue);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_stroke(cr);
    cairo_arc(cr, 8, 8, 1.8, 0, 6.2832);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  } else {
    // The half offsets make a line of width 1 cover whole pixels at size 16: an edge at 1.5 fills
    // 1 to 2.
    cairo_rectangle(cr, 1.5, 5.5, 13, 6);
    cairo_set_source_rgb(cr, look.Red, look.Green, look.Blue);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_stroke(cr);
    cairo_rectangle(cr, 11, 8, 2, 1.5);
    cairo_set_source_rgb(cr, 0.2, 0.85, 0.2);
    cairo_fill(cr);
    if (driveType == DRIVE_REMOTE) {
      cairo_move_to(cr, 8, 11.5);
      cairo_line_to(cr, 8, 15);
      cairo_move_to(cr, 3, 15);
      cairo_line_to(cr, 13, 15);
      cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
  return CreateIconFromSurface(std::move(image));
}

}  // namespace

std::uintptr_t SHGetFileInfo(const String& path, Cardinal, SHFILEINFOW& info, Cardinal flags) {
  // The length is tested first, so the indexing stays within the string.
  bool root = (path.size() == 2 || (path.size() == 3 && path[2] == u'\\')) && path[1] == u':' && IsDriveLetter(path[0]);
  if (!root || !IsDriveMapped(path[0])) return 0;
  Cardinal driveType = GetDriveType(path);
  // Cleared only once the path is accepted; an answer of 0 leaves info untouched.
  info = SHFILEINFOW{};
  if (flags & SHGFI_DISPLAYNAME) info.szDisplayName = DriveDisplayName(path);
  if (flags & SHGFI_TYPENAME) info.szTypeName = DriveKindName(driveType);
  bool small = (flags & SHGFI_SMALLICON) != 0;
  if (flags & SHGFI_ICON) info.hIcon = DriveIcon(driveType, small ? 16 : 32);
  info.iIcon = static_cast<Integer>(driveType);
  // The small list's value is also 1, so a caller tells a list from plain success by the flag it
  // passed.
  if (flags & SHGFI_SYSICONINDEX) return small ? SmallImageList : LargeImageList;
  return 1;
}

bool ImageList_GetIconSize(HIMAGELIST list, Integer& cx, Integer& cy) {
  if (list != SmallImageList && list != LargeImageList) return false;
  cx = cy = list == SmallImageList ? 16 : 32;
  return true;
}

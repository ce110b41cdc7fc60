/*
 * Draws the icon as cairo paths, the sheet first and the badge over its lower right corner, and
 * registers a callback that paints it at whatever size is asked for.
 */
#include "tool/TQVBugIcon.h"

#include <cairo.h>

#include <cmath>

#include "platform/rtl/Types.h"
#include "platform/vcl/Resources.h"

namespace {

void Sheet(cairo_t* cr) {
  cairo_move_to(cr, 4.5, 1.5);
  cairo_line_to(cr, 18.5, 1.5);
  cairo_line_to(cr, 24.5, 7.5);
  cairo_line_to(cr, 24.5, 28.5);
  cairo_line_to(cr, 4.5, 28.5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Keeps the path for the outline's stroke.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 18.5, 1.5);
  cairo_line_to(cr, 18.5, 7.5);
  cairo_line_to(cr, 24.5, 7.5);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.75);
  cairo_set_line_width(cr, 2);
  for (const double y : {7.0, 12.0, 17.0}) {
    cairo_move_to(cr, 8, y);
    // The line at 7 stops at 16, clear of the fold that begins at 18.5.
    cairo_line_to(cr, y < 8 ? 16 : 21, y);
  }
  cairo_stroke(cr);
}

// A green disc with a white tick: the codes set right.
void Badge(cairo_t* cr) {
  cairo_new_sub_path(cr);
  // Spans 12.5 to 31.5 on both axes.
  cairo_arc(cr, 22, 22, 9.5, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.1, 0.55, 0.2);
  cairo_fill(cr);
  cairo_move_to(cr, 17, 22.5);
  cairo_line_to(cr, 20.5, 26);
  cairo_line_to(cr, 27, 18);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// A report sheet whose codes are set right, on the grid of an icon.
void ProgramMotif(cairo_t* cr) {
  Sheet(cr);
  Badge(cr);
}

}  // namespace

void RegisterProgramIcon() {
  RegisterIconResource(u"MAINICON", [](Integer size) { return PaintIconMotif(ProgramMotif, size); });
}

/*
 * Draws button glyphs and icons with Cairo and hands them out by name or number. Two registries,
 * built on first use, map upper-case names to painters; a picture is painted when it is first
 * asked for and then kept in its entry. Registering under an existing name replaces the painter,
 * so the next load paints anew. Glyph motifs draw in an 18-pixel cell, icon motifs in IconSize
 * units that are scaled to the wanted size.
 */
#include "platform/vcl/Resources.h"

#include <cmath>
#include <map>
#include <vector>

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Canvas.h"

namespace {

// ---- colours of the pictures (the 16-colour palette the glyphs are drawn in)

struct TRgb {
  // Components run from 0 to 1, as Cairo takes them.
  double R, G, B;
};

constexpr TRgb Olive{128 / 255.0, 128 / 255.0, 0};
constexpr TRgb Green{0, 128 / 255.0, 0};
constexpr TRgb Red{1, 0, 0};
constexpr TRgb Maroon{128 / 255.0, 0, 0};
constexpr TRgb Aqua{0, 1, 1};
constexpr TRgb Black{0, 0, 0};
constexpr TRgb White{1, 1, 1};
constexpr TRgb Yellow{1, 1, 0};
constexpr TRgb Silver{192 / 255.0, 192 / 255.0, 192 / 255.0};

void Use(cairo_t* cr, TRgb color) { cairo_set_source_rgb(cr, color.R, color.G, color.B); }

// Draws an open line through the points. Only colour and width are set here, so a line cap chosen
// by the caller stays in force, which ErrorIcon relies on.
void Stroke(cairo_t* cr, TRgb color, double width, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
    first = false;
  }
  Use(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void Disc(cairo_t* cr, TRgb color, double x, double y, double radius) {
  // Without a new sub-path, Cairo would draw a line from the current point to the start of the
  // arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  Use(cr, color);
  cairo_fill(cr);
}

void Ring(cairo_t* cr, TRgb color, double width, double x, double y, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  Use(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// An arc with an arrow head at its end.
void CirclingArrow(cairo_t* cr, TRgb color, double from, double to) {
  constexpr double cx = 9, cy = 9, radius = 5.5;
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, radius, from, to);
  Use(cr, color);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The end point of the arc and the unit tangent there, pointing the way the angle grows.
  const double ex = cx + radius * std::cos(to);
  const double ey = cy + radius * std::sin(to);
  const double tx = -std::sin(to);
  const double ty = std::cos(to);
  // The tip lies 3 ahead along the tangent, the base corners 3 to either side of the end point.
  // For to = 0 the arc ends at (14.5, 9), the tip is at (14.5, 12) and the base runs from 11.5 to
  // 17.5.
  cairo_move_to(cr, ex + 3 * tx, ey + 3 * ty);
  cairo_line_to(cr, ex - 3 * ty, ey + 3 * tx);
  cairo_line_to(cr, ex + 3 * ty, ey - 3 * tx);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// ---- the button glyphs: the normal cell is drawn, the disabled cell made from it

using TGlyphMotif = void (*)(cairo_t* cr);

void Tick(cairo_t* cr) { Stroke(cr, Green, 3, {{3, 9}, {7, 13}, {15, 4}}); }

void Cross(cairo_t* cr) {
  Stroke(cr, Red, 3, {{4, 4}, {14, 14}});
  Stroke(cr, Red, 3, {{14, 4}, {4, 14}});
}

void QuestionMark(cairo_t* cr) {
  cairo_new_sub_path(cr);
  // The arc sweeps from the left over the top to the lower right, and the line that follows leads
  // back to the middle as the stem.
  cairo_arc(cr, 9, 6.5, 3.5, M_PI, 2.25 * M_PI);
  cairo_line_to(cr, 9, 11);
  Use(cr, Aqua);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_rectangle(cr, 8, 13, 2.5, 2.5);
  cairo_fill(cr);
}

void NoEntry(cairo_t* cr) {
  Ring(cr, Red, 2, 9, 9, 6.5);
  Stroke(cr, Red, 2, {{4.5, 13.5}, {13.5, 4.5}});
}

void OpenDoor(cairo_t* cr) {
  // Half coordinates centre a one-pixel stroke on whole pixels: a line at 4.5 covers 4 to 5. The
  // leaf and then the knob are painted over this frame, so the order matters.
  cairo_rectangle(cr, 4.5, 2.5, 10, 14);
  Use(cr, Black);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 5, 3);
  cairo_line_to(cr, 10, 5);
  cairo_line_to(cr, 10, 17);
  cairo_line_to(cr, 5, 16);
  cairo_close_path(cr);
  Use(cr, Maroon);
  cairo_fill(cr);
  cairo_rectangle(cr, 8, 10, 1, 1);
  Use(cr, Yellow);
  cairo_fill(cr);
}

void CirclingArrows(cairo_t* cr) {
  // With y pointing down, angles from pi to 2 pi are the upper half. The two arcs leave a gap of
  // 0.2 pi at each side for the arrow heads.
  CirclingArrow(cr, Green, M_PI * 1.1, M_PI * 1.9);
  CirclingArrow(cr, Green, M_PI * 0.1, M_PI * 0.9);
}

void Walker(cairo_t* cr) {
  Disc(cr, Green, 10, 3.5, 2);
  Stroke(cr, Green, 2, {{10, 6}, {9, 11}});
  Stroke(cr, Green, 2, {{9, 11}, {6, 16}});
  Stroke(cr, Green, 2, {{9, 11}, {12, 16}});
  Stroke(cr, Green, 2, {{6, 9}, {10, 7}, {13, 10}});
}

void DoubleTick(cairo_t* cr) {
  Stroke(cr, Green, 2, {{1, 9}, {4, 12}, {10, 4}});
  Stroke(cr, Green, 2, {{7, 11}, {10, 14}, {17, 5}});
}

// The motifs' coordinates are written for this size, so changing it means redrawing them.
constexpr Integer GlyphCell = 18;

// Draws the motif into the first cell and its white-over-grey silhouette into the second.
void PaintGlyphStrip(TBitmap& bitmap, TGlyphMotif motif) {
  bitmap.SetSize(2 * GlyphCell, GlyphCell);
  cairo_surface_t* surface = bitmap.Surface();
  cairo_t* cr = cairo_create(surface);
  // Without blended edges each pixel is either plain background or plain motif colour, which the
  // comparison below depends on.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  Use(cr, Olive);
  cairo_paint(cr);
  // Keeps the motif out of the second cell, which is built from the first one.
  cairo_rectangle(cr, 0, 0, GlyphCell, GlyphCell);
  cairo_clip(cr);
  motif(cr);
  cairo_destroy(cr);
  // The drawing has to reach the surface before the canvas reads its pixels.
  cairo_surface_flush(surface);
  TCanvas& canvas = *bitmap.Canvas();
  // Must be the same colour as Olive above, since the shape is every pixel that differs from it. A
  // motif that used this colour would get holes in its disabled picture.
  const TColor background = static_cast<TColor>(RGB(128, 128, 0));
  std::vector<TPoint> shape;
  for (Integer y = 0; y < GlyphCell; ++y) {
    for (Integer x = 0; x < GlyphCell; ++x) {
      if (canvas.Pixels(x, y) != background) shape.push_back({x, y});
    }
  }
  // The white copy is shifted one pixel right and down and dropped where it would leave the cell.
  // Shape pixel (5, 5) gives white at (24, 6) and grey at (23, 5).
  for (const TPoint& p : shape) {
    if (p.X + 1 < GlyphCell && p.Y + 1 < GlyphCell) canvas.SetPixels(GlyphCell + p.X + 1, p.Y + 1, clWhite);
  }
  // Grey goes on after all the white, so it wins where the two overlap and white remains only as a
  // lower right edge.
  for (const TPoint& p : shape) canvas.SetPixels(GlyphCell + p.X, p.Y, clGray);
  bitmap.SetPixelFormat(pf4bit);
}

// ---- the system's message icons

void InformationIcon(cairo_t* cr) {
  Disc(cr, TRgb{0.1, 0.35, 0.8}, 16, 16, 14.5);
  Ring(cr, White, 1.5, 16, 16, 13.5);
  Disc(cr, White, 16, 9, 2.2);
  cairo_rectangle(cr, 14, 13, 4, 11);
  Use(cr, White);
  cairo_fill(cr);
}

void WarningIcon(cairo_t* cr) {
  cairo_move_to(cr, 16, 2);
  cairo_line_to(cr, 30.5, 28.5);
  cairo_line_to(cr, 1.5, 28.5);
  cairo_close_path(cr);
  Use(cr, TRgb{1, 0.8, 0});
  // Keeps the triangle's path so that the outline can be stroked along it.
  cairo_fill_preserve(cr);
  Use(cr, TRgb{0.45, 0.35, 0});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 14.2, 10);
  cairo_line_to(cr, 17.8, 10);
  cairo_line_to(cr, 17, 20);
  cairo_line_to(cr, 15, 20);
  cairo_close_path(cr);
  Use(cr, Black);
  cairo_fill(cr);
  Disc(cr, Black, 16, 24, 1.8);
}

void ErrorIcon(cairo_t* cr) {
  Disc(cr, TRgb{0.85, 0.1, 0.1}, 16, 16, 14.5);
  Ring(cr, White, 1.5, 16, 16, 13.5);
  // Stays set on the context, so both strokes of the cross get round ends.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Stroke(cr, White, 3.5, {{10.5, 10.5}, {21.5, 21.5}});
  Stroke(cr, White, 3.5, {{21.5, 10.5}, {10.5, 21.5}});
}

void QuestionIcon(cairo_t* cr) {
  Disc(cr, TRgb{0.1, 0.35, 0.8}, 16, 16, 14.5);
  Ring(cr, White, 1.5, 16, 16, 13.5);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 16, 12, 4.5, M_PI, 2.3 * M_PI);
  cairo_line_to(cr, 16, 19);
  Use(cr, White);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  Disc(cr, White, 16, 24, 2);
}

void ApplicationIcon(cairo_t* cr) {
  // The half coordinates put the one-pixel border on whole pixels at the base size; the title bar
  // and the grey area are then painted inside it.
  cairo_rectangle(cr, 3.5, 5.5, 25, 21);
  Use(cr, White);
  cairo_fill_preserve(cr);
  Use(cr, TRgb{0.3, 0.3, 0.3});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, 4, 6, 24, 4);
  Use(cr, TRgb{0.2, 0.4, 0.75});
  cairo_fill(cr);
  cairo_rectangle(cr, 7, 13, 18, 10);
  Use(cr, Silver);
  cairo_fill(cr);
}

// The painter's picture at every size of an icon resource.
TSharedIcon MakeIconResource(const TIconPainter& painter) {
  std::vector<TSurfacePtr> otherSizes;
  for (const Integer size : IconResourceSizes) {
    // The base size is painted separately as the main picture, so it is left out of the others.
    if (size != IconSize) otherSizes.push_back(painter(size));
  }
  return CreateSharedIcon(painter(IconSize), std::move(otherSizes));
}

// ---- the registry

struct TBitmapEntry {
  Integer Width;
  Integer Height;
  // Called with a bitmap already created at Width x Height.
  TBitmapPainter Painter;
  // Null until the first load; every later load is served from it.
  std::shared_ptr<TBitmap> Made;
};

struct TIconEntry {
  TIconPainter Painter;
  TSharedIcon Made{};
  // Replaced icons, whose handles stay valid for those who hold them.
  std::vector<TSharedIcon> Former{};
};

// Makes names case-insensitive. Each access to the registries has to go through it, or an entry
// stored in upper case would not be found.
String Key(const String& name) { return UpperCase(name); }

std::map<String, TBitmapEntry>& Bitmaps() {
  // Built on the first call, so a registration that runs during static initialisation finds the
  // table ready, built-in glyphs included.
  static std::map<String, TBitmapEntry> bitmaps = [] {
    struct TGlyph {
      const char16_t* Name;
      TGlyphMotif Motif;
    };
    constexpr TGlyph glyphs[] = {
        {u"SSBBOK", Tick},          {u"SSBBYES", Tick},        {u"SSBBCANCEL", Cross},
        {u"SSBBABORT", Cross},      {u"SSBBHELP", QuestionMark}, {u"SSBBNO", NoEntry},
        {u"SSBBCLOSE", OpenDoor},   {u"SSBBRETRY", CirclingArrows}, {u"SSBBIGNORE", Walker},
        {u"SSBBALL", DoubleTick},
    };
    std::map<String, TBitmapEntry> table;
    for (const TGlyph& glyph : glyphs) {
      // A copy for the lambda to capture, because the painter outlives the local glyph array.
      const TGlyphMotif motif = glyph.Motif;
      table[Key(glyph.Name)] = {2 * GlyphCell, GlyphCell, [motif](TBitmap& bitmap) { PaintGlyphStrip(bitmap, motif); },
                                nullptr};
    }
    return table;
  }();
  return bitmaps;
}

std::map<String, TIconEntry>& NamedIcons() {
  static std::map<String, TIconEntry> icons = [] {
    std::map<String, TIconEntry> table;
    table[Key(u"MAINICON")] = {[](Integer size) { return PaintIconMotif(ApplicationIcon, size); }};
    return table;
  }();
  return icons;
}

TIconMotif SystemIconMotif(Integer iconId) {
  switch (iconId) {
    case IDI_APPLICATION:
    case IDI_WINLOGO:
    case IDI_SHIELD: return ApplicationIcon;
    case IDI_HAND: return ErrorIcon;
    case IDI_QUESTION: return QuestionIcon;
    case IDI_EXCLAMATION: return WarningIcon;
    case IDI_ASTERISK: return InformationIcon;
    default: return nullptr;
  }
}

}  // namespace

TSurfacePtr PaintIconMotif(TIconMotif motif, Integer size) {
  TSurfacePtr surface = CreateImageSurface(size, size);
  cairo_t* cr = cairo_create(surface.get());
  // Motifs keep one set of coordinates for all sizes: at twice IconSize the scale is 2 and strokes
  // grow along with the shapes.
  const double scale = static_cast<double>(size) / IconSize;
  cairo_scale(cr, scale, scale);
  motif(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

HICON LoadIcon(HMODULE, Integer iconId) {
  // Entries are never removed, so a returned handle stays valid and the same number gives the same
  // handle again. Unknown numbers return null and are not stored.
  static std::map<Integer, TSharedIcon> made;
  auto found = made.find(iconId);
  if (found != made.end()) return found->second.get();
  const TIconMotif motif = SystemIconMotif(iconId);
  if (motif == nullptr) return nullptr;
  return made.emplace(iconId, MakeIconResource([motif](Integer size) { return PaintIconMotif(motif, size); }))
      .first->second.get();
}

HICON LoadIcon(HMODULE, const String& name) {
  auto found = NamedIcons().find(Key(name));
  if (found == NamedIcons().end()) return nullptr;
  TIconEntry& entry = found->second;
  // Painted at every resource size on the first request; later calls return the same handle until
  // the name is registered again.
  if (!entry.Made) entry.Made = MakeIconResource(entry.Painter);
  return entry.Made.get();
}

void RegisterBitmapResource(const String& name, Integer width, Integer height, TBitmapPainter painter) {
  // Replaces the whole entry with an empty Made, so a picture painted by an earlier painter is not
  // served again.
  Bitmaps()[Key(name)] = {width, height, std::move(painter), nullptr};
}

void RegisterIconResource(const String& name, TIconPainter painter) {
  TIconEntry& entry = NamedIcons()[Key(name)];
  entry.Painter = std::move(painter);
  // Moving the icon out also empties Made, which makes the next LoadIcon use the new painter.
  if (entry.Made) entry.Former.push_back(std::move(entry.Made));
}

bool HasBitmapResource(HMODULE, const String& name) { return Bitmaps().count(Key(name)) != 0; }

void LoadBitmapResource(HMODULE, const String& name, TBitmap& bitmap) {
  auto found = Bitmaps().find(Key(name));
  // An unknown name throws here, while LoadIcon returns null for one; HasBitmapResource lets a
  // caller ask first.
  if (found == Bitmaps().end()) throw EResNotFound(u"Resource " + name + u" not found");
  TBitmapEntry& entry = found->second;
  if (!entry.Made) {
    auto made = std::make_shared<TBitmap>(entry.Width, entry.Height);
    entry.Painter(*made);
    // Stored only once painting has succeeded: if the painter throws, Made stays null and the next
    // load tries again.
    entry.Made = made;
  }
  bitmap.Assign(entry.Made.get());
}

/*
 * Draws the system's standard clips as palette-indexed frames and converts clips to and from a
 * compact byte form. The bytes hold a magic, the sizes and timing, the palette, and then each
 * frame as runs of a count and a colour index. The decoder answers nullopt at the first thing that
 * does not fit, so a caller gets a whole clip or none. Standard clips skip the byte form: each
 * scene is a function of time that paints one frame per call.
 */
#include "platform/vcl/AviClips.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "platform/rtl/ByteReader.h"

namespace {

// The array has a fifth byte, the terminating zero, hence the explicit length 4 where it is used.
constexpr char kMagic[] = "SSAV";
constexpr Integer kWidth = 80;
constexpr Integer kHeight = 48;
constexpr Integer kFrames = 12;
constexpr Cardinal kFrameMilliseconds = 80;

// The palette of the standard clips; index 0 is the background.
enum : Byte { cBack, cInk, cFolder, cFolderTab, cPaper, cLine, cScreen, cBin, cRed, cGlass };
// Entries stand in the order of the enumeration above. cPaper is as white as cBack but needs its
// own index, because TAnimate replaces index 0 with the control's colour.
const std::vector<TColorRef> kPalette = {
    RGB(255, 255, 255), RGB(0, 0, 0),    RGB(240, 200, 80), RGB(190, 140, 30),  RGB(255, 255, 255),
    RGB(150, 150, 150), RGB(40, 90, 200), RGB(70, 150, 90), RGB(210, 40, 40), RGB(170, 210, 250),
};

std::optional<std::vector<Byte>> ReadFrame(TByteReader& reader, std::size_t pixels, std::size_t colours) {
  std::vector<Byte> frame;
  frame.reserve(pixels);
  while (frame.size() < pixels) {
    const auto count = reader.Number(1);
    const auto index = count ? reader.Number(1) : std::nullopt;
    // A count of zero would keep the loop from advancing, an index past the palette would be
    // looked up out of range when painted, and a run may not cross the frame's end. index is set
    // only if count is, so testing it covers both.
    if (!index || *count == 0 || *index >= colours || frame.size() + *count > pixels) return std::nullopt;
    frame.insert(frame.end(), *count, static_cast<Byte>(*index));
  }
  return frame;
}

// One frame being drawn, in palette indexes.
class TFramePainter {
 public:
  TFramePainter() : FPixels(static_cast<std::size_t>(kWidth * kHeight), cBack) {}

  std::vector<Byte> Pixels() const { return FPixels; }

  void Put(Integer x, Integer y, Byte colour) {
    // Scenes may move a picture off the frame, as the paper rising from the bin in 163, so the
    // shapes rely on the clipping here.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    FPixels[static_cast<std::size_t>(y * kWidth + x)] = colour;
  }

  // right and bottom are exclusive: Fill(2, 3, 9, 4) paints one row of seven pixels.
  void Fill(Integer left, Integer top, Integer right, Integer bottom, Byte colour) {
    for (Integer y = top; y < bottom; ++y) {
      for (Integer x = left; x < right; ++x) Put(x, y, colour);
    }
  }

  // A filled box with an outline in ink.
  void Box(Integer left, Integer top, Integer right, Integer bottom, Byte colour) {
    Fill(left, top, right, bottom, cInk);
    Fill(left + 1, top + 1, right - 1, bottom - 1, colour);
  }

  void Folder(Integer x, Integer y) {
    // The tab goes first, since the body then covers its lower two rows and leaves three showing.
    Box(x, y, x + 10, y + 5, cFolderTab);
    Box(x, y + 3, x + 22, y + 17, cFolder);
  }

  void Paper(Integer x, Integer y) {
    Box(x, y, x + 11, y + 14, cPaper);
    for (Integer line = 0; line < 3; ++line) Fill(x + 2, y + 3 + 3 * line, x + 9, y + 4 + 3 * line, cLine);
  }

  void Bin(Integer x, Integer y) {
    Box(x - 1, y, x + 17, y + 3, cBin);
    // The body starts on the lid's last row, so the two share one ink line.
    Box(x, y + 2, x + 16, y + 20, cBin);
    for (Integer bar = 1; bar < 4; ++bar) Fill(x + 4 * bar, y + 5, x + 4 * bar + 1, y + 17, cInk);
  }

  void Monitor(Integer x, Integer y) {
    Box(x, y, x + 24, y + 17, cScreen);
    Fill(x + 9, y + 17, x + 15, y + 20, cInk);
    Fill(x + 5, y + 20, x + 19, y + 22, cInk);
  }

  void Magnifier(Integer cx, Integer cy) {
    for (Integer y = -6; y <= 6; ++y) {
      for (Integer x = -6; x <= 6; ++x) {
        const Integer d = x * x + y * y;
        // Squared distances save a root: up to 36 is inside radius 6, and from 20 on it is rim.
        // (4, 2) gives 20 and is ink, (3, 3) gives 18 and is glass.
        if (d <= 36) Put(cx + x, cy + y, d >= 20 ? cInk : cGlass);
      }
    }
    // Six overlapping blocks, each a pixel further right and down, make the slanted handle.
    for (Integer step = 0; step < 6; ++step) {
      Fill(cx + 4 + step, cy + 4 + step, cx + 7 + step, cy + 6 + step, cInk);
    }
  }

  void Cross(Integer x, Integer y) {
    for (Integer step = 0; step < 10; ++step) {
      Fill(x + step, y + step, x + step + 2, y + step + 2, cRed);
      // Starts at x + 9 because the blocks are two wide; both diagonals then span the same 11
      // columns.
      Fill(x + 9 - step, y + step, x + 11 - step, y + step + 2, cRed);
    }
  }

 private:
  std::vector<Byte> FPixels;
};

// A point on the arc from (x0, y0) to (x1, y1), rising by lift, at t from 0 to 1.
std::pair<Integer, Integer> Arc(double t, Integer x0, Integer y0, Integer x1, Integer y1, Integer lift) {
  const double x = x0 + (x1 - x0) * t;
  // y grows downwards, so subtracting the sine lifts the path: halfway from (10, 26) to (59, 26)
  // with lift 18 is (35, 8).
  const double y = y0 + (y1 - y0) * t - std::sin(std::numbers::pi * t) * lift;
  return {static_cast<Integer>(std::lround(x)), static_cast<Integer>(std::lround(y))};
}

// A magnifier circling over a picture.
void Search(TFramePainter& frame, double t) {
  // One full turn per loop around (44, 22): t = 0.25 puts the lens at (44, 29).
  const double angle = 2 * std::numbers::pi * t;
  frame.Magnifier(static_cast<Integer>(std::lround(44 + 12 * std::cos(angle))),
                  static_cast<Integer>(std::lround(22 + 7 * std::sin(angle))));
}

void PaperAlongArc(TFramePainter& frame, double t, Integer x1, Integer y1) {
  const auto [x, y] = Arc(t, 10, 26, x1, y1, 18);
  frame.Paper(x, y);
}

using TScene = std::function<void(TFramePainter& frame, double t)>;

struct TSceneRow {
  Integer Number;
  TScene Scene;
};

const std::vector<TSceneRow>& Scenes() {
  // The order of the rows matters: TAnimate uses CommonAVI - 1 as an index into the numbers listed
  // from here, so rows must keep step with TCommonAVI.
  static const std::vector<TSceneRow> scenes = {
      {150,
       [](TFramePainter& f, double t) {
         f.Folder(29, 18);
         Search(f, t);
       }},
      {151,
       [](TFramePainter& f, double t) {
         f.Paper(34, 17);
         Search(f, t);
       }},
      {152,
       [](TFramePainter& f, double t) {
         f.Monitor(28, 14);
         Search(f, t);
       }},
      {160,
       [](TFramePainter& f, double t) {
         f.Folder(4, 26);
         f.Folder(54, 26);
         PaperAlongArc(f, t, 59, 26);
         // The second sheet flies half a loop apart from the first: at t = 0.75 it stands at 0.25.
         PaperAlongArc(f, std::fmod(t + 0.5, 1.0), 59, 26);
       }},
      {161,
       [](TFramePainter& f, double t) {
         f.Folder(4, 26);
         f.Folder(54, 26);
         PaperAlongArc(f, t, 59, 26);
       }},
      {162,
       [](TFramePainter& f, double t) {
         f.Folder(4, 26);
         f.Bin(58, 24);
         PaperAlongArc(f, t, 61, 20);
       }},
      {163,
       [](TFramePainter& f, double t) {
         f.Bin(32, 26);
         const auto [x, y] = Arc(t, 35, 22, 66, -14, 6);
         f.Paper(x, y);
       }},
      {164,
       [](TFramePainter& f, double t) {
         f.Folder(4, 26);
         f.Cross(60, 28);
         // The flight takes the first 0.8 of the loop: frames 0 to 9 show the paper, 10 and 11
         // only the folder and the cross.
         if (t < 0.8) PaperAlongArc(f, t / 0.8, 59, 26);
       }},
  };
  return scenes;
}

}  // namespace

std::string EncodeAviClip(const TAviClip& clip) {
  std::string out(kMagic, 4);
  // Two bytes each, so these values must stay within 65535; the palette size below has one byte
  // and a limit of 255.
  for (Cardinal value : {static_cast<Cardinal>(clip.Width), static_cast<Cardinal>(clip.Height),
                         static_cast<Cardinal>(clip.Frames.size()), clip.FrameMilliseconds}) {
    PutLittleEndian(out, value, 2);
  }
  PutLittleEndian(out, static_cast<Cardinal>(clip.Palette.size()), 1);
  for (TColorRef colour : clip.Palette) {
    for (Byte part : {GetRValue(colour), GetGValue(colour), GetBValue(colour)}) PutLittleEndian(out, part, 1);
  }
  for (const std::vector<Byte>& frame : clip.Frames) {
    for (std::size_t at = 0; at < frame.size();) {
      // A run ends at 255, the most its count byte holds: 300 equal pixels become runs of 255 and
      // 45. It also ends with the frame, as ReadFrame requires.
      std::size_t run = 1;
      while (at + run < frame.size() && run < 255 && frame[at + run] == frame[at]) ++run;
      PutLittleEndian(out, static_cast<Cardinal>(run), 1);
      PutLittleEndian(out, frame[at], 1);
      at += run;
    }
  }
  return out;
}

std::optional<TAviClip> DecodeAviClip(const std::string& bytes) {
  TByteReader reader(bytes);
  if (!reader.Skip(std::string(kMagic, 4))) return std::nullopt;
  // Each read depends on the one before, so testing the last value tells whether the whole header
  // was there.
  const auto width = reader.Number(2);
  const auto height = width ? reader.Number(2) : std::nullopt;
  const auto frames = height ? reader.Number(2) : std::nullopt;
  const auto milliseconds = frames ? reader.Number(2) : std::nullopt;
  const auto colours = milliseconds ? reader.Number(1) : std::nullopt;
  // Refusing zero frames also matters to TAnimate, which clamps frame numbers between 1 and the
  // frame count.
  if (!colours || *width == 0 || *height == 0 || *frames == 0 || *colours == 0) return std::nullopt;
  TAviClip clip;
  clip.Width = static_cast<Integer>(*width);
  clip.Height = static_cast<Integer>(*height);
  clip.FrameMilliseconds = *milliseconds;
  for (Cardinal i = 0; i < *colours; ++i) {
    const auto r = reader.Number(1);
    const auto g = r ? reader.Number(1) : std::nullopt;
    const auto b = g ? reader.Number(1) : std::nullopt;
    if (!b) return std::nullopt;
    clip.Palette.push_back(RGB(static_cast<Byte>(*r), static_cast<Byte>(*g), static_cast<Byte>(*b)));
  }
  const std::size_t pixels = std::size_t{*width} * *height;
  // A run covers at most 255 pixels in two bytes: a clip that claims more than its bytes can
  // hold is refused before a frame takes memory.
  const std::size_t runsPerFrame = (pixels + 254) / 255;
  if (std::size_t{*frames} * runsPerFrame * 2 > reader.Remaining()) return std::nullopt;
  for (Cardinal i = 0; i < *frames; ++i) {
    auto frame = ReadFrame(reader, pixels, clip.Palette.size());
    if (!frame) return std::nullopt;
    clip.Frames.push_back(std::move(*frame));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return clip;
}

const std::vector<Integer>& StandardAviNumbers() {
  static const std::vector<Integer> numbers = [] {
    std::vector<Integer> list;
    for (const TSceneRow& row : Scenes()) list.push_back(row.Number);
    return list;
  }();
  return numbers;
}

std::optional<TAviClip> DrawStandardAviClip(Integer number) {
  for (const TSceneRow& row : Scenes()) {
    if (row.Number != number) continue;
    TAviClip clip{kWidth, kHeight, kFrameMilliseconds, kPalette, {}};
    for (Integer i = 0; i < kFrames; ++i) {
      // A fresh painter gives each scene a blank background, since scenes do not erase what was
      // drawn before.
      TFramePainter frame;
      // t ends at 11/12, not 1: the circling scenes look the same at 1 as at 0 and would show that
      // picture twice in a row.
      row.Scene(frame, static_cast<double>(i) / kFrames);
      clip.Frames.push_back(frame.Pixels());
    }
    return clip;
  }
  return std::nullopt;
}

#pragma once
// The animation clips: frame sets of our own format instead of AVI files, and the pictures of
// the system's standard clips, drawn for the project.
//
// A clip's bytes: "SSAV", then width, height, number of frames and milliseconds per frame
// (16 bits each), the number of palette colours (8 bits) and the colours (red, green, blue),
// then each frame's pixels row by row as runs of (count 1 to 255, palette index). Numbers are
// little-endian.

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"

struct TAviClip {
  Integer Width = 0;
  Integer Height = 0;
  Cardinal FrameMilliseconds = 100;
  std::vector<TColorRef> Palette;
  // Palette indexes, Width * Height per frame.
  std::vector<std::vector<Byte>> Frames;
};

std::string EncodeAviClip(const TAviClip& clip);
// nullopt when the bytes are no whole clip (a bad size, index or run).
std::optional<TAviClip> DecodeAviClip(const std::string& bytes);

// The resource numbers of the standard clips: 150 to 152 (finding a folder, a file, a
// computer) and 160 to 164 (copying files, copying a file, moving to the recycle bin,
// emptying it, deleting a file).
const std::vector<Integer>& StandardAviNumbers();
// The picture of a standard clip; nullopt for another number.
std::optional<TAviClip> DrawStandardAviClip(Integer number);

/*
 * Plays a clip by letting a timer step the current frame and repainting the control. A new source
 * normally goes through Reset, which closes the old clip and opens the new one; Play opens, seeks
 * and starts the timer, NextFrame advances or wraps, and Paint draws the frame FCurrentFrame
 * names. While csLoading is set, the setters only note the wish to open or play, and Loaded
 * carries it out.
 */
#include "platform/vcl/Animate.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "platform/rtl/Exception.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/ModuleResource.h"

namespace {

// A frame in colours, the background in the control's colour.
void PaintFrame(TBitmap& bitmap, const TAviClip& clip, Integer frame, TColorRef background) {
  bitmap.SetSize(clip.Width, clip.Height);
  cairo_surface_t* surface = bitmap.Surface();
  // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or it
  // may go on using stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::vector<Byte>& pixels = clip.Frames[static_cast<std::size_t>(frame - 1)];
  for (Integer y = 0; y < clip.Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (Integer x = 0; x < clip.Width; ++x) {
      const Byte index = pixels[static_cast<std::size_t>(y * clip.Width + x)];
      const TColorRef colour = index == 0 ? background : clip.Palette[index];
      row[x] = 0xFF000000u | (std::uint32_t{GetRValue(colour)} << 16) | (std::uint32_t{GetGValue(colour)} << 8) |
               GetBValue(colour);
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

TAnimate::TAnimate(TComponent* owner) : TCustomControl(owner), FTimer(new TTimer(this)) {
  SetBounds(0, 0, 100, 80);
  SetAutoSize(true);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer([this](TObject*) { NextFrame(); });
}

TAnimate::~TAnimate() = default;

void TAnimate::SetCommonAVI(TCommonAVI value) {
  FCommonAVI = value;
  FResHandle = 0;
  FResId = 0;
  FResName.clear();
  if (value == aviNone) {
    // While loading, this also cancels a noted opening, which Reset would leave standing.
    SetOpen(false);
    return;
  }
  Reset();
}

void TAnimate::SetResHandle(HMODULE value) {
  FResHandle = value;
  Reset();
}

void TAnimate::SetResId(Integer value) {
  FResId = value;
  FResName.clear();
  FCommonAVI = aviNone;
  Reset();
}

void TAnimate::SetResName(const String& value) {
  FResName = value;
  FResId = 0;
  FCommonAVI = aviNone;
  Reset();
}

std::optional<TAviClip> TAnimate::SourceClip() const {
  // aviNone takes 0, so the list is entered one lower: aviFindFolder is 1 and picks entry 0,
  // number 150.
  if (FCommonAVI != aviNone) return DrawStandardAviClip(StandardAviNumbers()[FCommonAVI - 1]);
  if (FResName.empty() && FResId == 0) return std::nullopt;
  const String name = FResName.empty() ? ResourceNumberName(FResId) : FResName;
  const auto bytes = FindResource(FResHandle, name, u"AVI");
  if (!bytes) return std::nullopt;
  return DecodeAviClip(*bytes);
}

void TAnimate::SetOpen(bool value) {
  if (ComponentState().Contains(csLoading)) {
    FOpenOnLoad = value;
    return;
  }
  if (!value) {
    CloseClip();
    return;
  }
  if (FClip) return;
  // Read into a local first, so that a failed opening leaves the control closed and its frame
  // number at 0.
  auto clip = SourceClip();
  if (!clip) throw EInvalidOperation(u"Cannot open AVI");
  FClip = std::move(clip);
  FCurrentFrame = 1;
  if (AutoSize()) SetBounds(Left(), Top(), FClip->Width, FClip->Height);
  Invalidate();
  if (OnOpen) OnOpen(this);
}

void TAnimate::CloseClip() {
  if (!FClip) return;
  // Stopping comes first, so OnStop still finds the clip open.
  Stop();
  FClip.reset();
  FCurrentFrame = 0;
  Invalidate();
  if (OnClose) OnClose(this);
}

void TAnimate::Reset() {
  if (ComponentState().Contains(csLoading)) return;
  // CloseClip clears FActive, so it is saved here to let a playing control go on with the new
  // clip.
  const bool wasActive = FActive;
  CloseClip();
  // Without a source SetOpen would throw; here the control just stays closed.
  if (FCommonAVI == aviNone && FResName.empty() && FResId == 0) return;
  SetOpen(true);
  if (wasActive) SetActive(true);
}

void TAnimate::SetActive(bool value) {
  if (ComponentState().Contains(csLoading)) {
    FActive = value;
    return;
  }
  if (value) {
    Play(FStartFrame, FStopFrame, FRepetitions);
  } else {
    Stop();
  }
}

void TAnimate::SetCenter(bool value) {
  FCenter = value;
  Invalidate();
}

Integer TAnimate::FrameCount() const { return FClip ? static_cast<Integer>(FClip->Frames.size()) : 0; }

// A stop frame beyond the clip means its last frame: 20 in a clip of 12 gives 12.
Integer TAnimate::LastPlayFrame() const { return FStopFrame <= 0 ? FrameCount() : std::min(FStopFrame, FrameCount()); }

void TAnimate::Play(Integer from, Integer to, Integer count) {
  SetOpen(true);
  FStartFrame = std::clamp(from, 1, FrameCount());
  FStopFrame = to;
  FRepetitions = count;
  FRepeated = 0;
  Seek(FStartFrame);
  // When already playing, the new range and count take effect, but the timer keeps running and
  // OnStart does not fire again.
  if (FActive) return;
  FActive = true;
  FTimer->SetInterval(FClip->FrameMilliseconds);
  FTimer->SetEnabled(true);
  if (OnStart) OnStart(this);
}

void TAnimate::Stop() {
  if (!FActive) return;
  FActive = false;
  FTimer->SetEnabled(false);
  if (OnStop) OnStop(this);
}

void TAnimate::Seek(Integer frame) {
  if (!FClip) return;
  FCurrentFrame = std::clamp(frame, 1, FrameCount());
  Invalidate();
}

void TAnimate::NextFrame() {
  if (!FActive || !FClip) return;
  if (FCurrentFrame < LastPlayFrame()) {
    Seek(FCurrentFrame + 1);
    return;
  }
  ++FRepeated;
  // With two repetitions of frames 1 to 3, the ticks show 2, 3, 1, 2, 3, and the next one stops on
  // frame 3.
  if (FRepetitions > 0 && FRepeated >= FRepetitions) {
    Stop();
    return;
  }
  Seek(FStartFrame);
}

void TAnimate::Loaded() {
  TCustomControl::Loaded();
  const bool active = FActive;
  // During loading FActive was only a wish; left set, it would make Play return before starting
  // the timer.
  FActive = false;
  if (FOpenOnLoad || active) SetOpen(true);
  if (active) SetActive(true);
}

void TAnimate::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(ClientRect());
  if (!FClip) return;
  TBitmap frame;
  PaintFrame(frame, *FClip, FCurrentFrame, ColorToRGB(Color()));
  // An 80-pixel clip in a 60-pixel client area gives x = -10, which splits the overhang between
  // both sides.
  const Integer x = FCenter ? (ClientWidth() - FClip->Width) / 2 : 0;
  const Integer y = FCenter ? (ClientHeight() - FClip->Height) / 2 : 0;
  canvas->Draw(x, y, &frame);
}

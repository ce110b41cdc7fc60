#pragma once
// The platform's animation control: plays a silent clip (a frame set, AviClips.h) on a timer
// of the message loop's clock. The clip comes from an "AVI" resource of a module (ResHandle
// with ResName, or ResId as "#" and the number; handle 0 is the program) or is one of the
// system's standard clips (CommonAVI). Setting one source clears the other; while the
// component loads (csLoading) a new source is only stored, otherwise it is opened at once
// (Reset).
//
// AutoSize is on at creation: an opened clip sizes the control to its frames. Frames count
// from 1. Playing runs from StartFrame to StopFrame (0: the last frame),
// Repetitions times (0: until stopped), and then stops on the stop frame. The background
// colour of the clip (its palette's first colour) shows as the control's Color.

#include <memory>
#include <optional>

#include "platform/rtl/Types.h"
#include "platform/vcl/AviClips.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/win/Library.h"

class TTimer;

// The system's standard clips, in the order of the resource numbers (AviClips.h).
enum TCommonAVI {
  aviNone,
  aviFindFolder,
  aviFindFile,
  aviFindComputer,
  aviCopyFiles,
  aviCopyFile,
  aviRecycleFile,
  aviEmptyRecycle,
  aviDeleteFile
};

class TAnimate : public TCustomControl {
  CLASS_INFO(TAnimate, TCustomControl)

 public:
  explicit TAnimate(TComponent* owner);
  ~TAnimate() override;

  // The system's clip; aviNone closes. Clears ResHandle, ResId and ResName.
  TCommonAVI CommonAVI() const { return FCommonAVI; }
  void SetCommonAVI(TCommonAVI value);
  HMODULE ResHandle() const { return FResHandle; }
  void SetResHandle(HMODULE value);
  // Clears ResName and CommonAVI.
  Integer ResId() const { return FResId; }
  void SetResId(Integer value);
  // Clears ResId and CommonAVI.
  const String& ResName() const { return FResName; }
  void SetResName(const String& value);

  // Opening reads the clip of the source; EInvalidOperation "Cannot open AVI" when there is
  // none. Closing stops the clip and forgets it.
  bool Open() const { return FClip.has_value(); }
  void SetOpen(bool value);
  // Closes and opens the clip of the source anew (nothing while loading or without a source).
  void Reset();

  bool Active() const { return FActive; }
  void SetActive(bool value);
  Integer StartFrame() const { return FStartFrame; }
  void SetStartFrame(Integer value) { FStartFrame = value; }
  Integer StopFrame() const { return FStopFrame; }
  void SetStopFrame(Integer value) { FStopFrame = value; }
  Integer Repetitions() const { return FRepetitions; }
  void SetRepetitions(Integer value) { FRepetitions = value; }
  bool Center() const { return FCenter; }
  void SetCenter(bool value);

  Integer FrameCount() const;
  Integer FrameWidth() const { return FClip ? FClip->Width : 0; }
  Integer FrameHeight() const { return FClip ? FClip->Height : 0; }
  // The frame shown, 0 while closed.
  Integer CurrentFrame() const { return FCurrentFrame; }

  // Plays frames from to to, count times (0: until stopped); opens the clip first.
  void Play(Integer from, Integer to, Integer count);
  void Stop();
  void Seek(Integer frame);

  TNotifyEvent OnOpen;
  TNotifyEvent OnClose;
  TNotifyEvent OnStart;
  TNotifyEvent OnStop;

 protected:
  void Paint() override;
  void Loaded() override;

 private:
  std::optional<TAviClip> SourceClip() const;
  void CloseClip();
  void NextFrame();
  Integer LastPlayFrame() const;

  TCommonAVI FCommonAVI = aviNone;
  HMODULE FResHandle = 0;
  Integer FResId = 0;
  String FResName;
  std::optional<TAviClip> FClip;
  bool FActive = false;
  bool FOpenOnLoad = false;
  Integer FStartFrame = 1;
  Integer FStopFrame = 0;
  Integer FRepetitions = 0;
  Integer FRepeated = 0;
  Integer FCurrentFrame = 0;
  bool FCenter = true;
  TTimer* FTimer;
};

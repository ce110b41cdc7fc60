#pragma once
// TssLabel, the text label of the system's forms: the platform's label with a character pitch
// (extra pixels after each character), an even distribution of the characters over the
// label's width (AlignmentOptions.SelfPitch), its own character-wise line wrapping when a
// pitch is set, and a switch (OldStyle) for the vertical placement of evenly distributed text.
//
// Characters are counted and placed one by one as the user sees them: a surrogate pair is one
// character, never split.

#include <memory>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/StdCtrls.h"

class TssAlignmentOptions : public TPersistent {
  CLASS_INFO(TssAlignmentOptions, TPersistent)

 public:
  explicit TssAlignmentOptions(TComponent* AOwner);

  // From another TssAlignmentOptions; any other source raises EConvertError.
  void Assign(const TPersistent* Source) override;

  // True makes the owning label's pitch fill its width with the caption.
  bool SelfPitch() const { return FSelfPitch; }
  virtual void SetSelfPitch(bool Value);

 private:
  bool FSelfPitch = false;
  TComponent* FOwner;
};

class TssLabel : public TLabel {
  CLASS_INFO(TssLabel, TLabel)

 public:
  explicit TssLabel(TComponent* AOwner);
  ~TssLabel() override;

  // With SelfPitch the pitch is computed anew from the caption and the width on every read.
  Integer Pitch() const;
  virtual void SetPitch(Integer Value);
  bool OldStyle() const { return FOldStyle; }
  void SetOldStyle(bool Value);
  TssAlignmentOptions* AlignmentOptions() const { return FAlignmentOptions.get(); }
  void SetAlignmentOptions(const TssAlignmentOptions* Value) { FAlignmentOptions->Assign(Value); }
  void SetWordWrap(bool Value) override;
  void SetAutoSize(bool Value) override;

  // The caption cut into paragraphs at its line breaks (CR LF, LF, CR), empty paragraphs left
  // out, each wrapped character by character to the width of Rect when WordWrap is on.
  virtual void BuildWrapLines(TStrings& Lines, const TRect& Rect) const;
  // The caption cut at its line breaks; empty lines stay and the text after the last break is
  // always a line.
  virtual void BuildLines(TStrings& Lines) const;

  // The pitch that spreads the caption evenly over the label's width (0 for fewer than two
  // characters or a caption wider than the label).
  Integer SelfPitchValue() const;

 protected:
  void Paint() override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;

 private:
  Cardinal WordWrapFlag() const;
  void DrawLabelText(TRect& R, Cardinal Flags);
  Integer DrawTextWithPitch(HDC DC, const String& Text, Cardinal Flags, TRect& R);
  void DrawEvenly(HDC DC, const String& Text, Cardinal Flags, const TRect& R, Integer Spare);
  Integer DrawPitchedLines(HDC DC, Cardinal Flags, TRect& R);
  Integer LineStartX(const TRect& R, Integer W) const;
  void AdjustLabelBounds();

  bool FOldStyle = false;
  mutable Integer FPitch = 0;
  std::unique_ptr<TssAlignmentOptions> FAlignmentOptions;
  bool FisAboveXP = false;
};

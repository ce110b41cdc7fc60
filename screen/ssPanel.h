#pragma once
// TssPanel: the platform's panel with a switch for accelerator characters in its caption and
// an OnPaint event after its own painting.

#include "platform/vcl/ExtCtrls.h"

class TssPanel : public TPanel {
  CLASS_INFO(TssPanel, TPanel)

 public:
  explicit TssPanel(TComponent* AOwner);

  // False shows "&" in the caption as a character.
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

  // Runs after the panel has painted itself, with the panel as Sender.
  TNotifyEvent OnPaint;

 protected:
  // Bevels and border, the face in the panel's colour, and the caption centred vertically on
  // the height of one text line.
  void Paint() override;

 private:
  bool FShowAccelChar = true;
};

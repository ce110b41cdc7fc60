#pragma once
// The file-control component's progress form: a caption above an animation of copying or
// deleting, shown on top of everything while an operation runs.

#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"

class TssAnimate;
class TssLabel;

class TfmFileControl : public TForm {
  CLASS_INFO(TfmFileControl, TForm)

 public:
  explicit TfmFileControl(TComponent* AOwner);

  TssLabel* lblCaption() const { return FlblCaption; }
  TssAnimate* ani() const { return Fani; }

  const String& CaptionStr() const { return FCaptionStr; }
  // A caption places the animation 20 pixels below the label's top; without one the label's
  // room is given up.
  void SetCaptionStr(const String& Value);
  bool isCopy() const { return bIsCopy; }
  // The clip of copying files, or of deleting a file, centred in the form.
  void SetisCopy(bool Value);

 private:
  // The animation runs exactly while the form is visible.
  void FormShowHide(TObject* Sender);

  TssLabel* FlblCaption;
  TssAnimate* Fani;
  String FCaptionStr;
  bool bIsCopy = true;
};

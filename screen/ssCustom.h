#pragma once
// TssCustomMaskEdit, the system's mask-edit base: the platform's mask edit with a clear key,
// a shortcut that empties the edit. By default the key follows the owning form's published
// "ClearKey", taken over at creation and whenever ParentClearKey becomes True.

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Mask.h"

class TssCustomMaskEdit : public TCustomMaskEdit {
  CLASS_INFO(TssCustomMaskEdit, TCustomMaskEdit)

 public:
  explicit TssCustomMaskEdit(TComponent* AOwner);

  using TCustomEdit::ReadOnly;
  using TCustomEdit::SetReadOnly;

 protected:
  // True when Component is a form that publishes the property Name.
  virtual bool HasPublishedProp(const TComponent* Component, const String& Name) const;
  virtual void SetParentClearKey(bool Value);
  virtual void SetClearKey(TShortCut Value);
  virtual bool IsParentClearKeyStored() const;
  virtual bool IsClearKeyStored() const;
  // Empties the edit through select-all and clear-selection.
  virtual void DoClearKey();
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

  bool ParentClearKey() const { return FParentClearKey; }
  TShortCut ClearKey() const { return FClearKey; }

  bool FParentClearKey = true;
  TShortCut FClearKey = 0;

 private:
  TShortCut OwnerClearKey() const;
};

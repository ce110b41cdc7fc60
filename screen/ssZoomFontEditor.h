#pragma once
// The font property objects by which a text control asks the zoom engine to leave its font
// alone (Zoom) or to let the control handle it itself (AutoZoom). A control publishes one as
// "AutoZoomFont" together with the marker "RTIdfZoomLabel" or "RTIdfZoomEdit".

#include <memory>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class TssZoomFont : public TPersistent {
  CLASS_INFO(TssZoomFont, TPersistent)

 public:
  explicit TssZoomFont(TControl* AOwner) : FOwner(AOwner) {}

  bool Zoom() const { return FZoom; }
  virtual void SetZoom(bool Value) { FZoom = Value; }
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value) { FMaxLength = Value; }
  Integer FontSize() const { return FFontSize; }
  void SetFontSize(Integer Value) { FFontSize = Value; }
  TControl* Owner() const { return FOwner; }

  // Whether a design keeps MaxLength and FontSize: only while Zoom is True.
  virtual bool IsMaxLengthStored() const { return FZoom; }
  virtual bool IsFontSizeStored() const { return FZoom; }

 private:
  bool FZoom = false;
  Integer FMaxLength = 0;
  Integer FFontSize = 0;
  TControl* FOwner;
};

class TssAutoZoomFont : public TssZoomFont {
  CLASS_INFO(TssAutoZoomFont, TssZoomFont)

 public:
  explicit TssAutoZoomFont(TControl* AOwner);
  ~TssAutoZoomFont() override;

  // Zoom and AutoZoom exclude each other: setting one True sets the other False.
  void SetZoom(bool Value) override;
  bool AutoZoom() const { return FAutoZoom; }
  void SetAutoZoom(bool Value);
  TFont* AutoZoomInitFont() const { return FAutoZoomInitFont.get(); }
  // Copies the font.
  void SetAutoZoomInitFont(const TFont* Value);
  TFont* RestoreFont() const { return FRestoreFont.get(); }
  bool isRestoreFontLoaded() const { return FRestoreFontLoaded; }

  bool IsMaxLengthStored() const override { return true; }
  bool IsFontSizeStored() const override { return true; }

  // The custom property "RestoreFont" of a design: seven strings, the text values of the
  // font's "CharSet", "Color", "Height", "Name", "Pitch", "Size" and "Style", in this order.
  void WriteRestoreFont(TStrings& Strings) const;
  // Each non-empty string is assigned to its property, except "Style"; then
  // isRestoreFontLoaded is True.
  void ReadRestoreFont(const TStrings& Strings);

 private:
  bool FAutoZoom = false;
  std::unique_ptr<TFont> FAutoZoomInitFont;
  std::unique_ptr<TFont> FRestoreFont;
  bool FRestoreFontLoaded = false;
};

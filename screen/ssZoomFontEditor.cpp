/*
 * Publishes the zoom font properties under their design names and moves the restore font to and
 * from a list of strings. Turning one zoom flag on clears the other, but turning one off leaves
 * the other alone, so both can be off. The strings carry no names: position alone ties each one to
 * its property.
 */
#include "screen/ssZoomFontEditor.h"

#include <array>

#include "platform/vcl/TypInfo.h"

namespace {

// The font properties of "RestoreFont", in the order in which a design holds them.
constexpr std::array<const char16_t*, 7> RestoreFontProperties = {u"CharSet", u"Color", u"Height", u"Name",
                                                                  u"Pitch",   u"Size",  u"Style"};

const TPublishedProperties<TssZoomFont> registeredZoomFont(
    {BoolProperty<TssZoomFont>(u"Zoom", &TssZoomFont::Zoom, &TssZoomFont::SetZoom),
     IntegerProperty<TssZoomFont>(u"MaxLength", &TssZoomFont::MaxLength, &TssZoomFont::SetMaxLength),
     IntegerProperty<TssZoomFont>(u"FontSize", &TssZoomFont::FontSize, &TssZoomFont::SetFontSize)});

const TPublishedProperties<TssAutoZoomFont> registeredAutoZoomFont(
    {BoolProperty<TssAutoZoomFont>(u"AutoZoom", &TssAutoZoomFont::AutoZoom, &TssAutoZoomFont::SetAutoZoom),
     ObjectProperty<TssAutoZoomFont, TFont>(u"AutoZoomInitFont", u"TFont", &TssAutoZoomFont::AutoZoomInitFont,
                                            &TssAutoZoomFont::SetAutoZoomInitFont)});

}  // namespace

TssAutoZoomFont::TssAutoZoomFont(TControl* AOwner)
    : TssZoomFont(AOwner), FAutoZoomInitFont(std::make_unique<TFont>()), FRestoreFont(std::make_unique<TFont>()) {}

TssAutoZoomFont::~TssAutoZoomFont() = default;

void TssAutoZoomFont::SetZoom(bool Value) {
  TssZoomFont::SetZoom(Value);
  if (Value) FAutoZoom = false;
}

void TssAutoZoomFont::SetAutoZoom(bool Value) {
  FAutoZoom = Value;
  // The qualified call skips the override and clears only the base flag.
  if (Value) TssZoomFont::SetZoom(false);
}

void TssAutoZoomFont::SetAutoZoomInitFont(const TFont* Value) { FAutoZoomInitFont->Assign(Value); }

void TssAutoZoomFont::WriteRestoreFont(TStrings& Strings) const {
  Strings.Clear();
  for (const char16_t* name : RestoreFontProperties) Strings.Add(GetPropValue(FRestoreFont.get(), name));
}

void TssAutoZoomFont::ReadRestoreFont(const TStrings& Strings) {
  // A shorter list leaves the remaining properties as they are; strings past the seventh are
  // ignored.
  for (Integer i = 0; i < static_cast<Integer>(RestoreFontProperties.size()) && i < Strings.Count(); ++i) {
    const String name = RestoreFontProperties[i];
    // The style is not taken back from a design.
    if (name == u"Style" || Strings.Strings(i).empty()) continue;
    SetPropValue(FRestoreFont.get(), name, Strings.Strings(i));
  }
  // Set even if the list was empty or every string was skipped: it tells that a reading took
  // place, not that a value changed.
  FRestoreFontLoaded = true;
}

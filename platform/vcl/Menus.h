#pragma once
// The platform's popup menu and its items, without a window of its own: Popup announces the
// menu (OnPopup) and keeps where it was asked to appear; a shortcut of an enabled item runs the
// item (IsShortCut), as the platform's menu-key step does before a control sees the key.

#include <memory>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

// "Ctrl+C", "Shift+Alt+X", "F1"...; 0 for a text it does not know.
TShortCut TextToShortCut(const String& text);

class TMenuItem : public TComponent {
  CLASS_INFO(TMenuItem, TComponent)

 public:
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& value) { FCaption = value; }
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value) { FShortCut = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }

  virtual void Click();

  TNotifyEvent OnClick;

 private:
  String FCaption;
  TShortCut FShortCut = 0;
  bool FEnabled = true;
};

class TPopupMenu : public TComponent {
  CLASS_INFO(TPopupMenu, TComponent)

 public:
  explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}

  // Items are owned as components (make them with the menu as owner).
  void Add(TMenuItem* item);
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TMenuItem* Items(Integer index) const;

  // Fires OnPopup, then keeps the point (screen coordinates).
  virtual void Popup(Integer x, Integer y);
  TPoint PopupPoint() const { return FPopupPoint; }
  // Runs the enabled item with that shortcut; false when there is none.
  bool IsShortCut(TShortCut shortCut);

  TNotifyEvent OnPopup;

 private:
  std::vector<TMenuItem*> FItems;
  TPoint FPopupPoint;
};

#pragma once
// TssSystemMenu: deletes, enables and disables items of a window's system menu, by command id
// or (ByPosition) by zero-based position.

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinApi.h"

class TssSystemMenu : public TComponent {
  CLASS_INFO(TssSystemMenu, TComponent)

 public:
  // The owner form's system menu; an owner that is not a TForm raises Exception.
  explicit TssSystemMenu(TComponent* AOwner);
  // The system menu of a window, without owner; Exception when there is none.
  explicit TssSystemMenu(HWND Value);

  bool ByPosition() const { return fFlag == MF_BYPOSITION; }
  void SetByPosition(bool Value) { fFlag = Value ? MF_BYPOSITION : 0; }
  HMENU Menu() const { return sysmenu; }

  bool DeleteItem(Cardinal id);
  // The previous state, as EnableMenuItem reports it.
  Integer EnableItem(Cardinal id);
  Integer DisableItem(Cardinal id);

 private:
  HMENU sysmenu = 0;
  Cardinal fFlag = 0;
};

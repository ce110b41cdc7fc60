#pragma once
// A fresh application on a headless screen of 1024 x 768, with a clock that only moves when
// the message loop waits (the wait advances it by exactly the time asked for).

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "tests/fixtures/FixtureFiles.h"

using fixtures::PinTestFonts;

// X keysyms the tests press.
constexpr Cardinal XK_Tab = 0xFF09;
constexpr Cardinal XK_Return = 0xFF0D;
constexpr Cardinal XK_Escape = 0xFF1B;
constexpr Cardinal XK_Shift_L = 0xFFE1;
constexpr Cardinal XK_Control_L = 0xFFE3;
constexpr Cardinal XK_Alt_L = 0xFFE9;
constexpr Cardinal XK_F9 = 0xFFC6;

class VclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PinTestFonts();
    ResetApplication();
    SetBackend(CreateHeadlessBackend({1024, 768}));
    SetTickSource([this] { return Now; });
    SetSleepHook([this](Cardinal milliseconds) { Now += milliseconds; });
  }

  void TearDown() override {
    ResetApplication();
    SetBackend(nullptr);
    ResetTickSource();
    ResetSleepHook();
  }

  // Raw input as the machine would give it, at a point of a form's client area.
  // Clicks lie a second apart, so two of them never make a double click.
  static void Click(TCustomForm* form, TPoint client) {
    static Cardinal time = 0;
    time += 1000;
    TPoint at = WindowPoint(form, client);
    Backend().InjectEvent(MouseEvent(form, TRawEventKind::MouseDown, at, time));
    Backend().InjectEvent(MouseEvent(form, TRawEventKind::MouseUp, at, time));
  }

  static void PressKey(TCustomForm* form, Cardinal keySym, const String& text = String()) {
    KeyEvent(form, TRawEventKind::KeyDown, keySym, text);
    KeyEvent(form, TRawEventKind::KeyUp, keySym);
  }

  static void KeyEvent(TCustomForm* form, TRawEventKind kind, Cardinal keySym, const String& text = String()) {
    TRawEvent event;
    event.Kind = kind;
    event.Window = form->Window();
    event.KeySym = keySym;
    event.Text = text;
    // As an X key event does, it carries the modifier keys pressed before it and not released.
    static Cardinal held = 0;
    event.Modifiers = held;
    Cardinal modifier = 0;
    if (keySym == XK_Shift_L) modifier = kmShift;
    if (keySym == XK_Control_L) modifier = kmControl;
    if (keySym == XK_Alt_L) modifier = kmAlt;
    held = kind == TRawEventKind::KeyDown ? held | modifier : held & ~modifier;
    Backend().InjectEvent(event);
  }

  // A key straight to a control's messages, the modifiers held around it (with Alt as a
  // system key), the key states recorded as the input layer records them.
  static void PerformKey(TWinControl* control, Word key, const std::vector<Word>& modifiers = {}) {
    for (Word modifier : modifiers) SetKeyState(modifier, true);
    bool alt = GetKeyState(VK_MENU) < 0;
    const LPARAM altDown = alt ? KF_ALTDOWN_LPARAM : 0;
    SetKeyState(key, true);
    control->Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | altDown);
    SetKeyState(key, false);
    control->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, key, 0xC0000001 | altDown);
    for (Word modifier : modifiers) SetKeyState(modifier, false);
  }

  static TPoint WindowPoint(TCustomForm* form, TPoint client) {
    TFrameMetrics frame = form->Frame();
    return {client.X + frame.FrameX, client.Y + frame.FrameY + frame.Caption};
  }

  Cardinal Now = 100000;

 private:
  static TRawEvent MouseEvent(TCustomForm* form, TRawEventKind kind, TPoint at, Cardinal time) {
    TRawEvent event;
    event.Time = time;
    event.Kind = kind;
    event.Window = form->Window();
    event.Button = mbLeftButton;
    event.Position = at;
    return event;
  }
};


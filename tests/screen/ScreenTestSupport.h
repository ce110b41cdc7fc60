#pragma once
// A fresh headless application in a Windows machine of its own, and pixel helpers for the
// screen components' tests.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Prefix.h"
#include "tests/platform/vcl/VclTestSupport.h"

class ScreenTest : public VclTest {
 protected:
  // A form without design at the given bounds, owned by the application.
  static TForm* NewForm(const TRect& bounds) {
    auto* form = NewComponent<TForm>(Application(), CreateNewForm);
    form->SetBoundsRect(bounds);
    return form;
  }

  // The colour of a pixel of a form's client area, after painting the whole window.
  static TColorRef ClientPixel(TCustomForm* form, TPoint client) {
    TPoint at = WindowPoint(form, client);
    return SurfacePixel(form->Surface(), at.X, at.Y);
  }

  // A control's place in its form's client area.
  static TRect ClientBounds(const TControl* control) {
    const TCustomForm* form = GetParentForm(control);
    TPoint origin = form->ScreenToClient(control->ClientToScreen({0, 0}));
    return Bounds(origin.X, origin.Y, control->Width(), control->Height());
  }

  // The columns where pixels of the given row differ from the background, as runs
  // [start, end) from left to right.
  static std::vector<std::pair<Integer, Integer>> InkRuns(cairo_surface_t* surface, Integer y, Integer left,
                                                          Integer right, TColorRef background) {
    std::vector<std::pair<Integer, Integer>> runs;
    for (Integer x = left; x < right; ++x) {
      if (SurfacePixel(surface, x, y) == background) continue;
      if (!runs.empty() && runs.back().second == x) {
        runs.back().second = x + 1;
      } else {
        runs.push_back({x, x + 1});
      }
    }
    return runs;
  }

  TTemporaryPrefix Prefix;
};

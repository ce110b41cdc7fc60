#pragma once
// A grid of class TGrid on a form, without scroll bars, filling the form's client area from
// its top left (so grid and form pixels agree), and the mouse as the window sends it; the
// properties a grid wrote into a form stream.

#include <vector>

#include "platform/rtl/Stream.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/WinApi.h"
#include "tests/screen/ScreenTestSupport.h"

// The names of the root component's properties in the stream, in their order; the stream is
// left at its start.
inline std::vector<String> RootPropertyNames(TMemoryStream& stream) {
  stream.SetPosition(0);
  TReader reader(stream);
  reader.ReadSignature();
  reader.ReadStr();
  reader.ReadStr();
  std::vector<String> names;
  while (!reader.EndOfList()) {
    names.push_back(reader.ReadStr());
    reader.SkipValue();
  }
  stream.SetPosition(0);
  return names;
}

template <class TGrid>
class GridFixture : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewForm(Bounds(10, 10, 500, 300));
    Grid = NewComponent<TGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetScrollBars(ssNone);
    Grid->SetBounds(0, 0, 400, 200);
    Grid->HandleNeeded();
  }

  void ShowAndFocus() {
    Form->Show();
    Grid->SetFocus();
    Application()->ProcessMessages();
  }

  static TPoint Center(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  void Press(TPoint at, WPARAM keys = MK_LBUTTON) { Grid->Perform(WM_LBUTTONDOWN, keys, MakeLParam(at.X, at.Y)); }
  void Drag(TPoint at) { Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(at.X, at.Y)); }
  void Release(TPoint at) { Grid->Perform(WM_LBUTTONUP, 0, MakeLParam(at.X, at.Y)); }

  TForm* Form = nullptr;
  TGrid* Grid = nullptr;
};

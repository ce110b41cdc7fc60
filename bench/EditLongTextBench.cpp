// Long text in a single-line edit on a headless screen: a paste of 350,000 characters answered
// (the paste and the repaint that follows it), the repaint of and a click into an edit of
// 2,000 and of 32,000 characters, the click's repaint included, and a key typed at the end of
// 32,000 and of 350,000 characters. The text mixes full-width and
// half-width characters, as an address pasted from a mail does.

#include <benchmark/benchmark.h>

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "tests/fixtures/FixtureFiles.h"

namespace {

String LongText(Integer length) {
  const String piece = u"東京都千代田区丸の内1-2-3 ビル5F ";
  String text;
  while (static_cast<Integer>(text.size()) < length) text += piece;
  text.resize(length);
  return text;
}

// A shown form with one focused edit of 260 pixels.
class TEditScreen {
 public:
  TEditScreen() {
    fixtures::PinTestFonts();
    SetBackend(CreateHeadlessBackend({1024, 768}));
    FForm = NewComponent<TForm>(Application(), CreateNewForm);
    FForm->SetBounds(0, 0, 400, 120);
    FEdit = NewComponent<TEdit>(FForm);
    FEdit->SetParent(FForm);
    FEdit->SetBounds(10, 10, 260, 21);
    FForm->Show();
    FEdit->SetFocus();
    FForm->PaintWindowNow();
  }
  ~TEditScreen() {
    ResetApplication();
    SetBackend(nullptr);
  }
  TEditScreen(const TEditScreen&) = delete;
  TEditScreen& operator=(const TEditScreen&) = delete;

  TEdit& Edit() { return *FEdit; }
  TForm& Form() { return *FForm; }

 private:
  TForm* FForm = nullptr;
  TEdit* FEdit = nullptr;
};

// Each paste is of a text not laid out before, so no kept layout serves it.
void BM_PasteLongText(benchmark::State& state) {
  TEditScreen screen;
  String text = LongText(static_cast<Integer>(state.range(0)));
  char16_t first = u'A';
  for (auto _ : state) {
    state.PauseTiming();
    text[0] = first = first == u'Z' ? u'A' : first + 1;
    Clipboard()->SetAsText(text);
    screen.Edit().SetText(u"");
    screen.Form().Update();
    state.ResumeTiming();
    screen.Edit().Perform(WM_PASTE);
    screen.Form().Update();
  }
}
BENCHMARK(BM_PasteLongText)->Arg(350000)->Unit(benchmark::kMillisecond);

void BM_PaintLongText(benchmark::State& state) {
  TEditScreen screen;
  screen.Edit().SetText(LongText(static_cast<Integer>(state.range(0))));
  screen.Form().Update();
  for (auto _ : state) {
    screen.Edit().Invalidate();
    screen.Form().Update();
  }
}
BENCHMARK(BM_PaintLongText)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_ClickIntoLongText(benchmark::State& state) {
  TEditScreen screen;
  screen.Edit().SetText(LongText(static_cast<Integer>(state.range(0))));
  screen.Form().Update();
  Integer x = 20;
  for (auto _ : state) {
    x = x == 20 ? 200 : 20;
    screen.Edit().Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, 10));
    screen.Edit().Perform(WM_LBUTTONUP, 0, MakeLParam(x, 10));
    screen.Form().Update();
  }
}
BENCHMARK(BM_ClickIntoLongText)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond);

// A key typed at the end of a long text: the whole text is laid out again for it.
void BM_TypeIntoLongText(benchmark::State& state) {
  TEditScreen screen;
  screen.Edit().SetText(LongText(static_cast<Integer>(state.range(0))));
  screen.Edit().Perform(WM_KEYDOWN, VK_END, 0);
  screen.Form().Update();
  for (auto _ : state) {
    screen.Edit().Perform(WM_CHAR, u'a', 1);
    screen.Form().Update();
  }
}
BENCHMARK(BM_TypeIntoLongText)->Arg(32000)->Arg(350000)->Unit(benchmark::kMillisecond);

}  // namespace

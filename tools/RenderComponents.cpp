// Renders the edit components in their main states to PNG files, so that a person can look
// at them:
//   render_components FOLDER
// Each picture is one form on a headless screen, in a Windows machine of its own (a temporary
// prefix), saved from the window's buffer.

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/win/Prefix.h"
#include "screen/ssCustom.h"

namespace {

// One mask edit in a state: its text, then what the state does to it.
struct TEditState {
  String Label;
  String Text;
  // Null for a state that its text alone makes; otherwise called on the shown form, since the
  // focus needs a visible window.
  std::function<void(TssCustomMaskEdit&)> Apply;
};

// Built at the first call and kept for the program's life, so RenderMaskEdits can hold pointers to
// its entries.
const std::vector<TEditState>& EditStates() {
  static const std::vector<TEditState> states = {
      {u"空", u"", nullptr},
      {u"入力済み", u"東京都千代田区", nullptr},
      {u"選択中", u"13101 千代田区", [](TssCustomMaskEdit& edit) {
         edit.SetFocus();
         // Positions count from 0: 13101 and the space take 0 to 5, so 6 with a length of 4
         // selects 千代田区.
         edit.SetSelStart(6);
         edit.SetSelLength(4);
       }},
      {u"読み取り専用", u"131016", [](TssCustomMaskEdit& edit) { edit.SetReadOnly(true); }},
      {u"無効", u"131016", [](TssCustomMaskEdit& edit) { edit.SetEnabled(false); }},
  };
  return states;
}

// Lays the edits out, shows the form and only then applies the states, so that the paint before
// the save includes them. Returns false when the PNG could not be written.
bool RenderMaskEdits(const std::filesystem::path& file) {
  auto* form = NewComponent<TForm>(Application(), CreateNewForm);
  form->SetCaption(u"TssCustomMaskEdit");
  // Grows with the states: five give 40 + 150 = 190, and the last edit ends at 10 + 4 * 30 + 22 =
  // 152.
  form->SetBoundsRect(Bounds(100, 100, 340, 40 + 30 * static_cast<Integer>(EditStates().size())));
  Integer top = 10;
  std::vector<std::pair<TssCustomMaskEdit*, const TEditState*>> edits;
  for (const TEditState& state : EditStates()) {
    auto* label = NewComponent<TLabel>(form);
    label->SetParent(form);
    label->SetBounds(10, top + 4, 100, 16);
    label->SetCaption(state.Label);
    auto* edit = NewComponent<TssCustomMaskEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(120, top, 200, 22);
    edit->SetText(state.Text);
    edits.push_back({edit, &state});
    top += 30;
  }
  form->Show();
  for (auto& [edit, state] : edits) {
    if (state->Apply) state->Apply(*edit);
  }
  form->PaintWindowNow();
  bool saved = cairo_surface_write_to_png(form->Surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
  // The buffer is the form's, so the form is given up after the save.
  form->Release();
  return saved;
}

struct TRendering {
  const char* FileName;
  bool (*Render)(const std::filesystem::path& file);
};

const TRendering Renderings[] = {
    {"mask-edit.png", RenderMaskEdits},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  StartPlatform();
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    // Declared inside the try block, so it lasts through the drawing and ends on an exception too.
    TTemporaryPrefix machine;
    SetBackend(CreateHeadlessBackend({1280, 1024}));
    int failures = 0;
    for (const TRendering& picture : Renderings) {
      const std::filesystem::path file = folder / picture.FileName;
      if (picture.Render(file)) {
        std::printf("%s\n", file.c_str());
      } else {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        // Counted, not fatal: the remaining renderings still run and the exit code becomes 1.
        ++failures;
      }
    }
    // Before the backend goes, as the application owns the forms made on it.
    ResetApplication();
    SetBackend(nullptr);
    return failures == 0 ? 0 : 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// Renders the combo box and the drive combo box in their main states to PNG files, so that a
// person can look at them:
//   render_combos FOLDER
// Each picture is a form of its own on a headless screen, in a Windows machine of its own (a
// temporary prefix with a few drives), saved from the window's buffer.

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/win/Prefix.h"
#include "screen/ssCombo.h"
#include "screen/ssDrvCbBox.h"

namespace {

// A form with one labelled component per row, each brought to its state, then saved.
struct TRow {
  String Label;
  // Creates the control with the form as owner; RenderRows sets its parent and place.
  std::function<TWinControl*(TForm*)> Make;
  // Runs once the form is shown, as focus and an open list need a window on screen; null leaves
  // the control as made.
  std::function<void(TWinControl*)> Apply;
};

// Builds every row, shows the form, then applies the states and saves the picture; false when the
// PNG could not be written. The caller picks a height that holds its rows: the first starts at 10
// and each next one 34 lower.
bool RenderRows(const String& caption, const std::vector<TRow>& rows, Integer height,
                const std::filesystem::path& file) {
  auto* form = NewComponent<TForm>(Application(), CreateNewForm);
  form->SetCaption(caption);
  form->SetBoundsRect(Bounds(100, 100, 460, height));
  std::vector<std::pair<TWinControl*, const TRow*>> made;
  Integer top = 10;
  for (const TRow& row : rows) {
    auto* label = NewComponent<TLabel>(form);
    label->SetParent(form);
    label->SetBounds(10, top + 4, 120, 16);
    label->SetCaption(row.Label);
    TWinControl* control = row.Make(form);
    control->SetParent(form);
    control->SetBounds(140, top, 240, 22);
    // The pointer leads into the caller's vector, which stays unchanged until this returns.
    made.push_back({control, &row});
    top += 34;
  }
  form->Show();
  for (auto& [control, row] : made) {
    if (row->Apply) row->Apply(control);
  }
  // No message loop runs here, so the paint is asked for directly; without it the buffer might not
  // show the states just applied.
  form->PaintWindowNow();
  bool saved = cairo_surface_write_to_png(form->Surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
  // Only after the save, because the buffer belongs to the form.
  form->Release();
  return saved;
}

// Eleven entries take the numbers past one digit: item index 9 is 市区町村 10.
TssComboBox* NumberedCombo(TForm* form, bool visible) {
  auto* combo = NewComponent<TssComboBox>(form);
  for (Integer i = 1; i <= 11; ++i) combo->Items()->Add(u"市区町村 " + IntToStr(i));
  combo->SetNumberSelect(true);
  combo->SetNumberVisible(visible);
  return combo;
}

// csDropDown has an edit field, so a state can set text that is not in the list, such as 東京都千代田区.
TssComboBox* EditableCombo(TForm* form) {
  auto* combo = NewComponent<TssComboBox>(form);
  combo->SetStyle(csDropDown);
  combo->Items()->Add(u"東京都");
  combo->Items()->Add(u"大阪府");
  return combo;
}

bool RenderComboStates(const std::filesystem::path& file) {
  const std::vector<TRow> rows = {
      {u"番号付き", [](TForm* f) { return NumberedCombo(f, true); },
       [](TWinControl* c) { static_cast<TssComboBox*>(c)->SetItemIndex(9); }},
      {u"番号なしの表示", [](TForm* f) { return NumberedCombo(f, false); },
       [](TWinControl* c) { static_cast<TssComboBox*>(c)->SetItemIndex(2); }},
      {u"入力中 (背景色)", [](TForm* f) { return EditableCombo(f); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssComboBox*>(c);
         combo->SetText(u"東京都千代田区");
         // No later row takes the focus, so this one still has it when the form is painted.
         combo->SetFocus();
       }},
      {u"読み取り専用", [](TForm* f) { return EditableCombo(f); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssComboBox*>(c);
         combo->SetText(u"大阪府");
         combo->SetReadOnly(true);
       }},
      {u"無効", [](TForm* f) { return NumberedCombo(f, true); },
       [](TWinControl* c) {
         static_cast<TssComboBox*>(c)->SetItemIndex(0);
         c->SetEnabled(false);
       }},
  };
  // Five rows end at 10 + 4 * 34 + 22 = 168, inside the height of 220.
  return RenderRows(u"TssComboBox", rows, 220, file);
}

bool RenderComboDropped(const std::filesystem::path& file) {
  const std::vector<TRow> rows = {
      {u"番号の一覧", [](TForm* f) { return NumberedCombo(f, true); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssComboBox*>(c);
         combo->SetDropDownWidth(300);
         combo->SetItemIndex(10);
         combo->SetFocus();
         // Opened last, with the width and the selected eleventh entry already set.
         combo->SetDroppedDown(true);
       }},
  };
  return RenderRows(u"TssComboBox (一覧)", rows, 260, file);
}

bool RenderDriveCombo(const std::filesystem::path& file) {
  const std::vector<TRow> rows = {
      {u"ドライブ", [](TForm* f) { return NewComponent<TssDriveComboBox>(f); }, nullptr},
      {u"一覧", [](TForm* f) { return NewComponent<TssDriveComboBox>(f); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssDriveComboBox*>(c);
         combo->SetVisibleDriveType({dcvDRIVE_REMOVABLE, dcvDRIVE_FIXED, dcvDRIVE_REMOTE, dcvDRIVE_CDROM});
         // main maps D before any picture is drawn.
         combo->SetDrive(u'D');
         combo->SetFocus();
         combo->SetDroppedDown(true);
       }},
  };
  return RenderRows(u"TssDriveComboBox", rows, 240, file);
}

struct TComboPicture {
  const char* FileName;
  bool (*Render)(const std::filesystem::path& file);
};

// main draws them in this order; a new picture needs a function and a line here.
const TComboPicture Pictures[] = {
    {"20-combo-box.png", RenderComboStates},
    {"21-combo-box-dropped.png", RenderComboDropped},
    {"22-drive-combo-box.png", RenderDriveCombo},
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
    // Lives to the end of the try block, so the folders behind D and Q exist while the pictures
    // are drawn.
    TTemporaryPrefix machine;
    MapDrive(u'D', machine.MakeFolder("d"));
    MapDrive(u'Q', machine.MakeFolder("q"));
    SetBackend(CreateHeadlessBackend({1280, 1024}));
    int failures = 0;
    for (const TComboPicture& picture : Pictures) {
      const std::filesystem::path file = folder / picture.FileName;
      bool saved = picture.Render(file);
      std::fprintf(saved ? stdout : stderr, saved ? "%s\n" : "cannot write %s\n", file.c_str());
      // One failed picture does not stop the others; it only turns the exit code to 1.
      if (!saved) ++failures;
    }
    // The application owns the forms, so it goes before the backend that their windows were made
    // on.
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

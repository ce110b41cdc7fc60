// Text as a Japanese user types it, in every kind of edit of the layer on one form in a real
// window: a plain edit, the mask edit, the combo box, the string grid's editor and the
// data-aware grid's editor. A real input method (uim with Anthy, over XIM) converts romaji to
// kanji in each; the clipboard keys copy, cut and paste through the X clipboard, which xclip
// reads and fills, and a selection is X's PRIMARY, which a middle click pastes. The IME modes of
// the grids' columns switch fcitx5 with Mozc, and ibus with Anthy, on and off as the columns are
// entered, and fcitx5's window of candidates opens at the caret.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssDBGrid.h"
#include "screen/grids/ssDBGridColumns.h"
#include "screen/grids/ssInplaceEdit.h"
#include "screen/grids/ssStringGrid.h"
#include "screen/ssCombo.h"
#include "screen/ssCustom.h"
#include "tests/fixtures/InputMethods.h"
#include "tests/fixtures/X11FormTest.h"

namespace {

using fixtures::TEnvironment;

// One control that takes text: where a click puts the caret into it, the text it holds now, and
// the control that then has the focus.
struct TTarget {
  const char* Name;
  std::function<TPoint()> ClickPoint;
  std::function<String()> Text;
  TWinControl* Control;
};

class TextInputX11Test : public fixtures::TX11FormTest {
 protected:
  // The form of the five controls, shown.
  void ShowForm() {
    Application()->CreateForm(Form);
    Form->SetBounds(60, 40, 600, 330);
    Form->SetCaption(u"文字入力");
    Edit = Place(NewComponent<TEdit>(Form), 20, 20, 220, 24);
    Mask = Place(NewComponent<TssCustomMaskEdit>(Form), 20, 60, 220, 24);
    Combo = Place(NewComponent<TssComboBox>(Form), 20, 100, 220, 24);
    Combo->SetStyle(csDropDown);
    Grid = Place(NewComponent<TssStringGrid>(Form), 270, 20, 300, 110);
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetDefaultColWidth(90);
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
    Table = NewComponent<TFDMemTable>(Form);
    Table->AddField(u"ID", TFieldType::ftInteger);
    Table->AddField(u"NAME", TFieldType::ftWideString, 40);
    Table->Open();
    for (Integer id = 1; id <= 3; ++id) {
      Table->Append();
      Table->FieldByName(u"ID").SetAsInteger(id);
      Table->Post();
    }
    Table->First();
    Source = NewComponent<TDataSource>(Form);
    Source->SetDataSet(Table);
    DBGrid = Place(NewComponent<TssDBGrid>(Form), 270, 160, 300, 120);
    DBGrid->SetDataSource(Source);
    for (TWinControl* control : std::vector<TWinControl*>{Edit, Mask, Combo, Grid, DBGrid}) {
      control->Font()->SetName(u"ＭＳ ゴシック");
    }
    Form->Show();
    Pause(300);
    ASSERT_NE(Form->Window(), nullptr);
  }

  template <typename T>
  T* Place(T* control, Integer left, Integer top, Integer width, Integer height) {
    control->SetParent(Form);
    control->SetBounds(left, top, width, height);
    return control;
  }

  static String EditorText(TssCustomGrid* grid) {
    return grid->InplaceEditor() != nullptr && grid->EditorMode() ? grid->InplaceEditor()->Text() : String();
  }

  // A point of a cell where its editor lies once shown: the strip along the cell's bottom.
  TPoint CellPoint(TssCustomGrid* grid, Integer col, Integer row) const {
    const TRect cell = grid->CellRect(col, row);
    return grid->ClientToScreen({cell.Left + 10, cell.Bottom - 5});
  }

  std::vector<TTarget> Targets() {
    const auto middle = [](TControl* control) {
      return [control] { return control->ClientToScreen({control->Width() / 2, control->Height() / 2}); };
    };
    return {
        {"plain edit", middle(Edit), [this] { return Edit->Text(); }, Edit},
        {"mask edit", middle(Mask), [this] { return Mask->Text(); }, Mask},
        {"combo box", [this] { return Combo->ClientToScreen({30, Combo->Height() / 2}); },
         [this] { return Combo->Text(); }, Combo},
        {"string grid", [this] { return CellPoint(Grid, 1, 1); }, [this] { return EditorText(Grid); }, Grid},
        // The data-aware grid's NAME column, beside its indicator and its ID column.
        {"data-aware grid", [this] { return CellPoint(DBGrid, 2, 1); }, [this] { return EditorText(DBGrid); }, DBGrid},
    };
  }

  // A click at point, waited for until control (or a window of its own, as a grid's editor) has
  // the focus: what is typed next goes to it and to its input context.
  bool ClickInto(TPoint point, TWinControl* control) const {
    if (!ClickAt(point)) return false;
    return RunLongUntil([control] {
      for (HWND window = GetFocus(); window != 0; window = GetParent(window)) {
        if (window == control->Handle()) return true;
      }
      return false;
    });
  }

  // RunUntil for a minute, for an input method that is slow to answer on a busy machine (its
  // first answer starts a server of its own); a bound against a hang, not a measure.
  static bool RunLongUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 12; ++round) {
      if (RunUntil(done)) return true;
    }
    return false;
  }

  bool Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"key", "--delay", "60"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return Xdotool(arguments);
  }

  // Runs a shell command on the display while the program keeps answering X (xclip waits for
  // the program's selection); what it printed.
  std::string Shell(const std::string& command) {
    const std::string output = (std::filesystem::temp_directory_path() / ("textinput-" + std::to_string(getpid()))).string();
    const std::string line = "export DISPLAY=" + FServer.Display() + "; " + command + " > " + output;
    const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return {};
    bool exited = false;
    RunUntil([&] { return exited = waitpid(pid, nullptr, WNOHANG) == pid; });
    if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::ifstream file(output);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(output);
    return text;
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TssCustomMaskEdit* Mask = nullptr;
  TssComboBox* Combo = nullptr;
  TssStringGrid* Grid = nullptr;
  TFDMemTable* Table = nullptr;
  TDataSource* Source = nullptr;
  TssDBGrid* DBGrid = nullptr;
};

// Ends the test program with a message when a test outlives its bound, so that a wait of the
// program on an input method that never answers fails the test instead of never ending.
class TWatchdog {
 public:
  explicit TWatchdog(std::chrono::seconds bound)
      : FThread([this, bound] {
          std::unique_lock lock(FMutex);
          if (FEnded.wait_for(lock, bound, [this] { return FDone; })) return;
          std::fprintf(stderr, "The test did not end within %lld s: a wait of it never ended\n",
                       static_cast<long long>(bound.count()));
          std::abort();
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard lock(FMutex);
      FDone = true;
    }
    FEnded.notify_one();
    FThread.join();
  }
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

 private:
  std::mutex FMutex;
  std::condition_variable FEnded;
  bool FDone = false;
  std::thread FThread;
};

// The input method is started before the program opens the display, and takes part from the
// first window on.
template <typename TInputMethod>
class InputMethodX11Test : public TextInputX11Test {
 protected:
  // A test here takes well under a minute, and several under the sanitizers on a loaded machine,
  // where an input method may be slow at each of its steps, whose waits are a minute each: the
  // bound leaves them room and comes before CTest's own limit of ten minutes.
  TWatchdog FWatchdog{std::chrono::seconds(540)};

  void SetUp() override {
    ASSERT_FALSE(FServer.Display().empty()) << "Xvfb could not start";
    FInputMethod = std::make_unique<TInputMethod>(FServer.Display());
    ASSERT_TRUE(FInputMethod->Ready()) << "the input method did not start on the display";
    FInputMethod->Join(FEnvironment);
    TextInputX11Test::SetUp();
  }

  TEnvironment FEnvironment;
  std::unique_ptr<TInputMethod> FInputMethod;
};

using UimTextInputX11Test = InputMethodX11Test<fixtures::TUimInputMethod>;

TEST_F(UimTextInputX11Test, RomajiConvertAndCommitKanjiInEveryKindOfEdit) {
  ShowForm();
  for (const TTarget& target : Targets()) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(ClickInto(target.ClickPoint(), target.Control));
    // 半角/全角 opens the input method, space converts にほんご, Return commits, 半角/全角 closes.
    ASSERT_TRUE(Keys({"Zenkaku_Hankaku"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "nihongo"}));
    ASSERT_TRUE(Keys({"space", "Return", "Zenkaku_Hankaku"}));
    EXPECT_TRUE(RunLongUntil([&] { return target.Text() == u"日本語"; }))
        << "the text is " << StringToUtf8(target.Text());
  }
  // With imDisable the edit has no input method: the same keys type their letters.
  SetImeMode(Edit->Handle(), imDisable);
  Edit->SetText(u"");
  ASSERT_TRUE(ClickInto(Targets()[0].ClickPoint(), Edit));
  ASSERT_TRUE(Keys({"Zenkaku_Hankaku"}));
  ASSERT_TRUE(Xdotool({"type", "--delay", "60", "nihongo"}));
  EXPECT_TRUE(RunUntil([&] { return Edit->Text() == u"nihongo"; })) << "the text is " << StringToUtf8(Edit->Text());
}

}  // namespace

// The program opens the display before the input method it names has started.
class LateUimTextInputX11Test : public TextInputX11Test {
 protected:
  void SetUp() override {
    fixtures::TUimInputMethod::Join(FEnvironment);
    TextInputX11Test::SetUp();
  }

  TEnvironment FEnvironment;
};

TEST_F(LateUimTextInputX11Test, AnInputMethodThatStartsLaterTakesPartFromThenOn) {
  ShowForm();
  const fixtures::TUimInputMethod uim(FServer.Display());
  ASSERT_TRUE(uim.Ready()) << "uim-xim (with Anthy) did not start on the display";
  Pause(300);
  ASSERT_TRUE(ClickInto(Edit->ClientToScreen({20, 10}), Edit));
  ASSERT_TRUE(Keys({"Zenkaku_Hankaku"}));
  ASSERT_TRUE(Xdotool({"type", "--delay", "60", "nihongo"}));
  ASSERT_TRUE(Keys({"space", "Return", "Zenkaku_Hankaku"}));
  EXPECT_TRUE(RunLongUntil([&] { return Edit->Text() == u"日本語"; })) << "the text is " << StringToUtf8(Edit->Text());
}

using ClipboardX11Test = TextInputX11Test;

// In each kind of edit: Ctrl+C copies to the X clipboard and leaves the text, a selection made
// with Shift is PRIMARY, Ctrl+X cuts, and Ctrl+V pastes what another program put on the
// clipboard, and a middle click pastes its PRIMARY; Ctrl+Insert, Shift+Delete and Shift+Insert
// do the same as the first three.
TEST_F(ClipboardX11Test, TheClipboardKeysAndTheMiddleButtonWorkWithAnotherXProgram) {
  ShowForm();
  for (const TTarget& target : Targets()) {
    SCOPED_TRACE(target.Name);
    ASSERT_TRUE(ClickInto(target.ClickPoint(), target.Control));
    // xdotool types only what the keyboard has while the program waits for it: the Japanese
    // text comes from xclip.
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Chiyoda 1"}));
    ASSERT_TRUE(RunUntil([&] { return target.Text() == u"Chiyoda 1"; })) << StringToUtf8(target.Text());
    ASSERT_TRUE(Keys({"shift+Home", "ctrl+c"}));
    Pause(200);
    EXPECT_EQ(target.Text(), u"Chiyoda 1") << "Ctrl+C typed nothing";
    EXPECT_EQ(Shell("xclip -o -selection clipboard"), "Chiyoda 1");
    EXPECT_EQ(Shell("xclip -o -selection primary"), "Chiyoda 1");
    EXPECT_NE(Shell("xclip -o -selection clipboard -t TARGETS").find("COMPOUND_TEXT"), std::string::npos);

    ASSERT_TRUE(Keys({"ctrl+x"}));
    EXPECT_TRUE(RunUntil([&] { return target.Text().empty(); })) << StringToUtf8(target.Text());
    Shell("printf 大阪府大阪市 | xclip -i -selection clipboard");
    ASSERT_TRUE(Keys({"ctrl+v"}));
    EXPECT_TRUE(RunUntil([&] { return target.Text() == u"大阪府大阪市"; })) << StringToUtf8(target.Text());

    ASSERT_TRUE(Keys({"shift+Home", "ctrl+Insert", "Delete"}));
    EXPECT_TRUE(RunUntil([&] { return target.Text().empty(); })) << StringToUtf8(target.Text());
    EXPECT_EQ(Shell("xclip -o -selection clipboard"), "大阪府大阪市");
    ASSERT_TRUE(Keys({"shift+Insert", "shift+Home", "shift+Delete"}));
    EXPECT_TRUE(RunUntil([&] { return target.Text().empty(); })) << StringToUtf8(target.Text());
    ASSERT_TRUE(Keys({"shift+Insert"}));
    EXPECT_TRUE(RunUntil([&] { return target.Text() == u"大阪府大阪市"; })) << StringToUtf8(target.Text());

    Shell("printf 北海道 | xclip -i -selection primary");
    ASSERT_TRUE(Keys({"End"}));
    ASSERT_TRUE(ClickAt(target.ClickPoint(), "2"));
    EXPECT_TRUE(RunUntil([&] { return target.Text().find(u"北海道") != String::npos; })) << StringToUtf8(target.Text());
    ASSERT_TRUE(Keys({"Escape"}));
  }
}

// The input methods that take the IME mode from a program: fcitx5 with Mozc (as a user of its
// own; the program joins its bus) and ibus with Anthy (on its daemon's own bus).
template <typename TInputMethod>
class ImeModeTextInputX11Test : public InputMethodX11Test<TInputMethod> {};

struct TInputMethodNames {
  template <typename TInputMethod>
  static std::string GetName(int) {
    return std::is_same_v<TInputMethod, fixtures::TFcitxInputMethod> ? "Fcitx" : "Ibus";
  }
};
using TModeInputMethods = ::testing::Types<fixtures::TFcitxInputMethod, fixtures::TIbusInputMethod>;
TYPED_TEST_SUITE(ImeModeTextInputX11Test, TModeInputMethods, TInputMethodNames);

// A column with imHira switches the input method on as it is entered, so that romaji become
// kanji with no key to switch; one with imClose switches it off again, and its letters stay
// Latin. Both grids' editors take their column's mode.
TYPED_TEST(ImeModeTextInputX11Test, TheColumnsImeModeSwitchesTheInputMethodAsTheColumnIsEntered) {
  this->ShowForm();
  this->Grid->SetColImeMode(1, imHira);
  this->Grid->SetColImeMode(2, imClose);
  this->DBGrid->Columns()->Items(0)->SetImeMode(imClose);
  this->DBGrid->Columns()->Items(1)->SetImeMode(imHira);
  // Space converts and Return commits; with the input method off the letters arrive as they are.
  struct TStep {
    const char* Name;
    TssCustomGrid* Grid;
    Integer Col;
    bool Open;
    const char* Typed;
    std::vector<std::string> Keys;
    String Text;
  };
  const TStep steps[] = {
      {"string grid, imHira", this->Grid, 1, true, "nihongo", {"space", "Return"}, u"日本語"},
      {"string grid, imClose", this->Grid, 2, false, "abc", {}, u"abc"},
      {"data-aware grid, imClose", this->DBGrid, 1, false, "12", {}, u"12"},
      {"data-aware grid, imHira", this->DBGrid, 2, true, "nihongo", {"space", "Return"}, u"日本語"},
  };
  const auto state = [this] {
    const std::optional<bool> open = this->FInputMethod->Open();
    return std::string(!open ? "not known" : *open ? "on" : "off");
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    ASSERT_TRUE(this->ClickInto(this->CellPoint(step.Grid, step.Col, 1), step.Grid));
    // Mozc's server starts with the first input context and answers slowly at first.
    EXPECT_TRUE(this->RunLongUntil([&] { return this->FInputMethod->Open() == step.Open; }))
        << "the input method is " << state();
    ASSERT_TRUE(this->Xdotool({"type", "--delay", "60", step.Typed}));
    if (!step.Keys.empty()) {
      ASSERT_TRUE(this->Keys(step.Keys));
    }
    EXPECT_TRUE(this->RunLongUntil([&] { return this->EditorText(step.Grid) == step.Text; }))
        << "the editor holds " << StringToUtf8(this->EditorText(step.Grid));
    ASSERT_TRUE(this->Keys({"Escape", "Escape"}));
  }
}

using FcitxTextInputX11Test = InputMethodX11Test<fixtures::TFcitxInputMethod>;

// fcitx5 shows the composition and its candidates in a window of its own, which opens where the
// composition starts: just below the caret of a plain edit and of the data-aware grid's editor,
// whichever corner of the screen or of the form they are in, and below the cell of a grid typed
// into straight away, before its editor shows, also once an earlier editor was ended.
TEST_F(FcitxTextInputX11Test, TheCandidateWindowOpensJustBelowTheCaret) {
  ShowForm();
  const std::vector<TTarget> targets = Targets();
  // Where the composition starts on the screen, and the height of its line: the caret of the
  // control or editor, or the cell; none while it is not there yet.
  using TSpot = std::optional<std::pair<TPoint, Integer>>;
  const auto caretOf = [](const std::function<TWinControl*()>& editor) {
    return [editor]() -> TSpot {
      TWinControl* control = editor();
      if (control == nullptr || CaretState().Owner != control->Handle()) return std::nullopt;
      return std::pair{control->ClientToScreen(CaretState().Position), CaretState().Height};
    };
  };
  const auto cellOf = [this](Integer col, Integer row) {
    return [this, col, row]() -> TSpot {
      if (!DBGrid->Focused() || DBGrid->Row() != row) return std::nullopt;
      const TRect cell = DBGrid->CellRect(col, row);
      return std::pair{DBGrid->ClientToScreen(cell.TopLeft()), cell.Height()};
    };
  };
  struct TCase {
    const char* Name;
    std::vector<std::string> EndLast;  // keys that end the last case's editor before the click
    std::function<TPoint()> ClickPoint;
    std::vector<std::string> ShowEditor;  // the grid's editor is shown first (F2), so that the composition starts in it
    std::function<TSpot()> Spot;
    std::function<String()> Text;
  };
  const TCase cases[] = {
      {"data-aware grid's editor", {}, targets[4].ClickPoint, {"F2"},
       caretOf([this] { return DBGrid->InplaceEditor(); }), targets[4].Text},
      {"plain edit", {}, targets[0].ClickPoint, {}, caretOf([this] { return Edit; }), targets[0].Text},
      {"data-aware grid's cell", {}, [this] { return CellPoint(DBGrid, 2, 2); }, {}, cellOf(2, 2), targets[4].Text},
      {"the next record's cell, the last editor ended by Return", {"Return"}, [this] { return CellPoint(DBGrid, 2, 3); },
       {}, cellOf(2, 3), targets[4].Text},
      {"another record's cell, the last editor ended by Escape", {"Escape"}, [this] { return CellPoint(DBGrid, 2, 1); },
       {}, cellOf(2, 1), targets[4].Text},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.EndLast.empty()) {
      ASSERT_TRUE(Keys(c.EndLast));
      ASSERT_TRUE(RunUntil([&] { return !DBGrid->EditorMode() || !DBGrid->InplaceEditor()->Visible(); }))
          << "the editor ended";
    }
    ASSERT_TRUE(ClickAt(c.ClickPoint()));
    if (!c.ShowEditor.empty()) {
      ASSERT_TRUE(Keys(c.ShowEditor));
    }
    TSpot spot;
    ASSERT_TRUE(RunUntil([&] { return (spot = c.Spot()).has_value(); })) << "the editor has no caret";
    const auto [at, height] = *spot;
    // 半角/全角 opens Mozc; space converts にほんご and shows the candidates.
    ASSERT_TRUE(Keys({"Zenkaku_Hankaku"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "60", "nihongo"}));
    ASSERT_TRUE(Keys({"space"}));
    std::optional<fixtures::TScreenRect> popup;
    ASSERT_TRUE(RunLongUntil([&] { return (popup = FInputMethod->ShownPopup()).has_value(); }))
        << "fcitx5 showed no window";
    const std::string where = "the composition starts at " + std::to_string(at.X) + "," + std::to_string(at.Y) +
                              ", the window is at " + std::to_string(popup->Left) + "," + std::to_string(popup->Top);
    EXPECT_NEAR(popup->Left, at.X, 8) << where;
    EXPECT_GE(popup->Top, at.Y + height / 2) << where;
    EXPECT_LE(popup->Top, at.Y + height + 16) << where;
    ASSERT_TRUE(Keys({"Return", "Zenkaku_Hankaku"}));
    EXPECT_TRUE(RunLongUntil([&] { return c.Text() == u"日本語"; })) << "the text is " << StringToUtf8(c.Text());
  }
}

// A composition in progress when the user clicks another record's cell, turns the wheel, presses
// Tab, clicks a button or the form closes is completed in the field it was typed in, with each
// of the three input methods, and never reaches another field or record.
template <typename TInputMethod>
class CompositionEndX11Test : public InputMethodX11Test<TInputMethod> {};

struct TAllInputMethodNames {
  template <typename TInputMethod>
  static std::string GetName(int) {
    if (std::is_same_v<TInputMethod, fixtures::TUimInputMethod>) return "Uim";
    return TInputMethodNames::GetName<TInputMethod>(0);
  }
};
using TAllInputMethods =
    ::testing::Types<fixtures::TUimInputMethod, fixtures::TFcitxInputMethod, fixtures::TIbusInputMethod>;
TYPED_TEST_SUITE(CompositionEndX11Test, TAllInputMethods, TAllInputMethodNames);

TYPED_TEST(CompositionEndX11Test, APendingCompositionEndsInTheFieldItWasTypedIn) {
  this->ShowForm();
  auto* button = this->Place(NewComponent<TButton>(this->Form), 20, 140, 100, 28);
  button->SetCaption(u"登録");
  // What the button's handler and the form's close read from the edit.
  String seen;
  button->OnClick = [&](TObject*) { seen = this->Edit->Text(); };
  this->Form->OnClose = [&](TObject*, TCloseAction&) { seen = this->Edit->Text(); };
  const String names[] = {u"山田", u"高橋", u"鈴木"};
  const auto nameOf = [this](Integer id) {
    this->Table->Locate(u"ID", TFieldValue(id));
    return this->Table->FieldByName(u"NAME").AsString();
  };
  // fcitx5 and ibus open with the form's mode; uim by its key, once its context has the focus.
  SetImeMode(this->Form->Handle(), imHira);
  ASSERT_TRUE(this->ClickAt(this->Edit->ClientToScreen({20, 10})));
  this->Pause(300);
  if constexpr (std::is_same_v<TypeParam, fixtures::TUimInputMethod>) {
    ASSERT_TRUE(this->Keys({"Zenkaku_Hankaku"}));
  }
  struct TCase {
    const char* Name;
    bool InGrid;            // typed into employee 1's name in the data-aware grid, else into the edit
    std::function<bool()> Act;  // with やまだ pending
  };
  const TCase cases[] = {
      {"a click on another employee's name", true,
       [this] { return this->ClickAt(this->CellPoint(this->DBGrid, 2, 2)); }},
      {"the wheel over the grid", true,
       [this] {
         const TPoint at = this->CellPoint(this->DBGrid, 2, 2);
         return this->Xdotool({"mousemove", std::to_string(at.X), std::to_string(at.Y), "click", "5", "click", "5"});
       }},
      {"Tab", false, [this] { return this->Keys({"Tab"}); }},
      {"a click on the button", false, [&] { return this->ClickAt(button->ClientToScreen({50, 14})); }},
      {"the form's close", false, [this] { return this->Form->Close(), true; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    this->Edit->SetText(u"");
    this->Mask->SetText(u"");
    seen = u"";
    for (Integer id = 1; id <= 3; ++id) {
      this->Table->Locate(u"ID", TFieldValue(id));
      this->Table->Edit();
      this->Table->FieldByName(u"NAME").SetAsString(names[id - 1]);
      this->Table->Post();
    }
    this->Table->First();
    if (c.InGrid) {
      ASSERT_TRUE(this->ClickAt(this->CellPoint(this->DBGrid, 2, 1)));
      ASSERT_TRUE(this->Keys({"F2", "End"}));
    } else {
      ASSERT_TRUE(this->ClickAt(this->Edit->ClientToScreen({20, 10})));
    }
    this->Pause(300);
    ASSERT_TRUE(this->Xdotool({"type", "--delay", "60", "yamada"}));
    this->Pause(500);
    ASSERT_TRUE(c.Act());
    this->Pause(800);
    // Return commits whatever the input method still holds, into the field that has the focus now.
    ASSERT_TRUE(this->Keys({"Return"}));
    this->Pause(800);
    if (c.InGrid) {
      // Up leaves the record, which posts it.
      ASSERT_TRUE(this->Keys({"Up"}));
      this->Pause(300);
      EXPECT_EQ(nameOf(2), names[1]);
      EXPECT_EQ(nameOf(3), names[2]);
      EXPECT_EQ(nameOf(1), names[0] + u"やまだ");
      continue;
    }
    EXPECT_EQ(this->Mask->Text(), u"");
    if (c.Name == std::string("Tab")) {
      // Each of the three takes Tab while it composes (Mozc to choose a candidate): the
      // composition stays, and Return commits it.
      EXPECT_FALSE(this->Edit->Text().empty());
      continue;
    }
    EXPECT_EQ(seen, u"やまだ");
    EXPECT_EQ(this->Edit->Text(), u"やまだ");
  }
}

using IbusTextInputX11Test = InputMethodX11Test<fixtures::TIbusInputMethod>;

// ibus has one engine for every program: when the user has switched it off in another program
// and comes back, the focused field's mode switches it on again.
TEST_F(IbusTextInputX11Test, AFieldsModeHoldsAgainWhenTheUserComesBackFromAnotherProgram) {
  ShowForm();
  SetImeMode(Edit->Handle(), imHira);
  ASSERT_TRUE(ClickAt(Edit->ClientToScreen({20, 10})));
  ASSERT_TRUE(RunLongUntil([&] { return FInputMethod->Open() == true; })) << "imHira switched ibus on";
  const std::optional<std::string> window = fixtures::FindWindow(FServer.Display(), "文字入力");
  ASSERT_TRUE(window.has_value());
  // Another program has the keyboard (here the root window), and ibus is switched off there.
  const std::string info = fixtures::Output(FServer.Display(), "xwininfo -root");
  const std::size_t id = info.find("Window id: ");
  ASSERT_NE(id, std::string::npos);
  ASSERT_TRUE(Xdotool({"windowfocus", info.substr(id + 11, info.find(' ', id + 11) - id - 11)}));
  Pause(300);
  FInputMethod->SwitchOff();
  ASSERT_EQ(FInputMethod->Open(), false);
  ASSERT_TRUE(Xdotool({"windowfocus", *window}));
  EXPECT_TRUE(RunLongUntil([&] { return FInputMethod->Open() == true; })) << "ibus is still off";
  ASSERT_TRUE(Xdotool({"type", "--delay", "60", "ka"}));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_TRUE(RunLongUntil([&] { return Edit->Text() == u"か"; })) << "the text is " << StringToUtf8(Edit->Text());
}

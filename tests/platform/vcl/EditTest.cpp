#include "platform/vcl/Edits.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinApi.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class EditTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = NewComponent<TForm>(Application(), CreateNewForm);
    Form->SetBoundsRect(Bounds(100, 100, 300, 120));
    Edit = NewComponent<TEdit>(Form);
    Edit->SetParent(Form);
    Form->Show();
    Edit->SetFocus();
  }

  void Press(Word key, const std::vector<Word>& modifiers = {}) { PerformKey(Edit, key, modifiers); }

  void Type(const String& text) {
    for (char16_t ch : text) Edit->Perform(WM_CHAR, ch, 1);
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
};

TEST_F(EditTest, TypingAndTheCaretKeysEditTheText) {
  struct Case {
    const char* name;
    String start;
    std::vector<std::pair<Word, std::vector<Word>>> keys;
    String typed;
    String text;
    Integer selStart;
    Integer selLength;
  };
  const std::vector<Case> cases = {
      {"typing appends at the caret", u"", {}, u"abc", u"abc", 3, 0},
      {"Home then typing inserts in front", u"bc", {{VK_END, {}}, {VK_HOME, {}}}, u"a", u"abc", 1, 0},
      {"Shift+Left selects, typing replaces", u"abcd", {{VK_END, {}}, {VK_LEFT, {VK_SHIFT}}, {VK_LEFT, {VK_SHIFT}}}, u"X",
       u"abX", 3, 0},
      {"Shift+Home selects to the start", u"abcd", {{VK_END, {}}, {VK_LEFT, {}}, {VK_HOME, {VK_SHIFT}}}, u"", u"abcd", 0, 3},
      {"Left collapses a selection to its start", u"abcd", {{VK_END, {VK_SHIFT}}, {VK_LEFT, {}}}, u"", u"abcd", 0, 0},
      {"Delete takes the character after the caret", u"abcd", {{VK_RIGHT, {}}, {VK_DELETE, {}}}, u"", u"acd", 1, 0},
      {"Delete at the end does nothing", u"ab", {{VK_END, {}}, {VK_DELETE, {}}}, u"", u"ab", 2, 0},
      {"Backspace takes the character before", u"abcd", {{VK_END, {}}}, u"\b\b", u"ab", 2, 0},
      {"Backspace at the start does nothing", u"ab", {}, u"\b", u"ab", 0, 0},
      {"Ctrl+A selects all", u"abcd", {}, u"\x01", u"abcd", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit->SetText(u"");
    Edit->SetText(c.start);
    for (const auto& [key, modifiers] : c.keys) Press(key, modifiers);
    Type(c.typed);
    EXPECT_EQ(Edit->Text(), c.text);
    EXPECT_EQ(Edit->SelStart(), c.selStart);
    EXPECT_EQ(Edit->SelLength(), c.selLength);
  }
}

TEST_F(EditTest, AKeyTheEventClearsIsNotEdited) {
  Edit->SetText(u"abc");
  Edit->OnKeyDown = [](TObject*, Word& key, TShiftState) {
    if (key == VK_END) key = 0;
  };
  Edit->OnKeyPress = [](TObject*, char16_t& key) {
    if (key == u'x') key = 0;
  };
  Press(VK_END);
  Type(u"xy");
  EXPECT_EQ(Edit->Text(), u"yabc");
}

TEST_F(EditTest, MaxLengthCutsInputButNotTheProgramsText) {
  Edit->SetMaxLength(4);
  Type(u"abcdef");
  EXPECT_EQ(Edit->Text(), u"abcd");
  Edit->SetText(u"abcdefgh");
  EXPECT_EQ(Edit->Text(), u"abcdefgh");
  Edit->SetText(u"abc");
  Press(VK_END);
  Clipboard()->SetAsText(u"x\U0001F600");
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->Text(), u"abcx") << "a surrogate pair does not go in halved";
}

// A character beyond the BMP is typed as two WM_CHAR, as an input method commits it: at the
// limit neither half goes in, with room both do, and a half alone is dropped.
TEST_F(EditTest, ACharacterTypedAsASurrogatePairGoesInWholeOrNotAtAll) {
  Edit->SetMaxLength(3);
  Type(u"ab𠮷");
  EXPECT_EQ(Edit->Text(), u"ab");
  Edit->SetMaxLength(4);
  Type(u"𠮷");
  EXPECT_EQ(Edit->Text(), u"ab𠮷");
  Edit->SetMaxLength(0);
  Type(String{u'c', 0xDC00, u'd', 0xD800, u'e'});
  EXPECT_EQ(Edit->Text(), u"ab𠮷cde");
}

TEST_F(EditTest, ReadOnlyKeepsTheTextButCopies) {
  Edit->SetText(u"abc");
  Edit->SetReadOnly(true);
  Edit->SelectAll();
  Type(u"z\b\x18");
  Press(VK_DELETE);
  EXPECT_EQ(Edit->Text(), u"abc");
  EXPECT_EQ(Clipboard()->AsText(), u"abc");
}

TEST_F(EditTest, ClipboardKeysCutAndPaste) {
  Edit->SetText(u"hello");
  Press(VK_HOME, {VK_SHIFT});
  Press(VK_END, {VK_SHIFT});
  Type(u"\x18");
  EXPECT_EQ(Edit->Text(), u"");
  Type(u"<\x16\x16>");
  EXPECT_EQ(Edit->Text(), u"<hellohello>");
}

TEST_F(EditTest, ChangesAreAnnouncedAndAProgramsTextPutsTheCaretFirst) {
  std::vector<String> seen;
  Edit->OnChange = [&](TObject*) { seen.push_back(Edit->Text()); };
  Type(u"ab");
  Press(VK_LEFT);
  Press(VK_RIGHT);
  EXPECT_TRUE(Edit->Modified());
  Edit->SetText(u"xyz");
  EXPECT_EQ(seen, (std::vector<String>{u"a", u"ab", u"xyz"}));
  EXPECT_EQ(Edit->CaretPos(), 0);
}

TEST_F(EditTest, SelectAllAndClearSelectionEmptyTheEdit) {
  Edit->SetText(u"12345");
  Edit->SetSelStart(1);
  Edit->SetSelLength(10);
  EXPECT_EQ(Edit->SelText(), u"2345");
  Edit->SelectAll();
  Edit->ClearSelection();
  EXPECT_EQ(Edit->Text(), u"");
}

TEST_F(EditTest, EveryPressTogglesItsKeysStateByte) {
  Byte state[256];
  struct Step {
    Word key;
    bool down;
    Byte expected;
  };
  const std::vector<Step> steps = {
      {VK_LEFT, true, 0x81}, {VK_LEFT, true, 0x81},  // a repeat toggles nothing
      {VK_LEFT, false, 0x01}, {VK_LEFT, true, 0x80}, {VK_LEFT, false, 0x00},
  };
  for (const Step& step : steps) {
    SetKeyState(step.key, step.down);
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[step.key], step.expected);
    EXPECT_EQ(GetKeyState(step.key) < 0, step.down);
  }
  EXPECT_EQ(state[VK_SHIFT], 0x00);
}

TEST_F(EditTest, EachWindowKeepsTheImeModeItWasGiven) {
  HWND edit = Edit->Handle();
  HWND form = Form->Handle();
  EXPECT_EQ(GetImeMode(edit), imDontCare);
  SetImeMode(edit, imHira);
  SetImeMode(form, imDisable);
  SetImeMode(edit, imDontCare);
  EXPECT_EQ(GetImeMode(edit), imHira) << "imDontCare leaves the mode alone";
  EXPECT_EQ(GetImeMode(form), imDisable);
  ResetApplication();
  EXPECT_EQ(GetImeMode(edit), imDontCare);
}

}  // namespace

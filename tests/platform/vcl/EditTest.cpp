/*
 * Drives a single-line edit through key, character, mouse and timer messages and checks its text,
 * selection, undo, scrolling and popup menu. The fixture shows a form with one focused edit, and
 * small helpers send messages straight to that edit. Some tests go round them: the focus test
 * feeds raw events to the form, and others call the word, caret-position, key-state and input-mode
 * functions directly. Positions and lengths count UTF-16 units, so a character beyond the BMP
 * takes two. Tables of cases run on the same edit, so their loops reset its text before each case.
 */
#include "platform/vcl/Edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditMenu.h"
#include "platform/vcl/EditWords.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TextLayout.h"
#include "platform/vcl/WinApi.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

// The form is owned by Application, so the fixture holds plain pointers and frees nothing itself.
class EditTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = NewComponent<TForm>(Application(), CreateNewForm);
    Form->SetBoundsRect(Bounds(100, 100, 300, 120));
    Edit = NewComponent<TEdit>(Form);
    Edit->SetParent(Form);
    Form->Show();
    // The focus comes after Show, because a control can take it only in a window that is showing.
    Edit->SetFocus();
  }

  // Sends key messages only. Commands that arrive as control characters, such as Ctrl+A, go
  // through Type.
  void Press(Word key, const std::vector<Word>& modifiers = {}) { PerformKey(Edit, key, modifiers); }

  void Type(const String& text) {
    // Each UTF-16 unit is a message of its own, so a surrogate pair arrives in two. Control
    // characters act as commands: \b is Backspace, \x01 selects all, \x16 pastes, \x18 cuts and
    // \x1A undoes.
    for (char16_t ch : text) Edit->Perform(WM_CHAR, ch, 1);
  }

  // x is in the edit's own coordinates and y is fixed at 10. The button counts as held unless keys
  // is 0, which a release or a plain move has to pass.
  void Mouse(Cardinal msg, Integer x, WPARAM keys = MK_LBUTTON) { Edit->Perform(msg, keys, MakeLParam(x, 10)); }

  // The edit's x of the caret before index, as it draws it.
  Integer XAt(Integer index) {
    // Taking off the scroll offset keeps this right for a scrolled text, so call it again after
    // anything that may scroll. An index equal to the text's length is valid and gives the end.
    return 3 - Edit->ScrollOffset() + CaretPositions(Edit->Canvas()->Handle(), Edit->Text())[index];
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
};

TEST_F(EditTest, TypingAndTheCaretKeysEditTheText) {
  // The keys are pressed first and the typed characters follow. The last three fields are the
  // state expected after both.
  struct Case {
    const char* name;
    String start;
    std::vector<std::pair<Word, std::vector<Word>>> keys;
    String typed;
    String text;
    Integer selStart;
    Integer selLength;
  };
  // In the Shift+Left case the caret goes from 4 to 2 with "cd" selected, and X takes its place,
  // leaving the caret at 3. In the surrogate case one Left moves from 3 to 1, past both units of
  // the pair.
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
      {"Left steps over a surrogate pair", u"a\U00020BB7", {{VK_END, {}}, {VK_LEFT, {VK_SHIFT}}}, u"", u"a\U00020BB7", 1, 2},
      {"Backspace takes a pair whole", u"a\U00020BB7", {{VK_END, {}}}, u"\b", u"a", 1, 0},
      {"Delete takes a pair whole", u"\U00020BB7b", {{VK_DELETE, {}}}, u"", u"b", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A text set by the program puts the caret at 0. Clearing first makes the next line a real
    // change even when the case before left the same text, as happens with "abcd".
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
  // The cleared End leaves the caret at 0, so y lands in front of the text; x is cleared before it
  // can be inserted.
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
  // "abc" leaves room for one unit of the four. The x takes it and the pair stays out whole.
  Clipboard()->SetAsText(u"x\U0001F600");
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->Text(), u"abcx") << "a surrogate pair does not go in halved";
  Edit->SetText(u"ab");
  Press(VK_END);
  Type(u"\U00020BB7");
  EXPECT_EQ(Edit->Text(), u"ab\U00020BB7") << "typed unit by unit, a pair with room goes in";
  Edit->SetText(u"abc");
  Press(VK_END);
  // One unit is free, so the first half alone would fit; it must not go in without the second.
  Type(u"\U00020BB7");
  EXPECT_EQ(Edit->Text(), u"abc") << "nor does a typed one";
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
  // A limit of 0 means no limit, so the text may grow past four units.
  Edit->SetMaxLength(0);
  // 0xDC00 is a second half with no first before it, and 0xD800 a first half followed by a plain
  // letter. Both are dropped and their neighbours stay.
  Type(String{u'c', 0xDC00, u'd', 0xD800, u'e'});
  EXPECT_EQ(Edit->Text(), u"ab𠮷cde");
}

TEST_F(EditTest, ReadOnlyKeepsTheTextButCopies) {
  Edit->SetText(u"abc");
  Edit->SetReadOnly(true);
  Edit->SelectAll();
  // The letter and the Backspace are refused without disturbing the selection, so the cut that
  // follows still has "abc" to copy, and only its removal is refused.
  Type(u"z\b\x18");
  Press(VK_DELETE);
  EXPECT_EQ(Edit->Text(), u"abc");
  EXPECT_EQ(Clipboard()->AsText(), u"abc");
}

TEST_F(EditTest, ClipboardKeysCutAndPaste) {
  Edit->SetText(u"hello");
  // With the caret already at 0 this selects nothing; the next press selects the whole text.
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
  // The handler sees the text after the change. Moving the caret with the arrows adds no entry.
  EXPECT_EQ(seen, (std::vector<String>{u"a", u"ab", u"xyz"}));
  EXPECT_EQ(Edit->CaretPos(), 0);
}

TEST_F(EditTest, SelectAllAndClearSelectionEmptyTheEdit) {
  Edit->SetText(u"12345");
  Edit->SetSelStart(1);
  // The length is cut to what follows the start: four characters remain after index 1.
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
  // The high bit 0x80 tells that the key is down, and the low bit flips on a press from the up
  // state. Two presses therefore bring the byte back to 0x00 once the key is released.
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
  // The handles were taken at the start, so the last question needs neither the edit nor the form
  // after the reset.
  ResetApplication();
  EXPECT_EQ(GetImeMode(edit), imDontCare);
}

TEST_F(EditTest, UndoSwapsTheTextWithItsLastStep) {
  // act makes the change. The text and selection are then checked after one undo, and the text
  // again after a second.
  struct Case {
    const char* name;
    String start;
    std::function<void()> act;
    String undone;
    Integer selStart;
    Integer selLength;
    String redone;
  };
  // The message carries the address of a String in its LPARAM. The parameter is this lambda's own
  // copy and lives until Perform returns.
  auto replace = [this](WPARAM undoable, String text) { Edit->Perform(EM_REPLACESEL, undoable, reinterpret_cast<LPARAM>(&text)); };
  // A run of like input joins into one step until something breaks it, such as a caret move or a
  // paste. Undoing a removal selects what comes back: two Backspaces at the end of "abcd" leave
  // "ab", and undo gives "abcd" with 2 and 3 selected.
  const std::vector<Case> cases = {
      {"a typed run is one step", u"", [&] { Type(u"abc"); }, u"", 0, 0, u"abc"},
      {"typing elsewhere starts a new step", u"ab",
       [&] {
         Press(VK_END);
         Type(u"c");
         Press(VK_HOME);
         Type(u"x");
       },
       u"abc", 0, 0, u"xabc"},
      {"a paste after typing is a step of its own", u"",
       [&] {
         Type(u"ab");
         Clipboard()->SetAsText(u"XY");
         Type(u"\x16");
       },
       u"ab", 2, 0, u"abXY"},
      {"a cut comes back selected", u"hello", [&] { Type(u"\x01\x18"); }, u"hello", 0, 5, u""},
      {"a run of Backspaces is one step", u"abcd",
       [&] {
         Press(VK_END);
         Type(u"\b\b");
       },
       u"abcd", 2, 2, u"ab"},
      {"a run of Deletes is one step", u"abcd",
       [&] {
         Press(VK_DELETE);
         Press(VK_DELETE);
       },
       u"abcd", 0, 2, u"cd"},
      {"typing over a selection is one step", u"abcd", [&] { Type(u"\x01xy"); }, u"abcd", 0, 4, u"xy"},
      {"WM_CLEAR is a step", u"abcd",
       [&] {
         Edit->SelectAll();
         Edit->Perform(WM_CLEAR);
       },
       u"abcd", 0, 4, u""},
      {"an undoable EM_REPLACESEL is a step", u"abc",
       [&] {
         Edit->SelectAll();
         replace(1, u"xyz");
       },
       u"abc", 0, 3, u"xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the text also empties the undo buffer, so no step of the case before can pass for
    // one of this case.
    Edit->SetText(c.start);
    c.act();
    ASSERT_EQ(Edit->Perform(EM_CANUNDO), 1);
    Type(u"\x1A");
    EXPECT_EQ(Edit->Text(), c.undone);
    EXPECT_EQ(Edit->SelStart(), c.selStart);
    EXPECT_EQ(Edit->SelLength(), c.selLength);
    // There is one level only: undo exchanges the text with the kept state, so the same command
    // goes back and forth.
    EXPECT_EQ(Edit->Perform(EM_UNDO), 1) << "a second undo redoes";
    EXPECT_EQ(Edit->Text(), c.redone);
  }
  Edit->SetText(u"");
  Type(u"ab");
  Press(VK_BACK, {VK_MENU});
  EXPECT_EQ(Edit->Text(), u"") << "Alt+Backspace undoes too";
}

TEST_F(EditTest, WhatCannotBeUndoneEmptiesTheUndoBuffer) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a text the program sets", [&] { Edit->SetText(u"zz"); }},
      {"EM_REPLACESEL without its flag",
       [&] {
         String text = u"c";
         Edit->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&text));
       }},
      {"EM_EMPTYUNDOBUFFER", [&] { Edit->Perform(EM_EMPTYUNDOBUFFER); }},
  };
  for (const auto& [name, act] : cases) {
    SCOPED_TRACE(name);
    Edit->SetText(u"");
    // Typing makes sure there is a step to lose; on a fresh text the checks below would pass
    // without act doing anything.
    Type(u"ab");
    act();
    const String text = Edit->Text();
    EXPECT_EQ(Edit->Perform(EM_CANUNDO), 0);
    Edit->Perform(WM_UNDO);
    EXPECT_EQ(Edit->Text(), text);
  }
  Edit->SetText(u"");
  Type(u"ab");
  // The typed step is still in the buffer here, so it is the read-only flag that stops the undo.
  Edit->SetReadOnly(true);
  Type(u"\x1A");
  EXPECT_EQ(Edit->Text(), u"ab") << "a read-only edit is not undone";
}

TEST_F(EditTest, WordsAreRunsOfOneKindOfCharacter) {
  const String text = u"東京都千代田区　ラーメン人々abc_12 ＡＢＣ、ｶﾀｶﾅ,こんにちは";
  struct Case {
    const char* name;
    Integer at;
    String word;
  };
  const std::vector<Case> cases = {
      {"kanji", 2, u"東京都千代田区"},
      {"katakana with its long mark", 9, u"ラーメン"},
      {"kanji with its repeat mark", 13, u"人々"},
      {"half-width letters and digits", 15, u"abc_12"},
      {"a blank", 20, u" "},
      {"full-width letters", 22, u"ＡＢＣ"},
      {"full-width punctuation", 24, u"、"},
      {"half-width katakana", 26, u"ｶﾀｶﾅ"},
      {"half-width punctuation", 29, u","},
      {"hiragana", 31, u"こんにちは"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The range is half open, and the index may lie anywhere in the word: index 2 in the first
    // seven kanji gives 0 to 7.
    const auto [start, end] = WordAt(text, c.at);
    EXPECT_EQ(text.substr(start, end - start), c.word);
  }
  // The word ends at 7, where the ideographic space stands, and the next one begins at 8.
  EXPECT_EQ(NextWordStart(text, 0), 8) << "past the word and the ideographic space";
  EXPECT_EQ(NextWordStart(text, 15), 21);
  EXPECT_EQ(PreviousWordStart(text, 21), 14);
  EXPECT_EQ(PreviousWordStart(text, 8), 0);
  const String pair = u"a\U00020BB7\U00020BB7b";
  // Index 2 is the second half of the first pair. The range starts at 1, before its first half,
  // and runs over the second pair up to b at 5.
  EXPECT_EQ(WordAt(pair, 2), (std::pair<Integer, Integer>{1, 5})) << "a pair is one character";
}

TEST_F(EditTest, CtrlArrowsMoveByWords) {
  Edit->SetText(u"Tokyo Chiyoda 丸の内");
  Press(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(Edit->CaretPos(), 6);
  Press(VK_RIGHT, {VK_CONTROL});
  // The words start at 0, 6 and 14. The change from kanji to hiragana at 15 ends a word without a
  // blank, so this selects a single character.
  Press(VK_RIGHT, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(Edit->SelText(), u"丸");
  Press(VK_END);
  Press(VK_LEFT, {VK_CONTROL, VK_SHIFT});
  Press(VK_LEFT, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(Edit->SelText(), u"の内");
}

TEST_F(EditTest, TheMouseSelectsByDragAndByDoubleClick) {
  Edit->SetText(u"Tokyo Chiyoda");
  Form->Update();
  Mouse(WM_LBUTTONDOWN, XAt(1));
  Mouse(WM_MOUSEMOVE, XAt(3));
  Mouse(WM_MOUSEMOVE, XAt(5));
  Mouse(WM_LBUTTONUP, XAt(5), 0);
  // The drag runs from caret position 1 to 5, whatever the stop at 3 on the way.
  EXPECT_EQ(Edit->SelText(), u"okyo");
  EXPECT_EQ(PrimarySelectionText(), u"okyo") << "a drag offers what it selects";
  Mouse(WM_MOUSEMOVE, XAt(8), 0);
  EXPECT_EQ(Edit->SelText(), u"okyo") << "a move without the button selects nothing";

  // A double click reaches the edit as down, up, double click, up. The point lies by index 8,
  // inside the word that runs from 6 to 13.
  Mouse(WM_LBUTTONDOWN, XAt(8) + 2);
  Mouse(WM_LBUTTONUP, XAt(8) + 2, 0);
  Mouse(WM_LBUTTONDBLCLK, XAt(8) + 2);
  Mouse(WM_LBUTTONUP, XAt(8) + 2, 0);
  EXPECT_EQ(Edit->SelText(), u"Chiyoda");
}

TEST_F(EditTest, ADragPastTheEdgeScrollsTheText) {
  Edit->SetText(String(60, u'x'));
  Form->Update();
  Mouse(WM_LBUTTONDOWN, XAt(2));
  Mouse(WM_MOUSEMOVE, Edit->Width() + 10);
  const Integer reached = Edit->SelLength();
  // The timer message is sent by hand, so the test does not wait for real time. Each one selects
  // one more character, and the text must be long enough for twenty more after the first move.
  for (int i = 0; i < 20; ++i) Edit->Perform(WM_TIMER, 1);
  Form->Update();
  EXPECT_EQ(Edit->SelLength(), reached + 20) << "the held pointer goes on selecting";
  EXPECT_GT(Edit->ScrollOffset(), 0);
  Mouse(WM_LBUTTONUP, Edit->Width() + 10, 0);
  // A timer message that still arrives after the release must change nothing.
  Edit->Perform(WM_TIMER, 1);
  EXPECT_EQ(Edit->SelLength(), reached + 20) << "and stops with the button";
}

TEST_F(EditTest, ASingleLineEditScrollsToKeepTheCaretInView) {
  const String address = u"東京都千代田区丸の内一丁目二番三号　丸の内ビルディング十五階";
  auto caretInView = [&] {
    // Pending painting is done before the caret's place is read, so the place belongs to the
    // present text and scroll offset.
    Form->Update();
    const Integer x = CaretState().Position.X;
    return x >= 0 && x < Edit->ClientWidth();
  };
  Clipboard()->SetAsText(address);
  Type(u"\x16");
  EXPECT_TRUE(caretInView()) << "after a paste";
  EXPECT_GT(Edit->ScrollOffset(), 0);
  Press(VK_HOME);
  EXPECT_TRUE(caretInView());
  EXPECT_EQ(Edit->ScrollOffset(), 0);
  Press(VK_END);
  Type(u"ab");
  EXPECT_TRUE(caretInView()) << "typing at the end";
  // The text is scrolled at this point. XAt allows for that, and one pixel further right still
  // lies nearest to position 20.
  const Integer x = XAt(20) + 1;
  Mouse(WM_LBUTTONDOWN, x);
  Mouse(WM_LBUTTONUP, x, 0);
  EXPECT_EQ(Edit->CaretPos(), 20) << "a click finds the character shown where it is";
  Edit->SetText(u"short");
  Form->Update();
  EXPECT_EQ(Edit->ScrollOffset(), 0) << "a text that fits is not scrolled";
}

TEST_F(EditTest, EnteredByTheKeyboardAnEditSelectsItsText) {
  auto* second = NewComponent<TEdit>(Form);
  second->SetParent(Form);
  // Moved down so that it does not cover the first edit and the click below can reach it.
  second->SetTop(40);
  second->SetText(u"Osaka");
  Edit->SetText(u"Tokyo");
  Edit->SetFocus();
  // Tab goes to the form as a raw event, because moving the focus is not the edit's own work;
  // Press would hand the key straight to the edit.
  PressKey(Form, XK_Tab);
  Application()->ProcessMessages();
  ASSERT_TRUE(second->Focused());
  EXPECT_EQ(second->SelText(), u"Osaka") << "Tab";
  // Shift is held by its own down and up events around the Tab, which turns the direction back to
  // the first edit.
  KeyEvent(Form, TRawEventKind::KeyDown, XK_Shift_L);
  PressKey(Form, XK_Tab);
  KeyEvent(Form, TRawEventKind::KeyUp, XK_Shift_L);
  Application()->ProcessMessages();
  ASSERT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelText(), u"Tokyo") << "Shift+Tab";
  Type(u"Kobe");
  EXPECT_EQ(Edit->Text(), u"Kobe") << "typing replaces the text";

  Click(Form, {second->Left() + 5, second->Top() + 10});
  Application()->ProcessMessages();
  ASSERT_TRUE(second->Focused());
  EXPECT_EQ(second->SelLength(), 0) << "a click only puts the caret";
  Edit->SetAutoSelect(false);
  Edit->SetFocus();
  EXPECT_EQ(Edit->SelLength(), 0) << "without AutoSelect";

  Edit->SetAutoSelect(true);
  // Puts the caret where neither a selection of the whole text nor a reset to the start could be
  // taken for it.
  Edit->SetSelStart(2);
  // A second window takes the focus away from the whole form, so on return the edit regains it
  // without having been entered from another control.
  auto* other = NewComponent<TForm>(Application(), CreateNewForm);
  other->SetBoundsRect(Bounds(500, 100, 200, 100));
  other->Show();
  Application()->ProcessMessages();
  Form->SetFocus();
  Application()->ProcessMessages();
  ASSERT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelLength(), 0) << "the window's coming back selects nothing";
  EXPECT_EQ(Edit->CaretPos(), 2);
}

TEST_F(EditTest, APasteIntoASingleLineEditKeepsItsFirstLine) {
  Clipboard()->SetAsText(u"東京都\t千代田区\r\n丸の内");
  Type(u"\x16");
  EXPECT_EQ(Edit->Text(), u"東京都\t千代田区");
  Clipboard()->SetAsText(u"\n丸の内");
  // The caret stands at the end after the first paste, so a wrongly pasted second line would show
  // up behind the text.
  Type(u"\x16");
  EXPECT_EQ(Edit->Text(), u"東京都\t千代田区") << "a text that begins with a break pastes nothing";
  Edit->SetText(u"a\r\nb");
  EXPECT_EQ(Edit->Text(), u"a\r\nb") << "the program's text is kept whole";
}

TEST_F(EditTest, TheEditsMenuEnablesItsItemsAsThePlatformDoes) {
  struct Case {
    const char* name;
    String text;
    bool selectAll;
    bool readOnly;
    bool typed;
    bool clipboard;
    std::vector<bool> enabled;  // undo, cut, copy, paste, delete, select all
  };
  // Undo needs a step, copy a selection, and paste text on the clipboard; cut, paste and delete
  // also need an edit that is not read-only. Select all is off for an empty text and when
  // everything is selected already.
  const std::vector<Case> cases = {
      {"empty, nothing to paste", u"", false, false, false, false, {false, false, false, false, false, false}},
      {"text, caret only, clipboard text", u"abc", false, false, false, true, {false, false, false, true, false, true}},
      {"all selected after typing", u"", true, false, true, false, {true, true, true, false, true, false}},
      {"read-only, all selected", u"abc", true, true, false, true, {false, false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is lifted before the typing and set again after it, since a read-only edit would
    // refuse the characters and leave nothing to undo.
    Edit->SetReadOnly(false);
    Edit->SetText(c.text);
    if (c.typed) Type(u"xy");
    if (c.selectAll) Edit->SelectAll();
    Edit->SetReadOnly(c.readOnly);
    Clipboard()->Clear();
    if (c.clipboard) Clipboard()->SetAsText(u"z");
    std::vector<bool> enabled;
    for (const TEditMenuItem& item : EditMenuItems(Edit)) {
      // Separators have an empty caption and are left out, which leaves the six items in the order
      // of the expected list.
      if (!item.Caption.empty()) enabled.push_back(item.Enabled);
    }
    EXPECT_EQ(enabled, c.enabled);
  }
  std::vector<String> captions;
  for (const TEditMenuItem& item : EditMenuItems(Edit)) captions.push_back(item.Caption);
  EXPECT_EQ(captions, (std::vector<String>{u"元に戻す(&U)", u"", u"切り取り(&T)", u"コピー(&C)", u"貼り付け(&P)", u"削除(&D)",
                                           u"", u"すべて選択(&A)"}));
}

TEST_F(EditTest, ARightClickOrTheMenuKeyOpensTheEditsMenu) {
  Edit->SetText(u"hello");
  Edit->SelectAll();
  Mouse(WM_RBUTTONUP, 10, 0);
  ASSERT_EQ(EditMenuOwner(), Edit);
  // With the menu open the letter goes to the menu and not into the text: t is the letter of the
  // cut item.
  Type(u"t");
  EXPECT_EQ(EditMenuOwner(), nullptr) << "an item's letter runs it and closes the menu";
  EXPECT_EQ(Edit->Text(), u"");
  EXPECT_EQ(Clipboard()->AsText(), u"hello");

  Press(VK_APPS);
  ASSERT_EQ(EditMenuOwner(), Edit);
  // The cut just made is a step, so undo is enabled and is the first item the arrow reaches.
  Press(VK_DOWN);
  EXPECT_EQ(EditMenuHotItem(), 0) << "the first enabled item: undo";
  Press(VK_RETURN);
  EXPECT_EQ(Edit->Text(), u"hello");

  Press(VK_F10, {VK_SHIFT});
  ASSERT_EQ(EditMenuOwner(), Edit);
  Press(VK_ESCAPE);
  EXPECT_EQ(EditMenuOwner(), nullptr);
  EXPECT_EQ(Edit->Text(), u"hello") << "Esc runs nothing";

  Edit->OnContextPopup = [](TObject*, TPoint, bool& handled) { handled = true; };
  Mouse(WM_RBUTTONUP, 10, 0);
  EXPECT_EQ(EditMenuOwner(), nullptr) << "a program's own menu comes first";
}

TEST_F(EditTest, CaretPositionsAreTheWidthsOfTheTextBeforeThem) {
  const String text = u"東京都 Chiyoda-ku 丸の内\U00020BB7ｶﾅ1-2";
  HDC dc = Edit->Canvas()->Handle();
  const std::vector<Integer> xs = CaretPositions(dc, text);
  // There is one position before each unit and one more for the end of the text.
  ASSERT_EQ(xs.size(), text.size() + 1);
  // Only whole characters are measured, since a prefix ending inside a pair is no text to compare
  // with. One pixel of difference is allowed on the way, but the end has to match exactly.
  for (const Integer i : CharacterStarts(text)) {
    TSize size;
    GetTextExtentPoint32(dc, text.substr(0, i), size);
    EXPECT_NEAR(xs[i], size.cx, 1) << i;
  }
  TSize whole;
  GetTextExtentPoint32(dc, text, whole);
  EXPECT_EQ(xs.back(), whole.cx);
  // U+20BB7 is stored as D842 DFB7, so this finds the first half of the pair.
  const auto pair = text.find(u'\xD842');
  EXPECT_EQ(xs[pair + 1], xs[pair]) << "the second half of a pair stands with the first";
}

}  // namespace

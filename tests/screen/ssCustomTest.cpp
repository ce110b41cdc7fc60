/*
 * Checks how a mask edit gets its clear key, from its owning form or as its own, and how pressing
 * that key empties the text. The test class opens the protected clear-key members and publishes
 * them, so a key changed on the form reaches the edits that follow it. The fixture's form has
 * Shift+F6, and edits owned by it start with that key. Further tests cover key handlers, input
 * mode, tabbing, and the shared configuration object, whose colour has to be put back after a
 * change.
 */
#include "screen/ssCustom.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "screen/SSFORMBASE.h"
#include "screen/ssIme.h"
#include "screen/ssUIConfig.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

constexpr TShortCut ShiftF6 = scShift | VK_F6;

// An edit as the system's published mask edits are: ParentClearKey and ClearKey in its class
// table, so the form base hands its new keys on.
class TTestMaskEdit : public TssCustomMaskEdit {
  CLASS_INFO(TTestMaskEdit, TssCustomMaskEdit)

 public:
  explicit TTestMaskEdit(TComponent* AOwner) : TssCustomMaskEdit(AOwner) {}

  using TssCustomMaskEdit::ClearKey;
  using TssCustomMaskEdit::IsClearKeyStored;
  using TssCustomMaskEdit::IsParentClearKeyStored;
  using TssCustomMaskEdit::ParentClearKey;
  using TssCustomMaskEdit::SetClearKey;
  using TssCustomMaskEdit::SetParentClearKey;

  // For the class table: the setters are protected.
  void PutParentClearKey(bool Value) { SetParentClearKey(Value); }
  void PutClearKey(TShortCut Value) { SetClearKey(Value); }
};

// Stands at namespace scope, so it is constructed before any test runs. Without these entries the
// form base could not pass a new key on to the edit.
const TPublishedProperties<TTestMaskEdit> TestMaskEditProperties(
    {BoolProperty<TTestMaskEdit>(u"ParentClearKey", &TTestMaskEdit::ParentClearKey, &TTestMaskEdit::PutParentClearKey),
     IntegerProperty<TTestMaskEdit>(u"ClearKey", &TTestMaskEdit::ClearKey, &TTestMaskEdit::PutClearKey)});

class MaskEditTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewComponent<TssFormFmBase>(Application(), CreateNewForm);
    Form->SetBoundsRect(Bounds(100, 100, 300, 150));
    // Set before any edit exists, so a new edit takes this key when it is created and not through
    // a later change.
    Form->SetClearKey(ShiftF6);
  }

  // Owner and parent are given separately because the clear key comes from the owner, while the
  // parent only holds the control.
  TTestMaskEdit* NewEdit(TComponent* owner, TWinControl* parent) {
    auto* edit = NewComponent<TTestMaskEdit>(owner);
    edit->SetParent(parent);
    return edit;
  }

  TssFormFmBase* Form = nullptr;
};

TEST_F(MaskEditTest, TheFormsClearKeyEmptiesTheEditOnlyWithExactlyItsShiftKeys) {
  struct Case {
    const char* name;
    std::vector<Word> modifiers;
    bool clears;
  };
  // The shift keys have to match as a whole: one missing and one too many both leave the text
  // alone.
  const std::vector<Case> cases = {
      {"Shift+F6", {VK_SHIFT}, true},
      {"F6 alone", {}, false},
      {"Ctrl+Shift+F6", {VK_CONTROL, VK_SHIFT}, false},
      {"Alt+Shift+F6", {VK_MENU, VK_SHIFT}, false},
  };
  TTestMaskEdit* edit = NewEdit(Form, Form);
  EXPECT_EQ(edit->ClearKey(), ShiftF6);
  EXPECT_TRUE(edit->ParentClearKey());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled again for each case, since a case that clears would leave nothing for the next one to
    // keep.
    edit->SetText(u"12-34");
    PerformKey(edit, VK_F6, c.modifiers);
    EXPECT_EQ(edit->Text(), c.clears ? u"" : u"12-34");
  }
}

TEST_F(MaskEditTest, AKeyDownHandlerThatTakesTheKeyStopsTheClear) {
  TTestMaskEdit* edit = NewEdit(Form, Form);
  edit->SetText(u"abc");
  // Setting the key to 0 marks it as used. The handler runs before the clear, so nothing is left
  // to trigger it.
  edit->OnKeyDown = [](TObject*, Word& key, TShiftState) { key = 0; };
  PerformKey(edit, VK_F6, {VK_SHIFT});
  EXPECT_EQ(edit->Text(), u"abc");
}

TEST_F(MaskEditTest, AnOwnerThatIsNoFormOrHasNoClearKeyGivesNone) {
  auto* panel = NewComponent<TPanel>(Form);
  panel->SetParent(Form);
  TForm* plain = NewForm(Bounds(0, 0, 200, 100));
  // The panel is no form and the plain form has no clear key. Both edits sit on Form, whose
  // Shift+F6 must not reach them through the parent.
  for (TComponent* owner : std::vector<TComponent*>{panel, plain}) {
    TTestMaskEdit* edit = NewEdit(owner, Form);
    EXPECT_EQ(edit->ClearKey(), 0);
    EXPECT_TRUE(edit->ParentClearKey());
    edit->SetText(u"abc");
    PerformKey(edit, VK_F6, {VK_SHIFT});
    EXPECT_EQ(edit->Text(), u"abc");
    // Leaving and following again makes the edit ask its owner once more, and the answer is still
    // none.
    edit->SetParentClearKey(false);
    edit->SetParentClearKey(true);
    EXPECT_EQ(edit->ClearKey(), 0);
  }
}

TEST_F(MaskEditTest, AnOwnKeyAndFollowingTheFormAgain) {
  TTestMaskEdit* edit = NewEdit(Form, Form);
  // The edit follows the form and already has this key, so setting it does not detach the edit.
  // Neither property needs storing while it follows.
  edit->SetClearKey(ShiftF6);
  EXPECT_TRUE(edit->ParentClearKey()) << "the same key changes nothing";
  EXPECT_FALSE(edit->IsClearKeyStored());
  EXPECT_FALSE(edit->IsParentClearKeyStored());

  // A different key makes it the edit's own. Both properties then have to be stored, or a loaded
  // edit would follow its form again.
  edit->SetClearKey(VK_F8);
  EXPECT_FALSE(edit->ParentClearKey());
  EXPECT_TRUE(edit->IsClearKeyStored());
  EXPECT_TRUE(edit->IsParentClearKeyStored());

  Form->SetClearKey(scCtrl | VK_F7);
  EXPECT_EQ(edit->ClearKey(), VK_F8) << "an own key stays when the form's changes";
  // Following again takes the form's present key, Ctrl+F7, not the Shift+F6 the edit was created
  // with.
  edit->SetParentClearKey(true);
  EXPECT_EQ(edit->ClearKey(), scCtrl | VK_F7);
  edit->SetParentClearKey(false);
  EXPECT_EQ(edit->ClearKey(), scCtrl | VK_F7) << "leaving the form keeps the key";
}

TEST_F(MaskEditTest, AnEditFollowingTheFormTakesItsNewKeyAtOnce) {
  TTestMaskEdit* edit = NewEdit(Form, Form);
  // The edit existed before this change, so its new key has to come from the form handing it on.
  Form->SetClearKey(VK_F9);
  EXPECT_EQ(edit->ClearKey(), VK_F9);
  EXPECT_TRUE(edit->ParentClearKey());
  edit->SetText(u"abc");
  PerformKey(edit, VK_F9);
  EXPECT_EQ(edit->Text(), u"");
}

// Every press toggles a key's state byte, so Shift+Left is $81/$81 on every other press of
// each key: then the handlers sit the key out, while the edit still moves its caret.
TEST_F(MaskEditTest, ShiftLeftSkipsTheHandlersWhileBothKeysAreToggled) {
  TTestMaskEdit* edit = NewEdit(Form, Form);
  Form->Show();
  edit->SetFocus();
  edit->SetText(u"abcd");
  edit->SetSelStart(4);
  std::vector<String> calls;
  edit->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
    if (key == VK_LEFT) calls.push_back(u"down");
  };
  edit->OnKeyUp = [&](TObject*, Word& key, TShiftState) {
    if (key == VK_LEFT) calls.push_back(u"up");
  };
  Byte state[256];

  // In a state byte $80 means the key is down and $01 that it is toggled. One press of each key
  // gives both bits, $81.
  SetKeyState(VK_SHIFT, true);
  SetKeyState(VK_LEFT, true);
  GetKeyboardState(state);
  ASSERT_EQ(state[VK_SHIFT], 0x81);
  ASSERT_EQ(state[VK_LEFT], 0x81);
  edit->Perform(WM_KEYDOWN, VK_LEFT, 1);
  // The top two bits say that the key was down before and is now being released, as in a real
  // key-up message.
  edit->Perform(WM_KEYUP, VK_LEFT, 0xC0000001);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(edit->SelStart(), 3);
  EXPECT_EQ(edit->SelLength(), 1) << "Shift still extends the selection";

  // Shift stays at $81, but the second press leaves Left at $80. The two are no longer both
  // toggled, so the handlers run.
  SetKeyState(VK_LEFT, false);
  SetKeyState(VK_LEFT, true);  // the second press: $80
  edit->Perform(WM_KEYDOWN, VK_LEFT, 1);
  edit->Perform(WM_KEYUP, VK_LEFT, 0xC0000001);
  EXPECT_EQ(calls, (std::vector<String>{u"down", u"up"}));
  EXPECT_EQ(edit->SelLength(), 2);

  // The handlers must still be assigned after the skipped press, or the edit would stay silent
  // from then on.
  ASSERT_TRUE(edit->OnKeyDown) << "the handlers are put back";
  ASSERT_TRUE(edit->OnKeyUp);
}

TEST_F(MaskEditTest, SetWindowImeModeGivesTheWindowItsMode) {
  TTestMaskEdit* edit = NewEdit(Form, Form);
  SetWindowImeMode(edit->Handle(), imSKata);
  EXPECT_EQ(GetImeMode(edit->Handle()), imSKata);
  // imDontCare asks for no mode, so the window keeps the one set before.
  SetWindowImeMode(edit->Handle(), imDontCare);
  EXPECT_EQ(GetImeMode(edit->Handle()), imSKata);
}

TEST(UIConfigTest, OneInstanceWithAPaleYellowDefaultThatASetDoesNotMove) {
  TssUIConfig* config = TssUIConfig::GetInstance();
  EXPECT_EQ(TssUIConfig::GetInstance(), config);
  // A colour holds blue, green and red from the high byte down. This one is full red and green
  // with less blue, a pale yellow.
  EXPECT_EQ(config->ActiveEditBackColor(), 0xAAFFFF);
  config->SetActiveEditBackColor(clRed);
  EXPECT_EQ(TssUIConfig::GetInstance()->ActiveEditBackColor(), clRed);
  EXPECT_EQ(config->DefaultActiveEditBackColor(), 0xAAFFFF);
  // The instance is shared by the whole program, so red would remain as the edit colour for
  // whatever runs next.
  config->SetActiveEditBackColor(config->DefaultActiveEditBackColor());
}

// A descendant's own default is what a new object starts with.
class TGreenUIConfig : public TssUIConfig {
  CLASS_INFO(TGreenUIConfig, TssUIConfig)

 protected:
  TColor GetDefaultActiveEditBackColor() const override { return clLime; }
};

TEST(UIConfigTest, ADescendantStartsWithItsOwnDefault) {
  // A virtual call from the base constructor would not reach the override. Getting clLime here
  // shows that the default is asked of the finished object.
  auto config = TssUIConfig::Create<TGreenUIConfig>();
  EXPECT_EQ(config->ActiveEditBackColor(), clLime);
}

TEST_F(MaskEditTest, TabbingIntoAFilledEditSelectsItsTextSoTypingReplacesIt) {
  TTestMaskEdit* first = NewEdit(Form, Form);
  TTestMaskEdit* second = NewEdit(Form, Form);
  second->SetTop(40);
  second->SetText(u"Osaka");
  Form->Show();
  first->SetFocus();
  PressKey(Form, XK_Tab);
  Application()->ProcessMessages();
  ASSERT_TRUE(second->Focused());
  // The letters replace "Osaka" only because entering by Tab selected all of it. Without the
  // selection they would be added to the old text.
  for (char16_t ch : String(u"Kobe")) second->Perform(WM_CHAR, ch, 1);
  EXPECT_EQ(second->Text(), u"Kobe");
}

}  // namespace

/*
 * Tests forms, the application object and their message loop on the test backend, without a real
 * display. Input is injected or posted first and handled later, when ProcessMessages,
 * HandleMessage, Run or ShowModal runs the loop, so a test that needs a blocking call queues its
 * clicks or keys, or sets a timer, beforehand. Handlers mostly write to local logs and flags that
 * are checked once the loop has returned. Timer tests compare exact times on the clock Now, and
 * the last test reads pixels from the form's buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Colors.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinApi.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

// A windowed control that takes the focus, as an edit field would.
class TFocusBox : public TCustomControl {
 public:
  // Without the tab stop the Tab key would pass the box by, as it does box E in the tab order
  // test.
  explicit TFocusBox(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
};

class FormTest : public VclTest {
 protected:
  // The owner matters beyond lifetime: poOwnerFormCenter centres on it if it is a form.
  TForm* NewForm(TComponent* owner, const TRect& bounds) {
    auto* form = NewComponent<TForm>(owner, CreateNewForm);
    form->SetBoundsRect(bounds);
    return form;
  }

  // The order of calls sets the tab order, so the first button made on a dialog is where its focus
  // starts unless a test chooses another control.
  TButton* NewButton(TCustomForm* form, const String& caption, TModalResult result, Integer left) {
    auto* button = NewComponent<TButton>(form);
    button->SetParent(form);
    button->SetBounds(left, 10, 80, 25);
    button->SetCaption(caption);
    button->SetModalResult(result);
    return button;
  }

  // The point is in the parent's client coordinates, as Click on the form expects. A button at
  // left 10, top 10, 80 by 25, gives (50, 22), the half pixel being dropped.
  static TPoint Centre(const TControl* control) {
    return {control->Left() + control->Width() / 2, control->Top() + control->Height() / 2};
  }
};

TEST_F(FormTest, PositionRulesPlaceTheFormWhenItIsShown) {
  Screen()->SetMonitors({{Rect(0, 0, 800, 600), {}}});
  TForm* main = NewForm(Application(), Bounds(100, 100, 400, 300));
  Application()->SetMainForm(main);
  TForm* owner = NewForm(Application(), Bounds(300, 50, 200, 200));

  struct Case {
    TPosition Position;
    TComponent* Owner;
    TSize Size;
    TPoint Expected;
  };
  // On the 800 by 600 screen a 300 by 200 form goes to (500 / 2, 400 / 2) = (250, 200), and a 900
  // by 700 one would start at (-50, -50). The main form's centre is (300, 250), so 200 by 100
  // starts at (200, 200); the owner's centre is (400, 150), so 100 by 100 starts at (350, 100).
  const Case cases[] = {
      {poScreenCenter, Application(), {300, 200}, {250, 200}},
      {poScreenCenter, Application(), {900, 700}, {0, 0}},  // clamped at the desktop's top left
      {poMainFormCenter, Application(), {200, 100}, {200, 200}},
      {poOwnerFormCenter, owner, {100, 100}, {350, 100}},
      {poOwnerFormCenter, Application(), {200, 100}, {200, 200}},  // no owner form: the main form
      {poDesigned, Application(), {200, 100}, {7, 9}},
  };
  for (const Case& c : cases) {
    TForm* form = NewForm(c.Owner, Bounds(7, 9, c.Size.cx, c.Size.cy));
    form->SetPosition(c.Position);
    form->Show();
    EXPECT_EQ(form->BoundsRect().TopLeft(), c.Expected) << "rule " << c.Position;
    form->Free();
  }

  // The rectangles give right and bottom edges, so the desktop spans 1824 by 768. A 300 by 200
  // form is centred at (1524 / 2, 568 / 2) = (762, 284), across both monitors.
  Screen()->SetMonitors({{Rect(0, 0, 800, 600), {}}, {Rect(800, 0, 1824, 768), {}}});
  TForm* wide = NewForm(Application(), Bounds(7, 9, 300, 200));
  wide->SetPosition(poDesktopCenter);
  wide->Show();
  EXPECT_EQ(wide->BoundsRect().TopLeft(), (TPoint{762, 284}));

  wide->SetBounds(5, 5, 300, 200);
  wide->Hide();
  wide->Show();
  EXPECT_EQ(wide->BoundsRect().TopLeft(), (TPoint{5, 5})) << "the rule applies once until Position is set again";
}

TEST_F(FormTest, ShowModalReturnsTheModalResultOfTheClickedButton) {
  TForm* main = NewForm(Application(), Bounds(0, 0, 500, 400));
  main->Show();
  TForm* dialog = NewForm(Application(), Bounds(50, 50, 300, 120));
  TButton* ok = NewButton(dialog, u"OK", mrOk, 10);
  NewButton(dialog, u"キャンセル", mrCancel, 100);
  bool mainDisabledMeanwhile = false;
  TBackendWindow* keptAbove = nullptr;
  // Runs inside the modal loop, the one time when the disabled main form and the window's owner
  // can be seen; both are undone by the time ShowModal returns.
  ok->OnClick = [&](TObject*) {
    mainDisabledMeanwhile = !IsWindowEnabled(main->Handle());
    keptAbove = static_cast<TBufferedWindow*>(dialog->Window())->Owner();
  };

  // The click needs a window to go to before the dialog is shown. It waits in the queue until
  // ShowModal's loop takes it; called the other way round, ShowModal would block with nobody to
  // click.
  dialog->HandleNeeded();
  Click(dialog, Centre(ok));
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(mainDisabledMeanwhile);
  EXPECT_EQ(keptAbove, main->Window()) << "a box without an owning form is kept above the active form";
  EXPECT_FALSE(static_cast<TBufferedWindow*>(dialog->Window())->Modal());
  EXPECT_FALSE(dialog->Visible());
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
  EXPECT_EQ(GetActiveWindow(), main->Handle());

  // A click posted to the button's window works the same way.
  PostMessage(ok->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  // The coordinates are relative to the button, not the dialog, and no button flag is set, since
  // the mouse button is up again.
  PostMessage(ok->Handle(), WM_LBUTTONUP, 0, MakeLParam(5, 5));
  EXPECT_EQ(dialog->ShowModal(), mrOk);

  // A form that is already visible cannot be shown modally.
  dialog->Show();
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
}

TEST_F(FormTest, DialogKeysPressTheDefaultTheFocusedAndTheCancelButton) {
  struct Case {
    const char* Name;
    bool FocusBox;   // the focus starts on a control that is no button
    bool FocusNo;    // the focus starts on the No button
    std::vector<std::pair<Cardinal, String>> Keys;
    TModalResult Expected;
  };
  // The focus starts on the Yes button, so Enter there gives mrYes although Retry is the Default.
  // The Default button counts when the focused control is no button, as in the third case. The
  // letter n presses No through the &N in its caption, without Alt.
  const Case cases[] = {
      {"Enter on the first button in tab order", false, false, {{XK_Return, u""}}, mrYes},
      {"Enter on the focused button", false, true, {{XK_Return, u""}}, mrNo},
      {"Enter on another control takes the Default button", true, false, {{XK_Return, u""}}, mrRetry},
      {"Escape takes the Cancel button", true, false, {{XK_Escape, u""}}, mrCancel},
      {"an accelerator", false, false, {{'n', u"n"}}, mrNo},
      {"Tab moves to the next button", false, false, {{XK_Tab, u""}, {XK_Return, u""}}, mrNo},
  };
  for (const Case& c : cases) {
    TForm* dialog = NewForm(Application(), Bounds(50, 50, 420, 120));
    NewButton(dialog, u"はい(&Y)", mrYes, 10);
    TButton* no = NewButton(dialog, u"いいえ(&N)", mrNo, 100);
    TButton* retry = NewButton(dialog, u"再試行(&R)", mrRetry, 190);
    TButton* cancel = NewButton(dialog, u"キャンセル", mrCancel, 280);
    // Made after the buttons, so it is last in tab order and does not take the first focus.
    auto* box = NewComponent<TFocusBox>(dialog);
    box->SetParent(dialog);
    box->SetBounds(10, 50, 50, 20);
    retry->SetDefault(true);
    cancel->SetCancel(true);
    // Chosen before the dialog is shown, so that it opens with this control focused.
    if (c.FocusBox) dialog->SetActiveControl(box);
    if (c.FocusNo) dialog->SetActiveControl(no);
    dialog->HandleNeeded();
    // The keys are queued here and handled inside ShowModal.
    for (const auto& [keySym, text] : c.Keys) PressKey(dialog, keySym, text);
    EXPECT_EQ(dialog->ShowModal(), c.Expected) << c.Name;
    dialog->Free();
  }
}

TEST_F(FormTest, TabOrderDecidesTheFocusAndEnterAndExitFollowIt) {
  TForm* form = NewForm(Application(), Bounds(0, 0, 300, 200));
  std::vector<String> log;
  std::vector<TFocusBox*> boxes;
  for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) {
    auto* box = NewComponent<TFocusBox>(form);
    box->SetName(name);
    box->SetParent(form);
    box->SetBounds(10, 10 + 30 * static_cast<Integer>(boxes.size()), 50, 20);
    // box is captured by value, because the loop variable is gone when the handler runs; the log
    // is shared by all the boxes.
    box->OnEnter = [&log, box](TObject*) { log.push_back(u"enter " + box->Name()); };
    box->OnExit = [&log, box](TObject*) { log.push_back(u"exit " + box->Name()); };
    boxes.push_back(box);
  }
  // With D disabled and E no tab stop, Tab goes round C, A, B. Three presses from C lead to A, B
  // and back to C, and Shift+Tab from there wraps backwards to B.
  boxes[2]->SetTabOrder(0);   // C A B D E
  boxes[3]->SetEnabled(false);
  boxes[4]->SetTabStop(false);
  form->Show();
  EXPECT_EQ(form->ActiveControl(), boxes[2]) << "the first control in tab order takes the focus";

  PressKey(form, XK_Tab);
  PressKey(form, XK_Tab);
  PressKey(form, XK_Tab);
  // Shift goes down and up as events of its own, because it has to be held while Tab is pressed.
  KeyEvent(form, TRawEventKind::KeyDown, XK_Shift_L);
  PressKey(form, XK_Tab);
  KeyEvent(form, TRawEventKind::KeyUp, XK_Shift_L);
  // The log fills here, when the queued keys are handled.
  Application()->ProcessMessages();

  EXPECT_EQ(log, (std::vector<String>{u"enter C", u"exit C", u"enter A", u"exit A", u"enter B", u"exit B", u"enter C",
                                      u"exit C", u"enter B"}));
  EXPECT_TRUE(boxes[1]->Focused());
  EXPECT_EQ(Screen()->ActiveControl(), boxes[1]);
}

// Both the form and the screen remember the active control. Whether it goes alone or along with
// its panel, both must forget it, or the Tab that follows would start from a freed object.
TEST_F(FormTest, FreeingTheFocusedControlOrItsParentLeavesNoActiveControlBehind) {
  for (const bool freeParent : {false, true}) {
    SCOPED_TRACE(freeParent ? "the panel around it is freed" : "the focused control is freed");
    TForm* form = NewForm(Application(), Bounds(0, 0, 300, 200));
    auto* panel = NewComponent<TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 100);
    auto* focused = NewComponent<TFocusBox>(form);
    focused->SetParent(panel);
    focused->SetBounds(10, 10, 50, 20);
    // Sits on the form itself and so survives both ways of freeing, which leaves Tab somewhere to
    // go.
    auto* other = NewComponent<TFocusBox>(form);
    other->SetParent(form);
    other->SetBounds(10, 150, 50, 20);
    form->Show();
    form->SetActiveControl(focused);
    Application()->ProcessMessages();
    ASSERT_EQ(Screen()->ActiveControl(), focused);

    if (freeParent) {
      panel->Free();
    } else {
      focused->Free();
    }

    EXPECT_EQ(Screen()->ActiveControl(), nullptr);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    PressKey(form, XK_Tab);
    Application()->ProcessMessages();
    EXPECT_EQ(Screen()->ActiveControl(), other) << "the focus moves on from nothing";
    form->Free();
  }
}

TEST_F(FormTest, KeyPreviewGivesTheFormTheKeysFirst) {
  TForm* form = NewForm(Application(), Bounds(0, 0, 300, 200));
  auto* box = NewComponent<TFocusBox>(form);
  box->SetParent(form);
  std::vector<String> log;
  form->OnKeyDown = [&log](TObject*, Word& key, TShiftState) {
    log.push_back(u"form");
    // Setting the key to 0 swallows it: F9 stops at the form, while the letter goes on to the box,
    // giving form, box, form.
    if (key == VK_F9) key = 0;
  };
  box->OnKeyDown = [&log](TObject*, Word&, TShiftState) { log.push_back(u"box"); };
  form->Show();

  PressKey(form, 'a', u"a");
  Application()->ProcessMessages();
  EXPECT_EQ(log, (std::vector<String>{u"box"}));

  form->SetKeyPreview(true);
  log.clear();
  PressKey(form, 'a', u"a");
  PressKey(form, XK_F9);
  Application()->ProcessMessages();
  EXPECT_EQ(log, (std::vector<String>{u"form", u"box", u"form"}));
}

TEST_F(FormTest, CloseAsksTheFormAndCarriesOutTheCloseAction) {
  // With this as the main form, closing the others does not end the application, as the last check
  // confirms.
  TForm* main = NewForm(Application(), Bounds(0, 0, 500, 400));
  Application()->SetMainForm(main);
  main->Show();
  struct Case {
    bool Allowed;
    TCloseAction Action;
    bool Visible;
    bool Destroyed;
    TWindowState State;
  };
  // In the last row the query refuses, so caHide has no effect and the form stays visible. In the
  // caFree row Visible and State are placeholders, as these checks are skipped for a form that
  // will be destroyed.
  const Case cases[] = {{true, caHide, false, false, wsNormal},
                        {true, caNone, true, false, wsNormal},
                        {true, caMinimize, true, false, wsMinimized},
                        {true, caFree, true, true, wsNormal},
                        {false, caHide, true, false, wsNormal}};
  for (const Case& c : cases) {
    TForm* form = NewForm(Application(), Bounds(10, 10, 200, 100));
    bool destroyed = false;
    form->OnCloseQuery = [&c](TObject*, bool& canClose) { canClose = c.Allowed; };
    form->OnClose = [&c](TObject*, TCloseAction& action) { action = c.Action; };
    form->OnDestroy = [&destroyed](TObject*) { destroyed = true; };
    form->Show();
    form->Close();
    // caFree destroys the form in ProcessMessages, not within Close, so a handler still running on
    // it does not lose it.
    EXPECT_FALSE(destroyed) << "a freed form lives on until its messages are handled";
    if (!c.Destroyed) {
      EXPECT_EQ(form->Visible(), c.Visible) << c.Action;
      EXPECT_EQ(form->WindowState(), c.State) << c.Action;
    }
    Application()->ProcessMessages();
    EXPECT_EQ(destroyed, c.Destroyed) << c.Action;
    // A form closed with caFree is already gone here, and freeing it again would touch a dead
    // object.
    if (!destroyed) form->Free();
  }
  EXPECT_FALSE(Application()->Terminated());
}

TEST_F(FormTest, AModalCloseCanBeRefusedAndCanFreeTheForm) {
  TForm* dialog = NewForm(Application(), Bounds(50, 50, 300, 120));
  TButton* ok = NewButton(dialog, u"OK", mrOk, 10);
  Integer queries = 0;
  bool destroyed = false;
  // The first query counts to 1 and refuses, the second counts to 2 and allows.
  dialog->OnCloseQuery = [&queries](TObject*, bool& canClose) { canClose = ++queries > 1; };
  dialog->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  dialog->OnDestroy = [&destroyed](TObject*) { destroyed = true; };
  dialog->HandleNeeded();
  Click(dialog, Centre(ok));
  // Both clicks are queued up front; if the second were missing, the loop would wait forever after
  // the refusal.
  Click(dialog, Centre(ok));

  // ShowModal still returns the result although the close action is caFree: the form outlives the
  // call and goes when messages are next pumped.
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(queries, 2) << "the refused close kept the loop going until the second click";
  EXPECT_FALSE(destroyed);
  ProcessMessages();  // the run-time layer's pump reaches this layer's queue
  EXPECT_TRUE(destroyed);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheMessageLoop) {
  TForm* main = nullptr;
  TForm* second = nullptr;
  // The first form created this way becomes the main form, so the order of these two calls
  // matters.
  Application()->CreateForm(main);
  Application()->CreateForm(second);
  ASSERT_EQ(Application()->MainForm(), main);
  second->Show();
  auto* timer = NewComponent<TTimer>(main);
  timer->SetInterval(100);
  Integer ticks = 0;
  // The tick at 100 closes the second form and the loop goes on; the tick at 200 closes the main
  // form and ends it, hence two ticks and 200 on the clock.
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    (ticks == 1 ? second : main)->Close();
  });
  Cardinal start = Now;

  Application()->Run();
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_EQ(ticks, 2) << "closing another form did not end the loop";
  EXPECT_EQ(Now - start, 200u);
  EXPECT_FALSE(second->Visible());
}

TEST_F(FormTest, WindowCloseOfTheMainFormEndsTheMessageLoop) {
  TForm* main = nullptr;
  Application()->CreateForm(main);
  // The form is never shown here, so its window must be made before the event can name it.
  main->HandleNeeded();
  TRawEvent close;
  close.Kind = TRawEventKind::CloseRequest;
  close.Window = main->Window();
  // Injected before Run, which does not return until the application terminates.
  Backend().InjectEvent(close);
  Application()->Run();
  EXPECT_TRUE(Application()->Terminated());
}

TEST(ExceptionBoxTextTest, APeriodEndsTheTextUnlessASentenceEndDoes) {
  // A plain period is added even after Japanese text, as in the first pair. The full-width marks 。
  // ？ ！ ． count as sentence ends like . and !, and an empty message stays empty.
  const std::pair<String, String> cases[] = {
      {u"ファイルがありません", u"ファイルがありません."}, {u"ファイルがありません。", u"ファイルがありません。"},
      {u"本当ですか？", u"本当ですか？"},                 {u"止めます！", u"止めます！"},
      {u"１．", u"１．"},                                  {u"File missing", u"File missing."},
      {u"Done.", u"Done."},                                {u"Done!", u"Done!"},
      {u"", u""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ExceptionBoxText(message), shown) << StringToUtf8(message);
}

TEST_F(FormTest, AnUnhandledExceptionIsShownInAMessageBoxWithTheTitle) {
  Application()->SetTitle(u"復旧ツール");
  String caption;
  String text;
  // The box runs a loop of its own inside HandleMessage, so it has to be read and dismissed from
  // within. The handler waits until a form is active, and a caption already taken keeps it from
  // running twice.
  Application()->OnIdle = [&](TObject*, bool&) {
    TCustomForm* box = Screen()->ActiveForm();
    if (box == nullptr || !caption.empty()) return;
    caption = box->Caption();
    for (Integer i = 0; i < box->ComponentCount(); ++i) {
      if (auto* label = dynamic_cast<TLabel*>(box->Components(i))) text = label->Caption();
    }
    // Return goes to the focused control of the box and closes it; without it the test would hang.
    PostMessage(Screen()->ActiveControl()->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  };
  // The timer keeps ticking while the box is up. The flag is set before the throw, which leaves
  // the function, so one tick alone throws and no second box appears.
  bool thrown = false;
  std::uintptr_t timer = SetTimerProc(10, [&thrown] {
    if (thrown) return;
    thrown = true;
    throw Exception(u"ファイルがありません");
  });
  while (caption.empty()) Application()->HandleMessage();
  Application()->ProcessMessages();
  KillTimerProc(timer);
  EXPECT_EQ(caption, u"復旧ツール");
  EXPECT_EQ(text, u"ファイルがありません.");
  EXPECT_EQ(Screen()->FormCount(), 0) << "the box is gone";

  std::vector<String> seen;
  // Once assigned, the handler receives the exception in place of the message box.
  Application()->OnException = [&seen](TObject*, const Exception& e) { seen.push_back(e.Message()); };
  std::uintptr_t silent = SetTimerProc(10, [] { throw EAbort(u"silent"); });
  // Within the 30 of the loop this timer fires once, at 20, as its next tick would be at 40; the
  // EAbort timer fires from 10 on and must leave no entry.
  std::uintptr_t handled = SetTimerProc(20, [] { throw Exception(u"handled"); });
  Cardinal start = Now;
  while (Now - start < 30) Application()->HandleMessage();
  KillTimerProc(silent);
  KillTimerProc(handled);
  EXPECT_EQ(seen, (std::vector<String>{u"handled"})) << "EAbort is silent; OnException takes the others";
}

TEST_F(FormTest, TimersTickOnTheLoopsClock) {
  auto* owner = NewForm(Application(), Bounds(0, 0, 100, 100));
  auto* slow = NewComponent<TTimer>(owner);
  auto* fast = NewComponent<TTimer>(owner);
  std::vector<std::pair<char, Cardinal>> ticks;
  Cardinal start = Now;
  slow->SetInterval(250);
  slow->SetOnTimer([&](TObject*) { ticks.emplace_back('s', Now - start); });
  fast->SetInterval(100);
  fast->SetOnTimer([&](TObject*) { ticks.emplace_back('f', Now - start); });
  while (ticks.size() < 6) Application()->HandleMessage();
  // At 500 both timers are due and the slow one is expected first; the loop stops at six entries,
  // before a tick of the fast one at 500 is recorded.
  EXPECT_EQ(ticks, (std::vector<std::pair<char, Cardinal>>{
                       {'f', 100}, {'f', 200}, {'s', 250}, {'f', 300}, {'f', 400}, {'s', 500}}));

  fast->SetEnabled(false);
  ticks.clear();
  // Measured anew from the moment the interval changes, so the ticks fall at 150 and 300.
  start = Now;
  slow->SetInterval(150);
  while (ticks.size() < 2) Application()->HandleMessage();
  EXPECT_EQ(ticks, (std::vector<std::pair<char, Cardinal>>{{'s', 150}, {'s', 300}}))
      << "a new interval starts from now; a disabled timer is silent";
}

TEST_F(FormTest, TheSystemMenuHoldsWindowsDefaultItems) {
  TForm* form = NewForm(Application(), Bounds(0, 0, 100, 100));
  HMENU menu = GetSystemMenu(form->Handle(), false);
  ASSERT_EQ(GetMenuItemCount(menu), 7);
  // 0xFFFFFFFF stands at index 5 for the separator, which has no command; its state is therefore
  // asked by position.
  const Cardinal ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0xFFFFFFFF, SC_CLOSE};
  for (Integer i = 0; i < 7; ++i) EXPECT_EQ(GetMenuItemID(menu, i), ids[i]) << i;
  EXPECT_EQ(GetMenuState(menu, 5, MF_BYPOSITION), static_cast<Integer>(MF_SEPARATOR));

  // The call returns the state before the change: enabled the first time, grayed when it is
  // switched back.
  EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_GRAYED), static_cast<Integer>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<Integer>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_ENABLED), static_cast<Integer>(MF_GRAYED));
  // Removing position 0 takes out Restore and moves the rest up. After that a lookup by its
  // command gives -1, for reading and for changing alike.
  EXPECT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemID(menu, 0), SC_MOVE);
  EXPECT_EQ(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND), -1);
  EXPECT_EQ(EnableMenuItem(menu, SC_RESTORE, MF_GRAYED), -1);

  // Reverting returns 0 and not a menu, yet the handle got earlier counts seven items again.
  EXPECT_EQ(GetSystemMenu(form->Handle(), true), 0u);
  EXPECT_EQ(GetMenuItemCount(menu), 7) << "revert gives the default items back";
  EXPECT_EQ(GetSystemMenu(0, false), 0u);
}

TEST_F(FormTest, TheApplicationWindowsHooksComeFirst) {
  TForm* main = nullptr;
  Application()->CreateForm(main);
  main->Show();
  Integer hook = Application()->HookMainWindow([](TMessage& message) {
    // Returning true ends the handling of the message, so the close never reaches the application.
    // The low four bits of this WParam are used by Windows itself and are masked off before
    // comparing.
    return message.Msg == WM_SYSCOMMAND && (message.WParam & 0xFFF0) == SC_CLOSE;
  });
  SendMessage(Application()->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(Application()->Terminated());
  // The number returned by HookMainWindow names the hook to remove; the same message then
  // terminates the application.
  Application()->UnhookMainWindow(hook);
  SendMessage(Application()->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Application()->Terminated());
}

// Keeps two notions of visible apart: the form's own property, which minimizing the application
// leaves alone, and its window's, which is switched off. Restoring can thus bring back the windows
// of both forms.
TEST_F(FormTest, MinimizingTheMainFormHidesTheApplicationUntilItIsRestored) {
  TForm* main = nullptr;
  TForm* other = nullptr;
  Application()->CreateForm(main);
  Application()->CreateForm(other);
  main->Show();
  other->Show();
  bool restored = false;
  Application()->OnRestore = [&restored](TObject*) { restored = true; };

  SendMessage(main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(Application()->Minimized());
  EXPECT_TRUE(IsIconic(Application()->Handle()));
  EXPECT_FALSE(main->Window()->Visible());
  EXPECT_FALSE(other->Window()->Visible());
  EXPECT_TRUE(other->Visible()) << "the forms stay visible; only their windows go";

  // The restore goes to the application's window, which is the iconic one, and not to the main
  // form's.
  SendMessage(Application()->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(restored);
  EXPECT_TRUE(main->Window()->Visible());
  EXPECT_TRUE(other->Window()->Visible());

  SendMessage(other->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(other->WindowState(), wsMinimized) << "another form minimizes alone";
  EXPECT_FALSE(other->Window()->Visible());
  EXPECT_TRUE(main->Window()->Visible());
}

TEST_F(FormTest, AShownFormPaintsItsControlsIntoItsBuffer) {
  TForm* form = NewForm(Application(), Bounds(0, 0, 300, 200));
  form->SetCaption(u"見出し");
  auto* panel = NewComponent<TPanel>(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 100, 50);
  // No bevel is drawn, so the panel is plain red up to its edge.
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clRed);
  auto* label = NewComponent<TLabel>(form);
  label->SetParent(form);
  // Made 10 by 10 on purpose: a width above 30 afterwards can come only from the text.
  label->SetBounds(150, 10, 10, 10);
  label->SetCaption(u"あいう");
  form->Show();
  Application()->ProcessMessages();

  cairo_surface_t* buffer = form->Surface();
  // The points are given in client coordinates and converted to buffer coordinates, which include
  // the frame. (60, 35) is the middle of the panel; (200, 150) lies below both controls, on the
  // bare form.
  TPoint inPanel = WindowPoint(form, {60, 35});
  TPoint onFace = WindowPoint(form, {200, 150});
  EXPECT_EQ(SurfacePixel(buffer, inPanel.X, inPanel.Y), RGB(255, 0, 0));
  EXPECT_EQ(SurfacePixel(buffer, onFace.X, onFace.Y), ColorToRGB(clBtnFace));
  EXPECT_GT(label->Width(), 30) << "an auto-sized label takes its text's width";
  // Counts the pixels in the label's area that differ from the form's face colour. The low
  // threshold of 20 proves that something was drawn without depending on a font's exact shapes.
  Integer inked = 0;
  for (Integer y = label->Top(); y < label->Top() + label->Height(); ++y) {
    for (Integer x = label->Left(); x < label->Left() + label->Width(); ++x) {
      TPoint p = WindowPoint(form, {x, y});
      if (SurfacePixel(buffer, p.X, p.Y) != ColorToRGB(clBtnFace)) ++inked;
    }
  }
  EXPECT_GT(inked, 20) << "the label's text is drawn";
  // Taken inside the title bar, three pixels below the top of the frame. The active colour is
  // expected, as the form was just shown.
  TPoint inCaption = {form->Frame().FrameX + 150, form->Frame().FrameY + 3};
  EXPECT_EQ(SurfacePixel(buffer, inCaption.X, inCaption.Y), ColorToRGB(clActiveCaption));
}

}  // namespace

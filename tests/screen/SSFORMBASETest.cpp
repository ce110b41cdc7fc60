/*
 * Exercises forms built on the form base classes: their size and place, closing, minimising and
 * self-drawn caption bar. The fixture names a program on a temporary drive C, so the remembered
 * width and place pass through an INI file that a test writes before its first form exists and
 * reads once the last has gone. A small main form and a small dialog supply known design sizes,
 * from which the expected scaled coordinates follow. Time runs on the test clock, so close delays
 * are compared exactly. The caption tests read pixels from the form's surface.
 */
#include "screen/SSFORMBASE.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "platform/win/Library.h"
#include "platform/win/Prefix.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemInfo.h"
#include "screen/ssDlgBase.h"
#include "screen/ssMainBase.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t SizeMemPath[] = u"C:\\Zel\\Tool\\Repair_ss.ini";

// A main form designed 800 x 600 with a panel at (100, 50).
class TTestMain : public TssMainFmBase {
  CLASS_INFO(TTestMain, TssMainFmBase)

 public:
  explicit TTestMain(TComponent* owner) : TssMainFmBase(owner) {
    // The design width is the base of the scaling: a remembered width of 1024 gives 1024 / 800 =
    // 1.28, by which the panel's bounds grow too.
    SetBounds(0, 0, 800, 600);
    Panel = NewComponent<TPanel>(this);
    Panel->SetParent(this);
    Panel->SetBounds(100, 50, 200, 40);
    OnDestroy = [](TObject*) { ++Destroyed; };
  }

  TPanel* Panel;
  // Static because it is read after the form itself has gone; SetUp sets it back to 0, as it would
  // otherwise carry over from test to test.
  static inline Integer Destroyed = 0;
};

// A dialog designed at (5, 7), 400 x 300, whose design says it is no dialog.
class TTestDlg : public TssDlgFmBase {
  CLASS_INFO(TTestDlg, TssDlgFmBase)

 public:
  explicit TTestDlg(TComponent* owner) : TssDlgFmBase(owner) {
    SetBounds(5, 7, 400, 300);
    // Set against the class on purpose, so that a test can see the dialog mark itself again after
    // its constructor has run.
    SetIdfDlgBase(false);
  }
};

class FormBaseTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    // This must precede the first form, since the place of the INI file follows from the program's
    // name.
    SetProgramFileName(String(u"C:\\Zel\\Tool\\Repair.exe"));
    // An output stream creates a file but no folders, so WriteSizeMem needs this one to exist.
    fs::create_directories(Prefix.DriveC() / "Zel" / "Tool");
    UseScreen(1280, 1024);
    TTestMain::Destroyed = 0;
  }

  void TearDown() override {
    VclTest::TearDown();
    SetProgramFileName(std::nullopt);
  }

  static void UseScreen(Integer width, Integer height) { Screen()->SetMonitors({{Rect(0, 0, width, height), TRect{}}}); }

  // Call this before the first form is made, because the values are taken up at its creation. The
  // order is width, top, left, whereas SetBounds takes left before top.
  void WriteSizeMem(Integer width, Integer top, Integer left) {
    std::ofstream(Prefix.DriveC() / "Zel" / "Tool" / "Repair_ss.ini")
        << "[FORMBASE]\r\nWidth=" << width << "\r\nTop=" << top << "\r\nLeft=" << left << "\r\n";
  }

  // A missing key or file reads as -99, a value no test expects, so it cannot pass for a stored
  // one.
  static Integer Stored(const char16_t* key) { return GetPrivateProfileInt(u"FORMBASE", key, -99, SizeMemPath); }

  template <class T>
  static T* MakeForm() {
    // CreateForm takes the class from the pointer's type and fills the pointer in by reference.
    T* form = nullptr;
    Application()->CreateForm(form);
    return form;
  }

  // Made directly rather than through CreateForm, so it does not become the application's main
  // form. The application owns it unless a test frees it earlier.
  static TssFormFmBase* PlainForm(const TRect& bounds) {
    auto* form = NewComponent<TssFormFmBase>(Application(), CreateNewForm);
    form->SetBoundsRect(bounds);
    return form;
  }

  // Handles messages on the test clock until done() holds; the milliseconds that passed.
  Cardinal PumpUntil(const std::function<bool()>& done, Cardinal limit = 5000) {
    // If done() never holds, the loop ends at the limit and returns at least that many
    // milliseconds, so a caller expecting an exact time fails instead of hanging.
    const Cardinal start = Now;
    while (!done() && Now - start < limit) Application()->HandleMessage();
    return Now - start;
  }

  // As a member it outlives TearDown, and since each test has its own fixture object, no INI file
  // or registry value passes from one test to the next.
  TTemporaryPrefix Prefix;
};

TEST_F(FormBaseTest, AFormOpensAtTheRememberedWidthAndPlaceAndTheLastOneWritesThem) {
  WriteSizeMem(1024, 30, 40);
  TTestMain* main = MakeForm<TTestMain>();
  EXPECT_EQ(main->Top(), 30);
  EXPECT_EQ(main->Left(), 40);
  EXPECT_EQ(main->NowFormWidth(), 1024);
  // Each design value times 1.28: 100 gives 128, 50 gives 64, 200 gives 256, and 40 gives 51.2,
  // kept as 51.
  EXPECT_EQ(main->Panel->BoundsRect(), Bounds(128, 64, 256, 51));

  main->SetBounds(60, 50, main->Width(), main->Height());
  auto* second = PlainForm(Bounds(0, 0, 100, 100));
  // The main form is still alive, so freeing this one must leave the file as it was, with the old
  // top of 30 and not the 50 just set.
  second->Free();
  EXPECT_EQ(Stored(u"Top"), 30) << "written before the last form went";
  // Frees the main form, now the last one, which writes its current place: left 60 and top 50.
  ResetApplication();
  EXPECT_EQ(Stored(u"Width"), 1024);
  EXPECT_EQ(Stored(u"Top"), 50);
  EXPECT_EQ(Stored(u"Left"), 60);
  EXPECT_TRUE(fs::exists(Prefix.DriveC() / "Zel" / "Tool" / "Repair_ss.ini"));
}

TEST_F(FormBaseTest, ARememberedPlaceOffEveryMonitorBringsTheFormBackOntoTheScreen) {
  // The second case puts both values at the ends of the range, where adding a width or height to
  // the position would overflow. The minimum is written as a subtraction because 2147483648 does
  // not fit an Integer literal.
  const struct {
    const char* Name;
    Integer Top;
    Integer Left;
  } cases[] = {
      {"beyond the right edge", 40, 5000},
      {"at the Integer limits", 2147483647, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteSizeMem(800, c.Top, c.Left);
    TTestMain* main = MakeForm<TTestMain>();
    // The form is brought back only by being shown, so the place is compared after Show.
    main->Show();
    const TRect monitor = Screen()->Monitors(0)->BoundsRect();
    // Worked out from the form's actual size, so the check does not depend on how the remembered
    // width scales its height.
    const TPoint centred{(monitor.Width() - main->Width()) / 2, (monitor.Height() - main->Height()) / 2};
    EXPECT_EQ(main->BoundsRect().TopLeft(), centred);
    ResetApplication();
    EXPECT_EQ(Stored(u"Top"), centred.Y) << "the place on the screen is remembered";
    EXPECT_EQ(Stored(u"Left"), centred.X);
  }
}

TEST_F(FormBaseTest, TheFirstFormWithoutMemoryIsCentredAndRemembers800) {
  TTestMain* main = MakeForm<TTestMain>();
  EXPECT_EQ(main->Top(), (1024 - 600) / 2);
  EXPECT_EQ(main->Left(), (1280 - 800) / 2);
  EXPECT_EQ(main->NowFormWidth(), 800);
  ResetApplication();
  EXPECT_EQ(Stored(u"Width"), 800);
  EXPECT_EQ(Stored(u"Top"), 212);
}

TEST_F(FormBaseTest, ScreenCentringKeepsNegativePositionsUnlessTheMonitorCheckMovesTheForm) {
  UseScreen(800, 600);
  for (bool adjust : {false, true}) {
    // Larger than the 800 x 600 monitor by 100 each way, so centring gives (800 - 900) / 2 = -50
    // and (600 - 700) / 2 = -50. Only the monitor check moves that to 0, 0.
    TssFormFmBase* form = PlainForm(Bounds(0, 0, 900, 700));
    form->SetPosition(poScreenCenter);
    form->SetAutoAdjustFormPos(adjust);
    form->Show();
    EXPECT_EQ(form->BoundsRect().TopLeft(), (adjust ? TPoint{0, 0} : TPoint{-50, -50})) << adjust;
    form->Free();
  }
}

TEST_F(FormBaseTest, PositionsInDesignUnitsGoAndComeBackRelativeToTheMainForm) {
  WriteSizeMem(1024, 30, 40);
  TTestMain* main = MakeForm<TTestMain>();
  auto* sub = NewComponent<TTestDlg>(main);
  // Top comes first, in design units relative to the main form at top 30, left 40. At 1.28, 10
  // becomes 12.8 and 21 becomes 26.88, rounded to 13 and 27; cutting off the fraction would give
  // 12 and 26.
  sub->ShowEx(10, 21);
  EXPECT_EQ(sub->Top(), 30 + 13);
  EXPECT_EQ(sub->Left(), 40 + 27);
  Integer top = 0;
  Integer left = 0;
  // The way back divides by the same factor: 13 / 1.28 = 10.16 and 27 / 1.28 = 21.09, which round
  // to the 10 and 21 given, so a position survives the round trip.
  sub->GetNowPosEx(top, left);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(left, 21);
  sub->SetBounds(0, 0, sub->Width(), sub->Height());
  sub->SetNewPosEx(top, left);
  // A point holds X first: left 40 + 27 = 67, then top 30 + 13 = 43.
  EXPECT_EQ(sub->BoundsRect().TopLeft(), (TPoint{67, 43}));
}

TEST_F(FormBaseTest, ASubProgramsMainFormStaysForItsCloseDelay) {
  struct Case {
    bool KeepsForeground;
    Cardinal HiddenAfter;
  };
  // While the sub form stays in the foreground it is hidden at 600 ms, past its delay of 500; once
  // another window is active it goes at 150 ms.
  for (const Case& c : {Case{true, 600}, Case{false, 150}}) {
    TTestMain* main = MakeForm<TTestMain>();
    main->Show();
    auto* sub = NewComponent<TTestMain>(Application());
    ASSERT_EQ(sub->CloseDelay(), 500u);
    // Posted before the modal loop starts, because ShowModalEx does not return until something
    // closes the form; the loop then finds the message waiting.
    PostMessage(sub->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(sub->ShowModalEx(0, 0), mrCancel);
    // The modal call has returned and the main form takes input again, yet the sub form is still
    // on the screen: hiding is left to the delay.
    EXPECT_TRUE(sub->Visible());
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    if (!c.KeepsForeground) SetActiveWindow(main->Handle());
    EXPECT_EQ(PumpUntil([sub] { return !sub->Visible(); }), c.HiddenAfter) << c.KeepsForeground;
    EXPECT_FALSE(sub->FormState().Contains(fsModal));
    // Both turns need a fresh application, so the backend and the monitor are set up again for the
    // next one.
    ResetApplication();
    SetBackend(CreateHeadlessBackend({1280, 1024}));
    UseScreen(1280, 1024);
  }
}

TEST_F(FormBaseTest, FreeDuringTheCloseDelayWaitsForTheTick) {
  MakeForm<TTestMain>()->Show();
  auto* sub = NewComponent<TTestMain>(Application());
  PostMessage(sub->Handle(), WM_CLOSE, 0, 0);
  sub->ShowModalEx(0, 0);
  // Called while the close delay runs, so the object has to live on until the delay ends. From
  // here the test watches only the static counter, since the pointer dangles once the form has
  // gone.
  sub->Free();
  EXPECT_EQ(TTestMain::Destroyed, 0);
  EXPECT_EQ(PumpUntil([] { return TTestMain::Destroyed == 1; }), 600u);
}

TEST_F(FormBaseTest, TheOnlyMainFormHidesAtOnceAfterItsModalLoop) {
  TTestMain* main = MakeForm<TTestMain>();
  EXPECT_EQ(main->CloseDelay(), 0u);
  EXPECT_EQ(main->CloseTimer(), nullptr);
  // Agrees to the close explicitly, so the query cannot keep the modal loop running.
  main->OnCloseQuery = [](TObject*, bool& canClose) { canClose = true; };
  PostMessage(main->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(main->ShowModalEx(-10000, 0), mrCancel);
  EXPECT_FALSE(main->Visible());
  // The form is already visible here, and a visible form cannot be shown modally.
  EXPECT_THROW(
      {
        main->Show();
        main->ShowModalEx(0, 0);
      },
      EInvalidOperation);
}

TEST_F(FormBaseTest, ClosingTheApplicationsMainFormTerminates) {
  TTestMain* main = MakeForm<TTestMain>();
  main->Show();
  main->Perform(WM_CLOSE);
  EXPECT_TRUE(Application()->Terminated());
}

TEST_F(FormBaseTest, MinimizingADialogHidesTheMainFormUntilTheNextFormIsShown) {
  TTestMain* main = MakeForm<TTestMain>();
  main->Show();
  auto* dialog = NewComponent<TTestDlg>(Application());
  dialog->Show();
  // The dialog's minimise is passed on to the whole application: the main form is hidden and an
  // OnRestore handler is set. Showing any next form undoes both, which the last two checks
  // confirm.
  dialog->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_FALSE(main->Visible());
  EXPECT_TRUE(Application()->Minimized());
  EXPECT_TRUE(static_cast<bool>(Application()->OnRestore));

  PlainForm(Bounds(0, 0, 100, 100))->Show();
  EXPECT_TRUE(main->Visible());
  EXPECT_FALSE(static_cast<bool>(Application()->OnRestore));
}

TEST_F(FormBaseTest, WithoutAllMinimizeOnlyTheFormMinimizes) {
  TTestMain* main = MakeForm<TTestMain>();
  main->Show();
  auto* dialog = NewComponent<TTestDlg>(Application());
  dialog->SetAllMinimize(false);
  dialog->Show();
  dialog->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_TRUE(main->Visible());
  EXPECT_EQ(dialog->WindowState(), wsMinimized);
}

TEST_F(FormBaseTest, TheEndSessionQueryDecidesBeforeCloseQuery) {
  TssFormFmBase* form = PlainForm(Bounds(0, 0, 100, 100));
  bool asked = false;
  form->OnCloseQuery = [&asked](TObject*, bool&) { asked = true; };
  // A refusal here ends the query with 0 before OnCloseQuery is reached. When it agrees,
  // OnCloseQuery is asked as well, and as that handler leaves its flag alone the answer is 1.
  form->OnEndSessionQuery = [] { return false; };
  EXPECT_EQ(form->Perform(WM_QUERYENDSESSION), 0);
  EXPECT_FALSE(asked);
  form->OnEndSessionQuery = [] { return true; };
  EXPECT_EQ(form->Perform(WM_QUERYENDSESSION), 1);
  EXPECT_TRUE(asked);
}

TEST_F(FormBaseTest, ADialogMarksItselfAndKeepsItsDesignedPlaceBesideTheMainForm) {
  WriteSizeMem(1024, 30, 40);
  MakeForm<TTestMain>();
  auto* dialog = NewComponent<TTestDlg>(Application());
  EXPECT_EQ(GetPropValue(dialog, u"IdfDlgBase"), u"True");
  EXPECT_EQ(dialog->BoundsRect().TopLeft(), (TPoint{5, 7}));
  // The size is scaled though the place is not: 400 x 1.28 = 512, while left 5 and top 7 stay as
  // designed.
  EXPECT_GT(dialog->Width(), 500);
}

TEST_F(FormBaseTest, AModalDialogCutsTheApplicationsSystemMenuAndGivesTheStatesBack) {
  MakeForm<TTestMain>();
  auto* dialog = NewComponent<TTestDlg>(Application());
  const HMENU menu = GetSystemMenu(Application()->Handle(), false);
  // Greyed beforehand so that the test can tell a state given back from one merely reset to
  // enabled.
  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  auto items = [menu] {
    std::vector<Cardinal> ids;
    for (Integer i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
    return ids;
  };
  // Sets the modal flag without entering a modal loop, so activation and deactivation can be sent
  // by hand.
  dialog->SetFormStateFlag(fsModal, true);
  dialog->Perform(CM_ACTIVATE);
  EXPECT_EQ(items(), (std::vector<Cardinal>{SC_SIZE, SC_MAXIMIZE, 0xFFFFFFFF}));
  dialog->Perform(CM_DEACTIVATE);
  // Items are compared in order, so each command must return to its position and not just be
  // present.
  EXPECT_EQ(items(), (std::vector<Cardinal>{SC_RESTORE, SC_MINIMIZE, 0xFFFFFFFF, SC_CLOSE}));
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, static_cast<Integer>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0);
}

class LargeCaptionTest : public FormBaseTest {
 protected:
  // The caption bar's pixels of a form painted through its messages.
  std::vector<TColorRef> CaptionBar(TssFormFmBase* form) {
    // Carries out pending painting first; otherwise the surface could still lack the caption.
    form->Update();
    std::vector<TColorRef> pixels;
    TFrameMetrics frame = form->Frame();
    for (Integer y = frame.FrameY; y < frame.FrameY + frame.Caption - 1; ++y) {
      for (Integer x = frame.FrameX; x < form->Width() - frame.FrameX; ++x) {
        pixels.push_back(SurfacePixel(form->Surface(), x, y));
      }
    }
    return pixels;
  }

  TssFormFmBase* CaptionForm(bool large, const String& caption) {
    TssFormFmBase* form = PlainForm(Bounds(10, 10, 300, 120));
    // Set before Show, so the first painting already uses the chosen caption style.
    form->SetLargeCaption(large);
    form->SetCaption(caption);
    form->Show();
    return form;
  }

  // The rightmost column of the caption bar, left of the close button, that differs from the
  // bar's colour.
  static Integer LastTextColumn(TssFormFmBase* form) {
    TFrameMetrics frame = form->Frame();
    // The bar's first pixel, left of any text, serves as the background colour. Without any text
    // the result stays -1.
    const TColorRef bar = SurfacePixel(form->Surface(), frame.FrameX, frame.FrameY);
    const Integer closeButton = form->Width() - frame.FrameX - 2 - (frame.Caption - 4);
    Integer last = -1;
    for (Integer y = frame.FrameY; y < frame.FrameY + frame.Caption - 1; ++y) {
      for (Integer x = frame.FrameX; x < closeButton - 1; ++x) {
        if (SurfacePixel(form->Surface(), x, y) != bar) last = std::max(last, x);
      }
    }
    return last;
  }
};

TEST_F(LargeCaptionTest, TheMachineMetricsComeFromTheScreenLayer) {
  Application();
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), GetWindowMetric(SM_CYCAPTION));
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}

TEST_F(LargeCaptionTest, TheFormDrawsItsOwnCaptionOnAClassicDesktop) {
  // Both forms have the same bounds and text, so the two lists differ only through the caption
  // style.
  const std::vector<TColorRef> platform = CaptionBar(CaptionForm(false, u"Repair"));
  const std::vector<TColorRef> large = CaptionBar(CaptionForm(true, u"Repair"));
  EXPECT_NE(large, platform);
  TRegistry registry;
  EXPECT_FALSE(registry.KeyExists(u"\\Software\\ZEL\\Common\\Ferncast")) << "the query never creates its key";

  // Passing true creates the key, which the check above found absent. With the value at 1, a form
  // that asks for the large caption must look exactly like the platform's.
  ASSERT_TRUE(registry.OpenKey(u"\\Software\\ZEL\\Common\\Ferncast", true));
  registry.WriteInteger(u"DisableLargeCaption", 1);
  EXPECT_EQ(CaptionBar(CaptionForm(true, u"Repair")), platform);
}

TEST_F(LargeCaptionTest, ALongCaptionIsShortenedBeforeTheCaptionButtons) {
  TssFormFmBase* form = CaptionForm(true, String(60, u'W'));
  form->Update();
  // Frame 4, the close button 18 + 2, the minimize and maximize buttons 2 x 18 + 4.
  const Integer limit = form->Width() - 4 - 20 - 40;
  const Integer last = LastTextColumn(form);
  // The form is 300 wide, so the limit is 300 - 4 - 20 - 40 = 236 and the text must end between
  // 197 and 235. The lower bound rejects a caption cut far too short or not drawn at all.
  EXPECT_GT(last, limit - 40);
  EXPECT_LT(last, limit);
}

}  // namespace

/*
 * Plays, draws and decodes short animation clips and checks the outcome exactly. The AnimateTest
 * cases put a TAnimate on a form, load a clip into it and drive the message loop, counting stops
 * through OnStop and measuring play time with Now, a clock the tests both read and set. The
 * AviClip cases need no control: they take encoded bytes, alter single bytes at known offsets and
 * expect DecodeAviClip to refuse them.
 */
#include "platform/vcl/Animate.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/vcl/AviClips.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/ModuleResource.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class AnimateTest : public VclTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the form needs the Application that the rest of this
    // method uses.
    VclTest::SetUp();
    Form = NewComponent<TForm>(Application(), CreateNewForm);
    Form->SetBounds(0, 0, 200, 150);
    Animate = NewComponent<TAnimate>(Form);
    Animate->SetParent(Form);
    // The handler writes to this fixture, so the control must not raise OnStop after the fixture
    // is gone.
    Animate->OnStop = [this](TObject*) { ++Stops; };
  }

  // The frames shown, one entry per frame change, until the clip stops or limit passes.
  std::vector<Integer> FramesWhilePlaying(Integer limit) {
    // The first entry is the frame shown before any message is handled, so n ticks give n + 1
    // entries.
    std::vector<Integer> frames{Animate->CurrentFrame()};
    while (Animate->Active() && static_cast<Integer>(frames.size()) < limit) {
      Application()->HandleMessage();
      // The second condition records the tick that ends the play even though the frame stays the
      // same. That is why a clip stopping on frame 6 yields 6 twice at the end.
      if (Animate->CurrentFrame() != frames.back() || !Animate->Active()) frames.push_back(Animate->CurrentFrame());
    }
    return frames;
  }

  TForm* Form = nullptr;
  TAnimate* Animate = nullptr;
  Integer Stops = 0;
};

TEST_F(AnimateTest, AdvancesOneFrameEachTickAndStopsAfterItsRepetitions) {
  Animate->SetCommonAVI(aviCopyFiles);
  ASSERT_TRUE(Animate->Open());
  EXPECT_EQ(Animate->FrameCount(), 12);
  EXPECT_EQ(Animate->Width(), 80);  // sized to the clip
  Animate->SetStartFrame(3);
  Animate->SetStopFrame(6);
  Animate->SetRepetitions(2);
  const Cardinal start = Now;
  Animate->SetActive(true);
  // 3 to 6 twice; the tick after the last stop frame ends the play, on the stop frame.
  EXPECT_EQ(FramesWhilePlaying(50), (std::vector<Integer>{3, 4, 5, 6, 3, 4, 5, 6, 6}));
  EXPECT_FALSE(Animate->Active());
  EXPECT_EQ(Stops, 1);
  // Nine entries mean eight ticks: three to reach 6, one back to 3, three more to 6, and one that
  // stops. At 80 each that is 640.
  EXPECT_EQ(Now - start, 8 * 80u);
}

TEST_F(AnimateTest, PlaysUntilStoppedWithoutRepetitionsAndKeepsTheFrameWhenStopped) {
  Animate->SetCommonAVI(aviDeleteFile);
  Animate->SetActive(true);
  const std::vector<Integer> frames = FramesWhilePlaying(30);
  ASSERT_EQ(frames.size(), 30u);
  // Entry 0 is frame 1, so entry 11 is frame 12, the last, and entry 12 starts over.
  EXPECT_EQ(frames[11], 12);
  EXPECT_EQ(frames[12], 1);  // wraps round
  Animate->SetActive(false);
  const Integer shown = Animate->CurrentFrame();
  const Cardinal stopped = Now;
  // Moves the clock on so that a timer left running would come due in ProcessMessages and change
  // the frame.
  Now += 1000;
  Application()->ProcessMessages();
  EXPECT_EQ(Animate->CurrentFrame(), shown);
  EXPECT_EQ(Stops, 1);
  EXPECT_EQ(Now, stopped + 1000);
}

TEST_F(AnimateTest, DrawsTheFrameOnTheControlsColour) {
  Form->SetColor(RGB(10, 20, 30));
  Animate->SetCommonAVI(aviCopyFiles);
  Form->HandleNeeded();
  // Paints the form and returns the control's pixels row by row. The surface includes the window's
  // frame and caption, so the client position is shifted by both before reading.
  const auto pixels = [this] {
    Form->PaintWindowNow();
    std::vector<TColorRef> row;
    const TPoint origin = Form->ScreenToClient(Animate->ClientToScreen({0, 0}));
    const TFrameMetrics frame = Form->Frame();
    for (Integer y = 0; y < Animate->Height(); ++y) {
      for (Integer x = 0; x < Animate->Width(); ++x) {
        row.push_back(SurfacePixel(Form->Surface(), origin.X + x + frame.FrameX,
                                   origin.Y + y + frame.FrameY + frame.Caption));
      }
    }
    return row;
  };
  const std::vector<TColorRef> first = pixels();
  EXPECT_EQ(first.front(), RGB(10, 20, 30));  // the clip's background is the parent's colour
  Animate->Seek(4);
  EXPECT_NE(pixels(), first);
}

TEST_F(AnimateTest, OpensAResourceClipOfTheProgramAndRefusesAMissingOne) {
  TAviClip clip{2, 1, 50, {RGB(0, 0, 0), RGB(255, 0, 0)}, {{0, 1}, {1, 0}, {1, 1}}};
  // The name "#7" is the text form of the numeric id that SetResId(7) looks for.
  RegisterProgramResource(u"AVI", u"#7", [clip] { return EncodeAviClip(clip); });
  Animate->SetResId(7);
  EXPECT_TRUE(Animate->Open());
  EXPECT_EQ(Animate->FrameCount(), 3);
  EXPECT_EQ(Animate->CommonAVI(), aviNone);
  // The failed change also drops the clip that was open, so Open returns false afterwards instead
  // of showing resource 7 again.
  EXPECT_THROW(Animate->SetResId(8), EInvalidOperation);
  EXPECT_FALSE(Animate->Open());
  UnregisterProgramResource(u"AVI", u"#7");
}

TEST_F(AnimateTest, CommonAviNoneClosesAndForgetsTheResource) {
  Animate->SetCommonAVI(aviFindFile);
  Animate->SetActive(true);
  Animate->SetCommonAVI(aviNone);
  EXPECT_FALSE(Animate->Open());
  EXPECT_FALSE(Animate->Active());
  EXPECT_EQ(Animate->CurrentFrame(), 0);
}

TEST(AviClipTest, DecodesWhatWasEncodedAndRejectsDamagedClips) {
  const TAviClip clip = *DrawStandardAviClip(160);
  const std::string bytes = EncodeAviClip(clip);
  const auto decoded = DecodeAviClip(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->Frames, clip.Frames);
  EXPECT_EQ(decoded->Palette, clip.Palette);

  const std::string small = EncodeAviClip(TAviClip{2, 1, 50, {RGB(0, 0, 0), RGB(9, 9, 9)}, {{0, 1}}});
  // Header 4 + 8 + 1, palette 6, then the runs (1, 0) (1, 1).
  std::string badIndex = small;
  // Offset 19 is the first run's length, 20 its colour index, 21 and 22 the same for the second
  // run. Index 2 is out of range for a palette of two colours.
  badIndex[19 + 3] = '\x02';
  std::string longRun = small;
  // A run of three pixels overruns a frame that holds 2 x 1.
  longRun[19] = '\x03';
  std::string zeroRun = small;
  zeroRun[19] = '\x00';
  const std::string damaged[] = {"", small.substr(0, 10), small.substr(0, small.size() - 1), small + "x",
                                 badIndex, longRun, zeroRun, "SSAX" + small.substr(4)};
  for (const std::string& bad : damaged) EXPECT_FALSE(DecodeAviClip(bad).has_value()) << bad.size();
}

// Bounds the process's address space to what it holds now and 256 MiB more.
void LimitAddressSpace() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  // The shift adds 268,435,456 bytes to the page count times the page size. Soft and hard limit
  // are equal, so an unprivileged process can't raise it again, which is why this belongs in a
  // child process.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
  const rlimit bound = {limit, limit};
  setrlimit(RLIMIT_AS, &bound);
}

TEST(AviClipDeathTest, AClipThatClaimsMorePixelsThanItsBytesHoldIsRefusedWithoutTakingThem) {
  // A frame of 60000 x 60000 pixels, and one run of two bytes for it.
  std::string huge = EncodeAviClip(TAviClip{2, 1, 50, {RGB(0, 0, 0)}, {{0, 0}}});
  // Width and height are stored low byte first at offsets 4 and 6: 0x60 then 0xEA is 0xEA60, or
  // 60000.
  huge[4] = huge[6] = '\x60';
  huge[5] = huge[7] = '\xEA';
  // The child exits with 0 when the clip is refused and 1 when it is accepted. Reserving 3.6
  // billion pixels first would exceed the limit and end it differently.
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        std::exit(DecodeAviClip(huge).has_value() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace

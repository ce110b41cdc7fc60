/*
 * Checks where TssAnimate takes a common clip from: the program's own resources, ZEL3SS1.DLL in
 * the bin folder, or the system clips behind the base TAnimate. A test puts the library file in
 * place before it sets CommonAVI, then tells the source by ResHandle, ResId and the base class's
 * CommonAVI. A loaded library belongs to the whole process, so TearDown releases it to keep one
 * test from influencing the next.
 */
#include "screen/ssAnimat.h"

#include <gtest/gtest.h>

#include "platform/win/Library.h"
#include "platform/win/SystemInfo.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

using fixtures::TSuiteInstallation;

class ssAnimatTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = NewComponent<TForm>(Application(), CreateNewForm);
    Animate = NewComponent<TssAnimate>(Form);
    Animate->SetParent(Form);
  }

  void TearDown() override {
    FreeAnimateResourceLibrary();
    VclTest::TearDown();
  }

  static void InstallLibrary(const String& folder) {
    TSuiteInstallation::WriteFile(folder + u"\\ZEL3SS1.DLL", fixtures::FixtureBytes("ZEL3SS1.DLL"));
  }

  // GetModuleHandle looks up a module that is already loaded and does not load one, so asking does
  // not change the answer.
  static bool LibraryLoaded() { return GetModuleHandle(u"ZEL3SS1.DLL") != 0; }

  TSuiteInstallation Installation;
  TForm* Form = nullptr;
  TssAnimate* Animate = nullptr;
};

TEST_F(ssAnimatTest, TheProgramsOwnClipsPlayWithoutTheLibrary) {
  InstallLibrary(fixtures::BinFolder);
  for (TCommonAVI value : {aviCopyFiles, aviDeleteFile}) {
    Animate->SetCommonAVI(value);
    EXPECT_EQ(Animate->CommonAVI(), value);
    // The qualified call reads the base class's value, which stays aviNone while the clip comes
    // from a resource.
    EXPECT_EQ(Animate->TAnimate::CommonAVI(), aviNone);
    EXPECT_EQ(Animate->ResHandle(), 0u);
    EXPECT_EQ(Animate->ResId(), CommonAVIResourceNumber(value));
    EXPECT_TRUE(Animate->Open());
  }
  EXPECT_FALSE(LibraryLoaded());
}

TEST_F(ssAnimatTest, OtherClipsComeFromTheLibraryInTheBinFolder) {
  InstallLibrary(fixtures::BinFolder);
  Animate->SetCommonAVI(aviFindFile);
  ASSERT_TRUE(LibraryLoaded());
  EXPECT_EQ(Animate->ResHandle(), GetModuleHandle(u"ZEL3SS1.DLL"));
  EXPECT_EQ(Animate->ResId(), 151);
  EXPECT_EQ(Animate->TAnimate::CommonAVI(), aviNone);
  EXPECT_TRUE(Animate->Open());
  EXPECT_EQ(Animate->FrameCount(), 12);
}

TEST_F(ssAnimatTest, WithoutTheLibraryInTheBinFolderTheSystemsClipPlays) {
  // A library lying on the system's search path only is not taken.
  InstallLibrary(u"C:\\Windows\\System32");
  InstallLibrary(ExtractFileDir(ProgramFileName()));
  // Loading by bare name proves that the search path does reach a copy. The handle is freed at
  // once, or LibraryLoaded below would find this module.
  const HMODULE byBareName = LoadLibrary(u"ZEL3SS1.DLL");
  ASSERT_NE(byBareName, 0u);
  FreeLibrary(byBareName);
  Animate->SetCommonAVI(aviFindFile);
  EXPECT_FALSE(LibraryLoaded());
  EXPECT_EQ(Animate->TAnimate::CommonAVI(), aviFindFile);
  EXPECT_EQ(Animate->ResHandle(), 0u);
  EXPECT_EQ(Animate->ResId(), 0);
  EXPECT_TRUE(Animate->Open());
}

TEST_F(ssAnimatTest, ALibraryWithoutTheClipFallsBackToTheSystem) {
  // The file loads but has no clip to offer, so the fallback has to follow from the failed clip
  // lookup and not from a failed load.
  TSuiteInstallation::WriteFile(String(fixtures::BinFolder) + u"\\ZEL3SS1.DLL", "not a bundle");
  Animate->SetCommonAVI(aviEmptyRecycle);
  EXPECT_TRUE(LibraryLoaded());
  EXPECT_EQ(Animate->TAnimate::CommonAVI(), aviEmptyRecycle);
  EXPECT_TRUE(Animate->Open());
}

TEST_F(ssAnimatTest, NoneClosesTheClipAndLeavesNoResourceHandle) {
  InstallLibrary(fixtures::BinFolder);
  Animate->SetCommonAVI(aviFindFolder);
  // With the clip playing, the change to aviNone has to stop it as well as close it.
  Animate->SetActive(true);
  Animate->SetCommonAVI(aviNone);
  EXPECT_FALSE(Animate->Open());
  EXPECT_FALSE(Animate->Active());
  EXPECT_EQ(Animate->ResHandle(), 0u);
  EXPECT_EQ(Animate->ResId(), 0);
  EXPECT_EQ(Animate->CommonAVI(), aviNone);
}

TEST_F(ssAnimatTest, BeforeVistaEveryValueGoesToTheSystemsClips) {
  InstallLibrary(fixtures::BinFolder);
  // Version 5.1 is below Vista's 6.0. The scope object has to live to the end of the test for this
  // identity to hold.
  const TWindowsIdentityScope xp(WindowsIdentity(VER_PLATFORM_WIN32_NT, 5, 1, 2600));
  // On later systems the first value comes from the program and the second from the library, so
  // both routes are shown to be off.
  for (TCommonAVI value : {aviCopyFiles, aviFindFile}) {
    Animate->SetCommonAVI(value);
    EXPECT_EQ(Animate->TAnimate::CommonAVI(), value);
    EXPECT_EQ(Animate->ResId(), 0);
    EXPECT_TRUE(Animate->Open());
  }
  EXPECT_FALSE(LibraryLoaded());
}

TEST_F(ssAnimatTest, ALibraryClipPlaysOnTheTimerUntilStopped) {
  InstallLibrary(fixtures::BinFolder);
  Animate->SetCommonAVI(aviRecycleFile);
  Animate->SetRepetitions(1);
  Animate->SetActive(true);
  Integer ticks = 0;
  // The clip should stop by itself after its one repetition. The limit of 100 messages keeps the
  // loop finite if it does not.
  while (Animate->Active() && ticks < 100) {
    Application()->HandleMessage();
    ++ticks;
  }
  EXPECT_FALSE(Animate->Active());
  EXPECT_EQ(Animate->CurrentFrame(), 12);
}

}  // namespace

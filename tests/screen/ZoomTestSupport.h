/*
 * Tests seed the size memory with WriteSizeMem, attach a TssFormResize to the form with
 * MakeEngine, and read the saved width back with StoredWidth. WriteSizeMem writes through the
 * host's path under DriveC, StoredWidth reads through the Windows path; both must name one file.
 */
#pragma once
// The zoom's fixture: a form of 800 x 600 on a screen of the test's size, in a prefix of its
// own, with the program's size memory beside the program.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/win/Library.h"
#include "platform/win/Prefix.h"
#include "platform/win/Profile.h"
#include "screen/ssFmResize.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace zoom_test {

constexpr char16_t ProgramPath[] = u"C:\\Zel\\Tool\\Repair.exe";
constexpr char16_t SizeMemPath[] = u"C:\\Zel\\Tool\\Repair_ss.ini";

class ZoomTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    SetProgramFileName(String(ProgramPath));
    // An ofstream creates no directories, so without this WriteSizeMem would fail silently.
    std::filesystem::create_directories(Prefix.DriveC() / "Zel" / "Tool");
    UseScreen(1600, 1200);
    Form = NewComponent<TForm>(Application(), CreateNewForm);
    Form->SetBounds(0, 0, 800, 600);
  }

  void TearDown() override {
    // The engine was built on Form, so it goes before the base class's teardown.
    Engine.reset();
    FreeFormSizeMem();
    VclTest::TearDown();
    SetProgramFileName(std::nullopt);
  }

  static void UseScreen(Integer width, Integer height) { Screen()->SetMonitors({{Rect(0, 0, width, height), TRect{}}}); }

  // The design size is the form's size at the call: 800 x 600 unless the test resized it first.
  TssFormResize& MakeEngine() {
    Engine = std::make_unique<TssFormResize>(Form);
    Engine->SetDsnWidth(Form->Width());
    Engine->SetDsnHeight(Form->Height());
    return *Engine;
  }

  // The width is text, so a test can also store one that is no number; each call replaces the
  // whole file.
  void WriteSizeMem(const std::string& width, Integer top = 0, Integer left = 0) {
    std::ofstream(Prefix.DriveC() / "Zel" / "Tool" / "Repair_ss.ini")
        << "[FORMBASE]\r\nWidth=" << width << "\r\nTop=" << top << "\r\nLeft=" << left << "\r\n";
  }

  // A result of -99 means that no width is stored.
  static Integer StoredWidth() { return GetPrivateProfileInt(u"FORMBASE", u"Width", -99, SizeMemPath); }

  TTemporaryPrefix Prefix;
  TForm* Form = nullptr;
  std::unique_ptr<TssFormResize> Engine;
};

}  // namespace zoom_test

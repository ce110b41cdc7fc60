/*
 * Checks the engine that zooms a form from its 800-pixel design width, and the memory that keeps
 * the chosen width and position in an INI file. The engine tests change the width step by step and
 * compare positions, column widths and constraints with values worked out from the design. The
 * memory tests write a file, load it through TssFormSizeMem and look at what was read and what was
 * written back. The path of that file can be chosen only while no memory exists.
 */
#include "screen/ssFmResize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Profile.h"
#include "tests/screen/ZoomTestSupport.h"

namespace {

namespace fs = std::filesystem;
using zoom_test::SizeMemPath;
using zoom_test::ZoomTest;

// A string grid as far as the zoom sees it.
class TFakeGrid : public TComponent, public IssZoomStringGrid {
 public:
  TFakeGrid(TComponent* owner, std::vector<Integer> widths) : TComponent(owner), Widths(std::move(widths)) {}

  Integer ZoomColCount() const override { return static_cast<Integer>(Widths.size()); }
  // With no rows only the column widths take part, so the row methods have nothing to keep.
  Integer ZoomRowCount() const override { return 0; }
  Integer ZoomColWidth(Integer col) const override { return Widths[col]; }
  void SetZoomColWidth(Integer col, Integer width) override { Widths[col] = width; }
  Integer ZoomRowHeight(Integer) const override { return 0; }
  void SetZoomRowHeight(Integer, Integer) override {}
  // The interface hands out a changeable font from a const method, hence the cast. The grid has
  // this one font and none for single columns, rows or cells.
  TFont* ZoomGridFont() const override { return const_cast<TFont*>(&Font); }
  TFont* ZoomColFont(Integer) const override { return nullptr; }
  TFont* ZoomRowFont(Integer) const override { return nullptr; }
  TFont* ZoomCellFont(Integer, Integer) const override { return nullptr; }

  std::vector<Integer> Widths;
  TFont Font;
};

TEST_F(ZoomTest, PositionsGoBetweenDesignUnitsAndPixelsWithCeilAndTrunc) {
  struct Case {
    Integer Zoom;
    Integer Design;
    Integer Pixels;     // Ceil(Design * Zoom / 800)
    Integer BackAgain;  // Trunc(Pixels * 800 / Zoom)
  };
  // At 1024, 101 gives 129.28 and so 130, and 130 gives back 101.56 and so 101. For -101, Ceil
  // gives -129 and Trunc then -100, so negative positions may come back one unit off.
  const Case cases[] = {
      {1024, 100, 128, 100}, {1024, 101, 130, 101}, {1024, -101, -129, -100},
      {1280, 3, 5, 3},       {800, 37, 37, 37},     {1280, -3, -4, -2},
  };
  TssFormResize& engine = MakeEngine();
  for (const Case& c : cases) {
    engine.ZoomTo(c.Zoom);
    Integer top = c.Design;
    Integer left = c.Design;
    engine.AbsolutePosition(top, left);
    EXPECT_EQ(top, c.Pixels) << c.Zoom << " " << c.Design;
    EXPECT_EQ(left, c.Pixels);
    engine.RelativePosition(top, left);
    EXPECT_EQ(top, c.BackAgain) << c.Zoom << " " << c.Design;
  }
}

TEST_F(ZoomTest, EveryStepPassesThroughTheDesignWidthSoNothingDrifts) {
  auto* panel = NewComponent<TPanel>(Form);
  panel->SetParent(Form);
  panel->SetBounds(101, 33, 203, 41);
  auto* grid = NewComponent<TFakeGrid>(Form, std::vector<Integer>{64, 33});
  TssFormResize& engine = MakeEngine();

  engine.ChangeSize(1024, true);
  // Column widths are cut off, not rounded up like positions: 64 x 1.28 = 81.92 gives 81, and 33 x
  // 1.28 = 42.24 gives 42.
  EXPECT_EQ(grid->Widths, (std::vector<Integer>{81, 42}));
  engine.ChangeSize(1280, true);
  // From the design values, not from the 1024 ones (81 * 1280 / 1024 = 101).
  EXPECT_EQ(grid->Widths, (std::vector<Integer>{102, 52}));
  const TRect at1280 = panel->BoundsRect();
  // Goes down, up and back to 1280. If a step started from the last pixels and not from the
  // design, rounding errors would pile up here.
  for (Integer width : {1024, 800, 1280, 1024, 1280}) engine.ChangeSize(width, true);
  EXPECT_EQ(panel->BoundsRect(), at1280);
  EXPECT_EQ(grid->Widths, (std::vector<Integer>{102, 52}));
  engine.ChangeSize(800, true);
  EXPECT_EQ(panel->BoundsRect(), Bounds(101, 33, 203, 41));
  EXPECT_EQ(grid->Widths, (std::vector<Integer>{64, 33}));
}

TEST_F(ZoomTest, GridsKeepTheirWidthsUnlessGridsTakePart) {
  auto* grid = NewComponent<TFakeGrid>(Form, std::vector<Integer>{64, 33});
  // The second argument decides whether grids take part; with false the columns keep their design
  // widths.
  MakeEngine().ChangeSize(1280, false);
  EXPECT_EQ(grid->Widths, (std::vector<Integer>{64, 33}));
}

TEST_F(ZoomTest, ThinControlsStayOnePixelAndConstraintsScaleBeyondTheFrame) {
  auto* line = NewComponent<TPanel>(Form);
  line->SetParent(Form);
  line->SetBounds(10, 10, 1, 300);
  Form->Constraints()->SetMaxWidth(600);
  TssFormResize& engine = MakeEngine();

  engine.ChangeSize(1280, false);
  EXPECT_EQ(line->Width(), 1);
  EXPECT_EQ(line->Height(), 480);
  engine.ChangeSize(1024, false);
  EXPECT_EQ(line->Width(), 1);
  // 8 + Ceil((600 - 8) x 1.28), the frame kept out of the scaling.
  ASSERT_EQ(Form->Width() - Form->ClientWidth(), 8);
  EXPECT_EQ(Form->Constraints()->MaxWidth(), 766);
}

TEST_F(ZoomTest, ARequestWiderThanTheScreenGives800Or640) {
  struct Case {
    Integer ScreenWidth;
    Integer Requested;
    Integer Zoomed;
  };
  // A request that is too wide falls back to 800, or to 640 where the screen is narrower than 800.
  // The last case shows that a request for 640 gives 800 even on a wide screen.
  const Case cases[] = {{1024, 1280, 800}, {1024, 1024, 1024}, {720, 1024, 640}, {1600, 640, 800}};
  for (const Case& c : cases) {
    UseScreen(c.ScreenWidth, 1200);
    auto engine = std::make_unique<TssFormResize>(Form);
    engine->ZoomTo(c.Requested);
    EXPECT_EQ(engine->NowWidth(), c.Zoomed) << c.ScreenWidth << " " << c.Requested;
    // Brings the form back to its design size before the next engine starts from it.
    engine->ZoomTo(800);
  }
}

TEST_F(ZoomTest, TheZoomWidthIsRemembered) {
  // The memory has to exist before the zoom, since the engine leaves its width there.
  CreateFormSizeMem();
  MakeEngine().ZoomTo(1024);
  EXPECT_EQ(FormSizeMem()->Width(), 1024);
}

TEST_F(ZoomTest, SizeMemoryLiesBesideTheProgramAndNeverIsTheProgram) {
  WriteSizeMem("1024", 30, 40);
  TssFormSizeMem* memory = CreateFormSizeMem();
  EXPECT_EQ(memory->FileName(), SizeMemPath);
  EXPECT_EQ(memory->Width(), 1024);
  EXPECT_EQ(memory->Top(), 30);
  EXPECT_EQ(memory->Left(), 40);
  memory->SetLeft(-7);
  // Freeing the memory is what writes the file, so the stored value is read after it. A negative
  // position has to survive the trip.
  FreeFormSizeMem();
  EXPECT_EQ(GetPrivateProfileInt(u"FORMBASE", u"Left", 0, SizeMemPath), -7);
  EXPECT_FALSE(fs::exists(Prefix.DriveC() / "Zel" / "Tool" / "Repair.exe"));
}

TEST_F(ZoomTest, SizeMemoryReadsDamagedWidthsAsNoneAnd640As800) {
  struct Case {
    std::string Stored;
    Integer Read;
    Integer Written;  // -99: nothing written back
  };
  const Case cases[] = {{"0", -1, -99}, {"-5", -1, -99}, {"abc", -1, -99}, {"640", 800, 800}, {"1280", 1280, -99}};
  for (const Case& c : cases) {
    WriteSizeMem(c.Stored);
    fs::path file = Prefix.DriveC() / "Zel" / "Tool" / "Repair_ss.ini";
    // Taken before the memory is built, because loading alone may write the file. Only 640 does
    // so, as it is replaced by 800 at once.
    auto before = fs::last_write_time(file);
    TssFormSizeMem memory;
    EXPECT_EQ(memory.Width(), c.Read) << c.Stored;
    if (c.Written != -99) {
      EXPECT_EQ(StoredWidth(), c.Written) << c.Stored;
    } else {
      EXPECT_EQ(fs::last_write_time(file), before) << c.Stored;
    }
  }
}

TEST_F(ZoomTest, PutTurnsOddWidthsInto800OnSmallScreens) {
  struct Case {
    Integer ScreenWidth;
    Integer ScreenHeight;
    Integer Width;
    Integer Written;
  };
  // On the 1280 screen 1152 becomes 800, but 1600 is kept although it is wider than the screen. On
  // the 1600 screen 1152 is kept as well.
  const Case cases[] = {{1280, 1024, 1152, 800}, {1280, 1024, 1600, 1600}, {1600, 1200, 1152, 1152},
                        {1280, 1024, 1024, 1024}};
  for (const Case& c : cases) {
    UseScreen(c.ScreenWidth, c.ScreenHeight);
    TssFormSizeMem memory;
    memory.SetWidth(c.Width);
    memory.Put();
    EXPECT_EQ(StoredWidth(), c.Written) << c.ScreenWidth << " " << c.Width;
  }
}

TEST_F(ZoomTest, TheSizeMemoryPathIsFixedUntilTheMemoryGoes) {
  // The first name holds and the second call is ignored. A bare name is placed in the program's
  // folder.
  SizeMemIniPath(u"Other.ini");
  SizeMemIniPath(u"Ignored.ini");
  {
    TssFormSizeMem memory;
    EXPECT_EQ(memory.FileName(), u"C:\\Zel\\Tool\\Other.ini");
  }
  // The memory in the block above is gone, so a new path is accepted. A full path is used as
  // given.
  SizeMemIniPath(u"D:\\Elsewhere\\Mem.ini");
  TssFormSizeMem memory;
  EXPECT_EQ(memory.FileName(), u"D:\\Elsewhere\\Mem.ini");
}

}  // namespace

/*
 * Exercises colours, fonts, bitmaps, built-in resources and pictures, largely by drawing on small
 * in-memory bitmaps and reading single pixels back from their surfaces. Text results depend on the
 * pinned fonts, which are set up during static initialisation, before a test body runs. Two pieces
 * of process-wide state are touched: the system colour table, which its test resets, and the
 * fontconfig setup, which is replaced only inside a child process. Files are written below a
 * temporary prefix that stands for drive C.
 */
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Resources.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/FixtureFiles.h"

namespace {

// Every test of the screen layer measures or draws text: the fonts are pinned to the IPA
// faces before anything asks fontconfig, so metrics do not depend on the machine.
const bool FontsPinned = (fixtures::PinTestFonts(), true);

TEST(ColorsTest, SystemColoursResolveThroughTheTable) {
  ASSERT_TRUE(FontsPinned);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clWindowText), RGB(0, 0, 0));
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(51, 153, 255));
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  EXPECT_EQ(ColorToRGB(clOlive), RGB(128, 128, 0));
  // No colour resolves to 0, the same value as black, so the result alone cannot tell the two
  // apart.
  EXPECT_EQ(ColorToRGB(clNone), 0u);
  // The table is shared by the whole process, so a changed entry would leak into later tests
  // without the reset below. The checks in between are EXPECTs, which do not leave the test early
  // and skip that reset.
  SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  ResetSysColors();
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(99), 0u);
}

TEST(ColorsTest, NamesRoundTrip) {
  TColor color = 0;
  ASSERT_TRUE(IdentToColor(u"clbtnface", color));
  EXPECT_EQ(color, clBtnFace);
  String name;
  ASSERT_TRUE(ColorToIdent(clYellow, name));
  EXPECT_EQ(name, u"clYellow");
  EXPECT_FALSE(IdentToColor(u"clNoSuchColour", color));
}

TEST(FontTest, SizeAndHeightFollowPixelsPerInch) {
  struct TCase {
    Integer PixelsPerInch;
    Integer Size;
    Integer Height;
  };
  // The height is minus size times pixels per inch over 72, rounded: 11 pt at 96 gives 14.67, so
  // -15. Going back, 15 * 72 / 96 is 11.25, which rounds to 11 again.
  const TCase cases[] = {{96, 9, -12}, {96, 11, -15}, {96, 12, -16}, {120, 9, -15}, {144, 11, -22}};
  for (const TCase& c : cases) {
    TFont font;
    font.SetPixelsPerInch(c.PixelsPerInch);
    font.SetSize(c.Size);
    EXPECT_EQ(font.Height(), c.Height) << c.Size << " pt at " << c.PixelsPerInch;
    font.SetHeight(c.Height);
    EXPECT_EQ(font.Size(), c.Size) << c.Height << " px at " << c.PixelsPerInch;
  }
}

TEST(FontTest, ChangesAreAnnouncedOnceAndRemakeTheHandle) {
  TFont font;
  int changes = 0;
  font.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &font);
    ++changes;
  };
  const HFONT before = font.Handle();
  // Setting a property to the value it already has must neither fire OnChange nor replace the
  // handle.
  font.SetName(font.Name());
  font.SetHeight(font.Height());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(font.Handle(), before);

  // Two styles set in one call count as one change. The handle is asked for again afterwards,
  // because the description of the new font is read through it.
  font.SetStyle({fsBold, fsUnderline});
  EXPECT_EQ(changes, 1);
  LOGFONT logFont;
  ASSERT_TRUE(GetObject(font.Handle(), logFont));
  EXPECT_EQ(logFont.lfWeight, FW_BOLD);
  EXPECT_EQ(logFont.lfUnderline, 1);
  EXPECT_TRUE(font.Style().Contains(fsBold));
  EXPECT_FALSE(font.Style().Contains(fsItalic));

  TFont other;
  other.Assign(&font);
  EXPECT_EQ(other.Style(), font.Style());
  TPen pen;
  // A pen is no source for a font: Assign reports the mismatch by throwing instead of leaving the
  // font silently unchanged.
  EXPECT_THROW(other.Assign(&pen), EConvertError);
}

TEST(FontTest, WindowsFacesMapToInstalledFaces) {
  struct TCase {
    const char16_t* Face;
    Byte Pitch;
    const char* Family;
  };
  const TCase cases[] = {
      {u"ＭＳ ゴシック", DEFAULT_PITCH, "IPAGothic"},   {u"ＭＳ Ｐゴシック", DEFAULT_PITCH, "IPAPGothic"},
      {u"ＭＳ 明朝", DEFAULT_PITCH, "IPAMincho"},       {u"ＭＳ Ｐ明朝", DEFAULT_PITCH, "IPAPMincho"},
      {u"MS UI Gothic", DEFAULT_PITCH, "IPAPGothic"},   {u"ipamincho", DEFAULT_PITCH, "IPAMincho"},
      // Western faces are not installed under the pinned fonts: Japanese faces stand in.
      {u"Tahoma", DEFAULT_PITCH, "IPAPGothic"},         {u"Courier New", FIXED_PITCH, "IPAGothic"},
      {u"No Such Face", DEFAULT_PITCH, "IPAPGothic"},   {u"", FIXED_PITCH, "IPAGothic"},
  };
  // Known Windows names map to their IPA counterparts, and an installed face is found whatever its
  // case. For an unknown or empty name the pitch decides: FIXED_PITCH gives IPAGothic,
  // DEFAULT_PITCH the proportional IPAPGothic.
  for (const TCase& c : cases) {
    EXPECT_EQ(MapFontFace(c.Face, SHIFTJIS_CHARSET, c.Pitch), c.Family) << StringToUtf8(c.Face);
  }
}

// A machine without a face for Japanese is told which packages give one; the child process
// sees no fonts at all.
TEST(FontTest, WithoutAJapaneseFaceTheLayerSaysWhatToInstall) {
  // The parent must see a Japanese face first; otherwise the child finding none would prove
  // nothing about the empty configuration.
  ASSERT_TRUE(JapaneseFace());
  EXPECT_EQ(JapaneseFace()->rfind("IPA", 0), 0u) << *JapaneseFace();
  const fixtures::TNoFonts noFonts;
  // The block runs in a child process, so the changed environment and the reloaded fontconfig end
  // with it. The reload is needed because fontconfig has already read its configuration by now.
  // The exit code carries the lookup's result, and the pattern is matched against what the child
  // writes to stderr.
  EXPECT_EXIT(
      {
        setenv("FONTCONFIG_FILE", noFonts.Config().c_str(), 1);
        FcInitReinitialize();
        const bool none = !JapaneseFace();
        WarnWithoutJapaneseFace();
        std::exit(none ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "install fonts-ipafont-gothic and fonts-ipafont-mincho");
}

TEST(FontTest, GothicHalfWidthIsHalfTheFullWidth) {
  TBitmap bitmap(10, 10);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Font()->SetName(u"ＭＳ ゴシック");
  // A negative height asks for the em size, here also the width of a full-width character: -12
  // gives 12 pixels for the kana and kanji, 6 for the Latin letter and the half-width kana.
  for (Integer height : {-12, -16, -24}) {
    canvas.Font()->SetHeight(height);
    const Integer half = canvas.TextWidth(u"A");
    EXPECT_EQ(half * 2, -height) << height;
    EXPECT_EQ(canvas.TextWidth(u"あ"), 2 * half) << height;
    EXPECT_EQ(canvas.TextWidth(u"漢"), 2 * half) << height;
    EXPECT_EQ(canvas.TextWidth(u"ｱ"), half) << height;
    // Four half-width characters and one full-width one make 4 + 2 = 6 halves, which is 36 pixels
    // at height -12.
    EXPECT_EQ(canvas.TextWidth(u"iW1ｱあ"), 6 * half) << height;
  }
}

TEST(FontTest, MetricsDescribeTheLine) {
  TBitmap bitmap(10, 10);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Font()->SetName(u"ＭＳ ゴシック");
  canvas.Font()->SetHeight(-12);
  TEXTMETRIC metrics;
  ASSERT_TRUE(GetTextMetrics(canvas.Handle(), metrics));
  EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
  EXPECT_EQ(metrics.tmHeight, canvas.TextHeight(u"A"));
  EXPECT_GE(metrics.tmHeight, 12);
  // At an em of 12 pixels the average width is that of a half-width character and the maximum that
  // of a full-width one.
  EXPECT_EQ(metrics.tmAveCharWidth, 6);
  EXPECT_EQ(metrics.tmMaxCharWidth, 12);
  // A positive height is the cell height, so the face's em is a little smaller.
  canvas.Font()->SetHeight(26);
  EXPECT_LE(FontEmPixels(canvas.Font()->LogFont()), 26);
  EXPECT_NEAR(canvas.TextHeight(u"A"), 26, 1);
}

class BitmapTest : public ::testing::Test {
 protected:
  // Reads the surface directly, so a check does not lean on the canvas's own Pixels getter.
  static TColorRef At(TBitmap& bitmap, Integer x, Integer y) { return SurfacePixel(bitmap.Surface(), x, y); }
};

TEST_F(BitmapTest, NewPixelsAreTheBrushColourAndResizingKeepsTheOld) {
  TBitmap bitmap(4, 3);
  EXPECT_EQ(At(bitmap, 3, 2), RGB(255, 255, 255));
  bitmap.Canvas()->SetPixels(1, 1, clRed);
  // The brush colour at the time of the resize fills only the added area: (5, 4) lies outside the
  // old 4 x 3 and turns blue, while (0, 0) keeps its white.
  bitmap.Canvas()->Brush()->SetColor(clBlue);
  bitmap.SetSize(6, 5);
  EXPECT_EQ(At(bitmap, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(At(bitmap, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(At(bitmap, 5, 4), RGB(0, 0, 255));
  EXPECT_EQ(bitmap.Canvas()->Pixels(5, 4), clBlue);
}

TEST_F(BitmapTest, PngRoundTripThroughStreamAndFile) {
  TBitmap bitmap(5, 4);
  bitmap.Canvas()->SetPixels(0, 0, clRed);
  bitmap.Canvas()->SetPixels(4, 3, static_cast<TColor>(RGB(1, 2, 3)));
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  // Writing left the position at the end of the stream, and loading starts from the current
  // position.
  stream.SetPosition(0);
  TBitmap copy;
  copy.LoadFromStream(stream);
  EXPECT_EQ(copy.Width(), 5);
  EXPECT_EQ(copy.Height(), 4);
  EXPECT_EQ(At(copy, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(copy, 4, 3), RGB(1, 2, 3));

  TTemporaryPrefix prefix;
  bitmap.SaveToFile(u"C:\\picture.png");
  std::ifstream file(prefix.DriveC() / "picture.png", std::ios::binary);
  char signature[4] = {};
  file.read(signature, 4);
  // A PNG file starts with the byte 0x89, followed by the three letters, so the comparison skips
  // the first byte.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  TBitmap loaded;
  loaded.LoadFromFile(u"C:\\picture.png");
  EXPECT_EQ(At(loaded, 4, 3), RGB(1, 2, 3));

  TMemoryStream garbage;
  // Thirteen bytes are the text without its terminating zero.
  garbage.WriteBuffer("not a picture", 13);
  garbage.SetPosition(0);
  EXPECT_THROW(loaded.LoadFromStream(garbage), EInvalidGraphic);
}

TEST_F(BitmapTest, TransparentColourIsTheBottomLeftPixelUntilFixed) {
  TBitmap bitmap(3, 3);
  EXPECT_EQ(bitmap.TransparentColor(), clWhite);
  // In a 3 x 3 bitmap the bottom-left pixel is (0, 2); painting it changes the automatic answer at
  // once.
  bitmap.Canvas()->SetPixels(0, 2, clOlive);
  EXPECT_EQ(bitmap.TransparentColor(), clOlive);
  bitmap.SetTransparentColor(clRed);
  EXPECT_EQ(bitmap.TransparentMode(), tmFixed);
  EXPECT_EQ(bitmap.TransparentColor(), clRed);
  // Back in automatic mode the fixed red no longer counts and the pixel decides again. An empty
  // bitmap has no such pixel and answers clDefault.
  bitmap.SetTransparentMode(tmAuto);
  EXPECT_EQ(bitmap.TransparentColor(), clOlive);
  EXPECT_EQ(TBitmap().TransparentColor(), clDefault);
}

TEST_F(BitmapTest, MonochromeKeepsTheBrushColourAsWhite) {
  TBitmap bitmap(3, 1);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.SetPixels(0, 0, clBlack);
  canvas.SetPixels(1, 0, clOlive);
  canvas.SetPixels(2, 0, clWhite);
  // The conversion compares with the brush colour, not with brightness: black pixels match the
  // black brush and become white, while olive and even white ones become black.
  canvas.Brush()->SetColor(clBlack);
  bitmap.SetMonochrome(true);
  EXPECT_EQ(At(bitmap, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(At(bitmap, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(At(bitmap, 2, 0), RGB(0, 0, 0));
}

TEST_F(BitmapTest, TransparentDrawLeavesTheTransparentColour) {
  TBitmap glyph(2, 1);
  glyph.Canvas()->SetPixels(0, 0, clRed);
  glyph.Canvas()->SetPixels(1, 0, clOlive);
  glyph.SetTransparentColor(clOlive);
  glyph.SetTransparent(true);
  TBitmap target(3, 1);
  target.Canvas()->Brush()->SetColor(clBlue);
  target.Canvas()->FillRect(Rect(0, 0, 3, 1));
  // The red pixel is copied, and the olive one, being the transparent colour, is skipped so that
  // the target's blue remains.
  target.Canvas()->Draw(0, 0, &glyph);
  EXPECT_EQ(At(target, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(target, 1, 0), RGB(0, 0, 255));
}

TEST(ResourcesTest, ButtonGlyphsAreTwoCellStripsOnOlive) {
  const char16_t* names[] = {u"SSBBOK",    u"SSBBCANCEL", u"SSBBHELP",   u"SSBBYES",    u"SSBBNO",
                             u"SSBBCLOSE", u"SSBBABORT",  u"SSBBRETRY",  u"SSBBIGNORE", u"SSBBALL"};
  for (const char16_t* name : names) {
    TBitmap glyph;
    glyph.LoadFromResourceName(0, name);
    // The size is asserted, not just expected, because the loops below read pixels up to column 35
    // and row 17.
    ASSERT_EQ(glyph.Width(), 36) << StringToUtf8(name);
    ASSERT_EQ(glyph.Height(), 18);
    // 32896 is 128 + 128 * 256, red and green at 128 with no blue, which is olive.
    EXPECT_EQ(glyph.TransparentColor(), 32896) << StringToUtf8(name);
    int drawn = 0;
    int disabledForeign = 0;
    for (Integer y = 0; y < 18; ++y) {
      for (Integer x = 0; x < 18; ++x) {
        if (SurfacePixel(glyph.Surface(), x, y) != RGB(128, 128, 0)) ++drawn;
        // The right-hand cell starts at column 18 and holds the disabled look, which may use only
        // olive, white and grey.
        const TColorRef disabled = SurfacePixel(glyph.Surface(), 18 + x, y);
        if (disabled != RGB(128, 128, 0) && disabled != RGB(255, 255, 255) && disabled != RGB(128, 128, 128)) {
          ++disabledForeign;
        }
      }
    }
    EXPECT_GT(drawn, 10) << StringToUtf8(name);
    EXPECT_EQ(disabledForeign, 0) << StringToUtf8(name);
  }
}

TEST(ResourcesTest, SharedMotifsAndMissingNames) {
  TBitmap ok;
  TBitmap yes;
  // The lower-case spelling must find the same resource, as names are looked up without regard to
  // case.
  ok.LoadFromResourceName(0, u"ssbbok");
  yes.LoadFromResourceName(0, u"SSBBYES");
  TBitmap cancel;
  cancel.LoadFromResourceName(0, u"SSBBCANCEL");
  bool same = true;
  bool differs = false;
  for (Integer y = 0; y < 18; ++y) {
    for (Integer x = 0; x < 36; ++x) {
      // Both flags gather over the full 36 x 18 strip: one differing pixel clears the first for
      // good, and one is enough to set the second.
      same = same && SurfacePixel(ok.Surface(), x, y) == SurfacePixel(yes.Surface(), x, y);
      differs = differs || SurfacePixel(ok.Surface(), x, y) != SurfacePixel(cancel.Surface(), x, y);
    }
  }
  EXPECT_TRUE(same);
  EXPECT_TRUE(differs);
  EXPECT_THROW(ok.LoadFromResourceName(0, u"SSBBNONE"), EResNotFound);
}

TEST(ResourcesTest, MessageIconsAreSharedPicturesWithAlpha) {
  const Integer ids[] = {IDI_ASTERISK, IDI_EXCLAMATION, IDI_HAND, IDI_QUESTION};
  std::vector<HICON> icons;
  for (Integer id : ids) {
    HICON icon = LoadIcon(0, id);
    ASSERT_NE(icon, nullptr) << id;
    EXPECT_EQ(LoadIcon(0, id), icon);
    cairo_surface_t* image = IconSurface(icon);
    EXPECT_EQ(cairo_image_surface_get_width(image), 32);
    // Cairo requires a flush before a surface's memory is read directly, so that pending drawing
    // has reached it.
    cairo_surface_flush(image);
    const auto* corner = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    // The top byte of a pixel is its alpha, and zero means fully transparent.
    EXPECT_EQ(*corner >> 24, 0u) << "the corner shows what lies behind";
    EXPECT_FALSE(DestroyIcon(nullptr));
    EXPECT_TRUE(DestroyIcon(icon));
    icons.push_back(icon);
  }
  EXPECT_EQ(LoadIcon(0, 1), nullptr);
  // A shared icon survives DestroyIcon and draws through a picture.
  TPicture picture;
  // The third icon is the one loaded for IDI_HAND, so this index depends on the order of the ids
  // above.
  picture.Icon()->SetHandle(icons[2]);
  EXPECT_EQ(picture.Width(), 32);
  TBitmap target(32, 32);
  target.Canvas()->Draw(0, 0, picture.Graphic());
  // The icon's transparent corner leaves the new bitmap's white background visible.
  EXPECT_EQ(SurfacePixel(target.Surface(), 0, 0), RGB(255, 255, 255));
  const TColorRef middle = SurfacePixel(target.Surface(), 6, 16);
  EXPECT_GT(GetRValue(middle), 150) << "the error icon is red";
  EXPECT_LT(GetGValue(middle), 100);
}

TEST(PictureTest, HoldsOneGraphicAndCopiesOnAssign) {
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  // Asking an empty picture for its bitmap creates one, and the resize then changes it, hence at
  // least two notifications.
  picture.Bitmap()->SetSize(7, 3);
  EXPECT_EQ(picture.Width(), 7);
  EXPECT_GE(changes, 2);
  TPicture copy;
  copy.Assign(&picture);
  ASSERT_NE(copy.Graphic(), picture.Graphic());
  EXPECT_EQ(copy.Height(), 3);
  // Asking for the icon replaces the bitmap held so far with an empty icon, so the width drops to
  // 0.
  copy.Icon();
  EXPECT_EQ(copy.Width(), 0);
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Graphic(), nullptr);
}

}  // namespace

/*
 * Checks the bitmap button from its settings down to its pixels. One group of tests sets a kind
 * and follows what that does to caption, modal result, roles and glyph, and how a later change
 * turns the kind custom. Another draws glyphs, either through a button on a painted form or
 * through a bare TButtonGlyph on a small bitmap, and compares colours. Painting reflects the state
 * at that moment, so a test that compares two states reads the pixels before and after the change.
 */
#include "screen/ssBtnD3.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Resources.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

// A TColorRef keeps red in the low byte, so this is red 0x80 and green 0x80 with no blue.
constexpr TColorRef Olive = 0x008080;

class ssBtnD3Test : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewForm(Bounds(0, 0, 400, 200));
  }

  TssOrgBitButton* NewButton(Integer left = 10) {
    auto* button = NewComponent<TssOrgBitButton>(Form);
    button->SetParent(Form);
    button->SetBounds(left, 10, 90, 25);
    return button;
  }

  // A strip of cells 18 pixels high on olive, with a black square in each cell.
  static std::unique_ptr<TBitmap> Strip(Integer width, Integer height = 18) {
    auto bitmap = std::make_unique<TBitmap>(width, height);
    bitmap->Canvas()->Brush()->SetColor(clOlive);
    bitmap->Canvas()->FillRect(Rect(0, 0, width, height));
    bitmap->Canvas()->Brush()->SetColor(clBlack);
    // Squares stand 18 pixels apart whatever the height, and a remainder narrower than 18 stays
    // plain. Width 50 gets squares at columns 6 and 24 and leaves its last 14 columns olive.
    for (Integer x = 0; x + 18 <= width; x += 18) bitmap->Canvas()->FillRect(Rect(x + 6, 6, x + 12, 12));
    return bitmap;
  }

  // The state image of a glyph as the button draws it over its face, at (0, 0) of an
  // 18 x 18 bitmap.
  static std::unique_ptr<TBitmap> Drawn(TButtonGlyph& glyph, TButtonState state) {
    auto bitmap = std::make_unique<TBitmap>(18, 18);
    glyph.Draw(*bitmap->Canvas(), Rect(0, 0, 18, 18), Point(0, 0), u"", blGlyphLeft, 0, 0, state, false);
    return bitmap;
  }

  // The pixels of a form's client area inside rect, after painting the window.
  std::vector<TColorRef> Pixels(const TRect& rect) {
    // Painting first makes the result show the button's present state. Pixels are gathered row by
    // row, so two areas of the same size can be compared as vectors.
    Form->PaintWindowNow();
    std::vector<TColorRef> pixels;
    for (Integer y = rect.Top; y < rect.Bottom; ++y) {
      for (Integer x = rect.Left; x < rect.Right; ++x) pixels.push_back(ClientPixel(Form, {x, y}));
    }
    return pixels;
  }

  TForm* Form = nullptr;
};

TEST_F(ssBtnD3Test, TheOkKindSetsCaptionResultRolesAndTheTick) {
  TssOrgBitButton* button = NewButton();
  button->SetKind(bkxOK);
  EXPECT_EQ(button->Caption(), u"OK");
  EXPECT_EQ(button->ModalResult(), mrOk);
  EXPECT_TRUE(button->Default());
  EXPECT_FALSE(button->Cancel());
  EXPECT_EQ(button->NumGlyphs(), 2);
  TBitmap tick;
  LoadBitmapResource(0, u"SSBBOK", tick);
  ASSERT_EQ(button->Glyph()->Width(), tick.Width());
  // One row over the full width takes in both cells of the strip.
  for (Integer x = 0; x < tick.Width(); ++x) {
    EXPECT_EQ(button->Glyph()->Canvas()->Pixels(x, 9), tick.Canvas()->Pixels(x, 9)) << "column " << x;
  }
  EXPECT_FALSE(button->IsCustomCaption());
  EXPECT_EQ(button->Kind(), bkxOK);
}

TEST_F(ssBtnD3Test, ChangingWhatTheKindSetTurnsItCustom) {
  const std::function<void(TssOrgBitButton*)> changes[] = {
      [](TssOrgBitButton* b) { b->SetDefault(false); },
      [](TssOrgBitButton* b) { b->SetCancel(true); },
      [](TssOrgBitButton* b) { b->SetModalResult(mrAbort); },
      [](TssOrgBitButton* b) { TBitmap other(18, 18); b->SetGlyph(&other); },
  };
  // Each change gets a fresh button, because the kind is already custom after the first one and a
  // second would prove nothing.
  for (const auto& change : changes) {
    TssOrgBitButton* button = NewButton();
    button->SetKind(bkxYes);
    change(button);
    EXPECT_EQ(button->Kind(), bkxCustom);
    EXPECT_TRUE(button->IsCustom());
    button->Free();
  }
}

TEST_F(ssBtnD3Test, BackToCustomKeepsCaptionGlyphAndResult) {
  TssOrgBitButton* button = NewButton();
  button->SetKind(bkxRetry);
  button->SetKind(bkxCustom);
  EXPECT_EQ(button->Caption(), u"再試行(&R)");
  EXPECT_EQ(button->ModalResult(), mrRetry);
  // The two 18-pixel cells of the Retry strip are still there.
  EXPECT_EQ(button->Glyph()->Width(), 36);
  EXPECT_TRUE(button->IsCustomCaption());
}

TEST_F(ssBtnD3Test, ACaptionReadFromTheFormStreamStays) {
  TssOrgBitButton* stored = NewButton();
  // The caption arrives before the kind here, and SetKind has to leave it alone. The second button
  // has no caption of its own and takes the one of the kind.
  stored->BeginLoading();
  stored->SetCaption(u"やめる");
  stored->SetKind(bkxCancel);
  EXPECT_EQ(stored->Caption(), u"やめる");

  TssOrgBitButton* plain = NewButton(110);
  plain->BeginLoading();
  plain->SetKind(bkxCancel);
  EXPECT_EQ(plain->Caption(), u"ｷｬﾝｾﾙ");
  EXPECT_TRUE(plain->Cancel());
}

TEST_F(ssBtnD3Test, TheStripWidthGivesTheNumberOfGlyphs) {
  struct Case {
    Integer Width;
    Integer Expected;
  };
  // The count is width / height when that divides evenly: 54 / 18 = 3 and 72 / 18 = 4. 90 / 18 = 5
  // is above the limit of 4 and gives 1. 50 does not divide by 18, so the 2 set beforehand stays.
  for (const Case& c : {Case{54, 3}, Case{90, 1}, Case{50, 2}, Case{72, 4}}) {
    TssOrgBitButton* button = NewButton();
    button->SetNumGlyphs(2);
    button->SetGlyph(Strip(c.Width).get());
    EXPECT_EQ(button->NumGlyphs(), c.Expected) << "width " << c.Width;
    button->Free();
  }
}

TEST_F(ssBtnD3Test, OutOfRangeMarginAndGlyphCountAreMended) {
  TssOrgBitButton* button = NewButton();
  button->SetMargin(3);
  // A negative margin is ignored and the 3 stays, whereas the glyph count of 6 below is brought
  // down to 4.
  button->SetMargin(-2);
  EXPECT_EQ(button->Margin(), 3);
  button->SetNumGlyphs(6);
  EXPECT_EQ(button->NumGlyphs(), 4);
}

TEST_F(ssBtnD3Test, ADoubleClickPressesTheButtonTwice) {
  TssOrgBitButton* button = NewButton();
  Integer clicks = 0;
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  Form->Show();
  TPoint at = WindowPoint(Form, {button->Left() + 10, button->Top() + 10});
  Cardinal time = 5000;
  for (TRawEventKind kind :
       {TRawEventKind::MouseDown, TRawEventKind::MouseUp, TRawEventKind::MouseDown, TRawEventKind::MouseUp}) {
    TRawEvent event;
    event.Kind = kind;
    event.Window = Form->Window();
    event.Button = mbLeftButton;
    event.Position = at;
    // The time is raised before it is stored, giving 5050, 5100, 5150 and 5200. The two presses
    // are 100 ms apart at one spot, close enough to count as a double click.
    event.Time = time += 50;
    Backend().InjectEvent(event);
  }
  Application()->ProcessMessages();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ssBtnD3Test, GlyphsOfOneCellSizeShareOneImageList) {
  TssOrgBitButton* ok = NewButton(10);
  ok->SetKind(bkxOK);
  TssOrgBitButton* no = NewButton(110);
  no->SetKind(bkxNo);
  TssOrgBitButton* big = NewButton(210);
  // 40 x 20 divides into two cells of 20 pixels, a size that does not fit the list of the 18-pixel
  // cells.
  std::unique_ptr<TBitmap> strip = Strip(40, 20);
  big->SetGlyph(strip.get());
  Form->Show();
  Form->PaintWindowNow();

  ASSERT_NE(ok->ButtonGlyph()->GlyphList(), nullptr);
  EXPECT_EQ(ok->ButtonGlyph()->GlyphList(), no->ButtonGlyph()->GlyphList());
  // The OK strip alone has two cells, yet two buttons fill just two slots, so slots are taken for
  // images in use and not for whole strips.
  EXPECT_EQ(ok->ButtonGlyph()->GlyphList()->Count(), 2);
  EXPECT_NE(big->ButtonGlyph()->GlyphList(), ok->ButtonGlyph()->GlyphList());
  // A changed glyph gives its slot back.
  ok->SetGlyph(strip.get());
  // The new strip has 20-pixel cells, so the OK button leaves the shared list and the image of the
  // No button remains.
  EXPECT_EQ(no->ButtonGlyph()->GlyphList()->Count(), 1);
}

TEST_F(ssBtnD3Test, APressedButtonShowsTheNormalImageMovedByOnePixel) {
  TssOrgBitButton* button = NewButton();
  button->SetKind(bkxOK);
  // Without text, the glyph is all that stands out from the face in the compared area.
  button->SetCaption(u"");
  Form->Show();
  // Inside the frames and the focus rectangle of both states.
  const TRect face = Bounds(button->Left() + 5, button->Top() + 5, button->Width() - 11, button->Height() - 11);
  // This has to be read before the press, since Pixels repaints the button in whatever state it is
  // in.
  std::vector<TColorRef> up = Pixels(face);
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
  TRect moved = face;
  OffsetRect(moved, 1, 1);
  // The area is shifted along with the image, so equal vectors mean a move by (1, 1) and no other
  // change.
  EXPECT_EQ(Pixels(moved), up);
  // Ends the press begun above, so the button is not left held down.
  button->Perform(WM_LBUTTONUP, 0, MakeLParam(10, 10));
}

TEST_F(ssBtnD3Test, ADisabledSingleGlyphIsEmbossed) {
  TButtonGlyph glyph;
  glyph.SetGlyph(Strip(18).get());
  std::unique_ptr<TBitmap> image = Drawn(glyph, bsDisabled);
  // The black square (6..11) in shadow, its copy one pixel down and right in highlight.
  EXPECT_EQ(image->Canvas()->Pixels(6, 6), static_cast<TColor>(ColorToRGB(clBtnShadow)));
  // (11, 11) lies in the square and also in its copy at 7..12, so the shadow has to win over the
  // highlight.
  EXPECT_EQ(image->Canvas()->Pixels(11, 11), static_cast<TColor>(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(image->Canvas()->Pixels(12, 12), static_cast<TColor>(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(image->Canvas()->Pixels(2, 2), static_cast<TColor>(ColorToRGB(clBtnFace)));
  // Column 12 belongs to the copy alone, whose rows begin at 7, so row 6 shows the bare face.
  EXPECT_EQ(image->Canvas()->Pixels(12, 6), static_cast<TColor>(ColorToRGB(clBtnFace)));
}

TEST_F(ssBtnD3Test, ADisabledKindGlyphIsItsSecondCellRecoloured) {
  // A scheme where white, grey and olive all change, so that every recolouring shows.
  SetSysColor(COLOR_BTNHIGHLIGHT, RGB(250, 240, 200));
  // Both colours have to be in place before Drawn runs, or the image would be made with the old
  // ones.
  SetSysColor(COLOR_BTNSHADOW, RGB(90, 60, 30));
  TButtonGlyph glyph;
  TBitmap strip;
  LoadBitmapResource(0, u"SSBBCANCEL", strip);
  glyph.SetGlyph(&strip);
  std::unique_ptr<TBitmap> image = Drawn(glyph, bsDisabled);
  Integer white = 0;
  Integer grey = 0;
  for (Integer y = 0; y < 18; ++y) {
    for (Integer x = 0; x < 18; ++x) {
      // The second cell begins at column 18, so drawn pixel (x, y) is held against strip pixel (18
      // + x, y). Colours other than white, grey and olive are not checked.
      const auto source = static_cast<TColorRef>(strip.Canvas()->Pixels(18 + x, y));
      const auto drawn = static_cast<TColorRef>(image->Canvas()->Pixels(x, y));
      if (source == 0xFFFFFF) {
        ++white;
        EXPECT_EQ(drawn, ColorToRGB(clBtnHighlight)) << x << "," << y;
      } else if (source == 0x808080) {
        ++grey;
        EXPECT_EQ(drawn, ColorToRGB(clBtnShadow)) << x << "," << y;
      } else if (source == Olive) {
        EXPECT_EQ(drawn, ColorToRGB(clBtnFace)) << x << "," << y;
      }
    }
  }
  // Without these counts the test would also pass on a strip where the loop met neither white nor
  // grey.
  EXPECT_GT(white, 0);
  EXPECT_GT(grey, 0);
  // Undoes both colour changes. The expectations above do not leave the test early, so this line
  // is reached even when one fails.
  ResetSysColors();
}

TEST_F(ssBtnD3Test, TheCloseKindClosesItsFormAndTheHelpKindShowsTheNearestHelp) {
  // The help button is given no context of its own, so the 42 has to be found on the form that
  // holds it.
  Form->SetHelpContext(42);
  Form->Show();
  TssOrgBitButton* help = NewButton(10);
  help->SetKind(bkxHelp);
  help->Click();
  EXPECT_EQ(Application()->HelpContextValue(), 42);

  TssOrgBitButton* close = NewButton(110);
  close->SetKind(bkxClose);
  close->Click();
  EXPECT_FALSE(Form->Visible());
}

TEST_F(ssBtnD3Test, TheButtonAnswersItsSizeToMeasureItemAndItsGlyphsPaletteToThePaletteQuery) {
  TssOrgBitButton* button = NewButton();
  button->SetBounds(10, 10, 120, 33);
  TMeasureItemStruct item;
  // The structure travels as a pointer in lParam, and the button writes its size into it.
  button->Perform(CN_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.itemWidth, 120u);
  EXPECT_EQ(item.itemHeight, 33u);

  EXPECT_EQ(button->GetPalette(), 0u) << "a strip without palette";
  // The value is just a marker that has to come back unchanged; no palette is created for it.
  button->Glyph()->SetPalette(0x5A);
  EXPECT_EQ(button->GetPalette(), 0x5Au);
}

}  // namespace

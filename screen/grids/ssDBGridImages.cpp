/*
 * Draws the grid's small row-indicator bitmaps from character patterns and gathers them into an
 * image list. LoadGridIndicators first has the pictures registered as named bitmap resources, then
 * loads the requested names in order. Paint runs from the callback held by each registration and
 * fills the bitmap it is handed.
 */
#include "screen/grids/ssDBGridImages.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Resources.h"

namespace {

constexpr Integer ImageWidth = 8;
constexpr Integer ImageHeight = 12;

using TPicture = const char* [ImageHeight];

// '#' is a black pixel.
constexpr TPicture Arrow = {"", "", "  #", "  ##", "  ###", "  ####", "  ###", "  ##", "  #", "", "", ""};
constexpr TPicture Edit = {"", " ## ##", "   #", "   #", "   #", "   #", "   #", "   #", "   #", " ## ##", "", ""};
constexpr TPicture Insert = {"", "", "   #", " # # #", "  ###", " #####", "  ###", " # # #", "   #", "", "", ""};
constexpr TPicture MultiDot = {"", "", "", "", "   ##", "  ####", "  ####", "   ##", "", "", "", ""};
constexpr TPicture MultiArrow = {"", "", "#", "##", "###  ##", "#### ###", "### ####", "##   ##", "#", "", "", ""};

void Paint(TBitmap& Bitmap, const TPicture& Picture) {
  Bitmap.SetSize(ImageWidth, ImageHeight);
  TCanvas* canvas = Bitmap.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect({0, 0, ImageWidth, ImageHeight});
  for (Integer y = 0; y < ImageHeight; ++y) {
    // Rows may be shorter than ImageWidth, since the scan ends at the terminator and the rest
    // stays white: " ## ##" blackens x = 1, 2, 4 and 5.
    for (Integer x = 0; Picture[y][x] != '\0'; ++x) {
      if (Picture[y][x] == '#') canvas->SetPixels(x, y, clBlack);
    }
  }
}

void RegisterPictures() {
  // The static initializer makes registration happen once, however often lists are loaded.
  static const bool registered = [] {
    const TPicture* pictures[] = {&Arrow, &Edit, &Insert, &MultiDot, &MultiArrow};
    const char16_t* names[][2] = {{u"DBGARROWEX", u"SSDBGARROW"},
                                  {u"DBEDITEX", u"SSDBEDIT"},
                                  {u"DBINSERTEX", u"SSDBINSERT"},
                                  {u"DBMULTIDOTEX", u"SSDBMULTIDOT"},
                                  {u"DBMULTIARROWEX", u"SSDBMULTIARROW"}};
    for (Integer i = 0; i < 5; ++i) {
      for (const char16_t* name : names[i]) {
        // The lambda copies the pointer, not the local array, and the pictures have static
        // storage, so it stays valid after this function returns.
        RegisterBitmapResource(name, ImageWidth, ImageHeight,
                               [picture = pictures[i]](TBitmap& bitmap) { Paint(bitmap, *picture); });
      }
    }
    return true;
  }();
  (void)registered;
}

}  // namespace

TComponentPtr<TCustomImageList> LoadGridIndicators(const std::vector<String>& Names) {
  RegisterPictures();
  TComponentPtr<TCustomImageList> list;
  for (const String& name : Names) {
    TBitmap bitmap;
    LoadBitmapResource(0, name, bitmap);
    // The first bitmap fixes the list's image size; with empty Names the result is a null pointer.
    if (!list) list = MakeComponent<TCustomImageList>(nullptr, bitmap.Width(), bitmap.Height());
    // White is the mask colour, so Paint's background becomes transparent.
    list->AddMasked(&bitmap, clWhite);
  }
  return list;
}

#pragma once
// The bitmap push button that every button of the library derives from (TssOrgBitButton): an
// owner-drawn push button with a glyph strip beside its caption, a layout of the two, and a
// kind that sets caption, glyph, modal result and the default/cancel roles in one step.
//
// The glyph images are drawn and shared by three companions: TButtonGlyph (one button's strip
// and its per-state images), TGlyphList (an image list whose slots are handed out and given
// back) and TGlyphCache (one glyph list per image size for the whole process). The kinds'
// glyphs are the program's bitmap resources "SSBBOK" to "SSBBALL", loaded once per kind and
// shared by every button of that kind.

#include <array>
#include <memory>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
// 1 to 4.
using TNumGlyphs = Integer;
enum TBitBtnKind { bkxCustom, bkxOK, bkxCancel, bkxHelp, bkxYes, bkxNo, bkxClose, bkxAbort, bkxRetry, bkxIgnore, bkxAll };

// The caption of a kind ("" for bkxCustom).
String BitBtnKindCaption(TBitBtnKind Kind);
// The modal result a kind gives.
TModalResult BitBtnKindModalResult(TBitBtnKind Kind);

// An image list whose slots are handed out and given back; a slot given back keeps its image
// in the list for the next one handed out.
class TGlyphList : public TImageList {
  CLASS_INFO(TGlyphList, TImageList)

 public:
  TGlyphList(Integer AWidth, Integer AHeight);
  ~TGlyphList() override;

  // Takes the lowest free slot (appending one when none is free), puts a copy of Image
  // masked by MaskColor there and returns the slot.
  Integer AddMasked(const TBitmap* Image, TColor MaskColor);
  // Gives a slot back; a slot that is not handed out is left alone.
  void Delete(Integer Index);
  // Slots handed out.
  Integer Count() const { return FCount; }

 private:
  Integer AllocateIndex();

  std::vector<bool> Used;
  Integer FCount = 0;
};

// One glyph list per image size, shared by every button glyph of the process.
class TGlyphCache : public TObject {
  CLASS_INFO(TGlyphCache, TObject)

 public:
  TGlyphCache();
  ~TGlyphCache() override;

  // The list of exactly that image size, made when there is none.
  TGlyphList* GetList(Integer AWidth, Integer AHeight);
  // Removes and frees a list that no slot of is handed out any more; otherwise nothing.
  void ReturnList(TGlyphList* List);
  bool Empty() const { return GlyphLists.empty(); }

 private:
  std::vector<TComponentPtr<TGlyphList>> GlyphLists;
};

// One button's glyph strip (cells side by side: up, disabled, down, exclusive) and the images
// made from it per state, kept in a shared glyph list until the strip changes.
class TButtonGlyph : public TObject {
  CLASS_INFO(TButtonGlyph, TObject)

 public:
  TButtonGlyph();
  // Gives back its slots and its list, and frees the process-wide cache when that is empty.
  ~TButtonGlyph() override;

  TBitmap* Glyph() const { return FOriginal.get(); }
  // A copy of Value (nullptr empties); a strip whose width is a whole multiple of its height
  // gives the number of glyphs (1 for a quotient of 5 or more).
  void SetGlyph(const TBitmap* Value);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  // The glyph list holding this glyph's images, nullptr before the first image is made.
  TGlyphList* GlyphList() const { return FGlyphList; }

  // The slot of a state's image in the glyph list, made the first time; -1 for an empty strip.
  Integer CreateButtonGlyph(TButtonState State);
  // Lays out, draws the glyph and the caption into Client moved by Offset, and returns the
  // caption's rectangle.
  TRect Draw(TCanvas& Canvas, const TRect& Client, TPoint Offset, const String& Caption, TButtonLayout Layout,
             Integer Margin, Integer Spacing, TButtonState State, bool Transparent);

  TNotifyEvent OnChange;

 private:
  void GlyphChanged(TObject* Sender);
  void Invalidate();
  void MakeDisabledFromOne(TBitmap& TmpImage, const TRect& IRect);
  void MakeDisabledFromCell(TBitmap& TmpImage, const TRect& IRect, const TRect& ORect);
  void DrawButtonGlyph(TCanvas& Canvas, TPoint GlyphPos, TButtonState State, bool Transparent);
  void DrawButtonText(TCanvas& Canvas, const String& Caption, TRect TextBounds, TButtonState State);
  void CalcButtonLayout(TCanvas& Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                        TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos, TRect& TextBounds);

  std::unique_ptr<TBitmap> FOriginal;
  TGlyphList* FGlyphList = nullptr;
  std::array<Integer, 4> FIndexs{-1, -1, -1, -1};
  TColor FTransparentColor = clOlive;
  TNumGlyphs FNumGlyphs = 1;
};

// The owner-drawn bitmap push button.
class TssOrgBitButton : public TButton {
  CLASS_INFO(TssOrgBitButton, TButton)

 public:
  explicit TssOrgBitButton(TComponent* AOwner);
  ~TssOrgBitButton() override;

  // bkxHelp shows the help of the first control up the parents with a help context;
  // bkxClose closes the form that holds the button; without either, and for every other
  // kind, the push button's click.
  void Click() override;
  // CN_MEASUREITEM answers the button's width and height.
  void WndProc(TMessage& Message) override;
  // The glyph strip's palette.
  HPALETTE GetPalette() const override;

  // The kind turns custom when read after Default, Cancel, ModalResult or the glyph no longer
  // match it.
  TBitBtnKind Kind() const;
  void SetKind(TBitBtnKind Value);
  TBitmap* Glyph() const { return FGlyph->Glyph(); }
  void SetGlyph(const TBitmap* Value);
  TNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
  // Values above 4 become 4.
  void SetNumGlyphs(TNumGlyphs Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // Pixels between the edge and the glyph, -1 = centred; values below -1 are ignored.
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  // Pixels between glyph and caption, -1 = computed.
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TButtonStyle Style() const { return FStyle; }
  void SetStyle(TButtonStyle Value);
  TButtonGlyph* ButtonGlyph() const { return FGlyph.get(); }

  // What the form writer stores: Cancel, Default, Glyph, ModalResult and NumGlyphs only for a
  // custom button, the caption only when it differs from the kind's.
  bool IsCustom() const { return Kind() == bkxCustom; }
  bool IsCustomCaption() const;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // The image of the current state is made with the handle.
  void CreateWnd() override;
  // The platform's default-button notification.
  void SetButtonStyle(bool ADefault) override;
  // The owner-draw style comes with the handle, so the handle is made before the first paint.
  void PaintWindow(TCanvas& Canvas) override;

 private:
  void DrawItem(const TDrawItemStruct& DrawItemStruct);

  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TButtonGlyph> FGlyph;
  TButtonStyle FStyle = bsAutoDetect;
  mutable TBitBtnKind FKind = bkxCustom;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FSpacing = 4;
  Integer FMargin = -1;
  bool IsFocused = false;
  bool FModifiedGlyph = false;
};

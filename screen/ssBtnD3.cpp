/*
 * Paints and runs an owner-drawn push button that shows a glyph beside its caption. CN_DRAWITEM
 * leads to DrawItem, which draws the frame and passes the inner rectangle to TButtonGlyph::Draw
 * for layout, glyph and caption. The image for a state is made when first needed and kept in a
 * slot of a TGlyphList, which the process-wide cache shares among glyphs of the same size. A
 * changed strip gives its slots back and repaints the button through OnChange. SetKind copies a
 * row of the Kinds table into the button, and Kind later compares the button with that row.
 */
#include "screen/ssBtnD3.h"

#include <algorithm>

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/TypInfo.h"

namespace {

// One row holds what SetKind writes into a button and what Kind compares afterwards. A null
// Resource means the kind has no glyph of its own.
struct TKindInfo {
  const char16_t* Caption;
  TModalResult ModalResult;
  bool Default;
  bool Cancel;
  const char16_t* Resource;
};

// Indexed by TBitBtnKind, as are KindGlyphs and KindNames, so a new kind needs its place in all of
// them.
const TKindInfo Kinds[] = {
    {u"", mrNone, false, false, nullptr},
    {u"OK", mrOk, true, false, u"SSBBOK"},
    {u"ｷｬﾝｾﾙ", mrCancel, false, true, u"SSBBCANCEL"},
    {u"ﾍﾙﾌﾟ(&H)", mrNone, false, false, u"SSBBHELP"},
    {u"はい(&Y)", mrYes, true, false, u"SSBBYES"},
    {u"いいえ(&N)", mrNo, false, true, u"SSBBNO"},
    {u"閉じる(&C)", mrNone, false, false, u"SSBBCLOSE"},
    {u"中止(&A)", mrAbort, false, false, u"SSBBABORT"},
    {u"再試行(&R)", mrRetry, false, false, u"SSBBRETRY"},
    {u"無視(&I)", mrIgnore, false, false, u"SSBBIGNORE"},
    {u"すべて", mrAll, false, false, u"SSBBALL"},
};

// The kinds' shared glyph strips, loaded at first use.
std::array<std::unique_ptr<TBitmap>, 11> KindGlyphs;

// The process-wide glyph cache, from the first button glyph to the last.
std::unique_ptr<TGlyphCache> GlyphCache;

// Made on demand, because the destructor of a TButtonGlyph drops the cache once no list is left in
// it.
TGlyphCache& RequireGlyphCache() {
  if (!GlyphCache) GlyphCache = std::make_unique<TGlyphCache>();
  return *GlyphCache;
}

// Must not be called for bkxCustom, whose row has no resource name. The entry is filled only after
// the load, so a load that throws leaves it empty and the next call tries again. The table keeps
// ownership of the bitmap.
const TBitmap* GetKindGlyph(TBitBtnKind Kind) {
  std::unique_ptr<TBitmap>& entry = KindGlyphs[Kind];
  if (!entry) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromResourceName(0, Kinds[Kind].Resource);
    entry = std::move(bitmap);
  }
  return entry.get();
}

// The raster operation that paints the brush where the (monochrome) source is white and
// leaves the destination elsewhere.
void PaintThroughMono(TBitmap& Dest, TBitmap& Mono, Integer X, Integer Y, Integer Width, Integer Height,
                      TColor BrushColor) {
  HDC source = Mono.Canvas()->Handle();
  // Set before the handle is taken, as the blit paints with the brush selected into that handle.
  Dest.Canvas()->Brush()->SetColor(BrushColor);
  HDC dest = Dest.Canvas()->Handle();
  // GDI turns the 0 bits of a monochrome source into the destination's text colour and the 1 bits
  // into its background colour. Black and white therefore make the source a full mask for the
  // raster operation.
  SetTextColor(dest, ColorToRGB(clBlack));
  SetBkColor(dest, ColorToRGB(clWhite));
  BitBlt(dest, X, Y, Width, Height, source, 0, 0, DSPDxax);
}

const std::vector<String> KindNames = {u"bkxCustom", u"bkxOK",    u"bkxCancel", u"bkxHelp",
                                       u"bkxYes",    u"bkxNo",    u"bkxClose",  u"bkxAbort",
                                       u"bkxRetry",  u"bkxIgnore", u"bkxAll"};

const TPublishedProperties<TssOrgBitButton> registered(
    {ObjectProperty<TssOrgBitButton, TBitmap>(u"Glyph", u"TBitmap", &TssOrgBitButton::Glyph,
                                              &TssOrgBitButton::SetGlyph),
     EnumProperty<TssOrgBitButton>(u"Kind", u"TBitBtnKind", KindNames, &TssOrgBitButton::Kind,
                                   &TssOrgBitButton::SetKind),
     EnumProperty<TssOrgBitButton>(u"Layout", u"TButtonLayout",
                                   {u"blGlyphLeft", u"blGlyphRight", u"blGlyphTop", u"blGlyphBottom"},
                                   &TssOrgBitButton::Layout, &TssOrgBitButton::SetLayout),
     IntegerProperty<TssOrgBitButton>(u"Margin", &TssOrgBitButton::Margin, &TssOrgBitButton::SetMargin),
     IntegerProperty<TssOrgBitButton>(u"NumGlyphs", &TssOrgBitButton::NumGlyphs, &TssOrgBitButton::SetNumGlyphs),
     EnumProperty<TssOrgBitButton>(u"Style", u"TButtonStyle", {u"bsAutoDetect", u"bsWin31", u"bsNew"},
                                   &TssOrgBitButton::Style, &TssOrgBitButton::SetStyle),
     IntegerProperty<TssOrgBitButton>(u"Spacing", &TssOrgBitButton::Spacing, &TssOrgBitButton::SetSpacing)});

}  // namespace

String BitBtnKindCaption(TBitBtnKind Kind) { return Kinds[Kind].Caption; }

TModalResult BitBtnKindModalResult(TBitBtnKind Kind) { return Kinds[Kind].ModalResult; }

// ---- TGlyphList

TGlyphList::TGlyphList(Integer AWidth, Integer AHeight) : TImageList(nullptr, AWidth, AHeight) {}

TGlyphList::~TGlyphList() = default;

// Used runs parallel to the list's images and is true while a slot is handed out. With {true,
// false, true} the result is 1; with three taken slots an empty image is appended at index 3 and
// Used grows to 4 entries.
Integer TGlyphList::AllocateIndex() {
  auto open = std::find(Used.begin(), Used.end(), false);
  auto result = static_cast<Integer>(open - Used.begin());
  if (open == Used.end()) {
    result = TImageList::Add(nullptr, nullptr);
    Used.resize(static_cast<std::size_t>(result) + 1);
  }
  Used[static_cast<std::size_t>(result)] = true;
  return result;
}

Integer TGlyphList::AddMasked(const TBitmap* Image, TColor MaskColor) {
  Integer result = AllocateIndex();
  // The slot already exists and may still hold the image of an earlier owner, so its image is
  // replaced, not added.
  ReplaceMasked(result, Image, MaskColor);
  ++FCount;
  return result;
}

void TGlyphList::Delete(Integer Index) {
  // A slot given back twice must not lower FCount twice: ReturnList would then see 0 and free a
  // list whose other slots are still in use.
  if (Index < 0 || Index >= static_cast<Integer>(Used.size()) || !Used[static_cast<std::size_t>(Index)]) return;
  --FCount;
  Used[static_cast<std::size_t>(Index)] = false;
}

// ---- TGlyphCache

TGlyphCache::TGlyphCache() = default;

TGlyphCache::~TGlyphCache() = default;

TGlyphList* TGlyphCache::GetList(Integer AWidth, Integer AHeight) {
  for (auto list = GlyphLists.rbegin(); list != GlyphLists.rend(); ++list) {
    if ((*list)->Width() == AWidth && (*list)->Height() == AHeight) return list->get();
  }
  // The vector holds pointers to the lists, so a TGlyphList* handed out stays valid when the
  // vector grows.
  GlyphLists.push_back(MakeComponent<TGlyphList>(AWidth, AHeight));
  return GlyphLists.back().get();
}

void TGlyphCache::ReturnList(TGlyphList* List) {
  // Several glyphs may use the same list, so it goes only when the last slot is back. The caller's
  // pointer may dangle afterwards and has to be dropped, as TButtonGlyph::Invalidate does.
  if (List == nullptr || List->Count() != 0) return;
  std::erase_if(GlyphLists, [List](const TComponentPtr<TGlyphList>& held) { return held.get() == List; });
}

// ---- TButtonGlyph

TButtonGlyph::TButtonGlyph() : FOriginal(std::make_unique<TBitmap>()) {
  // Also catches changes made directly to the bitmap that Glyph() returns, which would otherwise
  // leave outdated images in the list.
  FOriginal->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
  RequireGlyphCache();
}

TButtonGlyph::~TButtonGlyph() {
  // The handler goes first, so that nothing during destruction calls back into this object. The
  // slots must be back before the cache is asked whether it is empty.
  FOriginal->OnChange = nullptr;
  Invalidate();
  if (GlyphCache && GlyphCache->Empty()) GlyphCache.reset();
}

// Forgets the images of all states. The slots go back before the list, because ReturnList keeps a
// list with slots still handed out. With FGlyphList null, the next CreateButtonGlyph picks a list
// for the size the cells have then.
void TButtonGlyph::Invalidate() {
  for (Integer& index : FIndexs) {
    if (index != -1 && FGlyphList != nullptr) FGlyphList->Delete(index);
    index = -1;
  }
  if (GlyphCache) GlyphCache->ReturnList(FGlyphList);
  FGlyphList = nullptr;
}

void TButtonGlyph::GlyphChanged(TObject* Sender) {
  if (Sender != FOriginal.get()) return;
  FTransparentColor = FOriginal->TransparentColor();
  // The old images go before OnChange is called, so a repaint started there makes new ones from
  // the changed strip.
  Invalidate();
  if (OnChange) OnChange(this);
}

void TButtonGlyph::SetGlyph(const TBitmap* Value) {
  Invalidate();
  FOriginal->Assign(Value);
  // The height test also protects the modulo below from a division by zero.
  if (Value == nullptr || Value->Height() <= 0) return;
  FTransparentColor = Value->TransparentColor();
  if (Value->Width() % Value->Height() != 0) return;
  // A 32 x 16 strip gives 2 glyphs. An 80 x 16 strip gives 5, which is taken as a single wide
  // glyph. A 40 x 16 strip has a remainder and left the function above with the count unchanged.
  Integer glyphs = Value->Width() / Value->Height();
  SetNumGlyphs(glyphs >= 5 ? 1 : glyphs);
}

void TButtonGlyph::SetNumGlyphs(TNumGlyphs Value) {
  // Values of zero or less are refused because the strip's width is divided by this number in
  // CreateButtonGlyph and CalcButtonLayout.
  if (Value == FNumGlyphs || Value <= 0) return;
  Invalidate();
  FNumGlyphs = Value;
  GlyphChanged(FOriginal.get());
}

Integer TButtonGlyph::CreateButtonGlyph(TButtonState State) {
  // Without a third cell there is no picture for the pressed state, so it shares the slot of bsUp
  // instead of storing the same image twice.
  if (State == bsDown && FNumGlyphs < 3) State = bsUp;
  if (FIndexs[State] != -1) return FIndexs[State];
  if (FOriginal->Width() == 0 && FOriginal->Height() == 0) return -1;
  const Integer IWidth = FOriginal->Width() / FNumGlyphs;
  const Integer IHeight = FOriginal->Height();
  // All cells of a strip have the same size, so one list serves every state and is looked up only
  // for the first image.
  if (FGlyphList == nullptr) FGlyphList = RequireGlyphCache().GetList(IWidth, IHeight);
  TBitmap TmpImage;
  TmpImage.Canvas()->Brush()->SetColor(clBtnFace);
  TmpImage.SetSize(IWidth, IHeight);
  TmpImage.SetPalette(FOriginal->Palette());
  const TRect IRect = Rect(0, 0, IWidth, IHeight);
  // The states are numbered in the order of the cells. In a 64 x 16 strip of 4 glyphs, bsDown is 2
  // and its cell runs from 32 to 48; in a strip of 2 glyphs, bsExclusive is 3 and falls back to
  // cell 0.
  const Integer cell = State < FNumGlyphs ? static_cast<Integer>(State) : 0;
  const TRect ORect = Rect(cell * IWidth, 0, (cell + 1) * IWidth, IHeight);
  if (State != bsDisabled) {
    TmpImage.Canvas()->CopyRect(IRect, FOriginal->Canvas(), ORect);
    // A fixed transparent colour is the one remembered from the whole strip; otherwise it is taken
    // from the cell just cut out.
    const TColor mask = FOriginal->TransparentMode() == tmFixed ? FTransparentColor : TmpImage.TransparentColor();
    FIndexs[State] = FGlyphList->AddMasked(&TmpImage, mask);
  } else {
    // A strip with several glyphs brings its own disabled cell, which only needs recolouring; from
    // a single glyph the disabled look has to be computed.
    if (FNumGlyphs > 1) MakeDisabledFromCell(TmpImage, IRect, ORect);
    else MakeDisabledFromOne(TmpImage, IRect);
    FIndexs[State] = FGlyphList->AddMasked(&TmpImage, TmpImage.TransparentColor());
  }
  // Lets the strip release its GDI handles, since painting uses the images in the list from here
  // on.
  FOriginal->Dormant();
  return FIndexs[State];
}

// An embossed copy of a single glyph: its dark outline in highlight, shifted, under the same
// in shadow.
void TButtonGlyph::MakeDisabledFromOne(TBitmap& TmpImage, const TRect& IRect) {
  TBitmap MonoBmp;
  MonoBmp.Assign(FOriginal.get());
  MonoBmp.SetHandleType(bmDDB);
  MonoBmp.Canvas()->Brush()->SetColor(clBlack);
  MonoBmp.SetWidth(IRect.Width());
  if (MonoBmp.Monochrome()) {
    MonoBmp.Canvas()->Font()->SetColor(clWhite);
    MonoBmp.SetMonochrome(false);
    MonoBmp.Canvas()->Brush()->SetColor(clWhite);
  }
  MonoBmp.SetMonochrome(true);
  TmpImage.Canvas()->Brush()->SetColor(clBtnFace);
  TmpImage.Canvas()->FillRect(IRect);
  // The highlight is painted first, one pixel right and down. The shadow at the origin then covers
  // most of it and leaves a light edge at the lower right, which makes the glyph look engraved.
  PaintThroughMono(TmpImage, MonoBmp, 1, 1, IRect.Width(), IRect.Height(), clBtnHighlight);
  PaintThroughMono(TmpImage, MonoBmp, 0, 0, IRect.Width(), IRect.Height(), clBtnShadow);
}

// The strip's own disabled cell with white, grey and the transparent colour recoloured to the
// button's highlight, shadow and face.
void TButtonGlyph::MakeDisabledFromCell(TBitmap& TmpImage, const TRect& IRect, const TRect& ORect) {
  TBitmap DDB;
  DDB.Assign(FOriginal.get());
  DDB.SetHandleType(bmDDB);
  TmpImage.Canvas()->CopyRect(IRect, DDB.Canvas(), ORect);
  TBitmap MonoBmp;
  MonoBmp.SetMonochrome(true);
  MonoBmp.SetSize(IRect.Width(), IRect.Height());
  const std::pair<TColor, TColor> recolour[] = {
      {clWhite, clBtnHighlight}, {clGray, clBtnShadow}, {static_cast<TColor>(ColorToRGB(FTransparentColor)), clBtnFace}};
  // Each pass builds a mask for one colour: copying to a monochrome bitmap turns pixels of the
  // source's background colour, set through the brush, white and the others black. A grey pixel is
  // black in the first pass and stays untouched, then white in the second and becomes clBtnShadow.
  // Pixels of other colours keep what was copied above.
  for (const auto& [from, to] : recolour) {
    DDB.Canvas()->Brush()->SetColor(from);
    MonoBmp.Canvas()->CopyRect(IRect, DDB.Canvas(), ORect);
    PaintThroughMono(TmpImage, MonoBmp, 0, 0, IRect.Width(), IRect.Height(), to);
  }
}

void TButtonGlyph::DrawButtonGlyph(TCanvas& Canvas, TPoint GlyphPos, TButtonState State, bool Transparent) {
  if (FOriginal->Width() == 0 || FOriginal->Height() == 0) return;
  Integer index = CreateButtonGlyph(State);
  if (FGlyphList == nullptr) return;
  // With clNone the masked parts leave the canvas as it is; otherwise they are filled with the
  // button's face colour.
  const TColor background = Transparent || State == bsExclusive ? clNone : clBtnFace;
  FGlyphList->DrawEx(Canvas, index, GlyphPos.X, GlyphPos.Y, background);
}

void TButtonGlyph::DrawButtonText(TCanvas& Canvas, const String& Caption, TRect TextBounds, TButtonState State) {
  constexpr Cardinal flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // A solid brush would fill the background behind the letters.
  Canvas.Brush()->SetStyle(bsClear);
  if (State != bsDisabled) {
    DrawText(Canvas.Handle(), Caption, -1, TextBounds, flags);
    return;
  }
  // A disabled caption is drawn twice for an engraved look, highlight first and shadow over it.
  // TextBounds is a copy, so the rectangle that Draw returns does not move with it.
  OffsetRect(TextBounds, 1, 1);
  Canvas.Font()->SetColor(clBtnHighlight);
  DrawText(Canvas.Handle(), Caption, -1, TextBounds, flags);
  OffsetRect(TextBounds, -1, -1);
  Canvas.Font()->SetColor(clBtnShadow);
  DrawText(Canvas.Handle(), Caption, -1, TextBounds, flags);
}

// Works relative to the client area's own origin and adds Client and Offset only at the end.
// Across the layout's axis glyph and caption are each centred; along it Margin places the glyph
// and Spacing sets the gap to the caption.
void TButtonGlyph::CalcButtonLayout(TCanvas& Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                                    TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos,
                                    TRect& TextBounds) {
  const TPoint ClientSize{Client.Right - Client.Left, Client.Bottom - Client.Top};
  const TPoint GlyphSize{FOriginal->Width() / FNumGlyphs, FOriginal->Height()};
  TPoint TextSize;
  TextBounds = Rect(0, 0, 0, 0);
  if (!Caption.empty()) {
    TextBounds = Rect(0, 0, ClientSize.X, 0);
    // DT_CALCRECT draws nothing; it shrinks TextBounds to the size of the text, which is needed
    // before anything can be placed.
    DrawText(Canvas.Handle(), Caption, -1, TextBounds, DT_CALCRECT | DT_SINGLELINE);
    TextSize = {TextBounds.Right - TextBounds.Left, TextBounds.Bottom - TextBounds.Top};
  }
  TPoint TextPos;
  const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  if (horizontal) {
    GlyphPos.Y = (ClientSize.Y - GlyphSize.Y + 1) / 2;
    TextPos.Y = (ClientSize.Y - TextSize.Y + 1) / 2;
  } else {
    GlyphPos.X = (ClientSize.X - GlyphSize.X + 1) / 2;
    TextPos.X = (ClientSize.X - TextSize.X + 1) / 2;
  }
  // With only a glyph or only a caption there is no gap to keep. This also replaces a Spacing of
  // -1, so the single part is centred: a glyph of 16 in a width of 100 starts at 42.
  if (TextSize.X == 0 || GlyphSize.X == 0) Spacing = 0;

  // Extents along the layout's axis.
  auto along = [horizontal](TPoint p) { return horizontal ? p.X : p.Y; };
  const Integer client = along(ClientSize);
  const Integer glyph = along(GlyphSize);
  const Integer text = along(TextSize);
  // Take a client width of 100, a glyph of 16 and a text of 40. With both at -1 the free 44 is
  // split in three, so margin and gap are 14. With Margin -1 and Spacing 4 the block of 60 is
  // centred and starts at 20. With Margin 10 and Spacing -1 the gap is 17, half of the 34 left
  // beside the glyph and text.
  if (Margin == -1) {
    if (Spacing == -1) {
      Margin = (client - (glyph + text)) / 3;
      Spacing = Margin;
    } else {
      Margin = (client - (glyph + Spacing + text) + 1) / 2;
    }
  } else if (Spacing == -1) {
    Spacing = ((client - (Margin + glyph)) - text) / 2;
  }

  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      TextPos.X = GlyphPos.X + GlyphSize.X + Spacing;
      break;
    case blGlyphRight:
      // Here Margin counts from the far edge: client 100, margin 20 and glyph 16 put the glyph at
      // 64, and a text of 40 with a gap of 4 starts at 20.
      GlyphPos.X = ClientSize.X - Margin - GlyphSize.X;
      TextPos.X = GlyphPos.X - Spacing - TextSize.X;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      TextPos.Y = GlyphPos.Y + GlyphSize.Y + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = ClientSize.Y - Margin - GlyphSize.Y;
      TextPos.Y = GlyphPos.Y - Spacing - TextSize.Y;
      break;
  }
  GlyphPos.X += Client.Left + Offset.X;
  GlyphPos.Y += Client.Top + Offset.Y;
  // TextBounds still starts at 0, 0 with the measured size, so a shift is enough to put it in
  // place.
  OffsetRect(TextBounds, TextPos.X + Client.Left + Offset.X, TextPos.Y + Client.Top + Offset.Y);
}

TRect TButtonGlyph::Draw(TCanvas& Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                         TButtonLayout Layout, Integer Margin, Integer Spacing, TButtonState State, bool Transparent) {
  TPoint GlyphPos;
  TRect TextBounds;
  CalcButtonLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, GlyphPos, TextBounds);
  DrawButtonGlyph(Canvas, GlyphPos, State, Transparent);
  DrawButtonText(Canvas, Caption, TextBounds, State);
  return TextBounds;
}

// ---- TssOrgBitButton

TssOrgBitButton::TssOrgBitButton(TComponent* AOwner)
    : TButton(AOwner), FCanvas(std::make_unique<TCanvas>()), FGlyph(std::make_unique<TButtonGlyph>()) {
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TssOrgBitButton::~TssOrgBitButton() = default;

void TssOrgBitButton::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // The low four bits hold the button's type as a number, not as separate flags, so the old type
  // must be cleared before BS_OWNERDRAW is put in.
  Params.Style = (Params.Style & ~Cardinal{0xF}) | BS_OWNERDRAW;
}

void TssOrgBitButton::CreateWnd() {
  TButton::CreateWnd();
  FGlyph->CreateButtonGlyph(Enabled() ? bsUp : bsDisabled);
}

void TssOrgBitButton::PaintWindow(TCanvas& Canvas) {
  HandleNeeded();
  TButton::PaintWindow(Canvas);
}

void TssOrgBitButton::SetButtonStyle(bool ADefault) {
  if (ADefault == IsFocused) return;
  // IsFocused holds the default-button role passed in here; the keyboard focus comes with each
  // draw request and is held in DrawItem's IsDefault.
  IsFocused = ADefault;
  Refresh();
}

void TssOrgBitButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM: DrawItem(*reinterpret_cast<const TDrawItemStruct*>(Message.LParam)); return;
    case CN_MEASUREITEM: {
      auto* item = reinterpret_cast<TMeasureItemStruct*>(Message.LParam);
      item->itemWidth = static_cast<Cardinal>(Width());
      item->itemHeight = static_cast<Cardinal>(Height());
      return;
    }
    case WM_LBUTTONDBLCLK:
      // A double click presses the button a second time.
      Message.Msg = WM_LBUTTONDOWN;
      break;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
      // The base class handles the change first, so the repaint shows the new font or enabled
      // state.
      TButton::WndProc(Message);
      Invalidate();
      return;
    default: break;
  }
  TButton::WndProc(Message);
}

HPALETTE TssOrgBitButton::GetPalette() const { return Glyph()->Palette(); }

void TssOrgBitButton::DrawItem(const TDrawItemStruct& DrawItemStruct) {
  // The device context belongs to the draw request, so the canvas must let go of it on every way
  // out, exceptions included.
  const auto detach = ScopeExit([this] { FCanvas->SetHandle(nullptr); });
  FCanvas->SetHandle(DrawItemStruct.hDC);
  TRect R = ClientRect();
  const bool IsDown = (DrawItemStruct.itemState & ODS_SELECTED) != 0;
  const bool IsDefault = (DrawItemStruct.itemState & ODS_FOCUS) != 0;
  // Disabled is tested first and wins over pressed.
  const TButtonState State = !Enabled() ? bsDisabled : IsDown ? bsDown : bsUp;
  // DFCS_ADJUSTRECT makes DrawFrameControl shrink R to the inside of the frame, where glyph and
  // caption are then laid out.
  Cardinal Flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  if (IsDown) Flags |= DFCS_PUSHED;
  if ((DrawItemStruct.itemState & ODS_DISABLED) != 0) Flags |= DFCS_INACTIVE;

  if (IsFocused || IsDefault) {
    FCanvas->Pen()->SetColor(clWindowFrame);
    FCanvas->Pen()->SetWidth(1);
    FCanvas->Brush()->SetStyle(bsClear);
    FCanvas->Rectangle(R);
    InflateRect(R, -1, -1);
  }
  if (IsDown) {
    FCanvas->Pen()->SetColor(clBtnShadow);
    FCanvas->Pen()->SetWidth(1);
    FCanvas->Brush()->SetColor(clBtnFace);
    FCanvas->Rectangle(R);
    InflateRect(R, -1, -1);
  } else {
    DrawFrameControl(FCanvas->Handle(), R, DFC_BUTTON, Flags);
  }
  if (IsFocused) {
    // The button with the default role lays out its content in the client area less one pixel,
    // whatever the frame drawing left in R.
    R = ClientRect();
    InflateRect(R, -1, -1);
  }

  FCanvas->SetFont(Font());
  // Moving the rectangle moves glyph and caption together, which makes the button look pushed in.
  if (IsDown) OffsetRect(R, 1, 1);
  FGlyph->Draw(*FCanvas, R, Point(0, 0), Caption(), FLayout, FMargin, FSpacing, State, false);

  if (IsFocused && IsDefault) {
    R = ClientRect();
    // The inset of 4 pixels keeps the focus rectangle clear of the frame.
    InflateRect(R, -4, -4);
    FCanvas->Pen()->SetColor(clWindowFrame);
    FCanvas->Brush()->SetColor(clBtnFace);
    FCanvas->DrawFocusRect(R);
  }
}

void TssOrgBitButton::Click() {
  if (FKind == bkxClose) {
    // Closing the form ends the click here, so the base class's click does not run; without a
    // parent form it does.
    if (TCustomForm* form = GetParentForm(this)) return form->Close();
  } else if (FKind == bkxHelp) {
    // The search starts at the button itself, so its own help context goes before that of its
    // parents.
    const TControl* control = this;
    while (control != nullptr && control->HelpContext() == 0) control = control->Parent();
    if (control != nullptr) {
      Application()->HelpContext(control->HelpContext());
      return;
    }
  }
  TButton::Click();
}

TBitBtnKind TssOrgBitButton::Kind() const {
  if (FKind == bkxCustom) return FKind;
  const TKindInfo& kind = Kinds[FKind];
  // The caption is not compared, so a button with another text keeps its kind. FKind is mutable
  // because this getter stores the change, and the change lasts: an OK button whose ModalResult
  // was mrYes during a read stays bkxCustom after mrOk is set again.
  if (Default() != kind.Default || Cancel() != kind.Cancel || ModalResult() != kind.ModalResult || FModifiedGlyph) {
    FKind = bkxCustom;
  }
  return FKind;
}

void TssOrgBitButton::SetKind(TBitBtnKind Value) {
  if (Value == FKind) return;
  if (Value != bkxCustom) {
    SetDefault(Kinds[Value].Default);
    SetCancel(Kinds[Value].Cancel);
    // A caption read from the form stream stays.
    if (!ComponentState().Contains(csLoading) || Caption().empty()) SetCaption(Kinds[Value].Caption);
    SetModalResult(Kinds[Value].ModalResult);
    // Goes to the TButtonGlyph directly, as the button's own SetGlyph would mark the glyph as
    // modified and Kind would then report bkxCustom. The count of 2 below is set whatever number
    // the strip's shape gave.
    FGlyph->SetGlyph(GetKindGlyph(Value));
    FGlyph->SetNumGlyphs(2);
    FModifiedGlyph = false;
  }
  // For bkxCustom only the kind changes; caption, glyph, modal result and roles stay as the former
  // kind set them.
  FKind = Value;
  Invalidate();
}

// The caption of bkxCustom is empty, so for a custom button any text counts as its own.
bool TssOrgBitButton::IsCustomCaption() const { return Caption() != String(Kinds[Kind()].Caption); }

void TssOrgBitButton::SetGlyph(const TBitmap* Value) {
  FGlyph->SetGlyph(Value);
  // From here on Kind reports bkxCustom, until SetKind loads a kind's glyph again.
  FModifiedGlyph = true;
  Invalidate();
}

void TssOrgBitButton::SetNumGlyphs(TNumGlyphs Value) {
  // Only the upper limit is applied here; TButtonGlyph::SetNumGlyphs ignores values below 1.
  Value = std::min(Value, 4);
  if (Value == FGlyph->NumGlyphs()) return;
  FGlyph->SetNumGlyphs(Value);
  Invalidate();
}

void TssOrgBitButton::SetLayout(TButtonLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  // No layout is stored, so a repaint is all that a new layout, margin or spacing needs: the
  // positions are computed anew in each draw.
  Invalidate();
}

void TssOrgBitButton::SetMargin(Integer Value) {
  if (Value == FMargin || Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TssOrgBitButton::SetSpacing(Integer Value) {
  if (Value == FSpacing) return;
  FSpacing = Value;
  Invalidate();
}

void TssOrgBitButton::SetStyle(TButtonStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Invalidate();
}

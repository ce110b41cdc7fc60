/*
 * Zooms a form and the frames on it between the 800-wide design and other screen widths, and keeps
 * the reached width and a place in an ini file. An engine records the design sizes when it is
 * built; ChangeSize then lifts constraints, anchors and the resize handler, lets ZoomTo scale, and
 * puts them back. A change between two other widths goes through the design width, where recorded
 * values replace computed ones, so rounding errors do not add up. The shared methods walk the
 * owner's components and pass each frame on to its own engine. The size memory is a single
 * process-wide object that ZoomTo updates and PlaceMainForm reads.
 */
#include "screen/ssFmResize.h"

#include <algorithm>
#include <optional>

#include "foundation/ssOSVer.h"
#include "foundation/ssUtils.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "platform/win/Profile.h"
#include "screen/ssZoomFontEditor.h"

namespace {

// The recorded originals hold at this width only; at every other width sizes are computed in
// proportion.
constexpr Integer DesignWidth = 800;
constexpr Integer FullDesignHeight = 600;
constexpr Integer FarPlace = 1 << 24;
constexpr Integer SmallScreenArea = 0x140000;  // 1280 x 1024
constexpr char16_t SizeMemSection[] = u"FORMBASE";

bool IsStandardWidth(Integer width) { return width == 640 || width == 800 || width == 1024 || width == 1280; }

// Integer division rounding up and down, for values of either sign.
Integer CeilDiv(Int64 value, Int64 divisor) {
  // C++ division cuts towards zero, so only a positive inexact quotient must be raised: 7 / 2
  // gives 3 and becomes 4, while -7 / 2 gives -3, which is already the upper value.
  Int64 q = value / divisor;
  if (value % divisor != 0 && (value < 0) == (divisor < 0)) ++q;
  return static_cast<Integer>(q);
}

Integer FloorDiv(Int64 value, Int64 divisor) {
  // Here the negative inexact quotient is the one to correct: -7 / 2 gives -3 and becomes -4,
  // while 7 / 2 stays 3.
  Int64 q = value / divisor;
  if (value % divisor != 0 && (value < 0) != (divisor < 0)) --q;
  return static_cast<Integer>(q);
}

bool AboveWinXP() { return TssOSVer().isAboveWinXP(); }

bool Publishes(const TObject* component, const String& name) { return IsPublishedProp(component, name); }

bool PublishedBool(const TObject* component, const String& name) {
  // A missing property reads as False here, the same as one that is set to False.
  const TPropInfo* info = GetPropInfo(component, name);
  return info != nullptr && info->GetOrd && info->GetOrd(component) != 0;
}

TFont* PublishedFont(const TObject* component) {
  // Gives nullptr for a component without a Font property or with one that is not a TFont; callers
  // use that as the test for having a font.
  const TPropInfo* info = GetPropInfo(component, u"Font");
  if (info == nullptr || info->Kind != tkClass || !info->GetObj) return nullptr;
  return dynamic_cast<TFont*>(info->GetObj(component));
}

// The font handed to its own property again, so that the component takes the change.
void ReassignFont(TComponent* component, TFont* font) {
  const TPropInfo* info = GetPropInfo(component, u"Font");
  if (info != nullptr && info->SetObj) info->SetObj(component, font);
}

// A component that publishes "ParentFont" False and "Font", and is no zoom-font component.
bool HasOwnZoomedFont(const TssCustomResize& engine, const TComponent* component) {
  // Publishes must be asked first: PublishedBool alone would also let in components that have no
  // ParentFont at all.
  if (!Publishes(component, u"ParentFont") || PublishedBool(component, u"ParentFont")) return false;
  return PublishedFont(component) != nullptr && !engine.IsZoomFontComponent(component);
}

// True for direct children of the form only; a control inside a panel moves along with its panel.
bool FormParented(const TControl* control) { return dynamic_cast<const TCustomForm*>(control->Parent()) != nullptr; }

TRect WorkArea() {
  TRect area;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// The size memory and its file's path in one object: the path is made first and goes last,
// as the memory's destructor forgets it, whatever else the process's exit destroys.
struct TSizeMemState {
  std::optional<String> Path;
  std::unique_ptr<TssFormSizeMem> Memory;
};

TSizeMemState& SizeMemState() {
  static TSizeMemState state;
  return state;
}

std::unique_ptr<TssFormSizeMem>& SizeMemHolder() { return SizeMemState().Memory; }

std::optional<String>& FixedSizeMemPath() { return SizeMemState().Path; }

String DefaultSizeMemPath() {
  // The ini file lies beside the program and takes its name without the extension: app.exe gives
  // app_ss.ini.
  const String program = ProgramFileName();
  return ExtractFilePath(program) + ChangeFileExt(ExtractFileName(program), String()) + u"_ss.ini";
}

}  // namespace

// ---- TssCustomResize

TssCustomResize::~TssCustomResize() = default;

std::vector<TComponent*> TssCustomResize::OwnedComponents() const {
  // The list is a snapshot, so a loop over it is not disturbed when setting a property adds or
  // reorders components.
  std::vector<TComponent*> components;
  TWinControl* owner = OwnedComponent();
  for (Integer i = 0; i < owner->ComponentCount(); ++i) components.push_back(owner->Components(i));
  return components;
}

TssFrameResize* TssCustomResize::FrameEngine(const TComponent* frame) const {
  // Gives nullptr for anything but a recorded frame, so the walks can ask it about every component
  // they meet.
  for (const auto& engine : fFrameInfo) {
    if (engine->Frame() == frame) return engine.get();
  }
  return nullptr;
}

bool TssCustomResize::IsZoomFontComponent(const TComponent* Component) const {
  // The marker properties alone are not enough: the component counts only while its AutoZoomFont
  // object has Zoom or AutoZoom switched on.
  if (!Publishes(Component, u"RTIdfZoomLabel") && !Publishes(Component, u"RTIdfZoomEdit")) return false;
  const TPropInfo* info = GetPropInfo(Component, u"AutoZoomFont");
  if (info == nullptr || !info->GetObj) return false;
  const auto* font = dynamic_cast<const TssAutoZoomFont*>(info->GetObj(Component));
  return font != nullptr && (font->Zoom() || font->AutoZoom());
}

void TssCustomResize::RecordOriginals() {
  // Has to run while the owner still has its design sizes, since all later returns to 800 take
  // these values as they are. A component added afterwards has no record and is only scaled.
  for (TComponent* component : OwnedComponents()) {
    // Building a frame's engine runs this same method for the frame's own components, so frames
    // inside frames are covered too.
    if (auto* frame = dynamic_cast<TFrame*>(component)) fFrameInfo.push_back(std::make_unique<TssFrameResize>(frame));
    if (TFont* font = PublishedFont(component)) fOrgFontHeights[component] = font->Height();
    if (auto* grid = dynamic_cast<IssZoomStringGrid*>(component)) {
      TssGridInfo_& info = fOrgGridInfo[component];
      for (Integer col = 0; col < grid->ZoomColCount(); ++col) info.widths.push_back(grid->ZoomColWidth(col));
      for (Integer row = 0; row < grid->ZoomRowCount(); ++row) info.height.push_back(grid->ZoomRowHeight(row));
    }
    if (auto* grid = dynamic_cast<IssZoomDBGrid*>(component)) {
      TssDBGridInfo_& info = fOrgDBGridInfo[component];
      for (Integer i = 0; i < grid->ZoomColumnCount(); ++i) info.widths.push_back(grid->ZoomColumnWidth(i));
    }
    if (auto* label = dynamic_cast<IssZoomMessageLabel*>(component)) {
      TssMsgLblInfo_& info = fOrgMsgLblInfo[component];
      info.ClpRect = label->ZoomClipRect();
      info.lineSpacing = label->ZoomLineSpacing();
      info.Pitch = label->ZoomPitch();
      info.stlLine = std::make_unique<TStringList>();
    }
    if (auto* combo = dynamic_cast<IssZoomComboBox*>(component)) {
      fOrgComboInfo[component].DropDownWidth = combo->ZoomDropDownWidth();
    }
    if (auto* control = dynamic_cast<TControl*>(component)) {
      // Lines drawn as controls of one pixel are noted, as scaling could thicken them or make them
      // vanish; RestoreThinControls sets them back.
      if (control->Width() == 1) fThinWidthObj.insert(control);
      if (control->Height() == 1) fThinHeightObj.insert(control);
    }
  }
}

void TssCustomResize::ReapplyOriginals(Integer New, Integer Old, bool GridScaled) {
  // The product is taken in Int64 so that it cannot overflow, and the quotient is cut: a column of
  // 64 going from 800 to 1024 becomes 81 (81.92).
  auto scaled = [&](Integer value) { return static_cast<Integer>(static_cast<Int64>(value) * New / Old); };
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->ReapplyOriginals(New, Old, GridScaled);
    if (auto* grid = dynamic_cast<IssZoomStringGrid*>(component); grid != nullptr && GridScaled) {
      auto record = fOrgGridInfo.find(component);
      // Scaling back would lose pixels: the 81 from a 64-wide column would return as 63. On
      // reaching the design width the recorded 64 is used instead.
      bool restore = New == DesignWidth && record != fOrgGridInfo.end();
      for (Integer col = 0; col < grid->ZoomColCount(); ++col) {
        // Columns added since the recording lie beyond the recorded widths and are scaled from
        // their present width.
        bool recorded = restore && col < static_cast<Integer>(record->second.widths.size());
        grid->SetZoomColWidth(col, recorded ? record->second.widths[col] : scaled(grid->ZoomColWidth(col)));
      }
      for (Integer row = 0; row < grid->ZoomRowCount(); ++row) {
        bool recorded = restore && row < static_cast<Integer>(record->second.height.size());
        grid->SetZoomRowHeight(row, recorded ? record->second.height[row] : scaled(grid->ZoomRowHeight(row)));
      }
    }
    if (auto* grid = dynamic_cast<IssZoomDBGrid*>(component); grid != nullptr && GridScaled) {
      auto record = fOrgDBGridInfo.find(component);
      bool restore = New == DesignWidth && record != fOrgDBGridInfo.end();
      for (Integer i = 0; i < grid->ZoomColumnCount(); ++i) {
        bool recorded = restore && i < static_cast<Integer>(record->second.widths.size());
        grid->SetZoomColumnWidth(i, recorded ? record->second.widths[i] : scaled(grid->ZoomColumnWidth(i)));
      }
    }
    // Message labels and combo boxes follow every step; GridScaled holds back only the column
    // widths and row heights of grids.
    if (auto* label = dynamic_cast<IssZoomMessageLabel*>(component)) {
      auto record = fOrgMsgLblInfo.find(component);
      if (New == DesignWidth && record != fOrgMsgLblInfo.end()) {
        label->SetZoomClipRect(record->second.ClpRect);
        label->SetZoomLineSpacing(record->second.lineSpacing);
        label->SetZoomPitch(record->second.Pitch);
      } else {
        TRect clip = label->ZoomClipRect();
        label->SetZoomClipRect(Rect(scaled(clip.Left), scaled(clip.Top), scaled(clip.Right), scaled(clip.Bottom)));
        label->SetZoomLineSpacing(scaled(label->ZoomLineSpacing()));
        label->SetZoomPitch(scaled(label->ZoomPitch()));
      }
    }
    if (auto* combo = dynamic_cast<IssZoomComboBox*>(component)) {
      auto record = fOrgComboInfo.find(component);
      bool restore = New == DesignWidth && record != fOrgComboInfo.end();
      combo->SetZoomDropDownWidth(restore ? record->second.DropDownWidth : scaled(combo->ZoomDropDownWidth()));
    }
  }
}

void TssCustomResize::RestoreDesignFonts() {
  for (TComponent* component : OwnedComponents()) {
    // The frame's contents are done before the test below, which may skip the frame itself.
    if (TssFrameResize* frame = FrameEngine(component)) frame->RestoreDesignFonts();
    if (InheritsFromName(component, u"TssFormFmBase") || !HasOwnZoomedFont(*this, component)) continue;
    TFont* font = PublishedFont(component);
    // A component without a recorded height keeps its present font, but the font is still assigned
    // again.
    if (auto record = fOrgFontHeights.find(component); record != fOrgFontHeights.end()) font->SetHeight(record->second);
    ReassignFont(component, font);
  }
  // The owner's font comes last; controls with ParentFont set were skipped above, as they take
  // their font from it.
  OwnedComponent()->Font()->SetHeight(fOrgFontHeight);
}

void TssCustomResize::ShrinkFontsOnePoint(Integer PixelsPerInch) {
  // A negative font height is the point size times the pixels per inch over 72, so 1 - Size means
  // one point less: size 9 at 120 pixels per inch gives -8 * 120 / 72 = -13 instead of -15.
  auto shrink = [PixelsPerInch](TFont* font) { font->SetHeight((1 - font->Size()) * PixelsPerInch / 72); };
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->ShrinkFontsOnePoint(PixelsPerInch);
    if (!HasOwnZoomedFont(*this, component)) continue;
    TFont* font = PublishedFont(component);
    shrink(font);
    ReassignFont(component, font);
  }
  shrink(OwnedComponent()->Font());
}

void TssCustomResize::RestoreThinControls() {
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->RestoreThinControls();
    auto* control = dynamic_cast<TControl*>(component);
    if (control == nullptr) continue;
    // Width and height are noted separately, so a line one pixel high keeps its scaled length.
    if (fThinWidthObj.contains(control)) control->SetWidth(1);
    if (fThinHeightObj.contains(control)) control->SetHeight(1);
  }
}

void TssCustomResize::MarkGridFonts(bool& Marked) {
  // Must run before the first zoom step: it notes which column, row and cell fonts have the grid's
  // own font size, so that ApplyMarkedGridFonts can make them follow the grid's size afterwards.
  // Fonts of another size stay unmarked and are left alone.
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->MarkGridFonts(Marked);
    auto* grid = dynamic_cast<IssZoomStringGrid*>(component);
    auto record = fOrgGridInfo.find(component);
    if (grid == nullptr || record == fOrgGridInfo.end()) continue;
    TssGridInfo_& info = record->second;
    const Integer size = grid->ZoomGridFont()->Size();
    auto sameSize = [size, &Marked](const TFont* font) {
      bool same = font != nullptr && font->Size() == size;
      Marked = Marked || same;
      return same;
    };
    const Integer cols = grid->ZoomColCount();
    const Integer rows = grid->ZoomRowCount();
    // The marks are built anew for the grid's present columns and rows, so nothing remains from an
    // earlier zoom.
    info.bNotColFontChg.assign(cols, false);
    info.bNotRowFontChg.assign(rows, false);
    info.bNotCellFontChg.assign(cols, std::vector<bool>(rows, false));
    for (Integer col = 0; col < cols; ++col) info.bNotColFontChg[col] = sameSize(grid->ZoomColFont(col));
    for (Integer row = 0; row < rows; ++row) info.bNotRowFontChg[row] = sameSize(grid->ZoomRowFont(row));
    for (Integer col = 0; col < cols; ++col) {
      for (Integer row = 0; row < rows; ++row) info.bNotCellFontChg[col][row] = sameSize(grid->ZoomCellFont(col, row));
    }
  }
}

void TssCustomResize::ApplyMarkedGridFonts() {
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->ApplyMarkedGridFonts();
    auto* grid = dynamic_cast<IssZoomStringGrid*>(component);
    auto record = fOrgGridInfo.find(component);
    if (grid == nullptr || record == fOrgGridInfo.end()) continue;
    const TssGridInfo_& info = record->second;
    // This is the size after the zoom; the marked fonts matched the grid's size before it and are
    // brought level again.
    const Integer size = grid->ZoomGridFont()->Size();
    auto apply = [size](TFont* font) {
      if (font != nullptr) font->SetSize(size);
    };
    for (Integer col = 0; col < static_cast<Integer>(info.bNotColFontChg.size()); ++col) {
      if (info.bNotColFontChg[col]) apply(grid->ZoomColFont(col));
    }
    for (Integer row = 0; row < static_cast<Integer>(info.bNotRowFontChg.size()); ++row) {
      if (info.bNotRowFontChg[row]) apply(grid->ZoomRowFont(row));
    }
    for (Integer col = 0; col < static_cast<Integer>(info.bNotCellFontChg.size()); ++col) {
      for (Integer row = 0; row < static_cast<Integer>(info.bNotCellFontChg[col].size()); ++row) {
        if (info.bNotCellFontChg[col][row]) apply(grid->ZoomCellFont(col, row));
      }
    }
  }
}

void TssCustomResize::SuspendMessageLabels(bool& Suspended) {
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->SuspendMessageLabels(Suspended);
    auto* label = dynamic_cast<IssZoomMessageLabel*>(component);
    auto record = fOrgMsgLblInfo.find(component);
    if (label == nullptr || record == fOrgMsgLblInfo.end()) continue;
    // A number of zero or more marks the label as suspended; ResumeMessageLabels tests only for
    // that and sets -1 when it is done.
    record->second.iNo = component->ComponentIndex();
    // The text is copied before it is cleared, and stlLine is its only holder until
    // ResumeMessageLabels puts it back.
    record->second.stlLine->Assign(*label->ZoomLines());
    label->ZoomLines()->Clear();
    label->ZoomBeginUpdate();
    Suspended = true;
  }
}

void TssCustomResize::ResumeMessageLabels() {
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->ResumeMessageLabels();
    auto* label = dynamic_cast<IssZoomMessageLabel*>(component);
    auto record = fOrgMsgLblInfo.find(component);
    // Labels that were not suspended are passed over, so ZoomEndUpdate is called only where
    // ZoomBeginUpdate was.
    if (label == nullptr || record == fOrgMsgLblInfo.end() || record->second.iNo < 0) continue;
    label->ZoomEndUpdate();
    label->ZoomLines()->Assign(*record->second.stlLine);
    record->second.stlLine->Clear();
    record->second.iNo = -1;
  }
}

void TssCustomResize::SaveAnchorsAndCombos() {
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->SaveAnchorsAndCombos();
    if (auto* control = dynamic_cast<TControl*>(component)) {
      fSvAnchors[control] = control->Anchors();
      // With other anchors the controls would stretch or shift by themselves each time their
      // parent changes size, on top of the scaling.
      control->SetAnchors(TAnchors{akLeft, akTop});
    }
    auto* combo = dynamic_cast<IssZoomComboBox*>(component);
    if (combo == nullptr || !combo->ZoomHasNumberSelect() || !combo->ZoomNumberSelect()) continue;
    // An entry in fSvCombo means that number selection was on; combo boxes without it are not
    // touched here or on restoring.
    fSvCombo[component].NumberSelect = true;
    combo->SetZoomNumberSelect(false);
    combo->ZoomSetDropDownList();
  }
}

void TssCustomResize::RestoreAnchorsAndCombos() {
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->RestoreAnchorsAndCombos();
    auto* control = dynamic_cast<TControl*>(component);
    if (auto saved = fSvAnchors.find(control); control != nullptr && saved != fSvAnchors.end()) {
      control->SetAnchors(saved->second);
    }
    auto* combo = dynamic_cast<IssZoomComboBox*>(component);
    if (combo == nullptr || !fSvCombo.contains(component)) continue;
    Integer height = combo->ZoomItemHeight();
    // With no item height the font decides: a font height of -13 gives 13, and the two pixels
    // added below make 15.
    if (height == 0 && control != nullptr) height = -control->Font()->Height();
    combo->SetZoomNumberSelect(true);
    combo->SetZoomItemHeight(height + 2);
  }
  // Both maps are emptied, so the next zoom saves the values of that moment and not these.
  fSvAnchors.clear();
  fSvCombo.clear();
}

void TssCustomResize::SaveOnResize() {
  for (const auto& frame : fFrameInfo) frame->SaveOnResize();
  // Without its handler the owner's many size changes during a zoom raise no OnResize. Each call
  // needs its RestoreOnResize before the next: a second save would store the empty handler over
  // the real one.
  fFuncOnResize = OwnedComponent()->OnResize;
  OwnedComponent()->OnResize = nullptr;
}

void TssCustomResize::RestoreOnResize() {
  for (const auto& frame : fFrameInfo) frame->RestoreOnResize();
  OwnedComponent()->OnResize = fFuncOnResize;
  fFuncOnResize = nullptr;
}

void TssCustomResize::SetIconMenuPaint() {
  for (TComponent* component : OwnedComponents()) {
    if (TssFrameResize* frame = FrameEngine(component)) frame->SetIconMenuPaint();
    if (Publishes(component, u"RTIdfIConMenu")) SetPropValue(component, u"RTisDoPaint", u"True");
  }
}

// ---- TssFrameResize

TssFrameResize::TssFrameResize(TFrame* Frame) : fFrame(Frame) {
  // The frame's originals are taken on construction, which happens inside the owner's own
  // RecordOriginals.
  RecordOriginals();
  fOrgFontHeight = Frame->Font()->Height();
}

// ---- TssFormResize

TssFormResize::TssFormResize(TCustomForm* Form) : fForm(Form) {
  // The form must still be at its design size here: sizes, fonts, bottom controls and constraints
  // are all taken as design values.
  RecordOriginals();
  for (Integer i = 0; i < Form->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Form->Components(i));
    if (control != nullptr && control->Align() == alBottom) {
      // The design Top gives the stacking order of the bottom controls, which
      // ArrangeBottomControls rebuilds from it.
      fOrgBottomControls.push_back(std::make_unique<TssBottomInfo_>(control->Top(), control));
    }
  }
  fOrgFontHeight = Form->Font()->Height();
  const TSizeConstraints* constraints = Form->Constraints();
  fDsnConstraints = {constraints->MaxWidth(), constraints->MaxHeight(), constraints->MinWidth(),
                     constraints->MinHeight()};
}

TssFormResize::~TssFormResize() = default;

void TssFormResize::RelativePosition(Integer& ATop, Integer& ALeft) const {
  // Turns a place at the present zoom into design units, cutting the fraction: 100 at a width of
  // 1024 becomes 78.
  ATop = static_cast<Integer>(static_cast<Int64>(ATop) * DesignWidth / fNowWidth);
  ALeft = static_cast<Integer>(static_cast<Int64>(ALeft) * DesignWidth / fNowWidth);
}

void TssFormResize::AbsolutePosition(Integer& ATop, Integer& ALeft) const {
  // Rounds up so that RelativePosition, which cuts, gives back the same design value for places
  // from zero on at widths of 800 or more: 78 becomes 100 at 1024, and 100 becomes 78 again.
  ATop = CeilDiv(static_cast<Int64>(ATop) * fNowWidth, DesignWidth);
  ALeft = CeilDiv(static_cast<Int64>(ALeft) * fNowWidth, DesignWidth);
}

void TssFormResize::ZoomStep(Integer New) {
  const Integer Old = fNowWidth;
  // The form scales its controls itself; ReapplyOriginals then handles what has its own sizes,
  // such as grid columns and label pitches. fNowWidth changes last, as both work from the old
  // width.
  fForm->ScaleBy(New, Old);
  ReapplyOriginals(New, Old, fGridScaled);
  fNowWidth = New;
}

// From a width other than 800 the step leads to 800 first, even when the goal lies further up;
// ZoomTo's loop then takes the rest.
void TssFormResize::ZoomUp(Integer Width) { ZoomStep(fNowWidth != DesignWidth ? DesignWidth : Width); }

void TssFormResize::ZoomDown(Integer Width) {
  if (fNowWidth != DesignWidth) return ZoomStep(DesignWidth);
  // The font height is worked out before ZoomStep changes the font, and then set over the scaled
  // one: -13 at 640 gives -10.4, cut to -10.
  const double q = static_cast<double>(fForm->Font()->Height()) * Width / DesignWidth;
  ZoomStep(Width);
  if (Width < DesignWidth) fForm->Font()->SetHeight(static_cast<Integer>(q));
}

void TssFormResize::UndoWidening() {
  if (fAdjustPixel == 0) return;
  fForm->SetWidth(fForm->Width() - fAdjustPixel);
  // The half is rounded first and negated afterwards, to match the shift made by WidenToWorkArea:
  // 75 extra pixels moved the controls by 37, so they go back by 37, where rounding -75 / 2 down
  // would give 38.
  MoveFormControls(-FloorDiv(fAdjustPixel, 2));
  fAdjustPixel = 0;
}

void TssFormResize::MoveFormControls(Integer Offset) {
  for (Integer i = 0; i < fForm->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(fForm->Components(i));
    if (control == nullptr || !FormParented(control)) continue;
    // Controls aligned to the bottom or left edge keep their place by alignment and are not
    // shifted.
    if (control->Align() == alBottom || control->Align() == alLeft) continue;
    control->SetLeft(control->Left() + Offset);
  }
}

// Brings the form to Width in one or two steps. A request for 640 on a system above Windows XP
// keeps the present width, just like one that is not positive. The caller is expected to have
// cleared the constraints and saved anchors and handlers, as ChangeSize does.
void TssFormResize::ZoomTo(Integer Width) {
  // A width that is not positive (no memory) would scale by zero: the zoom stays.
  if (Width <= 0 || (AboveWinXP() && Width == 640)) Width = fNowWidth;
  const Integer w0 = fForm->Width();
  const Integer h0 = fForm->Height();
  const Integer screenWidth = Screen()->Width();
  // A width the screen cannot hold falls back to a smaller one: 1280 asked for on a 1024 screen
  // gives 800, and on a screen narrower than 800 it gives 640.
  if (screenWidth < Width) Width = screenWidth < DesignWidth ? 640 : DesignWidth;

  bool marked = false;
  MarkGridFonts(marked);
  bool suspended = false;
  if (fNowWidth != Width) SuspendMessageLabels(suspended);
  // The extra pixels were added at the old zoom, so they have to go before anything is scaled.
  UndoWidening();
  // Ends after two steps at most, as the first step from any other width leads to 800: 1024 to
  // 1280 runs 1024, 800, 1280.
  while (fNowWidth != Width) {
    if (fNowWidth < Width) {
      ZoomUp(Width);
    } else {
      ZoomDown(Width);
    }
    if (fNowWidth == DesignWidth) RestoreDesignFonts();
    // With more than 96 pixels per inch the fonts are made one point smaller at the larger widths.
    if (fNowWidth >= 1024 && Screen()->PixelsPerInch() > 96) ShrinkFontsOnePoint(Screen()->PixelsPerInch());
  }
  RestoreThinControls();
  // Waits until the loop is done, because the grid's font has its final size only then.
  if (marked) ApplyMarkedGridFonts();
  if (suspended) ResumeMessageLabels();
  if (TssFormSizeMem* memory = FormSizeMem()) memory->SetWidth(fNowWidth);

  const bool dialog = Publishes(fForm, u"IdfDlgBase");
  // On a 640 screen a form that was already about as wide as the screen takes back its size from
  // before the zoom; dialogs are fitted further down instead.
  if (screenWidth == 640 && w0 >= 636 && !dialog) {
    fForm->SetWidth(w0);
    fForm->SetHeight(h0);
  }
  // ChangeSize starts the next zoom from this size, whatever size the form has been given in the
  // meantime.
  fOrgWidth = fForm->Width();
  fOrgHeight = fForm->Height();
  ArrangeBottomControls();
  if (screenWidth == 640 && dialog && (w0 > 640 || h0 > 480)) FitDialogToScreen(w0 > 640, h0 > 480);
}

void TssFormResize::ArrangeBottomControls() {
  std::vector<TssBottomInfo_*> bottoms;
  for (const auto& info : fOrgBottomControls) {
    if (info->fControl->Owner() == fForm) bottoms.push_back(info.get());
  }
  std::stable_sort(bottoms.begin(), bottoms.end(),
                   [](const TssBottomInfo_* a, const TssBottomInfo_* b) { return a->fBottom > b->fBottom; });
  // Going from the lowest control to the highest, each is sent to the top in turn, so alignment
  // places it above those before it and the design order returns.
  for (TssBottomInfo_* info : bottoms) info->fControl->SetTop(1);

  std::vector<TControl*> controls;
  Integer minTop = 100000;
  Integer bottomTotal = 0;
  Integer maxBottom = -1;
  for (Integer i = 0; i < fForm->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(fForm->Components(i));
    if (control == nullptr || !FormParented(control)) continue;
    controls.push_back(control);
    minTop = std::min(minTop, control->Top());
    if (control->Align() == alBottom) {
      bottomTotal += control->Height();
    } else if (dynamic_cast<TCustomForm*>(control) == nullptr) {
      maxBottom = std::max(maxBottom, control->Top() + control->Height());
    }
  }
  const Integer room = fForm->ClientHeight() - bottomTotal;
  // Nothing moves if the controls end above the bottom-aligned ones, or if one already touches the
  // top edge.
  if (room >= maxBottom || minTop <= 0) return;
  // Moves up by what is missing, but no further than the topmost control allows: with room for
  // 350, a lowest edge of 370 and a smallest Top of 8, the shift is 8 and not 20.
  const Integer shift = std::min(minTop, maxBottom - room);
  for (TControl* control : controls) {
    if (control->Align() != alBottom) control->SetTop(control->Top() - shift);
  }
}

void TssFormResize::MoveForm(Integer ATop, Integer ALeft) {
  if (auto* form = dynamic_cast<IssZoomForm*>(fForm)) return form->ZoomMoveForm(ATop, ALeft);
  fForm->SetTop(ATop);
  fForm->SetLeft(ALeft);
}

void TssFormResize::ClearDesignConstraints() {
  TSizeConstraints* constraints = fForm->Constraints();
  // Zero means no limit. Only limits set in the design are lifted; left in place, they would stop
  // the form at the old size.
  if (fDsnConstraints.MaxHeight != 0) constraints->SetMaxHeight(0);
  if (fDsnConstraints.MaxWidth != 0) constraints->SetMaxWidth(0);
  if (fDsnConstraints.MinHeight != 0) constraints->SetMinHeight(0);
  if (fDsnConstraints.MinWidth != 0) constraints->SetMinWidth(0);
}

void TssFormResize::ScaleDesignConstraints(Integer NewWidth) {
  const Integer ncw = fForm->Width() - fForm->ClientWidth();
  const Integer nch = fForm->Height() - fForm->ClientHeight();
  auto scaled = [NewWidth](Integer value, Integer nonClient) -> std::optional<Integer> {
    // An unset limit of 0 ends up here and stays unset, as does one no larger than the border and
    // caption.
    if (value - nonClient <= 0) return std::nullopt;
    // Only the client part grows with the zoom: a minimum width of 416 with 16 pixels of border
    // becomes 16 + 400 * 1024 / 800 = 528 at 1024.
    return nonClient + CeilDiv(static_cast<Int64>(value - nonClient) * NewWidth, DesignWidth);
  };
  TSizeConstraints* constraints = fForm->Constraints();
  if (auto v = scaled(fDsnConstraints.MaxHeight, nch)) constraints->SetMaxHeight(*v);
  if (auto v = scaled(fDsnConstraints.MaxWidth, ncw)) constraints->SetMaxWidth(*v);
  if (auto v = scaled(fDsnConstraints.MinHeight, nch)) constraints->SetMinHeight(*v);
  if (auto v = scaled(fDsnConstraints.MinWidth, ncw)) constraints->SetMinWidth(*v);
}

void TssFormResize::ChangeSize(Integer NewWidth, bool GridScaled) {
  // The order matters: limits go first so that they cannot block a size, and return last, after
  // PlaceMainForm has set the final size. OnResize comes back only after that.
  ClearDesignConstraints();
  fGridScaled = GridScaled;
  // Not the case before the first zoom. Later the form returns to the size the last zoom left,
  // because scaling a size altered since then would carry the alteration along.
  if (fOrgWidth > 0) {
    const bool mainBase = Publishes(fForm, u"IdfMainBase");
    String parentFormVisible;
    if (mainBase) {
      // The property is True only while the size is set and then gets back the value it had.
      parentFormVisible = GetPropValue(fForm, u"ParentFormVisible");
      SetPropValue(fForm, u"ParentFormVisible", u"True");
    }
    fForm->SetWidth(fOrgWidth);
    fForm->SetHeight(fOrgHeight);
    if (mainBase) SetPropValue(fForm, u"ParentFormVisible", parentFormVisible);
  }
  fOrgWidth = 0;
  fOrgHeight = 0;
  SaveOnResize();
  fForm->SetAutoScroll(false);
  SaveAnchorsAndCombos();
  ZoomTo(NewWidth);
  RestoreAnchorsAndCombos();
  SetIconMenuPaint();
  if (InheritsFromName(fForm, u"TssMainFmBase")) PlaceMainForm(NewWidth, WorkArea());
  ScaleDesignConstraints(NewWidth);
  RestoreOnResize();
  SetIconMenuPaint();
}

void TssFormResize::PlaceMainForm(Integer NewWidth, const TRect& WorkArea) {
  const Integer ww = WorkArea.Width();
  const Integer wh = WorkArea.Height();
  const Integer screenWidth = Screen()->Width();
  // On a 640 screen the main form is simply maximized, and no size or place is worked out.
  if (screenWidth == 640) {
    fForm->SetWindowState(wsMaximized);
    return ArrangeBottomControls();
  }
  // ZoomTo has just stored the width it reached here, which may differ from NewWidth; without a
  // size memory -1 matches no screen.
  const Integer memoryWidth = FormSizeMem() != nullptr ? FormSizeMem()->Width() : -1;
  if (memoryWidth == DesignWidth) {
    fForm->SetHeight(fDsnHeight);
    fForm->SetWidth(fDsnWidth);
  }
  if (screenWidth == memoryWidth) {
    // From 1280 on, a form lower than the work area keeps its height and is centred vertically at
    // the left edge.
    if (NewWidth >= 1280 && fForm->Height() < wh) {
      MoveForm((wh - fForm->Height()) / 2, 0);
    } else {
      // When the work area is as high as the screen, the form stays as far below that height as
      // the design is below 600: a design height of 572 leaves 28 pixels free. Otherwise it fills
      // the work area. A form that is higher already is not reduced.
      const Integer d = FullDesignHeight - fDsnHeight;
      fForm->SetHeight(std::max(fForm->Height(), wh == Screen()->Height() ? wh - d : wh));
      MoveForm(0, 0);
    }
  }
  if ((fForm->Width() > ww || fForm->Height() > wh) && fDsnHeight != FullDesignHeight) {
    // The excess is spread over both sides: a form of 1032 on a work area of 1024 starts 4 pixels
    // left of it. The top may go no higher than -4, so that the caption stays in reach.
    const Integer top = WorkArea.Top - (fForm->Height() - wh) / 2;
    const Integer left = WorkArea.Left - (fForm->Width() - ww) / 2;
    MoveForm(std::max(top, -4), left);
  }
  WidenToWorkArea(NewWidth, ww);
  ArrangeBottomControls();
}

void TssFormResize::WidenToWorkArea(Integer NewWidth, Integer WW) {
  const bool singleBorder = fForm->BorderStyle() == bsSingle || fForm->BorderStyle() == bsDialog;
  // Only forms designed for the full width are widened; with a single or dialog border 798 counts
  // as full as well.
  const bool designWidth = fDsnWidth == DesignWidth || (singleBorder && fDsnWidth == 798);
  if (NewWidth <= DesignWidth || NewWidth != Screen()->Width() || !designWidth || WW <= fForm->Width()) return;
  fAdjustPixel = WW - fForm->Width();
  fForm->SetWidth(WW);
  // The widened size becomes the starting size of the next ChangeSize, which needs it because
  // UndoWidening takes fAdjustPixel off again.
  fOrgWidth = fForm->Width();
  MoveFormControls(FloorDiv(fAdjustPixel, 2));
}

namespace {

// Far below zero, so that in FitDialogToScreen, where the maxima start at 0, such an edge never
// counts.
constexpr Integer Unplaced = -10000;

bool Aligned(const TControl* control) { return control->Align() != alNone; }

// Where a control inside panels ends (its right and bottom edges relative to the form), and
// whether an aligned panel holds it. Unplaced marks an edge that an alignment decides.
struct TControlExtent {
  Integer Right = Unplaced;
  Integer Bottom = Unplaced;
  bool InAligned = false;
};

TControlExtent NestedExtent(const TControl* control) {
  TControlExtent extent;
  // Left and Top are relative to the direct parent; adding those of each ancestor up to the form
  // gives the place on the form.
  Integer x = control->Left();
  Integer y = control->Top();
  bool horizontalFree = true;
  bool verticalFree = true;
  const TWinControl* ancestor = control->Parent();
  while (ancestor != nullptr && dynamic_cast<const TCustomForm*>(ancestor) == nullptr) {
    x += ancestor->Left();
    y += ancestor->Top();
    // A panel that fills its parent is treated like an unaligned one. In a bottom or right panel
    // the edge moves with the form, so it says nothing about the size needed.
    if (Aligned(ancestor) && ancestor->Align() != alClient) {
      extent.InAligned = true;
      if (ancestor->Align() == alBottom) verticalFree = false;
      if (ancestor->Align() == alRight) horizontalFree = false;
    }
    ancestor = ancestor->Parent();
  }
  // A control whose chain of parents does not end at a form keeps both edges unplaced.
  if (ancestor == nullptr) return extent;
  const TWinControl* parent = control->Parent();
  const bool acrossParent = parent->Align() == alTop || parent->Align() == alBottom;
  const bool alongParent = parent->Align() == alLeft || parent->Align() == alRight;
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    const TControl* sibling = parent->Controls(i);
    if (sibling == control) continue;
    // Controls aligned right in the same strip need their room beside this one: Left 20, width 75
    // and a right neighbour of 100 ask for 195 pixels.
    if (acrossParent && sibling->Align() == alRight) x += sibling->Width();
    if (alongParent && sibling->Align() == alBottom) y += sibling->Height();
  }
  if (horizontalFree) extent.Right = x + control->Width();
  if (verticalFree) extent.Bottom = y + control->Height();
  return extent;
}

}  // namespace

void TssFormResize::FitDialogToScreen(bool Widen, bool Heighten) {
  // Finds how much room the controls need and only ever enlarges the dialog. a and b collect the
  // lower and right edges of free controls, c and e those of controls within aligned panels.
  Integer bottomTotal = 0;
  Integer rightTotal = 0;
  Integer a = 0;
  Integer b = 0;
  Integer c = 0;
  Integer e = 0;
  for (Integer i = 0; i < fForm->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(fForm->Components(i));
    if (control == nullptr || dynamic_cast<TCustomForm*>(control) != nullptr) continue;
    if (FormParented(control)) {
      if (control->Align() == alBottom) bottomTotal += control->Height();
      if (control->Align() == alRight) rightTotal += control->Width();
      if (!Aligned(control)) {
        a = std::max(a, control->Top() + control->Height());
        b = std::max(b, control->Left() + control->Width());
      }
      continue;
    }
    if (Aligned(control) || control->Parent() == nullptr) continue;
    TControlExtent extent = NestedExtent(control);
    if (extent.InAligned) {
      c = std::max(c, extent.Bottom);
      e = std::max(e, extent.Right);
    } else {
      a = std::max(a, extent.Bottom);
      b = std::max(b, extent.Right);
    }
  }
  // The bottom controls take their share first: a client height of 400 with 40 for them leaves
  // 360; an edge at 380 then asks for 380 + 40 + 5 = 425.
  if (Heighten && fForm->ClientHeight() - bottomTotal < std::max(a, c)) {
    fForm->SetClientHeight(std::max(a, c) + bottomTotal + 5);
  }
  if (!Widen) return;
  // Edges inside aligned panels are held against the whole client width, free controls against
  // what the right-aligned ones leave. The second test already sees the width set by the first.
  if (fForm->ClientWidth() < e) fForm->SetClientWidth(e + 5);
  if (fForm->ClientWidth() - rightTotal < b) fForm->SetClientWidth(b + rightTotal + 5);
}

// ---- TssFormSizeMem

TssFormSizeMem::TssFormSizeMem() {
  // Settles on the default path if none was chosen before, so the path read on the next line
  // always exists.
  SizeMemIniPath(String());
  fFileName = *FixedSizeMemPath();
  Get();
}

// Forgetting the path lets SizeMemIniPath choose another file for the next size memory.
TssFormSizeMem::~TssFormSizeMem() { FixedSizeMemPath().reset(); }

void TssFormSizeMem::Get() {
  TIniFile ini(fFileName);
  // A missing entry leaves the member at the value it already had.
  fwidth = ini.ReadInteger(SizeMemSection, u"Width", fwidth);
  // A damaged width would divide by zero in the zoom: it counts as none.
  if (fwidth <= 0) fwidth = -1;
  // A place far beyond any screen (up to the Integer limits) would overflow the form's edges:
  // it stays beyond the screens, where the form base's first display brings the form back.
  ftop = std::clamp(ini.ReadInteger(SizeMemSection, u"Top", ftop), -FarPlace, FarPlace);
  fleft = std::clamp(ini.ReadInteger(SizeMemSection, u"Left", fleft), -FarPlace, FarPlace);
  // Comes after Top and Left are read, because Put writes all three values and would otherwise
  // replace the stored place.
  if (fwidth == 640 && AboveWinXP()) {
    fwidth = 800;
    Put();
  }
}

void TssFormSizeMem::Put() {
  const Int64 area = static_cast<Int64>(Screen()->Width()) * Screen()->Height();
  // On a screen of up to 1280 x 1024 pixels an odd width is stored as 800, for example 1152 on
  // 1152 x 864. The -1 for no width also turns into 800 there; on larger screens it is written as
  // it is and read back as none.
  if (fwidth <= 1280 && !IsStandardWidth(fwidth) && area <= SmallScreenArea) fwidth = 800;
  TIniFile ini(fFileName);
  ini.WriteInteger(SizeMemSection, u"Width", fwidth);
  ini.WriteInteger(SizeMemSection, u"Top", ftop);
  ini.WriteInteger(SizeMemSection, u"Left", fleft);
  ini.UpdateFile();
}

TssFormSizeMem* FormSizeMem() { return SizeMemHolder().get(); }

TssFormSizeMem* CreateFormSizeMem() {
  // Repeated calls give the same object. The holder owns it, so the pointer is valid only until
  // FreeFormSizeMem.
  if (!SizeMemHolder()) SizeMemHolder() = std::make_unique<TssFormSizeMem>();
  return SizeMemHolder().get();
}

void FreeFormSizeMem() {
  // The holder is emptied first, so FormSizeMem gives nullptr from here on. The values are written
  // before the object goes at the end of the function; its destructor saves nothing. Without a
  // memory the call does nothing.
  std::unique_ptr<TssFormSizeMem> memory = std::move(SizeMemHolder());
  if (memory) memory->Put();
}

void SizeMemIniPath(const String& Path) {
  // The first path holds until the size memory is destroyed, so a program has to name its own file
  // before CreateFormSizeMem.
  if (FixedSizeMemPath()) return;
  if (Path.empty()) {
    FixedSizeMemPath() = DefaultSizeMemPath();
  } else if (Path.find_first_of(u"\\:/") != String::npos) {
    FixedSizeMemPath() = Path;
  } else {
    // A bare file name is placed in the program's folder; a path with a separator or drive is
    // taken unchanged.
    FixedSizeMemPath() = ExtractFilePath(ProgramFileName()) + Path;
  }
}

#pragma once
// The zoom engine of the forms and the process-wide memory of the chosen zoom width.
//
// Every form is designed 800 pixels wide and shown zoomed to a remembered width (640, 800,
// 1024, 1280 or the width of the screen). TssFormResize zooms one form, TssFrameResize one
// frame inside it; each zoom step goes through the design width, where grid widths, label
// geometry and drop-down widths come back exactly to their design values.
//
// Positions handed between forms are in design units, as if the form were 800 pixels wide:
// pixels = Ceil(value * width / 800), design units = Trunc(value * 800 / width).
//
// The engine finds the capabilities of other units' components by published property name
// ("Font", "ParentFont", "AutoZoomFont", "RTIdfZoomLabel", "RTIdfZoomEdit", "IdfMainBase",
// "IdfDlgBase", "ParentFormVisible", "RTIdfIConMenu", "RTisDoPaint") and by class name; the
// class-specific steps reach the string grid, the data-aware grids, the message label and the
// combo boxes through the small interfaces below, which those classes implement.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

class TssFrameResize;

// ---- What the engine needs of the zoomed component classes.

// The string grid (TssStringGrid): column widths, row heights and the fonts of its own that
// columns, rows and cells may have (nullptr when they have none).
class IssZoomStringGrid {
 public:
  virtual ~IssZoomStringGrid() = default;
  virtual Integer ZoomColCount() const = 0;
  virtual Integer ZoomRowCount() const = 0;
  virtual Integer ZoomColWidth(Integer col) const = 0;
  virtual void SetZoomColWidth(Integer col, Integer width) = 0;
  virtual Integer ZoomRowHeight(Integer row) const = 0;
  virtual void SetZoomRowHeight(Integer row, Integer height) = 0;
  virtual TFont* ZoomGridFont() const = 0;
  virtual TFont* ZoomColFont(Integer col) const = 0;
  virtual TFont* ZoomRowFont(Integer row) const = 0;
  virtual TFont* ZoomCellFont(Integer col, Integer row) const = 0;
};

// The data-aware grids (TDBGrid, TssDBGrid): the widths of their columns.
class IssZoomDBGrid {
 public:
  virtual ~IssZoomDBGrid() = default;
  virtual Integer ZoomColumnCount() const = 0;
  virtual Integer ZoomColumnWidth(Integer index) const = 0;
  virtual void SetZoomColumnWidth(Integer index, Integer width) = 0;
};

// The message label (TssMessageLabel): its geometry and its lines.
class IssZoomMessageLabel {
 public:
  virtual ~IssZoomMessageLabel() = default;
  virtual TRect ZoomClipRect() const = 0;
  virtual void SetZoomClipRect(const TRect& rect) = 0;
  virtual Integer ZoomLineSpacing() const = 0;
  virtual void SetZoomLineSpacing(Integer value) = 0;
  virtual Integer ZoomPitch() const = 0;
  virtual void SetZoomPitch(Integer value) = 0;
  virtual TStrings* ZoomLines() = 0;
  virtual void ZoomBeginUpdate() = 0;
  virtual void ZoomEndUpdate() = 0;
};

// The combo boxes (TssComboBox, TssDriveComboBox): the drop-down width. The number selection
// and item height matter only for TssComboBox (ZoomHasNumberSelect True).
class IssZoomComboBox {
 public:
  virtual ~IssZoomComboBox() = default;
  virtual Integer ZoomDropDownWidth() const = 0;
  virtual void SetZoomDropDownWidth(Integer width) = 0;
  virtual bool ZoomHasNumberSelect() const { return false; }
  virtual bool ZoomNumberSelect() const { return false; }
  virtual void SetZoomNumberSelect(bool) {}
  // The style csDropDownList, with the font size unchanged.
  virtual void ZoomSetDropDownList() {}
  virtual Integer ZoomItemHeight() const { return 0; }
  virtual void SetZoomItemHeight(Integer) {}
};

// The form base's move, which refuses to resize the form while it moves; the engine moves a
// form that offers it through it, other forms by Top and Left.
class IssZoomForm {
 public:
  virtual ~IssZoomForm() = default;
  virtual void ZoomMoveForm(Integer ATop, Integer ALeft) = 0;
};

// ---- Records of the design values (keyed by the component they describe).

struct TssGridInfo_ {
  std::vector<Integer> widths;
  std::vector<Integer> height;
  std::vector<bool> bNotColFontChg;
  std::vector<bool> bNotRowFontChg;
  std::vector<std::vector<bool>> bNotCellFontChg;
};

struct TssDBGridInfo_ {
  std::vector<Integer> widths;
};

struct TssMsgLblInfo_ {
  Integer Pitch = 0;
  Integer lineSpacing = 0;
  TRect ClpRect;
  std::unique_ptr<TStringList> stlLine;
  Integer iNo = -1;
};

struct TssComboInfo_ {
  Integer DropDownWidth = 0;
};

struct TssCombo_ {
  bool NumberSelect = false;
};

struct TssDsnConstraints {
  Integer MaxWidth = 0;
  Integer MaxHeight = 0;
  Integer MinWidth = 0;
  Integer MinHeight = 0;
};

class TssBottomInfo_ : public TObject {
  CLASS_INFO(TssBottomInfo_, TObject)

 public:
  TssBottomInfo_(Integer bottom, TControl* Control) : fBottom(bottom), fControl(Control) {}

  Integer fBottom;
  TControl* fControl;
};

// The records of one owner (form or frame), made when the engine is created.
class TssCustomResize : public TObject {
  CLASS_INFO(TssCustomResize, TObject)

 public:
  ~TssCustomResize() override;

  virtual bool IsZoomFontComponent(const TComponent* Component) const;
  virtual TWinControl* OwnedComponent() const = 0;

 protected:
  TssCustomResize() = default;

  // Records the design values of the owner's components (call from the derived constructor).
  void RecordOriginals();
  // One step's re-application of the design values at width New from Old.
  void ReapplyOriginals(Integer New, Integer Old, bool GridScaled);
  void RestoreDesignFonts();
  void ShrinkFontsOnePoint(Integer PixelsPerInch);
  void RestoreThinControls();
  void MarkGridFonts(bool& Marked);
  void ApplyMarkedGridFonts();
  void SuspendMessageLabels(bool& Suspended);
  void ResumeMessageLabels();
  void SaveAnchorsAndCombos();
  void RestoreAnchorsAndCombos();
  void SaveOnResize();
  void RestoreOnResize();
  void SetIconMenuPaint();

  Integer fOrgFontHeight = 0;
  std::map<const TComponent*, Integer> fOrgFontHeights;
  std::map<const TComponent*, TssGridInfo_> fOrgGridInfo;
  std::map<const TComponent*, TssDBGridInfo_> fOrgDBGridInfo;
  std::map<const TComponent*, TssMsgLblInfo_> fOrgMsgLblInfo;
  std::map<const TComponent*, TssComboInfo_> fOrgComboInfo;
  std::set<const TControl*> fThinWidthObj;
  std::set<const TControl*> fThinHeightObj;
  std::vector<std::unique_ptr<TssFrameResize>> fFrameInfo;
  std::map<const TControl*, TAnchors> fSvAnchors;
  std::map<const TComponent*, TssCombo_> fSvCombo;
  TNotifyEvent fFuncOnResize;

 private:
  // The owned components that are still owned now (records of freed ones are never used).
  std::vector<TComponent*> OwnedComponents() const;
  TssFrameResize* FrameEngine(const TComponent* frame) const;
};

// The engine of one frame inside a zoomed form.
class TssFrameResize : public TssCustomResize {
  CLASS_INFO(TssFrameResize, TssCustomResize)

 public:
  explicit TssFrameResize(TFrame* Frame);

  TWinControl* OwnedComponent() const override { return fFrame; }
  TFrame* Frame() const { return fFrame; }

 private:
  friend class TssCustomResize;
  friend class TssFormResize;

  TFrame* fFrame;
};

// The engine of one form.
class TssFormResize : public TssCustomResize {
  CLASS_INFO(TssFormResize, TssCustomResize)

 public:
  explicit TssFormResize(TCustomForm* Form);
  ~TssFormResize() override;

  TWinControl* OwnedComponent() const override { return fForm; }

  Integer DsnWidth() const { return fDsnWidth; }
  void SetDsnWidth(Integer value) { fDsnWidth = value; }
  Integer DsnHeight() const { return fDsnHeight; }
  void SetDsnHeight(Integer value) { fDsnHeight = value; }
  // The current zoom width (800 after creation).
  Integer NowWidth() const { return fNowWidth; }

  // Zoomed position to design units: Trunc(value * 800 / zoom width).
  void RelativePosition(Integer& ATop, Integer& ALeft) const;
  // Design units to the zoomed position: Ceil(value * zoom width / 800).
  void AbsolutePosition(Integer& ATop, Integer& ALeft) const;

  virtual void ZoomUp(Integer Width);
  virtual void ZoomDown(Integer Width);
  virtual void ZoomTo(Integer Width);
  // Brings the form to the zoom width NewWidth and fits it to the work area.
  virtual void ChangeSize(Integer NewWidth, bool GridScaled);

 private:
  void ZoomStep(Integer New);
  void UndoWidening();
  void ArrangeBottomControls();
  void PlaceMainForm(Integer NewWidth, const TRect& WorkArea);
  void WidenToWorkArea(Integer NewWidth, Integer WW);
  void FitDialogToScreen(bool Widen, bool Heighten);
  void ClearDesignConstraints();
  void ScaleDesignConstraints(Integer NewWidth);
  void MoveFormControls(Integer Offset);
  void MoveForm(Integer ATop, Integer ALeft);

  TCustomForm* fForm;
  Integer fOrgWidth = 0;
  Integer fOrgHeight = 0;
  Integer fDsnWidth = 0;
  Integer fDsnHeight = 0;
  TssDsnConstraints fDsnConstraints;
  std::vector<std::unique_ptr<TssBottomInfo_>> fOrgBottomControls;
  Integer fNowWidth = 800;
  bool fGridScaled = false;
  Integer fAdjustPixel = 0;
};

// The remembered zoom width and the last position, kept in the size-memory file (section
// "FORMBASE", keys Width, Top and Left) beside the program.
class TssFormSizeMem : public TObject {
  CLASS_INFO(TssFormSizeMem, TObject)

 public:
  // Width -1, Top 0, Left 0, then Get. Errors of the file travel out.
  TssFormSizeMem();
  // Releases the fixed path; the owner writes with Put before (a destructor never throws).
  ~TssFormSizeMem() override;

  // Reads Width, Top and Left with the current values as defaults; a stored width that is
  // not a positive number counts as none (-1). On Windows XP and later a width of 640 is
  // read as 800 and written back at once.
  void Get();
  // Turns a width that is no standard width, up to 1280, into 800 on a screen of at most
  // 1280 x 1024 pixels; then writes the three values.
  void Put();

  // -1 = none remembered yet.
  Integer Width() const { return fwidth; }
  void SetWidth(Integer value) { fwidth = value; }
  Integer Top() const { return ftop; }
  void SetTop(Integer value) { ftop = value; }
  Integer Left() const { return fleft; }
  void SetLeft(Integer value) { fleft = value; }
  // The Windows path of the size-memory file.
  const String& FileName() const { return fFileName; }

 private:
  String fFileName;
  Integer fwidth = -1;
  Integer ftop = 0;
  Integer fleft = 0;
};

// The process-wide size memory, nullptr while there is none. The form base makes it with the
// first living form and frees it with the last; the message dialog makes its own when no form
// of the system lives.
TssFormSizeMem* FormSizeMem();
// Makes the size memory when there is none (reading its file) and returns it.
TssFormSizeMem* CreateFormSizeMem();
// Writes the size memory (errors travel out) and frees it, also when the write fails.
void FreeFormSizeMem();

// Fixes the path of the size-memory file once for the process; later calls change nothing.
// A path with a folder is used unchanged, a bare file name goes into the program's folder, an
// empty path gives the default: the program's folder, its file name without extension (case
// kept) and "_ss.ini". The path stays fixed until the size memory is destroyed.
void SizeMemIniPath(const String& Path);

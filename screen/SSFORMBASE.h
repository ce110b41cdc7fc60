#pragma once
// TssFormFmBase, the base class of every form of the system: the zoom to the remembered
// width and positions in design units (as if the form were 800 pixels wide), show operations
// relative to a reference form, centring that keeps negative positions, the check on first
// display that the form lies on a monitor, minimize-all, the large caption drawn by the form
// on classic desktops, the cut-down application system menu while a modal form is active, the
// form-wide ClearKey, the answer to the query before log-off and the help handler.
//
// The value -10000 given as ATop leaves the position alone, wherever a position is handed in.
//
// The process-wide size memory (TssFormSizeMem) exists from the creation (DoCreate) of the
// first living form to the destruction of the last one, which writes it. Errors of that last
// write cannot leave a destructor and are dropped; PutKakusyukuInfo and GetKakusyukuInfo let
// errors of the file travel to the caller.

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "screen/ssFmResize.h"

using TChangeSizeEvent = std::function<void(Integer FormWidth)>;
using TQueryEndSessionEvent = std::function<bool()>;

class TssFormFmBase : public TForm, public IssZoomForm {
  CLASS_INFO(TssFormFmBase, TForm)

 public:
  // A form with a design, which the derived constructor builds.
  explicit TssFormFmBase(TComponent* AOwner);
  // A form without a design.
  TssFormFmBase(TComponent* AOwner, TCreateNew);
  ~TssFormFmBase() override;

  void WndProc(TMessage& Message) override;
  // Ignored while the platform's centring would stop a negative position at 0.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  // Paints through WM_PAINT, where the large caption is drawn.
  void Update() override;

  // ---- Properties.
  // The form's own position rule (the platform's is applied once per showing).
  TPosition Position() const { return FBeforePosition; }
  void SetPosition(TPosition Value);
  bool AutoAdjustFormPos() const { return FAutoAdjustFormPos; }
  void SetAutoAdjustFormPos(bool Value) { FAutoAdjustFormPos = Value; }
  bool AllMinimize() const { return fAllMinimize; }
  void SetAllMinimize(bool Value) { fAllMinimize = Value; }
  bool AutoGridScaled() const { return fAutoGridScaled; }
  void SetAutoGridScaled(bool Value) { fAutoGridScaled = Value; }
  bool LargeCaption() const { return fLargeCaption; }
  // A new value repaints the frame when the form has a border.
  void SetLargeCaption(bool Value);
  TShortCut ClearKey() const { return GetClearKey(); }
  // The size memory's Width (-1 when there is none).
  Integer NowFormWidth() const;
  // The form's zoom engine (none before DoCreate).
  TssFormResize* FormResize() const { return fFormResize.get(); }

  TChangeSizeEvent OnChangeSize;
  TQueryEndSessionEvent OnEndSessionQuery;

  // ---- Operations the derived forms may change.
  // The handler given to the application's OnRestore by minimize-all.
  virtual void ApplicationRestore(TObject* Sender);
  // Position before a Show or ShowModal: ATop, ALeft plus the design position at the zoom
  // when there is a reference form.
  virtual void SetShowPos(Integer ATop, Integer ALeft);
  // Position in design units relative to the reference form.
  virtual void SetShowPosEx(Integer ATop, Integer ALeft);
  virtual bool HasPublishedProp(const TComponent* Component, const String& Name) const;
  virtual TShortCut GetClearKey() const;
  // A new key is handed to every owned component that follows the form's key ("ParentClearKey").
  virtual void SetClearKey(TShortCut Value);
  virtual bool HelpHandler(Word Command, Integer Data, bool& CallHelp);
  // The zoom to NewWidth, then OnChangeSize.
  virtual void ChangeSize(Integer NewWidth);
  virtual void ShowEx(Integer ATop, Integer ALeft);
  virtual TModalResult ShowModalEx(Integer ATop, Integer ALeft);
  // SetShowPosEx without the -10000 rule.
  virtual void SetNewPosEx(Integer ATop, Integer ALeft);
  // The position relative to the reference, in design units.
  virtual void GetNowPosEx(Integer& ATop, Integer& ALeft);
  // Posts WM_CLOSE to the form.
  virtual void CloseEx();
  // Moves the form like SetNewPosEx and keeps the values as its design position.
  virtual void SetNewPos(Integer ATop, Integer ALeft);
  virtual void GetNowPos(Integer& ATop, Integer& ALeft);

  // Show and ShowModal with the position rule re-applied and SetShowPos first.
  using TForm::Show;
  using TForm::ShowModal;
  void Show(Integer ATop, Integer ALeft);
  TModalResult ShowModal(Integer ATop, Integer ALeft);

  // ---- Size memory.
  // The form goes to the size memory's Top and Left.
  void ChangeTopLeft();
  // Reads the size memory again and zooms the form to its Width (without OnChangeSize).
  void GetKakusyukuInfo();
  // The size memory takes the form's Top and Left and is written.
  void PutKakusyukuInfo();

  void ZoomMoveForm(Integer ATop, Integer ALeft) override { MoveForm(ATop, ALeft); }

  // The Top and Left of the reference form, else the size memory's.
  Integer ReferenceTop();
  Integer ReferenceLeft();
  // The form that this one is placed relative to, by class names; nullptr when none.
  static TCustomForm* FindReferenceForm(const TCustomForm* Form);

 protected:
  void DoCreate() override;
  bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
  void Resize() override;
  void Activate() override;
  void Deactivate() override;
  void DoHide() override;
  void ApplyPosition() override;

  // The steps of creation that follow the building of the design (the derived constructors
  // build it): AutoScroll off, the first display to come, the design's OnHelp handler taken
  // over. DoCreate runs them first.
  virtual void AfterDesign();

  // The first form goes to the remembered place, or to the screen centre when no width is
  // remembered (which makes the remembered width 800). Called by the derived bases' DoCreate.
  void PlaceOnCreate();
  // Moves without resizing.
  void MoveForm(Integer ATop, Integer ALeft);
  bool MovingFlag() const { return FMovingFlag; }
  bool InExMethod() const { return fInExMethod; }
  void SetInExMethod(bool Value) { fInExMethod = Value; }
  // Whether the form draws its caption itself now.
  bool UseLargeCaption() const;

 private:
  void CMShowingChanged(TMessage& Message);
  void WMSysCommand(TMessage& Message);
  void WMShowWindow(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMQueryEndSession(TMessage& Message);
  void WMPaint(TMessage& Message);
  void WMSetText(TMessage& Message);
  void WMGetText(TMessage& Message);
  void MinimizeAll();
  void CutApplicationSysMenu();
  void RestoreApplicationSysMenu();
  bool IsModalSubForm() const;
  void DrawLargeCaption(TFont& Font, bool Active);
  TRect CaptionTextRect() const;
  String FitCaptionText(HDC DC, const TRect& Rect) const;
  std::optional<TPoint> CentredPosition() const;

  bool FFirstDisp = false;
  bool FInhibitDisp = false;
  bool FAutoAdjustFormPos = true;
  bool ftmpVisible = false;
  TPosition FBeforePosition = poDesigned;
  bool fDisableSysMenu = false;
  bool fDisableApplication = false;
  std::array<Integer, 4> fSysMenu{};
  String fCaption;
  bool fLargeCaption = true;
  std::unique_ptr<TFont> fCaptionFont = std::make_unique<TFont>();
  bool fEmptyCaption = false;
  THelpEvent FOnHelp;
  std::unique_ptr<TssFormResize> fFormResize;
  Integer fDsnTop = 0;
  Integer fDsnLeft = 0;
  bool fOrgAutoScroll = false;
  bool fAllMinimize = true;
  bool FMovingFlag = true;
  bool fInExMethod = false;
  bool fAutoGridScaled = false;
  TShortCut FClearKey = 0;
  bool fLiving = false;
};

// The count of living forms of this class (from DoCreate to destruction).
Integer LivingFormCount();

#pragma once
// TssMainFmBase, the base of main forms: the program's own main window and the main windows of
// sub-programs shown over another main form. It places itself and applies the zoom on
// creation, keeps its normal size and maximized state across activations, runs its own modal
// loop (ShowModalEx) after which it may stay visible for a close delay, lets the form it
// covers follow its moves and size changes, and answers WM_CLOSE itself: closing the
// application's main form terminates the application.
//
// The published marker "IdfMainBase" and the class name "TssMainFmBase" are what the zoom
// engine and the reference-form search look for. The close delay runs on a 150-ms timer: the
// form hides after interval x ticks > CloseDelay while it keeps the foreground, at the first
// tick otherwise.

#include <memory>

#include "platform/rtl/Types.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "screen/SSFORMBASE.h"

class TssMainFmBase : public TssFormFmBase {
  CLASS_INFO(TssMainFmBase, TssFormFmBase)

 public:
  explicit TssMainFmBase(TComponent* AOwner);
  TssMainFmBase(TComponent* AOwner, TCreateNew);
  ~TssMainFmBase() override;

  void WndProc(TMessage& Message) override;

  // Destroys the form, or, while its close delay runs, leaves that to the timer's tick.
  void Free();

  // Milliseconds the form stays visible after its modal loop; 0 hides it at once.
  Cardinal CloseDelay() const { return FCloseDelay; }
  void SetCloseDelay(Cardinal Value) { FCloseDelay = Value; }
  bool ParentFormVisible() const { return fParentFormVisible; }
  void SetParentFormVisible(bool Value) { fParentFormVisible = Value; }
  bool OldStyle() const { return fOldStyle; }
  void SetOldStyle(bool Value) { fOldStyle = Value; }
  bool IdfMainBase() const { return fIdfMainBase; }
  void SetIdfMainBase(bool Value) { fIdfMainBase = Value; }
  bool FollowChildSizeOnShowModalEx() const { return fFollowChildSizeOnShowModalEx; }
  void SetFollowChildSizeOnShowModalEx(bool Value) { fFollowChildSizeOnShowModalEx = Value; }
  // The close-delay timer, nullptr until needed.
  TTimer* CloseTimer() const { return Timer; }

  // Absolute positions: MoveForm unless ATop is -10000.
  void SetShowPos(Integer ATop, Integer ALeft) override;
  void ChangeSize(Integer NewWidth) override;
  // The form's own modal loop; returns the modal result. EInvalidOperation "CannotShowModal"
  // for a visible, disabled, modal or MDI-child form.
  TModalResult ShowModalEx(Integer ATop, Integer ALeft) override;

 protected:
  void AfterDesign() override;
  void DoCreate() override;
  void Activate() override;
  void Resize() override;

 private:
  void MakeTimer();
  void TimerTick(TObject* Sender);
  void RunModalLoop();
  void WMClose(TMessage& Message);
  void WMMove(TMessage& Message);
  void WMSize(TMessage& Message);
  bool Following() const;
  TssMainFmBase* AsMainBase(TCustomForm* Form) const;

  TTimer* Timer = nullptr;
  Cardinal TimerCount = 0;
  Cardinal FCloseDelay = 0;
  TTaskWindowList WindowList;
  TCursor SaveCursor = crDefault;
  HWND ActiveWindow = 0;
  bool bDestroy = false;
  Integer fSaveWidth = 0;
  Integer fSaveHeight = 0;
  bool fParentFormVisible = false;
  bool fOldStyle = false;
  bool fNeedActivate = false;
  bool fBeforeMaximized = false;
  bool fInResize = false;
  bool fNeedSaveSize = true;
  bool fIdfMainBase = true;
  bool fFollowChildSizeOnShowModalEx = false;
};

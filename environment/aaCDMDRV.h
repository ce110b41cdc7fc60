#pragma once
// The drive-selection form of a new client folder: the candidate drives with their free space
// are offered through the machine's fixed drives; the chosen drive's candidate is selected in
// the hidden list, which the caller reads. The form ends only through OK.

#include "platform/rtl/Types.h"
#include "screen/ssDlgBase.h"

class TssButton;
class TssComboBox;
class TssDriveComboBox;
class TssLabel;

class TfmaaCDMDrv : public TssDlgFmBase {
  CLASS_INFO(TfmaaCDMDrv, TssDlgFmBase)

 public:
  explicit TfmaaCDMDrv(TComponent* AOwner);

  const String& MsgLabel1() const { return FMsgLabel1; }
  void SetMsgLabel1(const String& Value) { FMsgLabel1 = Value; }
  const String& MsgLabel2() const { return FMsgLabel2; }
  void SetMsgLabel2(const String& Value) { FMsgLabel2 = Value; }

  TssLabel* ssLb_Msg1;
  TssLabel* ssLb_Msg2;
  // The candidate entries (" X ﾄﾞﾗｲﾌﾞ (空き:n,nnnMB)"), never shown.
  TssComboBox* ssCmbBoxDRV;
  TssDriveComboBox* ssDriveComboBox;
  TssButton* ssBtOK;

 private:
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void ssBtOKClick(TObject* Sender);
  // The form is shorter by a line and the lower controls move up into its room.
  void DropLine();

  String FMsgLabel1;
  String FMsgLabel2;
};

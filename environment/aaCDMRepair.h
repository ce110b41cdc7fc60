#pragma once
// The recovery test of a check-out: when the marker of a check-out that was never checked in
// is found, the user chooses between the data as they were at the break and the data as they
// were before that check-out; the dialog shows what the control file says of the client.

#include "platform/rtl/Types.h"
#include "screen/ssMsgDlg.h"

class TaaCDMRepairDataDlg : public TssMessageDialog {
  CLASS_INFO(TaaCDMRepairDataDlg, TssMessageDialog)

 public:
  explicit TaaCDMRepairDataDlg(TComponent* AOwner);

  // dmrYes (keep the working data) or dmrNo.
  TssMDialogModalResult RepairDataDlg();
  // The notice of the same details, OK only.
  TssMDialogModalResult RepairDataDlg_ForAppend();

  String FSystemID;
  String FKanyoCD;
  String FKojinCD;
  String FKanyoName;
  String FKishu;
  String FKimatu;
  String FMonth1;
  String FMonth2;
  String FKojinName;
  String FShinkoku;
  String FSouzoku;
  String FShisan;
  String FRun;

 private:
  String Details(bool ForAppend) const;
  TssMDialogModalResult Show(const String& Title, const String& Text, TssMDialogBtnKinds Buttons,
                             TssMDialogBtnKind Default);
};

// 0: no marker of an unfinished check-out; 2: keep the working data; 3: discard them and
// unpack Org. The user is asked only when Org holds data of its own.
Integer CheckUnfinishedCheckOut(const String& KakunouDir, const String& SystemID);

// The display forms of control-file values: an eight-digit date as an era date, a Gregorian
// year with "年分" or "年". A value that does not convert is shown as it is.
String CDMDateText(const String& Value);
String CDMYearText(const String& Value, const String& Suffix);

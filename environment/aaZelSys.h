#pragma once
// The office's values of "ZELUSR2.INF" in the data folder as read-only properties, read
// afresh at every access; the questions about installed programs of the suite; and the switch
// of the office file to the office code 99999 of the sibling service mode and back.

#include <memory>

#include "foundation/aaVer.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

enum TssRqsNewUsr2 { mnu99999, mnuOriginal };

class TaaZelSys : public TComponent {
  CLASS_INFO(TaaZelSys, TComponent)

 public:
  explicit TaaZelSys(TComponent* AOwner);

  // Without the file: -1 for the numbers, an empty text, IsJimsyoName30 False.
  Integer JimsyoCode() const;
  // The long name when the file has it and it is not blank, else the short name in 60 bytes.
  String JimsyoName() const;
  String JimsyoName16() const;
  Integer ZaimuCode() const;
  String BossName() const;
  String AccessPointTel() const;
  String AccessPointTel_MDR() const;
  String AccessPointTel_KAP() const;
  String AccessPointTel_ASYNC() const;
  Integer SupplyCode() const;
  Integer AccessPointCode() const;
  // Five digits; five blanks without a file.
  String JimsyoCodeStr() const;
  bool IsJimsyoName30() const;

  // mnu99999 keeps the office's file as "zelusr2.$RQ" and writes the office code 99999;
  // mnuOriginal puts the kept file back. The office code now in force, -1 on failure.
  Integer RqsRenameZelusr2(TssRqsNewUsr2 NewCode);
  std::unique_ptr<TaaVersion> GetYourVersion(const String& ProgramID);
  String GetYourExeName(const String& ProgramID);
  bool IsInstalledYourSystem(const String& ProgramID);

 private:
  String ZelUsr2_path;
  String ZelUsr2_Dir;
};

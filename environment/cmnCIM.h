#pragma once
// The client information items of a checked-out client: items by numeric code in the COMMON
// section of the control file, mirrored into SYSTEM1 and SYSTEM2 where those hold the code.
// Every change is logged with its time in an update log shared by all systems of the client
// ("CDBUPDT" for the company, "WKJNUPDT" for one person), from which another system's control
// file takes over what changed after its own last check-in.

#include <memory>

#include "environment/aaCDM.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

enum TGetRes { Get_Err, Get_OK, Get_NOEnt, Get_NOData };
enum TAccessMode { AMHoujin, AMKojin };

class TCIManager : public TObject {
  CLASS_INFO(TCIManager, TObject)

 public:
  TCIManager();
  // A year-independent client: nothing is logged, and person-level access takes over no
  // logged updates.
  static std::unique_ptr<TCIManager> CreateByKaNendo();
  ~TCIManager() override;

  // By the kind of CI_Data passed in: an amount or a text takes the stored item, Null takes the
  // stored text. Never raises: Get_Err leaves CI_Data Null.
  TGetRes GetCIData(Integer CDB_Code, Variant& CI_Data);
  // Stores and logs an amount, a text or (Null) the cleared item when it changes. The log is
  // locked before the control file changes, so no change is written without its entry. Never
  // raises: False leaves CI_Data Null.
  bool PutCIData(Integer CDB_Code, Variant& CI_Data, TAccessMode AccessMode);
  // Takes over the logged changes made since the control file's last run. Never raises.
  bool CLDTCNTLUpDate(TAccessMode AccessMode);
  // Clears the company-level log when the fiscal year's start changed.
  void UPDTNendoChk(const String& Kishu_Date);

  TaaCDMData* CDMData() const { return FCDMData.get(); }
  // The manager takes the new client data manager over.
  void SetCDMData(std::unique_ptr<TaaCDMData> Value) { FCDMData = std::move(Value); }

 private:
  String CompanyLogName() const;
  String PersonLogName() const;
  String CtrlFileName() const;
  void Mirror(const String& Key, const String& Value, TssIniFile* Ctrl);
  void StoreCommon(const String& Key, const String& Value, TssIniFile& Ctrl);
  void ApplyLog(TssIniFile& Log, bool SkipPersonRange, TDateTime RunTime);

  std::unique_ptr<TaaCDMData> FCDMData;
  bool FKaNendo = false;
};

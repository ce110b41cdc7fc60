#pragma once
// The scan over the storage folders of many clients: on one drive or on every fixed drive,
// narrowed to an office and client, a person and a system, it lists their parsed control files.

#include "environment/aaCDMCtrl.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TssDirectory;
struct TSearchRec;

// The working object of one scan; the list is the caller's.
class TaaCDMMakeTables : public TObject {
  CLASS_INFO(TaaCDMMakeTables, TObject)

 public:
  TaaCDMMakeTables(TaaCDMCTRLList& List, const String& JimsyoCD, const String& KanyoCD, const String& KojinCD,
                   const String& SystemID, bool UseDosData);

  // Adds the storage folders of the drive ("X:") that match the codes asked for.
  void ScanDrive(const String& Drive);

 private:
  void FoundCtrlFile(TssDirectory* Dir);

  TaaCDMCTRLList& GtmpClientList;
  String GCmp_BunruiCD;
  String GCmp_KojinCD;
  String GCmp_SystemID;
  String GDrive;
  String GJimsyoCD;
  String GKanyoCD;
  String GKojinCD;
  String GSystemID;
  Integer GMaxLevel = 2147483647;
  bool fUseDosData = true;
};

// The control files (COMMON left empty) of the storage folders found; Drive "HD" or empty scans
// every fixed drive. Office and client codes narrow the scan only together. Never raises: any
// failure gives an empty list and False.
bool ScanClientData(TaaCDMCTRLList& List, const String& Drive, const String& JimsyoCD, const String& KanyoCD,
                    const String& KojinCD, const String& SystemID, bool UseDosData);

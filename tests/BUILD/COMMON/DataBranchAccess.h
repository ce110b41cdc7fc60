#pragma once
// The tests' way to the private operations of TDataBranch, which the class's public work
// reaches only through whole backups.

#include "BUILD/COMMON/Y40DataBranchCommon.h"

class TDataBranchAccess {
 public:
  static String GetClientFolderOfSystem(TMyCommonObj* c, const String& systemId, bool firstHit) {
    return TDataBranch::GetClientFolderOfSystem(c, systemId, firstHit);
  }
  static String ETAX40WDtPath(TDataBranch& b) {
    b.GetETAX40WDtPath();
    return b.FETAX40WDtPath;
  }
  static void SetETAX40WDtPath(TDataBranch& b, const String& path) { b.FETAX40WDtPath = path; }
  static String FindSendPath(TDataBranch& b, Integer kind) { return b.FindSendPath(kind); }
  // The send folders found and both statuses read.
  static void ReadSendStatuses(TDataBranch& b) {
    b.FETSndPath = b.FindSendPath(1);
    b.FELSndPath = b.FindSendPath(2);
    b.ReadETSendStatus();
    b.ReadELSendStatus();
  }
  static void ExtractLzhInFolder(const String& dir, const String& archive) {
    TDataBranch::ExtractLzhInFolder(dir, archive);
  }
  static bool IsPrevHistoryUnreceived(TMyCommonObj* c, const String& f) {
    return TDataBranch::IsPrevHistoryUnreceived(c, f);
  }
  static Integer CheckDataOnServer(TMyCommonObj* c) { return TDataBranch::CheckDataOnServer(c); }
};

#pragma once
// The process mode of a client's year as the statutory system records it around electronic
// filing (TProcModeItems, one key of "ProcMode.Ini"), and the search for the client-data
// folder of a given year below a folder (TSearchET), by the year that each folder's control
// file "Cldtctrl" records.

#include "datamodel/Y40DBCommon.h"
#include "foundation/QvNum.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

// The sending state of the companion e-filing data.
enum TEtaxSendStatus : Byte {
  essInit, essNotXmlConv, essUnTransmitted, essUnReceived, essReceiveError, essCompleted
};

class TProcModeItems : public TObject {
  CLASS_INFO(TProcModeItems, TObject)

 public:
  TProcModeItems();

  // Every item but IsSysDisagreement, which stays the target's own; Id by value.
  void Assign(const TProcModeItems& Source);

  TRirekiProcessDiv ProcessDiv = rpdInit;
  bool IsSansho = false;
  bool HasNextData = false;
  // Id of the current electronic-filing history row; null at first.
  TQvNum Id;
  bool IsDataBranch = false;
  bool IsTounen = true;
  TEtaxSendStatus ETaxSendStatus = essInit;
  bool IsSysDisagreement = false;
  // The items were read from "ProcMode.Ini"; further reads are skipped.
  bool IsReadingCompleted = false;
};

class TSearchET : public TObject {
  CLASS_INFO(TSearchET, TObject)

 public:
  TSearchET();

  // The first folder below sPath, in walk order, whose "Cldtctrl" records iYear (folders
  // whose names end in "0000" never count); without one, the result of the last search.
  String Execute(Integer iYear, const String& sPath);

 private:
  // Walks Dir and the folders below it; True once a folder was found.
  bool WalkFolder(const String& Dir);
  bool IsYearFolder(const String& Dir) const;

  Integer FNenbun = -1;
  String FTargetPath;
};

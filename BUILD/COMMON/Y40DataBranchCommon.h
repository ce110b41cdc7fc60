#pragma once
// The process mode of a client's year as the statutory system records it around electronic
// filing (TProcModeItems, one key of "ProcMode.Ini"), the search for the client-data folder
// of a given year below a folder (TSearchET), by the year that each folder's control file
// "Cldtctrl" records, and the client's data branched along the attempts of the companion
// e-filing program "ETAX40_W" (TDataBranch).

#include <memory>

#include "BUILD/COMMON/Y40Common.h"
#include "datamodel/Y40DBCommon.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDir.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TMyCommonObj;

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

// The statutory system's data folder: the folder of the registered command line of "RIVEV"
// without its last 7 characters; empty for a command line that is quoted or too short.
String GetStatutoryDataRoot();

// The answer of TDataBranch::CheckETAX40_W.
enum TETChkResult : Byte { ecrInit, ecrOk, ecrNG };

// Work on one client context: the companion program's data folder of the client and year,
// the sending state of its newest e-Tax and eLTAX attempts, and the backups of the sent data
// and of the working folder per attempt. The class functions need no instance: the process
// mode of a client's year, the folders of the attempt a process mode names, and the check of
// the companion program's data.
class TDataBranch : public TY40ClassBase {
  CLASS_INFO(TDataBranch, TY40ClassBase)
  friend class TDataBranchAccess;

 public:
  // Nothing is read; commonObj is not owned.
  explicit TDataBranch(TMyCommonObj* commonObj);
  ~TDataBranch() override;

  TEtaxSendStatus ETSndStatus() const { return FETSndStatus; }
  TEtaxSendStatus ELSndStatus() const { return FELSndStatus; }
  bool IsBackUp() const { return FIsBacUp; }

  // Entries of "ProcMode.Ini" in the host system's program folder: section nenbun, key
  // bunruiCode, eight comma-separated items. ReadProcMode resets items (IsSysDisagreement
  // keeps its value) and answers True only for a whole, valid entry. While the host program's
  // folder is unknown there is no entry, and a write or deletion raises EssIniError.
  static bool ReadProcMode(const String& bunruiCode, const String& nenbun, TProcModeItems* items);
  static void WriteProcMode(const String& bunruiCode, const String& nenbun, const TProcModeItems* items);
  static void EntryDelProcMode(const String& bunruiCode, const String& nenbun);
  // The entry as one number; the conversion error for an entry of eight items.
  static TprocessModeDiv GetNowProcessMode(const String& bunruiCode, const String& nenbun);

  // The attempt's backup folder (client folder\Trn\ET\nn) and its working copy (...\Trn);
  // the client folder and its working folder when the history names no backup.
  static String GetDataPath(TMyCommonObj* commonObj, const TProcModeItems* procModeItems);
  static String GetY40DataPath(TMyCommonObj* commonObj, const TProcModeItems* procModeItems);

  // Whether the companion program's data of the client are consistent with the client's own.
  static TETChkResult CheckETAX40_W(TMyCommonObj* commonObj);

  // The sent data and the working folder backed up per completed attempt.
  void MakeBackUpForAll();
  void MakeBackUpForET();
  void MakeBackUpForEL();
  void MakeBackUpForShomen();
  void BackUpJukenbo();

  // trnDir is a working folder.
  static void MakeZenFolder(const String& trnDir, const String& exeDir);
  static void DeleteNormal(const String& trnDir);
  static void MakeY40NDtMv(const String& trnDir);
  static void DeleteY40NDtMv(const String& trnDir);
  // trnDir is a client folder: its database is trnDir\Trn\Y40DATA.KFB. Without that database
  // they fail their assertion; without its client row they change nothing.
  static void ClearIsChangeXX(const String& trnDir);
  static void ClearEtSkDvAndFstMrgDv(const String& trnDir);
  static void DeleteReSendRecord(const String& trnDir);

 private:
  static String GetClientFolder(TMyCommonObj* commonObj);
  // The RirekiPath of the e-Tax history row id below clientFolder\Trn; empty when the row is
  // missing or its path names no attempt's folder.
  static String AttemptPath(const String& clientFolder, Integer id);
  static String GetClientFolderOfSystem(TMyCommonObj* commonObj, const String& systemId, bool firstHit);
  void GetETAX40WDtPath();
  String GetETAX40WDtPathFromDll();
  static String GetRqsClientDataPath(TMyCommonObj* commonObj);
  // kind 1 e-Tax, 2 eLTAX.
  String FindSendPath(Integer kind);
  void ReadETSendStatus();
  void ReadELSendStatus();
  static void ExtractLzhInFolder(const String& dir, const String& archive);
  static bool HasEtaxProgramFolder(const String& f, const String& jimuCD, const String& kanyoCD);
  static bool HasUvrModeFile(const String& f);
  static bool IsPrevHistoryUnreceived(TMyCommonObj* commonObj, const String& f);
  static Integer CheckDataOnServer(TMyCommonObj* commonObj);
  static String BoolToDigit(bool value);

  bool PrepareETBackUp();
  bool NeedETSentCopy();
  bool CopyETSentData();
  // True when the attempt's backup exists afterwards.
  bool BackUpETWork();
  bool PrepareELBackUp();
  bool NeedELSentCopy();
  bool CopyELSentData();
  // True when the attempt's backup exists afterwards.
  bool BackUpELWork();
  void MakeELBackUp();
  // The backup of the newest attempt holds its marker but may have been cut off after its sent
  // data took their place: the working folder's sent folder goes, the history row names the
  // backup, and for eLTAX the next attempt is opened.
  void CompleteETBackUp();
  void CompleteELBackUp();
  bool HasELXmlFile(const String& folder);
  void StopDirWalk(TssDirectory* dir, const TSearchRec& rec);
  void AllowETRowDelete();
  static void CopyJukenboTable(const String& srcDir, const String& dstDir);

  TMyCommonObj* FCommonData;
  String FETAX40WDtPath;
  String FETSndPath;
  String FELSndPath;
  TEtaxSendStatus FETSndStatus = essInit;
  TEtaxSendStatus FELSndStatus = essInit;
  bool FIsBacUp = false;
  String FTrnDir;
  std::unique_ptr<TssDirWalk> FDirWalk;
};

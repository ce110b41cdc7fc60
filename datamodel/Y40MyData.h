/*
 * Holds caller-supplied values plus one owned manager, which it hands out as a raw pointer. The
 * setters store what they are given without checking it or touching the other members, so the
 * caller must keep related values in step. What is derived is the new client's folder, asked from
 * the manager once IsNewData is set. The accessors take no lock, so an object shared between
 * threads needs outside synchronization.
 */
#pragma once
// The context of one piece of work on a client: office, client, person, year and paths, and
// the client information manager with its client data manager. The caller checks the data out
// and in through the manager and records the outcome here.

#include <memory>

#include "datamodel/Y40DBCommon.h"
#include "environment/cmnCIM.h"
#include "foundation/Y40ClassBase.h"
#include "platform/rtl/Types.h"

// A printer by its driver's and its port's names.
struct TPrinterNames {
  // The two constants below fill this struct by position, driver first; both fields are String, so
  // reordering them would swap the names without a compile error.
  String DriverName;
  String PortName;
};
// The virtual PDF printer of an outside vendor, and the edition of it made for the suite.
inline const TPrinterNames PDFPrinter{u"PDF Virtual Printer", u"PDFVP:"};
inline const TPrinterNames ZELPDFPrinter{u"ZEL PDF Printer", u"ZELPDF:"};

// Cannot be copied, since the manager sits in a unique_ptr; pass the object by pointer or
// reference so that everyone records into the same one.
class TMyCommonObj : public TY40ClassBase {
  CLASS_INFO(TMyCommonObj, TY40ClassBase)

 public:
  // With value the client is year-independent (its manager logs nothing).
  explicit TMyCommonObj(bool value);
  ~TMyCommonObj() override;

  // Borrowed pointer: it ends with this object or at the next SetFCIManager. It is null after an
  // empty pointer was set, which is why NewDataPath tests it before use.
  TCIManager* FCIManager() const { return FFCIManager.get(); }
  // Takes ownership and destroys the former manager, so pointers got earlier from FCIManager must
  // not be used afterwards. The full archive check was turned on by the constructor for its own
  // manager only; a replacement keeps the setting it comes with.
  void SetFCIManager(std::unique_ptr<TCIManager> Value) { FFCIManager = std::move(Value); }
  // The text getters return references to the members: a kept reference shows the new text after
  // the setter runs and dangles once the object is gone. Copy the String where the old value is
  // still needed.
  const String& Drive() const { return FDrive; }
  void SetDrive(const String& Value) { FDrive = Value; }
  const String& SysNendo() const { return FSysNendo; }
  void SetSysNendo(const String& Value) { FSysNendo = Value; }
  const String& JimuCD() const { return FJimuCD; }
  void SetJimuCD(const String& Value) { FJimuCD = Value; }
  const String& JimuName() const { return FJimuName; }
  void SetJimuName(const String& Value) { FJimuName = Value; }
  const String& KanyoCD() const { return FKanyoCD; }
  void SetKanyoCD(const String& Value) { FKanyoCD = Value; }
  const String& KojinCD() const { return FKojinCD; }
  void SetKojinCD(const String& Value) { FKojinCD = Value; }
  const String& Shogo() const { return FShogo; }
  void SetShogo(const String& Value) { FShogo = Value; }
  const String& ShogoKana() const { return FShogoKana; }
  void SetShogoKana(const String& Value) { FShogoKana = Value; }
  const String& Address1() const { return FAddress1; }
  void SetAddress1(const String& Value) { FAddress1 = Value; }
  const String& Address2() const { return FAddress2; }
  void SetAddress2(const String& Value) { FAddress2 = Value; }
  const String& Tel1() const { return FTel1; }
  void SetTel1(const String& Value) { FTel1 = Value; }
  const String& Tel2() const { return FTel2; }
  void SetTel2(const String& Value) { FTel2 = Value; }
  const String& Tel3() const { return FTel3; }
  void SetTel3(const String& Value) { FTel3 = Value; }
  bool RQSFlag() const { return FRQSFlag; }
  void SetRQSFlag(bool Value) { FRQSFlag = Value; }
  const String& RQSDtMove() const { return FRQSDtMove; }
  void SetRQSDtMove(const String& Value) { FRQSDtMove = Value; }
  const String& RQSDtPath() const { return FRQSDtPath; }
  void SetRQSDtPath(const String& Value) { FRQSDtPath = Value; }
  // Stored text, set by the caller; unlike NewDataPath it is not asked from the data manager and
  // does not follow changes made there.
  const String& DataPath() const { return FDataPath; }
  void SetDataPath(const String& Value) { FDataPath = Value; }
  const String& TrnDataPath() const { return FTrnDataPath; }
  void SetTrnDataPath(const String& Value) { FTrnDataPath = Value; }
  const String& Hansu() const { return FHansu; }
  void SetHansu(const String& Value) { FHansu = Value; }
  const String& SystemID() const { return FSystemID; }
  void SetSystemID(const String& Value) { FSystemID = Value; }
  const String& SystemName() const { return FSystemName; }
  void SetSystemName(const String& Value) { FSystemName = Value; }
  bool DtChkOut() const { return FDtChkOut; }
  void SetDtChkOut(bool Value) { FDtChkOut = Value; }
  const String& Printer() const { return FPrinter; }
  void SetPrinter(const String& Value) { FPrinter = Value; }
  const String& Y40DataPath() const { return FY40DataPath; }
  void SetY40DataPath(const String& Value) { FY40DataPath = Value; }
  const String& Y40ZenPath() const { return FY40ZenPath; }
  void SetY40ZenPath(const String& Value) { FY40ZenPath = Value; }
  const String& Y40DosPath() const { return FY40DosPath; }
  void SetY40DosPath(const String& Value) { FY40DosPath = Value; }
  const String& JhxDosPath() const { return FJhxDosPath; }
  void SetJhxDosPath(const String& Value) { FJhxDosPath = Value; }
  const String& DosDataCnv() const { return FDosDataCnv; }
  void SetDosDataCnv(const String& Value) { FDosDataCnv = Value; }
  // Starts false whatever flag the constructor was given, because that flag only selects the
  // manager and is not stored. Code that needs both to agree must set it.
  bool KaNendo() const { return FKaNendo; }
  void SetKaNendo(bool Value) { FKaNendo = Value; }
  const String& Nenbun() const { return FNenbun; }
  void SetNenbun(const String& Value) { FNenbun = Value; }
  const String& SaSystemDiv() const { return FSaSystemDiv; }
  void SetSaSystemDiv(const String& Value) { FSaSystemDiv = Value; }
  const String& KansaTCD() const { return FKansaTCD; }
  void SetKansaTCD(const String& Value) { FKansaTCD = Value; }
  const String& KansaTName() const { return FKansaTName; }
  void SetKansaTName(const String& Value) { FKansaTName = Value; }
  bool Y40Update() const { return FY40Update; }
  void SetY40Update(bool Value) { FY40Update = Value; }
  bool JimuUpdate() const { return FJimuUpdate; }
  void SetJimuUpdate(bool Value) { FJimuUpdate = Value; }
  const String& Dairi_ID() const { return FDairi_ID; }
  void SetDairi_ID(const String& Value) { FDairi_ID = Value; }
  const String& Dairi_ID_Hojin() const { return FDairi_ID_Hojin; }
  void SetDairi_ID_Hojin(const String& Value) { FDairi_ID_Hojin = Value; }
  const String& Dairi_ID_Local() const { return FDairi_ID_Local; }
  void SetDairi_ID_Local(const String& Value) { FDairi_ID_Local = Value; }
  const String& Dairi_ID_Hjn_Local() const { return FDairi_ID_Hjn_Local; }
  void SetDairi_ID_Hjn_Local(const String& Value) { FDairi_ID_Hjn_Local = Value; }
  // Gates NewDataPath: while false, that method returns empty text without asking the manager.
  // With true, the folder is read from the data manager at each call and not stored here.
  bool IsNewData() const { return FIsNewData; }
  void SetIsNewData(bool Value) { FIsNewData = Value; }
  // The four outcome flags are independent: setting one leaves the others, and nothing in this
  // class clears them. An object used for a second round must have them reset by the caller.
  bool HasErrCheckOut() const { return FHasErrCheckOut; }
  void SetHasErrCheckOut(bool Value) { FHasErrCheckOut = Value; }
  bool HasErrCheckIn() const { return FHasErrCheckIn; }
  void SetHasErrCheckIn(bool Value) { FHasErrCheckIn = Value; }
  bool IsExceptCheckOut() const { return FIsExceptCheckOut; }
  void SetIsExceptCheckOut(bool Value) { FIsExceptCheckOut = Value; }
  bool IsExceptCheckIn() const { return FIsExceptCheckIn; }
  void SetIsExceptCheckIn(bool Value) { FIsExceptCheckIn = Value; }
  bool IsKanedoSave() const { return FIsKanedoSave; }
  void SetIsKanedoSave(bool Value) { FIsKanedoSave = Value; }
  TGoukeiMakeDiv GoukeiMakeDiv() const { return FGoukeiMakeDiv; }
  void SetGoukeiMakeDiv(TGoukeiMakeDiv Value) { FGoukeiMakeDiv = Value; }
  // The new storage folder of a newly created client, else empty.
  String NewDataPath() const;

 private:
  std::unique_ptr<TCIManager> FFCIManager;
  // The String members have no initializer and start empty, so a value that was never set cannot
  // be told from one set to empty text.
  String FDrive;
  String FSysNendo;
  String FJimuCD;
  String FJimuName;
  String FKanyoCD;
  String FKojinCD;
  String FShogo;
  String FShogoKana;
  String FAddress1;
  String FAddress2;
  String FTel1;
  String FTel2;
  String FTel3;
  // The one flag that starts true: an object on which SetRQSFlag was never called reports true,
  // while the other flags report false.
  bool FRQSFlag = true;
  String FRQSDtMove;
  String FRQSDtPath;
  String FDataPath;
  String FTrnDataPath;
  String FHansu;
  String FSystemID;
  String FSystemName;
  bool FDtChkOut = false;
  String FPrinter;
  String FY40DataPath;
  String FY40ZenPath;
  String FY40DosPath;
  String FJhxDosPath;
  String FDosDataCnv;
  bool FKaNendo = false;
  String FNenbun;
  String FSaSystemDiv;
  String FKansaTCD;
  String FKansaTName;
  bool FY40Update = false;
  bool FJimuUpdate = false;
  String FDairi_ID;
  String FDairi_ID_Hojin;
  String FDairi_ID_Local;
  String FDairi_ID_Hjn_Local;
  bool FIsNewData = false;
  bool FHasErrCheckOut = false;
  bool FHasErrCheckIn = false;
  bool FIsExceptCheckOut = false;
  bool FIsExceptCheckIn = false;
  bool FIsKanedoSave = false;
  TGoukeiMakeDiv FGoukeiMakeDiv = gmdInit;
};

#pragma once
// The client data manager: one client's data for one statutory system in a storage folder of
// its own, packed at rest in "Org" (one LHA archive per folder) and checked out into "Trn" for
// work, under the lock of the folder's control file "CLDTCTRL". Markers "ssAbort.ini" in Trn
// (and in Org) tell a later check-out that the last one was never checked in, so that the
// user can choose which data to go on with.
//
// The states of a storage folder between operations (no lock held), the first row that
// matches, with what the next check-out (DoCheckOut) does and then the check-in (DoCheckIn)
// of that check-out. Trn's marker stands from a check-out's unpacking until a check-in has
// stored the data; Org's stands while a check-in empties and refills Org. "Kept" holds the
// members that a check-out could not write (names the file system refuses), which the
// check-in packs again; it goes with the check-in.
//
//   state                              next check-out                      then its check-in
//   S0 no storage folder, the folder   puts it back (not while its lock is as for the rest
//      set aside beside it (<seq>.old) held), then as for the rest
//   S1 aside folders Trn.000, Org.000, removes them under the lock, then   as for the rest
//      Kept.000, WrkIn.000, WrkOut.000 as for the rest of the folder
//      inside; <seq>.000 ..., <seq>.old
//      beside the folder
//   S2 no Org, Trn marked              keeps Trn without asking (1)        makes Org, stores Trn
//   S3 no Org, Trn not marked          refused, cdmCheckOutNoOrg           -
//   S4 Org marked, Trn marked          keeps Trn without asking (1)        stores Trn, Org whole
//   S5 Org marked, Trn not marked      refused, cdmOrgUnfinished           -
//   S6 Trn marked, Org without files   keeps Trn without asking (1)        stores Trn and Kept
//   S7 Trn marked, Org with files      asks: はい keeps Trn (1);            stores Trn and Kept
//                                      いいえ unpacks Org, Kept anew (0)
//   S8 Trn not marked                  Trn goes, unpacks Org, marks Trn (0) stores Trn, Trn goes
//   S9 at rest: Org, no Trn            unpacks Org, marks Trn (0)          stores Trn, Trn goes
//
// Where each arises: S0 an AssignData cut between its two renames (the next AssignData or
// Rename of the folder puts it back too, and no new folder takes its number); S1 a removal
// (RemoveFolder) cut after its rename, beside the folder an AssignData or a Rename cut while
// it copied or once its copy had taken the folder's place (AssignData removes them too); S2
// and S3 a deletion
// (Delete) cut after Org went, S3 also a Rename's source, whose data stand under the new codes
// and which Rename's retry removes; S4 a check-in cut while Org was torn; S5 no operation (a
// marker removed by hand); S6 and S7 a check-out whose holder ended without a check-in; S8 a
// check-in cut after Trn's marker went; S9 a finished check-in. The check-in runs only under
// its check-out's lock (else cdmNotCheckedOut), packs nothing while a program has a database of
// Trn attached (cdmLockedElsewhere), and never stores over stored data a Trn without data
// files (cdmNoDataToStore), nor one with a database file that a cut left so that no engine
// opens it (cdmBrokenDatabase); Trn goes only through RemoveTrn (aaCDMTrn.cpp). The test
// aaCDMStateTest.EveryStateOfTheTable walks the table.
//
// The class's source files: aaCDM.cpp (the codes, the control file, the lock, check-out,
// check-in and the other data operations) and aaCDMTrn.cpp (the working folder Trn: when it
// may go, and the inventory that decides it); aaCDMShared.h holds what they share.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "environment/aaCDMCtrl.h"
#include "environment/aaCDMError.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

class TssIniFile;

enum TaaDriveType { adtHD, adtFD, adtMO, adtCDRW };

class TaaCDMData : public TObject {
  CLASS_INFO(TaaCDMData, TObject)

 public:
  TaaCDMData();
  TaaCDMData(const String& ADrive, const String& AJimsyoCD, const String& AKanyoCD, const String& AKojinCD,
             const String& ASystemID, const String& ASeqNo);
  explicit TaaCDMData(const String& AKakunouDir);
  ~TaaCDMData() override;

  // Creates Path with its parents; the company root of Path's drive first, with the suite's
  // access entry, when Path lies below it.
  virtual bool ForceDirectoriesWithAce(const String& Path);
  // 0: unpacked from Org; 1: the working data of an interrupted check-out were kept. The
  // lock is taken first and the markers judged only then, so that another holder's work in
  // progress is never taken for a break (and no one refused is asked about one). The object
  // stays locked. Every failure is logged and raised as ECDMError (cdmCheckOutFailed for an
  // error without a code of its own). Without Org (and no working data to keep) it fails with
  // cdmCheckOutNoOrg; with Org's marker but not Trn's, with cdmOrgUnfinished. A member of an
  // archive that cannot be written (a refused name, a link, a member named as an earlier one
  // but for case) is left out, recorded in the error log and kept aside, packed, for the next
  // check-in; the other members are unpacked, each archive in one pass. A write that fails
  // otherwise (a full disk, denied access) fails the check-out with the archiver's code, and so
  // do archives whose members, as listed, need more than the drive has free, before anything is
  // written.
  virtual Integer CheckOut();
  // Packs Trn into Org (with the members the check-out kept aside), writes the control file
  // and unlocks. Every failure is logged and raised as ECDMError (cdmCheckInFailed for an
  // error without a code of its own). Before anything changes it refuses a Trn that holds what
  // cannot be stored as it is (cdmUnstorableName: a name without a stored form, an entry the
  // Windows layer does not show, a path too long, names that differ only in case, a link to a
  // folder), a Trn without any data file while Org holds stored data beyond the members
  // kept aside (cdmNoDataToStore), a Trn one of whose databases a program has attached, as
  // while another holder has the data (cdmLockedElsewhere), and one with a database file that
  // a cut left so that no engine opens it, while Org holds stored data (cdmBrokenDatabase,
  // naming the file: FindBrokenDatabase of aaCDMInUse.h). Trn keeps its marker until Org
  // holds the new data whole and the control file is written, so that a check-out after any
  // failure finds either the old or the new data whole, and a repeated check-in completes a
  // failed one.
  virtual Integer CheckIn();
  virtual Integer DllProcEnter();
  virtual Integer DllProcExit();
  // Deletes every file below Path; with the flag or DoDelSubDirWhenNT its sub-folders too.
  virtual bool ClearDir(const String& Path, bool ForceDeleteSubfolder);
  // A new storage folder (the next free sequence number) on ADrive, or on a fixed drive found
  // when ADrive is "HD" or empty; AFreeSize in KB. A locked object keeps its codes and makes
  // no folder (cdmAppendFailed).
  virtual bool Append(const String& ADrive, Integer AFreeSize);
  // Replaces this storage folder by a copy of ACDMData's, made beside it and put in its place
  // once whole, under both locks; a failure leaves this folder as it was. Refused onto the
  // folder itself (cdmAssignTargetNotLocked), over a Trn that holds an unfinished check-out's
  // work (cdmAssignTargetNotRemoved), and from a source holding entries that a copy cannot
  // carry (cdmUnstorableName, as Rename). The waits for either lock use this object's RetryCount and
  // WaitingTime; ACDMData's settings stay as they were.
  virtual bool AssignData(TaaCDMData* ACDMData);
  // Deletes the storage folder and the parents it leaves empty; its Trn goes under the lock.
  virtual bool Delete();
  // Moves the storage folder under other codes (an empty argument keeps the code); the object
  // then names the moved folder. The copy takes the target's name by one rename once whole. A
  // source without Org is refused (cdmRenameNoFolder), and one holding entries that a copy
  // cannot carry (names the Windows layer does not show, entries neither files nor folders)
  // with cdmUnstorableName, naming them.
  virtual bool Rename(const String& AJimsyoCD, const String& AKanyoCD, const String& AKojinCD,
                      const String& ASystemID);
  virtual bool IsGoodCodes();
  // The control file's SYSTEM0 names this very folder.
  virtual bool IsGoodCTRL(const String& CTRLPath);
  // Every folder of Org with an archive (that holds any member not kept aside) has unpacked
  // files in its Trn counterpart.
  virtual bool IsGoodCheckOutFiles(const String& AKakunouDir);
  // The lock's object belongs to the folder of the codes it was taken under; a refused lock
  // leaves none behind.
  virtual bool Lock();
  // Removes Trn when it holds nothing that is not stored (see RemoveTrn), then releases the
  // lock. Without the lock nothing is removed. Whatever the answer, the object no longer counts
  // as locked; False when Trn was to go and could not.
  virtual bool UnLock();
  virtual bool IsLocked();
  // Writes CTRLData into the storage folder's control file.
  virtual void FlashCldtcntrl();
  virtual void SetAllCodes(const String& ADrive, const String& AJimsyoCD, const String& AKanyoCD,
                           const String& AKojinCD, const String& ASystemID, const String& ASeqNo);
  virtual void ClearAllCodes();

  TaaDriveType DriveType() const { return FDriveType; }
  void SetDriveType(TaaDriveType Value) { FDriveType = Value; }
  // Writing a code is ignored while this object holds the lock (or, inside a library
  // procedure, the flag lock).
  const String& Drive() const { return FDrive; }
  void SetDrive(const String& Value);
  const String& JimsyoCD() const { return FJimsyoCD; }
  void SetJimsyoCD(const String& Value);
  const String& KanyoCD() const { return FKanyoCD; }
  void SetKanyoCD(const String& Value);
  const String& KojinCD() const { return FKojinCD; }
  void SetKojinCD(const String& Value);
  const String& SystemID() const { return FSystemID; }
  void SetSystemID(const String& Value);
  const String& SeqNo() const { return FSeqNo; }
  void SetSeqNo(const String& Value);
  String KakunouDir() const;
  // The drive and the five codes of the path, upper-cased.
  void SetKakunouDir(const String& Value);
  String DataDir() const { return KakunouDir() + u"\\Trn"; }
  Integer RetryCount() const { return FRetryCount; }
  void SetRetryCount(Integer Value) { FRetryCount = Value; }
  Integer WaitingTime() const { return FWaitingTime; }
  void SetWaitingTime(Integer Value) { FWaitingTime = Value; }
  TaaCDMCTRLData* CTRLData() const { return FCTRLData.get(); }
  bool NonReWriteInI() const { return FNonReWriteInI; }
  void SetNonReWriteInI(bool Value) { FNonReWriteInI = Value; }
  bool DoDelDirWhenNT() const { return FDoDelDirWhenNT; }
  void SetDoDelDirWhenNT(bool Value) { FDoDelDirWhenNT = Value; }
  bool DoDelSubDirWhenNT() const { return FDoDelSubDirWhenNT; }
  void SetDoDelSubDirWhenNT(bool Value) { FDoDelSubDirWhenNT = Value; }
  bool LargeCaption() const { return FLargeCaption; }
  void SetLargeCaption(bool Value) { FLargeCaption = Value; }
  bool FullLzhCheck() const { return FFullLzhCheck; }
  void SetFullLzhCheck(bool Value) { FFullLzhCheck = Value; }
  // Kept for its callers; it changes nothing: the check-out marker always stays in Trn until
  // a check-in has stored the data (a marker deleted before would let the next check-out
  // unpack Org over unstored work), and it never goes into the top archive.
  bool DelayAbortFile() const { return FDelayAbortFile; }
  void SetDelayAbortFile(bool Value) { FDelayAbortFile = Value; }

  // The control file of a folder: read into CTRLData, written from Data, or only its SYSTEM0
  // codes from the folder's path. ECDMError 9000 on any failure.
  void ReadCtrlFile(const String& Folder);
  void WriteCtrlFile(const String& Folder, const TaaCDMCTRLData& Data);
  void WriteCtrlSystem0(const String& Folder);
  // The same into the control file of Folder, with the codes of the folder Named.
  void WriteCtrlFile(const String& Folder, const String& Named, const TaaCDMCTRLData& Data);
  void WriteCtrlSystem0(const String& Folder, const String& Named);

  Integer CmbBoxDrv_idx = 0;
  // The candidate drives of the last Append on "HD" or an empty drive, as the drive-selection
  // form lists them (" X ﾄﾞﾗｲﾌﾞ (空き:n,nnnMB)").
  TStringList FToDrvList;

 protected:
  // The candidate chosen among several drives for Append (" X ﾄﾞﾗｲﾌﾞ (空き:n,nnnMB)" each) in the
  // drive-selection form.
  virtual Integer SelectAppendDrive(const TStringList& Candidates);

 private:
  bool TakeAppendDrive(const String& Drive);
  Integer AppendDialog(char16_t Drive, const String& Text);
  void CreateStorageFolder();
  void Initialize();
  bool SetsCode(String& Field, const String& Value);
  void CheckCodes(Integer Base);
  void WaitWhileLocked(TaaCDMData& Target, Integer Code);
  void RunLogged(const String& Process, Integer FailureCode, const std::function<void()>& Work);
  Integer DoCheckOut();
  void DoCheckIn();
  void Unpack();
  Integer ExtractArchive(const String& Archive, const String& Folder, std::vector<String>& Skipped);
  void LogSkippedMembers(const String& Archive, const std::vector<String>& Names);
  void CheckStorableNames();
  bool ClearOrg(const String& Org, bool ForceDeleteSubfolder);
  // UnLock without Trn's removal.
  void ReleaseLock();
  void PackTree(const String& Trn, const String& Work);
  void PackSubFolders(const String& Trn, const String& Folder, const String& Work);
  void CompressFolder(const String& Source, const String& Target, const String& Work);
  void CarryKeptMembers(const String& Kept, const String& Work);
  bool CopyFolderTree(const String& Src, const String& Dst);
  // The copy on the disk, files and folders, when it answers True: for a copy that a marker, a
  // rename into place or the removal of its source relies on.
  bool CopyFolderTreeDurably(const String& Src, const String& Dst);
  void WriteMarker(const String& Folder);
  void WriteCDMStartDataDir();
  void LogCDMError(const String& Process, const std::exception& Error, Cardinal LastError);
  template <typename Work>
  auto WithControlFile(const String& Folder, Work work);

  // ---- The working folder (aaCDMTrn.cpp)
  // Why Trn may go: a check-in stored it whole in Org and wrote the control file (Stored); the
  // user discarded the interrupted work, and Org is unpacked in its place (Discarded); or only
  // when it holds nothing that is not stored (IfStored).
  enum class TTrnRemoval { Stored, Discarded, IfStored };
  bool RemoveTrn(TTrnRemoval Why);
  bool TrnHoldsOnlyStoredData();
  // Takes the inventory of Trn as the check-out has just unpacked it (FUnpackedTrn).
  void RecordUnpackedTrn();

  bool FInDllProc = false;
  bool FDllLock = false;
  TaaDriveType FDriveType = adtHD;
  String FDrive;
  String FJimsyoCD;
  String FKanyoCD;
  String FKojinCD;
  String FSystemID;
  String FSeqNo;
  Integer FFreeSize = 0;
  Integer FRetryCount = 50;
  Integer FWaitingTime = 200;
  std::unique_ptr<TaaCDMCTRLData> FCTRLData;
  Int64 FZelDTSize = 0;
  std::unique_ptr<TssIniFile> CTRLIni;
  // Exactly while this object holds the lock.
  bool FMyLocked = false;
  // The entries of Trn as this object's check-out unpacked them, while it holds the lock (none
  // when they could not all be read), and the file system's time of the marker written after
  // them: a file changed since then or at that very tick is judged by its bytes.
  struct TTrnInventory {
    Int64 Since = 0;
    std::vector<String> Entries;
  };
  std::optional<TTrnInventory> FUnpackedTrn;
  bool FNonReWriteInI = false;
  bool NT_OS = true;
  bool AboveWinXP = true;
  bool FDoDelDirWhenNT = true;
  bool FDoDelSubDirWhenNT = false;
  bool FLargeCaption = true;
  bool FFullLzhCheck = false;
  bool FDelayAbortFile = true;
  bool FInAssignDataProc = false;
};

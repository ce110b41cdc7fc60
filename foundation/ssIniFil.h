#pragma once
// The library's ini-file engine and the file lock that guards it between processes.
//
// TssIniFile reads the whole file into a model that keeps every line (comments, empty lines,
// order, repeated sections and keys), serves all reads and writes from it and rewrites the
// file whole when it changed. The rewrite goes to a temporary file in the same folder that is
// then renamed over the file, so a failed rewrite leaves the old file as it was.
//
// Programs of the suite share ini files through TssFileLock: the lock is the exclusive open of
// the side file beside the ini file (its extension replaced by "._@#"), and a test for another
// process writing the ini file itself. Waits pump the window messages (WaitWithMessages).
//
// Life of a TssIniFile: create; Lock (unless IsLocked); read and write; Unlock or Close, which
// write the changes and release the lock, also when the write fails. The destructor releases
// the lock but writes nothing: changes not brought to the file by Unlock, Close or UpdateFile
// are dropped.

#include <memory>

#include "foundation/ssList.h"
#include "foundation/ssStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/win/WinFile.h"

// Every error of this unit carries this ErrorCode.
inline constexpr Integer ssIniErrorCode = 9000;
RTL_EXCEPTION(EssIniError, ECodedException);

class TssFileLock : public TObject {
  CLASS_INFO(TssFileLock, TObject)

 public:
  // The defaults are 30 tries, 200 ms apart.
  explicit TssFileLock(const String& FileName, Integer RetryCount = 30, Integer WaitingTime = 200);
  ~TssFileLock() override;
  TssFileLock(const TssFileLock&) = delete;
  TssFileLock& operator=(const TssFileLock&) = delete;

  // Whether another process writes the guarded file (or holds it without sharing reading),
  // still after RetryCount tries or RetryCount × WaitingTime ms. A missing file is not.
  bool isOccupied();
  // Takes the side file: True at once when this object holds it; False when the file is
  // occupied or the side file stays held elsewhere through RetryCount attempts.
  bool Lock();
  // Closes and deletes the side file when this object holds it.
  void UnLock();
  // Whether this object holds the lock, the guarded file is occupied right now, or the side
  // file cannot be opened exclusively. The probe leaves the side file behind.
  bool IsLocked();
  // The same on another file, for this call only. A non-empty WaitingTime or RetryCount text
  // replaces the setting (EConvertError when it is no number). Use Lock and UnLock in pairs on
  // the same FileName.
  bool Lock(const String& FileName, const String& WaitingTime, const String& RetryCount);
  void UnLock(const String& FileName);
  bool IsLocked(const String& FileName);

  // Whether this object holds a side file.
  bool IsHeld() const { return FFHdl != nullptr; }
  const String& FileName() const { return FFileName; }
  Integer WaitingTime() const { return FWaitingTime; }
  void SetWaitingTime(Integer Value) { FWaitingTime = Value; }
  Integer RetryCount() const { return FRetryCount; }
  void SetRetryCount(Integer Value) { FRetryCount = Value; }

 private:
  String SideFileName() const;
  bool OccupiedNow() const;
  bool TakeSideFile();

  String FFileName;
  Integer FWaitingTime;
  Integer FRetryCount;
  std::unique_ptr<TWinFile> FFHdl;  // the open side file while the lock is held
  String FHeldSideFile;
};

// One line of a section: a key (Ident not empty), a comment (the line's text in Comment) or an
// empty line (all empty). Texts are code page 932.
class TssIniRec : public TObject {
  CLASS_INFO(TssIniRec, TObject)

 public:
  // Ident and Value trimmed, Comment as given.
  TssIniRec(const AnsiString& aIdent, const AnsiString& aValue, const AnsiString& aComment);

  const AnsiString& Ident() const { return FIdent; }
  void SetIdent(const AnsiString& Value);
  const AnsiString& Value() const { return FValue; }
  void SetValue(const AnsiString& Value);
  const AnsiString& Comment() const { return FComment; }
  void SetComment(const AnsiString& Value) { FComment = Value; }

 private:
  AnsiString FIdent;
  AnsiString FValue;
  AnsiString FComment;
};

class TssIniSection : public TObject {
  CLASS_INFO(TssIniSection, TObject)

 public:
  // The name trimmed; empty for the lines before the first header.
  explicit TssIniSection(const AnsiString& aSection);

  const AnsiString& Section() const { return FSection; }
  void SetSection(const AnsiString& Value);
  // The lines, owned.
  TssList& IniRecList() { return FIniRecList; }

  // The first key line whose name equals aIdent (trimmed), without regard to case; none for
  // an empty name.
  TssIniRec* FindIniRec(const AnsiString& aIdent);
  // The same with its position, -1 when none.
  TssIniRec* FindIniRecAndIndex(const AnsiString& aIdent, Integer& Index);
  // Reads lines up to the next named header, which stays unread.
  void SettingIniRecList(TssTextStream& Stream);
  TssIniRec* AddIniRec(const AnsiString& Ident, const AnsiString& Value, const AnsiString& Comment);

 private:
  AnsiString FSection;
  TssList FIniRecList;
};

class TssIniFile : public TCustomIniFile {
  CLASS_INFO(TssIniFile, TCustomIniFile)

 public:
  // With OldStyle a name without a folder lies in the Windows folder. Neither reads the file
  // nor takes the lock, but raises EssIniError "他のプロセスで利用されています" when another
  // process writes the file for longer than RetryCount tries WaitingTime ms apart (the lock's
  // settings afterwards).
  explicit TssIniFile(const String& IniFileName, bool OldStyle = false, Integer RetryCount = 30,
                      Integer WaitingTime = 200);
  ~TssIniFile() override;

  // Missing section or key: Default. A value in a pair of double quotes, or else of single
  // quotes, reads without them.
  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  // A new key goes to the end of its section, above the empty lines that end it; a new section
  // to the end of the file, the nameless one to its start. Names and the value are trimmed;
  // a CR or LF in the value becomes a blank. An empty key name writes nothing. A name that
  // would read back as something else raises EssIniError and changes nothing: a section name
  // with "]" or a line break, a key name with "=" or a line break or starting with ";" or "[".
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings& Strings) override;
  // The named sections in file order, repeats included.
  void ReadSections(TStrings& Strings) override;
  // "key=value" for every key with a value; with OldStyle values lose their double quotes.
  void ReadSectionValues(const String& Section, TStrings& Strings) override;
  // Drops the first section of the name; its comment lines move to the end of the section
  // before it (a new nameless one when it was the first).
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  // Rewrites the file when the model changed: EFCreateError when the file cannot be created or
  // replaced, EWriteError when its text cannot be written; the model stays marked changed. A
  // model not read since the last Lock is not written.
  void UpdateFile() override;

  virtual bool IsLocked();
  // When the lock is newly taken, the next access reads the file afresh.
  virtual bool Lock();
  // UpdateFile, then the lock is released, also when UpdateFile fails.
  virtual void Unlock();
  bool SectionExists(const String& Section) override;
  virtual bool EntryExists(const String& Section, const String& Ident);
  // The key has a value that is not empty.
  bool ValueExists(const String& Section, const String& Ident) override;
  // The explicit end of a use: Unlock.
  void Close();

  bool OldStyle() const { return FOldStyle; }
  void SetOldStyle(bool Value) { FOldStyle = Value; }
  Integer RetryCount() const { return Ini_Lock->RetryCount(); }
  void SetRetryCount(Integer Value) { Ini_Lock->SetRetryCount(Value); }
  Integer WaitingTime() const { return Ini_Lock->WaitingTime(); }
  void SetWaitingTime(Integer Value) { Ini_Lock->SetWaitingTime(Value); }

 private:
  static String EffectiveFileName(const String& IniFileName, bool OldStyle);
  void LoadIfNeeded();
  void ParseStream(TssTextStream& Stream);
  TssIniSection* AddSection(const AnsiString& Name);
  TssIniSection* FindSection(const AnsiString& Name, Integer* Index = nullptr);
  AnsiString BuildFileText();
  void WriteFileText(const AnsiString& Text);
  String StripDoubleQuotes(const String& Value) const;

  bool ShouldRead = true;
  bool IsEditing = false;
  bool FOldStyle;
  std::unique_ptr<TssFileLock> Ini_Lock;
  TssList FSectionList;
};

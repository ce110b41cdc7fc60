#pragma once
// A folder as an object (full name, parent, root, attributes) and the walk over a folder tree
// that reports folders and files to event handlers. Every handler runs with the folder it
// concerns made the current folder; the walk gives the previous current folder back at its
// end, also when a handler raises. A link to a folder is never entered: the walk reports it
// as an entry of its folder (to OnFoundFile, with its reparse-point bit), so that neither a
// link out of the tree nor a drive mapped onto a parent of itself can lead the walk away.

#include <functional>

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Types.h"
#include "platform/win/Find.h"

class TssDirectory : public TComponent {
  CLASS_INFO(TssDirectory, TComponent)

 public:
  explicit TssDirectory(TComponent* AOwner);

  const String& DirName() const { return FDirName; }
  // The full path, without a final "\" but for a drive root; raises the I/O error 80 (and
  // leaves DirName empty) when a file of that name exists; empty when the path cannot expand
  // within 259 characters.
  void SetDirName(const String& Value);
  // The full path of dir, without the checks.
  void SetRightDirName(const String& dir);
  // Empty for a root.
  String ParentName() const;
  // The first three characters ("C:\"); empty when DirName is shorter.
  String RootName() const;

  // False when nothing of that name exists, True for a folder; the I/O error 80 for a file.
  bool IsExist() const;
  bool IsRoot() const { return FDirName.size() == 3; }

  // All bits set when the folder does not exist.
  Integer Attribute() const;
  // Sets the bits with the folder bit; a refusal raises the I/O error of the system's code.
  void SetAttribute(Integer Value);
  Integer AttributePlus(Integer attr);
  Integer AttributeMinus(Integer attr);

 private:
  String FDirName;
};

using TDirWalkEventA = std::function<void(TssDirectory* dir)>;
using TDirWalkEventB = std::function<void(TssDirectory* dir, const TSearchRec& rec)>;

enum TssDirWalkAttribute { dwaSysFile, dwaHidden };
using TssDirWalkAttributes = TSet<TssDirWalkAttribute>;

class TssDirWalk : public TComponent {
  CLASS_INFO(TssDirWalk, TComponent)

 public:
  explicit TssDirWalk(TComponent* AOwner);

  TssDirWalkAttributes Attribute() const { return FAttribute; }
  void SetAttribute(TssDirWalkAttributes Value) { FAttribute = Value; }
  const String& TargetDirectory() const { return FTargetDirectory; }
  void SetTargetDirectory(const String& Value) { FTargetDirectory = Value; }
  const String& TargetFile() const { return FTargetFile; }
  void SetTargetFile(const String& Value) { FTargetFile = Value; }
  bool Recursive() const { return FRecursive; }
  void SetRecursive(bool Value) { FRecursive = Value; }
  const String& SubDirMask() const { return FSubDirMask; }
  // A mask with "\" or ":" raises the I/O error 123.
  void SetSubDirMask(const String& Value);
  // The target folder is level 0; a negative value walks nothing.
  Integer MaxLevel() const { return FMaxLevel; }
  void SetMaxLevel(Integer Value) { FMaxLevel = Value; }
  bool isDoProcessMessages() const { return FisDoProcessMessages; }
  void SetisDoProcessMessages(bool Value) { FisDoProcessMessages = Value; }

  TDirWalkEventA OnEnterDirectory;
  TDirWalkEventA OnExitDirectory;
  TDirWalkEventB OnFoundFile;
  // Only when Recursive is False.
  TDirWalkEventA OnFoundDir;

  bool StopFlag() const { return FStopFlag; }
  Integer Level() const { return FLevel; }

  // Walks TargetDirectory: the I/O error 80 when it names a file, 2 when it is missing.
  void Execute();
  // The walk ends as soon as the running handler returns.
  void Stop() { FStopFlag = true; }

 private:
  void Walk(TssDirectory* Dir);
  void WalkFiles(TssDirectory* Dir);
  void WalkSubDirectories(TssDirectory* Dir);
  Integer SearchAttribute() const;
  void Notify(const TDirWalkEventA& Event, TssDirectory* Dir);
  void AfterEvent();

  TssDirWalkAttributes FAttribute;
  String FTargetDirectory;
  String FTargetFile = u"*.*";
  bool FRecursive = true;
  String FSubDirMask = u"*.*";
  Integer FMaxLevel = 2147483647;
  bool FStopFlag = false;
  Integer FLevel = -1;
  bool FisDoProcessMessages = true;
};

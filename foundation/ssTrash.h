#pragma once
// Where a recycled file or folder goes: the recycle folder of this run (stamped with the
// current minute), the folder under it that mirrors the source's own folder, and the common
// recycle folder that holds all runs. Only paths are computed; no folder is created.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class ETrashException : public Exception {
 public:
  // The message of the code (0 to 3).
  explicit ETrashException(Integer Code);

  Integer ErrorCode;
  String ErrorMsg;
};

class ssZELTrashPath : public TObject {
  CLASS_INFO(ssZELTrashPath, TObject)

 public:
  ssZELTrashPath() = default;

  // Computes the three paths of source sSrc and recycle base sDst (may be empty: then a local
  // source is recycled on its own drive, under the bin folder's path). ETrashException 0 for
  // an empty source, 2 for a drive root as base, 3 for a UNC source with a base on the
  // current drive, 1 for a source that is neither on a drive nor UNC.
  virtual void SetPath(const String& sSrc, const String& sDst);

  const String& RecycleRootPath() const { return FRecycleRootPath; }
  // Ends with "\".
  const String& RecyclePath() const { return FRecyclePath; }
  const String& RecycleDeletePath() const { return FRecycleDeletePath; }

 protected:
  virtual bool HasSource() const;
  virtual bool IsUNCPath(const String& t) const;
  virtual String FirstCharOf(const String& t) const;
  virtual String SecondCharOf(const String& t) const;
  // yyyymmddhhnn of now.
  virtual String TimeStampText() const;
  // The folder of an existing file, without wildcards, without up to two leading and one
  // trailing "\".
  virtual String NormalizeFolder(const String& t) const;
  virtual String StripDrive(const String& t) const;
  // a's folder after the folder of b, when b's folder occurs in it; else a's folder.
  virtual String RelativePath(const String& a, const String& b) const;
  virtual void ComputePaths(const String& src, const String& dst);
  virtual String StripWildcards(const String& t) const;

  String FsSrc;
  String FsDst;
  String FRecycleRootPath;
  String FRecyclePath;
  String FRecycleDeletePath;
};

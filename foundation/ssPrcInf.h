#pragma once
// Whether a process with a given executable file name runs. The repair tool asks it whether
// the main application "DiVadi.exe" runs.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TssProcessInfo : public TObject {
  CLASS_INFO(TssProcessInfo, TObject)

 public:
  TssProcessInfo();

  const String& ExeName() const { return fExeName; }
  void SetExeName(const String& Value) { fExeName = Value; }
  // Computed on every read: whether a running process has the file name of ExeName (a folder
  // in front is ignored, ASCII letters compared in either case). False for an empty name;
  // processes that cannot be read are skipped.
  bool isAlive() const;

 private:
  String fExeName;
  bool fisNT4 = false;
};

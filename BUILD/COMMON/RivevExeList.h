#pragma once
// The executable words of the statutory system's programs.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TRivevExeList : public TObject {
  CLASS_INFO(TRivevExeList, TObject)

 public:
  // Whether one of the words occurs anywhere in exeName, without regard to case: a folder
  // of that name in a path counts as well as the file name.
  static bool IsRivev(const String& exeName);
};

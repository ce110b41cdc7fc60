#pragma once
// The suite's common-folder object with the suite's registry overrides, installed at start-up.

#include "foundation/ssComFolder.h"

// Local machine, the suite's settings of its common folders.
inline constexpr char16_t aaCommonFolderKey[] = u"\\Software\\Zel\\Common\\FernCast";

class TaaCommonFolder : public TssCommonFolder {
  CLASS_INFO(TaaCommonFolder, TssCommonFolder)

 public:
  explicit TaaCommonFolder(const String& RegKey);

  // Installs a TaaCommonFolder over aaCommonFolderKey unless an instance is installed already.
  static void CreateObject();
  // Frees the installed instance and clears it.
  static void FreeObject();
};

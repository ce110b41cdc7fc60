/*
 * Binds the common-folder singleton to the suite's registry key; with an instance installed,
 * CreateObject changes nothing.
 */
#include "foundation/aaComFolder.h"

TaaCommonFolder::TaaCommonFolder(const String& RegKey) : TssCommonFolder(RegKey, false) {}

void TaaCommonFolder::CreateObject() {
  if (IsCommonFolderInstalled()) return;
  SetObject(std::make_unique<TaaCommonFolder>(aaCommonFolderKey));
}

void TaaCommonFolder::FreeObject() { FreeCommonFolder(); }

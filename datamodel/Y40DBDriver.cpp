/*
 * Builds the one driver module on the first call, in a static initialized once, and returns a
 * pointer that callers must not delete.
 */
#include "datamodel/Y40DBDriver.h"

#include <memory>

#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"

ZOZDataDirver::ZOZDataDirver() { FCursor.SetProvider(u"Forms"); }

ZOZDataDirver* FBDataDirver() {
  static const std::unique_ptr<ZOZDataDirver> module = [] {
    auto made = std::make_unique<ZOZDataDirver>();
    made->FIBDriverLink().SetVendorLib(ExtractFilePath(ProgramFileName()) + u"fbembed.dll");
    return made;
  }();
  return module.get();
}

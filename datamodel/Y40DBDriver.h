#pragma once
// The process-wide database driver module. Its driver link tells the data-access layer where
// the embedded database library lies; its wait cursor is the layer's busy cursor.

#include "platform/db/DriverLink.h"
#include "platform/db/WaitCursor.h"
#include "platform/rtl/Object.h"

class ZOZDataDirver : public TObject {
  CLASS_INFO(ZOZDataDirver, TObject)

 public:
  // The components of the module; the wait cursor's provider is "Forms".
  ZOZDataDirver();

  TFDPhysFBDriverLink& FIBDriverLink() { return FDriverLink; }
  TFDGUIxWaitCursor& FWaitCursor() { return FCursor; }

 private:
  TFDPhysFBDriverLink FDriverLink;
  TFDGUIxWaitCursor FCursor;
};

// The process-wide module, made at its first use, before the first connection module (which
// asks for it): the driver link's VendorLib is then the running program's folder followed by
// "fbembed.dll". The main block replaces that path before any connection opens. The module
// lives until the process ends.
ZOZDataDirver* FBDataDirver();

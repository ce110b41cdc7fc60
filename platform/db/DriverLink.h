#pragma once
// The platform's driver link of the Firebird driver: it tells the connections which client
// library to use. The name is kept as it is set and loaded through the Windows machine's
// library loader, where "fbembed.dll" in any folder stands for the system's Firebird client
// library; no other library serves, so native code is never loaded from a path that the
// program was given.

#include <filesystem>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TFDPhysFBDriverLink : public TObject {
  CLASS_INFO(TFDPhysFBDriverLink, TObject)

 public:
  // The newest link is the one the connections consult.
  TFDPhysFBDriverLink();
  ~TFDPhysFBDriverLink() override;
  TFDPhysFBDriverLink(const TFDPhysFBDriverLink&) = delete;
  TFDPhysFBDriverLink& operator=(const TFDPhysFBDriverLink&) = delete;

  String DriverID() const { return u"FB"; }
  const String& VendorLib() const { return FVendorLib; }
  void SetVendorLib(const String& vendorLib) { FVendorLib = vendorLib; }

 private:
  TFDPhysFBDriverLink* FPrevious;
  String FVendorLib;
};

// The library a connection opens with: the system's Firebird client library, when no link
// names a vendor library or the loader resolves the one named to it; otherwise (another
// library, or the client library switched off for a test) EFDException.
std::filesystem::path ResolveVendorLibrary();

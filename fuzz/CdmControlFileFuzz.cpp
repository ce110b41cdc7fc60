// The client-data manager's control file "CLDTCTRL": a fuzzed file of a storage folder is
// read into the manager's control data, checked against the folder, written back whole and
// read again; only the manager's ECDMError may answer. After its SYSTEM0 codes are written
// from the folder's path, the file must name that very folder.

#include <string>

#include "environment/aaCDM.h"
#include "environment/aaCDMError.h"
#include "environment/aaCDMFolder.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzPrefix();
  // A storage folder where the suite keeps them on drive C:.
  static const String StorageFolder = GetClientDataRoot(u"C:") + u"\\12345678\\00\\MDR4000W\\0001";
  WriteWindowsFile(StorageFolder + u"\\CLDTCTRL", std::string(reinterpret_cast<const char*>(bytes), size));
  TaaCDMData cdm(StorageFolder);
  Ignoring<ECDMError>([&] {
    cdm.ReadCtrlFile(StorageFolder);
    cdm.IsGoodCTRL(StorageFolder);
    cdm.WriteCtrlFile(StorageFolder, *cdm.CTRLData());
    cdm.ReadCtrlFile(StorageFolder);
    cdm.WriteCtrlSystem0(StorageFolder);
    if (!cdm.IsGoodCTRL(StorageFolder)) InvariantFailed("the control file does not name its folder");
  });
  return 0;
}

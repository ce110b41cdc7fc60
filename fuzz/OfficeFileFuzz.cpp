// The office file "ZELUSR2.INF": fuzzed bytes are read through the office file's class, once
// by its folder and once by its name. Both reads must give the same fields, and the second
// record only when the file holds 256 bytes. What is read is written back; the file written
// must read back and be written again to the same bytes.

#include <optional>
#include <string>
#include <vector>

#include "environment/aaUsrInf.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"

namespace {

constexpr char16_t OfficeFolder[] = u"C:\\office";

std::vector<String> Fields(const TaaZelusrInf& office) {
  return {UIntToStr(office.JimsyoCode()), office.JimsyoName16(), office.JimsyoName30(),
          UIntToStr(office.ZaimuCode()), office.BossName(), office.AccessPointTel(),
          office.AccessPointTel_MDR(), office.AccessPointTel_KAP(), office.AccessPointTel_ASYNC(),
          UIntToStr(office.SupplyCode()), UIntToStr(office.AccessPointCode()),
          office.Is256() ? u"256" : u"128"};
}

String OfficeFile(const std::string& bytes) {
  return WriteWindowsFile(String(OfficeFolder) + u"\\" + aaOfficeFileName, bytes);
}

std::optional<TaaZelusrInf> Read(const std::string& bytes) {
  OfficeFile(bytes);
  try {
    return TaaZelusrInf(OfficeFolder);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::string Written(const TaaZelusrInf& office) {
  TaaZelusrInf writer = office;
  if (!writer.Write(false)) InvariantFailed("the office file is not written");
  return ReadWindowsFile(String(OfficeFolder) + u"\\" + aaOfficeFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string file(reinterpret_cast<const char*>(bytes), size);
  const String name = OfficeFile(file);
  // A file shorter than one record is broken, and says so.
  try {
    const TaaZelusrInf byFolder(OfficeFolder);
    const TaaZelusrInf byName = TaaZelusrInf::CreateFileName(name);
    if (Fields(byFolder) != Fields(byName)) InvariantFailed("the two reads differ");
    if (byFolder.Is256() != (size >= 256)) InvariantFailed("the second record does not follow the size");
  } catch (const Exception&) {
    if (size >= 128) InvariantFailed("a whole record is refused");
  }
  CheckWrittenReadsBack(file, Read, Written);
  return 0;
}

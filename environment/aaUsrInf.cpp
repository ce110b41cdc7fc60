#include "environment/aaUsrInf.h"

#include <span>
#include <utility>

#include "environment/ssFCtrl.h"
#include "foundation/aaComFolder.h"
#include "foundation/ssDosUty.h"
#include "foundation/ssDrive.h"
#include "foundation/ssFileIf.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

// The system's scrambling byte, shared by every program that reads or writes the file.
constexpr Byte kScramble = 0xA5;
constexpr std::size_t kRecord = 128;
const String kBroken = u"読み込みできません。事務所情報ファイルが壊れている可能性があります。";

// A field of a record: offset and width.
struct TField {
  std::size_t Offset;
  std::size_t Width;
};
constexpr TField fJimsyoCode{0, 5};
constexpr TField fJimsyoName16{5, 32};
constexpr TField fAccessPointTel{37, 17};
constexpr TField fBossName{54, 16};
constexpr TField fAccessPointTel_MDR{70, 17};
constexpr TField fAccessPointTel_KAP{87, 17};
constexpr TField fSupplyCode{104, 3};
constexpr TField fZaimuCode{107, 2};
constexpr TField fAccessPointTel_ASYNC{109, 17};
constexpr TField fAccessPointCode{126, 2};
constexpr TField fJimsyoName30{0, 60};

void Scramble(std::span<Byte> bytes) {
  for (Byte& b : bytes) b ^= kScramble;
}

AnsiString FieldBytes(const std::array<Byte, kRecord>& record, TField field) {
  return AnsiString(reinterpret_cast<const char*>(record.data()) + field.Offset, field.Width);
}

Cardinal FieldNumber(const std::array<Byte, kRecord>& record, TField field) {
  AnsiString text = FieldBytes(record, field);
  for (char& ch : text) {
    if (ch == ' ') ch = '0';
  }
  Integer value = 0;
  return TryStrToInt(AnsiToString(text), value) && value >= 0 ? static_cast<Cardinal>(value) : 0;
}

String FieldName(const std::array<Byte, kRecord>& record, TField field) {
  return AnsiToString(MapDoubleByteChars(FieldBytes(record, field)));
}

// PadFixedField's fills: half-width blanks, or full-width spaces (a blank in a last odd byte).
constexpr Integer kBlanks = 0;
constexpr Integer kFullWidthSpaces = 2;

// The text's code page 932 form in the field, cut on a character boundary, so that no lead
// byte is left without its trail; then the fill.
void PutText(std::array<Byte, kRecord>& record, TField field, const String& text, Integer fill) {
  PadFixedField(StringToAnsi(text), std::span<Byte>(record.data() + field.Offset, field.Width), fill);
}

void PutNumber(std::array<Byte, kRecord>& record, TField field, Cardinal value) {
  PutText(record, field, Format(u"%.*d", {static_cast<Integer>(field.Width), static_cast<Integer>(value)}), kBlanks);
}

// Whether the number's digits fit its field: a wider one would be written as another number.
bool FitsField(TField field, Cardinal value) { return UIntToStr(value).size() <= field.Width; }

String Cut(const String& value, std::size_t length) { return value.substr(0, std::min(value.size(), length)); }

}  // namespace

String NormalizeOfficeDir(const String& Dir) {
  if (Dir.empty()) return CommonFolder()->GetDataFolder();
  if (Dir.starts_with(u"\\\\")) return Dir;
  String folder = Dir;
  if (folder.size() <= 2 || folder[1] != u':') folder = GetComSpecDrive() + u":" + folder;
  if (folder.size() != 3 && folder.back() == u'\\') folder.pop_back();
  return folder;
}

String PadToSixtyBytes(const String& Name) {
  std::array<Byte, 60> field{};
  PadFixedField(StringToAnsi(Name), field, kFullWidthSpaces);
  return AnsiToString(AnsiString(reinterpret_cast<const char*>(field.data()), field.size()));
}

// The process-wide common-folder object exists while the office file is used (made only when
// none is installed yet). It goes with its holder at the end of the program: freeing it from a
// destructor of this unit's own would reach that holder after it may already be gone.
TaaZelusrInf::TaaZelusrInf(const String& FileDir) {
  TaaCommonFolder::CreateObject();
  SetOutputDir(FileDir);
  ReadOfficeFileAt(FOutputDir);
}

TaaZelusrInf TaaZelusrInf::CreateFileName(const String& FileName) {
  TaaCommonFolder::CreateObject();
  TaaZelusrInf info;
  info.SetOutputDir(ExtractFileDir(FileName));
  info.ReadOfficeFile(FileName);
  return info;
}

void TaaZelusrInf::SetOutputDir(const String& Value) { FOutputDir = NormalizeOfficeDir(Value); }

void TaaZelusrInf::SetJimsyoName16(const String& Value) { FJimsyoName16 = Cut(Value, 32); }
void TaaZelusrInf::SetJimsyoName30(const String& Value) { FJimsyoName30 = Cut(Value, 60); }
void TaaZelusrInf::SetBossName(const String& Value) { FBossName = Cut(Value, 16); }
void TaaZelusrInf::SetAccessPointTel(const String& Value) { FAccessPointTel = Cut(Value, 17); }
void TaaZelusrInf::SetAccessPointTel_MDR(const String& Value) { FAccessPointTel_MDR = Cut(Value, 17); }
void TaaZelusrInf::SetAccessPointTel_KAP(const String& Value) { FAccessPointTel_KAP = Cut(Value, 17); }
void TaaZelusrInf::SetAccessPointTel_ASYNC(const String& Value) { FAccessPointTel_ASYNC = Cut(Value, 17); }

void TaaZelusrInf::Clear() {
  FJimsyoCode = 0;
  FZaimuCode = 0;
  FSupplyCode = 0;
  FAccessPointCode = 0;
  FJimsyoName16.assign(16, u'　');
  FJimsyoName30.assign(30, u'　');
  FBossName.assign(8, u'　');
  const String blanks(17, u' ');
  FAccessPointTel = blanks;
  FAccessPointTel_MDR = blanks;
  FAccessPointTel_KAP = blanks;
  FAccessPointTel_ASYNC = blanks;
}

void TaaZelusrInf::ReadOfficeFileAt(const String& Dir) {
  ReadOfficeFile(IncludeTrailingPathDelimiter(Dir) + aaOfficeFileName);
}

void TaaZelusrInf::ReadOfficeFile(const String& FileName) {
  Clear();
  bufusr2.Bytes.fill(' ');
  bufusr2_2.Bytes.fill(' ');
  flg_Is256 = false;
  const String folder = ExtractFileDir(FileName);
  if (folder.size() >= 2 && folder[1] == u':') {
    TssFileControl control(nullptr);
    if (!control.DrvCheck(folder[0], 0)) return;
  }
  if (!DirectoryExists(folder) || !FileExists(FileName)) return;
  ReadOfficeRecords(FileName);
  Scramble(bufusr2.Bytes);
  if (flg_Is256) Scramble(bufusr2_2.Bytes);
  ParseRecords();
}

void TaaZelusrInf::ReadOfficeRecords(const String& FileName) {
  std::unique_ptr<TWinFile> file = CreateFile(FileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (!file) throw Exception(kBroken);
  const Int64 size = file->Size();
  if (size < 0) throw Exception(kBroken);
  flg_Is256 = size >= 256;
  Cardinal done = 0;
  if (!file->ReadFile(bufusr2.Bytes.data(), kRecord, done) || done != kRecord) throw Exception(kBroken);
  if (!flg_Is256) return;
  if (!file->ReadFile(bufusr2_2.Bytes.data(), kRecord, done) || done != kRecord) throw Exception(kBroken);
}

void TaaZelusrInf::ParseRecords() {
  const auto& first = bufusr2.Bytes;
  FJimsyoCode = FieldNumber(first, fJimsyoCode);
  FZaimuCode = FieldNumber(first, fZaimuCode);
  FSupplyCode = FieldNumber(first, fSupplyCode);
  FAccessPointCode = FieldNumber(first, fAccessPointCode);
  FJimsyoName16 = FieldName(first, fJimsyoName16);
  FBossName = FieldName(first, fBossName);
  FAccessPointTel = AnsiToString(FieldBytes(first, fAccessPointTel));
  FAccessPointTel_MDR = AnsiToString(FieldBytes(first, fAccessPointTel_MDR));
  FAccessPointTel_KAP = AnsiToString(FieldBytes(first, fAccessPointTel_KAP));
  FAccessPointTel_ASYNC = AnsiToString(FieldBytes(first, fAccessPointTel_ASYNC));
  if (flg_Is256) FJimsyoName30 = FieldName(bufusr2_2.Bytes, fJimsyoName30);
}

bool TaaZelusrInf::Write(bool Force256) {
  const std::pair<TField, Cardinal> numbers[] = {
      {fJimsyoCode, FJimsyoCode}, {fZaimuCode, FZaimuCode}, {fSupplyCode, FSupplyCode}, {fAccessPointCode, FAccessPointCode}};
  for (const auto& [field, value] : numbers) {
    if (!FitsField(field, value)) return false;
  }
  if (FOutputDir.size() >= 2 && FOutputDir[1] == u':') {
    TssFileControl control(nullptr);
    if (!control.DrvCheck(FOutputDir[0], 1)) return false;
  }
  if (!DirectoryExists(FOutputDir) && !ForceDirectories(FOutputDir)) return false;
  // A missing file is made by the rewrite itself: an empty file made first would stay behind,
  // unreadable, when the rewrite fails.
  const String path = IncludeTrailingPathDelimiter(FOutputDir) + aaOfficeFileName;
  auto& first = bufusr2.Bytes;
  first.fill(' ');
  PutNumber(first, fJimsyoCode, FJimsyoCode);
  PutText(first, fJimsyoName16, FJimsyoName16, kFullWidthSpaces);
  PutNumber(first, fZaimuCode, FZaimuCode);
  PutText(first, fBossName, FBossName, kFullWidthSpaces);
  PutText(first, fAccessPointTel_MDR, FAccessPointTel_MDR, kBlanks);
  PutText(first, fAccessPointTel_KAP, FAccessPointTel_KAP, kBlanks);
  PutText(first, fAccessPointTel_ASYNC, FAccessPointTel_ASYNC, kBlanks);
  PutText(first, fAccessPointTel, FAccessPointTel, kBlanks);
  PutNumber(first, fSupplyCode, FSupplyCode);
  PutNumber(first, fAccessPointCode, FAccessPointCode);
  Scramble(first);
  const bool both = Force256 || flg_Is256;
  bufusr2_2.Bytes.fill(' ');
  if (both) PutText(bufusr2_2.Bytes, fJimsyoName30, FJimsyoName30, kFullWidthSpaces);
  Scramble(bufusr2_2.Bytes);
  return WriteOfficeFile(path, both);
}

// The file is replaced whole (ReplaceFileContents), so that at every moment it holds its old or
// its new records, as every other file the system rewrites; the attributes come back also
// when the rewrite fails.
bool TaaZelusrInf::WriteOfficeFile(const String& FileName, bool Both) {
  std::string bytes(reinterpret_cast<const char*>(bufusr2.Bytes.data()), kRecord);
  if (Both) bytes.append(reinterpret_cast<const char*>(bufusr2_2.Bytes.data()), kRecord);
  if (!FileExists(FileName)) {
    const Cardinal error = ReplaceFileContents(FileName, bytes);
    if (error != ERROR_SUCCESS) throw CreateIoError(static_cast<Integer>(error));
    return true;
  }
  TssFileInfo info(nullptr);
  info.SetFileName(FileName);
  if (!info.IsOK()) return false;
  const Integer attributes = info.Attribute();
  info.AttributeMinus(faReadOnly | faHidden);
  const auto restore = ScopeExit([&] { FileSetAttr(FileName, attributes); });
  const Cardinal error = ReplaceFileContents(FileName, bytes);
  if (error != ERROR_SUCCESS) throw CreateIoError(static_cast<Integer>(error));
  return true;
}

#pragma once
// The accounting office's own data, kept by every installation of the suite in one small
// binary file "ZELUSR2.INF" of the data folder: one 128-byte record, or two when the file is
// 256 bytes or longer. Text is Shift-JIS; every byte is stored combined with one fixed byte.

#include <array>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

inline constexpr char16_t aaOfficeFileName[] = u"ZELUSR2.INF";

struct ZELUSR2_INF {
  std::array<Byte, 128> Bytes;
};
struct ZELUSR2_INF_2 {
  std::array<Byte, 128> Bytes;
};

class TaaZelusrInf : public TObject {
  CLASS_INFO(TaaZelusrInf, TObject)

 public:
  // Reads "ZELUSR2.INF" of the folder (the data folder when empty).
  explicit TaaZelusrInf(const String& FileDir);
  // Reads that very file; OutputDir is its folder.
  static TaaZelusrInf CreateFileName(const String& FileName);

  const String& OutputDir() const { return FOutputDir; }
  // A folder without drive gets the system drive; a trailing "\" goes but for a drive root;
  // a UNC folder stays as it is.
  void SetOutputDir(const String& Value);
  bool Is256() const { return flg_Is256; }

  Cardinal JimsyoCode() const { return FJimsyoCode; }
  void SetJimsyoCode(Cardinal Value) { FJimsyoCode = Value; }
  const String& JimsyoName16() const { return FJimsyoName16; }
  void SetJimsyoName16(const String& Value);
  const String& JimsyoName30() const { return FJimsyoName30; }
  void SetJimsyoName30(const String& Value);
  Cardinal ZaimuCode() const { return FZaimuCode; }
  void SetZaimuCode(Cardinal Value) { FZaimuCode = Value; }
  const String& BossName() const { return FBossName; }
  void SetBossName(const String& Value);
  const String& AccessPointTel() const { return FAccessPointTel; }
  void SetAccessPointTel(const String& Value);
  const String& AccessPointTel_MDR() const { return FAccessPointTel_MDR; }
  void SetAccessPointTel_MDR(const String& Value);
  const String& AccessPointTel_KAP() const { return FAccessPointTel_KAP; }
  void SetAccessPointTel_KAP(const String& Value);
  const String& AccessPointTel_ASYNC() const { return FAccessPointTel_ASYNC; }
  void SetAccessPointTel_ASYNC(const String& Value);
  Cardinal SupplyCode() const { return FSupplyCode; }
  void SetSupplyCode(Cardinal Value) { FSupplyCode = Value; }
  Cardinal AccessPointCode() const { return FAccessPointCode; }
  void SetAccessPointCode(Cardinal Value) { FAccessPointCode = Value; }

  // Writes the file in OutputDir, the second record when Force256 or when the file read had
  // it. False for an unusable drive or folder, and for a number with more digits than its
  // field holds (nothing is written then); an error while writing raises EInOutError, the
  // file's attributes given back first.
  virtual bool Write(bool Force256);
  virtual void Clear();

 private:
  TaaZelusrInf() = default;
  void ReadOfficeFile(const String& FileName);
  void ReadOfficeFileAt(const String& Dir);
  void ReadOfficeRecords(const String& FileName);
  void ParseRecords();
  bool WriteOfficeFile(const String& FileName, bool Both);

  String FOutputDir;
  ZELUSR2_INF bufusr2{};
  ZELUSR2_INF_2 bufusr2_2{};
  Cardinal FJimsyoCode = 0;
  String FJimsyoName16;
  String FJimsyoName30;
  Cardinal FZaimuCode = 0;
  String FBossName;
  String FAccessPointTel;
  String FAccessPointTel_MDR;
  String FAccessPointTel_KAP;
  String FAccessPointTel_ASYNC;
  Cardinal FSupplyCode = 0;
  Cardinal FAccessPointCode = 0;
  bool flg_Is256 = false;
};

// The folder as the office file's object keeps it (see SetOutputDir).
String NormalizeOfficeDir(const String& Dir);
// The Shift-JIS form of Name in 60 bytes, padded with full-width spaces (a last odd byte a
// blank), as text.
String PadToSixtyBytes(const String& Name);

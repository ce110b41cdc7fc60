#pragma once
// The version of one of the suite's programs: a year, a month and an optional release text.
// Three written forms: the compact form "YYYYMM" + release (the program menu and the
// installed-program files store it), the display form "2016年01月版" + release, and the older
// form with a two-digit year "第98.04版" + release (years 1980 .. 2079).

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TaaVersion : public TObject {
  CLASS_INFO(TaaVersion, TObject)

 public:
  // From the compact form (SetVersion).
  explicit TaaVersion(const String& VersionYYYYMMA = String());
  // From the display or the older form (SetVersionString).
  static TaaVersion CreateFromVersionString(const String& VersionString);

  Integer VersionYYYY() const { return FVersionYYYY; }
  Integer VersionMM() const { return FVersionMM; }
  const String& ReleaseNo() const { return FReleaseNo; }

  // The display form; years below 2000 read in the older form (DosVersionString).
  String VersionString() const { return GetVersionString(); }
  String GetVersionString() const;
  // Parses the display or the older form; any other text gives the empty version.
  void SetVersionString(const String& Value);
  // The display text set from outside, else VersionString.
  String DispVersionString() const;
  void SetDispVersionString(const String& Value) { FDispVersionString = Value; }
  String DosVersionString() const { return GetDosVersionString(); }
  virtual String GetDosVersionString() const;
  // Parses the older form without checking its marks.
  virtual void SetDosVersionString(const String& Value);

  // Year, month and release from the compact form: trailing blanks dropped, then characters
  // 1-4 the year, 5-6 the month, the rest the release; shorter than 6 characters gives the
  // empty version. A year or month that is no integer raises EConvertError; the year may
  // already be set then, the month is 0 and the release empty.
  void SetVersion(const String& YYYYMMA);
  // -1 when this version is older, 1 when newer, 0 when equal: year, then month, then the
  // release text by ordinal comparison.
  Integer Compare(const TaaVersion& CompareVersion) const;
  // Takes the year, month and release of Source and its own display text (not its fallback).
  void Assign(const TaaVersion& Source);
  void Clear();
  // Year and month are both set.
  bool IsGoodVersion() const { return FVersionYYYY != 0 && FVersionMM != 0; }

 private:
  Integer FVersionYYYY = 0;
  Integer FVersionMM = 0;
  String FReleaseNo;
  String FDispVersionString;
};

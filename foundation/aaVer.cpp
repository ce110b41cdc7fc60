/*
 * Converts program versions between their written forms and orders them. Each parser rewrites its
 * text to the compact form and hands it to SetVersion, the one place that splits it into year,
 * month and release; the formatting methods build their texts from those fields. The display text
 * set from outside is separate: parsing leaves it alone and Compare ignores it.
 */
#include "foundation/aaVer.h"

#include <limits>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// As a count for Copy this means "to the end of the text", since Copy stops at the last character.
constexpr Integer kRest = std::numeric_limits<Integer>::max();

String TwoDigits(Integer value) {
  const String text = IntToStr(value);
  return text.size() == 1 ? u"0" + text : text;
}

// The compact text of an older-form version "第YY.MM版...", without checking its marks: two-digit
// years 00-79 are 2000-2079, 80-99 are 1980-1999.
String CompactOfDosForm(const String& value) {
  // One digit decides the century. For "第16.01版B", "1" sorts before "8" and gives "20"; characters
  // 2-3, 5-6 and 8 onward then make "201601B".
  const String century = CompareStr(Copy(value, 2, 1), u"8") < 0 ? u"20" : u"19";
  String compact = century + Copy(value, 2, 2) + Copy(value, 5, 2);
  if (value.size() > 7) compact += Copy(value, 8, kRest);
  return compact;
}

bool IsDosForm(const String& value) {
  return Copy(value, 1, 1) == u"第" && Copy(value, 4, 1) == u"." && Copy(value, 7, 1) == u"版";
}

bool IsDisplayForm(const String& value) { return Copy(value, 5, 1) == u"年" && Copy(value, 8, 2) == u"月版"; }

String CompactOfDisplayForm(const String& value) {
  // "2016年01月版B" gives "2016", "01" and "B", skipping the marks at 5 and 8-9.
  return Copy(value, 1, 4) + Copy(value, 6, 2) + Copy(value, 10, kRest);
}

}  // namespace

TaaVersion::TaaVersion(const String& VersionYYYYMMA) { SetVersion(VersionYYYYMMA); }

TaaVersion TaaVersion::CreateFromVersionString(const String& VersionString) {
  TaaVersion version;
  version.SetVersionString(VersionString);
  return version;
}

void TaaVersion::SetVersion(const String& YYYYMMA) {
  // Trimmed before the length test, so a field of blanks counts as too short and gives the empty
  // version instead of a conversion error.
  const String text = TrimRight(YYYYMMA);
  FVersionYYYY = 0;
  FVersionMM = 0;
  FReleaseNo.clear();
  if (text.size() < 6) return;
  FVersionYYYY = StrToInt(Copy(text, 1, 4));
  FVersionMM = StrToInt(Copy(text, 5, 2));
  if (text.size() >= 7) FReleaseNo = Copy(text, 7, kRest);
}

String TaaVersion::GetVersionString() const {
  // This blank text can be parsed back: SetVersionString sees the display form, reduces it to six
  // blanks, and SetVersion trims those to the empty version.
  if (!IsGoodVersion()) return u"    年  月版";
  if (FVersionYYYY < 2000) return GetDosVersionString();
  return Copy(Format(u"%4d", {FVersionYYYY}), 1, 4) + u"年" + TwoDigits(FVersionMM) + u"月版" + FReleaseNo;
}

void TaaVersion::SetVersionString(const String& Value) {
  String compact;
  if (IsDosForm(Value)) {
    compact = CompactOfDosForm(Value);
  } else if (IsDisplayForm(Value)) {
    compact = CompactOfDisplayForm(Value);
  }
  SetVersion(compact);
}

String TaaVersion::DispVersionString() const {
  return FDispVersionString.empty() ? VersionString() : FDispVersionString;
}

String TaaVersion::GetDosVersionString() const {
  if (!IsGoodVersion()) return u"第  .  版";
  return u"第" + Copy(Format(u"%4d", {FVersionYYYY}), 3, 2) + u"." + TwoDigits(FVersionMM) + u"版" + FReleaseNo;
}

void TaaVersion::SetDosVersionString(const String& Value) {
  SetVersion(Value.empty() ? String() : CompactOfDosForm(Value));
}

Integer TaaVersion::Compare(const TaaVersion& CompareVersion) const {
  if (FVersionYYYY != CompareVersion.FVersionYYYY) return FVersionYYYY < CompareVersion.FVersionYYYY ? -1 : 1;
  if (FVersionMM != CompareVersion.FVersionMM) return FVersionMM < CompareVersion.FVersionMM ? -1 : 1;
  // Releases compare by character code: an empty release is older than "A", and "10" is older than
  // "9".
  const Integer order = CompareStr(FReleaseNo, CompareVersion.FReleaseNo);
  if (order == 0) return 0;
  return order < 0 ? -1 : 1;
}

void TaaVersion::Assign(const TaaVersion& Source) {
  FVersionYYYY = Source.FVersionYYYY;
  FVersionMM = Source.FVersionMM;
  FReleaseNo = Source.FReleaseNo;
  FDispVersionString = Source.FDispVersionString;
}

void TaaVersion::Clear() {
  // Resets only year, month and release, hence the separate clearing of the display text.
  SetVersion(String());
  FDispVersionString.clear();
}

/*
 * Holds the setters and display texts shared by both filing history tables. Setters raise IsAlt on
 * a real change and never clear it.
 */
#include "BUILD/SOURCE/DBCLASS/Y40RirekiBase.h"

#include <array>
#include <memory>

#include "foundation/ssDate.h"
#include "foundation/ssDateUty.h"
#include "platform/rtl/Convert.h"

namespace {

constexpr std::array<const char16_t*, 3> ProcessDivCaptions = {u"", u"新規", u"追加･訂正･無効"};
constexpr std::size_t StampLength = 14;

}  // namespace

String RirekiStampToStr(const String& Stamp) {
  // The length check keeps every substr below in range; "20150401123400" yields 2015, 4, 1 and
  // "12:34", dropping the seconds.
  if (Stamp.size() != StampLength) return u"";
  const std::unique_ptr<TssDate> date = TssDate::CreateFromSeireki(
      StrToInt(Stamp.substr(0, 4)), StrToInt(Stamp.substr(4, 2)), StrToInt(Stamp.substr(6, 2)));
  String initial = date->NengoG();
  // A blank takes the place of a missing era letter, so the date still starts at the second
  // character.
  if (initial.empty()) initial = u" ";
  return initial + FormatEraDate(u"ze\".\"zm\".\"zd", date->DateTime()) + u"(" +
         Stamp.substr(8, 2) + u":" + Stamp.substr(10, 2) + u")";
}

void TRirekiBase::SetText(String& Field, const String& Value) {
  if (Field == Value) return;
  Field = Value;
  FIsAlt = true;
}

void TRirekiBase::SetProcessDiv(TRirekiProcessDiv Value) {
  AssignByteChanged(FProcessDiv, FIsAlt, Value);
}

void TRirekiBase::SetProcessState(TRirekiProcessState Value) {
  AssignByteChanged(FProcessState, FIsAlt, Value);
}

void TRirekiBase::SetRirekiPath(const String& Value) { SetText(FRirekiPath, Value); }
void TRirekiBase::SetStartDate(const String& Value) { SetText(FStartDate, Value); }
void TRirekiBase::SetXmlDate(const String& Value) { SetText(FXmlDate, Value); }
void TRirekiBase::SetUketsuke(const String& Value) { SetText(FUketsuke, Value); }
void TRirekiBase::SetJyushin(const String& Value) { SetText(FJyushin, Value); }
void TRirekiBase::SetUketsukeNo(const String& Value) { SetText(FUketsukeNo, Value); }

// The enum value is the index, so the captions must keep its order and a new value needs its own
// entry.
String TRirekiBase::ProcessDiv_Str() const { return ProcessDivCaptions[FProcessDiv]; }

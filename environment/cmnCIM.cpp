/*
 * Reads and writes numbered items of one client's control data, held by a TaaCDMData of its own. A
 * change goes to the lists in memory and to the control file together: to COMMON, and to SYSTEM1
 * and SYSTEM2 where they already name the item. PutCIData also logs changes of COMMON with a time
 * stamp, in a company or a person log; CLDTCNTLUpDate later brings logged values into the control
 * data, judged by the time in RUN. The paths come from the codes in the TaaCDMData, so these must
 * be set first.
 */
#include "environment/cmnCIM.h"

#include "environment/aaCDMFolder.h"
#include "foundation/ssIniFil.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"

namespace {

const String kCommon = u"COMMON";
// The stored form of Null; GetCIData answers it with Get_NOData.
const String kEmptyQuotes = u"\"\"";
const String kLockFailed = u"cmnCIM,ﾌｧｲﾙﾛｯｸに失敗しました。";
// A log value: "yyyymmddhhmmss," and the stored value.
constexpr std::size_t kStampLength = 14;

// Code 300 becomes "000300". The zeros keep short codes such as 9999 from matching the system
// prefixes.
String ItemKey(Integer code) {
  String key = IntToStr(code);
  if (key.size() < 6) key.insert(0, 6 - key.size(), u'0');
  return key;
}

// System items are mirrored only, never kept in COMMON nor logged.
bool IsSystemKey(const String& key) { return StartsStr(u"9999", key) || StartsStr(u"8888", key); }

String Quoted(const String& value) { return u"\"" + value + u"\""; }

// Takes off the first and last character without looking whether they are quotes.
String Unquoted(const String& value) { return value.size() >= 2 ? value.substr(1, value.size() - 2) : String(); }

// Used for comparing only: texts that differ just in half-width or full-width spaces count as
// equal.
String WithoutSpaces(String text) {
  std::erase_if(text, [](char16_t c) { return c == u' ' || c == u'\u3000'; });
  return text;
}

// The sign, then the amount without its minus, zero-padded to 13 characters.
String AmountForm(Currency amount) {
  // -1500 becomes "-0000000001500". The minus goes before the padding, or it would stand among the
  // zeros; zero gets "+".
  String digits = CurrToStr(amount);
  std::erase(digits, u'-');
  if (digits.size() < 13) digits.insert(0, 13 - digits.size(), u'0');
  return (amount.Raw >= 0 ? u"+" : u"-") + digits;
}

// An empty text or one without a number after the sign raises an exception, which GetCIData turns
// into Get_Err.
Currency StoredAmount(const String& stored) {
  const Currency amount = StrToCurr(stored.substr(1));
  return stored[0] == u'-' ? -amount : amount;
}

// Every character takes two bytes in the system code page.
bool IsAllDoubleByte(const String& text) { return StringToAnsi(text).size() == text.size() * 2; }

// The parts are cut at fixed places, so a whole log value can be passed: what follows the 14
// digits is not looked at.
TDateTime StampTime(const String& stamp) {
  return StrToDateTime(stamp.substr(0, 4) + u"/" + stamp.substr(4, 2) + u"/" + stamp.substr(6, 2) + u" " +
                       stamp.substr(8, 2) + u":" + stamp.substr(10, 2) + u":" + stamp.substr(12, 2));
}

// A key that is no number reads as -1 and so lies outside the range.
bool InPersonExcludedRange(const String& key) {
  const Integer code = StrToIntDef(key, -1);
  return code >= 110100 && code <= 119999;
}

}  // namespace

// With this off, TaaCDMData on NT empties its working folder but leaves the folder itself.
TCIManager::TCIManager() : FCDMData(std::make_unique<TaaCDMData>()) { FCDMData->SetDoDelDirWhenNT(false); }

// Such a manager writes no log, never applies the person log, and applies the company log only for
// AMHoujin.
std::unique_ptr<TCIManager> TCIManager::CreateByKaNendo() {
  auto manager = std::make_unique<TCIManager>();
  manager->FKaNendo = true;
  return manager;
}

TCIManager::~TCIManager() = default;

String TCIManager::CompanyLogName() const {
  return GetClientDataRoot(FCDMData->Drive()) + u"\\" + FCDMData->JimsyoCD() + FCDMData->KanyoCD() + u"\\CDBUPDT";
}

String TCIManager::PersonLogName() const {
  return GetClientDataRoot(FCDMData->Drive()) + u"\\" + FCDMData->JimsyoCD() + FCDMData->KanyoCD() + u"\\" +
         FCDMData->KojinCD() + u"\\WKJNUPDT";
}

String TCIManager::CtrlFileName() const { return FCDMData->KakunouDir() + u"\\CLDTCTRL"; }

// What CI_Data holds on entry chooses the form of the answer: an amount, a text, or for Null the
// stored text without its quotes. A value of another kind stays as it is, with Get_OK.
TGetRes TCIManager::GetCIData(Integer CDB_Code, Variant& CI_Data) {
  try {
    const TaaCDMCTRLData& data = *FCDMData->CTRLData();
    const String key = ItemKey(CDB_Code);
    if (data.COMMON.IndexOfName(key) < 0) {
      CI_Data = Null();
      return Get_NOEnt;
    }
    const String value = data.COMMON.Values(key);
    if (value.empty() || value == kEmptyQuotes) {
      CI_Data = Null();
      return Get_NOData;
    }
    const String stored = Unquoted(value);
    if (const Currency* amount = std::get_if<Currency>(&CI_Data)) {
      // An amount that already matches is kept; zero counts as not filled in and is always
      // replaced.
      if (amount->Raw == 0 || AmountForm(*amount) != stored) CI_Data = StoredAmount(stored);
    } else if (const String* text = std::get_if<String>(&CI_Data)) {
      // A text that differs only in spaces keeps the caller's spacing.
      if (text->empty() || WithoutSpaces(*text) != WithoutSpaces(stored)) {
        // Item 300 is handed out only in double-byte characters: "ABC" takes 3 bytes, not 6, and
        // gives an empty text.
        CI_Data = CDB_Code == 300 && !IsAllDoubleByte(stored) ? String() : stored;
      }
    } else if (VarIsNull(CI_Data)) {
      CI_Data = stored;
    }
    return Get_OK;
  } catch (const std::exception&) {
    CI_Data = Null();
    return Get_Err;
  }
}

// Changes only entries that a list already has and adds none. Without Ctrl only the lists in
// memory change.
void TCIManager::Mirror(const String& Key, const String& Value, TssIniFile* Ctrl) {
  TaaCDMCTRLData& data = *FCDMData->CTRLData();
  const std::pair<TStringList*, const char16_t*> sections[] = {{&data.SYSTEM1, u"SYSTEM1"},
                                                               {&data.SYSTEM2, u"SYSTEM2"}};
  for (const auto& [list, section] : sections) {
    const Integer index = list->IndexOfName(Key);
    if (index < 0) continue;
    list->SetValueFromIndex(index, Value);
    if (Ctrl) Ctrl->WriteString(section, Key, Value);
  }
}

void TCIManager::StoreCommon(const String& Key, const String& Value, TssIniFile& Ctrl) {
  FCDMData->CTRLData()->COMMON.SetValue(Key, Value);
  Ctrl.WriteString(kCommon, Key, Value);
}

bool TCIManager::PutCIData(Integer CDB_Code, Variant& CI_Data, TAccessMode AccessMode) {
  try {
    const TaaCDMCTRLData& data = *FCDMData->CTRLData();
    const String key = ItemKey(CDB_Code);
    const String old = data.COMMON.Values(key);
    String value;
    bool mirror = false;
    bool store = false;
    if (const Currency* amount = std::get_if<Currency>(&CI_Data)) {
      value = Quoted(AmountForm(*amount));
      // An item not yet in COMMON has an empty old value, which no quoted amount equals, so it is
      // stored.
      mirror = value != old;
      store = mirror && !IsSystemKey(key);
    } else if (const String* text = std::get_if<String>(&CI_Data)) {
      value = Quoted(*text);
      // A missing item compares as empty, so a text of nothing but spaces is no change and creates
      // no item.
      mirror = WithoutSpaces(Unquoted(old)) != WithoutSpaces(*text);
      store = mirror && !IsSystemKey(key);
    } else if (VarIsNull(CI_Data)) {
      value = kEmptyQuotes;
      mirror = true;
      // Null empties an item that COMMON has but does not create one.
      store = data.COMMON.IndexOfName(key) >= 0;
    }
    // The log is held before the control file changes, so that a change never goes unlogged.
    std::unique_ptr<TssIniFile> log;
    if (store && !FKaNendo) {
      const String logName = AccessMode == AMKojin ? PersonLogName() : CompanyLogName();
      log = std::make_unique<TssIniFile>(logName);
      // A failed lock leaves through the handler below with False, before any list or file has
      // changed.
      if (FileExists(logName) && !log->Lock()) throw Exception(kLockFailed);
    }
    if (mirror) {
      TssIniFile ctrl(CtrlFileName());
      Mirror(key, value, &ctrl);
      if (store) StoreCommon(key, value, ctrl);
      ctrl.Close();
    }
    if (log) {
      // "nn" stands for the minutes. The stamp fills places 0 to 13 and the comma place 14, which
      // is where ApplyLog cuts. A later change of the same item replaces its entry, so the log
      // keeps the last value only.
      log->WriteString(kCommon, key, FormatDateTime(u"yyyymmddhhnnss", Now()) + u"," + value);
      log->Close();
    }
    return true;
  } catch (const std::exception&) {
    // After a failure the caller's value is gone, so a retry must set it again.
    CI_Data = Null();
    return false;
  }
}

void TCIManager::ApplyLog(TssIniFile& Log, bool SkipPersonRange, TDateTime RunTime) {
  TStringList keys;
  Log.ReadSection(kCommon, keys);
  if (keys.Count() == 0) return;
  TaaCDMCTRLData& data = *FCDMData->CTRLData();
  TssIniFile ctrl(CtrlFileName());
  for (Integer i = 0; i < keys.Count(); ++i) {
    const String key = keys.Strings(i);
    if (SkipPersonRange && InPersonExcludedRange(key)) continue;
    const String logged = Log.ReadString(kCommon, key, String());
    if (logged.empty()) continue;
    // The value starts at place 15, still in its quotes, and goes into COMMON in that form.
    const String value = logged.size() > kStampLength + 1 ? logged.substr(kStampLength + 1) : String();
    // An item missing from COMMON is taken whatever its age; one that is there only when logged at
    // RunTime or later. With RUN at 10:00:00, 09:59:59 is skipped and 10:00:00 taken.
    if (data.COMMON.IndexOfName(key) >= 0 && StampTime(logged) < RunTime) continue;
    StoreCommon(key, value, ctrl);
    Mirror(key, value, &ctrl);
  }
  ctrl.Close();
}

bool TCIManager::CLDTCNTLUpDate(TAccessMode AccessMode) {
  try {
    // RunTime is 0 only when RUN is absent: a RUN that does not read as a date and time is an
    // error, which must not let every logged value, older ones too, overwrite COMMON.
    TDateTime runTime = 0;
    const String run = FCDMData->CTRLData()->CONTROL.Values(u"RUN");
    if (!run.empty() && !TryStrToDateTime(run, runTime)) return false;
    bool result = true;
    // Either log that cannot be held makes the whole take-over fail.
    const auto takeOver = [&](const String& logName, bool apply, bool skipPersonRange) {
      // A log that does not exist is no failure: nothing was changed.
      if (!FileExists(logName)) return;
      TssIniFile log(logName, false, 2, 5000);
      if (!log.Lock()) {
        result = false;
        return;
      }
      // The lock is asked for even when nothing is to be applied, so a log in use gives False in
      // that case too.
      if (apply) ApplyLog(log, skipPersonRange, runTime);
      log.Close();
    };
    // The company log goes first: for an item in both logs, the person's value is written last and
    // stands, unless it is older than RUN.
    takeOver(CompanyLogName(), AccessMode == AMHoujin || !FKaNendo, AccessMode == AMKojin);
    if (AccessMode == AMKojin) takeOver(PersonLogName(), !FKaNendo, false);
    return result;
  } catch (const std::exception&) {
    return false;
  }
}

// Unlike the methods that answer with False, this one lets its exceptions reach the caller.
void TCIManager::UPDTNendoChk(const String& Kishu_Date) {
  if (Kishu_Date.empty()) throw Exception(u"cmnCIM,開始事業年度がｾｯﾄされていません");
  const String logName = CompanyLogName();
  if (!FileExists(logName)) return;
  TssIniFile log(logName, false, 2, 5000);
  if (!log.Lock()) {
    log.Close();
    throw Exception(kLockFailed);
  }
  const String logged = log.ReadString(kCommon, u"000500", String());
  String start = logged.size() > kStampLength + 1 ? logged.substr(kStampLength + 1) : String();
  std::erase(start, u'"');
  // Item 500 in the log is compared as text with Kishu_Date, which must have the same form. A
  // different start drops all logged values, so that they are not taken over into this year's
  // data; without a logged start the log stays.
  if (!start.empty() && start != Kishu_Date) log.EraseSection(kCommon);
  log.Close();
}

/*
 * Supports the data units with assertions, message boxes, locked ini files, host detection and
 * municipality lookups. The host kind is worked out from the running program's path on each call
 * and picks a row of HostSystems, which supplies both the program ID for the command-line lookup
 * and the default system name of a message box. Ini work keeps one order: OpenLockedIni, then
 * reads and writes, then CloseLockedIni, which takes the object over. The free municipality
 * functions go through a temporary TY40MunicipalitySearch, while a kept object answers several
 * questions after one check.
 */
#include "BUILD/COMMON/Y40Common.h"

#include <array>
#include <optional>

#include "BUILD/COMMON/ClosePopupForms.h"
#include "BUILD/COMMON/RivevExeList.h"
#include "foundation/MunicipalitySearchMain.h"
#include "foundation/aaAppIf.h"
#include "foundation/ssMBCSUty.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"

namespace {

// FolderWord doubles as the program ID by which GetHostExeFolder looks up the command line;
// SystemName is the text shown to the user.
struct THostSystem {
  const char16_t* FolderWord;
  const char16_t* SystemName;
};

// By host kind.
constexpr std::array<THostSystem, 3> HostSystems = {{
    {u"MDR5000W", u"MDR5000"},
    {u"MDR5100W", u"MDR5100"},
    {u"RIVEV", u"QV法定調書"},
}};

struct TMessageStyle {
  TMsgDlgType Icon;
  TssMDialogBtnKinds Buttons;
  TssMDialogBtnKind DefaultButton;
};

// By style; a style beyond the table keeps the box's defaults.
const std::array<TMessageStyle, 11> MessageStyles = {{
    {mtCustom, {dbkOk}, dbkOk},
    {mtError, {dbkOk}, dbkOk},
    {mtWarning, {dbkYes, dbkNo}, dbkYes},
    {mtWarning, {dbkYes, dbkNo}, dbkNo},
    {mtWarning, {dbkOk, dbkCancel}, dbkOk},
    {mtWarning, {dbkOk, dbkCancel}, dbkCancel},
    {mtConfirmation, {dbkYes, dbkNo}, dbkYes},
    {mtConfirmation, {dbkYes, dbkNo}, dbkNo},
    {mtConfirmation, {dbkOk, dbkCancel}, dbkOk},
    {mtConfirmation, {dbkOk, dbkCancel}, dbkCancel},
    {mtInformation, {dbkOk}, dbkOk},
}};

constexpr char16_t FullWidthSpace[] = u"\u3000";
// The town of 須恵町 written with the variant character 惠.
constexpr char16_t VariantSueTown[] = u"須惠町";

TPosition MessagePosition(const TComponent* AOwner) {
  if (AOwner != nullptr) return poOwnerFormCenter;
  if (Application()->MainForm() != nullptr) return poMainFormCenter;
  return poScreenCenter;
}

// A code text of the municipality wrappers; none for the empty text.
std::optional<Integer> MunicipalityCode(const String& CodeText) {
  // Tested first because StrToInt raises on an empty text, which here means that no code was
  // given.
  if (CodeText.empty()) return std::nullopt;
  return StrToInt(CodeText);
}

// The table is checked at every use, so that one replaced during a run is refused before it
// answers; its fault is found as the file is parsed, once per state of the file.
std::unique_ptr<TMunicipalitySearchMain> CheckedMunicipalitySearch(const String& FileName = String()) {
  auto search = std::make_unique<TMunicipalitySearchMain>(FileName);
  search->CheckTable();
  return search;
}

// The answer of the table for the code of CodeText; None for the empty text.
template <class T>
T AskByCode(const TMunicipalitySearchMain& Search, const String& CodeText, T None,
            T (TMunicipalitySearchMain::*Query)(Integer) const) {
  // Query selects the table's method, so the code questions share one treatment of empty text:
  // with None 0, "" gives 0 without asking the table.
  const std::optional<Integer> code = MunicipalityCode(CodeText);
  if (!code) return None;
  return (Search.*Query)(*code);
}

}  // namespace

void Y40Assert(bool Condition, const char16_t* Unit, TSourceLine Where) {
  if (Condition) return;
  throw EAssertionFailed(
      Format(u"アサートの失敗 (%s, 行 %d)", String(Unit), static_cast<Integer>(Where.Line())));
}

void Y40Assert(bool Condition, const char16_t* Message, const char16_t* Unit, TSourceLine Where) {
  if (Condition) return;
  throw EAssertionFailed(Format(u"%s (%s, 行 %d)", String(Message), String(Unit),
                                static_cast<Integer>(Where.Line())));
}

void ApplyMessageBoxStyle(TssMessageDialog& Dialog, Byte Style) {
  // Style 10 is the last row; 11 returns here and leaves the dialog untouched.
  if (Style >= MessageStyles.size()) return;
  const TMessageStyle& style = MessageStyles[Style];
  Dialog.SetIconType(style.Icon);
  Dialog.SetButtons(style.Buttons);
  Dialog.SetDefaultButton(style.DefaultButton);
  if (style.Icon == mtError) Dialog.SetColor(clYellow);
}

TssMDialogModalResult ShowMessageBox(TComponent* AOwner, const String& Title, const String& Msg, Byte Style,
                                     const String& SystemName, Integer ErrorCode) {
  CloseOwnedPopupForms();
  TssMessageDialog dialog(AOwner);
  dialog.PosOption()->SetPosition(MessagePosition(AOwner));
  dialog.SetTitle(Title);
  dialog.SetMsg(Msg);
  dialog.SetErrorCode(ErrorCode);
  dialog.SetSystemName(SystemName.empty() ? GetHostSystemName() : SystemName);
  ApplyMessageBoxStyle(dialog, Style);
  return dialog.Execute();
}

// The result indexes HostSystems directly, so a new kind needs its row there, in the same
// position.
Byte GetHostSystemKind() {
  const String path = UpperCase(ProgramFileName());
  // Tested before the word list, so a path such as C:\MDR5100W\HOTEIW.EXE gives 1, not 2.
  if (ContainsStr(path, u"MDR5100W")) return 1;
  if (TRivevExeList::IsRivev(path)) return 2;
  return 0;
}

bool IsNotServerEditionExe() { return GetHostSystemKind() != 1; }

String GetHostSystemFolderWord() { return HostSystems[GetHostSystemKind()].FolderWord; }

String GetHostSystemName() { return HostSystems[GetHostSystemKind()].SystemName; }

String GetProgramCmdLine(const String& ProgramID) {
  TaaAppInfo info(nullptr);
  info.SetProgramID(ProgramID);
  return info.CmdLine();
}

// An empty command line gives an empty folder, which OpenProcModeIni takes to mean that the host
// folder is unknown.
String GetHostExeFolder() { return ExtractFilePath(GetProgramCmdLine(GetHostSystemFolderWord())); }

std::unique_ptr<TssIniFile> OpenLockedIni(const String& FileName, const String& Dir, Integer RetryCount,
                                          Integer WaitingTime) {
  String path = Dir;
  // "C:\Data" becomes "C:\Data\X.ini", but "C:" becomes "C:X.ini", which is relative to that
  // drive's current folder. An empty Dir leaves the bare file name.
  if (!path.empty() && path.back() != PathDelim && path.back() != DriveDelim) path += PathDelim;
  path += FileName;
  // Created with the engine's default wait; the caller's values govern the lock only.
  auto ini = std::make_unique<TssIniFile>(path, false);
  // Both values must be set before Lock, which waits by them.
  ini->SetRetryCount(RetryCount);
  ini->SetWaitingTime(WaitingTime);
  if (!ini->IsLocked()) ini->Lock();
  return ini;
}

// Takes ownership: Close runs first, and the object is freed when the parameter goes out of scope.
// A null pointer is accepted, which lets CopySentData close early and still leave its scope guard
// in place.
void CloseLockedIni(std::unique_ptr<TssIniFile> Ini) {
  if (Ini) Ini->Close();
}

// A missing key and an empty value look alike here; a caller that must tell them apart asks
// EntryExists first, as ReadProcMode does.
String ReadIniString(TssIniFile& Ini, const String& Section, const String& Ident) {
  return Ini.ReadString(Section, Ident, String());
}

void WriteIniString(TssIniFile& Ini, const String& Section, const String& Ident, const String& Value) {
  Ini.WriteString(Section, Ident, Value);
}

String RemoveAllSpaces(const String& S) {
  // Only these two characters are removed; a tab, for example, stays.
  return StringReplace(StringReplace(S, FullWidthSpace, u"", {TReplaceFlag::rfReplaceAll}), u" ", u"", {TReplaceFlag::rfReplaceAll});
}

Integer CompareNum(const TQvNum* A, const TQvNum* B) {
  Y40Assert(A != nullptr, u"Y40Common");
  Y40Assert(B != nullptr, u"Y40Common");
  // Exactly one empty number is settled here: (empty, 5) gives 1 and (5, empty) gives -1, so an
  // ascending sort puts empty ones last. Two set or two empty numbers go on to TQvNum::Compare.
  if (A->IsNull() && !B->IsNull()) return 1;
  if (!A->IsNull() && B->IsNull()) return -1;
  return A->Compare(*B);
}

void FreeListAndItems(std::unique_ptr<TssList> List) {
  if (!List) return;
  // The items go here, so the list must not free them again.
  List->SetIsOwner(false);
  // As a local, the iterator is destroyed before the List parameter that it walks.
  const std::unique_ptr<TssListIterator> items = List->CreateIterator();
  while (items->HasNext()) delete items->Next();
}

// The search object is dropped at once; only the exception from a faulty table matters.
void CheckMunicipalityTable() { CheckedMunicipalitySearch(); }

std::unique_ptr<TStringList> SearchMunicipalityCodes(const String& Address) {
  return TY40MunicipalitySearch().SearchMunicipalityCodes(Address);
}

bool IsDesignatedCityWardCode(const String& CodeText) {
  return TY40MunicipalitySearch().IsDesignatedCityWardCode(CodeText);
}

Integer GetDesignatedCityCode(const String& CodeText) {
  return TY40MunicipalitySearch().GetDesignatedCityCode(CodeText);
}

bool IsDesignatedCityCode(const String& CodeText) { return TY40MunicipalitySearch().IsDesignatedCityCode(CodeText); }

// An exception from the check leaves the constructor, so an object that exists holds a table that
// passed.
TY40MunicipalitySearch::TY40MunicipalitySearch(const String& FileName) : FSearch(CheckedMunicipalitySearch(FileName)) {}

// Defaulted here, where TMunicipalitySearchMain is a complete type; the header only declares it,
// and unique_ptr needs the full type to delete it.
TY40MunicipalitySearch::~TY40MunicipalitySearch() = default;

std::unique_ptr<TStringList> TY40MunicipalitySearch::SearchMunicipalityCodes(const String& Address) {
  // Spaces go first, so that the variant town name is recognised even when written with a space
  // inside. The replacement works on the whole address, so it is kept to addresses that contain
  // this name.
  String address = RemoveAllSpaces(Address);
  if (ContainsStr(address, VariantSueTown)) address = TssItaiji().ReplaceStr(address);
  return FSearch->SearchMunicipalityCode(address);
}

bool TY40MunicipalitySearch::IsDesignatedCityWardCode(const String& CodeText) const {
  // The table's names are easy to confuse: IsOrdinanceDesignatedCity answers for a ward's code,
  // IsOrdinanceDesignatedParentCity for the city's own.
  return AskByCode(*FSearch, CodeText, false, &TMunicipalitySearchMain::IsOrdinanceDesignatedCity);
}

Integer TY40MunicipalitySearch::GetDesignatedCityCode(const String& CodeText) const {
  return AskByCode(*FSearch, CodeText, 0, &TMunicipalitySearchMain::SearchOrdinanceDesignatedCityByCode);
}

bool TY40MunicipalitySearch::IsDesignatedCityCode(const String& CodeText) const {
  return AskByCode(*FSearch, CodeText, false, &TMunicipalitySearchMain::IsOrdinanceDesignatedParentCity);
}

void MarkZenInpChanged(const String& Dir) {
  // The lock gets 10 retries with a wait of 100. The text stays in the object until CloseLockedIni
  // writes it out, so the closing call must follow the write.
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(u"ZenInp.ini", Dir, 10, 100);
  WriteIniString(*ini, u"ZenNenInpDiv", u"入力形式", u"年間給与総額から変更されました");
  CloseLockedIni(std::move(ini));
}

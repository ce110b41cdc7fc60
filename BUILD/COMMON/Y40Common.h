#pragma once
// What every program of the statutory system needs around its data: the standard message box,
// ini files opened under the suite's file lock, the host system the running program belongs
// to, the municipality search of the repair, an ordering of nullable numbers with empty values
// last, the marker of a changed previous-year input form, and two enumerations of the data
// model, and the assertion of the data model's units. Plain functions; none keeps state between
// calls.

#include <memory>

#include "foundation/QvNum.h"
#include "foundation/ssIniFil.h"
#include "foundation/ssList.h"
#include "platform/rtl/SourceLine.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "screen/ssMsgDlg.h"

// The assertion of the data model's units, never compiled out: EAssertionFailed
// "アサートの失敗 (Unit, 行 N)" with the line of the call, unless Condition holds.
void Y40Assert(bool Condition, const char16_t* Unit, TSourceLine Where = TSourceLine());
// The same with the assertion's own text: "Message (Unit, 行 N)".
void Y40Assert(bool Condition, const char16_t* Message, const char16_t* Unit, TSourceLine Where = TSourceLine());

// The order in which a record controller lists its rows.
enum TDispOrder { doNone, doId, doLastUpdate };

// The process mode of a client's year.
enum TprocessModeDiv { pmdInit, pmdShinki, pmdResend, pmdSansho_Shinki, pmdSansho_Resend };

// Message box

// Styles 0 to 10 pick icon, buttons and default button (style 1, the error, is yellow); a
// higher style keeps the box's own defaults. An empty SystemName shows the host system's name.
// Placed over AOwner, else over the main form, else on the screen.
TssMDialogModalResult ShowMessageBox(TComponent* AOwner, const String& Title, const String& Msg, Byte Style,
                                     const String& SystemName, Integer ErrorCode);
// Gives a box of the caller's own the icon, buttons, default button and colour of Style.
void ApplyMessageBoxStyle(TssMessageDialog& Dialog, Byte Style);

// Host system

// 0 the suite's current edition, 1 its server edition, 2 the statutory system; from the
// running program's full path.
Byte GetHostSystemKind();
// The kind is not 1.
bool IsNotServerEditionExe();
// "MDR5000W", "MDR5100W" or "RIVEV".
String GetHostSystemFolderWord();
// "MDR5000", "MDR5100" or "QV法定調書".
String GetHostSystemName();
// The registered command line of a program of the suite.
String GetProgramCmdLine(const String& ProgramID);
// The folder, with its trailing "\", of the host system's registered command line.
String GetHostExeFolder();

// Locked ini files

// A new ini object on Dir\FileName ("\" added unless Dir is empty or ends with "\" or ":"),
// locked with the given retry count and wait unless the file is locked already. A lock that
// cannot be had is not reported: the object comes back without it. EssIniError (9000) when
// the file stays held open exclusively elsewhere through the engine's default wait.
std::unique_ptr<TssIniFile> OpenLockedIni(const String& FileName, const String& Dir, Integer RetryCount,
                                          Integer WaitingTime);
// Writes the changes, releases the lock when held, and frees the object.
void CloseLockedIni(std::unique_ptr<TssIniFile> Ini);
// Empty when the file, section or key is missing.
String ReadIniString(TssIniFile& Ini, const String& Section, const String& Ident);
// Kept in the object until CloseLockedIni.
void WriteIniString(TssIniFile& Ini, const String& Section, const String& Ident, const String& Value);

// Text and numbers

// S without half-width and full-width (U+3000) spaces.
String RemoveAllSpaces(const String& S);
// TQvNum::Compare, except that an empty number orders after a set one. Both must be given
// (EAssertionFailed naming Y40Common otherwise).
Integer CompareNum(const TQvNum* A, const TQvNum* B);
// Frees every item of the list, then the list; nothing for none.
void FreeListAndItems(std::unique_ptr<TssList> List);

// Municipality codes; each call takes the suite's municipality table as the file holds it now
// and checks it first: EssMunicipalityTableError naming the table when it does not read as the
// whole national table, the platform's file-open error when it does not open.

void CheckMunicipalityTable();

// One line "ccccc,<name>" per candidate municipality of the address; empty when none.
std::unique_ptr<TStringList> SearchMunicipalityCodes(const String& Address);
// False for an empty text; EConvertError for a text that is no integer.
bool IsDesignatedCityWardCode(const String& CodeText);
// The code of the designated city of the ward; 0 for an empty text or an unknown code.
Integer GetDesignatedCityCode(const String& CodeText);
// Whether the code is a designated city's own; as IsDesignatedCityWardCode for other texts.
bool IsDesignatedCityCode(const String& CodeText);

class TMunicipalitySearchMain;

// The same answers from one reading of the table, checked as it is read, for several
// questions in a row (an address and the codes it gives). The table is the suite's, or the
// file named, which a caller that reads it again and again names once.
class TY40MunicipalitySearch {
 public:
  explicit TY40MunicipalitySearch(const String& FileName = String());
  ~TY40MunicipalitySearch();
  TY40MunicipalitySearch(const TY40MunicipalitySearch&) = delete;
  TY40MunicipalitySearch& operator=(const TY40MunicipalitySearch&) = delete;

  std::unique_ptr<TStringList> SearchMunicipalityCodes(const String& Address);
  bool IsDesignatedCityWardCode(const String& CodeText) const;
  Integer GetDesignatedCityCode(const String& CodeText) const;
  bool IsDesignatedCityCode(const String& CodeText) const;

 private:
  std::unique_ptr<TMunicipalitySearchMain> FSearch;
};

// Previous-year marker

// Notes in Dir\ZenInp.ini that the previous year's salary input form was changed.
void MarkZenInpChanged(const String& Dir);

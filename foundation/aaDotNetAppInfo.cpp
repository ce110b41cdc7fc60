/*
 * Builds the process-wide list of installed programs from the registry and answers lookups on it.
 * The first DotNetSysList call constructs the array, which owns its entries and reads the registry
 * once: sub-key names are collected first, then each key is opened in turn and its values copied
 * into an entry. Typed accessors narrow the base array's objects through AsSysInfo. Entry pointers
 * stay valid only while the list lives; after FreeDotNetSysList the next call reads the registry
 * again.
 */
#include "foundation/aaDotNetAppInfo.h"

#include <memory>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Registry.h"

namespace {

// An empty slot passes through as nullptr and only an item of another class raises, so callers
// such as ZelSysInfo still test for null.
TZelDotNetSysInfo* AsSysInfo(TObject* item) {
  if (item == nullptr) return nullptr;
  auto* typed = dynamic_cast<TZelDotNetSysInfo*>(item);
  if (typed == nullptr) throw EInvalidCast(u"無効なクラス型キャストです");
  return typed;
}

bool IsStringValue(TRegistry& key, const String& name) {
  const TRegDataType type = key.GetDataType(name);
  return type == TRegDataType::rdString || type == TRegDataType::rdExpandString;
}

// A string value into field; a missing value or one of another type leaves it alone.
void ReadText(TRegistry& key, const String& name, String& field) {
  if (IsStringValue(key, name)) field = key.ReadString(name);
}

std::unique_ptr<TStringList> SubKeyNames() {
  auto names = std::make_unique<TStringList>();
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Without the key the names stay empty, and the loop in ReadRegistry then does nothing.
  if (!registry.OpenKeyReadOnly(aaUnInstallKey)) return names;
  registry.GetKeyNames(names.get());
  registry.CloseKey();
  return names;
}

std::unique_ptr<TZelDotNetSysArray>& Instance() {
  // Built at first use, so the list does not depend on the initialization order of other source
  // files.
  static std::unique_ptr<TZelDotNetSysArray> instance;
  return instance;
}

}  // namespace

String TZelDotNetSysInfo::ExecCmd() const { return Format(u"'%s' %s", {FCommand, FParam}); }

String TZelDotNetSysInfo::InstDrv() const { return ExtractFileDrive(FAppDir); }

bool TZelDotNetSysInfo::IsInstalled() const {
  return FileExists(IncludeTrailingPathDelimiter(FAppDir) + u"ZELSetup.ini");
}

TZelDotNetSysArray::TZelDotNetSysArray() {
  // Set before reading: if ReadRegistry throws, the base destructor still runs and frees the
  // entries added so far.
  SetIsOwner(true);
  ReadRegistry();
}

void TZelDotNetSysArray::ReadRegistry() {
  const auto names = SubKeyNames();
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  for (Integer i = 0; i < names->Count(); ++i) {
    const String name = names->Strings(i);
    if (!registry.OpenKeyReadOnly(String(aaUnInstallKey) + u"\\" + name)) continue;
    // Presence alone makes an entry; a version value that is not text still yields a program, with
    // an empty version.
    if (registry.ValueExists(u"ZELVersionString")) {
      auto entry = std::make_unique<TZelDotNetSysInfo>();
      entry->FProgramID = name;
      ReadText(registry, u"ZELVersionString", entry->FVersion);
      ReadText(registry, u"DisplayName", entry->FAppName);
      ReadText(registry, u"InstallDirectory", entry->FAppDir);
      ReadText(registry, u"Command", entry->FCommand);
      ReadText(registry, u"Parameter", entry->FParam);
      String icon;
      ReadText(registry, u"DisplayIcon", icon);
      if (registry.GetDataType(u"IsUVR") == TRegDataType::rdInteger) entry->FIsUVR = registry.ReadBool(u"IsUVR");
      // The first comma splits off the icon index: "C:\App\a.exe,2" has it at 13, giving the name
      // "C:\App\a.exe" and index 2. An index that is no number becomes 0.
      const Integer comma = Pos(u",", icon);
      if (comma == 0) {
        entry->FIConName = icon;
      } else {
        entry->FIConName = Copy(icon, 1, comma - 1);
        entry->FIConIndex = StrToIntDef(Copy(icon, comma + 1, static_cast<Integer>(icon.size())), 0);
      }
      Add(entry.release());
    }
    // The path opened above has no leading backslash, and TRegistry resolves such a path against a
    // key still open, so each pass must close its own.
    registry.CloseKey();
  }
}

TZelDotNetSysInfo* TZelDotNetSysArray::First() const { return AsSysInfo(TssArray::First()); }

TZelDotNetSysInfo* TZelDotNetSysArray::Last() const { return AsSysInfo(TssArray::Last()); }

// Hides the base method, which is not virtual: access through a TssArray reference skips the class
// check.
TZelDotNetSysInfo* TZelDotNetSysArray::GetObject(Integer index) const { return AsSysInfo(TssArray::GetObject(index)); }

void TZelDotNetSysArray::SetObject(Integer index, TZelDotNetSysInfo* value) { TssArray::SetObject(index, value); }

TZelDotNetSysInfo* TZelDotNetSysArray::ZelSysInfo(const String& ProgramID) const {
  for (Integer i = 0; i < Count(); ++i) {
    TZelDotNetSysInfo* entry = GetObject(i);
    if (entry != nullptr && SameText(entry->ProgramID(), ProgramID)) return entry;
  }
  return nullptr;
}

TZelDotNetSysArray* DotNetSysList() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<TZelDotNetSysArray>();
  return instance.get();
}

void FreeDotNetSysList() { Instance().reset(); }

#include "foundation/ssZelReg.h"

#include "foundation/ssOSVer.h"

namespace {

constexpr char16_t kProductRoot[] = u"Software\\ZEL\\";
// The hive the 9x family loads a saved product key under before moving it into place.
constexpr char16_t kLoadHive[] = u"LoadTmpZEL";

[[noreturn]] void NotSupported() { throw ERegistryException(u"NotSuport Method"); }

}  // namespace

TssZELRegistry::TssZELRegistry(const String& productName) : FProductName(productName) {
  SetRootKey(HKEY_LOCAL_MACHINE);
  FisWin9x = TssOSVer().isWin9x();
}

// A new root closes the open key, through CloseKey, which forgets the sub-key too.
void TssZELRegistry::SetRootKey(HKEY Value) {
  TssRegistry::SetRootKey(Value);
  SetAccess(Value == HKEY_CURRENT_USER ? KEY_READ | KEY_WRITE : KEY_READ);
}

String TssZELRegistry::GetProductKey() const {
  if (FProductName.empty()) throw ERegistryException(u"Bad ProductName");
  return kProductRoot + FProductName;
}

String TssZELRegistry::GetFullKeyPath() const {
  return FSubKey.empty() ? GetProductKey() : GetProductKey() + u"\\" + FSubKey;
}

String TssZELRegistry::ResolveKey(const String& Key) const {
  if (FIsOpen) return Key;
  return Key.empty() ? GetFullKeyPath() : GetFullKeyPath() + u"\\" + Key;
}

void TssZELRegistry::CheckRelative(const String& Key) {
  if (!IsRelativeKey(Key)) throw ERegistryException(u"RelativeKey Only");
}

bool TssZELRegistry::OpenSubKey(const String& skey, bool CanCreate) {
  if (RootKey() != HKEY_LOCAL_MACHINE && RootKey() != HKEY_CURRENT_USER) {
    throw ERegistryException(u"RootKey Error");
  }
  if (FIsOpen) {
    if (!SameRegistryName(skey, FSubKey)) throw ERegistryException(u"Open Error");
    return true;
  }
  // The platform's open closes the previous key through CloseKey, which empties FSubKey:
  // the sub-key is recorded once the open has succeeded.
  const String path = skey.empty() ? GetProductKey() : GetProductKey() + u"\\" + skey;
  FIsOpen = TssRegistry::OpenKey(path, CanCreate);
  FSubKey = FIsOpen ? skey : String();
  return FIsOpen;
}

bool TssZELRegistry::OpenKey(const String& skey) {
  return OpenSubKey(skey, RootKey() == HKEY_CURRENT_USER || FisWin9x);
}

bool TssZELRegistry::OpenKey(const String& skey, bool CanCreate) { return OpenSubKey(skey, CanCreate); }

void TssZELRegistry::CloseKey() {
  if (FIsOpen) TssRegistry::CloseKey();
  FSubKey.clear();
  FIsOpen = false;
}

bool TssZELRegistry::CreateKey(const String& Key) {
  CheckRelative(Key);
  return TssRegistry::CreateKey(ResolveKey(Key));
}

bool TssZELRegistry::DeleteKey(const String& key) {
  CheckRelative(key);
  return TssRegistry::DeleteKey(ResolveKey(key));
}

bool TssZELRegistry::KeyExists(const String& Key) {
  CheckRelative(Key);
  return TssRegistry::KeyExists(ResolveKey(Key));
}

void TssZELRegistry::MoveKey(const String& OldName, const String& NewName, bool Delete) {
  CheckRelative(OldName);
  CheckRelative(NewName);
  if (OldName.empty()) throw ERegistryException(u"MoveKey Param Error");
  TssRegistry::MoveKey(ResolveKey(OldName), ResolveKey(NewName), Delete);
}

bool TssZELRegistry::DeleteProduct() { return TssRegistry::DeleteKey(GetProductKey()); }

// The emulated registry saves and restores keys without a token privilege, so neither
// SeBackupPrivilege nor SeRestorePrivilege is asked for.
bool TssZELRegistry::SaveKey(const String& FileName) {
  const String openSubKey = FIsOpen ? FSubKey : String();
  CloseKey();
  const bool result = TssRegistry::SaveKey(GetProductKey(), FileName);
  if (!openSubKey.empty()) OpenKey(openSubKey);
  return result;
}

bool TssZELRegistry::RestoreKey(const String& FileName) {
  const String openSubKey = FIsOpen ? FSubKey : String();
  CloseKey();
  bool result;
  if (FisWin9x) {
    result = RestoreOnWin9x(FileName);
  } else {
    if (!KeyExists(String())) CreateKey(String());
    result = TssRegistry::RestoreKey(GetProductKey(), FileName);
  }
  if (!openSubKey.empty()) OpenKey(openSubKey);
  return result;
}

// The 9x family has no key restore: the file is loaded as a hive and moved into place.
bool TssZELRegistry::RestoreOnWin9x(const String& FileName) {
  DeleteProduct();
  TssRegistry::UnLoadKey(kLoadHive);
  if (!TssRegistry::LoadKey(kLoadHive, FileName)) return false;
  TssRegistry::MoveKey(kLoadHive, GetProductKey(), false);
  return TssRegistry::UnLoadKey(kLoadHive);
}

bool TssZELRegistry::RegistryConnect(const String&) { NotSupported(); }

bool TssZELRegistry::ReplaceKey(const String&, const String&, const String&) { NotSupported(); }

bool TssZELRegistry::LoadKey(const String&, const String&) { NotSupported(); }

bool TssZELRegistry::UnLoadKey(const String&) { NotSupported(); }

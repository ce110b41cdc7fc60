/*
 * Adds tree deletion, and key creation that throws, to the platform's registry object. Names are
 * split into relative and absolute ones, which selects the base key each call works from.
 * DeleteKey and DeleteSubKeys call each other down the tree, and MoveKey uses the same deletion
 * for its old key.
 */
#include "foundation/ssRegistry.h"

#include "foundation/ssOSVer.h"
#include "platform/rtl/Format.h"

TssRegistry::TssRegistry() : TssRegistry(KEY_READ | KEY_WRITE) {}

TssRegistry::TssRegistry(REGSAM FAccess) : TRegistry(FAccess) { TRegistry::SetRootKey(HKEY_LOCAL_MACHINE); }

bool TssRegistry::IsRelativeKey(const String& Key) { return Key.empty() || Key[0] != u'\\'; }

bool TssRegistry::CreateKey(const String& Key) {
  const bool relative = IsRelativeKey(Key);
  const String name = relative ? Key : Key.substr(1);
  HKEY created = 0;
  if (RegCreateKeyEx(GetBaseKey(relative), name, REG_OPTION_NON_VOLATILE, Access(), created) != ERROR_SUCCESS) {
    throw ERegistryException(Format(u"キー　%s の作成に失敗しました", Key));
  }
  RegCloseKey(created);
  return true;
}

bool TssRegistry::DeleteKey(const String& key) {
  const bool relative = IsRelativeKey(key);
  const String name = relative ? key : key.substr(1);
  const HKEY base = GetBaseKey(relative);
  if (name.empty() && base == RootKey()) return false;
  // base was fetched before the current key is switched, so the final RegDeleteKey still finds the
  // key from its original parent. The current key is restored before that call.
  if (const HKEY opened = GetKey(key); opened != 0) {
    const HKEY saved = CurrentKey();
    SetCurrentKey(opened);
    DeleteSubKeys(opened);
    SetCurrentKey(saved);
    RegCloseKey(opened);
  }
  return RegDeleteKey(base, name, Access() & KEY_WOW64_RES) == ERROR_SUCCESS;
}

// Runs while key is the current key, so that the sub-key names are taken relative to it.
void TssRegistry::DeleteSubKeys(HKEY key) {
  TRegKeyInfo info;
  if (RegQueryInfoKey(key, info) != ERROR_SUCCESS) return;
  // Index 0 on each pass, because deleting a sub-key moves the others down: with three sub-keys,
  // three passes each take the one that is then first.
  for (Integer i = 0; i < info.NumSubKeys; ++i) {
    String subKey;
    if (RegEnumKeyEx(key, 0, subKey) == ERROR_SUCCESS) TssRegistry::DeleteKey(subKey);
  }
}

void TssRegistry::MoveKey(const String& OldName, const String& NewName, bool Delete) {
  // The platform moves nothing onto an existing key; the old key must then stay too.
  const bool moves = KeyExists(OldName) && !KeyExists(NewName);
  // moves had to be settled before this call, since a successful move makes NewName exist.
  TRegistry::MoveKey(OldName, NewName, Delete);
  if (moves && Delete && TssOSVer().isWinNT()) TssRegistry::DeleteKey(OldName);
}

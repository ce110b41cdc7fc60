#pragma once
// A registry object confined to the key of one of the suite's products, "Software\ZEL\"
// followed by the product name, optionally narrowed to one open sub-key. Every key name given
// to it is relative to the product key (or to the open sub-key). It reads and writes under the
// current user and only reads under the local machine.

#include "foundation/ssRegistry.h"
#include "platform/rtl/Types.h"

class TssZELRegistry : public TssRegistry {
  CLASS_INFO(TssZELRegistry, TssRegistry)

 public:
  // Root HKEY_LOCAL_MACHINE, read only.
  explicit TssZELRegistry(const String& productName);

  // Read and write access under HKEY_CURRENT_USER, read only under any other root.
  void SetRootKey(HKEY Value) override;
  // "Software\ZEL\<product>"; ERegistryException "Bad ProductName" without a product name.
  virtual String GetProductKey() const;

  // Opens skey below the product key; under the local machine on the NT family a missing key
  // is not created (False). While it is open, the same skey returns True and another raises
  // "Open Error". Only HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER: else "RootKey Error".
  virtual bool OpenKey(const String& skey);
  // The same, creating the key exactly when CanCreate.
  bool OpenKey(const String& skey, bool CanCreate) override;
  void CloseKey() override;

  // Relative names only ("RelativeKey Only" otherwise), below the open sub-key or else the
  // product key.
  bool CreateKey(const String& Key) override;
  bool DeleteKey(const String& key) override;
  bool KeyExists(const String& Key);
  // Both names relative, OldName not empty ("MoveKey Param Error").
  void MoveKey(const String& OldName, const String& NewName, bool Delete) override;
  // Deletes the product key with everything below it.
  bool DeleteProduct();

  // The product key to and from a registry hive file. The save replaces an existing file only
  // once the new one is complete, so a failed save keeps the previous backup. The open
  // sub-key stays open across both.
  bool SaveKey(const String& FileName);
  bool RestoreKey(const String& FileName);

  // Not offered on this class: each raises ERegistryException "NotSuport Method".
  [[noreturn]] bool RegistryConnect(const String& UNCName);
  [[noreturn]] bool ReplaceKey(const String& Key, const String& FileName, const String& BackUpFileName);
  [[noreturn]] bool LoadKey(const String& Key, const String& FileName);
  [[noreturn]] bool UnLoadKey(const String& Key);

 private:
  String GetFullKeyPath() const;
  String ResolveKey(const String& Key) const;
  bool OpenSubKey(const String& skey, bool CanCreate);
  static void CheckRelative(const String& Key);
  bool RestoreOnWin9x(const String& FileName);

  bool FisWin9x = false;
  String FProductName;
  String FSubKey;
  bool FIsOpen = false;
};

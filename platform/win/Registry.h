#pragma once
// The registry: the system's registry calls over the store of the prefix (RegistryStore.h),
// and the platform's registry class TRegistry over those calls.
//
// A key handle names a key by its path; every call reads the hive as its file holds it then,
// and every change rewrites the file at once, so another process sees it on its next call. A
// key deleted under an open handle makes the handle's calls fail with ERROR_KEY_DELETED.
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are the two hives; HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\Software\Classes.
//
// Views: the program is a 32-bit program. In a 64-bit machine hive ("#arch=win64") its view,
// asked for by KEY_WOW64_32KEY or by no view flag, finds a name below HKLM\Software or
// HKLM\Software\Classes in that key's Wow6432Node, as Wine keeps the 32-bit keys;
// KEY_WOW64_64KEY opens the native view. Link keys ("#link" with "SymbolicLinkValue"), by
// which Wine shares keys between the views, are followed. A 32-bit hive has one view, and
// HKEY_CURRENT_USER is shared. A call that names no view (deletes, copies) works in the view
// its key was opened in; a predefined key's is the 32-bit one.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/win/AccessRights.h"
#include "platform/win/RegistryStore.h"

using HKEY = std::uintptr_t;  // 0: no key
using REGSAM = Cardinal;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_WOW64_RES = 0x0300;
constexpr REGSAM STANDARD_RIGHTS_READ = 0x00020000;
constexpr REGSAM STANDARD_RIGHTS_WRITE = 0x00020000;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = 0x00020019;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

constexpr Cardinal REG_OPTION_NON_VOLATILE = 0;
constexpr Cardinal REG_CREATED_NEW_KEY = 1;
constexpr Cardinal REG_OPENED_EXISTING_KEY = 2;

// What the key information query gives (the platform's TRegKeyInfo).
struct TRegKeyInfo {
  Integer NumSubKeys = 0;
  Integer MaxSubKeyLen = 0;  // characters, without the terminating zero
  Integer NumValues = 0;
  Integer MaxValueLen = 0;
  Integer MaxDataLen = 0;    // bytes
  UInt64 FileTime = 0;       // last write, Windows file time
};

// The calls return ERROR_SUCCESS or a Windows error code. A sub-key name is relative to key:
// a leading "\" is ERROR_BAD_PATHNAME, as on Windows; an empty name means key itself.
Cardinal RegOpenKeyEx(HKEY key, const String& subKey, Cardinal options, REGSAM access, HKEY& result);
// Opens the key, creating it and every missing key above it (which needs KEY_CREATE_SUB_KEY on
// key). disposition, when given, receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
Cardinal RegCreateKeyEx(HKEY key, const String& subKey, Cardinal options, REGSAM access, HKEY& result,
                        Cardinal* disposition = nullptr);
Cardinal RegCloseKey(HKEY key);
Cardinal RegFlushKey(HKEY key);
// Deletes a key without sub-keys: one with sub-keys gives ERROR_ACCESS_DENIED, as on NT.
// view: KEY_WOW64_64KEY or KEY_WOW64_32KEY; none, the view key was opened in.
Cardinal RegDeleteKey(HKEY key, const String& subKey, REGSAM view = 0);
// Deletes the sub-key with everything below it; an empty name empties key itself.
Cardinal RegDeleteTree(HKEY key, const String& subKey, REGSAM view = 0);
// Copies the values and sub-keys of key\subKey into dest, replacing values of the same name.
Cardinal RegCopyTree(HKEY key, const String& subKey, HKEY dest);
Cardinal RegDeleteValue(HKEY key, const String& valueName);
// The type, the data and its size in bytes; each pointer may be null.
Cardinal RegQueryValueEx(HKEY key, const String& valueName, Cardinal* type, std::vector<Byte>* data,
                         Cardinal* dataSize = nullptr);
Cardinal RegSetValueEx(HKEY key, const String& valueName, Cardinal type, const void* data, Cardinal size);
// ERROR_NO_MORE_ITEMS past the last entry. Sub-keys and values come in Wine's order.
Cardinal RegEnumKeyEx(HKEY key, Cardinal index, String& name);
Cardinal RegEnumValue(HKEY key, Cardinal index, String& name, Cardinal* type = nullptr,
                      std::vector<Byte>* data = nullptr);
Cardinal RegQueryInfoKey(HKEY key, TRegKeyInfo& info);
// Writes the key with all below it to a hive file (a Windows path) in the store's format. The
// file is replaced atomically: an existing file stays whole until the new one is complete.
Cardinal RegSaveKey(HKEY key, const String& fileName);
// Replaces the values and sub-keys of key by those of a file written by RegSaveKey.
Cardinal RegRestoreKey(HKEY key, const String& fileName, Cardinal flags);
// Hives are not loaded under keys here: both give ERROR_PRIVILEGE_NOT_HELD.
Cardinal RegLoadKey(HKEY key, const String& subKey, const String& fileName);
Cardinal RegUnLoadKey(HKEY key, const String& subKey);

// Reads for the layer itself, through the calls above: one value of a key (a path from root,
// without a leading "\"), or all of its values; nothing when the key or value is missing.
// view as for RegOpenKeyEx: the machine's own facts are read with KEY_WOW64_64KEY.
bool RegistryReadValue(HKEY root, const String& keyPath, const String& name, Cardinal& type,
                       std::vector<Byte>& data, REGSAM view = 0);
// A REG_SZ or REG_EXPAND_SZ value as it is stored (not expanded).
std::optional<String> RegistryReadText(HKEY root, const String& keyPath, const String& name, REGSAM view = 0);
std::optional<Cardinal> RegistryReadDword(HKEY root, const String& keyPath, const String& name, REGSAM view = 0);
std::vector<TRegistryValue> RegistryReadValues(HKEY root, const String& keyPath, REGSAM view = 0);

RTL_EXCEPTION(ERegistryException, Exception);

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = TRegDataType::rdUnknown;
  Integer DataSize = 0;
};

TRegDataType DataTypeToRegData(Cardinal type);
Cardinal RegDataToDataType(TRegDataType value);

// The platform's registry object: a root key, access rights, and at most one open current key.
// Key names beginning with "\" are taken from the root, others from the current key when one
// is open. Failed calls of the system leave their error as the last error.
class TRegistry : public TObject {
  CLASS_INFO(TRegistry, TObject)

 public:
  // Root HKEY_CURRENT_USER, access KEY_ALL_ACCESS.
  TRegistry();
  explicit TRegistry(REGSAM access);
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return FRootKey; }
  // A different root closes the current key.
  virtual void SetRootKey(HKEY value);
  REGSAM Access() const { return FAccess; }
  void SetAccess(REGSAM value) { FAccess = value; }
  HKEY CurrentKey() const { return FCurrentKey; }
  // The path of the current key as it was opened, without a leading "\".
  const String& CurrentPath() const { return FCurrentPath; }
  bool LazyWrite() const { return FLazyWrite; }
  void SetLazyWrite(bool value) { FLazyWrite = value; }

  // Opens the key with Access, creating it when canCreate; False when it cannot.
  virtual bool OpenKey(const String& key, bool canCreate);
  // Opens with KEY_READ (which becomes Access), else with fewer read rights; never creates.
  bool OpenKeyReadOnly(const String& key);
  virtual void CloseKey();
  // Creates the key (opening it when it exists); a failure raises ERegistryException.
  virtual bool CreateKey(const String& key);
  // Deletes the key with everything below it; False when it does not exist.
  virtual bool DeleteKey(const String& key);
  bool DeleteValue(const String& name);
  bool KeyExists(const String& key);
  bool ValueExists(const String& name);
  bool HasSubKeys();
  bool GetKeyInfo(TRegKeyInfo& info);
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);
  // Copies the key to newName with all below it, unless oldName is missing or newName exists;
  // then deletes the old key when deleteOld.
  virtual void MoveKey(const String& oldName, const String& newName, bool deleteOld);

  bool GetDataInfo(const String& valueName, TRegDataInfo& info);
  // Bytes of the value's data; -1 when the value does not exist.
  Integer GetDataSize(const String& valueName);
  // rdUnknown also when the value does not exist.
  TRegDataType GetDataType(const String& valueName);

  // A missing value reads as "" and as 0 bytes; a value of another type raises
  // ERegistryException. ReadInteger and ReadBool raise for a missing value too.
  String ReadString(const String& name);
  void WriteString(const String& name, const String& value);
  String ReadExpandString(const String& name);
  void WriteExpandString(const String& name, const String& value);
  Integer ReadInteger(const String& name);
  void WriteInteger(const String& name, Integer value);
  bool ReadBool(const String& name);
  void WriteBool(const String& name, bool value);
  // The size of the data copied into buffer (binary or untyped values only, at most bufSize).
  Integer ReadBinaryData(const String& name, void* buffer, Integer bufSize);
  void WriteBinaryData(const String& name, const void* buffer, Integer bufSize);

  // The key with all below it to and from a hive file (a Windows path); SaveKey replaces the
  // file atomically.
  bool SaveKey(const String& key, const String& fileName);
  bool RestoreKey(const String& key, const String& fileName);
  // Not available here: False, with ERROR_PRIVILEGE_NOT_HELD or ERROR_BAD_NETPATH.
  bool LoadKey(const String& key, const String& fileName);
  bool UnLoadKey(const String& key);
  bool ReplaceKey(const String& key, const String& fileName, const String& backUpFileName);
  bool RegistryConnect(const String& uncName);

 protected:
  // Makes value (opened for path) the current key, closing the previous one.
  void ChangeKey(HKEY value, const String& path);
  // The key a name is taken from: the current key for a relative name when one is open.
  HKEY GetBaseKey(bool relative) const;
  // The key opened with Access; 0 when it cannot be opened. The caller closes it.
  HKEY GetKey(const String& key);
  void SetCurrentKey(HKEY value) { FCurrentKey = value; }
  static bool IsRelative(const String& value);

 private:
  void PutData(const String& name, const void* buffer, Integer bufSize, TRegDataType regData);
  Integer GetData(const String& name, std::vector<Byte>& data, Integer bufSize, TRegDataType& regData);
  String ReadStringOfType(const String& name);
  [[noreturn]] static void ReadError(const String& name);

  HKEY FRootKey = HKEY_CURRENT_USER;
  REGSAM FAccess = KEY_ALL_ACCESS;
  HKEY FCurrentKey = 0;
  String FCurrentPath;
  bool FLazyWrite = true;
};

#pragma once
// The registry store: the hives of the prefix kept as Wine keeps them, one text file each
// ("WINE REGISTRY Version 2"): system.reg holds HKEY_LOCAL_MACHINE, user.reg
// HKEY_CURRENT_USER. Key and value names are compared without regard to case and keep the
// case they were created with.
//
// Reading parses the file (again only when it changed: the cache is keyed by inode, size and
// modification time). Writing takes the lock side file "<hive>.lock", reads the file afresh,
// applies the change and replaces the file whole: a temporary file in the same folder is
// written, flushed to disk and renamed over the hive, so that a failed write leaves the old
// file as it was. Every file operation announces itself to the fault injection (FileFaults.h).
//
// Wine's own server keeps the hives in memory while a Windows program runs and writes them
// back now and then; a change made here while it runs can be lost to its next write.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/win/WinError.h"

// Value types.
constexpr Cardinal REG_NONE = 0;
constexpr Cardinal REG_SZ = 1;
constexpr Cardinal REG_EXPAND_SZ = 2;
constexpr Cardinal REG_BINARY = 3;
constexpr Cardinal REG_DWORD = 4;
constexpr Cardinal REG_MULTI_SZ = 7;
constexpr Cardinal REG_QWORD = 11;

// Registry names compared without regard to case: negative, zero or positive. Letters sort as
// their lower case, as Wine orders keys and values, so that "_" comes before "A".
int CompareRegistryNames(const String& a, const String& b);
bool SameRegistryName(const String& a, const String& b);
// The names of a key path split at "\"; empty names (from doubled or outer "\") are dropped.
std::vector<String> SplitKeyPath(const String& path);

struct TRegistryValue {
  String Name;  // empty for the key's default value ("@" in the file)
  Cardinal Type = REG_NONE;
  std::vector<Byte> Data;
};

// The data of a string value as Windows stores it: UTF-16LE with a terminating zero.
std::vector<Byte> RegistryStringData(const String& text);
// A multi-string: each text with its zero, then one more zero.
std::vector<Byte> RegistryMultiStringData(const std::vector<String>& texts);
// The text of string data, up to its first zero.
String RegistryDataString(const std::vector<Byte>& data);
std::vector<String> RegistryDataMultiString(const std::vector<Byte>& data);

// One key with its values and sub-keys, both kept sorted by name as Wine keeps them.
class TRegistryKey {
 public:
  explicit TRegistryKey(String name);
  TRegistryKey(const TRegistryKey&) = delete;
  TRegistryKey& operator=(const TRegistryKey&) = delete;

  // A deep copy (named copy), for copying trees.
  std::unique_ptr<TRegistryKey> Clone() const;

  const String& Name() const { return FName; }
  // Last change as a Windows file time (100-ns ticks since 1601-01-01, UTC).
  UInt64 Modified() const { return FModified; }
  void SetModified(UInt64 fileTime) { FModified = fileTime; }
  // Marks the key changed now.
  void Touch();

  const std::vector<std::unique_ptr<TRegistryKey>>& SubKeys() const { return FSubKeys; }
  TRegistryKey* SubKey(const String& name) const;
  // The sub-key of that name, created (and the key touched) when missing.
  TRegistryKey& AddSubKey(const String& name);
  // Puts a key in place of any sub-key of its name.
  void PutSubKey(std::unique_ptr<TRegistryKey> key);
  bool RemoveSubKey(const String& name);
  // The key at the end of a path of sub-key names; nullptr when one is missing.
  TRegistryKey* Find(const std::vector<String>& path);
  const TRegistryKey* Find(const std::vector<String>& path) const;

  const std::vector<TRegistryValue>& Values() const { return FValues; }
  const TRegistryValue* Value(const String& name) const;
  // Adds or replaces a value (a replaced value keeps the case of its old name).
  void SetValue(const String& name, Cardinal type, std::vector<Byte> data);
  bool RemoveValue(const String& name);
  // Replaces all values and sub-keys by those of source.
  void ReplaceContents(const TRegistryKey& source);

  // Lines of the key that the store does not interpret ("#class=...", "#link"), kept as read.
  std::vector<std::string>& Options() { return FOptions; }
  const std::vector<std::string>& Options() const { return FOptions; }

 private:
  String FName;
  UInt64 FModified = 0;
  std::vector<TRegistryValue> FValues;
  std::vector<std::unique_ptr<TRegistryKey>> FSubKeys;
  std::vector<std::string> FOptions;
};

// A parsed hive file: the header, the base its keys are relative to, and the key tree.
class TRegistryHive {
 public:
  // An empty hive whose keys are relative to base ("\\Machine", "\\User\\S-1-5-...").
  explicit TRegistryHive(std::string base);
  TRegistryHive(const TRegistryHive& other);
  TRegistryHive(TRegistryHive&&) = default;
  TRegistryHive& operator=(const TRegistryHive&) = delete;
  TRegistryHive& operator=(TRegistryHive&&) = default;

  // None when text is not a registry file of version 2. Lines it cannot read are skipped,
  // as Wine skips them.
  static std::optional<TRegistryHive> Parse(std::string_view text);
  std::string Format() const;

  TRegistryKey& Root() { return *FRoot; }
  const TRegistryKey& Root() const { return *FRoot; }
  const std::string& Base() const { return FBase; }
  // The hive's architecture line ("win32", "win64"); empty when it has none.
  std::string Architecture() const;
  void SetArchitecture(const std::string& arch);

 private:
  std::string FBase;
  std::vector<std::string> FHeaderOptions;  // "#arch=win64" and the like
  std::unique_ptr<TRegistryKey> FRoot;
};

enum class TRegistryHiveKind { rhMachine, rhUser };

namespace RegistryStore {

// The hive file of the current prefix: prefix/system.reg or prefix/user.reg.
std::filesystem::path HiveFile(TRegistryHiveKind kind);
// The hive as its file holds it now, an empty one when the file is missing (a prefix that
// nothing wrote to yet). A file that is there but is no registry file of version 2 (another
// version, a byte-order mark, emptied, not a regular file) answers ERROR_BADDB, one that cannot
// be read the system's error: never an empty hive, which would pass for a registry without
// settings.
Cardinal Load(TRegistryHiveKind kind, std::shared_ptr<const TRegistryHive>& hive);
// Load's hive, and an empty hive where Load answers an error: for what the machine's facts and
// environment take from the registry, which have no error to give.
std::shared_ptr<const TRegistryHive> Read(TRegistryHiveKind kind);

// Edits the hive under its lock: change gets the hive as the file holds it and returns
// ERROR_SUCCESS to keep its edits or an error code to drop them; modified tells whether it
// changed anything (nothing is written otherwise). The result is change's error, or the
// Windows error of a failed write (the file then stays as it was), or ERROR_BADDB when the
// file is not a registry file (it is never overwritten).
using TRegistryChange = std::function<Cardinal(TRegistryHive& hive, bool& modified)>;
Cardinal Update(TRegistryHiveKind kind, const TRegistryChange& change);

// Hive files elsewhere (saved keys): read whole, written atomically as the hives are.
Cardinal ReadHiveFile(const std::filesystem::path& file, std::optional<TRegistryHive>& hive);
Cardinal WriteHiveFile(const std::filesystem::path& file, const TRegistryHive& hive);

}  // namespace RegistryStore

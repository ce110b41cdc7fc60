#include "platform/win/Registry.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

struct TKeyHandle {
  TRegistryHiveKind Hive = TRegistryHiveKind::rhMachine;
  std::vector<String> Path;  // from the hive's root, as spelled in the hive
  REGSAM Access = KEY_ALL_ACCESS;
  bool Predefined = false;
};

std::map<HKEY, TKeyHandle>& Handles() {
  static std::map<HKEY, TKeyHandle> handles;
  return handles;
}

HKEY NewHandle(TKeyHandle handle) {
  static HKEY next = 0x1000;
  const HKEY key = next;
  next += 4;
  handle.Predefined = false;
  Handles()[key] = std::move(handle);
  return key;
}

// Generic rights and MAXIMUM_ALLOWED become the key rights they stand for.
REGSAM NormalAccess(REGSAM access) {
  constexpr REGSAM kGenericRead = 0x80000000;
  constexpr REGSAM kGenericWrite = 0x40000000;
  constexpr REGSAM kGenericAll = 0x10000000;
  if (access & (MAXIMUM_ALLOWED | kGenericAll)) access |= KEY_ALL_ACCESS;
  if (access & kGenericRead) access |= KEY_READ;
  if (access & kGenericWrite) access |= KEY_WRITE;
  return access;
}

bool Resolve(HKEY key, TKeyHandle& handle) {
  handle = TKeyHandle{};
  handle.Predefined = true;
  switch (key) {
    case HKEY_LOCAL_MACHINE:
      handle.Hive = TRegistryHiveKind::rhMachine;
      return true;
    case HKEY_CURRENT_USER:
      handle.Hive = TRegistryHiveKind::rhUser;
      return true;
    case HKEY_CLASSES_ROOT:
      handle.Hive = TRegistryHiveKind::rhMachine;
      handle.Path = {u"Software", u"Classes"};
      return true;
    default:
      break;
  }
  const auto found = Handles().find(key);
  if (found == Handles().end()) return false;
  handle = found->second;
  return true;
}

Cardinal SplitSubKey(const String& subKey, std::vector<String>& parts) {
  parts.clear();
  if (!subKey.empty() && subKey[0] == u'\\') return ERROR_BAD_PATHNAME;
  parts = SplitKeyPath(subKey);
  return ERROR_SUCCESS;
}

constexpr char16_t kWow64Node[] = u"Wow6432Node";
constexpr char16_t kMachineLinkRoot[] = u"\\Registry\\Machine\\";
constexpr Cardinal kRegLink = 6;
// Links may point at links; a longer chain is taken for a loop.
constexpr int kMaxLinkHops = 16;

// The view a call works in: the 32-bit one unless it asks for the 64-bit one, since the
// program is a 32-bit program.
REGSAM ViewOf(REGSAM access) { return (access & KEY_WOW64_64KEY) != 0 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

// A 32-bit view differs from the native one only in a 64-bit machine hive.
bool IsWow64View(const TRegistryHive& hive, TRegistryHiveKind kind, REGSAM view) {
  return kind == TRegistryHiveKind::rhMachine && view == KEY_WOW64_32KEY && hive.Architecture() != "win32";
}

bool IsPath(const std::vector<String>& path, std::initializer_list<const char16_t*> names) {
  return std::equal(path.begin(), path.end(), names.begin(), names.end(),
                    [](const String& a, const char16_t* b) { return SameRegistryName(a, b); });
}

// The target of a link key of the machine hive, as names from the root; none for a key that
// is no link or points outside the hive.
std::optional<std::vector<String>> LinkTarget(const TRegistryKey& key) {
  const auto& options = key.Options();
  if (std::find(options.begin(), options.end(), "#link") == options.end()) return std::nullopt;
  const TRegistryValue* value = key.Value(u"SymbolicLinkValue");
  if (value == nullptr || value->Type != kRegLink) return std::nullopt;
  const String target = RegistryDataString(value->Data);
  const String root = kMachineLinkRoot;
  if (target.size() < root.size() || !SameRegistryName(target.substr(0, root.size()), root)) return std::nullopt;
  return SplitKeyPath(target.substr(root.size()));
}

// Where names lead from a key of a hive in a view: the real path, spelled as the hive spells
// each key that exists, and how many of its leading keys exist. Links are followed, and in
// the 32-bit view of a 64-bit machine hive a name below a redirected key is looked up in its
// Wow6432Node.
struct TViewPath {
  std::vector<String> Path;
  std::size_t Existing = 0;
  bool Complete() const { return Existing == Path.size(); }
};

class TViewWalk {
 public:
  TViewWalk(const TRegistryHive& hive, TRegistryHiveKind kind, REGSAM view)
      : FRoot(hive.Root()), FNode(&hive.Root()), FWow64(IsWow64View(hive, kind, view)) {}

  TViewPath Walk(const std::vector<String>& base, const std::vector<String>& names) {
    for (const auto& name : base) Step(name);
    for (const auto& name : names) {
      if (FWow64 && IsRedirected(name)) Step(kWow64Node);
      Step(name);
    }
    return FResult;
  }

 private:
  void Step(const String& name) {
    const TRegistryKey* sub = FNode == nullptr ? nullptr : FNode->SubKey(name);
    if (sub == nullptr) {
      FNode = nullptr;
      FResult.Path.push_back(name);
      return;
    }
    FNode = sub;
    FResult.Path.push_back(sub->Name());
    FResult.Existing = FResult.Path.size();
    if (const auto target = LinkTarget(*sub); target && FHops < kMaxLinkHops) {
      ++FHops;
      FNode = &FRoot;
      FResult = TViewPath{};
      for (const auto& part : *target) Step(part);
    }
  }

  // Whether name is looked up in the Wow6432Node of the key reached: below Software and
  // Software\Classes, as Wine keeps the 32-bit keys. Software\Classes itself is reached as
  // Wine's link Software\Wow6432Node\Classes leads, to its own Wow6432Node.
  bool IsRedirected(const String& name) const {
    if (SameRegistryName(name, kWow64Node)) return false;
    if (IsPath(FResult.Path, {u"Software"})) return !SameRegistryName(name, u"Classes");
    return IsPath(FResult.Path, {u"Software", u"Classes"});
  }

  const TRegistryKey& FRoot;
  const TRegistryKey* FNode;
  bool FWow64;
  int FHops = 0;
  TViewPath FResult;
};

TViewPath ViewPath(const TRegistryHive& hive, const TKeyHandle& base, const std::vector<String>& names, REGSAM view) {
  return TViewWalk(hive, base.Hive, view).Walk(base.Path, names);
}

// The view of a call that names none: the one its key was opened in.
REGSAM ViewOrHandles(REGSAM view, const TKeyHandle& handle) {
  return ViewOf(view != 0 ? view : handle.Access);
}

const TRegistryKey& EmptyKey() {
  static const TRegistryKey empty{String()};
  return empty;
}

// The key a handle names, or nullptr when it was deleted. A predefined key always exists.
const TRegistryKey* Locate(const TRegistryHive& hive, const TKeyHandle& handle) {
  const TRegistryKey* key = hive.Root().Find(handle.Path);
  if (key == nullptr && handle.Predefined) return &EmptyKey();
  return key;
}

TRegistryKey* LocateForEdit(TRegistryHive& hive, const TKeyHandle& handle, bool& modified) {
  if (!handle.Predefined) return hive.Root().Find(handle.Path);
  TRegistryKey* key = &hive.Root();
  for (const auto& name : handle.Path) {
    if (key->SubKey(name) == nullptr) modified = true;
    key = &key->AddSubKey(name);
  }
  return key;
}

template <class Work>
Cardinal ReadKey(HKEY key, REGSAM needed, Work&& work) {
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  if ((handle.Access & needed) != needed) return ERROR_ACCESS_DENIED;
  std::shared_ptr<const TRegistryHive> hive;
  if (const Cardinal error = RegistryStore::Load(handle.Hive, hive)) return error;
  const TRegistryKey* node = Locate(*hive, handle);
  if (node == nullptr) return ERROR_KEY_DELETED;
  return work(*node, handle);
}

template <class Work>
Cardinal EditKey(HKEY key, REGSAM needed, Work&& work) {
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  if ((handle.Access & needed) != needed) return ERROR_ACCESS_DENIED;
  return RegistryStore::Update(handle.Hive, [&](TRegistryHive& hive, bool& modified) -> Cardinal {
    TRegistryKey* node = LocateForEdit(hive, handle, modified);
    if (node == nullptr) return ERROR_KEY_DELETED;
    return work(*node, modified);
  });
}

void MergeInto(TRegistryKey& dest, const TRegistryKey& source) {
  for (const auto& value : source.Values()) dest.SetValue(value.Name, value.Type, value.Data);
  for (const auto& sub : source.SubKeys()) MergeInto(dest.AddSubKey(sub->Name()), *sub);
}

// The saved hive's base line names the key it was saved from.
std::string SavedBase(const TRegistryHive& hive, const TKeyHandle& handle) {
  std::string base = hive.Base();
  for (const auto& name : handle.Path) base += R"(\\)" + StringToUtf8(name);
  return base;
}

Cardinal MapHiveFile(const String& fileName, fs::path& file) {
  const TMappedPath mapped = MapWindowsPath(fileName);
  if (mapped.Error != ERROR_SUCCESS) return mapped.Error;
  file = mapped.Path;
  return ERROR_SUCCESS;
}

bool CheckResult(Cardinal result) {
  if (result != ERROR_SUCCESS) SetLastError(result);
  return result == ERROR_SUCCESS;
}

// Closes a key handle when it goes out of scope.
class TKeyGuard {
 public:
  explicit TKeyGuard(HKEY key) : FKey(key) {}
  ~TKeyGuard() {
    if (FKey != 0) RegCloseKey(FKey);
  }
  TKeyGuard(const TKeyGuard&) = delete;
  TKeyGuard& operator=(const TKeyGuard&) = delete;
  HKEY Get() const { return FKey; }

 private:
  HKEY FKey;
};

String StripLeadingDelimiter(const String& key, bool& relative) {
  relative = key.empty() || key[0] != u'\\';
  return relative ? key : key.substr(1);
}

}  // namespace

// ---- The system's calls ----

Cardinal RegOpenKeyEx(HKEY key, const String& subKey, Cardinal, REGSAM access, HKEY& result) {
  result = 0;
  std::vector<String> parts;
  if (const Cardinal error = SplitSubKey(subKey, parts)) return error;
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  std::shared_ptr<const TRegistryHive> hive;
  if (const Cardinal error = RegistryStore::Load(handle.Hive, hive)) return error;
  if (Locate(*hive, handle) == nullptr) return ERROR_KEY_DELETED;
  TViewPath path = ViewPath(*hive, handle, parts, ViewOf(access));
  if (!path.Complete()) return ERROR_FILE_NOT_FOUND;
  result = NewHandle(TKeyHandle{handle.Hive, std::move(path.Path), NormalAccess(access), false});
  return ERROR_SUCCESS;
}

Cardinal RegCreateKeyEx(HKEY key, const String& subKey, Cardinal options, REGSAM access, HKEY& result,
                        Cardinal* disposition) {
  // An existing key is opened without taking the hive's lock.
  if (RegOpenKeyEx(key, subKey, options, access, result) == ERROR_SUCCESS) {
    if (disposition != nullptr) *disposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  }
  std::vector<String> parts;
  if (const Cardinal error = SplitSubKey(subKey, parts)) return error;
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  TViewPath path;
  const Cardinal error = RegistryStore::Update(handle.Hive, [&](TRegistryHive& hive, bool& modified) -> Cardinal {
    if (Locate(hive, handle) == nullptr) return ERROR_KEY_DELETED;
    path = ViewPath(hive, handle, parts, ViewOf(access));
    if (path.Complete()) return ERROR_SUCCESS;
    if ((handle.Access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    TRegistryKey* node = &hive.Root();
    for (auto& name : path.Path) {
      node = &node->AddSubKey(name);
      name = node->Name();
    }
    modified = true;
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return error;
  if (disposition != nullptr) *disposition = path.Complete() ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  result = NewHandle(TKeyHandle{handle.Hive, std::move(path.Path), NormalAccess(access), false});
  return ERROR_SUCCESS;
}

Cardinal RegCloseKey(HKEY key) {
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  Handles().erase(key);
  return ERROR_SUCCESS;
}

Cardinal RegFlushKey(HKEY key) {
  TKeyHandle handle;
  return Resolve(key, handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace {

// Edits the parent of key\subKey (in view, or else the key's own) with the key itself; a
// predefined key itself is never deleted.
template <class Work>
Cardinal EditParent(HKEY key, const String& subKey, REGSAM view, Work&& work) {
  std::vector<String> parts;
  if (const Cardinal error = SplitSubKey(subKey, parts)) return error;
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  if (parts.empty() && handle.Predefined) return ERROR_ACCESS_DENIED;
  return RegistryStore::Update(handle.Hive, [&](TRegistryHive& hive, bool& modified) -> Cardinal {
    TViewPath path = ViewPath(hive, handle, parts, ViewOrHandles(view, handle));
    if (!path.Complete() || path.Path.empty()) return parts.empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
    const String last = path.Path.back();
    path.Path.pop_back();
    TRegistryKey* parent = hive.Root().Find(path.Path);
    return work(*parent, *parent->SubKey(last), modified);
  });
}

}  // namespace

Cardinal RegDeleteKey(HKEY key, const String& subKey, REGSAM view) {
  return EditParent(key, subKey, view, [](TRegistryKey& parent, TRegistryKey& child, bool& modified) -> Cardinal {
    if (!child.SubKeys().empty()) return ERROR_ACCESS_DENIED;
    parent.RemoveSubKey(child.Name());
    modified = true;
    return ERROR_SUCCESS;
  });
}

Cardinal RegDeleteTree(HKEY key, const String& subKey, REGSAM view) {
  if (subKey.empty()) {
    return EditKey(key, 0, [](TRegistryKey& node, bool& modified) -> Cardinal {
      node.ReplaceContents(EmptyKey());
      modified = true;
      return ERROR_SUCCESS;
    });
  }
  return EditParent(key, subKey, view, [](TRegistryKey& parent, TRegistryKey& child, bool& modified) -> Cardinal {
    parent.RemoveSubKey(child.Name());
    modified = true;
    return ERROR_SUCCESS;
  });
}

Cardinal RegCopyTree(HKEY key, const String& subKey, HKEY dest) {
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  HKEY source = 0;
  if (const Cardinal error = RegOpenKeyEx(key, subKey, 0, KEY_READ | ViewOrHandles(0, handle), source)) return error;
  TKeyGuard guard(source);
  std::unique_ptr<TRegistryKey> copy;
  const Cardinal error = ReadKey(source, KEY_READ, [&](const TRegistryKey& node, const TKeyHandle&) -> Cardinal {
    copy = node.Clone();
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return error;
  return EditKey(dest, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, [&](TRegistryKey& node, bool& modified) -> Cardinal {
    MergeInto(node, *copy);
    modified = true;
    return ERROR_SUCCESS;
  });
}

Cardinal RegDeleteValue(HKEY key, const String& valueName) {
  return EditKey(key, KEY_SET_VALUE, [&](TRegistryKey& node, bool& modified) -> Cardinal {
    if (!node.RemoveValue(valueName)) return ERROR_FILE_NOT_FOUND;
    modified = true;
    return ERROR_SUCCESS;
  });
}

Cardinal RegQueryValueEx(HKEY key, const String& valueName, Cardinal* type, std::vector<Byte>* data,
                         Cardinal* dataSize) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](const TRegistryKey& node, const TKeyHandle&) -> Cardinal {
    const TRegistryValue* value = node.Value(valueName);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->Type;
    if (data != nullptr) *data = value->Data;
    if (dataSize != nullptr) *dataSize = static_cast<Cardinal>(value->Data.size());
    return ERROR_SUCCESS;
  });
}

Cardinal RegSetValueEx(HKEY key, const String& valueName, Cardinal type, const void* data, Cardinal size) {
  if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
  const auto* bytes = static_cast<const Byte*>(data);
  std::vector<Byte> copy(bytes, bytes + size);
  return EditKey(key, KEY_SET_VALUE, [&](TRegistryKey& node, bool& modified) -> Cardinal {
    node.SetValue(valueName, type, std::move(copy));
    modified = true;
    return ERROR_SUCCESS;
  });
}

Cardinal RegEnumKeyEx(HKEY key, Cardinal index, String& name) {
  return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const TRegistryKey& node, const TKeyHandle&) -> Cardinal {
    if (index >= node.SubKeys().size()) return ERROR_NO_MORE_ITEMS;
    name = node.SubKeys()[index]->Name();
    return ERROR_SUCCESS;
  });
}

Cardinal RegEnumValue(HKEY key, Cardinal index, String& name, Cardinal* type, std::vector<Byte>* data) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](const TRegistryKey& node, const TKeyHandle&) -> Cardinal {
    if (index >= node.Values().size()) return ERROR_NO_MORE_ITEMS;
    const TRegistryValue& value = node.Values()[index];
    name = value.Name;
    if (type != nullptr) *type = value.Type;
    if (data != nullptr) *data = value.Data;
    return ERROR_SUCCESS;
  });
}

Cardinal RegQueryInfoKey(HKEY key, TRegKeyInfo& info) {
  info = TRegKeyInfo{};
  return ReadKey(key, KEY_QUERY_VALUE, [&](const TRegistryKey& node, const TKeyHandle&) -> Cardinal {
    info.NumSubKeys = static_cast<Integer>(node.SubKeys().size());
    for (const auto& sub : node.SubKeys()) {
      info.MaxSubKeyLen = std::max(info.MaxSubKeyLen, static_cast<Integer>(sub->Name().size()));
    }
    info.NumValues = static_cast<Integer>(node.Values().size());
    for (const auto& value : node.Values()) {
      info.MaxValueLen = std::max(info.MaxValueLen, static_cast<Integer>(value.Name.size()));
      info.MaxDataLen = std::max(info.MaxDataLen, static_cast<Integer>(value.Data.size()));
    }
    info.FileTime = node.Modified();
    return ERROR_SUCCESS;
  });
}

Cardinal RegSaveKey(HKEY key, const String& fileName) {
  fs::path file;
  if (const Cardinal error = MapHiveFile(fileName, file)) return error;
  TKeyHandle handle;
  if (!Resolve(key, handle)) return ERROR_INVALID_HANDLE;
  std::shared_ptr<const TRegistryHive> hive;
  if (const Cardinal error = RegistryStore::Load(handle.Hive, hive)) return error;
  const TRegistryKey* node = Locate(*hive, handle);
  if (node == nullptr) return ERROR_KEY_DELETED;
  TRegistryHive saved(SavedBase(*hive, handle));
  saved.SetArchitecture(hive->Architecture());
  saved.Root().ReplaceContents(*node);
  return RegistryStore::WriteHiveFile(file, saved);
}

Cardinal RegRestoreKey(HKEY key, const String& fileName, Cardinal) {
  fs::path file;
  if (const Cardinal error = MapHiveFile(fileName, file)) return error;
  std::optional<TRegistryHive> saved;
  if (const Cardinal error = RegistryStore::ReadHiveFile(file, saved)) return error;
  if (!saved) return ERROR_BADDB;
  return EditKey(key, 0, [&](TRegistryKey& node, bool& modified) -> Cardinal {
    node.ReplaceContents(saved->Root());
    modified = true;
    return ERROR_SUCCESS;
  });
}

Cardinal RegLoadKey(HKEY, const String&, const String&) { return ERROR_PRIVILEGE_NOT_HELD; }

Cardinal RegUnLoadKey(HKEY, const String&) { return ERROR_PRIVILEGE_NOT_HELD; }

// ---- Reads for the layer ----

bool RegistryReadValue(HKEY root, const String& keyPath, const String& name, Cardinal& type,
                       std::vector<Byte>& data, REGSAM view) {
  HKEY key = 0;
  if (RegOpenKeyEx(root, keyPath, 0, KEY_READ | view, key) != ERROR_SUCCESS) return false;
  const TKeyGuard guard(key);
  return RegQueryValueEx(key, name, &type, &data) == ERROR_SUCCESS;
}

std::optional<String> RegistryReadText(HKEY root, const String& keyPath, const String& name, REGSAM view) {
  Cardinal type = REG_NONE;
  std::vector<Byte> data;
  if (!RegistryReadValue(root, keyPath, name, type, data, view)) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  return RegistryDataString(data);
}

std::optional<Cardinal> RegistryReadDword(HKEY root, const String& keyPath, const String& name, REGSAM view) {
  Cardinal type = REG_NONE;
  std::vector<Byte> data;
  if (!RegistryReadValue(root, keyPath, name, type, data, view)) return std::nullopt;
  if (type != REG_DWORD || data.size() != 4) return std::nullopt;
  return data[0] | (data[1] << 8) | (data[2] << 16) | (Cardinal{data[3]} << 24);
}

std::vector<TRegistryValue> RegistryReadValues(HKEY root, const String& keyPath, REGSAM view) {
  std::vector<TRegistryValue> values;
  HKEY key = 0;
  if (RegOpenKeyEx(root, keyPath, 0, KEY_READ | view, key) != ERROR_SUCCESS) return values;
  const TKeyGuard guard(key);
  TRegistryValue value;
  for (Cardinal i = 0; RegEnumValue(key, i, value.Name, &value.Type, &value.Data) == ERROR_SUCCESS; ++i) {
    values.push_back(value);
  }
  return values;
}

// ---- TRegistry ----

TRegDataType DataTypeToRegData(Cardinal type) {
  switch (type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    default: return TRegDataType::rdUnknown;
  }
}

Cardinal RegDataToDataType(TRegDataType value) {
  switch (value) {
    case TRegDataType::rdString: return REG_SZ;
    case TRegDataType::rdExpandString: return REG_EXPAND_SZ;
    case TRegDataType::rdInteger: return REG_DWORD;
    case TRegDataType::rdBinary: return REG_BINARY;
    default: return REG_NONE;
  }
}

TRegistry::TRegistry() = default;

TRegistry::TRegistry(REGSAM access) : FAccess(access) {}

TRegistry::~TRegistry() { TRegistry::CloseKey(); }

void TRegistry::SetRootKey(HKEY value) {
  if (FRootKey == value) return;
  FRootKey = value;
  CloseKey();
}

bool TRegistry::IsRelative(const String& value) { return value.empty() || value[0] != u'\\'; }

HKEY TRegistry::GetBaseKey(bool relative) const {
  return FCurrentKey == 0 || !relative ? FRootKey : FCurrentKey;
}

void TRegistry::ChangeKey(HKEY value, const String& path) {
  CloseKey();
  FCurrentKey = value;
  FCurrentPath = path;
}

HKEY TRegistry::GetKey(const String& key) {
  bool relative;
  const String name = StripLeadingDelimiter(key, relative);
  HKEY result = 0;
  RegOpenKeyEx(GetBaseKey(relative), name, 0, FAccess, result);
  return result;
}

bool TRegistry::OpenKey(const String& key, bool canCreate) {
  bool relative;
  String name = StripLeadingDelimiter(key, relative);
  HKEY opened = 0;
  const bool ok = !canCreate || name.empty()
                      ? CheckResult(RegOpenKeyEx(GetBaseKey(relative), name, 0, FAccess, opened))
                      : CheckResult(RegCreateKeyEx(GetBaseKey(relative), name, REG_OPTION_NON_VOLATILE,
                                                   FAccess, opened));
  if (!ok) return false;
  if (FCurrentKey != 0 && relative) name = FCurrentPath + u"\\" + name;
  ChangeKey(opened, name);
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
  bool relative;
  String name = StripLeadingDelimiter(key, relative);
  const REGSAM view = FAccess & KEY_WOW64_RES;
  const REGSAM tries[] = {KEY_READ, STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS,
                          KEY_QUERY_VALUE};
  for (const REGSAM access : tries) {
    HKEY opened = 0;
    if (!CheckResult(RegOpenKeyEx(GetBaseKey(relative), name, 0, access | view, opened))) continue;
    FAccess = access | view;
    if (FCurrentKey != 0 && relative) name = FCurrentPath + u"\\" + name;
    ChangeKey(opened, name);
    return true;
  }
  return false;
}

void TRegistry::CloseKey() {
  if (FCurrentKey == 0) return;
  RegCloseKey(FCurrentKey);
  FCurrentKey = 0;
  FCurrentPath.clear();
}

bool TRegistry::CreateKey(const String& key) {
  bool relative;
  const String name = StripLeadingDelimiter(key, relative);
  HKEY created = 0;
  if (!CheckResult(RegCreateKeyEx(GetBaseKey(relative), name, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS | (FAccess & KEY_WOW64_RES), created))) {
    throw ERegistryException(u"キー " + key + u" を作成できません");
  }
  RegCloseKey(created);
  return true;
}

bool TRegistry::DeleteKey(const String& key) {
  bool relative;
  const String name = StripLeadingDelimiter(key, relative);
  // An empty name would delete the base key itself, the root or the open key: refused.
  if (name.empty()) return false;
  return CheckResult(RegDeleteTree(GetBaseKey(relative), name, FAccess & KEY_WOW64_RES));
}

bool TRegistry::DeleteValue(const String& name) { return CheckResult(RegDeleteValue(FCurrentKey, name)); }

bool TRegistry::KeyExists(const String& key) {
  const REGSAM oldAccess = FAccess;
  FAccess = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | (oldAccess & KEY_WOW64_RES);
  const TKeyGuard opened(GetKey(key));
  FAccess = oldAccess;
  return opened.Get() != 0;
}

bool TRegistry::ValueExists(const String& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info);
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& info) { return CheckResult(RegQueryInfoKey(FCurrentKey, info)); }

void TRegistry::GetKeyNames(TStrings* strings) {
  strings->Clear();
  String name;
  for (Cardinal i = 0; RegEnumKeyEx(FCurrentKey, i, name) == ERROR_SUCCESS; ++i) strings->Add(name);
}

void TRegistry::GetValueNames(TStrings* strings) {
  strings->Clear();
  String name;
  for (Cardinal i = 0; RegEnumValue(FCurrentKey, i, name) == ERROR_SUCCESS; ++i) strings->Add(name);
}

void TRegistry::MoveKey(const String& oldName, const String& newName, bool deleteOld) {
  if (!KeyExists(oldName) || KeyExists(newName)) return;
  const TKeyGuard source(GetKey(oldName));
  if (source.Get() == 0) return;
  TRegistry::CreateKey(newName);
  const TKeyGuard dest(GetKey(newName));
  if (dest.Get() == 0) return;
  if (!CheckResult(RegCopyTree(source.Get(), String(), dest.Get()))) return;
  if (deleteOld) TRegistry::DeleteKey(oldName);
}

bool TRegistry::GetDataInfo(const String& valueName, TRegDataInfo& info) {
  info = TRegDataInfo{};
  Cardinal type = REG_NONE;
  Cardinal size = 0;
  const bool ok = CheckResult(RegQueryValueEx(FCurrentKey, valueName, &type, nullptr, &size));
  info.RegData = DataTypeToRegData(type);
  info.DataSize = static_cast<Integer>(size);
  return ok;
}

Integer TRegistry::GetDataSize(const String& valueName) {
  TRegDataInfo info;
  return GetDataInfo(valueName, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const String& valueName) {
  TRegDataInfo info;
  return GetDataInfo(valueName, info) ? info.RegData : TRegDataType::rdUnknown;
}

void TRegistry::ReadError(const String& name) { throw ERegistryException(u"'" + name + u"' は無効なデータ型です"); }

Integer TRegistry::GetData(const String& name, std::vector<Byte>& data, Integer bufSize, TRegDataType& regData) {
  Cardinal type = REG_NONE;
  Cardinal result = RegQueryValueEx(FCurrentKey, name, &type, &data);
  if (result == ERROR_SUCCESS && static_cast<Integer>(data.size()) > bufSize) result = ERROR_MORE_DATA;
  if (!CheckResult(result)) throw ERegistryException(u"'" + name + u"' のデータを取得できません");
  regData = DataTypeToRegData(type);
  return static_cast<Integer>(data.size());
}

void TRegistry::PutData(const String& name, const void* buffer, Integer bufSize, TRegDataType regData) {
  if (!CheckResult(RegSetValueEx(FCurrentKey, name, RegDataToDataType(regData), buffer,
                                 static_cast<Cardinal>(bufSize)))) {
    throw ERegistryException(u"'" + name + u"' のデータを設定できません");
  }
}

String TRegistry::ReadStringOfType(const String& name) {
  const Integer size = GetDataSize(name);
  if (size <= 0) return String();
  std::vector<Byte> data;
  TRegDataType regData;
  GetData(name, data, size, regData);
  if (regData != TRegDataType::rdString && regData != TRegDataType::rdExpandString) ReadError(name);
  return RegistryDataString(data);
}

String TRegistry::ReadString(const String& name) { return ReadStringOfType(name); }

String TRegistry::ReadExpandString(const String& name) { return ReadStringOfType(name); }

void TRegistry::WriteString(const String& name, const String& value) {
  const auto data = RegistryStringData(value);
  PutData(name, data.data(), static_cast<Integer>(data.size()), TRegDataType::rdString);
}

void TRegistry::WriteExpandString(const String& name, const String& value) {
  const auto data = RegistryStringData(value);
  PutData(name, data.data(), static_cast<Integer>(data.size()), TRegDataType::rdExpandString);
}

Integer TRegistry::ReadInteger(const String& name) {
  std::vector<Byte> data;
  TRegDataType regData;
  GetData(name, data, sizeof(Integer), regData);
  if (regData != TRegDataType::rdInteger) ReadError(name);
  data.resize(sizeof(Integer), 0);
  Integer value;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

void TRegistry::WriteInteger(const String& name, Integer value) {
  PutData(name, &value, sizeof value, TRegDataType::rdInteger);
}

bool TRegistry::ReadBool(const String& name) { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const String& name, bool value) { WriteInteger(name, value ? 1 : 0); }

Integer TRegistry::ReadBinaryData(const String& name, void* buffer, Integer bufSize) {
  TRegDataInfo info;
  if (!GetDataInfo(name, info)) return 0;
  const bool binary = info.RegData == TRegDataType::rdBinary || info.RegData == TRegDataType::rdUnknown;
  if (!binary || info.DataSize > bufSize) ReadError(name);
  std::vector<Byte> data;
  TRegDataType regData;
  const Integer size = GetData(name, data, info.DataSize, regData);
  if (size > 0) std::memcpy(buffer, data.data(), static_cast<std::size_t>(size));
  return size;
}

void TRegistry::WriteBinaryData(const String& name, const void* buffer, Integer bufSize) {
  PutData(name, buffer, bufSize, TRegDataType::rdBinary);
}

bool TRegistry::SaveKey(const String& key, const String& fileName) {
  const TKeyGuard saved(GetKey(key));
  if (saved.Get() == 0) return false;
  return CheckResult(RegSaveKey(saved.Get(), fileName));
}

bool TRegistry::RestoreKey(const String& key, const String& fileName) {
  const TKeyGuard restored(GetKey(key));
  if (restored.Get() == 0) return false;
  return CheckResult(RegRestoreKey(restored.Get(), fileName, 0));
}

bool TRegistry::LoadKey(const String& key, const String& fileName) {
  bool relative;
  return CheckResult(RegLoadKey(FRootKey, StripLeadingDelimiter(key, relative), fileName));
}

bool TRegistry::UnLoadKey(const String& key) {
  bool relative;
  return CheckResult(RegUnLoadKey(FRootKey, StripLeadingDelimiter(key, relative)));
}

bool TRegistry::ReplaceKey(const String&, const String&, const String&) {
  return CheckResult(ERROR_PRIVILEGE_NOT_HELD);
}

bool TRegistry::RegistryConnect(const String&) { return CheckResult(ERROR_BAD_NETPATH); }

/*
 * Holds the published properties of each class in one table and reads or writes them by name.
 * Registration fills the table through PublishProperties; lookups start at a class and climb its
 * Parent links. Typed access then runs in a fixed order: find the record, check its kind, check
 * for a setter when writing, and call the accessor stored in the record. Callers get pointers and
 * references into the table itself, so registering more properties for a class can invalidate
 * those already handed out for it.
 */
#include "platform/vcl/TypInfo.h"

#include <map>

#include "platform/rtl/Convert.h"

namespace {

// The table is built on the first call, so registrations made by static objects in other source
// files work whatever order those files are initialised in.
std::map<const TClass*, std::vector<TPropInfo>>& ClassTable() {
  static std::map<const TClass*, std::vector<TPropInfo>> table;
  return table;
}

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameName(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// A null instance ends here as a missing property too, since GetPropInfo answers nullptr for it.
const TPropInfo& RequireProp(const TObject* instance, const String& propName) {
  const TPropInfo* info = GetPropInfo(instance, propName);
  if (info == nullptr) throw EPropertyError(u"Property " + propName + u" does not exist");
  return *info;
}

[[noreturn]] void KindError(const String& propName) {
  throw EPropertyError(u"Property " + propName + u" is not of the kind asked for");
}

[[noreturn]] void ReadOnlyError(const String& propName) {
  throw EPropertyError(u"Property " + propName + u" is read-only");
}

bool IsOrdinal(const TPropInfo& info) {
  return info.Kind == tkInteger || info.Kind == tkEnumeration || info.Kind == tkSet;
}

// Names are tried before numbers: for a Boolean, "true" matches the second name and gives 1. An
// integer property has no names and goes straight to the number.
Int64 EnumValueOf(const TPropInfo& info, const String& value) {
  for (size_t i = 0; i < info.EnumNames.size(); ++i) {
    if (SameName(info.EnumNames[i], value)) return static_cast<Int64>(i);
  }
  try {
    return StrToInt64(value);
  } catch (const EConvertError&) {
    // The conversion error is turned into EPropertyError, so callers of the property functions
    // meet one exception type for bad text.
    throw EPropertyError(u"Invalid property value " + value + u" for " + info.Name);
  }
}

}  // namespace

bool TPropInfo::HoldsOrdinal(Int64 value) const {
  switch (Kind) {
    case tkEnumeration: return value >= 0 && value < static_cast<Int64>(EnumNames.size());
    // With SetElements 4, bits 0 to 3 may be set: 15 >> 4 is 0 and is held, 16 >> 4 is 1 and is
    // refused.
    case tkSet: return value >= 0 && (static_cast<UInt64>(value) >> SetElements) == 0;
    default: return true;
  }
}

namespace {

String NameOf(const TClass* cls) { return String(cls->Name, cls->Name + std::char_traits<char>::length(cls->Name)); }

// A class counts as its own ancestor here.
bool IsClassOrAncestor(const TClass* ancestor, const TClass* cls) {
  for (; cls != nullptr; cls = cls->Parent) {
    if (cls == ancestor) return true;
  }
  return false;
}

}  // namespace

void typinfo_detail::PublishProperties(const TClass* cls, std::vector<TPropInfo> properties) {
  // All records are checked before the first is stored, so a refused one leaves the table
  // unchanged.
  for (const TPropInfo& info : properties) {
    if (info.Owner != nullptr && !IsClassOrAncestor(info.Owner, cls)) {
      throw EPropertyError(u"Property " + info.Name + u" of " + NameOf(info.Owner) + u" cannot be published by " +
                           NameOf(cls));
    }
  }
  // A second registration for the same class appends to the first.
  auto& own = ClassTable()[cls];
  own.insert(own.end(), std::make_move_iterator(properties.begin()), std::make_move_iterator(properties.end()));
}

const std::vector<TPropInfo>& GetOwnPropInfos(const TClass* cls) {
  // A shared empty list lets the function return a reference without adding an entry for an
  // unregistered class.
  static const std::vector<TPropInfo> none;
  auto found = ClassTable().find(cls);
  return found == ClassTable().end() ? none : found->second;
}

std::vector<const TClass*> GetPublishedClasses() {
  std::vector<const TClass*> classes;
  for (const auto& [cls, properties] : ClassTable()) classes.push_back(cls);
  return classes;
}

std::vector<const TPropInfo*> GetPropList(const TClass* cls) {
  std::vector<const TClass*> chain;
  // Each parent goes in at the front, which puts the root class first.
  for (const TClass* c = cls; c != nullptr; c = c->Parent) chain.insert(chain.begin(), c);
  std::vector<const TPropInfo*> list;
  for (const TClass* c : chain) {
    for (const TPropInfo& info : GetOwnPropInfos(c)) list.push_back(&info);
  }
  return list;
}

// The nearest class wins: a property published again by a descendant hides the ancestor's record
// here, while GetPropList lists both.
const TPropInfo* GetPropInfo(const TClass* cls, const String& propName) {
  for (const TClass* c = cls; c != nullptr; c = c->Parent) {
    for (const TPropInfo& info : GetOwnPropInfos(c)) {
      if (SameName(info.Name, propName)) return &info;
    }
  }
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* instance, const String& propName) {
  return instance == nullptr ? nullptr : GetPropInfo(instance->ClassType(), propName);
}

bool IsPublishedProp(const TClass* cls, const String& propName) { return GetPropInfo(cls, propName) != nullptr; }

bool IsPublishedProp(const TObject* instance, const String& propName) {
  return GetPropInfo(instance, propName) != nullptr;
}

bool PropIsType(const TObject* instance, const String& propName, TTypeKind kind) {
  const TPropInfo* info = GetPropInfo(instance, propName);
  return info != nullptr && info->Kind == kind;
}

Int64 GetOrdProp(const TObject* instance, const String& propName) {
  const TPropInfo& info = RequireProp(instance, propName);
  if (!IsOrdinal(info)) KindError(propName);
  return info.GetOrd(instance);
}

void SetOrdProp(TObject* instance, const String& propName, Int64 value) {
  const TPropInfo& info = RequireProp(instance, propName);
  // The kind comes before the setter: a string property has no SetOrd and would otherwise be
  // reported as read-only.
  if (!IsOrdinal(info)) KindError(propName);
  if (!info.SetOrd) ReadOnlyError(propName);
  info.SetOrd(instance, value);
}

String GetStrProp(const TObject* instance, const String& propName) {
  const TPropInfo& info = RequireProp(instance, propName);
  if (info.Kind != tkString) KindError(propName);
  return info.GetStr(instance);
}

void SetStrProp(TObject* instance, const String& propName, const String& value) {
  const TPropInfo& info = RequireProp(instance, propName);
  if (info.Kind != tkString) KindError(propName);
  if (!info.SetStr) ReadOnlyError(propName);
  info.SetStr(instance, value);
}

TObject* GetObjectProp(const TObject* instance, const String& propName) {
  const TPropInfo& info = RequireProp(instance, propName);
  if (info.Kind != tkClass) KindError(propName);
  return info.GetObj(instance);
}

void SetObjectProp(TObject* instance, const String& propName, TObject* value) {
  const TPropInfo& info = RequireProp(instance, propName);
  if (info.Kind != tkClass) KindError(propName);
  if (!info.SetObj) ReadOnlyError(propName);
  // A record built by ObjectProperty casts the value dynamically, so an object of another class
  // reaches the setter as nullptr.
  info.SetObj(instance, value);
}

String GetEnumProp(const TObject* instance, const String& propName) {
  const TPropInfo& info = RequireProp(instance, propName);
  if (!IsOrdinal(info)) KindError(propName);
  Int64 value = info.GetOrd(instance);
  // The getter may return an ordinal without a name; it is then given as a number, as integers and
  // sets are.
  if (info.Kind == tkEnumeration && value >= 0 && value < static_cast<Int64>(info.EnumNames.size())) {
    return info.EnumNames[static_cast<size_t>(value)];
  }
  return IntToStr(value);
}

void SetEnumProp(TObject* instance, const String& propName, const String& value) {
  const TPropInfo& info = RequireProp(instance, propName);
  if (!IsOrdinal(info)) KindError(propName);
  if (!info.SetOrd) ReadOnlyError(propName);
  // The text is resolved before the setter runs, so invalid text leaves the property untouched.
  info.SetOrd(instance, EnumValueOf(info, value));
}

String GetPropValue(const TObject* instance, const String& propName) {
  const TPropInfo& info = RequireProp(instance, propName);
  switch (info.Kind) {
    case tkString: return info.GetStr(instance);
    case tkEnumeration: return GetEnumProp(instance, propName);
    case tkInteger:
    case tkSet: return IntToStr(info.GetOrd(instance));
    default: KindError(propName);
  }
}

void SetPropValue(TObject* instance, const String& propName, const String& value) {
  const TPropInfo& info = RequireProp(instance, propName);
  switch (info.Kind) {
    case tkString: return SetStrProp(instance, propName, value);
    case tkEnumeration:
    case tkInteger:
    // A set holding elements 0 and 2 reads as "5" in GetPropValue, and that text returns through
    // the numeric path.
    case tkSet: return SetEnumProp(instance, propName, value);
    default: KindError(propName);
  }
}

// The record has no Owner and no accessors: any class may publish it, and reading or writing its
// value raises the kind error.
TPropInfo EventProperty(const String& name, const String& typeName) {
  return NewPropInfo(name, tkMethod, typeName);
}

String GetEnumName(PTypeInfo typeInfo, Integer value) {
  if (typeInfo == nullptr || value < 0 || value >= static_cast<Integer>(typeInfo->EnumNames.size())) return {};
  return typeInfo->EnumNames[value];
}

// Unlike EnumValueOf, this takes names only, so numeric text that is not a name gives -1.
Integer GetEnumValue(PTypeInfo typeInfo, const String& name) {
  if (typeInfo == nullptr) return -1;
  for (size_t i = 0; i < typeInfo->EnumNames.size(); ++i) {
    if (SameName(typeInfo->EnumNames[i], name)) return static_cast<Integer>(i);
  }
  return -1;
}

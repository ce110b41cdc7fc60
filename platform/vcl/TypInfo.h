#pragma once
// Run-time type information of published properties: each class registers the properties it
// publishes, by name, in a class table; lookups walk the class and its ancestors. Property
// names are compared without regard to ASCII case, as the platform's streaming does.
//
// Registration, in the class's source file:
//   static const TPublishedProperties<TMyClass> registered({
//       BoolProperty<TMyClass>(u"Visible", &TMyClass::Visible, &TMyClass::SetVisible),
//       ObjectProperty<TMyClass, TFont>(u"Font", u"TFont", &TMyClass::Font, nullptr)});

#include <concepts>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Types.h"

enum TTypeKind { tkInteger, tkEnumeration, tkSet, tkString, tkClass, tkMethod };

struct TPropInfo {
  String Name;
  TTypeKind Kind = tkInteger;
  // The property's type name as the platform spells it: "Boolean", "Integer", "TFont"...
  String TypeName;
  // Ordinal access (integers, enumerations, Boolean as 0/1, sets as bits).
  std::function<Int64(const TObject*)> GetOrd;
  std::function<void(TObject*, Int64)> SetOrd;
  // String access.
  std::function<String(const TObject*)> GetStr;
  std::function<void(TObject*, const String&)> SetStr;
  // Object access.
  std::function<TObject*(const TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  // Value names of an enumeration, by ordinal; "False", "True" for Boolean.
  std::vector<String> EnumNames;
  // How many values a set's element type has (SetProperty's last + 1); 0 for other kinds.
  Integer SetElements = 0;
  // Whether the writer stores the value (the platform's "stored" directive); always without.
  std::function<bool(const TObject*)> IsStored;
  // The class whose members the accessors reach, which must be the registered class or one
  // of its ancestors; nullptr for a record that does not touch the instance (an event).
  const TClass* Owner = nullptr;

  bool IsWritable() const { return SetOrd || SetStr || SetObj; }
  // Whether an ordinal is a value of the property's type: one of an enumeration's ordinals
  // (0 or 1 for Boolean), or a set of elements of the set's type. Every value is an integer.
  bool HoldsOrdinal(Int64 value) const;
};

// The type information of an enumeration: its name and its value names by ordinal. The unit
// that declares an enumeration streamed by name specialises TypeInfo for it.
struct TTypeInfo {
  TTypeKind Kind = tkEnumeration;
  String Name;
  std::vector<String> EnumNames;
};
using PTypeInfo = const TTypeInfo*;
template <class T>
PTypeInfo TypeInfo();
// The value's name; empty for an ordinal out of range.
String GetEnumName(PTypeInfo typeInfo, Integer value);
// The ordinal of a value name (case ignored); -1 for a name the type does not have.
Integer GetEnumValue(PTypeInfo typeInfo, const String& name);

// A property that does not exist, or an access of the wrong kind or to a read-only property.
RTL_EXCEPTION(EPropertyError, Exception);

// A property record built for class P: its accessors cast the instance to P.
template <class P>
struct TPropInfoOf : TPropInfo {};

// One property of a registration for class C: a record built for C or one of its bases, or
// a record that does not touch the instance. A record built for another class would read
// and write C's instances through a cast to that class.
template <class C>
class TPropertyOf {
 public:
  template <class P>
  TPropertyOf(TPropInfoOf<P> info) : info_(std::move(info)) {
    static_assert(std::is_base_of_v<P, C>,
                  "a property built for a class that is neither the registered class nor one of its bases");
  }
  TPropertyOf(TPropInfo info) : info_(std::move(info)) {}

  const TPropInfo& Info() const { return info_; }

 private:
  TPropInfo info_;
};

namespace typinfo_detail {
// Appends properties to the class's own, in the class table. A record whose Owner is neither
// the class nor an ancestor raises EPropertyError.
void PublishProperties(const TClass* cls, std::vector<TPropInfo> properties);
}  // namespace typinfo_detail

// The registration of the properties C publishes itself. C must have its own CLASS_INFO:
// without it C is its parent's class, and the properties would land on the parent, whose
// other descendants would then answer them through a cast to C from their own memory.
template <class C>
class TPublishedProperties {
  static_assert(HasOwnClassInfo<C>, "a class that publishes properties needs its own CLASS_INFO");

 public:
  explicit TPublishedProperties(std::initializer_list<TPropertyOf<C>> properties) {
    std::vector<TPropInfo> infos;
    for (const TPropertyOf<C>& property : properties) infos.push_back(property.Info());
    typinfo_detail::PublishProperties(C::StaticClass(), std::move(infos));
  }
};

// The properties a class publishes itself (not those of its ancestors), in registration order.
const std::vector<TPropInfo>& GetOwnPropInfos(const TClass* cls);
// Every class that publishes properties of its own, in no particular order.
std::vector<const TClass*> GetPublishedClasses();
// All published properties of the class and its ancestors, ancestors first.
std::vector<const TPropInfo*> GetPropList(const TClass* cls);

// nullptr when neither the class nor an ancestor publishes the name.
const TPropInfo* GetPropInfo(const TClass* cls, const String& propName);
const TPropInfo* GetPropInfo(const TObject* instance, const String& propName);
bool IsPublishedProp(const TClass* cls, const String& propName);
bool IsPublishedProp(const TObject* instance, const String& propName);
// Whether the property's type is the given kind; False for a missing property.
bool PropIsType(const TObject* instance, const String& propName, TTypeKind kind);

// Typed access by name; a missing property or a mismatched kind raises EPropertyError.
Int64 GetOrdProp(const TObject* instance, const String& propName);
void SetOrdProp(TObject* instance, const String& propName, Int64 value);
String GetStrProp(const TObject* instance, const String& propName);
void SetStrProp(TObject* instance, const String& propName, const String& value);
TObject* GetObjectProp(const TObject* instance, const String& propName);
void SetObjectProp(TObject* instance, const String& propName, TObject* value);
// The value's name for an enumeration ("True" for a Boolean), or the number as text.
String GetEnumProp(const TObject* instance, const String& propName);
void SetEnumProp(TObject* instance, const String& propName, const String& value);

// Any property as text and from text, as the platform's variant access does: ordinals as
// numbers, enumerations and Boolean by value name ("True", "False"; case ignored), strings
// as they are. Objects cannot be set from text (EPropertyError).
String GetPropValue(const TObject* instance, const String& propName);
void SetPropValue(TObject* instance, const String& propName, const String& value);

// ---- Building property records from member functions. A setter may be nullptr (read-only).

inline TPropInfo NewPropInfo(const String& name, TTypeKind kind, const String& typeName) {
  TPropInfo info;
  info.Name = name;
  info.Kind = kind;
  info.TypeName = typeName;
  return info;
}

// A record whose accessors the caller sets, reaching the members of C. C must have its own
// CLASS_INFO: the record's Owner is then always the class its accessors cast to, so that a
// record kept as a plain TPropInfo is still refused by a registration on another class.
template <class C>
TPropInfoOf<C> NewPropInfoOf(const String& name, TTypeKind kind, const String& typeName) {
  static_assert(HasOwnClassInfo<C>, "a property record's class needs its own CLASS_INFO");
  TPropInfoOf<C> info;
  static_cast<TPropInfo&>(info) = NewPropInfo(name, kind, typeName);
  info.Owner = C::StaticClass();
  return info;
}

namespace typinfo_detail {

template <class C>
const C& Self(const TObject* instance) {
  return *static_cast<const C*>(instance);
}
template <class C>
C& Self(TObject* instance) {
  return *static_cast<C*>(instance);
}

// The ordinal access of a property whose getter returns an integer or an enumeration and
// whose setter takes the same type.
template <class C, class Getter, class Setter>
void SetOrdinalAccess(TPropInfo& info, Getter getter, Setter setter) {
  info.GetOrd = [getter](const TObject* o) -> Int64 { return static_cast<Int64>((Self<C>(o).*getter)()); };
  if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
    info.SetOrd = [setter](TObject* o, Int64 v) {
      using Value = std::remove_cvref_t<decltype((Self<C>(o).*getter)())>;
      (Self<C>(o).*setter)(static_cast<Value>(v));
    };
  }
}

}  // namespace typinfo_detail

template <class C, class Getter, class Setter>
TPropInfoOf<C> BoolProperty(const String& name, Getter getter, Setter setter) {
  TPropInfoOf<C> info = NewPropInfoOf<C>(name, tkEnumeration, u"Boolean");
  info.EnumNames = {u"False", u"True"};
  info.GetOrd = [getter](const TObject* o) -> Int64 { return (typinfo_detail::Self<C>(o).*getter)() ? 1 : 0; };
  if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
    info.SetOrd = [setter](TObject* o, Int64 v) { (typinfo_detail::Self<C>(o).*setter)(v != 0); };
  }
  return info;
}

template <class C, class Getter, class Setter>
TPropInfoOf<C> IntegerProperty(const String& name, Getter getter, Setter setter) {
  TPropInfoOf<C> info = NewPropInfoOf<C>(name, tkInteger, u"Integer");
  typinfo_detail::SetOrdinalAccess<C>(info, getter, setter);
  return info;
}

// An enumeration; names lists the value names by ordinal.
template <class C, class Getter, class Setter>
TPropInfoOf<C> EnumProperty(const String& name, const String& typeName, std::vector<String> names, Getter getter,
                       Setter setter) {
  TPropInfoOf<C> info = NewPropInfoOf<C>(name, tkEnumeration, typeName);
  info.EnumNames = std::move(names);
  typinfo_detail::SetOrdinalAccess<C>(info, getter, setter);
  return info;
}

// A set held as bits: the getter returns a TSet<E> and the setter takes one. Its element type
// runs from its first value to last: the form-stream reader refuses the elements beyond it.
// names lists the elements' names by ordinal, which a form stream then holds; without them it
// holds the ordinals.
template <class C, class E, class Getter, class Setter>
TPropInfoOf<C> SetProperty(const String& name, const String& typeName, Getter getter, Setter setter, E last,
                      std::vector<String> names = {}) {
  TPropInfoOf<C> info = NewPropInfoOf<C>(name, tkSet, typeName);
  info.SetElements = static_cast<Integer>(last) + 1;
  info.EnumNames = std::move(names);
  info.GetOrd = [getter](const TObject* o) -> Int64 { return static_cast<Int64>((typinfo_detail::Self<C>(o).*getter)().Bits()); };
  if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
    info.SetOrd = [setter](TObject* o, Int64 v) {
      TSet<E> value;
      for (unsigned bit = 0; bit < 32; ++bit) {
        if ((static_cast<std::uint64_t>(v) >> bit) & 1) value.Include(static_cast<E>(bit));
      }
      (typinfo_detail::Self<C>(o).*setter)(value);
    };
  }
  return info;
}

template <class C, class Getter, class Setter>
TPropInfoOf<C> StringProperty(const String& name, Getter getter, Setter setter) {
  TPropInfoOf<C> info = NewPropInfoOf<C>(name, tkString, u"string");
  info.GetStr = [getter](const TObject* o) -> String { return (typinfo_detail::Self<C>(o).*getter)(); };
  if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
    info.SetStr = [setter](TObject* o, const String& v) { (typinfo_detail::Self<C>(o).*setter)(v); };
  }
  return info;
}

// An object property; the setter takes a pointer of the property's class (usually it
// assigns the value to an owned object, as the platform's font and picture setters do).
template <class C, class Value, class Getter, class Setter>
TPropInfoOf<C> ObjectProperty(const String& name, const String& typeName, Getter getter, Setter setter) {
  TPropInfoOf<C> info = NewPropInfoOf<C>(name, tkClass, typeName);
  info.GetObj = [getter](const TObject* o) -> TObject* {
    return const_cast<std::remove_const_t<Value>*>((typinfo_detail::Self<C>(o).*getter)());
  };
  if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
    info.SetObj = [setter](TObject* o, TObject* v) { (typinfo_detail::Self<C>(o).*setter)(dynamic_cast<Value*>(v)); };
  }
  return info;
}

// The same property, stored only when stored(instance) answers true; the test is a member of
// the property's class or of one of its bases.
template <class P, class C>
TPropInfoOf<P> StoredWhen(TPropInfoOf<P> info, bool (C::*stored)() const) {
  static_assert(std::is_base_of_v<C, P>, "a stored test of a class that is not the property's or one of its bases");
  info.IsStored = [stored](const TObject* o) { return (typinfo_detail::Self<C>(o).*stored)(); };
  return info;
}

// An event property: only whether it is published matters to the lookups.
TPropInfo EventProperty(const String& name, const String& typeName);

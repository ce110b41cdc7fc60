#pragma once
// The root object with the platform's class information: a class name and the parent class,
// so that ancestry can be tested by name across units that cannot name each other's types.

#include <functional>
#include <type_traits>

#include "platform/rtl/Types.h"

struct TClass {
  const char* Name;  // ASCII class name as declared
  const TClass* Parent;  // nullptr for TObject
};

class TObject {
 public:
  // The class whose CLASS_INFO a class has: itself, or for a class without one, the ancestor
  // whose class information it answers with.
  using ClassInfoOf = TObject;

  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  static const TClass* StaticClass();
  virtual const TClass* ClassType() const { return StaticClass(); }

  String ClassName() const;
  bool InheritsFrom(const TClass* cls) const;
};

// Gives a class derived from TObject its own class information; place it first in the body.
#define CLASS_INFO(Name, Parent)                                  \
 public:                                                          \
  using ClassInfoOf = Name;                                       \
  static const TClass* StaticClass() {                            \
    static const TClass info{#Name, Parent::StaticClass()};       \
    return &info;                                                 \
  }                                                               \
  const TClass* ClassType() const override { return StaticClass(); } \
                                                                  \
 private:

// Whether C has class information of its own; without it C answers as its parent.
template <class C>
concept HasOwnClassInfo = std::is_same_v<typename C::ClassInfoOf, C>;

using TNotifyEvent = std::function<void(TObject* Sender)>;

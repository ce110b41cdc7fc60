/*
 * Reads an object's class name and ancestry from static TClass records, following Parent links and
 * comparing records by address, not by name.
 */
#include "platform/rtl/Object.h"

const TClass* TObject::StaticClass() {
  static const TClass info{"TObject", nullptr};
  return &info;
}

String TObject::ClassName() const {
  const char* name = ClassType()->Name;
  return String(name, name + std::char_traits<char>::length(name));
}

bool TObject::InheritsFrom(const TClass* cls) const {
  for (const TClass* c = ClassType(); c != nullptr; c = c->Parent) {
    if (c == cls) return true;
  }
  return false;
}

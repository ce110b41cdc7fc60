/*
 * Links stack themselves through FPrevious, and the newest one's vendor name only passes or fails
 * a check: the path returned comes from FirebirdClientLibrary either way.
 */
#include "platform/db/DriverLink.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/win/Library.h"

namespace {

TFDPhysFBDriverLink*& CurrentLink() {
  static TFDPhysFBDriverLink* link = nullptr;
  return link;
}

bool LoadsFirebirdClient(const String& vendorLib) {
  const HMODULE module = LoadLibrary(vendorLib);
  if (module == 0) return false;
  const bool client = GetModuleKind(module) == TModuleKind::mkFirebirdClient;
  // The load only serves to learn the module's kind, so the handle is given back whatever the
  // answer.
  FreeLibrary(module);
  return client;
}

}  // namespace

TFDPhysFBDriverLink::TFDPhysFBDriverLink() : FPrevious(CurrentLink()) { CurrentLink() = this; }

TFDPhysFBDriverLink::~TFDPhysFBDriverLink() {
  // Links normally end in reverse order; one ending out of turn is taken out of the chain.
  if (CurrentLink() == this) {
    CurrentLink() = FPrevious;
    return;
  }
  // With links A, B and C made in that order, ending B points C at A; otherwise C's end would make
  // the dead B current.
  for (TFDPhysFBDriverLink* link = CurrentLink(); link != nullptr; link = link->FPrevious) {
    if (link->FPrevious == this) {
      link->FPrevious = FPrevious;
      return;
    }
  }
}

std::filesystem::path ResolveVendorLibrary() {
  const TFDPhysFBDriverLink* link = CurrentLink();
  // An empty name on the newest link passes unchecked; an older link's name is not tried instead.
  if (link != nullptr && !link->VendorLib().empty() && !LoadsFirebirdClient(link->VendorLib())) {
    throw EFDException(u"Cannot load vendor library [" + link->VendorLib() +
                       u"]: only the system's Firebird client library serves");
  }
  return FirebirdClientLibrary();
}

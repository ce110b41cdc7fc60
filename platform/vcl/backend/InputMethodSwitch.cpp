#include "platform/vcl/backend/InputMethodSwitch.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int CallTimeout = 500;

bool NamesFcitx() {
  const char* modifiers = std::getenv("XMODIFIERS");
  return modifiers != nullptr && std::strstr(modifiers, "@im=fcitx") != nullptr;
}

}  // namespace

struct TInputMethodSwitch::TBus {
  GDBusConnection* Connection = nullptr;
  ~TBus() {
    if (Connection != nullptr) g_object_unref(Connection);
  }
};

TInputMethodSwitch::TInputMethodSwitch() : FBus(std::make_unique<TBus>()) {}

TInputMethodSwitch::~TInputMethodSwitch() = default;

void TInputMethodSwitch::SetOpen(bool open) {
  if (!NamesFcitx()) return;
  if (FBus->Connection == nullptr) {
    // The address from the environment only: no bus is started for the program.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return;
    FBus->Connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (FBus->Connection == nullptr) return;
  }
  GVariant* reply = g_dbus_connection_call_sync(FBus->Connection, "org.fcitx.Fcitx5", "/controller",
                                                "org.fcitx.Fcitx.Controller1", open ? "Activate" : "Deactivate",
                                                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, CallTimeout, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
}

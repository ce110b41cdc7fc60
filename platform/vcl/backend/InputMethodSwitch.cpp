#include "platform/vcl/backend/InputMethodSwitch.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int CallTimeout = 500;
constexpr const char* IbusName = "org.freedesktop.IBus";
constexpr const char* IbusPath = "/org/freedesktop/IBus";

struct TUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using TValue = std::unique_ptr<GVariant, TUnref>;

enum class TNamed { Other, Fcitx, Ibus };

TNamed NamedInputMethod() {
  const char* modifiers = std::getenv("XMODIFIERS");
  if (modifiers == nullptr) return TNamed::Other;
  if (std::strstr(modifiers, "@im=fcitx") != nullptr) return TNamed::Fcitx;
  if (std::strstr(modifiers, "@im=ibus") != nullptr) return TNamed::Ibus;
  return TNamed::Other;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Where the ibus daemon of the display writes its address:
// <config folder>/ibus/bus/<machine id>-<host, or unix>-<display number>.
std::string IbusAddressFile(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return {};
  const std::string host = colon == 0 ? "unix" : display.substr(0, colon);
  const std::size_t screen = display.find('.', colon);
  const std::string number = display.substr(colon + 1, screen == std::string::npos ? std::string::npos : screen - colon - 1);
  std::string machine;
  for (const char* file : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    if (std::ifstream(file) >> machine) break;
  }
  if (machine.empty()) return {};
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty()) config = Environment("HOME") + "/.config";
  return config + "/ibus/bus/" + machine + "-" + host + "-" + number;
}

std::string IbusAddress(const std::string& display) {
  if (std::string address = Environment("IBUS_ADDRESS"); !address.empty()) return address;
  std::ifstream file(IbusAddressFile(display));
  const std::string key = "IBUS_ADDRESS=";
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return {};
}

// A connection to one bus, made when first needed and again when the address changes (the
// input method started anew) or the connection was lost.
class TConnection {
 public:
  TConnection() = default;
  ~TConnection() { Drop(); }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  GDBusConnection* To(const std::string& address) {
    if (FConnection != nullptr && (address != FAddress || g_dbus_connection_is_closed(FConnection))) Drop();
    if (FConnection == nullptr && !address.empty()) {
      FConnection = g_dbus_connection_new_for_address_sync(
          address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      FAddress = address;
    }
    return FConnection;
  }

 private:
  void Drop() {
    if (FConnection != nullptr) g_object_unref(FConnection);
    FConnection = nullptr;
  }

  GDBusConnection* FConnection = nullptr;
  std::string FAddress;
};

// The reply's values, or none when the call failed or took too long.
TValue Call(GDBusConnection* bus, const char* destination, const char* path, const char* interface,
            const char* method, GVariant* parameters) {
  return TValue(g_dbus_connection_call_sync(bus, destination, path, interface, method, parameters, nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, CallTimeout, nullptr, nullptr));
}

// The value a reply of one variant holds, out of every variant around it.
TValue Unboxed(TValue reply) {
  if (!reply || !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(v)"))) return {};
  TValue value(g_variant_get_child_value(reply.get(), 0));
  while (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT)) value = TValue(g_variant_get_variant(value.get()));
  return value;
}

void SwitchFcitx(GDBusConnection* bus, bool open) {
  Call(bus, "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", open ? "Activate" : "Deactivate", nullptr);
}

// Keyboard layouts are engines too, named "xkb:layout:variant:language".
bool IsKeyboardEngine(const std::string& name) { return name.rfind("xkb:", 0) == 0; }

// The engine every program types with; empty when there is none yet.
std::string IbusGlobalEngine(GDBusConnection* bus) {
  // An engine's description: its type's name, its attachments, its name, then the rest.
  const TValue description = Unboxed(Call(bus, IbusName, IbusPath, "org.freedesktop.DBus.Properties", "Get",
                                          g_variant_new("(ss)", IbusName, "GlobalEngine")));
  if (!description || !g_variant_is_of_type(description.get(), G_VARIANT_TYPE_TUPLE) ||
      g_variant_n_children(description.get()) < 3) {
    return {};
  }
  const TValue name(g_variant_get_child_value(description.get(), 2));
  return g_variant_is_of_type(name.get(), G_VARIANT_TYPE_STRING) ? g_variant_get_string(name.get(), nullptr) : "";
}

// The first engine of the user's list that is (or is not) a keyboard layout.
std::string IbusListedEngine(GDBusConnection* bus, bool keyboard) {
  const TValue list = Unboxed(Call(bus, "org.freedesktop.IBus.Config", "/org/freedesktop/IBus/Config",
                                   "org.freedesktop.IBus.Config", "GetValue",
                                   g_variant_new("(ss)", "general", "preload-engines")));
  if (!list || !g_variant_is_of_type(list.get(), G_VARIANT_TYPE_STRING_ARRAY)) return {};
  for (std::size_t i = 0; i < g_variant_n_children(list.get()); ++i) {
    const TValue name(g_variant_get_child_value(list.get(), i));
    const char* text = g_variant_get_string(name.get(), nullptr);
    if (IsKeyboardEngine(text) == keyboard) return text;
  }
  return {};
}

// The engines last left while on and while off.
struct TIbusEngines {
  std::string Open;
  std::string Closed;
};

void SwitchIbus(GDBusConnection* bus, bool open, TIbusEngines& left) {
  const std::string current = IbusGlobalEngine(bus);
  // With no engine at all, keys pass as they are: off.
  const bool isOpen = !current.empty() && !IsKeyboardEngine(current);
  if (isOpen == open) return;
  if (!current.empty()) (isOpen ? left.Open : left.Closed) = current;
  std::string engine = open ? left.Open : left.Closed;
  if (engine.empty()) engine = IbusListedEngine(bus, !open);
  if (engine.empty()) return;
  Call(bus, IbusName, IbusPath, IbusName, "SetGlobalEngine", g_variant_new("(s)", engine.c_str()));
}

}  // namespace

struct TInputMethodSwitch::TBus {
  std::string Display;
  TConnection Fcitx;
  TConnection Ibus;
  TIbusEngines IbusEngines;
};

TInputMethodSwitch::TInputMethodSwitch(std::string display) : FBus(std::make_unique<TBus>()) {
  FBus->Display = std::move(display);
}

TInputMethodSwitch::~TInputMethodSwitch() = default;

void TInputMethodSwitch::SetOpen(bool open) {
  switch (NamedInputMethod()) {
    case TNamed::Other: return;
    case TNamed::Fcitx:
      // The session bus from the environment only: no bus is started for the program.
      if (GDBusConnection* bus = FBus->Fcitx.To(Environment("DBUS_SESSION_BUS_ADDRESS"))) SwitchFcitx(bus, open);
      return;
    case TNamed::Ibus:
      if (GDBusConnection* bus = FBus->Ibus.To(IbusAddress(FBus->Display))) SwitchIbus(bus, open, FBus->IbusEngines);
      return;
  }
}

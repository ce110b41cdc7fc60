#pragma once
// A root for the system's engine (Debian's isql-fb and the other tools) in Classic mode with a
// lock table of its own, as an administrator may set it up: an engine that shares the
// database file with others and coordinates with none of the layer's engines.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/FirebirdClient.h"
#include "tests/fixtures/OtherUser.h"

class TClassicEngineRoot {
 public:
  TClassicEngineRoot() {
    const std::filesystem::path root = FFolder.Path() / "root";
    const std::filesystem::path lock = FFolder.Path() / "lock";
    std::filesystem::create_directory(root);
    std::filesystem::create_directory(lock);
    for (const char* entry : {"plugins", "intl", "firebird.msg", "plugins.conf"}) {
      std::filesystem::create_symlink(std::filesystem::read_symlink(EmbeddedRootFolder() / entry), root / entry);
    }
    std::ofstream(root / "firebird.conf") << "ServerMode = Classic\nProviders = Engine12\n";
    FSettings = {"FIREBIRD=" + root.string(), "FIREBIRD_LOCK=" + lock.string()};
  }
  // The variables that give the engine this root and lock table.
  const std::vector<std::string>& Settings() const { return FSettings; }

 private:
  fixtures::TOtherUsersFolder FFolder;
  std::vector<std::string> FSettings;
};

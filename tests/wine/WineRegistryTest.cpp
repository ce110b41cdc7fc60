// The registry's views against Wine's own reg and regedit, in a prefix that Wine made.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/rtl/StrUtils.h"
#include "platform/win/Environment.h"
#include "platform/win/Registry.h"
#include "tests/platform/win/FileTestSupport.h"
#include "tests/wine/WinePrefix.h"

namespace {

constexpr char16_t kKey[] = u"Software\\ZEL\\WineView";

String ReadThrough(HKEY root, REGSAM view) { return RegistryReadText(root, kKey, u"v", view).value_or(u"(none)"); }

void WriteThrough(HKEY root, REGSAM view, const String& value) {
  TRegistry registry(KEY_ALL_ACCESS | view);
  registry.SetRootKey(root);
  ASSERT_TRUE(registry.OpenKey(kKey, true));
  registry.WriteString(u"v", value);
}

std::vector<std::string> Reg(const std::string& verb, const std::string& root, const std::string& view) {
  return {"wine", "reg", verb, root + "\\Software\\ZEL\\WineView", "/v", "v", "/reg:" + view};
}

// The names of the keys a file of regedit's export holds (UTF-16LE), in lower case, as
// "hkey_local_machine\\software\\...".
std::set<std::string> ExportedKeys(const std::string& exported) {
  std::set<std::string> keys;
  std::string line;
  for (std::size_t i = 0; i + 1 < exported.size(); i += 2) {
    const char c = exported[i + 1] == 0 ? exported[i] : '?';
    if (c == '\n') {
      if (line.starts_with("[")) {
        keys.insert(StringToUtf8(LowerCase(Utf8ToString(line.substr(1, line.size() - 2)))));
      }
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return keys;
}

// The names of the keys a hive file holds, in the form of ExportedKeys.
std::set<std::string> HiveKeys(const std::string& hive) {
  std::set<std::string> keys;
  std::size_t start = 0;
  while ((start = hive.find("\n[", start)) != std::string::npos) {
    const std::size_t end = hive.find("] ", start);
    std::string name = hive.substr(start + 2, end - start - 2);
    for (std::size_t pos = 0; (pos = name.find("\\\\", pos)) != std::string::npos;) name.erase(pos++, 1);
    keys.insert(StringToUtf8(LowerCase(Utf8ToString("hkey_local_machine\\" + name))));
    start = end;
  }
  return keys;
}

TEST(WineRegistryTest, WhatWineWritesInAViewIsReadThroughThatView) {
  TWinePrefix prefix;
  for (const std::string root : {"HKLM", "HKCU"}) {
    for (const std::string view : {"32", "64"}) {
      std::vector<std::string> add = Reg("add", root, view);
      add.insert(add.end(), {"/d", "wine " + view, "/f"});
      ASSERT_TRUE(prefix.Run(add)) << root << " " << view;
    }
  }
  prefix.WaitForServer();
  // Wine wrote the copy's own hives, never those of the prefix that other tests copy at once.
  const std::filesystem::path made = WINE_PREFIX_TEMPLATE;
  EXPECT_EQ(ReadLinuxFile(made / "system.reg").find("WineView"), std::string::npos);
  EXPECT_EQ(ReadLinuxFile(made / "user.reg").find("WineView"), std::string::npos);
  EXPECT_EQ(ReadThrough(HKEY_LOCAL_MACHINE, 0), u"wine 32");
  EXPECT_EQ(ReadThrough(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY), u"wine 32");
  EXPECT_EQ(ReadThrough(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY), u"wine 64");
  // The user's keys are shared: the later write holds in both views.
  EXPECT_EQ(ReadThrough(HKEY_CURRENT_USER, 0), u"wine 64");
  EXPECT_EQ(ReadThrough(HKEY_CURRENT_USER, KEY_WOW64_64KEY), u"wine 64");
}

// The program folders of the environment are those of a 32-bit program, as the machine's own
// registry names them.
TEST(WineRegistryTest, TheProgramFoldersAreThoseOfA32BitProgram) {
  TWinePrefix prefix;
  const String key = u"Software\\Microsoft\\Windows\\CurrentVersion";
  const auto native = RegistryReadText(HKEY_LOCAL_MACHINE, key, u"ProgramFilesDir", KEY_WOW64_64KEY);
  const auto x86 = RegistryReadText(HKEY_LOCAL_MACHINE, key, u"ProgramFilesDir (x86)", KEY_WOW64_64KEY);
  EXPECT_EQ(native, u"C:\\Program Files");
  EXPECT_EQ(x86, u"C:\\Program Files (x86)");
  EXPECT_EQ(GetEnvironmentVariable(u"ProgramFiles"), x86);
  EXPECT_EQ(GetEnvironmentVariable(u"ProgramFiles(x86)"), x86);
  EXPECT_EQ(GetEnvironmentVariable(u"ProgramW6432"), native);
}

TEST(WineRegistryTest, WhatTheLayerWritesWineReadsInTheViewItWasMeantForAndLosesNothingOfItsHive) {
  TWinePrefix prefix;
  const std::filesystem::path before = prefix.Root() / "before.reg";
  const std::filesystem::path after = prefix.Root() / "after.reg";
  ASSERT_TRUE(prefix.Run({"wine", "regedit", "/E", "Z:" + before.string(), "HKEY_LOCAL_MACHINE"}));
  prefix.WaitForServer();

  WriteThrough(HKEY_LOCAL_MACHINE, 0, u"layer 32");
  WriteThrough(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, u"layer 64");
  for (const std::string view : {"32", "64"}) {
    const std::string output = prefix.Output(Reg("query", "HKLM", view));
    EXPECT_NE(output.find("layer " + view), std::string::npos) << output;
  }
  ASSERT_TRUE(prefix.Run({"wine", "regedit", "/E", "Z:" + after.string(), "HKEY_LOCAL_MACHINE"}));
  prefix.WaitForServer();

  const std::set<std::string> keysBefore = ExportedKeys(ReadLinuxFile(before));
  const std::set<std::string> keysAfter = ExportedKeys(ReadLinuxFile(after));
  ASSERT_GT(keysBefore.size(), 5000u);
  // Wine makes its volatile keys (such as the video adapters') anew at each start; they never
  // lie in the hive's file, so only the keys of the file can be lost.
  const std::filesystem::path made = WINE_PREFIX_TEMPLATE;
  const std::set<std::string> keysOfFile = HiveKeys(ReadLinuxFile(made / "system.reg"));
  std::vector<std::string> lost;
  std::set_difference(keysBefore.begin(), keysBefore.end(), keysAfter.begin(), keysAfter.end(),
                      std::back_inserter(lost));
  std::erase_if(lost, [&](const std::string& name) { return !keysOfFile.contains(name); });
  EXPECT_TRUE(lost.empty()) << lost.size() << " keys lost, such as " << lost.front();
  EXPECT_TRUE(keysAfter.contains("hkey_local_machine\\software\\wow6432node\\zel\\wineview"));
  EXPECT_TRUE(keysAfter.contains("hkey_local_machine\\software\\zel\\wineview"));
}

}  // namespace

/*
 * Runs TssRegistry against the machine hive of a test prefix: making keys, deleting trees, moving
 * keys and the error for a refused creation. Tests that need existing keys seed them with
 * WriteMachineString, act through a TssRegistry, and then look at the result mostly through
 * MachineKeyExists or RegistryReadText. Those take full paths and share no open key with the
 * object under test, so a wrong current key in it shows up as a failure.
 */
#include "foundation/ssRegistry.h"

#include <gtest/gtest.h>

#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class ssRegistryTest : public TPrefixTest {
 protected:
  // Any failure to open counts as absent, not only a missing key. The handle is closed again so
  // that the probe holds nothing open on a key that a test deletes later.
  static bool MachineKeyExists(const String& key) {
    HKEY opened = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
  }
};

TEST_F(ssRegistryTest, WorksOnTheLocalMachineWithReadAndWriteAccess) {
  const TssRegistry registry;
  EXPECT_EQ(registry.RootKey(), HKEY_LOCAL_MACHINE);
  // KEY_READ (0x20019) combined with KEY_WRITE (0x20006) gives 0x2001F.
  EXPECT_EQ(registry.Access(), 0x2001Fu);
  EXPECT_EQ(TssRegistry(KEY_READ).Access(), KEY_READ);
  EXPECT_EQ(TssRegistry(KEY_READ).RootKey(), HKEY_LOCAL_MACHINE);
}

TEST_F(ssRegistryTest, CreatesKeysWithTheirParents) {
  TssRegistry registry;
  EXPECT_TRUE(registry.CreateKey(u"Software\\ZEL\\Test\\Deep"));
  EXPECT_TRUE(registry.CreateKey(u"\\Software\\ZEL\\Other"));
  EXPECT_TRUE(MachineKeyExists(u"Software\\ZEL\\Test\\Deep"));
  EXPECT_TRUE(MachineKeyExists(u"Software\\ZEL\\Other"));
  // A relative name goes below the open key.
  ASSERT_TRUE(registry.OpenKey(u"Software\\ZEL", false));
  EXPECT_TRUE(registry.CreateKey(u"Below"));
  EXPECT_TRUE(MachineKeyExists(u"Software\\ZEL\\Below"));
}

TEST_F(ssRegistryTest, FailedCreationRaisesWithTheNameAsGiven) {
  WriteMachineString(u"Software\\ZEL", u"Probe", u"x");
  TssRegistry registry(KEY_READ);
  // Opening succeeds with read rights alone; only the creation below needs more.
  ASSERT_TRUE(registry.OpenKey(u"Software\\ZEL", false));
  try {
    registry.CreateKey(u"NoRights");
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    // The message carries the relative name passed in, not the full path below the open key.
    EXPECT_EQ(e.Message(), u"キー　NoRights の作成に失敗しました");
  }
  EXPECT_FALSE(MachineKeyExists(u"Software\\ZEL\\NoRights"));
}

TEST_F(ssRegistryTest, DeleteKeyRemovesTheWholeTree) {
  // Two levels, siblings and a value on the top key make the deletion recurse, because the Windows
  // call does not remove a key that still has subkeys.
  WriteMachineString(u"Software\\ZEL\\Tree\\A\\A1", u"v", u"1");
  WriteMachineString(u"Software\\ZEL\\Tree\\A\\A2\\Deeper", u"v", u"2");
  WriteMachineString(u"Software\\ZEL\\Tree\\B", u"v", u"3");
  WriteMachineString(u"Software\\ZEL\\Tree", u"v", u"4");
  WriteMachineString(u"Software\\ZEL\\Keep", u"v", u"5");
  TssRegistry registry;
  EXPECT_TRUE(registry.DeleteKey(u"\\Software\\ZEL\\Tree"));
  EXPECT_FALSE(MachineKeyExists(u"Software\\ZEL\\Tree"));
  EXPECT_TRUE(MachineKeyExists(u"Software\\ZEL\\Keep"));
  // Deleting a key that is already gone returns false and raises nothing.
  EXPECT_FALSE(registry.DeleteKey(u"Software\\ZEL\\Tree"));
}

TEST_F(ssRegistryTest, DeleteKeyIsRelativeToTheOpenKey) {
  WriteMachineString(u"Software\\ZEL\\Tree\\A\\A1", u"v", u"1");
  TssRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"Software\\ZEL", false));
  EXPECT_TRUE(registry.DeleteKey(u"Tree"));
  EXPECT_FALSE(MachineKeyExists(u"Software\\ZEL\\Tree"));
  // The open key is still the current key.
  EXPECT_EQ(registry.CurrentPath(), u"Software\\ZEL");
  // Writing through the open key shows that its handle still works, not just that the path text
  // was kept.
  registry.WriteString(u"After", u"ok");
  EXPECT_TRUE(registry.ValueExists(u"After"));
}

TEST_F(ssRegistryTest, DeleteKeyRefusesToNameTheRoot) {
  WriteMachineString(u"Software\\ZEL", u"v", u"1");
  TssRegistry registry;
  EXPECT_FALSE(registry.DeleteKey(u""));
  // Without its leading backslash this name is empty too, so both forms would mean the root
  // itself.
  EXPECT_FALSE(registry.DeleteKey(u"\\"));
  EXPECT_TRUE(MachineKeyExists(u"Software\\ZEL"));
}

TEST_F(ssRegistryTest, MoveKeyWithDeleteLeavesNothingBehind) {
  WriteMachineString(u"Software\\ZEL\\Old\\Sub", u"v", u"1");
  WriteMachineString(u"Software\\ZEL\\Old", u"w", u"2");
  TssRegistry registry;
  registry.MoveKey(u"Software\\ZEL\\Old", u"Software\\ZEL\\New", true);
  EXPECT_FALSE(MachineKeyExists(u"Software\\ZEL\\Old"));
  EXPECT_EQ(RegistryReadText(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\New\\Sub", u"v"), u"1");
  EXPECT_EQ(RegistryReadText(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\New", u"w"), u"2");
}

TEST_F(ssRegistryTest, MoveKeyOntoAnExistingKeyKeepsBoth) {
  WriteMachineString(u"Software\\ZEL\\Old", u"v", u"old");
  WriteMachineString(u"Software\\ZEL\\New", u"v", u"new");
  TssRegistry registry;
  // Despite the delete flag, an existing target stops the move before anything is copied or
  // removed.
  registry.MoveKey(u"Software\\ZEL\\Old", u"Software\\ZEL\\New", true);
  EXPECT_EQ(RegistryReadText(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Old", u"v"), u"old");
  EXPECT_EQ(RegistryReadText(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\New", u"v"), u"new");
}

}  // namespace

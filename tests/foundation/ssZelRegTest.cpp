#include "foundation/ssZelReg.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/win/FileFaults.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ssZelRegTest : public TPrefixTest {
 protected:
  // Opens with the plain API, which never creates a key, so that asking leaves the registry as it
  // was. Every failure to open counts as absent, and a key that was opened is closed again.
  static bool KeyExistsUnder(HKEY root, const String& key) {
    HKEY opened = 0;
    if (RegOpenKeyEx(root, key, 0, KEY_READ, opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
  }

  // Compares the whole message, so a changed wording fails the test. Only ERegistryException is
  // caught; another type leaves the helper and fails the test by itself.
  static void ExpectRaises(const std::function<void()>& call, const String& message) {
    try {
      call();
      ADD_FAILURE() << "no exception, expected " << StringToUtf8(message);
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }

  static std::unique_ptr<TssZELRegistry> UserRegistry(const String& product = u"Common") {
    auto registry = std::make_unique<TssZELRegistry>(product);
    // The wrapper starts at HKEY_LOCAL_MACHINE, so the user's root has to be chosen before any key
    // is opened.
    registry->SetRootKey(HKEY_CURRENT_USER);
    return registry;
  }
};

TEST_F(ssZelRegTest, CurrentUserOpensTheSubKeyForWritingAndCreatesIt) {
  auto registry = UserRegistry();
  EXPECT_EQ(registry->Access(), 0x2001Fu);
  ASSERT_TRUE(registry->OpenKey(u"Ferncast"));
  EXPECT_TRUE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Common\\Ferncast"));
  registry->WriteBool(u"DisableLargeCaption", true);
  registry->CloseKey();

  TssZELRegistry reader(u"Common");
  reader.SetRootKey(HKEY_CURRENT_USER);
  // Key names ignore letter case, so this finds the key made as "Ferncast".
  ASSERT_TRUE(reader.OpenKey(u"ferncast"));
  EXPECT_TRUE(reader.ValueExists(u"DisableLargeCaption"));
  EXPECT_TRUE(reader.ReadBool(u"DisableLargeCaption"));
}

// Without a second argument, OpenKey does not create a missing key under the machine root here. It
// returns false instead of raising, and the key that does exist can be read but not written.
TEST_F(ssZelRegTest, LocalMachineOnNTOnlyReads) {
  TssZELRegistry registry(u"Common");
  EXPECT_EQ(registry.RootKey(), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(registry.Access(), KEY_READ);
  EXPECT_FALSE(registry.OpenKey(u"Ferncast"));
  EXPECT_FALSE(KeyExistsUnder(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common\\Ferncast"));
  // The failed sub-key is forgotten: another can be opened.
  WriteMachineString(u"Software\\ZEL\\Common\\Settings", u"Name", u"value");
  ASSERT_TRUE(registry.OpenKey(u"Settings"));
  EXPECT_EQ(registry.ReadString(u"Name"), u"value");
  EXPECT_THROW(registry.WriteString(u"Name", u"changed"), ERegistryException);
}

TEST_F(ssZelRegTest, LocalMachineOn9xCreatesTheSubKey) {
  // Declared before the registry, so the 9x identity is in force when the wrapper is built and
  // lasts until after it is destroyed.
  const TWindowsIdentityScope identity(WindowsIdentity(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998));
  TssZELRegistry registry(u"Common");
  EXPECT_TRUE(registry.OpenKey(u"Ferncast"));
  EXPECT_TRUE(KeyExistsUnder(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common\\Ferncast"));
}

// The second argument of OpenKey overrides the choice made from the root: true creates even under
// the machine root, and false creates nothing even under the user's.
TEST_F(ssZelRegTest, CanCreateDecidesWhateverTheRoot) {
  TssZELRegistry machine(u"Common");
  EXPECT_TRUE(machine.OpenKey(u"Made", true));
  EXPECT_TRUE(KeyExistsUnder(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common\\Made"));
  auto user = UserRegistry();
  EXPECT_FALSE(user->OpenKey(u"Missing", false));
  EXPECT_FALSE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Common\\Missing"));
}

TEST_F(ssZelRegTest, OneSubKeyAtATime) {
  auto registry = UserRegistry();
  ASSERT_TRUE(registry->OpenKey(u"First"));
  // Opening the name that is already open succeeds; only a different name needs CloseKey first.
  EXPECT_TRUE(registry->OpenKey(u"First"));
  ExpectRaises([&] { registry->OpenKey(u"Second"); }, u"Open Error");
  registry->CloseKey();
  EXPECT_TRUE(registry->OpenKey(u"Second"));
}

TEST_F(ssZelRegTest, KeyNamesAreRelativeToTheProductOrTheOpenSubKey) {
  auto registry = UserRegistry(u"Zu2015");
  EXPECT_TRUE(registry->CreateKey(u"A\\B"));
  EXPECT_TRUE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015\\A\\B"));
  EXPECT_TRUE(registry->KeyExists(u"A"));
  // From here names start at A instead of the product key: "C" becomes A\C, and deleting "B"
  // removes A\B.
  ASSERT_TRUE(registry->OpenKey(u"A"));
  EXPECT_TRUE(registry->KeyExists(u"B"));
  EXPECT_TRUE(registry->CreateKey(u"C"));
  EXPECT_TRUE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015\\A\\C"));
  EXPECT_TRUE(registry->DeleteKey(u"B"));
  EXPECT_FALSE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015\\A\\B"));
  registry->CloseKey();
  // A still holds C, so the delete takes the whole branch, while the product key above it stays.
  EXPECT_TRUE(registry->DeleteKey(u"A"));
  EXPECT_FALSE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015\\A"));
  EXPECT_TRUE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015"));
}

TEST_F(ssZelRegTest, CallersBreakingTheRulesGetTheirErrors) {
  auto registry = UserRegistry();
  ExpectRaises([&] { registry->CreateKey(u"\\Software"); }, u"RelativeKey Only");
  ExpectRaises([&] { registry->DeleteKey(u"\\Software"); }, u"RelativeKey Only");
  ExpectRaises([&] { registry->KeyExists(u"\\Software"); }, u"RelativeKey Only");
  ExpectRaises([&] { registry->MoveKey(u"A", u"\\B", false); }, u"RelativeKey Only");
  ExpectRaises([&] { registry->MoveKey(u"", u"B", false); }, u"MoveKey Param Error");

  // The constructor and SetRootKey accept this name; the error comes when a method needs the
  // product key.
  auto nameless = UserRegistry(u"");
  ExpectRaises([&] { nameless->GetProductKey(); }, u"Bad ProductName");
  ExpectRaises([&] { nameless->CreateKey(u"A"); }, u"Bad ProductName");
  ExpectRaises([&] { nameless->OpenKey(u"A"); }, u"Bad ProductName");
  ExpectRaises([&] { nameless->DeleteProduct(); }, u"Bad ProductName");

  TssZELRegistry classes(u"Common");
  // Setting this root is accepted too, and only OpenKey refuses it.
  classes.SetRootKey(HKEY_CLASSES_ROOT);
  ExpectRaises([&] { classes.OpenKey(u"A"); }, u"RootKey Error");

  ExpectRaises([&] { registry->RegistryConnect(u"\\\\SERVER"); }, u"NotSuport Method");
  ExpectRaises([&] { registry->ReplaceKey(u"A", u"C:\\a.reg", u"C:\\b.reg"); }, u"NotSuport Method");
  ExpectRaises([&] { registry->LoadKey(u"A", u"C:\\a.reg"); }, u"NotSuport Method");
  ExpectRaises([&] { registry->UnLoadKey(u"A"); }, u"NotSuport Method");
}

TEST_F(ssZelRegTest, MovesAndDeletesBelowTheProduct) {
  auto registry = UserRegistry(u"Zu2015");
  ASSERT_TRUE(registry->OpenKey(u"Old\\Sub", true));
  registry->WriteString(u"Name", u"value");
  registry->CloseKey();
  // The move takes the sub-keys and their values along, and with true as its last argument nothing
  // is left under the old name.
  registry->MoveKey(u"Old", u"New", true);
  EXPECT_FALSE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015\\Old"));
  EXPECT_EQ(RegistryReadText(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015\\New\\Sub", u"Name"), u"value");
  EXPECT_TRUE(registry->DeleteProduct());
  EXPECT_FALSE(KeyExistsUnder(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015"));
  // With the product key already gone, a second delete reports false and does not raise.
  EXPECT_FALSE(registry->DeleteProduct());
}

TEST_F(ssZelRegTest, SavesAndRestoresTheProductKeyKeepingTheOpenSubKey) {
  fs::create_directories(OnC("Backup"));
  auto registry = UserRegistry(u"Zu2015");
  ASSERT_TRUE(registry->OpenKey(u"Settings"));
  registry->WriteString(u"Name", u"saved");
  ASSERT_TRUE(registry->SaveKey(u"C:\\Backup\\Zu2015.reg"));
  // The sub-key opened before the save must still be usable after it, without another OpenKey.
  EXPECT_EQ(registry->ReadString(u"Name"), u"saved");

  registry->WriteString(u"Name", u"changed");
  // This value is not in the backup. A restore that merged would leave it, so its absence below
  // shows that the saved state replaces the present one.
  registry->WriteString(u"Extra", u"gone after restore");
  ASSERT_TRUE(registry->RestoreKey(u"C:\\Backup\\Zu2015.reg"));
  EXPECT_EQ(registry->ReadString(u"Name"), u"saved");
  EXPECT_FALSE(registry->ValueExists(u"Extra"));

  // A deleted product key is made again by the restore.
  registry->CloseKey();
  ASSERT_TRUE(registry->DeleteProduct());
  ASSERT_TRUE(registry->RestoreKey(u"C:\\Backup\\Zu2015.reg"));
  EXPECT_EQ(RegistryReadText(HKEY_CURRENT_USER, u"Software\\ZEL\\Zu2015\\Settings", u"Name"), u"saved");
}

TEST_F(ssZelRegTest, FailedSaveKeepsThePreviousBackup) {
  auto registry = UserRegistry(u"Zu2015");
  ASSERT_TRUE(registry->OpenKey(u"Settings"));
  registry->WriteString(u"Name", u"first");
  ASSERT_TRUE(registry->SaveKey(u"C:\\Zu2015.reg"));
  const std::string backup = ReadLinuxFile(OnC("Zu2015.reg"));

  registry->WriteString(u"Name", u"second");
  // The first write of the next save fails as if the disk were full. A save that wrote straight
  // over the old backup would damage it here.
  FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite, true);
  EXPECT_FALSE(registry->SaveKey(u"C:\\Zu2015.reg"));
  // Cleared before the checks, so that the fault can touch nothing but the save.
  FileSystemFaults::Instance().Clear();
  EXPECT_EQ(ReadLinuxFile(OnC("Zu2015.reg")), backup);
  EXPECT_EQ(registry->ReadString(u"Name"), u"second");
}

}  // namespace

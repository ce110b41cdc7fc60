/*
 * These tests exercise the TRegistry class and the Reg functions beside it against hive files in a
 * test prefix. Typically one object writes, and a second object, a raw call or the text of
 * system.reg confirms what was stored. The class keeps a root, an access mask and at most one
 * current key, so the order of opening, closing and changing the root decides what a relative name
 * means. The tests on 64-bit and 32-bit hives write their system.reg before the first registry
 * call, because its architecture line decides whether there are two views.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class RegistryTest : public TPrefixTest {
 protected:
  // No key is open in the returned object, so names are taken from the machine root until a test
  // opens one.
  static std::unique_ptr<TRegistry> Machine(REGSAM access = KEY_ALL_ACCESS) {
    auto registry = std::make_unique<TRegistry>(access);
    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    return registry;
  }

  // Reads the file itself, so a test sees what has reached the disk and not what an object
  // remembers.
  std::string SystemRegText() const { return ReadLinuxFile(FPrefix.Root() / "system.reg"); }
};

TEST_F(RegistryTest, ValuesWrittenAreReadBackUnderAnySpellingOfTheirNames) {
  auto registry = Machine();
  ASSERT_TRUE(registry->OpenKey(u"\\Software\\ZEL\\Common\\FernCast", true));
  // The leading backslash only says that the path starts at the root; it is not part of the path
  // reported.
  EXPECT_EQ(registry->CurrentPath(), u"Software\\ZEL\\Common\\FernCast");
  registry->WriteString(u"DataFolder", u"D:\\ZEL\\Data");
  registry->WriteExpandString(u"TempFolder", u"%TEMP%\\ZEL");
  registry->WriteInteger(u"DisableLargeCaption", 1);
  registry->WriteBool(u"IsUVR", false);
  const Byte bytes[] = {1, 0, 0, 0};
  registry->WriteBinaryData(u"EnableLUA", bytes, sizeof bytes);
  registry->CloseKey();

  auto reader = Machine(KEY_READ);
  ASSERT_TRUE(reader->OpenKeyReadOnly(u"SOFTWARE\\zel\\COMMON\\ferncast"));
  EXPECT_EQ(reader->ReadString(u"datafolder"), u"D:\\ZEL\\Data");
  // The variable comes back as it was written. Expanding it is left to the caller, who can
  // recognise such a value by its data type.
  EXPECT_EQ(reader->ReadString(u"TEMPFOLDER"), u"%TEMP%\\ZEL");
  EXPECT_EQ(reader->GetDataType(u"TempFolder"), TRegDataType::rdExpandString);
  EXPECT_EQ(reader->ReadInteger(u"DisableLargeCaption"), 1);
  EXPECT_FALSE(reader->ReadBool(u"IsUVR"));
  Byte read[8] = {};
  // The buffer holds 8 bytes, but the result is the number of bytes stored, 4.
  EXPECT_EQ(reader->ReadBinaryData(u"EnableLUA", read, sizeof read), 4);
  EXPECT_EQ(read[0], 1);
  // The size is in bytes and includes the terminator: D:\ZEL\Data has 11 characters, so 12 units
  // of 2 bytes make 24.
  EXPECT_EQ(reader->GetDataSize(u"DataFolder"), 2 * (11 + 1));
  auto names = std::make_unique<TStringList>();
  reader->GetValueNames(names.get());
  EXPECT_EQ(names->Count(), 5);
  reader->OpenKeyReadOnly(u"\\Software\\ZEL");
  // The list still holds the five value names. A count of 1 shows that the call replaces the
  // contents and does not append to them.
  reader->GetKeyNames(names.get());
  ASSERT_EQ(names->Count(), 1);
  EXPECT_EQ(names->Strings(0), u"Common");
}

TEST_F(RegistryTest, ReadsFollowThePlatformsTypeRules) {
  auto registry = Machine();
  ASSERT_TRUE(registry->OpenKey(u"Software\\Types", true));
  registry->WriteString(u"Text", u"12");
  registry->WriteInteger(u"Number", 12);
  // A missing value reads as empty text and no bytes, but not as a number.
  EXPECT_EQ(registry->ReadString(u"Missing"), u"");
  // The size is -1 and not 0, which keeps a missing value apart from an empty one.
  EXPECT_EQ(registry->GetDataSize(u"Missing"), -1);
  Byte buffer[4];
  EXPECT_EQ(registry->ReadBinaryData(u"Missing", buffer, sizeof buffer), 0);
  EXPECT_THROW(registry->ReadInteger(u"Missing"), ERegistryException);
  // Types are not converted: the text 12 is no number or flag, and the number 12 is neither text
  // nor raw bytes.
  EXPECT_THROW(registry->ReadBool(u"Text"), ERegistryException);
  EXPECT_THROW(registry->ReadString(u"Number"), ERegistryException);
  EXPECT_THROW(registry->ReadBinaryData(u"Number", buffer, sizeof buffer), ERegistryException);
  try {
    registry->ReadInteger(u"Text");
    // Reached only when nothing was thrown. FAIL returns from the test, so the handler below sees
    // real registry exceptions only.
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_NE(e.Message().find(u"'Text'"), String::npos);
  }
}

TEST_F(RegistryTest, AKeyOpenedForReadingIsNeverCreated) {
  auto registry = Machine();
  // Writing one key first gives system.reg some text, so the comparison at the end can show that
  // the failed opens left it alone.
  ASSERT_TRUE(registry->OpenKey(u"Software\\Present", true));
  registry->CloseKey();
  const std::string before = SystemRegText();
  EXPECT_FALSE(registry->OpenKey(u"Software\\ZEL\\Common\\FernCast", false));
  EXPECT_FALSE(registry->OpenKeyReadOnly(u"\\Software\\ZEL\\Common\\FernCast"));
  // Must directly follow the failed open, as a later call may replace the last error.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(registry->KeyExists(u"Software\\ZEL"));
  EXPECT_EQ(registry->CurrentKey(), 0u);
  EXPECT_EQ(SystemRegText(), before);
}

TEST_F(RegistryTest, AKeyOpenedReadOnlyRefusesWrites) {
  auto registry = Machine();
  ASSERT_TRUE(registry->OpenKey(u"Software\\ZEL", true));
  registry->CloseKey();
  ASSERT_TRUE(registry->OpenKeyReadOnly(u"Software\\ZEL"));
  // The object was made with full access. Opening read-only changes the mask of the object itself,
  // not just that of the one key.
  EXPECT_EQ(registry->Access(), KEY_READ);
  EXPECT_THROW(registry->WriteString(u"x", u"y"), ERegistryException);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Deleting reports failure through its result, while writing throws.
  EXPECT_FALSE(registry->DeleteValue(u"x"));
}

TEST_F(RegistryTest, RelativeNamesStartAtTheOpenKeyAndAbsoluteOnesAtTheRoot) {
  auto registry = Machine();
  ASSERT_TRUE(registry->OpenKey(u"Software\\ZEL", true));
  ASSERT_TRUE(registry->OpenKey(u"Common", true));
  EXPECT_EQ(registry->CurrentPath(), u"Software\\ZEL\\Common");
  EXPECT_TRUE(registry->KeyExists(u"\\Software\\ZEL\\Common"));
  // The name is relative to the open key, so this asks for Software\ZEL\Common\Software.
  EXPECT_FALSE(registry->KeyExists(u"Software"));
  // Changing the root drops the open key, which would otherwise still lead into the machine hive.
  // The same name is then looked up in the user's hive, where nothing was written.
  registry->SetRootKey(HKEY_CURRENT_USER);
  EXPECT_EQ(registry->CurrentKey(), 0u);
  EXPECT_FALSE(registry->KeyExists(u"Software\\ZEL"));
}

TEST_F(RegistryTest, DeletionTakesTheWholeTreeOnlyThroughTheRegistryClass) {
  auto registry = Machine();
  ASSERT_TRUE(registry->CreateKey(u"\\Software\\ZEL\\Common\\Ferncast\\Deep"));
  HKEY zel = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\ZEL", 0, KEY_ALL_ACCESS, zel), ERROR_SUCCESS);
  // The raw call refuses a key that still has subkeys, here Ferncast below Common. DeleteKey of
  // the class removes the same tree in one call.
  EXPECT_EQ(RegDeleteKey(zel, u"Common"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"\\Software\\ZEL"), ERROR_BAD_PATHNAME);
  EXPECT_TRUE(registry->DeleteKey(u"Software\\ZEL\\Common"));
  EXPECT_FALSE(registry->KeyExists(u"Software\\ZEL\\Common\\Ferncast"));
  EXPECT_FALSE(registry->DeleteKey(u"Software\\ZEL\\Common"));
  // The open handle of a deleted key fails from then on.
  EXPECT_TRUE(registry->DeleteKey(u"Software\\ZEL"));
  std::vector<Byte> data;
  EXPECT_EQ(RegQueryValueEx(zel, u"", nullptr, &data), ERROR_KEY_DELETED);
  // A handle to a deleted key still has to be closed. That works once, and after it the number is
  // no longer a valid handle.
  EXPECT_EQ(RegCloseKey(zel), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(zel), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, MoveKeyCopiesTheTreeAndDeletesTheOldOne) {
  auto registry = Machine();
  ASSERT_TRUE(registry->OpenKey(u"Software\\Old\\Sub", true));
  registry->WriteString(u"v", u"1");
  registry->CloseKey();
  // The last argument asks for the old tree to be deleted after the copy. The value sits one level
  // down, so finding it again proves that subkeys and their values were taken along.
  registry->MoveKey(u"Software\\Old", u"Software\\New", true);
  EXPECT_FALSE(registry->KeyExists(u"Software\\Old"));
  ASSERT_TRUE(registry->OpenKeyReadOnly(u"Software\\New\\Sub"));
  EXPECT_EQ(registry->ReadString(u"v"), u"1");
}

TEST_F(RegistryTest, SaveAndRestoreOfAKeyGoThroughAHiveFileReplacedAtomically) {
  auto registry = Machine();
  ASSERT_TRUE(registry->OpenKey(u"Software\\ZEL\\Common\\Ferncast", true));
  registry->WriteString(u"Value", u"saved");
  registry->CloseKey();
  ASSERT_TRUE(registry->SaveKey(u"Software\\ZEL\\Common", u"C:\\backup.reg"));
  const std::string saved = ReadLinuxFile(OnC("backup.reg"));
  // The header names the place where the key really lies. The path given was redirected to the
  // 32-bit view, so Wow6432Node appears in it although the caller never wrote it.
  EXPECT_NE(saved.find(";; All keys relative to \\\\Machine\\\\Software\\\\Wow6432Node\\\\ZEL\\\\Common\n"),
            std::string::npos);

  // A save that fails leaves the previous backup whole.
  ASSERT_TRUE(registry->OpenKey(u"Software\\ZEL\\Common\\Ferncast", false));
  registry->WriteString(u"Value", u"changed");
  registry->CloseKey();
  // Armed only after the change is stored and the key closed, so that the fault hits the writing
  // of the backup and not that of the hive.
  FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
  EXPECT_FALSE(registry->SaveKey(u"Software\\ZEL\\Common", u"C:\\backup.reg"));
  FileSystemFaults::Instance().Clear();
  EXPECT_EQ(ReadLinuxFile(OnC("backup.reg")), saved);

  ASSERT_TRUE(registry->DeleteKey(u"Software\\ZEL\\Common\\Ferncast"));
  // The hive now holds neither the key nor its changed value, so what is read below can only come
  // from the backup. The file is found although its name is spelled in upper case.
  ASSERT_TRUE(registry->RestoreKey(u"Software\\ZEL\\Common", u"C:\\BACKUP.REG"));
  ASSERT_TRUE(registry->OpenKeyReadOnly(u"Software\\ZEL\\Common\\Ferncast"));
  EXPECT_EQ(registry->ReadString(u"Value"), u"saved");
  EXPECT_FALSE(registry->LoadKey(u"LoadTmpZEL", u"C:\\backup.reg"));
  EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
}

// The text of a machine hive of the given architecture whose 32-bit view shares
// Software\Shared through a link, as Wine links the keys Windows shares between the views.
std::string LinkedHiveText(const std::string& arch) {
  // Type 6 is a symbolic link. Its target is stored as UTF-16 with the low byte first and without
  // a terminator, so the leading backslash becomes 5c,00 and the R after it 52,00.
  std::string link = "hex(6):";
  for (const char c : std::string("\\Registry\\Machine\\Software\\Shared")) {
    // Each character takes six characters of text and the closing zero, so 7 of the 8 bytes are
    // used.
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02x,00,", static_cast<unsigned char>(c));
    link += byte;
  }
  // Takes off the comma behind the last byte.
  link.pop_back();
  // Only the native key holds v. The key in the 32-bit view has nothing but its link, so reading v
  // there succeeds only if the link is followed.
  return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=" + arch +
         "\n\n[Software\\\\Shared] 0\n\"v\"=\"native\"\n\n[Software\\\\Wow6432Node\\\\Shared] 0\n#link\n"
         "\"SymbolicLinkValue\"=" + link + "\n";
}

// Missing text becomes a fixed word, so a table of expected strings can also express that nothing
// was found.
String ReadThrough(HKEY root, const String& key, REGSAM view) {
  return RegistryReadText(root, key, u"v", view).value_or(u"(none)");
}

TEST_F(RegistryTest, TheProgramsViewOfA64BitMachineIsItsWow6432NodeAndTheNativeViewIsAskedFor) {
  WriteLinuxFile(FPrefix.Root() / "system.reg", LinkedHiveText("win64"));
  // The order matters for the user's hive, which has one view: both rounds write the same value
  // there, and the second leaves 64 for either view.
  const std::pair<REGSAM, String> writes[] = {{0, u"32"}, {KEY_WOW64_64KEY, u"64"}};
  for (const auto& [view, value] : writes) {
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      TRegistry registry(KEY_ALL_ACCESS | view);
      registry.SetRootKey(root);
      ASSERT_TRUE(registry.OpenKey(u"Software\\ZEL\\Common", true));
      registry.WriteString(u"v", value);
    }
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, u"ZEL.Document", 0, KEY_ALL_ACCESS | view, key), ERROR_SUCCESS);
    const auto data = RegistryStringData(value);
    EXPECT_EQ(RegSetValueEx(key, u"v", REG_SZ, data.data(), static_cast<Cardinal>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  EXPECT_NE(SystemRegText().find("[Software\\\\Wow6432Node\\\\ZEL\\\\Common]"), std::string::npos);
  // For classes the node lies below Classes and not directly below Software, so the two
  // redirections end in different places.
  EXPECT_NE(SystemRegText().find("[Software\\\\Classes\\\\Wow6432Node\\\\ZEL.Document]"), std::string::npos);

  struct TCase {
    HKEY Root;
    const char16_t* Key;
    REGSAM View;
    const char16_t* Read;
  };
  // A path that already names Wow6432Node is not redirected a second time, so it gives 32 in both
  // views. HKEY_CLASSES_ROOT and Software\Classes of the machine reach the same key when the view
  // is the same.
  const TCase cases[] = {
      {HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common", 0, u"32"},
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\zel\\COMMON", KEY_WOW64_32KEY, u"32"},
      {HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common", KEY_WOW64_64KEY, u"64"},
      {HKEY_LOCAL_MACHINE, u"Software\\Wow6432Node\\ZEL\\Common", KEY_WOW64_64KEY, u"32"},
      {HKEY_LOCAL_MACHINE, u"Software\\Wow6432Node\\ZEL\\Common", 0, u"32"},
      {HKEY_CLASSES_ROOT, u"ZEL.Document", 0, u"32"},
      {HKEY_LOCAL_MACHINE, u"Software\\Classes\\ZEL.Document", KEY_WOW64_32KEY, u"32"},
      {HKEY_CLASSES_ROOT, u"ZEL.Document", KEY_WOW64_64KEY, u"64"},
      // A shared key is the same in both views; the user's hive has one view.
      {HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, u"native"},
      {HKEY_LOCAL_MACHINE, u"Software\\Shared", KEY_WOW64_64KEY, u"native"},
      {HKEY_CURRENT_USER, u"Software\\ZEL\\Common", 0, u"64"},
      {HKEY_CURRENT_USER, u"Software\\ZEL\\Common", KEY_WOW64_32KEY, u"64"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ReadThrough(c.Root, c.Key, c.View), c.Read) << StringToUtf8(c.Key) << " view " << c.View;
  }

  // A write through a link lands in the shared key; a deletion takes its own view's key only.
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(u"Software\\Shared", false));
  registry.WriteString(u"v", u"from 32");
  EXPECT_EQ(ReadThrough(HKEY_LOCAL_MACHINE, u"Software\\Shared", KEY_WOW64_64KEY), u"from 32");
  // With Software\Shared still open, the name in the deletion below would be taken relative to it.
  registry.CloseKey();
  EXPECT_TRUE(registry.DeleteKey(u"Software\\ZEL"));
  EXPECT_EQ(ReadThrough(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common", 0), u"(none)");
  EXPECT_EQ(ReadThrough(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common", KEY_WOW64_64KEY), u"64");
}

TEST_F(RegistryTest, A32BitMachineHasOneView) {
  WriteLinuxFile(FPrefix.Root() / "system.reg", LinkedHiveText("win32"));
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(u"Software\\ZEL\\Common", true));
  registry.WriteString(u"v", u"one");
  // The hive text does contain a Wow6432Node key, so its presence alone must not switch
  // redirection on; the architecture line decides.
  EXPECT_NE(SystemRegText().find("[Software\\\\ZEL\\\\Common]"), std::string::npos);
  // The zero is given the type REGSAM because all elements of the list must have one type for the
  // loop to compile.
  for (const REGSAM view : {REGSAM{0}, KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    EXPECT_EQ(ReadThrough(HKEY_LOCAL_MACHINE, u"Software\\ZEL\\Common", view), u"one");
  }
}

// A value written by this process is read by a child, and one the child writes is read here.
TEST_F(RegistryTest, AChildProcessSeesWhatTheParentWroteAndTheParentWhatTheChildWrote) {
  // Both processes leave the root as the constructor sets it, so they meet in the same key.
  auto registry = std::make_unique<TRegistry>();
  ASSERT_TRUE(registry->OpenKey(u"Software\\ZEL\\Common\\Ferncast", true));
  registry->WriteInteger(u"FromParent", 7);
  // The parent has looked into the key before the child writes. Its later read through the same
  // open object must therefore notice that the file has changed.
  EXPECT_FALSE(registry->ValueExists(u"FromChild"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TRegistry own;
    const bool ok = own.OpenKey(u"Software\\ZEL\\Common\\Ferncast", false) && own.ReadInteger(u"FromParent") == 7;
    // The child adds its value only after it has seen the parent's, and its exit code tells the
    // parent which of the two directions failed.
    if (ok) own.WriteString(u"FromChild", u"hello");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  // Waiting first makes sure that the child's write is finished before the parent reads.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(registry->ReadString(u"FromChild"), u"hello");
}

}  // namespace

/*
 * Exercises the emulated LoadLibrary family with two small modules registered in the test program
 * itself. One needs a file of its name in a searched folder, the other is found in the system
 * folder without one. SetUp registers both and sets the program's path, which makes C:\App the
 * folder a bare name is found in; the tests then place files, load, and look up entries. Handles
 * gained through Load are released in TearDown.
 */
#include "platform/win/Library.h"

#include <gtest/gtest.h>

#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

Integer Twice(Integer value) { return value * 2; }

using TTwice = Integer(Integer);

class LibraryTest : public TPrefixTest {
 protected:
  void SetUp() override {
    RegisterBuiltinModule(TBuiltinModule{u"W2TEST.DLL", false, {BuiltinEntry<TTwice>("Twice", Twice)}});
    RegisterBuiltinModule(TBuiltinModule{u"W2SYS.DLL", true, {BuiltinEntry<TTwice>("Twice", Twice)}});
    SetProgramFileName(String(u"C:\\App\\Tool.exe"));
    WriteLinuxFile(OnC("App/Tool.exe"), "");
  }
  void TearDown() override {
    // A module loaded twice stands in the list twice, which gives one release for each load.
    for (HMODULE module : FLoaded) FreeLibrary(module);
    SetProgramFileName(std::nullopt);
    ResetAbsentModules();
  }

  // Without a search path the normal LoadLibrary order applies. Failed loads are not recorded, so
  // a test can expect 0 without upsetting TearDown.
  HMODULE Load(const String& name, const std::vector<String>* searchPath = nullptr) {
    const HMODULE module = searchPath ? LoadLibraryFromSearchPath(name, *searchPath) : LoadLibrary(name);
    if (module != 0) FLoaded.push_back(module);
    return module;
  }

  std::vector<HMODULE> FLoaded;
};

TEST_F(LibraryTest, ABuiltinModuleIsFoundWhereItsFileLiesAndItsEntriesAreCalled) {
  EXPECT_EQ(Load(u"W2TEST.DLL"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  WriteLinuxFile(OnC("App/w2test.dll"), "");
  const HMODULE module = Load(u"w2Test");
  ASSERT_NE(module, 0u);
  // The name gains .dll and keeps the caller's spelling: the file is w2test.dll, the answer
  // w2Test.dll.
  EXPECT_EQ(GetModuleFileName(module), u"C:\\App\\w2Test.dll");
  auto* twice = GetProcAddressAs<TTwice>(module, "Twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  // Entry names are matched with case, unlike module names.
  EXPECT_EQ(GetProcAddress(module, "twice"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(Load(u"W2TEST.DLL"), module);
  EXPECT_EQ(GetModuleHandle(u"w2test.dll"), module);
}

TEST_F(LibraryTest, TheSearchOrderDecidesWhichFolderAModuleIsFoundIn) {
  WriteLinuxFile(OnC("ZEL/Bin/W2TEST.DLL"), "");
  WriteLinuxFile(OnC("App/W2TEST.DLL"), "");
  const std::vector<String> binFirst = {u"C:\\ZEL\\Bin", u"C:\\App"};
  const HMODULE fromBin = Load(u"W2TEST.DLL", &binFirst);
  ASSERT_NE(fromBin, 0u);
  EXPECT_EQ(GetModuleFileName(fromBin), u"C:\\ZEL\\Bin\\W2TEST.DLL");
  // The module must be gone before the next load, since a bare name can be answered by a module
  // already loaded. Clearing the list keeps TearDown from releasing this handle again.
  FreeLibrary(fromBin);
  FLoaded.clear();
  const HMODULE fromProgram = Load(u"W2TEST.DLL");
  ASSERT_NE(fromProgram, 0u);
  EXPECT_EQ(GetModuleFileName(fromProgram), u"C:\\App\\W2TEST.DLL");
  // A name with a folder is looked for there only.
  EXPECT_EQ(Load(u"C:\\Elsewhere\\W2TEST.DLL"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(LibraryTest, ASystemWideModuleIsFoundInTheSystemFolderWithoutAFile) {
  const HMODULE module = Load(u"w2sys.dll");
  ASSERT_NE(module, 0u);
  EXPECT_EQ(GetModuleFileName(module), u"C:\\windows\\system32\\w2sys.dll");
  EXPECT_NE(Load(u"C:\\windows\\system32\\W2SYS.DLL"), 0u);
  EXPECT_EQ(Load(u"C:\\App\\W2SYS.DLL"), 0u);
}

TEST_F(LibraryTest, TheAbsentSwitchHidesAModuleAndAnEntry) {
  WriteLinuxFile(OnC("App/W2TEST.DLL"), "");
  SetModuleAbsent(u"w2test.dll", true);
  SetModuleAbsent(u"W2SYS.DLL", true);
  EXPECT_EQ(Load(u"W2TEST.DLL"), 0u);
  EXPECT_EQ(Load(u"W2SYS.DLL"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // With the module visible again, only its entry is hidden: the load succeeds and the look-up
  // gives null.
  SetModuleAbsent(u"W2TEST.DLL", false);
  SetEntryAbsent(u"W2TEST.DLL", "Twice", true);
  const HMODULE module = Load(u"W2TEST.DLL");
  ASSERT_NE(module, 0u);
  EXPECT_EQ(GetProcAddress(module, "Twice"), nullptr);
}

TEST_F(LibraryTest, AFileThatIsNoBuiltinModuleIsNeverLoaded) {
  WriteLinuxFile(OnC("App/native.dll"), "\x7f" "ELF");
  EXPECT_EQ(Load(u"native.dll"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
}

TEST_F(LibraryTest, FbembedStandsForTheFirebirdClientWhereverItIsAsked) {
  const HMODULE module = Load(u"C:\\App\\FBEMBED.DLL");
  // No file was written for this name, so the load does not depend on one.
  ASSERT_NE(module, 0u);
  EXPECT_EQ(GetModuleKind(module), TModuleKind::mkFirebirdClient);
  EXPECT_TRUE(FirebirdClientLibraryPath().ends_with("libfbclient.so.2"));
  EXPECT_EQ(GetProcAddress(module, "isc_attach_database"), nullptr);
}

TEST_F(LibraryTest, AModuleGoesWithItsLastRelease) {
  WriteLinuxFile(OnC("App/W2TEST.DLL"), "");
  const HMODULE first = LoadLibrary(u"W2TEST.DLL");
  // These loads bypass Load, so the test alone owns both references: two loads, two releases, and
  // a third release is refused.
  ASSERT_EQ(LoadLibrary(u"W2TEST.DLL"), first);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetModuleHandle(u"W2TEST.DLL"), 0u);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandle(u"W2TEST.DLL"), 0u);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace

/*
 * Checks TssDll, which holds a library name, loads the library on request and looks up its
 * entries. Failures are not thrown: Load gives false or GetFuncAddress gives null, isLoadErr()
 * turns true and OnError fires. The fixture counts these events in FErrors, and the tests compare
 * the running total.
 */
#include "foundation/ssDll.h"

#include <gtest/gtest.h>

#include "foundation/ssComFolder.h"
#include "platform/libs/Zel3Acl.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileOperations.h"
#include "platform/win/Library.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

// Zel3Acl.DLL lies in the bin folder of the installation, and in the program's folder and on
// drive D when a test puts it there.
class ssDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Decides which folder counts as the program's own in the search, here C:\Tool.
    SetProgramFileName(String(u"C:\\Tool\\Tool.exe"));
    FDll = MakeComponent<TssDll>(nullptr);
    FDll->OnError = [this](TObject* sender) {
      EXPECT_EQ(sender, FDll.get());
      ++FErrors;
    };
  }

  String LoadedFrom() const { return GetModuleFileName(FDll->DllHandle()); }

  TSuiteInstallation FSuite;
  TComponentPtr<TssDll> FDll;
  int FErrors = 0;
};

TEST_F(ssDllTest, ABareNameIsTriedInTheProgramFolderThenTheBinFolderThenTheSystemSearch) {
  TSuiteInstallation::WriteFile(u"C:\\Tool\\Zel3Acl.DLL", "");
  FDll->SetDllName(u"Zel3Acl.DLL");
  ASSERT_TRUE(FDll->Load());
  EXPECT_TRUE(SameText(LoadedFrom(), u"C:\\Tool\\Zel3Acl.DLL"));

  FDll->Unload();
  // With the first copy unloaded and deleted, the same name must be searched again and found in
  // the bin folder.
  ASSERT_TRUE(DeleteFile(u"C:\\Tool\\Zel3Acl.DLL"));
  ASSERT_TRUE(FDll->Load());
  EXPECT_TRUE(SameText(LoadedFrom(), String(BinFolder) + u"\\Zel3Acl.DLL"));

  // The system's own libraries are found by the system's search.
  FDll->SetDllName(u"SHFolder.DLL");
  EXPECT_TRUE(FDll->Load());
  EXPECT_FALSE(FDll->isLoadErr());
  EXPECT_EQ(FErrors, 0);
}

TEST_F(ssDllTest, ANameWithAFolderIsTriedThereOnly) {
  FDll->SetDllName(u"C:\\Elsewhere\\Zel3Acl.DLL");
  // The bin folder holds a library of this name, yet the load fails: a given folder rules out any
  // fallback.
  EXPECT_FALSE(FDll->Load());
  EXPECT_TRUE(FDll->isLoadErr());
  EXPECT_EQ(FErrors, 1);
  EXPECT_EQ(FDll->DllHandle(), 0u);

  TSuiteInstallation::WriteFile(u"C:\\Elsewhere\\Zel3Acl.DLL", "");
  // A failed load is not remembered; the same object succeeds once the file exists, without
  // setting the name again.
  EXPECT_TRUE(FDll->Load());
  EXPECT_FALSE(FDll->isLoadErr());
}

TEST_F(ssDllTest, AMissingLibraryOrEntryIsReportedWithoutAnException) {
  FDll->SetDllName(u"Missing.DLL");
  EXPECT_FALSE(FDll->Load());
  EXPECT_TRUE(FDll->isLoadErr());
  EXPECT_EQ(FDll->GetFuncAddress("Anything"), nullptr);
  // One error from Load and one from the lookup without a loaded library.
  EXPECT_EQ(FErrors, 2);

  FDll->SetDllName(u"Zel3Acl.DLL");
  ASSERT_TRUE(FDll->Load());
  EXPECT_NE(FDll->GetFuncAddress("ZEL_AddAce"), nullptr);
  // A success clears the error state but not the count, so the failed lookup below is the third
  // error.
  EXPECT_FALSE(FDll->isLoadErr());
  EXPECT_NE(FDll->GetFuncAddress(u"ZEL_AddAce"), nullptr);
  EXPECT_EQ(FDll->GetFuncAddress(u"ZEL_RemoveAce"), nullptr);
  EXPECT_TRUE(FDll->isLoadErr());
  EXPECT_EQ(FErrors, 3);
}

TEST_F(ssDllTest, OnlyANewNameUnloadsTheLibrary) {
  FDll->SetDllName(u"Zel3Acl.DLL");
  ASSERT_TRUE(FDll->Load());
  const HMODULE module = FDll->DllHandle();
  FDll->SetDllName(u"Zel3Acl.DLL");
  EXPECT_EQ(FDll->DllHandle(), module);
  EXPECT_NE(GetModuleHandle(u"Zel3Acl.DLL"), 0u);
  FDll->SetDllName(u"SHFolder.DLL");
  EXPECT_EQ(FDll->DllHandle(), 0u);
  // The module itself must be gone, not just the stored handle. The new library is not loaded
  // until Load is called.
  EXPECT_EQ(GetModuleHandle(u"Zel3Acl.DLL"), 0u);
}

}  // namespace

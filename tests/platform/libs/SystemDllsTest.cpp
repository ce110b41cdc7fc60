/*
 * Loads system libraries by name and calls their entries through typed pointers: the kernel for
 * version and bitness, two shell libraries for folders. Each test follows one order: load, look
 * up, call, then free the module, since the pointers come from it.
 */
#include "platform/libs/SystemDlls.h"

#include <gtest/gtest.h>

#include "platform/win/Library.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

using SystemDllsTest = TPrefixTest;

TEST_F(SystemDllsTest, TheKernelIsFoundByItsBareNameAndAnswersTheVersion) {
  const HMODULE kernel = LoadLibrary(u"KERNEL32.DLL");
  ASSERT_NE(kernel, 0u);
  auto* getVersion = GetProcAddressAs<TGetVersionExW>(kernel, "GetVersionExW");
  ASSERT_NE(getVersion, nullptr);
  OSVERSIONINFOEXW info{};
  // The size has to be set before the call: it tells the entry that the longer structure stands
  // behind the cast pointer.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(getVersion(reinterpret_cast<OSVERSIONINFOW*>(&info)));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  auto* isWow64 = GetProcAddressAs<TIsWow64Process>(kernel, "IsWow64Process");
  // Starts as false, so that true can only come from the call.
  bool wow64 = false;
  ASSERT_TRUE(isWow64(CurrentProcessHandle, &wow64));
  EXPECT_TRUE(wow64);
  for (const char* entry : {"VerifyVersionInfoW", "VerSetConditionMask", "GlobalMemoryStatusEx", "GetDiskFreeSpaceExW"}) {
    EXPECT_NE(GetProcAddress(kernel, entry), nullptr) << entry;
  }
  FreeLibrary(kernel);
}

TEST_F(SystemDllsTest, TheShellLibrariesAnswerFolders) {
  const HMODULE shfolder = LoadLibrary(u"SHFolder.DLL");
  ASSERT_NE(shfolder, 0u);
  auto* getFolder = GetProcAddressAs<TSHGetFolderPathW>(shfolder, "SHGetFolderPathW");
  String path;
  EXPECT_EQ(getFolder(0, CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE, 0, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(path, u"C:\\Program Files (x86)");
  FreeLibrary(shfolder);
  const HMODULE shell = LoadLibrary(u"shell32.dll");
  ASSERT_NE(shell, 0u);
  auto* known = GetProcAddressAs<TSHGetKnownFolderPath>(shell, "SHGetKnownFolderPath");
  // Only the result counts here; path still holds the folder from the call above.
  EXPECT_EQ(known(FOLDERID_ProgramFilesX64, 0, 0, path), E_FAIL);
  FreeLibrary(shell);
}

}  // namespace

/*
 * These tests drive the registry store, which keeps a hive as text in Wine's format in the
 * prefix's system.reg. Most changes go through SetValue, which edits the hive inside one
 * RegistryStore::Update call and hands back its error code. Results are then checked in the raw
 * file text, in a hive parsed or read again, or through the Win32 calls on top. The later tests
 * put faults, foreign files, links, pipes and rival processes in the way of a write and check that
 * it loses nothing and ends with an error code. The fault injector is one shared instance, so it
 * is cleared before the next file access.
 */
#include "platform/win/RegistryStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class RegistryStoreTest : public TPrefixTest {
 protected:
  fs::path SystemReg() const { return FPrefix.Root() / "system.reg"; }

  // Creates the keys along the path that are missing, so a test needs no setup of its own. An
  // empty path leaves the loop at once and sets the value on the root key.
  static Cardinal SetValue(const String& key, const String& name, Cardinal type, std::vector<Byte> data) {
    return RegistryStore::Update(TRegistryHiveKind::rhMachine, [&](TRegistryHive& hive, bool& modified) {
      TRegistryKey* node = &hive.Root();
      std::size_t start = 0;
      while (start < key.size()) {
        // Without a further backslash find gives npos, which min cuts to the length. For
        // Software\ZEL (12 characters) the first part is [0, 8) and start becomes 9; the second is
        // [9, 12) and start becomes 13, which ends the loop.
        const std::size_t end = std::min(key.find(u'\\', start), key.size());
        node = &node->AddSubKey(key.substr(start, end - start));
        start = end + 1;
      }
      // The bytes are moved out of the captured parameter, so this callback can supply them for
      // one run only.
      node->SetValue(name, type, std::move(data));
      // Set without comparing old and new data, so storing an equal value counts as a change too.
      modified = true;
      return ERROR_SUCCESS;
    });
  }

  // A missing key and a missing value both give null, so callers that dereference the result rely
  // on the value being there.
  static const TRegistryValue* Find(const TRegistryHive& hive, const std::vector<String>& path, const String& name) {
    const TRegistryKey* key = hive.Root().Find(path);
    return key == nullptr ? nullptr : key->Value(name);
  }
};

// One value to store and the line expected for it in the file. An empty name is the key's default
// value, which the file writes as @ without quotes.
struct TValueCase {
  const char16_t* Name;
  Cardinal Type;
  std::vector<Byte> Data;
  const char* Written;  // the line as Wine writes it
};

TEST_F(RegistryStoreTest, EveryValueTypeRoundTripsThroughTheFileInWinesFormat) {
  // Escapes depend on what follows. The first é stands before another escape and becomes \xe9; the
  // second stands before the digit 1, which a reader would take as part of the number, so it gets
  // all four digits: \x00e9. In the same way the control character 1 before a 7 becomes \001,
  // three octal digits. The last value is the letter A without a terminating zero, which quoted
  // text could not express, so it falls back to hex with its type number.
  const std::vector<TValueCase> cases = {
      {u"Text", REG_SZ, RegistryStringData(u"C:\\ZEL \"x\""), R"("Text"="C:\\ZEL \"x\"")"},
      {u"", REG_SZ, RegistryStringData(u"default"), R"(@="default")"},
      {u"Kanji", REG_SZ, RegistryStringData(u"年\u00e9\u00e91"), R"("Kanji"="\x5e74\xe9\x00e91")"},
      {u"Control", REG_SZ, RegistryStringData(u"a\tb\nc\x01" u"7"), R"("Control"="a\tb\nc\0017")"},
      {u"Expand", REG_EXPAND_SZ, RegistryStringData(u"%SystemRoot%\\x"), R"("Expand"=str(2):"%SystemRoot%\\x")"},
      {u"Multi", REG_MULTI_SZ, RegistryMultiStringData({u"a", u"b"}), R"("Multi"=str(7):"a\0b\0")"},
      {u"Count", REG_DWORD, {0x0a, 0, 0, 0}, R"("Count"=dword:0000000a)"},
      {u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}, R"("Big"=hex(b):01,02,03,04,05,06,07,08)"},
      {u"Bytes", REG_BINARY, {0xde, 0xad}, R"("Bytes"=hex:de,ad)"},
      {u"Quote\"Name", REG_BINARY, {}, R"("Quote\"Name"=hex:)"},
      {u"Unterminated", REG_SZ, {0x41, 0x00}, R"("Unterminated"=hex(1):41,00)"},
  };
  for (const auto& c : cases) ASSERT_EQ(SetValue(u"Software\\ZEL\\Common", c.Name, c.Type, c.Data), ERROR_SUCCESS);

  const std::string text = ReadLinuxFile(SystemReg());
  EXPECT_TRUE(text.starts_with("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n")) << text;
  // The header is matched up to the blank before the time, which differs from run to run.
  EXPECT_NE(text.find("\n[Software\\\\ZEL\\\\Common] "), std::string::npos) << text;
  const auto hive = TRegistryHive::Parse(text);
  ASSERT_TRUE(hive);
  for (const auto& c : cases) {
    // The added line end makes sure that nothing follows the expected text, such as further bytes
    // of a hex value.
    EXPECT_NE(text.find(std::string(c.Written) + "\n"), std::string::npos) << c.Written << "\n" << text;
    // The path is spelled in other cases than it was written in, so the parsed hive must also find
    // keys regardless of case.
    const TRegistryValue* value = Find(*hive, {u"software", u"zel", u"COMMON"}, c.Name);
    ASSERT_NE(value, nullptr) << c.Written;
    EXPECT_EQ(value->Type, c.Type) << c.Written;
    EXPECT_EQ(value->Data, c.Data) << c.Written;
  }
}

TEST_F(RegistryStoreTest, ReadsAFileAsWineWritesItKeepingWhatItDoesNotInterpret) {
  // The sample mixes what a reader must understand with what it must only survive: a class line, a
  // hex value continued after a backslash, str: without a type number, and a last line that is no
  // value and must not make the parse fail.
  const std::string wine =
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to \\\\Machine\n"
      "\n"
      "#arch=win64\n"
      "\n"
      "[Software\\\\Classes\\\\.txt] 1700000000\n"
      "#time=1da1747c66d0000\n"
      "#class=\"text\"\n"
      "@=\"txtfile\"\n"
      "\n"
      "[Software\\\\Wine\\\\Drives] 1700000001\n"
      "\"c:\"=\"hd\"\n"
      "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
      "  18,19\n"
      "\"Old\"=str:\"plain\"\n"
      "this line is no value\n";
  WriteLinuxFile(SystemReg(), wine);
  const auto hive = RegistryStore::Read(TRegistryHiveKind::rhMachine);
  EXPECT_EQ(hive->Architecture(), "win64");
  const TRegistryKey* txt = hive->Root().Find({u"SOFTWARE", u"classes", u".TXT"});
  ASSERT_NE(txt, nullptr);
  // The time comes from the finer #time line, in hex, and not from the decimal number behind the
  // key's name.
  EXPECT_EQ(txt->Modified(), 0x1da1747c66d0000ULL);
  EXPECT_EQ(RegistryDataString(txt->Value(u"")->Data), u"txtfile");
  const TRegistryValue* longValue = Find(*hive, {u"Software", u"Wine", u"Drives"}, u"long");
  ASSERT_NE(longValue, nullptr);
  // 24 bytes stand before the continuation (00 to 17 in hex) and 2 after it, so 26 proves that
  // both lines were joined.
  EXPECT_EQ(longValue->Data.size(), 26u);
  EXPECT_EQ(RegistryDataString(Find(*hive, {u"Software", u"Wine", u"Drives"}, u"Old")->Data), u"plain");

  // A rewrite keeps the class line, the architecture and the times of untouched keys.
  ASSERT_EQ(SetValue(u"Software\\Wine\\Drives", u"d:", REG_SZ, RegistryStringData(u"cdrom")), ERROR_SUCCESS);
  const std::string text = ReadLinuxFile(SystemReg());
  EXPECT_NE(text.find("#arch=win64\n"), std::string::npos);
  EXPECT_NE(text.find("[Software\\\\Classes\\\\.txt] 1700000000\n#time=1da1747c66d0000\n#class=\"text\"\n@=\"txtfile\"\n"),
            std::string::npos)
      << text;
  // Only the start of the value is compared, so this check says nothing about where a rewrite
  // breaks the long line.
  EXPECT_NE(text.find("\"Long\"=hex:00,01"), std::string::npos);
}

TEST_F(RegistryStoreTest, NamesAreFoundWithoutRegardToCaseAndKeepTheirFirstSpelling) {
  ASSERT_EQ(SetValue(u"Software\\ZEL\\Common\\FernCast", u"DataFolder", REG_SZ, RegistryStringData(u"a")), ERROR_SUCCESS);
  // The second write spells both the key and the value differently. It must meet the existing ones
  // and replace just the data, not add a sibling.
  ASSERT_EQ(SetValue(u"SOFTWARE\\zel\\common\\Ferncast", u"DATAFOLDER", REG_SZ, RegistryStringData(u"b")), ERROR_SUCCESS);
  const auto hive = RegistryStore::Read(TRegistryHiveKind::rhMachine);
  const TRegistryKey* key = hive->Root().Find({u"software", u"ZEL", u"COMMON", u"fernCAST"});
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Name(), u"FernCast");
  ASSERT_EQ(key->Values().size(), 1u);
  EXPECT_EQ(key->Values()[0].Name, u"DataFolder");
  EXPECT_EQ(RegistryDataString(key->Values()[0].Data), u"b");
}

// Wine sorts by lower case: "_" (0x5F) lies between the upper and the lower letters.
TEST_F(RegistryStoreTest, KeysAndValuesComeInWinesOrder) {
  // The names are added out of order. In lower case they begin with [ (0x5B), _ (0x5F), a (0x61),
  // w and z, which is the order expected below. Sorting by upper case would put [ and _ behind all
  // the letters, since Z is 0x5A.
  for (const char16_t* name : {u"Windows-1252", u"_autodetect", u"ANSI_X3.4-1968", u"[bracket]", u"zz"}) {
    ASSERT_EQ(SetValue(String(u"Charset\\") + name, name, REG_SZ, RegistryStringData(u"x")), ERROR_SUCCESS);
  }
  const auto hive = RegistryStore::Read(TRegistryHiveKind::rhMachine);
  const TRegistryKey* charset = hive->Root().Find({u"Charset"});
  ASSERT_NE(charset, nullptr);
  std::vector<String> names;
  for (const auto& key : charset->SubKeys()) names.push_back(key->Name());
  EXPECT_EQ(names, (std::vector<String>{u"[bracket]", u"_autodetect", u"ANSI_X3.4-1968", u"Windows-1252", u"zz"}));
}

TEST_F(RegistryStoreTest, AFailedRewriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  ASSERT_EQ(SetValue(u"Software\\ZEL", u"Kept", REG_SZ, RegistryStringData(u"old")), ERROR_SUCCESS);
  const std::string before = ReadLinuxFile(SystemReg());
  // One fault for each step of replacing a file. Each has to come back from the update as the very
  // code that was injected.
  const std::pair<TFileOperation, Cardinal> faults[] = {
      {TFileOperation::foWrite, ERROR_DISK_FULL},
      {TFileOperation::foFlush, ERROR_IO_DEVICE},
      {TFileOperation::foRename, ERROR_ACCESS_DENIED},
      {TFileOperation::foCreate, ERROR_ACCESS_DENIED},
  };
  for (const auto& [operation, error] : faults) {
    // The fault hits the first operation of its kind, and is cleared right after the write so that
    // the reads below work on the real file.
    FileSystemFaults::Instance().FailNth(1, error, operation);
    EXPECT_EQ(SetValue(u"Software\\ZEL", u"Kept", REG_SZ, RegistryStringData(u"new")), error);
    FileSystemFaults::Instance().Clear();
    EXPECT_EQ(ReadLinuxFile(SystemReg()), before);
    // Reading through the store as well shows that the failed change did not stay behind in
    // memory. The temporary hive lives until the end of the full expression, long enough for the
    // value found in it.
    EXPECT_EQ(RegistryDataString(Find(*RegistryStore::Read(TRegistryHiveKind::rhMachine), {u"Software", u"ZEL"}, u"Kept")->Data),
              u"old");
  }
  for (const auto& entry : fs::directory_iterator(FPrefix.Root())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".system.reg.")) << entry.path();
    EXPECT_FALSE(entry.path().filename().string().starts_with("~system.reg.")) << entry.path();
  }
}

TEST_F(RegistryStoreTest, LinesEndingInStrayCarriageReturnsAreWrittenTheSameWayTwice) {
  const std::string inputs[] = {
      "WINE REGISTRY Version 2\n#\r\r",
      "WINE REGISTRY Version 2\r\n;; All keys relative to \\\\Machine\r\r\n#arch=win64\r\r\n",
      "WINE REGISTRY Version 2\n\n[Software] 1\r\r\n#class=\"x\"\r\r\r\n\"a\"=\"b\"\r\r\n",
  };
  for (const std::string& input : inputs) {
    // The input itself is not compared, since formatting may tidy it. What counts is that one pass
    // settles the text: parsing and formatting the result again must change nothing.
    const auto first = TRegistryHive::Parse(input);
    ASSERT_TRUE(first) << input;
    const std::string once = first->Format();
    const auto second = TRegistryHive::Parse(once);
    ASSERT_TRUE(second) << once;
    EXPECT_EQ(second->Format(), once) << input;
    EXPECT_EQ(once.find('\r'), std::string::npos) << once;
  }
}

TEST_F(RegistryStoreTest, AFileThatIsNoRegistryIsNeverOverwritten) {
  WriteLinuxFile(SystemReg(), "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n");
  // Read answers an unusable file with a hive without keys, so its caller cannot tell the two
  // apart. The error shows in Update here, and in Load in the next test.
  EXPECT_TRUE(RegistryStore::Read(TRegistryHiveKind::rhMachine)->Root().SubKeys().empty());
  EXPECT_EQ(SetValue(u"Software", u"x", REG_SZ, RegistryStringData(u"y")), ERROR_BADDB);
  EXPECT_EQ(ReadLinuxFile(SystemReg()), "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n");
}

// A machine hive that is there but does not parse is no registry without keys: a key opened in
// it answers ERROR_BADDB, and so does the store. A missing hive is one that nothing wrote to
// yet, without keys; CR LF line ends are read as Wine reads them.
TEST_F(RegistryStoreTest, AHiveThatDoesNotParseIsNoEmptyRegistry) {
  const std::string body = ";; All keys relative to \\\\Machine\n\n[System\\\\ZEL] 1\n\"DataFolder\"=\"D:\\\\Data\"\n";
  const std::string hive = "WINE REGISTRY Version 2\n" + body;
  std::string crlf;
  for (char c : hive) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Stored is the answer of the store's Load, Opened that of RegOpenKeyEx for a key in the hive.
  // They differ for the missing file: loading succeeds with an empty hive, in which the key is
  // then not found.
  struct TCase {
    const char* What;
    std::function<void()> Make;
    Cardinal Stored;
    Cardinal Opened;
  };
  const TCase cases[] = {
      {"as Wine writes it", [&] { WriteLinuxFile(SystemReg(), hive); }, ERROR_SUCCESS, ERROR_SUCCESS},
      {"with CR LF line ends", [&] { WriteLinuxFile(SystemReg(), crlf); }, ERROR_SUCCESS, ERROR_SUCCESS},
      {"missing", [] {}, ERROR_SUCCESS, ERROR_FILE_NOT_FOUND},
      {"of another version", [&] { WriteLinuxFile(SystemReg(), "WINE REGISTRY Version 3\n" + body); }, ERROR_BADDB,
       ERROR_BADDB},
      {"after a byte-order mark", [&] { WriteLinuxFile(SystemReg(), "\xEF\xBB\xBF" + hive); }, ERROR_BADDB, ERROR_BADDB},
      {"emptied", [&] { WriteLinuxFile(SystemReg(), ""); }, ERROR_BADDB, ERROR_BADDB},
      {"a folder in its place", [&] { fs::create_directory(SystemReg()); }, ERROR_BADDB, ERROR_BADDB},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // One case leaves a folder here, which a plain file removal could handle only while it is
    // empty. The missing case depends on this line alone, as its own step does nothing.
    fs::remove_all(SystemReg());
    c.Make();
    std::shared_ptr<const TRegistryHive> loaded;
    EXPECT_EQ(RegistryStore::Load(TRegistryHiveKind::rhMachine, loaded), c.Stored);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"System\\ZEL", 0, KEY_READ, key), c.Opened);
    if (key != 0) RegCloseKey(key);
  }
}

TEST_F(RegistryStoreTest, WritersInTwoProcessesLoseNoChangeOfEachOther) {
  // Each write reads, changes and replaces the whole file, so two unsynchronised writers would
  // drop each other's values. The names differ by prefix, child0 to child39 and parent0 to
  // parent39, so 80 values must remain.
  constexpr int kWrites = 40;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  auto writeAll = [](const String& prefix) {
    for (int i = 0; i < kWrites; ++i) {
      const String name = prefix + Utf8ToString(std::to_string(i));
      if (SetValue(u"Software\\Race", name, REG_SZ, RegistryStringData(name)) != ERROR_SUCCESS) return false;
    }
    return true;
  };
  // The child leaves through _exit so that it runs neither the remaining tests nor the parent's
  // exit handlers. Its exit code is the only way its result reaches the parent.
  if (child == 0) ::_exit(writeAll(u"child") ? 0 : 1);
  // EXPECT rather than ASSERT, so that the child is still waited for when a write of the parent
  // fails.
  EXPECT_TRUE(writeAll(u"parent"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const TRegistryKey* race = RegistryStore::Read(TRegistryHiveKind::rhMachine)->Root().Find({u"Software", u"Race"});
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->Values().size(), 2u * kWrites);
}

// What another user may have put at the hive's names: the write neither follows nor waits.
TEST_F(RegistryStoreTest, ALinkOrAPipeAtTheHiveOrItsLockLeadsTheWriteNowhere) {
  const fs::path outside = FPrefix.MakeFolder("outside");
  const fs::path lock = SystemReg().string() + ".lock";
  WriteLinuxFile(outside / "kept", "victim's");
  struct TCase {
    const char* Name;
    std::function<void()> Plant;
  };
  // Following the dangling link with a creating open would make the file outside, and opening a
  // pipe can block until someone opens its other end. These are the two outcomes the checks below
  // rule out.
  const TCase cases[] = {
      {"lock a link to a file", [&] { fs::create_symlink(outside / "kept", lock); }},
      {"lock a dangling link", [&] { fs::create_symlink(outside / "made", lock); }},
      {"lock a pipe", [&] { ::mkfifo(lock.c_str(), 0666); }},
      {"hive a pipe", [&] { ::mkfifo(SystemReg().c_str(), 0666); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removing a link removes the link and not its target, so the outside file stays for the next
    // case.
    fs::remove(lock);
    fs::remove(SystemReg());
    c.Plant();
    const std::optional<int> answer = fixtures::RunBounded(std::chrono::seconds(10), [] {
      return SetValue(u"Software", u"x", REG_SZ, RegistryStringData(u"y")) == ERROR_SUCCESS ? 0 : 1;
    });
    // The value 1 means that the write returned an error. An empty answer is not equal to 1, so a
    // write that gives no answer fails here too.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(ReadLinuxFile(outside / "kept"), "victim's");
    EXPECT_FALSE(fs::exists(outside / "made"));
  }
}

// Nobody else can open the lock to hold it, and a holder of the user's own is waited for only
// so long.
TEST_F(RegistryStoreTest, NoOtherProcessHoldsTheHiveLockForEver) {
  // The first write creates the lock file, and the file stays after the write, which the calls
  // below depend on.
  ASSERT_EQ(SetValue(u"Software", u"x", REG_SZ, RegistryStringData(u"1")), ERROR_SUCCESS);
  const fs::path lock = SystemReg().string() + ".lock";
  struct stat status{};
  ASSERT_EQ(::stat(lock.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  if (const auto why = fixtures::LetOthersThrough(lock)) GTEST_SKIP() << *why;
  // A read lock needs only a descriptor opened for reading, yet it keeps out a writer's lock. The
  // zeroed length covers the whole file. The lock belongs to the open file description and
  // F_OFD_SETLK does not wait. The shared pointer holds just the number and closes nothing, so the
  // lock lasts as long as the process keeps the descriptor.
  const auto holdLock = [&] {
    const int fd = ::open(lock.c_str(), O_RDONLY);
    struct flock range{};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &range) == 0 ? std::make_shared<int>(fd) : nullptr;
  };
  EXPECT_EQ(fixtures::RunAsOtherUser([&] { return holdLock() ? 0 : 1; }), 1);
  fixtures::TChildProcess holder(holdLock);
  // The lock must be held before the write starts, or the write could slip in first and succeed.
  ASSERT_TRUE(holder.Ready());
  // The function answers 0 only for ERROR_SHARING_VIOLATION, so the writer has to give up by
  // itself within the ten seconds and with that code.
  EXPECT_EQ(fixtures::RunBounded(std::chrono::seconds(10), [] {
              return SetValue(u"Software", u"x", REG_SZ, RegistryStringData(u"2")) == ERROR_SHARING_VIOLATION ? 0 : 1;
            }),
            0);
  holder.End();
  EXPECT_EQ(SetValue(u"Software", u"x", REG_SZ, RegistryStringData(u"2")), ERROR_SUCCESS);
}

}  // namespace

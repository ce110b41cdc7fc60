/*
 * Keeps the registry hives as text files in Wine's format and, in memory, as trees of keys whose
 * sub-keys and values stay sorted by name. A read goes through LoadHive, which hands out the
 * cached hive while the file's stamp is unchanged and otherwise parses the file anew with
 * ReadHiveFile and TRegistryHive::Parse. A change goes through RegistryStore::Update, which takes
 * the lock, loads the hive, edits a copy, writes the text from Format over the file and caches the
 * copy. Cached hives are shared with their readers, so they are not edited in place. The writing
 * and parsing halves mirror each other: a new escape or data form has to be added to both.
 */
#include "platform/win/RegistryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <utility>

#include "platform/win/Descriptor.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileOperations.h"
#include "platform/win/LockFile.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSignature = "WINE REGISTRY Version 2";
constexpr std::string_view kRelativeTo = ";; All keys relative to ";
constexpr std::string_view kArchOption = "#arch=";
constexpr std::string_view kTimeOption = "#time=";
// The bases are spelled with the doubled backslashes of the file: Parse stores the rest of the
// header line unchanged and Format writes it back without escaping.
constexpr char kMachineBase[] = R"(\\Machine)";
constexpr char kUserBase[] = R"(\\User\\S-1-5-21-0-0-0-1000)";

// Ticks between 1601-01-01 and 1970-01-01.
constexpr UInt64 kEpochTicks = 116444736000000000ULL;
constexpr UInt64 kTicksPerSecond = 10000000ULL;

// A tick is 100 ns, so the nanoseconds since 1970 are divided by 100 and moved to the 1601 epoch:
// one second after 1970 gives 10000000 ticks more than kEpochTicks.
UInt64 CurrentFileTime() {
  using namespace std::chrono;
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
  return kEpochTicks + static_cast<UInt64>(since1970.count() / 100);
}

// Binary search for the first item whose name is not below name, which is also the place to insert
// it. The items must be sorted by CompareRegistryNames. The result may be the end or a greater
// name, so callers still check with SameRegistryName.
template <class Named>
auto LowerBoundByName(std::vector<Named>& items, const String& name, auto nameOf) {
  return std::lower_bound(items.begin(), items.end(), name, [&](const Named& item, const String& n) {
    return CompareRegistryNames(nameOf(item), n) < 0;
  });
}

const String& KeyName(const std::unique_ptr<TRegistryKey>& key) { return key->Name(); }
const String& ValueName(const TRegistryValue& value) { return value.Name; }

// ---- Text escapes, as Wine writes and reads them ----

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Expects a character that IsHexDigit accepted; another one gives a meaningless number.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return c - u'A' + 10;
}

// Non-ASCII characters become \x escapes (four digits when a hex digit follows), control
// characters C escapes or octal, and the backslash and the two delimiters are escaped.
void AppendEscaped(std::string& out, std::u16string_view text, const char delimiters[2]) {
  // Indexed by the control character's code: 7 gives 'a' and 10 gives 'n'; a dot means there is no
  // letter, and the character is written in octal.
  static constexpr char kEscapes[] = ".......abtnvfr.............e....";
  char buffer[16];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool more = i + 1 < text.size();
    if (c > 127) {
      // ReadEscaped takes up to four hex digits, so a short escape would swallow a following
      // digit. U+00E9 before "a" is written \x00e9a, while before "z" \xe9z is enough.
      const bool hexFollows = more && text[i + 1] < 128 && IsHexDigit(text[i + 1]);
      std::snprintf(buffer, sizeof buffer, hexFollows ? "\\x%04x" : "\\x%x", unsigned{c});
      out += buffer;
    } else if (c < 32) {
      if (kEscapes[c] != '.') {
        out += '\\';
        out += kEscapes[c];
        continue;
      }
      // The same care for octal, where the reader takes up to three digits: character 1 before "7"
      // becomes \0017 and reads back as two characters.
      const bool octalFollows = more && text[i + 1] >= u'0' && text[i + 1] <= u'7';
      std::snprintf(buffer, sizeof buffer, octalFollows ? "\\%03o" : "\\%o", unsigned{c});
      out += buffer;
    } else {
      if (c == u'\\' || c == delimiters[0] || c == delimiters[1]) out += '\\';
      out += static_cast<char>(c);
    }
  }
}

// Reads escaped text from pos up to the unescaped end character; the position after it, or
// npos when the end character is missing.
std::size_t ReadEscaped(std::u16string_view line, std::size_t pos, char16_t end, String& out) {
  out.clear();
  while (pos < line.size()) {
    const char16_t c = line[pos];
    if (c == end) return pos + 1;
    // A backslash that ends the line has nothing to escape and is kept as a plain character.
    if (c != u'\\' || pos + 1 >= line.size()) {
      out += c;
      ++pos;
      continue;
    }
    const char16_t e = line[++pos];
    switch (e) {
      case u'a': out += u'\a'; ++pos; break;
      case u'b': out += u'\b'; ++pos; break;
      case u'e': out += u'\x1b'; ++pos; break;
      case u'f': out += u'\f'; ++pos; break;
      case u'n': out += u'\n'; ++pos; break;
      case u'r': out += u'\r'; ++pos; break;
      case u't': out += u'\t'; ++pos; break;
      case u'v': out += u'\v'; ++pos; break;
      case u'x': {
        ++pos;
        unsigned value = 0;
        // The limit of four digits matches the widest form AppendEscaped writes, so a fifth hex
        // digit belongs to the text.
        for (int n = 0; n < 4 && pos < line.size() && IsHexDigit(line[pos]); ++n, ++pos) {
          value = value * 16 + HexValue(line[pos]);
        }
        out += static_cast<char16_t>(value);
        break;
      }
      default:
        if (e >= u'0' && e <= u'7') {
          unsigned value = 0;
          for (int n = 0; n < 3 && pos < line.size() && line[pos] >= u'0' && line[pos] <= u'7';
               ++n, ++pos) {
            value = value * 8 + (line[pos] - u'0');
          }
          out += static_cast<char16_t>(value);
        } else {
          // Any other escaped character stands for itself, which covers the backslash, the quote
          // and the brackets.
          out += e;
          ++pos;
        }
    }
  }
  return std::u16string_view::npos;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::u16string_view TrimLeft(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  return text;
}

// "hex:01,02,..." bytes; false when a pair is malformed.
bool ReadHexBytes(std::u16string_view text, std::vector<Byte>& data) {
  data.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char16_t c = text[pos];
    if (c == u',' || c == u' ' || c == u'\t') {
      ++pos;
      continue;
    }
    if (!IsHexDigit(c)) return false;
    unsigned value = HexValue(c);
    ++pos;
    if (pos < text.size() && IsHexDigit(text[pos])) value = value * 16 + HexValue(text[pos++]);
    data.push_back(static_cast<Byte>(value));
  }
  return true;
}

// Reads "(N):" after a "str" or "hex" tag; the position after the colon or npos.
std::size_t ReadTypeTag(std::u16string_view data, std::size_t pos, Cardinal& type) {
  if (pos < data.size() && data[pos] == u':') return pos + 1;
  if (pos >= data.size() || data[pos] != u'(') return std::u16string_view::npos;
  ++pos;
  Cardinal value = 0;
  bool any = false;
  while (pos < data.size() && IsHexDigit(data[pos])) {
    value = value * 16 + HexValue(data[pos++]);
    any = true;
  }
  if (!any || data.substr(pos, 2) != u"):") return std::u16string_view::npos;
  type = value;
  return pos + 2;
}

// The data part of a value line (after "="); false when it cannot be read.
bool ReadValueData(std::u16string_view data, Cardinal& type, std::vector<Byte>& bytes) {
  String text;
  if (StartsWith(data, u"\"")) {
    type = REG_SZ;
    if (ReadEscaped(data, 1, u'"', text) == std::u16string_view::npos) return false;
    // The file holds the text without its last zero; RegistryStringData adds it again, so the
    // bytes equal those AppendValue was given.
    bytes = RegistryStringData(text);
    return true;
  }
  if (StartsWith(data, u"str")) {
    type = REG_SZ;
    const std::size_t pos = ReadTypeTag(data, 3, type);
    if (pos == std::u16string_view::npos || pos >= data.size() || data[pos] != u'"') return false;
    if (ReadEscaped(data, pos + 1, u'"', text) == std::u16string_view::npos) return false;
    bytes = RegistryStringData(text);
    return true;
  }
  if (StartsWith(data, u"dword:")) {
    type = REG_DWORD;
    std::u16string_view digits = data.substr(6);
    Cardinal value = 0;
    int count = 0;
    // Reads at most eight digits and stops at the first other character, so the value cannot
    // overflow 32 bits; no digit at all is an error.
    for (; count < 8 && count < static_cast<int>(digits.size()) && IsHexDigit(digits[count]); ++count) {
      value = value * 16 + HexValue(digits[count]);
    }
    if (count == 0) return false;
    // Stored low byte first: "dword:00000102" becomes 02 01 00 00.
    bytes = {Byte(value), Byte(value >> 8), Byte(value >> 16), Byte(value >> 24)};
    return true;
  }
  if (StartsWith(data, u"hex")) {
    type = REG_BINARY;
    const std::size_t pos = ReadTypeTag(data, 3, type);
    if (pos == std::u16string_view::npos) return false;
    return ReadHexBytes(data.substr(pos), bytes);
  }
  return false;
}

// ---- Writing ----

void AppendHex(std::string& out, UInt64 value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
  out += buffer;
}

// Tells whether the data can be written as quoted text and read back byte for byte: whole 16-bit
// units, the last of them zero. String data of another shape is written as hex with its type
// number.
bool IsTerminatedString(const TRegistryValue& value) {
  const auto& d = value.Data;
  return d.size() >= 2 && d.size() % 2 == 0 && d[d.size() - 1] == 0 && d[d.size() - 2] == 0;
}

// Joins byte pairs, low byte first. data must hold at least 2 * units bytes; callers get the count
// by halving the size, which drops an odd last byte.
std::u16string UnitsOf(const std::vector<Byte>& data, std::size_t units) {
  std::u16string text(units, u'\0');
  for (std::size_t i = 0; i < units; ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return text;
}

// Picks the most readable form that still gives back the same type and bytes: quoted text, then
// dword, then hex. The unnamed value is written as "@".
void AppendValue(std::string& out, const TRegistryValue& value) {
  const std::size_t lineStart = out.size();
  if (value.Name.empty()) {
    out += "@=";
  } else {
    out += '"';
    AppendEscaped(out, value.Name, "\"\"");
    out += "\"=";
  }
  const bool isString = value.Type == REG_SZ || value.Type == REG_EXPAND_SZ || value.Type == REG_MULTI_SZ;
  if (isString && IsTerminatedString(value)) {
    if (value.Type != REG_SZ) out += value.Type == REG_EXPAND_SZ ? "str(2):" : "str(7):";
    out += '"';
    // Just one closing zero is left out. A REG_MULTI_SZ holding "a" has the units a, 0, 0 and is
    // written as "a\0"; reading adds the last zero back.
    AppendEscaped(out, UnitsOf(value.Data, value.Data.size() / 2 - 1), "\"\"");
    out += "\"\n";
    return;
  }
  // A REG_DWORD whose data is not four bytes long falls through to "hex(4):", as the dword form
  // could not keep its size.
  if (value.Type == REG_DWORD && value.Data.size() == 4) {
    const auto& d = value.Data;
    // The top byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    const Cardinal dword = d[0] | (d[1] << 8) | (d[2] << 16) | (Cardinal{d[3]} << 24);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "dword:%08x\n", dword);
    out += buffer;
    return;
  }
  if (value.Type == REG_BINARY) {
    out += "hex:";
  } else {
    out += "hex(";
    AppendHex(out, value.Type);
    out += "):";
  }
  // Long data wraps as Wine wraps it: a line continues after "\" once it passes 76 columns.
  std::size_t column = out.size() - lineStart;
  char buffer[4];
  for (std::size_t i = 0; i < value.Data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", unsigned{value.Data[i]});
    out += buffer;
    column += 2;
    // The last byte gets neither comma nor line break, so a trailing backslash means that more
    // data follows.
    if (i + 1 == value.Data.size()) break;
    out += ',';
    // Each byte takes three columns with its comma. A continuation line starts at column 2 and
    // breaks after 25 bytes, at 2 + 75 = 77.
    if (++column > 76) {
      out += "\\\n  ";
      column = 2;
    }
  }
  out += '\n';
}

// The separator is the doubled backslash, which ReadEscaped turns into a single one before
// SplitKeyPath cuts the path.
void AppendKeyPath(std::string& out, const std::vector<const TRegistryKey*>& path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += R"(\\)";
    AppendEscaped(out, path[i]->Name(), "[]");
  }
}

// Wine writes a key that has values, options or no sub-keys; the others appear through the
// paths of their sub-keys.
void AppendKey(std::string& out, const TRegistryKey& key, std::vector<const TRegistryKey*>& path) {
  if (!key.Values().empty() || !key.Options().empty() || key.SubKeys().empty()) {
    out += "\n[";
    AppendKeyPath(out, path);
    out += ']';
    // An earlier time, such as 0 for a key read without one, is left out, since the subtraction
    // below would wrap around. The seconds in the header lose the fraction: 15000000 ticks past
    // the epoch give 1, while the "#time=" line keeps the full value.
    if (key.Modified() >= kEpochTicks) {
      out += ' ';
      out += std::to_string((key.Modified() - kEpochTicks) / kTicksPerSecond);
      out += '\n';
      out += kTimeOption;
      AppendHex(out, key.Modified());
    }
    out += '\n';
    for (const auto& option : key.Options()) out += option + '\n';
    for (const auto& value : key.Values()) AppendValue(out, value);
  }
  for (const auto& sub : key.SubKeys()) {
    path.push_back(sub.get());
    AppendKey(out, *sub, path);
    path.pop_back();
  }
}

// ---- Parsing ----

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find(u'\n');
    std::u16string_view line = text.substr(0, end);
    // Every CR before the LF belongs to the line end, so that a line reads back as written.
    while (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string Narrow(std::u16string_view text) { return StringToUtf8(String(text)); }

// Builds a hive from its lines, one call of Line after another. The state between calls is the
// current key, FKey, which a key line sets and the option and value lines below it use; before the
// first key line it is null. RestoreTimes must run last, and HeaderOptions is left for Parse to
// collect.
class THiveParser {
 public:
  explicit THiveParser(TRegistryHive& hive) : FHive(hive), FKey(nullptr) {}

  // index may move forward past continuation lines, so the caller's loop goes on from the value it
  // finds there. Blank lines, comments and values without a current key are skipped.
  void Line(const std::vector<std::u16string_view>& lines, std::size_t& index) {
    std::u16string_view line = TrimLeft(lines[index]);
    if (line.empty() || line.front() == u';') return;
    if (line.front() == u'[') return KeyLine(line);
    if (line.front() == u'#') return OptionLine(line);
    if (FKey == nullptr) return;
    ValueLine(lines, index);
  }

  // Setting values touches the keys: their times as read are put back at the end.
  void RestoreTimes() {
    for (const auto& [key, modified] : FTimes) key->SetModified(modified);
  }

  std::vector<std::string> HeaderOptions;

 private:
  void KeyLine(std::u16string_view line) {
    String path;
    const std::size_t end = ReadEscaped(line, 1, u']', path);
    // Without its closing bracket the key is unknown. Clearing FKey keeps the values below it from
    // landing in the key before.
    if (end == std::u16string_view::npos) {
      FKey = nullptr;
      return;
    }
    FKey = &FHive.Root();
    // AddSubKey returns an existing key or makes the missing one, so parents that have no line of
    // their own appear here. An empty path, "[]", leaves the root as the current key.
    for (const auto& part : SplitKeyPath(path)) FKey = &FKey->AddSubKey(part);
    // Starts with time 0 for a key line that gives none. The last entry belongs to FKey, which
    // OptionLine relies on.
    FTimes.emplace_back(FKey, 0);
    std::u16string_view rest = TrimLeft(line.substr(end));
    UInt64 seconds = 0;
    bool any = false;
    for (char16_t c : rest) {
      if (c < u'0' || c > u'9') break;
      seconds = seconds * 10 + (c - u'0');
      any = true;
    }
    if (any) FTimes.back().second = kEpochTicks + seconds * kTicksPerSecond;
  }

  void OptionLine(std::u16string_view line) {
    if (FKey == nullptr) {
      HeaderOptions.push_back(Narrow(line));
      return;
    }
    if (!StartsWith(line, u"#time=")) {
      FKey->Options().push_back(Narrow(line));
      return;
    }
    UInt64 ticks = 0;
    for (char16_t c : line.substr(kTimeOption.size())) {
      if (!IsHexDigit(c)) break;
      ticks = ticks * 16 + HexValue(c);
    }
    // The exact time replaces the whole seconds taken from the key line.
    FTimes.back().second = ticks;
  }

  void ValueLine(const std::vector<std::u16string_view>& lines, std::size_t& index) {
    std::u16string_view line = TrimLeft(lines[index]);
    String name;
    std::size_t pos;
    if (line.front() == u'@') {
      pos = 1;
    } else if (line.front() == u'"') {
      pos = ReadEscaped(line, 1, u'"', name);
      if (pos == std::u16string_view::npos) return;
    } else {
      return;
    }
    line = TrimLeft(line.substr(pos));
    if (line.empty() || line.front() != u'=') return;
    // A copy rather than a view, because the continuation lines are joined onto it.
    String data(TrimLeft(line.substr(1)));
    // Binary data continues on the next line after a trailing backslash.
    if (StartsWith(data, u"hex")) {
      // Limited to hex data: in quoted text a backslash at the end of the line belongs to the
      // text. The backslash is dropped before the next line is added without its indent.
      while (!data.empty() && data.back() == u'\\' && index + 1 < lines.size()) {
        data.pop_back();
        data += TrimLeft(lines[++index]);
      }
    }
    Cardinal type = REG_NONE;
    std::vector<Byte> bytes;
    // A value that cannot be read is skipped, and the rest of the hive still loads.
    if (!ReadValueData(data, type, bytes)) return;
    FKey->SetValue(name, type, std::move(bytes));
  }

  TRegistryHive& FHive;
  TRegistryKey* FKey;
  // The pointers stay valid while keys are added, because a parent holds its sub-keys by
  // unique_ptr and moves just the pointers. A key named twice has two entries, and the later one
  // wins.
  std::vector<std::pair<TRegistryKey*, UInt64>> FTimes;
};

// ---- Files ----

struct TFileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  Int64 ModifiedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

std::optional<TFileStamp> StampOf(const fs::path& file) {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return TFileStamp{st.st_dev, st.st_ino, st.st_size,
                    Int64{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

// No stamp: the file did not exist, and the hive is a new empty one.
struct TCacheEntry {
  std::optional<TFileStamp> Stamp;
  std::shared_ptr<const TRegistryHive> Hive;
};

// One entry for each hive file of the process, created on first use.
std::map<fs::path, TCacheEntry>& Cache() {
  static std::map<fs::path, TCacheEntry> cache;
  return cache;
}

Cardinal LastErrno() { return ErrorFromErrno(errno); }

// The file's bytes; ERROR_FILE_NOT_FOUND when it does not exist. Anything but a regular file
// (a pipe would hold the read for ever) is no hive: ERROR_BADDB.
Cardinal ReadWholeFile(const fs::path& file, std::string& text) {
  if (!EnterFileOperation(TFileOperation::foOpen)) return GetLastError();
  // O_NONBLOCK keeps the open itself from waiting on a pipe that has no writer. The kind is then
  // checked on the open descriptor, so the file checked is the file read.
  TDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) return LastErrno();
  struct stat status{};
  if (::fstat(fd.Get(), &status) != 0) return LastErrno();
  if (!S_ISREG(status.st_mode)) return ERROR_BADDB;
  text.clear();
  char buffer[65536];
  for (;;) {
    if (!EnterFileOperation(TFileOperation::foRead)) return GetLastError();
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastErrno();
    if (n == 0) return ERROR_SUCCESS;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// As long as the ini engine waits for a busy file by default: 30 tries 200 ms apart.
constexpr auto kHiveLockPatience = std::chrono::seconds(6);
// With a patience of six seconds this allows about 300 tries.
constexpr auto kHiveLockPause = std::chrono::milliseconds(20);

// An exclusive lock on the hive's side file, held while the object lives. A holder that keeps
// it past the patience makes the write fail as a busy file does.
class THiveLock {
 public:
  Cardinal Acquire(const fs::path& hiveFile) {
    // The lock is on a separate file because a lock belongs to the opened file, not to its name:
    // once the hive is replaced, a lock on the old file would no longer keep out those who open
    // the new one.
    const fs::path lockFile = hiveFile.string() + ".lock";
    if (!EnterFileOperation(TFileOperation::foCreate)) return GetLastError();
    FFd.Reset(OpenLockFile(lockFile));
    if (FFd.Get() < 0) return LastErrno();
    const auto deadline = std::chrono::steady_clock::now() + kHiveLockPatience;
    // The zeroed start and length cover the whole file, and an open file description lock requires
    // the process id to be zero.
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // This kind of lock belongs to the open file, so two holders within one process exclude each
    // other too. The call does not wait, which lets the loop keep its own deadline; a busy lock or
    // an interrupted call is tried again, other errors end it.
    while (::fcntl(FFd.Get(), F_OFD_SETLK, &lock) != 0) {
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) return LastErrno();
      if (std::chrono::steady_clock::now() >= deadline) return ERROR_SHARING_VIOLATION;
      std::this_thread::sleep_for(kHiveLockPause);
    }
    return ERROR_SUCCESS;
  }

 private:
  TDescriptor FFd;  // closing it releases the lock
};

std::string DefaultBase(TRegistryHiveKind kind) {
  return kind == TRegistryHiveKind::rhMachine ? kMachineBase : kUserBase;
}

// What a prefix without a hive file starts from: no keys and the 64-bit architecture. It reaches
// the disk with the first change that Update writes.
TRegistryHive NewHive(TRegistryHiveKind kind) {
  TRegistryHive hive(DefaultBase(kind));
  hive.SetArchitecture("win64");
  return hive;
}

// The hive as the file holds it now: from the cache when the file is unchanged.
Cardinal LoadHive(const fs::path& file, TRegistryHiveKind kind, std::shared_ptr<const TRegistryHive>& hive) {
  // The stamp is taken before the read. Should the file change in between, the cached entry
  // carries the older stamp, and the next call sees a difference and reads again.
  const auto stamp = StampOf(file);
  auto& cache = Cache();
  // Two missing stamps are equal as well, so the empty hive of an absent file is reused until the
  // file appears.
  if (auto found = cache.find(file); found != cache.end() && found->second.Stamp == stamp) {
    hive = found->second.Hive;
    return ERROR_SUCCESS;
  }
  if (!stamp) {
    hive = std::make_shared<const TRegistryHive>(NewHive(kind));
    cache[file] = TCacheEntry{std::nullopt, hive};
    return ERROR_SUCCESS;
  }
  std::optional<TRegistryHive> parsed;
  const Cardinal error = RegistryStore::ReadHiveFile(file, parsed);
  if (error != ERROR_SUCCESS) return error;
  if (!parsed) return ERROR_BADDB;
  hive = std::make_shared<const TRegistryHive>(std::move(*parsed));
  cache[file] = TCacheEntry{*stamp, hive};
  return ERROR_SUCCESS;
}

}  // namespace

// ---- Names and data ----

std::vector<String> SplitKeyPath(const String& path) {
  std::vector<String> parts;
  String part;
  for (char16_t c : path) {
    if (c != u'\\') {
      part += c;
      continue;
    }
    if (!part.empty()) parts.push_back(part);
    part.clear();
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The case-folded character, ASCII letters in lower case.
char32_t RegistryFold(char16_t c) {
  const char32_t folded = FoldFileNameChar(c);
  return folded >= U'A' && folded <= U'Z' ? folded + 32 : folded;
}

// This order decides where keys and values sit in their vectors and in the file. Folding to lower
// case matters for characters between the two alphabets: "_" (0x5F) comes before "x" (0x78) but
// would follow "X" (0x58). With an equal start the shorter name comes first, "Run" before
// "RunOnce".
int CompareRegistryNames(const String& a, const String& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t x = RegistryFold(a[i]);
    const char32_t y = RegistryFold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameRegistryName(const String& a, const String& b) {
  return a.size() == b.size() && CompareRegistryNames(a, b) == 0;
}

// Two bytes for each unit, low byte first, and a closing zero unit: "AB" gives 41 00 42 00 00 00.
std::vector<Byte> RegistryStringData(const String& text) {
  std::vector<Byte> data;
  data.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    data.push_back(static_cast<Byte>(c));
    data.push_back(static_cast<Byte>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

// Each text brings its own zero and one more ends the list: "a" and "b" give the units a, 0, b, 0,
// 0. An empty text marks the end for RegistryDataMultiString, so the texts must not be empty if
// all are to be read back.
std::vector<Byte> RegistryMultiStringData(const std::vector<String>& texts) {
  std::vector<Byte> data;
  for (const auto& text : texts) {
    const auto part = RegistryStringData(text);
    data.insert(data.end(), part.begin(), part.end());
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

// Stops at the first zero unit, but does not need one: data without a terminator is taken whole.
String RegistryDataString(const std::vector<Byte>& data) {
  String text = UnitsOf(data, data.size() / 2);
  const auto end = text.find(u'\0');
  if (end != String::npos) text.resize(end);
  return text;
}

std::vector<String> RegistryDataMultiString(const std::vector<Byte>& data) {
  const String all = UnitsOf(data, data.size() / 2);
  std::vector<String> texts;
  std::size_t start = 0;
  while (start < all.size()) {
    // A last text without its zero runs to the end of the data.
    const std::size_t end = std::min(all.find(u'\0', start), all.size());
    if (end == start) break;
    texts.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return texts;
}

// ---- TRegistryKey ----

TRegistryKey::TRegistryKey(String name) : FName(std::move(name)) {}

// A deep copy that keeps the times; it shares no key with the source, so pointers into one tree do
// not lead into the other.
std::unique_ptr<TRegistryKey> TRegistryKey::Clone() const {
  auto copy = std::make_unique<TRegistryKey>(FName);
  copy->FModified = FModified;
  copy->FValues = FValues;
  copy->FOptions = FOptions;
  copy->FSubKeys.reserve(FSubKeys.size());
  for (const auto& sub : FSubKeys) copy->FSubKeys.push_back(sub->Clone());
  return copy;
}

void TRegistryKey::Touch() { FModified = CurrentFileTime(); }

TRegistryKey* TRegistryKey::SubKey(const String& name) const {
  // LowerBoundByName takes a vector that is not const; nothing is changed through the cast.
  auto& keys = const_cast<std::vector<std::unique_ptr<TRegistryKey>>&>(FSubKeys);
  const auto it = LowerBoundByName(keys, name, KeyName);
  if (it == keys.end() || !SameRegistryName((*it)->Name(), name)) return nullptr;
  return it->get();
}

// An existing key is returned as it is, with its own spelling and time. A new one is stamped
// together with this key, since the list of sub-keys has changed. The reference survives later
// insertions.
TRegistryKey& TRegistryKey::AddSubKey(const String& name) {
  const auto it = LowerBoundByName(FSubKeys, name, KeyName);
  if (it != FSubKeys.end() && SameRegistryName((*it)->Name(), name)) return **it;
  auto key = std::make_unique<TRegistryKey>(name);
  key->Touch();
  Touch();
  return **FSubKeys.insert(it, std::move(key));
}

// Takes ownership. A sub-key of the same name is replaced with everything below it, not merged,
// and pointers into the old one become invalid.
void TRegistryKey::PutSubKey(std::unique_ptr<TRegistryKey> key) {
  const auto it = LowerBoundByName(FSubKeys, key->Name(), KeyName);
  Touch();
  if (it != FSubKeys.end() && SameRegistryName((*it)->Name(), key->Name())) {
    *it = std::move(key);
    return;
  }
  FSubKeys.insert(it, std::move(key));
}

bool TRegistryKey::RemoveSubKey(const String& name) {
  const auto it = LowerBoundByName(FSubKeys, name, KeyName);
  if (it == FSubKeys.end() || !SameRegistryName((*it)->Name(), name)) return false;
  FSubKeys.erase(it);
  Touch();
  return true;
}

// An empty path finds the key itself; the first missing name ends the search with null.
TRegistryKey* TRegistryKey::Find(const std::vector<String>& path) {
  TRegistryKey* key = this;
  for (const auto& name : path) {
    key = key->SubKey(name);
    if (key == nullptr) return nullptr;
  }
  return key;
}

const TRegistryKey* TRegistryKey::Find(const std::vector<String>& path) const {
  return const_cast<TRegistryKey*>(this)->Find(path);
}

// The pointer leads into the vector of values, so it holds until a value of this key is added or
// removed.
const TRegistryValue* TRegistryKey::Value(const String& name) const {
  auto& values = const_cast<std::vector<TRegistryValue>&>(FValues);
  const auto it = LowerBoundByName(values, name, ValueName);
  if (it == values.end() || !SameRegistryName(it->Name, name)) return nullptr;
  return &*it;
}

// An existing value keeps the spelling of its name and takes the new type and data. The time is
// renewed even when the data is the same.
void TRegistryKey::SetValue(const String& name, Cardinal type, std::vector<Byte> data) {
  const auto it = LowerBoundByName(FValues, name, ValueName);
  Touch();
  if (it != FValues.end() && SameRegistryName(it->Name, name)) {
    it->Type = type;
    it->Data = std::move(data);
    return;
  }
  FValues.insert(it, TRegistryValue{name, type, std::move(data)});
}

bool TRegistryKey::RemoveValue(const String& name) {
  const auto it = LowerBoundByName(FValues, name, ValueName);
  if (it == FValues.end() || !SameRegistryName(it->Name, name)) return false;
  FValues.erase(it);
  Touch();
  return true;
}

void TRegistryKey::ReplaceContents(const TRegistryKey& source) {
  // The copy comes first because source may lie below this key, where replacing FSubKeys would
  // destroy it. The key's own name stays.
  auto copy = source.Clone();
  FValues = std::move(copy->FValues);
  FSubKeys = std::move(copy->FSubKeys);
  FOptions = std::move(copy->FOptions);
  Touch();
}

// ---- TRegistryHive ----

TRegistryHive::TRegistryHive(std::string base)
    : FBase(std::move(base)), FRoot(std::make_unique<TRegistryKey>(String())) {}

TRegistryHive::TRegistryHive(const TRegistryHive& other)
    : FBase(other.FBase), FHeaderOptions(other.FHeaderOptions), FRoot(other.FRoot->Clone()) {}

// Gives nothing when the first line is not exactly the signature; beyond that, lines that cannot
// be read are skipped. The lines are views into wide, which therefore has to live until the parser
// is done.
std::optional<TRegistryHive> TRegistryHive::Parse(std::string_view text) {
  const String wide = Utf8ToString(text);
  const auto lines = SplitLines(wide);
  if (lines.empty() || Narrow(lines[0]) != kSignature) return std::nullopt;
  TRegistryHive hive("");
  THiveParser parser(hive);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string narrow = Narrow(lines[i]);
    // The first such line sets the base; the parser skips later ones as comments.
    if (hive.FBase.empty() && narrow.starts_with(kRelativeTo)) {
      hive.FBase = narrow.substr(kRelativeTo.size());
      continue;
    }
    parser.Line(lines, i);
  }
  // Must follow the last line, since each key or value added has renewed times above it.
  parser.RestoreTimes();
  hive.FHeaderOptions = std::move(parser.HeaderOptions);
  return hive;
}

// The counterpart of Parse. The keys come out in the sorted order of the tree, so equal contents
// give equal text apart from the times.
std::string TRegistryHive::Format() const {
  std::string out;
  out += kSignature;
  out += '\n';
  out += kRelativeTo;
  out += FBase;
  out += '\n';
  if (!FHeaderOptions.empty()) out += '\n';
  for (const auto& option : FHeaderOptions) out += option + '\n';
  std::vector<const TRegistryKey*> path;
  if (!FRoot->Values().empty() || !FRoot->Options().empty()) {
    // Values of the base key itself go under the empty path "[]".
    out += "\n[]\n";
    for (const auto& option : FRoot->Options()) out += option + '\n';
    for (const auto& value : FRoot->Values()) AppendValue(out, value);
  }
  for (const auto& sub : FRoot->SubKeys()) {
    path.push_back(sub.get());
    AppendKey(out, *sub, path);
    path.pop_back();
  }
  return out;
}

std::string TRegistryHive::Architecture() const {
  for (const auto& option : FHeaderOptions) {
    if (option.starts_with(kArchOption)) return option.substr(kArchOption.size());
  }
  return {};
}

void TRegistryHive::SetArchitecture(const std::string& arch) {
  // Removing the old entries first keeps a single architecture line, which goes to the front; an
  // empty arch just removes it.
  std::erase_if(FHeaderOptions, [](const std::string& o) { return o.starts_with(kArchOption); });
  if (!arch.empty()) FHeaderOptions.insert(FHeaderOptions.begin(), std::string(kArchOption) + arch);
}

// ---- The store ----

namespace RegistryStore {

fs::path HiveFile(TRegistryHiveKind kind) {
  return PrefixPath() / (kind == TRegistryHiveKind::rhMachine ? "system.reg" : "user.reg");
}

Cardinal Load(TRegistryHiveKind kind, std::shared_ptr<const TRegistryHive>& hive) {
  return LoadHive(HiveFile(kind), kind, hive);
}

// For callers that can do without an error code: a hive that fails to load reads as an empty one,
// which is not cached. Load tells the failure apart.
std::shared_ptr<const TRegistryHive> Read(TRegistryHiveKind kind) {
  std::shared_ptr<const TRegistryHive> hive;
  if (Load(kind, hive) != ERROR_SUCCESS) return std::make_shared<const TRegistryHive>(NewHive(kind));
  return hive;
}

Cardinal Update(TRegistryHiveKind kind, const TRegistryChange& change) {
  const fs::path file = HiveFile(kind);
  THiveLock lock;
  // The lock comes before the load, so that the hive edited is the latest one; otherwise two
  // writers could start from the same state and the second would drop the first one's change.
  Cardinal error = lock.Acquire(file);
  if (error != ERROR_SUCCESS) return error;
  std::shared_ptr<const TRegistryHive> current;
  error = LoadHive(file, kind, current);
  // A hive that cannot be read ends the update here, so a damaged file is not overwritten by an
  // empty one.
  if (error != ERROR_SUCCESS) return error;
  // The edit works on a copy because readers may still hold the cached hive. If change or the
  // write fails, the copy is dropped and the cache stays as it was.
  auto edited = std::make_shared<TRegistryHive>(*current);
  bool modified = false;
  error = change(*edited, modified);
  // change must set modified for its edits to be written; without it the file and its stamp stay
  // untouched.
  if (error != ERROR_SUCCESS || !modified) return error;
  error = ReplaceLinuxFileContents(file, edited->Format());
  if (error != ERROR_SUCCESS) return error;
  // Done while the lock is still held, so that another Update cannot replace the file between the
  // write and the stamp. Without a stamp the old entry stays, and LoadHive compares it again on
  // the next call.
  if (const auto stamp = StampOf(file)) Cache()[file] = TCacheEntry{*stamp, edited};
  return ERROR_SUCCESS;
}

// Success means that the bytes were read; hive is still empty when they are not a hive, and the
// caller has to check it.
Cardinal ReadHiveFile(const fs::path& file, std::optional<TRegistryHive>& hive) {
  std::string text;
  const Cardinal error = ReadWholeFile(file, text);
  if (error != ERROR_SUCCESS) return error;
  hive = TRegistryHive::Parse(text);
  return ERROR_SUCCESS;
}

// Takes no lock and leaves the cache alone, so changes to the hives of the prefix belong in
// Update.
Cardinal WriteHiveFile(const fs::path& file, const TRegistryHive& hive) {
  return ReplaceLinuxFileContents(file, hive.Format());
}

}  // namespace RegistryStore

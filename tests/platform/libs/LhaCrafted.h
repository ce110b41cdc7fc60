#pragma once
// Archives made byte by byte, as other programs (or someone who means harm) write them, for the
// tests of the archiver and of what unpacks archives through it. Data are stored (-lh0-).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/libs/LhaArchive.h"
#include "platform/libs/LhaCodec.h"
#include "platform/libs/LhaCommand.h"
#include "platform/rtl/Cp932.h"

namespace lha_test {

inline const std::string kEndMark(1, '\0');

inline std::uint16_t Crc(const std::string& data) {
  return LhaCrc16(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

inline void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A level-0 header naming path (its folders separated by "\" or "/"), its data stored after it.
inline std::string StoredLevel0(const std::string& path, const std::string& data, const std::string& method = "-lh0-") {
  std::string header = method;
  PutLittle(header, data.size(), 4);
  PutLittle(header, data.size(), 4);
  PutLittle(header, 0x00210000, 4);
  header += '\x20';
  header += '\0';
  header += static_cast<char>(path.size());
  header += path;
  PutLittle(header, Crc(data), 2);
  unsigned sum = 0;
  for (char c : header) sum += static_cast<unsigned char>(c);
  return std::string(1, static_cast<char>(header.size())) + static_cast<char>(sum & 0xFF) + header + data;
}

// A level-0 folder entry, or a link entry "name|target", as LHA programs for Unix write them.
inline std::string Level0Entry(const std::string& name) { return StoredLevel0(name, "", "-lhd-"); }

// A member with a header of level 2 or 3.
struct TCrafted {
  std::string Name{};    // extension 0x01
  std::string Folder{};  // extension 0x02 as it stands (0xFF between folders); none when empty
  std::string Data{};    // what follows the header
  int Level = 2;
  // The sizes the header claims (0: the size of Data). Beyond 32 bits they go into extension
  // 0x42, and the base header holds their low halves.
  std::uint64_t Length = 0;
  std::uint64_t PackedLength = 0;
  std::string Method = "-lh0-";
};

// The header of the member; its CRC is that of Data, which is also that of any run of zero
// bytes followed by Data.
inline std::string CraftedHeader(const TCrafted& member) {
  const std::uint64_t length = member.Length != 0 ? member.Length : member.Data.size();
  const std::uint64_t packed = member.PackedLength != 0 ? member.PackedLength : member.Data.size();
  const int word = member.Level == 3 ? 4 : 2;
  std::vector<std::pair<char, std::string>> extended{{'\x00', std::string(2, '\0')}, {'\x01', member.Name}};
  if (!member.Folder.empty()) extended.emplace_back('\x02', member.Folder);
  if (length > LhaMaxLength || packed > LhaMaxLength) {
    std::string sizes;
    PutLittle(sizes, packed, 8);
    PutLittle(sizes, length, 8);
    extended.emplace_back('\x42', sizes);
  }
  std::string out;
  PutLittle(out, member.Level == 3 ? 4 : 0, 2);
  out += member.Method;
  PutLittle(out, packed, 4);
  PutLittle(out, length, 4);
  PutLittle(out, 1450000000, 4);
  out += '\x20';
  out += static_cast<char>(member.Level);
  PutLittle(out, Crc(member.Data), 2);
  out += 'M';
  const std::size_t totalAt = out.size();
  if (member.Level == 3) PutLittle(out, 0, 4);
  std::size_t crcAt = 0;
  for (const auto& [type, data] : extended) {
    PutLittle(out, 1 + data.size() + word, word);
    if (type == '\x00') crcAt = out.size() + 1;
    out += type;
    out += data;
  }
  PutLittle(out, 0, word);
  if (member.Level == 2) {
    // A header size whose low byte is 0 would read as the end mark.
    if ((out.size() & 0xFF) == 0) out += '\0';
    out[0] = static_cast<char>(out.size() & 0xFF);
    out[1] = static_cast<char>(out.size() >> 8);
  } else {
    for (int i = 0; i < 4; ++i) out[totalAt + i] = static_cast<char>((out.size() >> (8 * i)) & 0xFF);
  }
  const std::uint16_t headerCrc = Crc(out);
  out[crcAt] = static_cast<char>(headerCrc & 0xFF);
  out[crcAt + 1] = static_cast<char>(headerCrc >> 8);
  return out;
}

inline std::string Crafted(const TCrafted& member) { return CraftedHeader(member) + member.Data; }

// Files below a folder: relative paths ("/" between folders, UTF-8) and their bytes.
using TFiles = std::map<std::string, std::string>;

// The files and links below root but outside skip; a link's bytes are "->" and its target.
inline TFiles FilesBelow(const std::filesystem::path& root, const std::filesystem::path& skip = {}) {
  namespace fs = std::filesystem;
  TFiles files;
  if (!fs::exists(root)) return files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    if (!skip.empty() && it->path() == skip) {
      it.disable_recursion_pending();
    } else if (it->is_symlink()) {
      files[name] = "->" + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

// An archive whose first members try to leave the folder they are extracted into, or to reach
// through a link, followed by the harmless "ok.txt"; and what extracting it with folders (x)
// and without (e) must give: the archiver's answer and the files in the folder.
struct TPathCase {
  const char* Label;
  std::string Members;
  int FoldersCode;
  TFiles Folders;
  int FlatCode;
  TFiles Flat;
  // What a check-out of the archive gives, where it differs from the flat extraction: of
  // members that land on one file the first is written, the later ones are kept aside.
  std::optional<TFiles> CheckedOut = std::nullopt;

  std::string Archive() const { return Members + StoredLevel0("ok.txt", "ok") + kEndMark; }
};

inline std::vector<TPathCase> PathCases() {
  const std::string trail = StringToAnsi(u"ソ表十.txt");  // each a trail byte 0x5C ("\")
  const std::string trailFolder = StringToAnsi(u"ソ");
  const int unsafe = LHA_ERROR_NOT_SAFE_PATH;
  const int link = LHA_ERROR_LINK_MEMBER;
  return {
      {"climbing", StoredLevel0("..\\..\\escaped.txt", "e"), unsafe, {}, 0, {{"escaped.txt", "e"}}},
      {"climbing past a folder", StoredLevel0("x\\..\\..\\up.txt", "u"), unsafe, {}, 0, {{"up.txt", "u"}}},
      {"the parent itself", StoredLevel0("..", "p"), unsafe, {}, unsafe, {}},
      {"rooted", StoredLevel0("\\sub\\rooted.txt", "r"), 0, {{"sub/rooted.txt", "r"}}, 0, {{"rooted.txt", "r"}}},
      {"rooted with a slash", StoredLevel0("/slash.txt", "s"), 0, {{"slash.txt", "s"}}, 0, {{"slash.txt", "s"}}},
      {"a share", StoredLevel0("\\\\server\\share\\unc.txt", "n"), 0, {{"server/share/unc.txt", "n"}}, 0,
       {{"unc.txt", "n"}}},
      {"a drive", StoredLevel0("C:drive.txt", "d"), 0, {{"drive.txt", "d"}}, 0, {{"drive.txt", "d"}}},
      {"a drive's root", StoredLevel0("C:\\abs.txt", "a"), 0, {{"abs.txt", "a"}}, 0, {{"abs.txt", "a"}}},
      {"a drive, then climbing", StoredLevel0("C:..\\dc.txt", "c"), unsafe, {}, 0, {{"dc.txt", "c"}}},
      {"a level-2 folder that climbs", Crafted({.Name = "l2up.txt", .Folder = "..\xFF..\xFF", .Data = "2"}), unsafe,
       {}, 0, {{"l2up.txt", "2"}}},
      {"a level-2 rooted folder", Crafted({.Name = "l2root.txt", .Folder = "\xFFroot\xFF", .Data = "R"}), 0,
       {{"root/l2root.txt", "R"}}, 0, {{"l2root.txt", "R"}}},
      {"a level-2 name that climbs", Crafted({.Name = "..\\n2.txt", .Data = "N"}), unsafe, {}, 0, {{"n2.txt", "N"}}},
      {"a level-3 folder that climbs", Crafted({.Name = "l3up.txt", .Folder = "..\xFF", .Data = "3", .Level = 3}),
       unsafe, {}, 0, {{"l3up.txt", "3"}}},
      {"a link, then a member through it", Level0Entry("lnk|..") + StoredLevel0("lnk\\in.txt", "i"), link,
       {{"lnk/in.txt", "i"}}, link, {{"in.txt", "i"}}},
      {"0x5C trail bytes", StoredLevel0(trail, "t") + Crafted({.Name = trail, .Folder = trailFolder + "\xFF", .Data = "T"}),
       0, {{"ソ表十.txt", "t"}, {"ソ/ソ表十.txt", "T"}}, 0, {{"ソ表十.txt", "T"}}, TFiles{{"ソ表十.txt", "t"}}},
      {"duplicates", StoredLevel0("dup.txt", "first") + StoredLevel0("DUP.TXT", "second"), 0, {{"dup.txt", "second"}},
       0, {{"dup.txt", "second"}}, TFiles{{"dup.txt", "first"}}},
  };
}

}  // namespace lha_test

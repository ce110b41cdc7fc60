// Build-time generator: reads Microsoft's bestfit932.txt and writes the code page 932 tables
// as C++ arrays for the codec. Usage: Cp932TableGen <bestfit932.txt> <output .inc>
//
// The file is a sequence of tagged sections (CODEPAGE, CPINFO, MBTABLE, DBCSRANGE with one
// DBCSTABLE per lead byte, WCTABLE, ENDCODEPAGE); text after ";" is a comment. Any surprise in
// the file stops the build rather than producing a silently wrong table.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Record {
  unsigned from;
  unsigned to;
};

struct Tables {
  std::vector<Record> multiByte;   // byte -> character
  std::vector<Record> doubleByte;  // lead * 256 + trail -> character
  std::vector<Record> wideChar;    // character -> code
};

using Fields = std::vector<std::string>;

class BestFitReader {
 public:
  explicit BestFitReader(std::istream& in) : FIn(in) {}

  // The fields of the next line that has any; empty at the end of the file.
  Fields Next() {
    std::string line;
    while (std::getline(FIn, line)) {
      ++FLine;
      Fields fields = Split(line);
      if (!fields.empty()) return fields;
    }
    return {};
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("bestfit932.txt line " + std::to_string(FLine) + ": " + what);
  }

  unsigned Number(const std::string& field) const {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
      value = std::stoul(field, &used, 0);
    } catch (const std::exception&) {
      Fail("not a number: " + field);
    }
    if (used != field.size() || value > 0xFFFF) Fail("bad number: " + field);
    return static_cast<unsigned>(value);
  }

  // A record of exactly two numbers.
  Record NextRecord() {
    const Fields fields = Next();
    if (fields.size() != 2) Fail("expected a record of two fields");
    return {Number(fields[0]), Number(fields[1])};
  }

  // A tag line "TAG count" whose tag must be the one given.
  unsigned NextCount(const std::string& tag) {
    const Fields fields = Next();
    if (fields.size() != 2 || fields[0] != tag) Fail("expected " + tag);
    return Number(fields[1]);
  }

 private:
  static Fields Split(const std::string& line) {
    std::istringstream words(line.substr(0, line.find(';')));
    Fields fields;
    for (std::string word; words >> word;) fields.push_back(word);
    return fields;
  }

  std::istream& FIn;
  int FLine = 0;
};

void CheckHeader(BestFitReader& reader, const Fields& fields) {
  if (fields[0] == "CODEPAGE" && (fields.size() != 2 || reader.Number(fields[1]) != 932))
    reader.Fail("not code page 932");
  // The codec hard-codes the two default characters; make sure the table agrees.
  if (fields[0] == "CPINFO" &&
      (fields.size() != 4 || reader.Number(fields[1]) != 2 || reader.Number(fields[2]) != 0x3F ||
       reader.Number(fields[3]) != 0x30FB))
    reader.Fail("unexpected CPINFO");
}

void ReadMultiByte(BestFitReader& reader, unsigned count, Tables& tables) {
  for (unsigned i = 0; i < count; ++i) {
    const Record record = reader.NextRecord();
    if (record.from > 0xFF) reader.Fail("single byte out of range");
    tables.multiByte.push_back(record);
  }
}

void ReadDoubleByteRanges(BestFitReader& reader, unsigned rangeCount, Tables& tables) {
  for (unsigned range = 0; range < rangeCount; ++range) {
    const Record leads = reader.NextRecord();
    if (leads.from > leads.to || leads.to > 0xFF) reader.Fail("bad lead byte range");
    for (unsigned lead = leads.from; lead <= leads.to; ++lead) {
      const unsigned count = reader.NextCount("DBCSTABLE");
      for (unsigned i = 0; i < count; ++i) {
        const Record record = reader.NextRecord();
        if (record.from < 0x40 || record.from > 0xFC || record.from == 0x7F)
          reader.Fail("trail byte out of range");
        tables.doubleByte.push_back({lead * 256 + record.from, record.to});
      }
    }
  }
}

void ReadWideChar(BestFitReader& reader, unsigned count, Tables& tables) {
  for (unsigned i = 0; i < count; ++i) tables.wideChar.push_back(reader.NextRecord());
}

Tables ReadTables(std::istream& in) {
  BestFitReader reader(in);
  Tables tables;
  for (Fields fields = reader.Next(); !fields.empty(); fields = reader.Next()) {
    const std::string& tag = fields[0];
    if (tag == "ENDCODEPAGE") return tables;
    if (tag == "CODEPAGE" || tag == "CPINFO") {
      CheckHeader(reader, fields);
      continue;
    }
    if (fields.size() != 2) reader.Fail("unexpected line");
    const unsigned count = reader.Number(fields[1]);
    if (tag == "MBTABLE")
      ReadMultiByte(reader, count, tables);
    else if (tag == "DBCSRANGE")
      ReadDoubleByteRanges(reader, count, tables);
    else if (tag == "WCTABLE")
      ReadWideChar(reader, count, tables);
    else
      reader.Fail("unknown tag " + tag);
  }
  reader.Fail("missing ENDCODEPAGE");
}

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

void WriteTable(std::ostream& out, const char* comment, const char* name,
                const std::vector<Record>& records, int fromDigits, int toDigits) {
  out << "// " << comment << "\n";
  out << "constexpr Cp932Record " << name << "[] = {";
  for (std::size_t i = 0; i < records.size(); ++i) {
    out << (i % 8 == 0 ? "\n    " : " ");
    out << "{" << Hex(records[i].from, fromDigits) << ", " << Hex(records[i].to, toDigits) << "},";
  }
  out << "\n};\n\n";
}

void WriteTables(std::ostream& out, const Tables& tables) {
  out << "// Generated by Cp932TableGen from bestfit932.txt; do not edit.\n\n";
  WriteTable(out, "MBTABLE: byte -> character.", "kMultiByteTable", tables.multiByte, 2, 4);
  WriteTable(out, "DBCSTABLE: lead byte * 256 + trail byte -> character.", "kDoubleByteTable",
             tables.doubleByte, 4, 4);
  WriteTable(out,
             "WCTABLE, best fit included: character -> code (below 0x100 a single byte, "
             "otherwise lead byte * 256 + trail byte).",
             "kWideCharTable", tables.wideChar, 4, 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: Cp932TableGen <bestfit932.txt> <output .inc>\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot open ") + argv[1]);
    const Tables tables = ReadTables(in);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    WriteTables(out, tables);
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "Cp932TableGen: " << error.what() << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}

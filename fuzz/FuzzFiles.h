#pragma once
// What the fuzz targets share: a prefix of the process' own whose drive C: holds the files a
// parser reads, text made from fuzzed bytes, and the failure of an invariant.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Stream.h"
#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"

// Fontconfig keeps its caches until the process ends: no leak of ours. (Each target is one
// source file, so this is defined once in each.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The prefix lives as long as the process; the targets never touch the user's own. The
// platform starts with it, so that the run-time library's files open Windows paths, and
// forms are on the headless backend.
inline const TTemporaryPrefix& FuzzPrefix() {
  static const TTemporaryPrefix prefix = [] {
    StartPlatform();
    SetDefaultBackend(TDefaultBackend::dbHeadless);
    return TTemporaryPrefix();
  }();
  return prefix;
}

// Replaces the file of a Windows name in the prefix by bytes, through a new file renamed over
// it, so that every input is a new state of the file even when it keeps the size and the
// clock's tick. Its folder is made when missing.
inline String WriteWindowsFile(const String& windowsName, const std::string& bytes) {
  FuzzPrefix();
  const std::filesystem::path file = MapWindowsPath(windowsName).Path;
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::path fresh = file;
  fresh += ".new";
  std::ofstream(fresh, std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::rename(fresh, file);
  return windowsName;
}

// The bytes of the file of a Windows name in the prefix; empty when there is none.
inline std::string ReadWindowsFile(const String& windowsName) {
  std::ifstream in(MapWindowsPath(windowsName).Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same for C:\<name>.
inline String WriteFuzzFile(const std::string& name, const std::string& bytes) {
  return WriteWindowsFile(u"C:\\" + Utf8ToString(name), bytes);
}

// Text as the system reads it from a file of code page 932.
inline String FuzzText(FuzzedDataProvider& data, std::size_t maxBytes) {
  return AnsiToString(data.ConsumeRandomLengthString(maxBytes));
}

// The text without NUL, which ends a name in the system's calls.
inline String WithoutNul(String text) {
  std::erase(text, u'\0');
  return text;
}

// Runs work; the errors named are the answers a routine gives to bad input, not faults.
template <class Work>
void Ignoring(Work&& work) {
  work();
}

template <class Error, class... More, class Work>
void Ignoring(Work&& work) {
  try {
    Ignoring<More...>(work);
  } catch (const Error&) {
  }
}

// Whether work ran to its end, not stopped by one of the errors named.
template <class... Errors, class Work>
bool Accepted(Work&& work) {
  bool done = false;
  Ignoring<Errors...>([&] {
    work();
    done = true;
  });
  return done;
}

// What the input did, shown when an invariant fails.
inline std::string& FuzzSteps() {
  static std::string steps;
  return steps;
}

inline void NoteStep(const std::string& step) { FuzzSteps() += step + "\n"; }

[[noreturn]] inline void InvariantFailed(const char* what) {
  std::fprintf(stderr, "invariant failed: %s\nafter:\n%s", what, FuzzSteps().c_str());
  std::abort();
}

// A memory stream holding bytes, at its start.
inline void FillStream(TMemoryStream& stream, const std::string& bytes) {
  stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  stream.SetPosition(0);
}

inline std::string StreamBytes(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// What read makes of the input (nothing when it refuses it) is written; the writing must read
// back and be written again to the same bytes.
template <class Read, class Write>
void CheckWrittenReadsBack(const std::string& input, Read read, Write write) {
  const auto value = read(input);
  if (!value) return;
  const std::string first = write(*value);
  const auto again = read(first);
  if (!again) InvariantFailed("what was written does not read back");
  if (write(*again) != first) InvariantFailed("what was read back is written differently");
}

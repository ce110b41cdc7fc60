#pragma once
// A folder entered from a base folder one name at a time, each held open by descriptor and
// never entered through a link. What is written through it stays inside the base, whatever
// links others who can write there have made or make meanwhile.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/rtl/Types.h"

class TFolderBeneath {
 public:
  // The base folder as its path leads (the links on the way to it are the caller's); null
  // with the last error set.
  static std::unique_ptr<TFolderBeneath> OpenBase(const std::filesystem::path& base);
  ~TFolderBeneath();
  TFolderBeneath(const TFolderBeneath&) = delete;
  TFolderBeneath& operator=(const TFolderBeneath&) = delete;

  // The sub-folder name (found exactly, then without regard to case), made when missing and
  // create is set. Null with the last error set: ERROR_PATH_NOT_FOUND when it is missing, or
  // is a link or a file.
  std::unique_ptr<TFolderBeneath> Enter(const String& name, bool create) const;
  // The on-disk spelling of name in this folder, or name as given when there is none.
  std::string Spelling(const String& name) const;
  // A Linux path that reaches the entry spelled `entry` through the descriptor, whatever
  // becomes of the folder's own name meanwhile.
  std::filesystem::path EntryPath(const std::string& entry) const;
  int Descriptor() const { return FFd; }

 private:
  explicit TFolderBeneath(int fd) : FFd(fd) {}
  int FFd;
};

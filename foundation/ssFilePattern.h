#pragma once
// The path arithmetic that the file-operation components share: a path taken apart into its
// folder part and mask, folder levels with wildcards, renaming masks, and a file search that
// closes itself. Purely textual but for NamesFolder and TssFileSearch.

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Types.h"
#include "platform/win/Find.h"

enum TssFileAttribute { atReadOnly, atHidden, atSystem, atDirectory };
using TssFileAttributes = TSet<TssFileAttribute>;

// The search attributes of the kinds in the set.
Integer SearchAttributeOf(TssFileAttributes kinds);
// A read-only entry takes part only with atReadOnly.
bool PassesReadOnly(const TSearchRec& rec, TssFileAttributes kinds);

// The names a synchronising copy produced, for deleting the rest.
struct TssCopyFileList_ {
  std::unique_ptr<TssCopyFileList_> Next;
  String FileName;
};

bool IsDotsName(const String& name);
bool IsFolderEntry(const TSearchRec& rec);
bool IsFolderLinkEntry(const TSearchRec& rec);
// A link, to a file or to a folder.
bool IsLinkEntry(const TSearchRec& rec);
// ":" at the second position.
bool HasDriveLetter(const String& path);
// How a path whose file-name part is not empty is read: as a file name or mask always
// (frNamePart), or as a folder when a folder of that name exists (frExistingFolder).
enum class TssFolderRule { frNamePart, frExistingFolder };
// The file-name part is empty (a final "\" or a bare drive), or by the rule a folder of that
// name exists.
bool NamesFolder(const String& path, TssFolderRule rule = TssFolderRule::frExistingFolder);
// Up to and including the last "\"; empty when there is none.
String FolderPartOf(const String& path);

// Each component of a folder text ending with "\": "C:\A\" gives "C:", "A".
std::vector<String> FolderComponents(const String& folder);
String JoinComponents(const std::vector<String>& parts);
Integer WildcardLevels(const String& folder);

// The folder part around its first component with a wildcard: head (through the "\" before
// it), the component, and the tail from the "\" after it.
struct TWildcardSplit {
  String Head;
  String Wildcard;
  String Tail;
};
TWildcardSplit SplitAtFirstWildcardFolder(const String& folder);

// The name renamed by the mask ("*.BAK" gives the same base with the extension BAK; "?x.*"
// makes abc.txt axc.txt).
String ApplyMask(const String& name, const String& mask);

// The target names that copying SF + SM to the mask DM produces: each entry of the kinds, and
// each sub-folder when SM has wildcards. False when the search failed.
bool CollectTargetNames(const String& SF, const String& SM, const String& DM, TssFileAttributes kinds,
                        std::unique_ptr<TssCopyFileList_>& List);

// The names of the list, compared without regard to case.
bool ListHolds(const TssCopyFileList_* list, const String& name);

// Deletes what a synchronising copy into the folder DF (ending with "\") did not produce, each
// entry through Delete (a folder as its name and "\"): every file the list lacks, and every
// sub-folder but a listed one when KeepListedFolders. While it deletes, Kinds holds every kind,
// so that Delete takes read-only, hidden and system entries and folders too; Kinds and Count
// are as before afterwards. False at the first delete that fails.
bool DeleteRestOfFolder(const String& DF, const TssCopyFileList_* List, bool KeepListedFolders,
                        TssFileAttributes& Kinds, Integer& Count, const std::function<bool(const String&)>& Delete);

// A path as folder part (ending with "\") and mask ("*.*" for a folder; ".*" added to a
// wildcard mask without extension), the folder read by the rule.
struct TssSplitPath {
  String Folder;
  String Mask;
  String Name;  // the name part as given

  explicit TssSplitPath(const String& path, TssFolderRule rule = TssFolderRule::frExistingFolder);
};

class TssFileSearch {
 public:
  TssFileSearch(const String& pattern, Integer attr) : FResult(FindFirst(pattern, attr, FRec)) {}
  ~TssFileSearch() { FindClose(FRec); }
  TssFileSearch(const TssFileSearch&) = delete;
  TssFileSearch& operator=(const TssFileSearch&) = delete;

  bool Found() const { return FResult == 0; }
  // The search ended without an error of its own (nothing or no more found).
  bool Ended() const;
  const TSearchRec& Rec() const { return FRec; }
  void Next() { FResult = FindNext(FRec); }

 private:
  TSearchRec FRec;
  Integer FResult;
};

#pragma once
// The platform's string lists: TStrings, the abstract list of strings with objects, and
// TStringList, the list that stores them, optionally sorted.

#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"

// Text encodings of loading and saving. Default is the ANSI code page (932), without a
// byte-order mark; Unicode is UTF-16 little-endian.
enum class TEncodingKind { Default, UTF8, Unicode, BigEndianUnicode };

// The parsers of the lists, for readers that need the pieces without a list of them.
// Each line of text as SetText splits it: at CR, LF or CR LF, up to a U+0000.
void ForEachTextLine(std::u16string_view text, const std::function<void(std::u16string_view line)>& line);
// Each item of text as SetDelimitedText parses it (SetCommaText: not strict, ',' and '"').
void ForEachDelimitedItem(std::u16string_view text, bool strict, char16_t delimiter, char16_t quoteChar,
                          const std::function<void(String&& item)>& item);
// The text of a file as LoadFromFile reads it: by its byte-order mark, else the ANSI code page.
String LoadTextFromFile(const String& fileName);

class TStrings : public TObject {
  CLASS_INFO(TStrings, TObject)

 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  // What a descendant stores.
  virtual Integer Count() const = 0;
  virtual String Get(Integer index) const = 0;
  // Replaces the string, keeping its object.
  virtual void Put(Integer index, const String& s);
  virtual TObject* GetObject(Integer index) const;
  virtual void PutObject(Integer index, TObject* object);
  virtual void Clear() = 0;
  virtual void Delete(Integer index) = 0;
  virtual void Insert(Integer index, const String& s) = 0;
  virtual void InsertObject(Integer index, const String& s, TObject* object);

  virtual Integer Add(const String& s);
  virtual Integer AddObject(const String& s, TObject* object);
  void AddStrings(const TStrings& strings);
  // Replaces the contents and the text settings by those of source.
  virtual void Assign(const TStrings& source);
  virtual void Exchange(Integer index1, Integer index2);
  virtual void Move(Integer curIndex, Integer newIndex);

  virtual Integer IndexOf(const String& s) const;
  Integer IndexOfName(const String& name) const;
  Integer IndexOfObject(const TObject* object) const;

  String Strings(Integer index) const { return Get(index); }
  TObject* Objects(Integer index) const { return GetObject(index); }

  // "name=value" lines. A line without the separator has an empty name and value.
  String Names(Integer index) const;
  String Values(const String& name) const;
  // Setting "" removes the entry; a new entry is added at the end (or at its sorted place).
  void SetValue(const String& name, const String& value);
  String ValueFromIndex(Integer index) const;
  void SetValueFromIndex(Integer index, const String& value);
  char16_t NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char16_t separator) { FNameValueSeparator = separator; }

  // Every line followed by CR LF; setting splits on CR LF, LF or CR.
  String Text() const;
  void SetText(const String& text);

  // Items joined by Delimiter, quoted with QuoteChar where needed. Without StrictDelimiter,
  // blanks and control characters also separate items.
  String DelimitedText() const;
  void SetDelimitedText(const String& text);
  // DelimitedText with ",", '"' and StrictDelimiter off, whatever the settings.
  String CommaText() const;
  void SetCommaText(const String& text);
  char16_t Delimiter() const { return FDelimiter; }
  void SetDelimiter(char16_t delimiter) { FDelimiter = delimiter; }
  char16_t QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char16_t quoteChar) { FQuoteChar = quoteChar; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool strict) { FStrictDelimiter = strict; }

  // Loading detects a byte-order mark (UTF-8, UTF-16LE, UTF-16BE), else reads code page 932;
  // an explicit encoding only skips its own mark. The encoding used is kept for saving.
  void LoadFromStream(TStream& stream);
  void LoadFromStream(TStream& stream, TEncodingKind encoding);
  void LoadFromFile(const String& fileName);
  void LoadFromFile(const String& fileName, TEncodingKind encoding);
  // Saving uses the encoding found at load (code page 932 before any load), with its mark
  // when WriteBOM is set; lines end with CR LF.
  void SaveToStream(TStream& stream) const;
  void SaveToStream(TStream& stream, TEncodingKind encoding) const;
  void SaveToFile(const String& fileName) const;
  void SaveToFile(const String& fileName, TEncodingKind encoding) const;
  TEncodingKind Encoding() const { return FEncoding; }
  bool WriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool writeBOM) { FWriteBOM = writeBOM; }

  // Nested; SetUpdateState runs on the outermost begin and end.
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  // The comparison of IndexOf and IndexOfName: negative, zero or positive; AnsiCompareText here.
  virtual Integer CompareStrings(const String& s1, const String& s2) const;

 protected:
  virtual void SetUpdateState(bool updating);
  // Runs work between BeginUpdate and EndUpdate, ending the update also when work throws.
  template <class Work>
  void Updating(Work&& work);

 private:
  void AddItems(const String& text, bool strict, char16_t delimiter, char16_t quoteChar);
  String JoinItems(bool strict, char16_t delimiter, char16_t quoteChar) const;

  char16_t FNameValueSeparator = u'=';
  char16_t FDelimiter = u',';
  char16_t FQuoteChar = u'"';
  bool FStrictDelimiter = false;
  TEncodingKind FEncoding = TEncodingKind::Default;
  bool FWriteBOM = true;
  Integer FUpdateCount = 0;
};

// Holds a list in its update state while the guard lives: BeginUpdate now, EndUpdate however
// the scope ends. An error of the change event that EndUpdate fires passes on as a clean-up's
// error does (ScopeExit.h).
class [[nodiscard]] TStringsUpdate {
 public:
  explicit TStringsUpdate(TStrings& strings) : FStrings(strings) { FStrings.BeginUpdate(); }
  ~TStringsUpdate() noexcept(false);
  TStringsUpdate(const TStringsUpdate&) = delete;
  TStringsUpdate& operator=(const TStringsUpdate&) = delete;

 private:
  TStrings& FStrings;
  int FUnwinding = std::uncaught_exceptions();
};

template <class Work>
void TStrings::Updating(Work&& work) {
  const TStringsUpdate update(*this);
  work();
}

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Compares the items at two positions of list.
using TStringListSortCompare = std::function<Integer(TStringList& list, Integer index1, Integer index2)>;

class TStringList : public TStrings {
  CLASS_INFO(TStringList, TStrings)

 public:
  TStringList() = default;
  explicit TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
  ~TStringList() override;

  Integer Count() const override { return static_cast<Integer>(FItems.size()); }
  String Get(Integer index) const override;
  // Not allowed on a sorted list.
  void Put(Integer index, const String& s) override;
  TObject* GetObject(Integer index) const override;
  // The object replaced is not freed, also when the list owns its objects.
  void PutObject(Integer index, TObject* object) override;
  void Clear() override;
  void Delete(Integer index) override;
  // Not allowed on a sorted list.
  void Insert(Integer index, const String& s) override;
  void InsertObject(Integer index, const String& s, TObject* object) override;
  // A sorted list inserts at the string's place, as Duplicates says; an ignored duplicate
  // gives the index of the one already there.
  Integer Add(const String& s) override;
  Integer AddObject(const String& s, TObject* object) override;
  // Also takes Sorted, Duplicates and CaseSensitive of another string list.
  void Assign(const TStrings& source) override;
  void Exchange(Integer index1, Integer index2) override;
  // Not allowed on a sorted list.
  void Move(Integer curIndex, Integer newIndex) override;
  Integer IndexOf(const String& s) const override;

  // Binary search of a sorted list: true when found; index is where s is or belongs (with
  // dupAccept the first of equal strings).
  bool Find(const String& s, Integer& index) const;
  void Sort();
  void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool caseSensitive);
  // An owning list frees the object of an item it deletes, and all of them when cleared.
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool ownsObjects) { FOwnsObjects = ownsObjects; }

  // Outside an update each change fires OnChanging before and OnChange after; inside one,
  // OnChanging fires before the first change and OnChange once at the outermost EndUpdate,
  // only when something changed.
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  // AnsiCompareStr when CaseSensitive, else AnsiCompareText; also the order of Sort and Find.
  Integer CompareStrings(const String& s1, const String& s2) const override;

 protected:
  void SetUpdateState(bool updating) override;
  void Changing();
  // Fires OnChange (outside an update); a descendant adds what a change means to it.
  virtual void Changed();

 private:
  struct TStringItem {
    String FString;
    TObject* FObject;
  };

  void InsertItem(Integer index, const String& s, TObject* object);
  void CheckIndex(Integer index) const;
  void CheckUnsorted() const;
  void FreeObjects(std::vector<TStringItem>& items);

  std::vector<TStringItem> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  bool FChangedInUpdate = false;
};

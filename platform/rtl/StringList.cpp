/*
 * Keeps lists of strings with attached objects and converts them to and from lines, delimited
 * text, name-value entries and encoded streams. The abstract base works through a few virtual
 * primitives, so parsing, loading and assigning all end in the descendant's own adding and
 * inserting. Loading takes bytes through encoding detection, decoding and line splitting; saving
 * goes the other way. The storing list announces item changes in pairs, before and after, and bulk
 * operations wrap them in a counted update so that listeners hear only once. Its binary search
 * relies on the items being in comparison order, so inserting, replacing or moving by position is
 * refused while the list is sorted.
 */
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/PointerList.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TextScan.h"

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

// U+0000 is left out on purpose: the item parser reads it past the end of the text, and skipping
// blanks would never stop if it counted as one.
bool IsBlankOrControl(char16_t c) { return c >= 0x0001 && c <= 0x0020; }

struct TPreamble {
  TEncodingKind Encoding;
  std::string_view Bytes;
};

// No mark is the beginning of another, so the order of the entries does not matter. Default has no
// entry and therefore no mark.
constexpr TPreamble kPreambles[] = {
    {TEncodingKind::UTF8, "\xEF\xBB\xBF"},
    {TEncodingKind::Unicode, "\xFF\xFE"},
    {TEncodingKind::BigEndianUnicode, "\xFE\xFF"},
};

std::string_view PreambleOf(TEncodingKind encoding) {
  for (const TPreamble& preamble : kPreambles) {
    if (preamble.Encoding == encoding) return preamble.Bytes;
  }
  return {};
}

bool StartsWith(const std::string& bytes, std::string_view prefix) {
  return !prefix.empty() && bytes.compare(0, prefix.size(), prefix) == 0;
}

TEncodingKind DetectEncoding(const std::string& bytes) {
  for (const TPreamble& preamble : kPreambles) {
    if (StartsWith(bytes, preamble.Bytes)) return preamble.Encoding;
  }
  return TEncodingKind::Default;
}

String DecodeUtf16(std::string_view bytes, bool bigEndian) {
  String text;
  text.reserve(bytes.size() / 2);
  // An odd last byte is dropped: 5 bytes give 2 characters. Little-endian bytes 42 30 become
  // U+3042.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    text += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  }
  return text;
}

std::string EncodeUtf16(const String& text, bool bigEndian) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t c : text) {
    const auto high = static_cast<char>(c >> 8);
    const auto low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

String Decode(const std::string& bytes, TEncodingKind encoding) {
  const std::string_view body = std::string_view(bytes).substr(
      StartsWith(bytes, PreambleOf(encoding)) ? PreambleOf(encoding).size() : 0);
  switch (encoding) {
    case TEncodingKind::UTF8:
      return Utf8ToString(body);
    case TEncodingKind::Unicode:
      return DecodeUtf16(body, false);
    case TEncodingKind::BigEndianUnicode:
      return DecodeUtf16(body, true);
    default:
      return AnsiToString(AnsiString(body));
  }
}

std::string Encode(const String& text, TEncodingKind encoding) {
  switch (encoding) {
    case TEncodingKind::UTF8:
      return StringToUtf8(text);
    case TEncodingKind::Unicode:
      return EncodeUtf16(text, false);
    case TEncodingKind::BigEndianUnicode:
      return EncodeUtf16(text, true);
    default:
      return StringToAnsi(text);
  }
}

std::string ReadRest(TStream& stream) {
  // Only the bytes from the current position on are read, so a mark is looked for there and not at
  // the start of the stream. A position beyond the end counts as nothing left.
  std::string bytes(static_cast<std::size_t>(std::max<Int64>(stream.Size() - stream.Position(), 0)), '\0');
  const Integer read = stream.Read(bytes.data(), static_cast<Integer>(bytes.size()));
  // Cut to what really arrived, so a short read leaves no zero bytes at the end; it is not an
  // error here.
  bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
  return bytes;
}

[[noreturn]] void RaiseIndexError(Integer index) {
  throw EStringListError(u"リストのインデックスが範囲を超えています (" + IntToStr(index) + u")");
}

}  // namespace

void ForEachTextLine(std::u16string_view text, const std::function<void(std::u16string_view line)>& line) {
  const std::u16string_view view = text.substr(0, text.find(u'\0'));
  std::size_t p = 0;
  while (p < view.size()) {
    // When no break is left, find_first_of gives npos, and min turns that into the end of the
    // text.
    const std::size_t end = std::min(view.find_first_of(u"\r\n", p), view.size());
    line(view.substr(p, end - p));
    p = end;
    // CR and LF are each optional but taken in this order, so CR LF is one break while LF CR is
    // two. "a\r\n\r\nb" gives "a", "" and "b"; a break at the very end adds no empty line.
    if (p < view.size() && view[p] == kCR) ++p;
    if (p < view.size() && view[p] == kLF) ++p;
  }
}

// The platform's parser: without strict, blanks and control characters around items are
// skipped and end an unquoted item; a delimiter that ends the text adds an empty item.
void ForEachDelimitedItem(std::u16string_view text, bool strict, char16_t delimiter, char16_t quoteChar,
                          const std::function<void(String&& item)>& item) {
  const std::u16string_view view = text.substr(0, text.find(u'\0'));
  const auto at = [&](std::size_t i) { return i < view.size() ? view[i] : u'\0'; };
  const auto skipBlanks = [&](std::size_t& p) {
    while (!strict && IsBlankOrControl(at(p))) ++p;
  };
  std::size_t p = 0;
  skipBlanks(p);
  while (p < view.size()) {
    if (at(p) == quoteChar) {
      // The loop relies on ExtractQuoted moving p past the quoted item.
      item(ExtractQuoted(view, p, quoteChar));
    } else {
      const std::size_t start = p;
      while (p < view.size() && (strict || view[p] > u' ') && view[p] != delimiter) ++p;
      item(String(view.substr(start, p - start)));
    }
    skipBlanks(p);
    // Without a delimiter here the next item simply starts, which is how blanks alone separate
    // items when not strict. With ',' as delimiter, "a b,c," gives "a", "b", "c" and, for the
    // delimiter that ends the text, "".
    if (at(p) != delimiter) continue;
    if (p + 1 == view.size()) item(String());
    ++p;
    skipBlanks(p);
  }
}

// TStrings

void TStrings::Put(Integer index, const String& s) {
  Updating([&] {
    // Read before Delete, which takes the object out of the list together with its string.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
  });
}

TObject* TStrings::GetObject(Integer) const { return nullptr; }

// A descendant that stores no objects can leave this pair alone: AddObject and InsertObject then
// keep the string and drop the object.
void TStrings::PutObject(Integer, TObject*) {}

void TStrings::InsertObject(Integer index, const String& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

Integer TStrings::Add(const String& s) {
  const Integer index = Count();
  Insert(index, s);
  return index;
}

Integer TStrings::AddObject(const String& s, TObject* object) {
  const Integer index = Add(s);
  // The index comes from Add and is not assumed to be the last one, because a descendant may place
  // the string elsewhere.
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  Updating([&] {
    for (Integer i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
  });
}

void TStrings::Assign(const TStrings& source) {
  // Clearing would otherwise empty the source before it is copied.
  if (&source == this) return;
  Updating([&] {
    Clear();
    FNameValueSeparator = source.FNameValueSeparator;
    FDelimiter = source.FDelimiter;
    FQuoteChar = source.FQuoteChar;
    FStrictDelimiter = source.FStrictDelimiter;
    FEncoding = source.FEncoding;
    FWriteBOM = source.FWriteBOM;
    AddStrings(source);
  });
}

void TStrings::Exchange(Integer index1, Integer index2) {
  Updating([&] {
    const String s1 = Get(index1);
    TObject* object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, object1);
  });
}

void TStrings::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  Updating([&] {
    const String s = Get(curIndex);
    TObject* object = GetObject(curIndex);
    // Detached first, so that an owning list does not free it.
    PutObject(curIndex, nullptr);
    Delete(curIndex);
    // newIndex counts in the list without the moved item: moving 0 to 2 in a, b, c gives b, c, a.
    InsertObject(newIndex, s, object);
  });
}

Integer TStrings::IndexOf(const String& s) const {
  for (Integer i = 0; i < Count(); ++i) {
    // CompareStrings is virtual, so a descendant's case rule applies here and in IndexOfName.
    if (CompareStrings(Get(i), s) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfName(const String& name) const {
  for (Integer i = 0; i < Count(); ++i) {
    const String s = Get(i);
    // The first separator splits the line: "a=b=c" has the name "a" and the value "b=c". A line
    // without one is never a match, not even for an empty name.
    const std::size_t separator = s.find(FNameValueSeparator);
    if (separator != String::npos && CompareStrings(s.substr(0, separator), name) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(const TObject* object) const {
  for (Integer i = 0; i < Count(); ++i) {
    if (GetObject(i) == object) return i;
  }
  return -1;
}

String TStrings::Names(Integer index) const {
  const String s = Get(index);
  const std::size_t separator = s.find(FNameValueSeparator);
  if (separator == String::npos) return String();
  return s.substr(0, separator);
}

String TStrings::Values(const String& name) const {
  const Integer index = IndexOfName(name);
  if (index < 0) return String();
  return ValueFromIndex(index);
}

void TStrings::SetValue(const String& name, const String& value) {
  const Integer index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  const String line = name + FNameValueSeparator + value;
  if (index < 0) {
    Add(line);
  } else {
    // Put keeps the object attached to the line. A sorted TStringList refuses Put, so replacing an
    // existing value needs an unsorted list.
    Put(index, line);
  }
}

String TStrings::ValueFromIndex(Integer index) const {
  if (index < 0) return String();
  const String s = Get(index);
  const std::size_t separator = s.find(FNameValueSeparator);
  if (separator == String::npos) return String();
  return s.substr(separator + 1);
}

void TStrings::SetValueFromIndex(Integer index, const String& value) {
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  if (index < 0) {
    // A negative index stands for no entry, so the value is added under an empty name.
    Add(FNameValueSeparator + value);
    return;
  }
  Put(index, Names(index) + FNameValueSeparator + value);
}

String TStrings::Text() const {
  String text;
  for (Integer i = 0; i < Count(); ++i) {
    text += Get(i);
    // The last line gets its break too, so an empty last line survives a round trip: "a" and ""
    // become "a\r\n\r\n", which splits into the same two lines.
    text += u"\r\n";
  }
  return text;
}

void TStrings::SetText(const String& text) {
  Updating([&] {
    Clear();
    ForEachTextLine(text, [this](std::u16string_view line) { Add(String(line)); });
  });
}

String TStrings::JoinItems(bool strict, char16_t delimiter, char16_t quoteChar) const {
  // One empty string would join to the same text as an empty list; the pair of quotes lets it come
  // back as one item.
  if (Count() == 1 && Get(0).empty()) return String{quoteChar, quoteChar};
  const auto needsQuotes = [&](const String& s) {
    for (const char16_t c : UpToNul(s)) {
      // Blanks need quotes only when the parser would split at them: with ',' as delimiter, the
      // item a b is quoted when not strict and left bare when strict.
      if (c == quoteChar || c == delimiter || (!strict && IsBlankOrControl(c))) return true;
    }
    return false;
  };
  String text;
  for (Integer i = 0; i < Count(); ++i) {
    if (i > 0) text += delimiter;
    const String s = Get(i);
    text += needsQuotes(s) ? AnsiQuotedStr(s, quoteChar) : s;
  }
  return text;
}

void TStrings::AddItems(const String& text, bool strict, char16_t delimiter, char16_t quoteChar) {
  ForEachDelimitedItem(text, strict, delimiter, quoteChar, [this](String&& item) { Add(item); });
}

String TStrings::DelimitedText() const { return JoinItems(FStrictDelimiter, FDelimiter, FQuoteChar); }

void TStrings::SetDelimitedText(const String& text) {
  Updating([&] {
    Clear();
    AddItems(text, FStrictDelimiter, FDelimiter, FQuoteChar);
  });
}

String TStrings::CommaText() const { return JoinItems(false, u',', u'"'); }

void TStrings::SetCommaText(const String& text) {
  Updating([&] {
    Clear();
    AddItems(text, false, u',', u'"');
  });
}

void TStrings::LoadFromStream(TStream& stream) {
  const std::string bytes = ReadRest(stream);
  const TEncodingKind encoding = DetectEncoding(bytes);
  SetText(Decode(bytes, encoding));
  // Set last, so the previous encoding stays when decoding or a change event throws.
  FEncoding = encoding;
}

void TStrings::LoadFromStream(TStream& stream, TEncodingKind encoding) {
  SetText(Decode(ReadRest(stream), encoding));
  FEncoding = encoding;
}

void TStrings::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

String LoadTextFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  const std::string bytes = ReadRest(stream);
  // No lines are split here, so the breaks stay as the file has them.
  return Decode(bytes, DetectEncoding(bytes));
}

void TStrings::LoadFromFile(const String& fileName, TEncodingKind encoding) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream, encoding);
}

void TStrings::SaveToStream(TStream& stream) const { SaveToStream(stream, FEncoding); }

void TStrings::SaveToStream(TStream& stream, TEncodingKind encoding) const {
  // Default yields an empty mark even with FWriteBOM set. An empty list saved as UTF-8 with its
  // mark still writes three bytes.
  std::string bytes = FWriteBOM ? std::string(PreambleOf(encoding)) : std::string();
  bytes += Encode(Text(), encoding);
  stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TStrings::SaveToFile(const String& fileName) const { SaveToFile(fileName, FEncoding); }

void TStrings::SaveToFile(const String& fileName, TEncodingKind encoding) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream, encoding);
}

void TStrings::BeginUpdate() {
  // Called before the count rises, so an exception from SetUpdateState leaves the list outside the
  // update.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count never goes below zero.
  if (FUpdateCount == 0) return;
  // Lowered before SetUpdateState runs, because TStringList::Changed fires OnChange only at a
  // count of 0.
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

// EndUpdate can run an OnChange handler that throws, and a destructor without noexcept(false)
// would then end the program. FUnwinding is the number of exceptions in flight when the guard was
// made, so a higher number now means that the scope is being left by an error.
TStringsUpdate::~TStringsUpdate() noexcept(false) {
  auto end = [this] { FStrings.EndUpdate(); };
  RunCleanUp(end, FUnwinding);
}

Integer TStrings::CompareStrings(const String& s1, const String& s2) const { return AnsiCompareText(s1, s2); }

void TStrings::SetUpdateState(bool) {}

// TStringList

TStringList::~TStringList() {
  // The handlers go first, so an object's destructor that touches the list cannot call them any
  // more.
  OnChange = nullptr;
  OnChanging = nullptr;
  FreeObjects(FItems);
}

String TStringList::Get(Integer index) const {
  CheckIndex(index);
  return FItems[index].FString;
}

void TStringList::Put(Integer index, const String& s) {
  CheckUnsorted();
  CheckIndex(index);
  Changing();
  FItems[index].FString = s;
  Changed();
}

TObject* TStringList::GetObject(Integer index) const {
  CheckIndex(index);
  return FItems[index].FObject;
}

void TStringList::PutObject(Integer index, TObject* object) {
  // Sorted lists are accepted here, since objects play no part in the order.
  CheckIndex(index);
  Changing();
  FItems[index].FObject = object;
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list is no change and fires no events.
  if (FItems.empty()) return;
  Changing();
  // Emptied before the objects go, so that a destructor never sees a half-cleared list.
  std::vector<TStringItem> items = std::exchange(FItems, {});
  FreeObjects(items);
  Changed();
}

void TStringList::Delete(Integer index) {
  CheckIndex(index);
  Changing();
  TObject* object = FItems[index].FObject;
  FItems.erase(FItems.begin() + index);
  // Freed only after its item is erased, so the object's destructor finds a list that no longer
  // refers to it.
  if (FOwnsObjects) delete object;
  Changed();
}

void TStringList::Insert(Integer index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(Integer index, const String& s, TObject* object) {
  CheckUnsorted();
  // An index equal to Count is valid here and appends.
  if (index < 0 || index > Count()) RaiseIndexError(index);
  InsertItem(index, s, object);
}

Integer TStringList::Add(const String& s) { return AddObject(s, nullptr); }

Integer TStringList::AddObject(const String& s, TObject* object) {
  Integer index = Count();
  // An unsorted list keeps the index at the end; otherwise Find overwrites it with the string's
  // place. With dupAccept that is in front of the equal strings already there. With dupIgnore the
  // object passed in is not stored, so the list does not take it over even when it owns its
  // objects.
  if (FSorted && Find(s, index)) {
    if (FDuplicates == TDuplicates::dupIgnore) return index;
    if (FDuplicates == TDuplicates::dupError) throw EStringListError(u"重複は許されません");
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Assign(const TStrings& source) {
  TStrings::Assign(source);
  const auto* list = dynamic_cast<const TStringList*>(&source);
  // Any other kind of source leaves the three settings below as they were.
  if (list == nullptr || list == this) return;
  FCaseSensitive = list->FCaseSensitive;
  FDuplicates = list->FDuplicates;
  // Assigned directly and not through SetSorted, so no sort runs: a list that was unsorted has
  // just received the items in the source's order.
  FSorted = list->FSorted;
}

void TStringList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FItems[index1], FItems[index2]);
  Changed();
}

void TStringList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  CheckUnsorted();
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Changing();
  TStringItem item = std::move(FItems[curIndex]);
  FItems.erase(FItems.begin() + curIndex);
  FItems.insert(FItems.begin() + newIndex, std::move(item));
  Changed();
}

Integer TStringList::IndexOf(const String& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  Integer index;
  return Find(s, index) ? index : -1;
}

// The platform's binary search: without dupAccept it stops at the first equal string it meets.
bool TStringList::Find(const String& s, Integer& index) const {
  // The list must already be in CompareStrings order. Searching b in a, b, b, b, c meets index 2
  // first. With dupAccept the search goes on to the left and ends with index 1; otherwise l jumps
  // to 2, passes h and ends the loop. When nothing matches, l is the place to insert, which is 0
  // for an empty list.
  bool found = false;
  Integer l = 0;
  Integer h = Count() - 1;
  while (l <= h) {
    const Integer i = (l + h) >> 1;
    const Integer c = CompareStrings(FItems[i].FString, s);
    if (c < 0) {
      l = i + 1;
      continue;
    }
    h = i - 1;
    if (c == 0) {
      found = true;
      if (FDuplicates != TDuplicates::dupAccept) l = i;
    }
  }
  index = l;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList& list, Integer i, Integer j) {
    return list.CompareStrings(list.FItems[i].FString, list.FItems[j].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A sorted list is left alone, because an order by some other comparison would break Find.
  if (FSorted || Count() < 2) return;
  Changing();
  // The sort sees only positions. Whole items are swapped, so each object stays with its string,
  // and compare must read the items afresh on each call.
  PlatformQuickSort(
      0, Count() - 1, [&](Integer i, Integer j) { return compare(*this, i, j); },
      [&](Integer i, Integer j) { std::swap(FItems[i], FItems[j]); });
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == FSorted) return;
  // Sorting comes before the flag, as CustomSort does nothing once FSorted is set. Duplicates
  // already in the list stay, whatever FDuplicates says.
  if (sorted) Sort();
  FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == FCaseSensitive) return;
  // Switched before sorting again, so that the new order follows the new rule.
  FCaseSensitive = caseSensitive;
  if (!FSorted) return;
  // Sort leaves a sorted list alone, so it is unsorted for the moment.
  FSorted = false;
  SetSorted(true);
}

Integer TStringList::CompareStrings(const String& s1, const String& s2) const {
  return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    FChangedInUpdate = false;
    return;
  }
  // The outermost end of an update in which nothing changed fires no event.
  if (!FChangedInUpdate) return;
  FChangedInUpdate = false;
  Changed();
}

void TStringList::Changing() {
  if (UpdateCount() > 0) {
    if (FChangedInUpdate) return;
    // Marked before the handler runs, so changes made by the handler itself do not fire OnChanging
    // again in the same update. SetText with three lines on a filled list thus fires OnChanging
    // once, at Clear, and OnChange once at the end.
    FChangedInUpdate = true;
  }
  if (OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  // The method runs for each change, also during an update, and once more at its end; an override
  // that wants only the final call has to test UpdateCount itself.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// Checks neither the index nor the order; InsertObject and AddObject settle both before calling.
void TStringList::InsertItem(Integer index, const String& s, TObject* object) {
  Changing();
  FItems.insert(FItems.begin() + index, TStringItem{s, object});
  Changed();
}

void TStringList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
}

void TStringList::CheckUnsorted() const {
  if (FSorted) throw EStringListError(u"ソート済みのリストでは実行できない操作です");
}

void TStringList::FreeObjects(std::vector<TStringItem>& items) {
  if (!FOwnsObjects) return;
  // The pointer is cleared before the object is deleted, so a destructor that looks into the list
  // finds null in its item and not a dangling pointer.
  for (TStringItem& item : items) delete std::exchange(item.FObject, nullptr);
}

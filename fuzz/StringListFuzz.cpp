// Comma text, delimited text and line text of the string list: a list of fuzzed items joined
// and split again is the same list, and splitting fuzzed text is stable under a further join
// and split.

#include <vector>

#include "fuzz/FuzzFiles.h"
#include "platform/rtl/StringList.h"

namespace {

std::vector<String> Items(const TStrings& list) {
  std::vector<String> items;
  for (Integer i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
  return items;
}

// A quote or delimiter that blanks would swallow outside strict mode cannot round-trip.
bool UsableMark(char16_t mark, bool strict) { return mark != u'\0' && (strict || mark > u' '); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const bool strict = data.ConsumeBool();
  const char16_t delimiter = data.ConsumeIntegral<char16_t>();
  const char16_t quote = data.ConsumeIntegral<char16_t>();
  TStringList source;
  const int count = data.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < count; ++i) source.Add(WithoutNul(FuzzText(data, 16)));
  const String text = WithoutNul(FuzzText(data, 256));

  TStringList copy;
  copy.SetCommaText(source.CommaText());
  if (Items(copy) != Items(source)) InvariantFailed("comma text does not give its items back");

  if (UsableMark(delimiter, strict) && UsableMark(quote, strict) && delimiter != quote) {
    for (TStringList* list : {&source, &copy}) {
      list->SetDelimiter(delimiter);
      list->SetQuoteChar(quote);
      list->SetStrictDelimiter(strict);
    }
    copy.SetDelimitedText(source.DelimitedText());
    if (Items(copy) != Items(source)) InvariantFailed("delimited text does not give its items back");
    source.SetDelimitedText(text);
    copy.SetDelimitedText(source.DelimitedText());
    if (Items(copy) != Items(source)) InvariantFailed("split delimited text changes when joined and split again");
  }

  source.SetCommaText(text);
  copy.SetCommaText(source.CommaText());
  if (Items(copy) != Items(source)) InvariantFailed("split comma text changes when joined and split again");
  source.SetText(text);
  copy.SetText(source.Text());
  if (Items(copy) != Items(source)) InvariantFailed("lines change when joined and split again");
  return 0;
}

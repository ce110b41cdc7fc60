#pragma once
// The library's string list: the platform's string list with a comma text that keeps spaces
// inside items.

#include "platform/rtl/StringList.h"

class TssStringList : public TStringList {
  CLASS_INFO(TssStringList, TStringList)

 public:
  using TStringList::TStringList;

  // Reading gives the platform's comma text. Writing replaces the list, in one update, by the
  // items of text split at commas and control characters only: blanks stay part of an item,
  // and a comma that ends the text adds no empty item.
  String SpaceDivCommaText() const { return CommaText(); }
  void SetSpaceDivCommaText(const String& text);
};

/*
 * Builds the typed readers and writers of an ini file on the ReadString, WriteString and
 * ReadSection that a descendant supplies. Each writer turns its value into text for WriteString,
 * and the matching reader turns the text back, falling back on Default when that fails. The
 * existence checks and ReadSectionValues work from the key list of ReadSection. No values are
 * cached here, so each read goes back to the descendant.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Convert.h"

namespace {

// A text read through convert, or Default when the key is missing or the text does not convert.
template <class T, class Convert>
T ReadConverted(TCustomIniFile& ini, const String& Section, const String& Name, T Default, Convert convert) {
  const String text = ini.ReadString(Section, Name, u"");
  // Empty text skips the conversion, so a key with an empty value reads as Default too.
  if (text.empty()) return Default;
  try {
    return convert(text);
  } catch (const EConvertError&) {
    // Only a failed conversion becomes Default; an exception from ReadString, or one of another
    // type, reaches the caller.
    return Default;
  }
}

}  // namespace

TCustomIniFile::TCustomIniFile(String fileName) : FFileName(std::move(fileName)) {}

void TCustomIniFile::ReadSectionValues(const String& Section, TStrings& Strings) {
  // Keys are collected in a list of their own first, so if ReadSection throws, Strings has not
  // been cleared yet.
  TStringList keys;
  ReadSection(Section, keys);
  const TStringsUpdate update(Strings);
  Strings.Clear();
  for (Integer i = 0; i < keys.Count(); ++i) {
    Strings.Add(keys.Strings(i) + u"=" + ReadString(Section, keys.Strings(i), u""));
  }
}

bool TCustomIniFile::SectionExists(const String& Section) {
  TStringList keys;
  ReadSection(Section, keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList keys;
  ReadSection(Section, keys);
  // Goes by the key name alone, so a key with an empty value exists here even though ReadFloat
  // would give its Default.
  return keys.IndexOf(Ident) >= 0;
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  return StrToIntDef(ReadString(Section, Ident, u""), Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  // Default travels through ReadInteger as 1 or 0; a stored 2 reads as true, and the word "true"
  // gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Name, TDateTime Default) {
  return ReadConverted(*this, Section, Name, Default, [](const String& s) { return StrToDate(s); });
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Name, TDateTime Default) {
  return ReadConverted(*this, Section, Name, Default, [](const String& s) { return StrToDateTime(s); });
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Name, TDateTime Default) {
  return ReadConverted(*this, Section, Name, Default, [](const String& s) { return StrToTime(s); });
}

long double TCustomIniFile::ReadFloat(const String& Section, const String& Name, long double Default) {
  return ReadConverted(*this, Section, Name, Default, [](const String& s) { return StrToFloat(s); });
}

void TCustomIniFile::WriteDate(const String& Section, const String& Name, TDateTime Value) {
  WriteString(Section, Name, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Name, TDateTime Value) {
  WriteString(Section, Name, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const String& Section, const String& Name, TDateTime Value) {
  WriteString(Section, Name, TimeToStr(Value));
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Name, long double Value) {
  WriteString(Section, Name, FloatToStr(Value));
}

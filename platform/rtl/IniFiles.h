#pragma once
// The platform's abstract ini file: a file of sections holding "key=value" lines, with typed
// readers and writers that reach the file only through ReadString and WriteString. Numbers,
// dates and times are written as the Japanese locale's texts of Convert.h and DateTime.h, and
// a text that does not convert reads as the default.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

// A write that the ini file could not carry out.
RTL_EXCEPTION(EIniFileException, Exception);

class TCustomIniFile : public TObject {
  CLASS_INFO(TCustomIniFile, TObject)

 public:
  explicit TCustomIniFile(String fileName);
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const String& FileName() const { return FFileName; }

  // What a descendant stores.
  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  // The key names of a section, the names of all sections, and a section as "key=value" lines.
  virtual void ReadSection(const String& Section, TStrings& Strings) = 0;
  virtual void ReadSections(TStrings& Strings) = 0;
  // Here: every key of ReadSection with its ReadString value.
  virtual void ReadSectionValues(const String& Section, TStrings& Strings);
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  // Brings what the object holds to the file.
  virtual void UpdateFile() = 0;

  // Here: the section has at least one key.
  virtual bool SectionExists(const String& Section);
  // Here: ReadSection lists the key.
  virtual bool ValueExists(const String& Section, const String& Ident);

  // Decimal, or hexadecimal after "$" or "0x"; any other text gives Default.
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  void WriteInteger(const String& Section, const String& Ident, Integer Value);
  // ReadInteger of the key is not 0; a text that is no number gives Default. Written "1" / "0".
  bool ReadBool(const String& Section, const String& Ident, bool Default);
  void WriteBool(const String& Section, const String& Ident, bool Value);
  TDateTime ReadDate(const String& Section, const String& Name, TDateTime Default);
  TDateTime ReadDateTime(const String& Section, const String& Name, TDateTime Default);
  TDateTime ReadTime(const String& Section, const String& Name, TDateTime Default);
  long double ReadFloat(const String& Section, const String& Name, long double Default);
  void WriteDate(const String& Section, const String& Name, TDateTime Value);
  void WriteDateTime(const String& Section, const String& Name, TDateTime Value);
  void WriteTime(const String& Section, const String& Name, TDateTime Value);
  void WriteFloat(const String& Section, const String& Name, long double Value);

 private:
  String FFileName;
};

#pragma once
// The component streaming: a component, its published properties and the properties it
// defines itself (DefineProperties), written to a stream and read back, in the platform's
// binary form format. The stream starts with "TPF0"; a component is its class name and its
// name (short strings), its properties (a name and a value each) up to a null value, then
// its children up to a null value. Values start with a TValueType tag; integers take the
// smallest of vaInt8, vaInt16, vaInt32 and vaInt64 that holds them; strings are vaString
// (up to 255 ASCII characters), vaLString (longer ASCII) or vaWString (UTF-16) and read from
// any string kind; a list is vaList, its values, and a null value.
//
// The children of the root are the components it owns that have a name, each with its
// properties and no children of its own. Reading finds a child among the root's components by name, or makes
// it through the class registered under its class name (with the root as owner). Properties
// of an object property that is not a component (a font) are written with dotted names
// ("Font.Name"); a component in a property is written as its name and found among the
// root's components when reading ends.
//
// With an ancestor (WriteDescendent, an inherited form), a published property is written
// only when it differs from the ancestor's; what a component defines itself decides by
// Filer.Ancestor(). Reading marks every component it reads csLoading and csReading, and at
// the end calls Loaded of each that is still loading, the root first.

#include <functional>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

enum TValueType : Byte {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String
};

RTL_EXCEPTION(EClassNotFound, EReadError);

class TFiler;
class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader& reader)>;
using TWriterProc = std::function<void(TWriter& writer)>;

// What a stream reader makes for a class name it finds among the children of a root.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(const TClass* cls, TComponentFactory make);

class TFiler : public TObject {
  CLASS_INFO(TFiler, TObject)

 public:
  explicit TFiler(TStream& stream) : FStream(stream) {}
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;

  TStream& Stream() const { return FStream; }
  TComponent* Root() const { return FRoot; }
  // The object whose values a descendant's are compared with while writing; none otherwise.
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* ancestor) { FAncestor = ancestor; }

  // Called from DefineProperties: a writer writes the property when hasData is true; a reader
  // reads it when it is the property the stream holds next.
  virtual void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                              bool hasData) = 0;

 protected:
  TStream& FStream;
  TComponent* FRoot = nullptr;
  TPersistent* FAncestor = nullptr;
};

class TWriter : public TFiler {
  CLASS_INFO(TWriter, TFiler)

 public:
  explicit TWriter(TStream& stream) : TFiler(stream) {}

  void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;

  void WriteSignature();
  // The signature, then the root and its children.
  void WriteRootComponent(TComponent* root);
  // The same, writing only what differs from the ancestor (a root of the same class whose
  // children are matched by name).
  void WriteDescendent(TComponent* root, TComponent* ancestor);
  void WriteComponent(TComponent* component);
  // The published properties, then the defined ones.
  void WriteProperties(const TPersistent* instance);

  void WriteValue(TValueType value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void WriteInteger(Int64 value);
  void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
  void WriteString(const String& value);
  void WriteIdent(const String& ident);
  // A short string (length byte, UTF-8), as names are written; longer names raise EWriteError.
  void WriteStr(const String& value);
  // A property name, with the path of the object property being written.
  void WritePropName(const String& name);

 private:
  void WriteComponentWith(TComponent* component, TPersistent* ancestor, bool withChildren);
  void WritePublished(const TPersistent* instance, const TPersistent* ancestor);

  String FPropPath;
};

class TReader : public TFiler {
  CLASS_INFO(TReader, TFiler)

 public:
  explicit TReader(TStream& stream) : TFiler(stream) {}

  void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;

  // EReadError "Invalid stream format" when the stream does not start with the signature.
  void ReadSignature();
  // Reads the stream's root into root (its properties and its children), then the loading
  // ends as the header says. On an error the components made by the reader are freed and the
  // error goes on.
  void ReadRootComponent(TComponent* root);
  // One property (its name and value) into instance; EReadError "Property X does not exist"
  // when the instance neither publishes nor defines it.
  void ReadProperty(TPersistent* instance);

  TValueType ReadValue();
  // The next byte as a value type, left in the stream.
  TValueType NextValue();
  // EReadError "Invalid property value" unless the next value is what is asked for.
  void ReadListBegin();
  void ReadListEnd();
  // Whether the next value is the null value that ends a list.
  bool EndOfList() { return NextValue() == vaNull; }
  Int64 ReadInt64();
  // An integer that fits 32 bits.
  Integer ReadInteger();
  bool ReadBoolean();
  String ReadString();
  String ReadIdent();
  String ReadStr();
  // Passes over one value of any kind.
  void SkipValue();
  // The name of the property being read (empty once a defined property has taken it).
  const String& PropName() const { return FPropName; }

 private:
  struct TFixup {
    TObject* Instance;
    String Property;
    String Name;
  };
  void ReadComponentData(TComponent* component);
  void ReadChild(TComponent* root, std::vector<TComponent*>& made);
  void ReadPropValue(TObject* instance, const String& name);
  void StartReading(TComponent* component);
  void ResolveFixups();
  [[noreturn]] void PropertyValueError() const;

  String FPropName;
  std::vector<TComponent*> FLoaded;
  std::vector<TFixup> FFixups;
};

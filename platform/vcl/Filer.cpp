/*
 * Writes components to a binary stream and reads them back through their published properties and
 * whatever DefineProperties adds. A component is a class name, a name, a list of property names
 * with values, and a list of children, both lists ended by a vaNull. The writer leaves out values
 * equal to those of an ancestor, and nested objects become dotted property names. The reader finds
 * or creates each child under the root, sets its properties, and puts off component references
 * until the stream is read; Loaded runs last. Reader and writer must agree on every value's form.
 */
#include "platform/vcl/Filer.h"

#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/TypInfo.h"

namespace {

// Four bytes without a closing zero, so sizeof is exactly what is written and compared.
constexpr char Signature[4] = {'T', 'P', 'F', '0'};

// A static inside the function is built at the first call, so classes can register while other
// source files' objects are still being constructed.
std::map<std::string, TComponentFactory>& Factories() {
  static std::map<std::string, TComponentFactory> factories;
  return factories;
}

bool IsAscii(const String& text) {
  for (char16_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// The ordinal of a value name among names (case ignored), or the number itself; -1 when
// neither.
Integer OrdinalOf(const std::vector<String>& names, const String& ident) {
  // Names go before numbers. Numbers are accepted because the writer puts down a set's bit by
  // number when it has no name for it.
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameText(names[i], ident)) return static_cast<Integer>(i);
  }
  Integer number = 0;
  return TryStrToInt(ident, number) ? number : -1;
}

// An ancestor of another class cannot be compared property by property; with null the instance is
// written in full.
const TPersistent* SameClassOr(const TPersistent* ancestor, const TPersistent* instance) {
  if (ancestor == nullptr || ancestor->ClassType() != instance->ClassType()) return nullptr;
  return ancestor;
}

}  // namespace

// A second registration under the same name replaces the first. The lookup in ReadChild minds
// case.
void RegisterComponentClass(const TClass* cls, TComponentFactory make) { Factories()[cls->Name] = std::move(make); }

// ---- TWriter

void TWriter::DefineProperty(const String& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
  // The name goes out only when data follows it, since the reader expects a value after every
  // name.
  if (!hasData || !writeData) return;
  WritePropName(name);
  writeData(*this);
}

void TWriter::WriteSignature() { FStream.WriteBuffer(Signature, sizeof Signature); }

void TWriter::WriteRootComponent(TComponent* root) { WriteDescendent(root, nullptr); }

void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
  FRoot = root;
  WriteSignature();
  WriteComponentWith(root, ancestor, true);
}

// Uses the ancestor currently in force, and writes owned components only when given the root
// itself.
void TWriter::WriteComponent(TComponent* component) {
  WriteComponentWith(component, FAncestor, component == FRoot);
}

// With no properties or children to write, a TEdit named "Ed" takes 11 bytes: 1 + 5 for the class,
// 1 + 2 for the name, and one for the end of each list.
void TWriter::WriteComponentWith(TComponent* component, TPersistent* ancestor, bool withChildren) {
  component->SetComponentStateFlag(csWriting, true);
  // Both guards also run when the stream throws, so neither the writing flag nor a foreign
  // ancestor stays behind.
  const auto writing = ScopeExit([component] { component->SetComponentStateFlag(csWriting, false); });
  WriteStr(component->ClassName());
  WriteStr(component->Name());
  TPersistent* const saved = FAncestor;
  FAncestor = ancestor;
  const auto restore = ScopeExit([this, saved] { FAncestor = saved; });
  WriteProperties(component);
  WriteListEnd();
  if (withChildren) {
    const auto* ancestorComponent = dynamic_cast<const TComponent*>(ancestor);
    for (Integer i = 0; i < component->ComponentCount(); ++i) {
      TComponent* child = component->Components(i);
      // Without a name a component could not be found again (the parts a control owns).
      if (child->Name().empty()) continue;
      // Children are matched to the ancestor's by name; one without a match is written in full.
      TComponent* childAncestor = ancestorComponent ? ancestorComponent->FindComponent(child->Name()) : nullptr;
      // Children do not write their own components: what the root owns forms one flat list, and
      // each child closes an empty one.
      WriteComponentWith(child, childAncestor, false);
    }
  }
  WriteListEnd();
}

void TWriter::WriteProperties(const TPersistent* instance) {
  WritePublished(instance, SameClassOr(FAncestor, instance));
  const_cast<TPersistent*>(instance)->DefineProperties(this);
}

void TWriter::WritePublished(const TPersistent* instance, const TPersistent* ancestor) {
  const bool component = dynamic_cast<const TComponent*>(instance) != nullptr;
  for (const TPropInfo* info : GetPropList(instance->ClassType())) {
    // A component's name is in its header, as the platform does not store the property.
    if (info->Kind == tkMethod || (component && info->Name == u"Name")) continue;
    // The property itself can decline to be stored, whatever its value.
    if (info->IsStored && !info->IsStored(instance)) continue;
    if (info->Kind == tkClass) {
      TObject* value = info->GetObj(instance);
      // A component is written by name as a reference, not by its contents. A null value goes the
      // same way, as there is nothing to descend into.
      if (auto* reference = dynamic_cast<TComponent*>(value); reference || value == nullptr) {
        TObject* before = ancestor ? info->GetObj(ancestor) : nullptr;
        // Without an ancestor, before is null, so nil is written only to override a reference the
        // ancestor has. A property that cannot be set is left out, since the reader could not
        // assign it.
        if (!info->SetObj || value == before) continue;
        WritePropName(info->Name);
        if (reference) {
          WriteIdent(reference->Name());
        } else {
          WriteValue(vaNil);
        }
        continue;
      }
      auto* nested = dynamic_cast<TPersistent*>(value);
      if (nested == nullptr) continue;
      TPersistent* nestedAncestor = ancestor ? dynamic_cast<TPersistent*>(info->GetObj(ancestor)) : nullptr;
      const String savedPath = FPropPath;
      TPersistent* const savedAncestor = FAncestor;
      // Properties of the nested object get its name in front: Color inside Font goes out as
      // "Font.Color", which ReadProperty takes apart again. The ancestor moves down in step, so
      // like is compared with like.
      FPropPath += info->Name + u".";
      FAncestor = nestedAncestor;
      const auto restore = ScopeExit([&] {
        FPropPath = savedPath;
        FAncestor = savedAncestor;
      });
      WriteProperties(nested);
      continue;
    }
    if (!info->IsWritable()) continue;
    if (info->Kind == tkString) {
      const String value = info->GetStr(instance);
      // Without an ancestor even an empty string is written.
      if (ancestor && info->GetStr(ancestor) == value) continue;
      WritePropName(info->Name);
      WriteString(value);
      continue;
    }
    const Int64 value = info->GetOrd(instance);
    if (ancestor && info->GetOrd(ancestor) == value) continue;
    WritePropName(info->Name);
    if (info->Kind == tkSet) {
      WriteValue(vaSet);
      // A value of 5 writes the names of bits 0 and 2, then an empty string as the end. UInt64
      // keeps the shift free of sign extension for bit 63.
      for (Integer bit = 0; bit < 64; ++bit) {
        if (((static_cast<UInt64>(value) >> bit) & 1) == 0) continue;
        WriteStr(bit < static_cast<Integer>(info->EnumNames.size()) ? info->EnumNames[bit] : IntToStr(bit));
      }
      WriteStr(String());
    } else if (info->Kind == tkEnumeration && info->TypeName == u"Boolean") {
      WriteBoolean(value != 0);
    } else if (info->Kind == tkEnumeration && value >= 0 && value < static_cast<Int64>(info->EnumNames.size())) {
      WriteIdent(info->EnumNames[value]);
    } else {
      WriteInteger(value);
    }
  }
}

void TWriter::WriteValue(TValueType value) { FStream.WriteBuffer(&value, 1); }

// Picks the shortest signed form and writes it low byte first whatever the machine's order: 127
// fits vaInt8, but 200 needs vaInt16 and the bytes C8 00.
void TWriter::WriteInteger(Int64 value) {
  auto put = [this](TValueType type, Int64 v, Integer size) {
    WriteValue(type);
    Byte bytes[8];
    for (Integer i = 0; i < size; ++i) bytes[i] = static_cast<Byte>(static_cast<UInt64>(v) >> (8 * i));
    FStream.WriteBuffer(bytes, size);
  };
  if (value >= -128 && value <= 127) return put(vaInt8, value, 1);
  if (value >= -32768 && value <= 32767) return put(vaInt16, value, 2);
  if (value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max()) {
    return put(vaInt32, value, 4);
  }
  put(vaInt64, value, 8);
}

// Pure ASCII goes out a byte a character, with a one-byte length up to 255 and a four-byte one
// beyond: 300 characters give vaLString and 2C 01 00 00. Other text goes out as UTF-16, so it does
// not depend on the code page the reader applies to byte strings.
void TWriter::WriteString(const String& value) {
  auto putLength = [this](UInt64 length) {
    if (length > static_cast<UInt64>(std::numeric_limits<Integer>::max())) throw EWriteError(u"String too long to write");
    const Byte bytes[4] = {static_cast<Byte>(length), static_cast<Byte>(length >> 8), static_cast<Byte>(length >> 16),
                           static_cast<Byte>(length >> 24)};
    FStream.WriteBuffer(bytes, 4);
  };
  if (IsAscii(value)) {
    const std::string bytes(value.begin(), value.end());
    if (bytes.size() <= 255) {
      WriteValue(vaString);
      const Byte length = static_cast<Byte>(bytes.size());
      FStream.WriteBuffer(&length, 1);
    } else {
      WriteValue(vaLString);
      putLength(bytes.size());
    }
    FStream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return;
  }
  WriteValue(vaWString);
  // The length counts UTF-16 units, not bytes; ReadString doubles it.
  putLength(value.size());
  std::vector<Byte> bytes;
  bytes.reserve(value.size() * 2);
  for (char16_t c : value) {
    bytes.push_back(static_cast<Byte>(c));
    bytes.push_back(static_cast<Byte>(c >> 8));
  }
  FStream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

// These four words have value types of their own, without text. ReadIdent turns them back into
// words in this spelling, so "TRUE" comes back as "True".
void TWriter::WriteIdent(const String& ident) {
  if (SameText(ident, u"False")) return WriteValue(vaFalse);
  if (SameText(ident, u"True")) return WriteValue(vaTrue);
  if (SameText(ident, u"nil")) return WriteValue(vaNil);
  if (SameText(ident, u"Null")) return WriteValue(vaNull);
  WriteValue(vaIdent);
  WriteStr(ident);
}

void TWriter::WriteStr(const String& value) {
  const std::string bytes = StringToUtf8(value);
  // The limit counts UTF-8 bytes: 100 characters of three bytes each make 300 and are refused.
  if (bytes.size() > 255) throw EWriteError(u"Name too long to write: " + value);
  const Byte length = static_cast<Byte>(bytes.size());
  FStream.WriteBuffer(&length, 1);
  FStream.WriteBuffer(bytes.data(), length);
}

void TWriter::WritePropName(const String& name) { WriteStr(FPropPath + name); }

// ---- TReader

void TReader::DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc&, bool) {
  // FPropName holds the name ReadProperty is looking for. Clearing it marks the property as
  // claimed, so later DefineProperty calls in the same round do nothing.
  if (FPropName.empty() || !readData || !SameText(name, FPropName)) return;
  FPropName.clear();
  readData(*this);
}

void TReader::ReadSignature() {
  char bytes[sizeof Signature];
  if (FStream.Read(bytes, sizeof bytes) != sizeof bytes || std::memcmp(bytes, Signature, sizeof bytes) != 0) {
    throw EReadError(u"Invalid stream format");
  }
}

// Goes in stages: read everything, resolve references, end csReading for all, then call Loaded for
// all. If reading or resolving throws, the components made here are freed; the root and children
// that already existed remain, with what was set so far.
void TReader::ReadRootComponent(TComponent* root) {
  FRoot = root;
  std::vector<TComponent*> made;
  try {
    ReadSignature();
    StartReading(root);
    // The root's class name is read past without a check.
    ReadStr();
    const String name = ReadStr();
    if (!name.empty() && name != root->Name()) root->SetName(name);
    ReadComponentData(root);
    while (!EndOfList()) ReadChild(root, made);
    ReadListEnd();
    // References may name components that come later in the stream, so they wait until all exist.
    ResolveFixups();
  } catch (...) {
    // The flags are cleared without calling Loaded, and this must come before the freeing below,
    // since the list also points at the components about to go.
    for (TComponent* component : FLoaded) {
      component->SetComponentStateFlag(csReading, false);
      component->SetComponentStateFlag(csLoading, false);
    }
    FLoaded.clear();
    FFixups.clear();
    // The newest go first.
    for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->Free();
    throw;
  }
  // Works on a local list, so FLoaded is empty and ready for another read while the Loaded methods
  // run.
  const std::vector<TComponent*> loaded = std::move(FLoaded);
  FLoaded.clear();
  for (TComponent* component : loaded) component->SetComponentStateFlag(csReading, false);
  // A separate loop, so no Loaded method meets a component still marked as reading. One whose
  // csLoading is already off is passed over.
  for (TComponent* component : loaded) {
    if (component->ComponentState().Contains(csLoading)) component->Loaded();
  }
}

void TReader::StartReading(TComponent* component) {
  component->BeginLoading();
  component->SetComponentStateFlag(csReading, true);
  FLoaded.push_back(component);
}

void TReader::ReadComponentData(TComponent* component) {
  while (!EndOfList()) ReadProperty(component);
  ReadListEnd();
}

void TReader::ReadChild(TComponent* root, std::vector<TComponent*>& made) {
  const String className = ReadStr();
  const String name = ReadStr();
  // A child that exists already, such as one the root's constructor made, is filled in and not
  // made twice; the class name in the stream is not compared then.
  TComponent* child = name.empty() ? nullptr : root->FindComponent(name);
  if (child == nullptr) {
    const auto factory = Factories().find(StringToUtf8(className));
    if (factory == Factories().end()) throw EClassNotFound(u"Class " + className + u" not found");
    child = factory->second(root);
    // Recorded before SetName, so a name that is refused still leaves the child to be freed.
    made.push_back(child);
    child->SetName(name);
  }
  StartReading(child);
  ReadComponentData(child);
  // A child's own children belong to the root as well.
  while (!EndOfList()) ReadChild(root, made);
  ReadListEnd();
}

void TReader::ReadProperty(TPersistent* instance) {
  const String path = ReadStr();
  TObject* target = instance;
  size_t start = 0;
  // Walks the objects named before the last dot. For "Font.Color" the target moves from the
  // component to its Font, start becomes 5, and "Color" remains as the name.
  for (size_t dot = path.find(u'.'); dot != String::npos; dot = path.find(u'.', start)) {
    const TPropInfo* info = GetPropInfo(target, path.substr(start, dot - start));
    TObject* nested = (info && info->Kind == tkClass) ? info->GetObj(target) : nullptr;
    if (nested == nullptr) throw EReadError(u"Property " + path + u" does not exist");
    target = nested;
    start = dot + 1;
  }
  const String name = path.substr(start);
  // Published properties come first. Events are passed over here and end as an error below unless
  // DefineProperties claims the name.
  if (const TPropInfo* info = GetPropInfo(target, name); info && info->Kind != tkMethod) {
    if (!info->IsWritable()) throw EReadError(u"Property " + path + u" is read-only");
    ReadPropValue(target, name);
    return;
  }
  auto* persistent = dynamic_cast<TPersistent*>(target);
  FPropName = name;
  if (persistent) persistent->DefineProperties(this);
  // Still set means nobody claimed the name; its value has an unknown owner, so reading stops.
  if (!FPropName.empty()) {
    FPropName.clear();
    throw EReadError(u"Property " + path + u" does not exist");
  }
}

void TReader::ReadPropValue(TObject* instance, const String& name) {
  // The lookup must succeed; ReadProperty has already found the property under this name.
  const TPropInfo& info = *GetPropInfo(instance, name);
  switch (info.Kind) {
    case tkString: info.SetStr(instance, ReadString()); return;
    case tkInteger: info.SetOrd(instance, ReadInt64()); return;
    case tkEnumeration: {
      // A value outside the type is refused before the property sees it.
      const TValueType next = NextValue();
      Int64 value = 0;
      if (next == vaFalse || next == vaTrue) {
        value = ReadBoolean() ? 1 : 0;
      } else if (next == vaIdent) {
        value = OrdinalOf(info.EnumNames, ReadIdent());
      } else {
        value = ReadInt64();
      }
      if (!info.HoldsOrdinal(value)) PropertyValueError();
      return info.SetOrd(instance, value);
    }
    case tkSet: {
      if (ReadValue() != vaSet) PropertyValueError();
      UInt64 bits = 0;
      for (String element = ReadStr(); !element.empty(); element = ReadStr()) {
        const Integer bit = OrdinalOf(info.EnumNames, element);
        // Checked before the shift, which C++ leaves undefined for 64 or more; this also catches
        // the -1 of an unknown name.
        if (bit < 0 || bit >= 64) PropertyValueError();
        bits |= UInt64{1} << bit;
      }
      if (!info.HoldsOrdinal(static_cast<Int64>(bits))) PropertyValueError();
      return info.SetOrd(instance, static_cast<Int64>(bits));
    }
    case tkClass: {
      const TValueType next = ReadValue();
      if (next == vaNil) return info.SetObj(instance, nullptr);
      if (next != vaIdent) PropertyValueError();
      // Only the name is kept for now. The instance, which may be a nested object, has to live
      // until ResolveFixups.
      FFixups.push_back({instance, name, ReadStr()});
      return;
    }
    case tkMethod: PropertyValueError();
  }
}

void TReader::ResolveFixups() {
  for (const TFixup& fixup : FFixups) {
    // The root does not own itself, so its own name is compared apart from the search among its
    // components.
    TComponent* component = SameText(fixup.Name, FRoot->Name()) ? FRoot : FRoot->FindComponent(fixup.Name);
    if (component == nullptr) throw EReadError(u"Invalid property value: " + fixup.Name + u" not found");
    SetObjectProp(fixup.Instance, fixup.Property, component);
  }
  FFixups.clear();
}

void TReader::PropertyValueError() const { throw EReadError(u"Invalid property value"); }

TValueType TReader::ReadValue() {
  Byte value = 0;
  FStream.ReadBuffer(&value, 1);
  // Checked on the raw byte, before it becomes an enumeration value.
  if (value > vaUTF8String) throw EReadError(u"Invalid stream format");
  return static_cast<TValueType>(value);
}

TValueType TReader::NextValue() {
  // Not checked: what follows may be a name's length byte rather than a value.
  Byte value = 0;
  FStream.ReadBuffer(&value, 1);
  // Steps back so that the next read meets the same byte; the stream therefore has to support
  // seeking.
  FStream.Seek(-1, soFromCurrent);
  return static_cast<TValueType>(value);
}

void TReader::ReadListBegin() {
  if (ReadValue() != vaList) PropertyValueError();
}

void TReader::ReadListEnd() {
  if (ReadValue() != vaNull) PropertyValueError();
}

namespace {

UInt64 ReadLittleEndian(TStream& stream, Integer size) {
  Byte bytes[8] = {};
  stream.ReadBuffer(bytes, size);
  UInt64 value = 0;
  // Starts from the last byte, the highest: C8 00 gives 0 and then 0 * 256 + 200 = 200. The size
  // must not exceed 8.
  for (Integer i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// A length read from the stream, refused when the stream cannot hold that many units.
Integer ReadLength(TStream& stream, Integer unitSize) {
  const UInt64 length = ReadLittleEndian(stream, 4);
  // Comes before any buffer is made, so a damaged length cannot ask for a huge one. The product is
  // taken in 64 bits, where a four-byte length times 2 cannot overflow.
  if (length * unitSize > static_cast<UInt64>(stream.Size() - stream.Position())) throw EReadError(u"Stream read error");
  return static_cast<Integer>(length);
}

std::string ReadBytes(TStream& stream, Integer count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

}  // namespace

Int64 TReader::ReadInt64() {
  switch (ReadValue()) {
    // The cast to the signed type of the stored size restores the sign: FF is read as 255 and
    // becomes -1.
    case vaInt8: return static_cast<std::int8_t>(ReadLittleEndian(FStream, 1));
    case vaInt16: return static_cast<std::int16_t>(ReadLittleEndian(FStream, 2));
    case vaInt32: return static_cast<std::int32_t>(ReadLittleEndian(FStream, 4));
    case vaInt64: return static_cast<Int64>(ReadLittleEndian(FStream, 8));
    default: PropertyValueError();
  }
}

Integer TReader::ReadInteger() {
  const Int64 value = ReadInt64();
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max()) PropertyValueError();
  return static_cast<Integer>(value);
}

bool TReader::ReadBoolean() {
  const TValueType value = ReadValue();
  if (value != vaFalse && value != vaTrue) PropertyValueError();
  return value == vaTrue;
}

String TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: return AnsiToString(ReadBytes(FStream, static_cast<Integer>(ReadLittleEndian(FStream, 1))));
    case vaLString: return AnsiToString(ReadBytes(FStream, ReadLength(FStream, 1)));
    case vaUTF8String: return Utf8ToString(ReadBytes(FStream, ReadLength(FStream, 1)));
    case vaWString: {
      const std::string bytes = ReadBytes(FStream, ReadLength(FStream, 2) * 2);
      String text(bytes.size() / 2, u'\0');
      for (size_t i = 0; i < text.size(); ++i) {
        // The bytes pass through Byte because char may be signed, and a negative one would spoil
        // the high half. Bytes 42 30 give 0x3042.
        text[i] = static_cast<char16_t>(static_cast<Byte>(bytes[2 * i]) | static_cast<Byte>(bytes[2 * i + 1]) << 8);
      }
      return text;
    }
    default: PropertyValueError();
  }
}

String TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: PropertyValueError();
  }
}

String TReader::ReadStr() {
  const Integer length = static_cast<Integer>(ReadLittleEndian(FStream, 1));
  return Utf8ToString(ReadBytes(FStream, length));
}

void TReader::SkipValue() {
  auto skip = [this](Int64 count) {
    // The end is checked here because seeking, unlike reading, need not fail beyond it. The count
    // is 64 bits wide so that a doubled UTF-16 length fits.
    if (count > FStream.Size() - FStream.Position()) throw EReadError(u"Stream read error");
    FStream.Seek(count, soFromCurrent);
  };
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaInt8: return skip(1);
    case vaInt16: return skip(2);
    case vaInt32:
    case vaSingle: return skip(4);
    case vaInt64:
    case vaCurrency:
    case vaDate: return skip(8);
    case vaExtended: return skip(10);
    case vaString:
    case vaIdent: return skip(static_cast<Int64>(ReadLittleEndian(FStream, 1)));
    case vaBinary:
    case vaLString:
    case vaUTF8String: return skip(ReadLength(FStream, 1));
    case vaWString: return skip(Int64{ReadLength(FStream, 2)} * 2);
    case vaSet:
      // A set has no length, so its names are read until the empty one.
      while (!ReadStr().empty()) {
      }
      return;
    case vaCollection:
      while (!EndOfList()) {
        // An item may have a value before its list of properties, which is passed over. The
        // properties are then pairs of a bare name and a value.
        if (NextValue() != vaList) SkipValue();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
  }
}

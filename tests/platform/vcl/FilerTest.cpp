/*
 * Sends components through a memory stream and back: a TWriter stores a TSample, label or form,
 * the stream is rewound, and a TReader fills a second component whose values are compared with the
 * first. TSample is registered twice during static initialization, once for its properties and
 * once with a factory, so both are in place before a test body runs. Where a component would not
 * write the wanted bytes, the tests write tokens by hand through BrokenStream and
 * OnePropertyStream, which return the stream rewound and ready for a reader. Reading starts at the
 * current position, so a missing rewind makes a test fail for the wrong reason.
 */
#include "platform/vcl/Filer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"

namespace {

// Copies from the first byte to Size() wherever the position stands, so a stream can be compared
// after it was written or read.
std::vector<Byte> Bytes(TMemoryStream& stream) {
  return std::vector<Byte>(stream.Memory(), stream.Memory() + stream.Size());
}

// A component with a property of every kind the writer knows, and a list of extents it
// stores itself (stored while it differs from the ancestor's, or while it has any).
class TSample : public TComponent {
  CLASS_INFO(TSample, TComponent)

 public:
  // The font exists from the start, because SetFont assigns into it and Font() hands it out
  // without a null check.
  explicit TSample(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {}

  Integer Count() const { return FCount; }
  void SetCount(Integer value) { FCount = value; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& value) { FCaption = value; }
  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value) { FStyle = value; }
  TFont* Font() const { return FFont.get(); }
  // Copies the settings into the sample's own font; the caller keeps its object, and a pointer got
  // earlier from Font() stays good.
  void SetFont(TFont* value) { FFont->Assign(value); }
  TSample* Buddy() const { return FBuddy; }
  void SetBuddy(TSample* value) { FBuddy = value; }

  std::vector<Integer> Extents;
  // Stays null in a child made by the registered factory, so in the round trip the root alone
  // writes to the log.
  std::vector<String>* LoadLog = nullptr;

 protected:
  void DefineProperties(TFiler* filer) override {
    TComponent::DefineProperties(filer);
    const auto* ancestor = dynamic_cast<const TSample*>(filer->Ancestor());
    // With an ancestor, any difference counts, even a list that has become empty. {64, 300, 24}
    // against the same list gives false; with 1 appended it gives true and the whole list is
    // stored.
    const bool hasData = ancestor ? ancestor->Extents != Extents : !Extents.empty();
    filer->DefineProperty(
        u"Extents",
        [this](TReader& reader) {
          // Reading replaces the list; without this the stored extents would be added to those
          // already there.
          Extents.clear();
          reader.ReadListBegin();
          while (!reader.EndOfList()) Extents.push_back(reader.ReadInteger());
          reader.ReadListEnd();
        },
        [this](TWriter& writer) {
          writer.WriteListBegin();
          for (Integer extent : Extents) writer.WriteInteger(extent);
          writer.WriteListEnd();
        },
        hasData);
  }
  void Loaded() override {
    TComponent::Loaded();
    // Records the state at the moment of the call, so a call made while csReading is still set
    // would show as " reading" in the log.
    if (LoadLog) LoadLog->push_back(Name() + (ComponentState().Contains(csReading) ? u" reading" : u" loaded"));
  }

 private:
  Integer FCount = 0;
  String FCaption;
  bool FActive = false;
  TPenStyle FStyle = psSolid;
  std::unique_ptr<TFont> FFont;
  // A plain reference, not owned: in the round trip root and child point at each other.
  TSample* FBuddy = nullptr;
};

// The strings are the names used in the stream, so BrokenStream's "Count" reaches SetCount, and
// its "Missing" matches nothing here.
const TPublishedProperties<TSample> registeredSample(
    {IntegerProperty<TSample>(u"Count", &TSample::Count, &TSample::SetCount),
     StringProperty<TSample>(u"Caption", &TSample::Caption, &TSample::SetCaption),
     BoolProperty<TSample>(u"Active", &TSample::Active, &TSample::SetActive),
     EnumProperty<TSample>(u"Style", u"TPenStyle", TypeInfo<TPenStyle>()->EnumNames, &TSample::Style, &TSample::SetStyle),
     ObjectProperty<TSample, TFont>(u"Font", u"TFont", &TSample::Font, &TSample::SetFont),
     ObjectProperty<TSample, TSample>(u"Buddy", u"TSample", &TSample::Buddy, &TSample::SetBuddy)});

// The bool exists to give the lambda an initializer to run in. Without the registration a streamed
// child of class TSample could not be made.
const bool registeredFactory = [] {
  RegisterComponentClass(TSample::StaticClass(), [](TComponent* owner) { return new TSample(owner); });
  return true;
}();

// Each value differs from what a new TSample holds, so a property that was not read back shows.
// Two samples filled with different counts differ in Count alone.
void Fill(TSample& sample, Integer count) {
  sample.SetCount(count);
  sample.SetCaption(u"見出し");
  sample.SetActive(true);
  sample.SetStyle(psDashDot);
  sample.Font()->SetName(u"ＭＳ ゴシック");
  sample.Font()->SetHeight(-15);
  sample.Extents = {64, 300, 24};
}

// Traces the values to bytes, low byte first: -2 fits one byte, FE; 300 is 012C, so 2C 01; -70000
// is FFFEEE90, so 90 EE FE FF; 1 << 40 takes eight bytes with the 1 in the sixth. "ab" has a
// one-byte length, while 表 is stored as a four-byte count of characters followed by its code unit
// 8868.
TEST(FilerValuesTest, IntegersTakeTheSmallestTagAndStringsTheirKind) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteListBegin();
    writer.WriteInteger(-2);
    writer.WriteInteger(300);
    writer.WriteInteger(-70000);
    writer.WriteInteger(Int64{1} << 40);
    writer.WriteString(u"ab");
    writer.WriteString(u"表");
    writer.WriteIdent(u"psDot");
    writer.WriteBoolean(true);
    writer.WriteListEnd();
  }
  const std::vector<Byte> expected = {vaList,  vaInt8,  0xFE, vaInt16, 0x2C, 0x01, vaInt32, 0x90, 0xEE, 0xFE, 0xFF,
                                      vaInt64, 0,       0,    0,       0,    0,    1,       0,    0,    vaString, 2,
                                      'a',     'b',     vaWString, 1,  0,    0,    0,       0x68, 0x88, vaIdent, 5,
                                      'p',     's',     'D',  'o',     't',  vaTrue, vaNull};
  EXPECT_EQ(Bytes(stream), expected);
  stream.SetPosition(0);
  TReader reader(stream);
  reader.ReadListBegin();
  EXPECT_EQ(reader.ReadInteger(), -2);
  EXPECT_EQ(reader.ReadInteger(), 300);
  EXPECT_EQ(reader.ReadInteger(), -70000);
  // The refused value is consumed all the same: the next read finds the string "ab" behind it.
  EXPECT_THROW(reader.ReadInteger(), EReadError) << "beyond 32 bits";
  EXPECT_EQ(reader.ReadString(), u"ab");
  EXPECT_THROW(reader.ReadInteger(), EReadError) << "a string is no integer";
  // The refused read took the kind byte of the string; stepping back one byte lets ReadString see
  // it again.
  stream.Seek(-1, soFromCurrent);
  EXPECT_EQ(reader.ReadString(), u"表");
  EXPECT_EQ(reader.ReadIdent(), u"psDot");
  // EndOfList looks ahead without taking anything, so the boolean is still there for the next
  // read, and the end mark for ReadListEnd.
  EXPECT_FALSE(reader.EndOfList());
  EXPECT_TRUE(reader.ReadBoolean());
  EXPECT_TRUE(reader.EndOfList());
  reader.ReadListEnd();
}

TEST(FilerValuesTest, ShortAndLyingStreamsRaiseReadErrors) {
  // The two lengths are 7FFFFFFF bytes and 40000000 characters. At two bytes a character the
  // second comes to 80000000 bytes, one more than a signed 32-bit integer holds, so a check made
  // after multiplying in 32 bits could miss it.
  const std::vector<std::vector<Byte>> streams = {
      {vaList, vaInt8, 5},                   // the list ends early
      {vaInt32, 1, 2},                       // the integer is cut
      {vaLString, 0xFF, 0xFF, 0xFF, 0x7F},   // a length beyond the stream
      {vaWString, 0x00, 0x00, 0x00, 0x40},   // the same in characters
  };
  for (const std::vector<Byte>& bytes : streams) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    // Writing leaves the position at the end; without the rewind all four cases would fail for
    // want of bytes, whatever they contain.
    stream.SetPosition(0);
    TReader reader(stream);
    EXPECT_THROW(reader.SkipValue(), EReadError);
  }
}

TEST(FilerComponentTest, ARootAndItsChildComeBackWithEveryKindOfProperty) {
  std::vector<String> log;
  TMemoryStream stream;
  {
    // The originals die with this block, before anything is read, so the copy cannot pass by
    // pointing at them.
    auto root = MakeComponent<TSample>(nullptr);
    root->SetName(u"Root");
    Fill(*root, 7);
    auto* child = NewComponent<TSample>(root.get());
    child->SetName(u"Child");
    child->SetCount(100000);
    child->SetBuddy(root.get());
    root->SetBuddy(child);
    TWriter(stream).WriteRootComponent(root.get());
    EXPECT_FALSE(root->ComponentState().Contains(csWriting));
  }
  stream.SetPosition(0);
  auto copy = MakeComponent<TSample>(nullptr);
  // Set before the read, because Loaded is called from within ReadRootComponent.
  copy->LoadLog = &log;
  TReader(stream).ReadRootComponent(copy.get());
  EXPECT_EQ(copy->Name(), u"Root");
  EXPECT_EQ(copy->Count(), 7);
  EXPECT_EQ(copy->Caption(), u"見出し");
  EXPECT_TRUE(copy->Active());
  EXPECT_EQ(copy->Style(), psDashDot);
  EXPECT_EQ(copy->Font()->Name(), u"ＭＳ ゴシック");
  EXPECT_EQ(copy->Font()->Height(), -15);
  EXPECT_EQ(copy->Extents, (std::vector<Integer>{64, 300, 24}));
  ASSERT_EQ(copy->ComponentCount(), 1) << "the child is made through its registered class";
  auto* child = dynamic_cast<TSample*>(copy->Components(0));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Name(), u"Child");
  EXPECT_EQ(child->Count(), 100000);
  EXPECT_EQ(child->Buddy(), copy.get());
  EXPECT_EQ(copy->Buddy(), child) << "a reference to a component read later";
  EXPECT_TRUE(child->Extents.empty()) << "an empty list is not stored";
  EXPECT_EQ(log, (std::vector<String>{u"Root loaded"})) << "Loaded after reading, the root first";
  EXPECT_FALSE(child->ComponentState().Contains(csLoading));

  // Comparing whole streams also covers properties that have no assertion of their own above.
  TMemoryStream again;
  TWriter(again).WriteRootComponent(copy.get());
  EXPECT_EQ(Bytes(again), Bytes(stream)) << "written again byte for byte";
}

// Only Count differs, 8 against 7. The stream is read into a new sample and not into a copy of the
// ancestor, so a property left out shows as its initial value.
TEST(FilerComponentTest, ADescendantStoresOnlyWhatDiffersFromItsAncestor) {
  auto ancestor = MakeComponent<TSample>(nullptr);
  Fill(*ancestor, 7);
  auto descendant = MakeComponent<TSample>(nullptr);
  Fill(*descendant, 8);
  TMemoryStream stream;
  TWriter(stream).WriteDescendent(descendant.get(), ancestor.get());
  auto reread = MakeComponent<TSample>(nullptr);
  stream.SetPosition(0);
  TReader(stream).ReadRootComponent(reread.get());
  EXPECT_EQ(reread->Count(), 8);
  EXPECT_EQ(reread->Caption(), u"") << "equal to the ancestor: not stored";
  EXPECT_TRUE(reread->Extents.empty()) << "the defined property asks the ancestor too";
  descendant->Extents.push_back(1);
  TMemoryStream changed;
  TWriter(changed).WriteDescendent(descendant.get(), ancestor.get());
  changed.SetPosition(0);
  TReader(changed).ReadRootComponent(reread.get());
  EXPECT_EQ(reread->Extents, (std::vector<Integer>{64, 300, 24, 1}));
}

// The stream of a root with one property of another name, or with a child of a class
// nobody registered.
TMemoryStream& BrokenStream(TMemoryStream& stream, bool unknownClass) {
  // The order of tokens is: signature, class, name, properties, list end, children, list end. A
  // child repeats this without the signature.
  TWriter writer(stream);
  writer.WriteSignature();
  writer.WriteStr(u"TSample");
  writer.WriteStr(u"Root");
  writer.WritePropName(u"Count");
  writer.WriteInteger(3);
  writer.WriteListEnd();
  // A sound child comes first, so that a finished component already exists when the second child
  // fails.
  writer.WriteStr(u"TSample");
  writer.WriteStr(u"Made");
  writer.WriteListEnd();
  writer.WriteListEnd();
  // The unknown class fails before its properties are reached; the known one gets as far as
  // "Missing".
  writer.WriteStr(unknownClass ? u"TNobody" : u"TSample");
  writer.WriteStr(u"Other");
  writer.WritePropName(u"Missing");
  writer.WriteInteger(1);
  // Three ends in a row: the properties of Other, its children, and the children of the root.
  writer.WriteListEnd();
  writer.WriteListEnd();
  writer.WriteListEnd();
  stream.SetPosition(0);
  return stream;
}

TEST(FilerComponentTest, AFailedReadFreesWhatItMadeAndEndsTheLoading) {
  for (const bool unknownClass : {false, true}) {
    auto root = MakeComponent<TSample>(nullptr);
    TMemoryStream stream;
    TReader reader(BrokenStream(stream, unknownClass));
    if (unknownClass) {
      EXPECT_THROW(reader.ReadRootComponent(root.get()), EClassNotFound);
    } else {
      EXPECT_THROW(reader.ReadRootComponent(root.get()), EReadError);
    }
    // Zero means that Made, which was read without error, is gone along with Other.
    EXPECT_EQ(root->ComponentCount(), 0) << unknownClass;
    EXPECT_FALSE(root->ComponentState().Contains(csLoading));
    EXPECT_FALSE(root->ComponentState().Contains(csReading));
  }
}

// The stream of a root whose one property is given by write.
TMemoryStream& OnePropertyStream(TMemoryStream& stream, const String& property,
                                 const std::function<void(TWriter&)>& write) {
  // The two list ends close the properties and an empty list of children.
  TWriter writer(stream);
  writer.WriteSignature();
  writer.WriteStr(u"TSample");
  writer.WriteStr(u"Root");
  writer.WritePropName(property);
  write(writer);
  writer.WriteListEnd();
  writer.WriteListEnd();
  stream.SetPosition(0);
  return stream;
}

TEST(FilerComponentTest, AnEnumerationOrSetValueOutsideItsTypeIsRefusedAndTheValueKept) {
  // The helpers capture by value, since the writing happens later, when the arguments are gone.
  const auto number = [](Int64 value) { return [value](TWriter& w) { w.WriteInteger(value); }; };
  const auto ident = [](const String& value) { return [value](TWriter& w) { w.WriteIdent(value); }; };
  const auto set = [](std::vector<String> elements) {
    return [elements](TWriter& w) {
      w.WriteValue(vaSet);
      for (const String& element : elements) w.WriteStr(element);
      // An empty name ends the elements of a set.
      w.WriteStr(String());
    };
  };
  struct TCase {
    String Property;
    std::function<void(TWriter&)> Write;
    bool Refused;
    String Read;
  };
  // Sets read as bit masks: elements 0 and 3 give 1 + 8 = 9, and the italic set beforehand is 2.
  // With elements 0 and 4 the result stays 2, so the valid element 0 is not applied on its own. 31
  // is the last bit of a 32-bit mask and 40 lies beyond it.
  const std::vector<TCase> cases = {
      {u"Style", number(4), false, u"psDashDotDot"},
      {u"Style", number(100), true, u"psDot"},
      {u"Style", number(-1), true, u"psDot"},
      {u"Style", ident(u"9"), true, u"psDot"},
      {u"Active", number(1), false, u"True"},
      {u"Active", number(2), true, u"False"},
      {u"Font.Style", set({u"0", u"3"}), false, u"9"},
      {u"Font.Style", set({u"0", u"4"}), true, u"2"},
      {u"Font.Style", set({u"31"}), true, u"2"},
      {u"Font.Style", set({u"40"}), true, u"2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Property + u" read as " + c.Read));
    auto root = MakeComponent<TSample>(nullptr);
    // Both start values differ from a new sample's, which tells a kept value from one that was
    // reset.
    root->SetStyle(psDot);
    root->Font()->SetStyle({fsItalic});
    TMemoryStream stream;
    TReader reader(OnePropertyStream(stream, c.Property, c.Write));
    if (c.Refused) {
      EXPECT_THROW(reader.ReadRootComponent(root.get()), EReadError);
    } else {
      reader.ReadRootComponent(root.get());
    }
    // The dotted path belongs to the stream; the lookup asks the font itself for Style. The cast
    // gives both arms of the conditional one type.
    const String property = c.Property == u"Font.Style" ? u"Style" : c.Property;
    EXPECT_EQ(GetPropValue(c.Property == u"Font.Style" ? static_cast<TObject*>(root->Font()) : root.get(), property),
              c.Read);
  }
}

// The form shows hints and the label's own setting is false. Taking the parent's setting therefore
// gives true and keeping its own gives false, so ShowHint equals parentShowHint in both passes.
TEST(FilerComponentTest, AControlThatTakesItsParentsHintSettingStillTakesItWhenReadBack) {
  for (const bool parentShowHint : {true, false}) {
    SCOPED_TRACE(parentShowHint);
    auto form = MakeComponent<TForm>(nullptr);
    form->SetShowHint(true);
    auto* label = NewComponent<TLabel>(form.get());
    label->SetName(u"Label1");
    label->SetParent(form.get());
    label->SetShowHint(false);
    // Set after ShowHint so that it has the last word on where the setting comes from.
    label->SetParentShowHint(parentShowHint);
    TMemoryStream stream;
    TWriter(stream).WriteRootComponent(label);

    auto other = MakeComponent<TForm>(nullptr);
    other->SetShowHint(true);
    auto* copy = NewComponent<TLabel>(other.get());
    // The parent must be in place before the read, as the hint setting is taken from it.
    copy->SetParent(other.get());
    stream.SetPosition(0);
    TReader(stream).ReadRootComponent(copy);
    EXPECT_EQ(copy->ParentShowHint(), parentShowHint);
    EXPECT_EQ(copy->ShowHint(), parentShowHint);
  }
}

TEST(FilerComponentTest, SignatureIsChecked) {
  TMemoryStream stream;
  // VCL component streams open with TPF0; here the last character differs.
  stream.WriteBuffer("TPF1", 4);
  stream.SetPosition(0);
  auto root = MakeComponent<TSample>(nullptr);
  EXPECT_THROW(TReader(stream).ReadRootComponent(root.get()), EReadError);
}

TEST(FilerComponentTest, AFormAndItsControlsComeBack) {
  TMemoryStream stream;
  {
    auto form = MakeComponent<TForm>(nullptr);
    form->SetName(u"StreamedForm");
    form->SetCaption(u"帳票");
    auto* label = NewComponent<TLabel>(form.get());
    label->SetName(u"Label1");
    label->SetParent(form.get());
    label->SetBounds(12, 20, 80, 16);
    label->SetCaption(u"市区町村");
    TWriter(stream).WriteRootComponent(form.get());
  }
  auto form = MakeComponent<TForm>(nullptr);
  auto* label = NewComponent<TLabel>(form.get());
  // The name ties this existing label to the streamed child. The assertions look through this
  // pointer, so they pass when the reader fills the label that is there.
  label->SetName(u"Label1");
  label->SetParent(form.get());
  stream.SetPosition(0);
  TReader(stream).ReadRootComponent(form.get());
  EXPECT_EQ(form->Name(), u"StreamedForm");
  EXPECT_EQ(form->Caption(), u"帳票");
  EXPECT_EQ(label->Caption(), u"市区町村");
  EXPECT_EQ(label->Left(), 12);
  EXPECT_EQ(label->Top(), 20);
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
}

}  // namespace

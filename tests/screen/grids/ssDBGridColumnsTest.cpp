/*
 * Exercises a column collection that has no grid behind it, so what a column reports comes from
 * its own defaults or from values assigned to it. Getters answer from the assigned value if there
 * is one and otherwise from the default, and the set from AssignedValues tells the two apart. The
 * round trips save one collection and load the result into a second that already exists. The
 * refusal cases write raw streams by hand with TWriter and require the load to throw and leave the
 * existing columns in place.
 */
#include "screen/grids/ssDBGridColumns.h"

#include <gtest/gtest.h>

#include "platform/rtl/FileAccess.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/win/FileTestSupport.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

class ColumnsTest : public ScreenTest {
 protected:
  // The null first argument leaves the collection without a grid, and the lambda is the factory by
  // which Add, or a load, gets its columns.
  static std::unique_ptr<TssDBGridColumns> NewColumns() {
    return std::make_unique<TssDBGridColumns>(
        nullptr, [](TssDBGridColumns* columns) { return std::make_unique<TssColumn>(columns); });
  }
};

TEST_F(ColumnsTest, ColumnWithoutGridFollowsItsOwnDefaults) {
  auto columns = NewColumns();
  TssColumn* column = columns->Add();
  column->SetFieldName(u"NAME");
  EXPECT_EQ(column->Width(), 64);
  EXPECT_EQ(column->Color(), clWindow);
  EXPECT_EQ(column->Alignment(), taLeftJustify);
  EXPECT_FALSE(column->ReadOnly());
  EXPECT_EQ(column->Title()->Color(), clBtnFace);
  // No field is bound: the caption is the field name.
  EXPECT_EQ(column->Title()->Caption(), u"NAME");
  // Reading the defaults above must not mark them as assigned, and a field name does not count as
  // an assigned value.
  EXPECT_TRUE(column->AssignedValues().Empty());
  EXPECT_EQ(columns->State(), csCustomized);
}

TEST_F(ColumnsTest, ANewColumnTakesTheSessionsDefaultInputMethod) {
  TEnvironmentOverride environment;
  // Both variables are removed so that the input method of the machine running the test cannot
  // decide the result; only XMODIFIERS is left to do so.
  for (const char* name : {"GTK_IM_MODULE", "QT_IM_MODULE"}) environment.Set(name, std::nullopt);
  environment.Set("XMODIFIERS", "@im=fcitx");
  auto columns = NewColumns();
  // Only the part after "@im=" is the name: "@im=fcitx" gives "fcitx".
  EXPECT_EQ(columns->Add()->ImeName(), u"fcitx");
}

TEST_F(ColumnsTest, AssignedValuesWinUntilRestored) {
  auto columns = NewColumns();
  TssColumn* column = columns->Add();
  column->SetWidth(64);  // the default itself is not stored
  EXPECT_FALSE(column->AssignedValues().Contains(cvWidth));
  // A negative width is not recorded as assigned either.
  column->SetWidth(-1);
  EXPECT_FALSE(column->AssignedValues().Contains(cvWidth));
  column->SetWidth(90);
  column->SetColor(clYellow);
  column->SetReadOnly(true);
  column->Title()->SetCaption(u"氏名");
  // Changing the font object in place is enough to flag cvFont; no setter of the column itself is
  // called.
  column->Font()->SetHeight(-20);
  column->PickList()->Add(u"a");
  column->SetButtonStyle(cbsEllipsis);
  EXPECT_EQ(column->Width(), 90);
  EXPECT_EQ(column->Color(), clYellow);
  EXPECT_TRUE(column->ReadOnly());
  EXPECT_EQ(column->Title()->Caption(), u"氏名");
  // Seven settings were changed but five flags are expected: the pick list and the button style
  // have none in this set.
  EXPECT_EQ((TColumnValues{cvWidth, cvColor, cvReadOnly, cvTitleCaption, cvFont}), column->AssignedValues());

  // Restoring reaches past the flagged values: the pick list is emptied and the button style
  // returns to cbsAuto as well. The caption falls back to the field name, which is empty here.
  column->RestoreDefaults();
  EXPECT_TRUE(column->AssignedValues().Empty());
  EXPECT_EQ(column->Width(), 64);
  EXPECT_EQ(column->PickList()->Count(), 0);
  EXPECT_EQ(column->ButtonStyle(), cbsAuto);
  EXPECT_EQ(column->Title()->Caption(), u"");
}

TEST_F(ColumnsTest, StreamRoundTripKeepsValuesAndWhatWasAssigned) {
  auto columns = NewColumns();
  TssColumn* first = columns->Add();
  first->SetFieldName(u"CODE");
  first->SetWidth(120);
  first->SetAlignment(taRightJustify);
  first->Title()->SetCaption(u"コード");
  first->Title()->Font()->SetHeight(-16);
  first->PickList()->Add(u"一");
  first->PickList()->Add(u"二");
  first->SetImeMode(imHira);
  TssColumn* second = columns->Add();
  second->SetFieldName(u"NAME");
  second->SetVisible(false);
  second->SetDropDownRows(3);

  TMemoryStream stream;
  columns->SaveToStream(stream);
  // Saving leaves the position behind the written data, so the load needs it back at the start.
  stream.SetPosition(0);
  auto loaded = NewColumns();
  // A load replaces what the collection held. Were OLD kept, the count below would be 3.
  loaded->Add()->SetFieldName(u"OLD");
  loaded->LoadFromStream(stream);

  ASSERT_EQ(loaded->Count(), 2);
  TssColumn* a = loaded->Items(0);
  TssColumn* b = loaded->Items(1);
  EXPECT_EQ(a->AssignedValues(), first->AssignedValues());
  EXPECT_EQ(b->AssignedValues(), second->AssignedValues());
  EXPECT_EQ(a->FieldName(), u"CODE");
  EXPECT_EQ(a->Width(), 120);
  EXPECT_EQ(a->Alignment(), taRightJustify);
  EXPECT_EQ(a->Title()->Caption(), u"コード");
  EXPECT_EQ(a->Title()->Font()->Height(), -16);
  // Text ends each item with CR LF, the last one included.
  EXPECT_EQ(a->PickList()->Text(), u"一\r\n二\r\n");
  EXPECT_EQ(a->ImeMode(), imHira);
  EXPECT_EQ(b->FieldName(), u"NAME");
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(b->DropDownRows(), 3u);
  // The second column never had a width assigned, so it must show the default and not the 120 read
  // for the first.
  EXPECT_EQ(b->Width(), 64);
}

TEST_F(ColumnsTest, FileRoundTrip) {
  auto columns = NewColumns();
  columns->Add()->SetFieldName(u"CODE");
  const String file = u"C:\\cols.bin";
  columns->SaveToFile(file);
  auto loaded = NewColumns();
  loaded->LoadFromFile(file);
  ASSERT_EQ(loaded->Count(), 1);
  EXPECT_EQ(loaded->Items(0)->FieldName(), u"CODE");
}

// Streams that must not be obeyed: each is refused, and the collection keeps its columns.
TEST_F(ColumnsTest, StreamsThatAreNotJustColumnsAreRefused) {
  // A root component starts with the signature, its class name and its own name, left empty here.
  // Its property list and then its child list follow, each closed by a list end, which is why the
  // cases finish with at least two.
  const auto header = [](TWriter& writer, const String& className) {
    writer.WriteSignature();
    writer.WriteStr(className);
    writer.WriteStr(u"");
  };
  // Writes one collection item: a property list of its own holding just the field name.
  const auto columnWith = [](TWriter& writer, const String& fieldName) {
    writer.WriteListBegin();
    writer.WritePropName(u"FieldName");
    writer.WriteString(fieldName);
    writer.WriteListEnd();
  };
  struct TCase {
    const char* Name;
    std::function<void(TWriter&)> Write;
  };
  const std::vector<TCase> cases = {
      {"another root class",
       [&](TWriter& w) {
         header(w, u"TPopupMenu");
         w.WriteListEnd();
         w.WriteListEnd();
       }},
      {"a child component beside the columns",
       [&](TWriter& w) {
         header(w, u"TColumnsWrapper");
         // This closes the wrapper's empty property list, so the next strings are read as a child
         // component. The child then needs two list ends of its own before the last one closes the
         // wrapper's children.
         w.WriteListEnd();
         w.WriteStr(u"TPopupMenu");
         w.WriteStr(u"Evil");
         w.WriteListEnd();
         w.WriteListEnd();
         w.WriteListEnd();
       }},
      {"too many columns",
       [&](TWriter& w) {
         header(w, u"TColumnsWrapper");
         w.WriteStr(u"Columns");
         w.WriteValue(vaCollection);
         // The inclusive bound writes MaxStreamColumns + 1 items, one more than allowed.
         for (Integer i = 0; i <= MaxStreamColumns; ++i) columnWith(w, u"F");
         w.WriteListEnd();
         w.WriteListEnd();
         w.WriteListEnd();
       }},
      {"an overlong field name",
       [&](TWriter& w) {
         header(w, u"TColumnsWrapper");
         w.WriteStr(u"Columns");
         w.WriteValue(vaCollection);
         // One character over the limit, in an otherwise well-formed item.
         columnWith(w, String(MaxStreamText + 1, u'x'));
         w.WriteListEnd();
         w.WriteListEnd();
         w.WriteListEnd();
       }},
      {"a property columns do not have",
       [&](TWriter& w) {
         header(w, u"TColumnsWrapper");
         w.WriteStr(u"Columns");
         w.WriteValue(vaCollection);
         w.WriteListBegin();
         w.WritePropName(u"Owner");
         w.WriteString(u"x");
         // Four list ends close, in order, the item, the collection, the wrapper's properties and
         // its children.
         w.WriteListEnd();
         w.WriteListEnd();
         w.WriteListEnd();
         w.WriteListEnd();
       }},
      {"a collection that is no collection",
       [&](TWriter& w) {
         header(w, u"TColumnsWrapper");
         w.WriteStr(u"Columns");
         // A plain string stands where the collection marker belongs.
         w.WriteString(u"TPopupMenu");
         w.WriteListEnd();
         w.WriteListEnd();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream stream;
    TWriter writer(stream);
    c.Write(writer);
    stream.SetPosition(0);
    auto columns = NewColumns();
    columns->Add()->SetFieldName(u"KEEP");
    // A component that the stream managed to create under the application would raise this count.
    const Integer menusBefore = Application()->ComponentCount();
    EXPECT_THROW(columns->LoadFromStream(stream), EReadError);
    ASSERT_EQ(columns->Count(), 1);
    EXPECT_EQ(columns->Items(0)->FieldName(), u"KEEP");
    EXPECT_EQ(Application()->ComponentCount(), menusBefore);
  }
}

TEST_F(ColumnsTest, MovingAColumn) {
  auto columns = NewColumns();
  for (const char16_t* name : {u"A", u"B", u"C"}) columns->Add()->SetFieldName(name);
  // Moving index 0 to 2 shifts the others down: A B C becomes B C A.
  columns->Items(0)->SetIndex(2);
  EXPECT_EQ(columns->Items(0)->FieldName() + columns->Items(1)->FieldName() + columns->Items(2)->FieldName(), u"BCA");
  // An index past the end leaves the last column last. A is still at 2 for the next move, which
  // brings back A B C.
  columns->Items(2)->SetIndex(9);
  columns->Items(2)->SetIndex(0);
  EXPECT_EQ(columns->Items(0)->FieldName() + columns->Items(1)->FieldName() + columns->Items(2)->FieldName(), u"ABC");
}

TEST_F(ColumnsTest, StateDefaultClearsTheColumns) {
  auto columns = NewColumns();
  columns->Add();
  columns->Add();
  // Switching to csDefault removes the columns, where adding them had made the state csCustomized.
  columns->SetState(csDefault);
  EXPECT_EQ(columns->Count(), 0);
  EXPECT_EQ(columns->State(), csDefault);
}

TEST_F(ColumnsTest, AssignCopiesOnlyWhatTheSourceAssigned) {
  auto columns = NewColumns();
  TssColumn* source = columns->Add();
  source->SetFieldName(u"A");
  source->SetColor(clRed);
  source->Title()->SetAlignment(taCenter);
  source->SetExpanded(false);
  TssColumn* target = columns->Add();
  // This width must not survive the Assign: the source has none assigned, so the target goes back
  // to 64 instead of merging both sets.
  target->SetWidth(200);
  target->Assign(source);
  EXPECT_EQ(target->FieldName(), u"A");
  EXPECT_EQ(target->Color(), clRed);
  EXPECT_EQ(target->Title()->Alignment(), taCenter);
  EXPECT_EQ(target->AssignedValues(), (TColumnValues{cvColor, cvTitleAlignment}));
  EXPECT_EQ(target->Width(), 64);
  // The expanded flag is copied too, though it has no entry in the assigned set.
  EXPECT_TRUE(target->IsExpandedStored());
}

}  // namespace

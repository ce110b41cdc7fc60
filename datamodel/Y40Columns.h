#pragma once
// The columns of a record's table: how each stored member of a record of the data model maps
// onto its row, declared once per record class.
//
// A record declares its columns in table order, as one TY40ColumnTable<TRecord> built from the
// makers of TY40Columns<TRecord>: Int and Curr (nullable numbers), Date, Text (with its byte
// width in code page 932), Flag and Code (with the value that NULL and unreadable codes read
// as), and Custom (a read and a write of its own). Each names its member by pointer (an element
// of an array member by pointer and index), the version group that guards it and the setter
// family of the member; the group of the table's first column is in every version of the
// table, any other came with a later version and may be missing. The makers reach the record's
// private members, so the record befriends the one unit that builds its table. The table reads
// a row into a record by name or by position, writes a record into the row of an edit query,
// copies the stored members from record to record (Assign copies the rest by hand), checks a
// text against its column's width and tells whether a group is in a query. A record that keeps
// what it read (a TY40ReadImage member named to its table) is written by one rule: every column
// is written from the record; a value the record changed since it read its row is stored
// whatever the edit query shows; a value it left as read is stored only over a NULL, so that a
// NULL column holds what the record reads it as, and a column another user changed since stays
// as they wrote it. A new column is one line in its record's table beside its member:
//
//   using C = TY40Columns<TFuyo>;
//   static const TY40ColumnTable<TFuyo> table({
//       C::Int<&TFuyo::FId>(u"FUYOID"),
//       C::Text<&TFuyo::FName>(u"FUYONAME", 20),
//       C::Code<&TFuyo::FKoyomiBirthDay, kmWareki>(u"KOYOMIBIRTHDAY"),
//       C::Int<&TFuyo::FLineNo>(u"LINENO", 1),  // group 1: a later version
//   });

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "datamodel/Y40DBCommon.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Types.h"

enum TY40ColumnKind : Byte { ckInt, ckCurr, ckDate, ckText, ckFlag, ckCode, ckCustom };

template <class TRecord>
struct TY40Column {
  String Name;
  TY40ColumnKind Kind = ckCustom;
  // A text's width in bytes of code page 932; 0 for the other kinds.
  Integer Bytes = 0;
  Integer Group = 0;
  // The record's own setter family of the member; 0 when the record has none.
  Byte Family = 0;
  void (*Read)(TRecord& Record, const TField& Field) = nullptr;
  void (*Write)(const TRecord& Record, TField& Field) = nullptr;
  void (*Copy)(TRecord& Record, const TRecord& Source) = nullptr;
  // The member's address in Record: how a setter finds the column of its member.
  const void* (*Member)(const TRecord& Record) = nullptr;
  // Whether the member holds what a NULL of the column reads as; nullptr where a NULL is
  // written as NULL anyway (numbers, dates) or a Custom column does not say.
  bool (*ReadsAsNull)(const TRecord& Record) = nullptr;
};

// What a record read from its row, column by column in table order: nothing for a column it
// did not read (a record never read, a group missing from its row).
struct TY40ReadImage {
  std::vector<std::optional<TFieldValue>> Values;
};

// The codes of a column: the stored alphabets, and the two-character organisation kinds.
template <class E>
E ReadColumnCode(const TField& Field, E Default) {
  return ReadStorageCode(Field, Default);
}
inline THjnSoshikiDiv ReadColumnCode(const TField& Field, THjnSoshikiDiv Default) {
  return ReadTHjnSoshikiDivCode(Field, Default);
}
template <class E>
String ColumnCodeOf(E Value) {
  return StorageCodeOf(Value);
}
inline String ColumnCodeOf(THjnSoshikiDiv Value) { return THjnSoshikiDivToCode(Value); }

// The column makers. Member is a pointer to a data member of TRecord; with an Index of 0 or
// more, the member is an array and the column holds its element Index.
template <class TRecord>
struct TY40Columns {
  using TColumn = TY40Column<TRecord>;

  template <auto Member, int Index = -1>
  static constexpr auto& Place(auto& Record) {
    if constexpr (Index < 0) {
      return Record.*Member;
    } else {
      return (Record.*Member)[Index];
    }
  }

  template <auto Member, int Index>
  static TColumn Make(String Name, TY40ColumnKind Kind, Integer Bytes, Integer Group,
                      Byte Family, void (*Read)(TRecord&, const TField&),
                      void (*Write)(const TRecord&, TField&),
                      bool (*ReadsAsNull)(const TRecord&) = nullptr) {
    return {std::move(Name),
            Kind,
            Bytes,
            Group,
            Family,
            Read,
            Write,
            [](TRecord& r, const TRecord& s) {
              CopyValue(Place<Member, Index>(r), Place<Member, Index>(s));
            },
            [](const TRecord& r) -> const void* { return &Place<Member, Index>(r); },
            ReadsAsNull};
  }

  template <auto Member, int Index = -1>
  static TColumn Int(String Name, Integer Group = 0, Byte Family = 0) {
    return Make<Member, Index>(
        std::move(Name), ckInt, 0, Group, Family,
        [](TRecord& r, const TField& f) { FieldToNumInt(Place<Member, Index>(r), f); },
        [](const TRecord& r, TField& f) { NumIntToField(f, Place<Member, Index>(r)); });
  }

  template <auto Member, int Index = -1>
  static TColumn Curr(String Name, Integer Group = 0, Byte Family = 0) {
    return Make<Member, Index>(
        std::move(Name), ckCurr, 0, Group, Family,
        [](TRecord& r, const TField& f) { FieldToNumCurr(Place<Member, Index>(r), f); },
        [](const TRecord& r, TField& f) { NumCurrToField(f, Place<Member, Index>(r)); });
  }

  template <auto Member, int Index = -1>
  static TColumn Date(String Name, Integer Group = 0, Byte Family = 0) {
    return Make<Member, Index>(
        std::move(Name), ckDate, 0, Group, Family,
        [](TRecord& r, const TField& f) { FieldToDate(Place<Member, Index>(r), f); },
        [](const TRecord& r, TField& f) { DateToField(f, Place<Member, Index>(r)); });
  }

  template <auto Member, int Index = -1>
  static TColumn Text(String Name, Integer Bytes, Integer Group = 0, Byte Family = 0) {
    return Make<Member, Index>(
        std::move(Name), ckText, Bytes, Group, Family,
        [](TRecord& r, const TField& f) { Place<Member, Index>(r) = f.AsString(); },
        [](const TRecord& r, TField& f) { f.SetAsString(Place<Member, Index>(r)); },
        [](const TRecord& r) { return Place<Member, Index>(r).empty(); });
  }

  template <auto Member, TBool Default, int Index = -1>
  static TColumn Flag(String Name, Integer Group = 0, Byte Family = 0) {
    return Make<Member, Index>(
        std::move(Name), ckFlag, 0, Group, Family,
        [](TRecord& r, const TField& f) { FieldToTBool(Place<Member, Index>(r), f, Default); },
        [](const TRecord& r, TField& f) { TBoolToField(f, Place<Member, Index>(r)); },
        [](const TRecord& r) { return Place<Member, Index>(r) == Default; });
  }

  template <auto Member, auto Default, int Index = -1>
  static TColumn Code(String Name, Integer Group = 0, Byte Family = 0) {
    return Make<Member, Index>(
        std::move(Name), ckCode, 0, Group, Family,
        [](TRecord& r, const TField& f) { Place<Member, Index>(r) = ReadColumnCode(f, Default); },
        [](const TRecord& r, TField& f) { f.SetAsString(ColumnCodeOf(Place<Member, Index>(r))); },
        [](const TRecord& r) { return Place<Member, Index>(r) == Default; });
  }

  // A column with a read and a write of its own; its member is copied as the others are.
  // ReadsAsNull, when given, tells when the member holds what a NULL of the column reads as.
  template <auto Member>
  static TColumn Custom(String Name, void (*Read)(TRecord&, const TField&),
                        void (*Write)(const TRecord&, TField&), Integer Group = 0,
                        Byte Family = 0, bool (*ReadsAsNull)(const TRecord&) = nullptr) {
    return Make<Member, -1>(std::move(Name), ckCustom, 0, Group, Family, Read, Write, ReadsAsNull);
  }

 private:
  template <class T>
  static void CopyValue(T& To, const T& From) {
    if constexpr (requires { To.Assign(From); }) {
      To.Assign(From);
    } else {
      To = From;
    }
  }
};

template <class TRecord>
class TY40ColumnTable {
 public:
  using TColumn = TY40Column<TRecord>;

  // Image, when given, is the record's member that keeps what the record read.
  explicit TY40ColumnTable(std::vector<TColumn> Columns, TY40ReadImage TRecord::*Image = nullptr)
      : FColumns(std::move(Columns)),
        FNewestGroup(std::ranges::max(FColumns, {}, &TColumn::Group).Group),
        FGroupSpans(FNewestGroup + 1, {-1, -1}),
        FImage(Image) {
    for (Integer i = 0; i < Count(); ++i) {
      TGroupSpan& span = FGroupSpans[FColumns[i].Group];
      if (span.First < 0) span.First = i;
      span.Last = i;
    }
  }

  const std::vector<TColumn>& Columns() const { return FColumns; }
  Integer Count() const { return static_cast<Integer>(FColumns.size()); }
  // The group of the columns that the newest database layout added last.
  Integer NewestGroup() const { return FNewestGroup; }
  const TColumn& operator[](Integer Index) const { return FColumns[Index]; }
  // The column names in table order.
  std::vector<String> Names() const {
    std::vector<String> names;
    for (const TColumn& column : FColumns) names.push_back(column.Name);
    return names;
  }

  // The column of the member at address Member of Record; nullptr when it has none.
  const TColumn* ColumnOf(const TRecord& Record, const void* Member) const {
    for (const TColumn& column : FColumns) {
      if (column.Member(Record) == Member) return &column;
    }
    return nullptr;
  }
  // The column of that name, without regard to case; nullptr when there is none.
  const TColumn* Find(const String& Name) const {
    for (const TColumn& column : FColumns) {
      if (SameText(column.Name, Name)) return &column;
    }
    return nullptr;
  }
  // Every column but those of the first column's group came with a later version.
  bool IsGuarded(const TColumn& Column) const { return Column.Group != FColumns.front().Group; }

  // True when Text fits the column's width; ESizeError otherwise.
  static bool CheckWidth(const TColumn& Column, const String& Text) {
    return CheckTextByteLength(Text, Column.Bytes);
  }

  // Every stored member of Source into Record.
  void Copy(TRecord& Record, const TRecord& Source) const {
    for (const TColumn& column : FColumns) column.Copy(Record, Source);
    if (FImage != nullptr) Record.*FImage = Source.*FImage;
  }
  void CopyGroup(TRecord& Record, const TRecord& Source, Integer Group) const {
    for (const TColumn& column : FColumns) {
      if (column.Group == Group) column.Copy(Record, Source);
    }
  }

  // Reads the row from the query's field Offset on, column by column in table order. A group
  // for which IsPresent(Group) is false takes no place in the row, and its members keep their
  // values. A row that ends before a column raises EFieldNotFound naming that column.
  template <class TPresent>
  void ReadAt(TRecord& Record, TFDQuery& Query, Integer Offset, TPresent IsPresent) const {
    StartImage(Record);
    Integer position = Offset;
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      if (!IsPresent(FColumns[i].Group)) continue;
      Read(i, Record, Query.Fields().At(position++, FColumns[i].Name));
    }
  }
  // Writes the record into the query's row from field 0 on, the absent groups as in ReadAt.
  template <class TPresent>
  void WriteAt(const TRecord& Record, TFDQuery& Query, TPresent IsPresent) const {
    Integer position = 0;
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      if (!IsPresent(FColumns[i].Group)) continue;
      Write(i, Record, Query, Query.Fields().At(position++, FColumns[i].Name));
    }
  }
  // The same for a table of every group.
  void ReadAt(TRecord& Record, TFDQuery& Query, Integer Offset) const {
    ReadAt(Record, Query, Offset, [](Integer) { return true; });
  }
  void WriteAt(const TRecord& Record, TFDQuery& Query) const {
    WriteAt(Record, Query, [](Integer) { return true; });
  }
  // Reads the columns of one group by name; EFieldNotFound when the query lacks one of them.
  void ReadGroupByName(TRecord& Record, TFDQuery& Query, Integer Group) const {
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      if (FColumns[i].Group == Group) Read(i, Record, Query.FieldByName(FColumns[i].Name));
    }
  }

  // Reads every column by name; a guarded column only when the query has it, its member
  // keeping its value otherwise. EFieldNotFound when the query lacks a column of the first
  // column's group.
  void ReadByName(TRecord& Record, TFDQuery& Query) const {
    StartImage(Record);
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      if (!IsGuarded(FColumns[i])) {
        Read(i, Record, Query.FieldByName(FColumns[i].Name));
        continue;
      }
      if (const TField* field = Query.FindField(FColumns[i].Name)) Read(i, Record, *field);
    }
  }
  // Writes every column by name into the edit query's row.
  void WriteByName(const TRecord& Record, TFDQuery& Query) const {
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      Write(i, Record, Query, Query.FieldByName(FColumns[i].Name));
    }
  }

  // Whether the group is in a table of TableColumns columns read from the query's field Offset
  // on, with every earlier group present: its columns lie within the table, and the field at
  // its first column's place bears that column's name.
  bool IsGroupPresentAt(Integer Group, TFDQuery& Query, Integer Offset,
                        Integer TableColumns) const {
    if (Group < 0 || Group > FNewestGroup) return false;
    const TGroupSpan& span = FGroupSpans[Group];
    if (span.First < 0 || span.Last >= TableColumns) return false;
    return SameText(Query.Fields(span.First + Offset).FieldName(), FColumns[span.First].Name);
  }

 private:
  void StartImage(TRecord& Record) const {
    if (FImage != nullptr) (Record.*FImage).Values.assign(FColumns.size(), std::nullopt);
  }
  void Read(std::size_t Index, TRecord& Record, const TField& Field) const {
    FColumns[Index].Read(Record, Field);
    if (FImage == nullptr) return;
    std::vector<std::optional<TFieldValue>>& image = (Record.*FImage).Values;
    // A group read alone into a record that was not read whole.
    if (image.size() != FColumns.size()) image.assign(FColumns.size(), std::nullopt);
    image[Index] = Field.Value();
  }
  // The write rule of every record table.
  void Write(std::size_t Index, const TRecord& Record, TFDQuery& Query, TField& Field) const {
    const TColumn& column = FColumns[Index];
    column.Write(Record, Field);
    if (FImage == nullptr || Query.State() != TDataSetState::dsEdit) return;
    const std::vector<std::optional<TFieldValue>>& image = (Record.*FImage).Values;
    if (Index >= image.size() || !image[Index]) return;
    const TFieldValue& read = *image[Index];
    const bool asRead = Field.Value() == read ||
                        (IsNullValue(read) && column.ReadsAsNull != nullptr && column.ReadsAsNull(Record));
    Query.SetWriteRule(Field, asRead ? TFDDataSet::TFDWriteRule::wrUnchanged
                                     : TFDDataSet::TFDWriteRule::wrChange);
  }

  // The first and the last column of a group, -1 for a group without columns.
  struct TGroupSpan {
    Integer First;
    Integer Last;
  };

  std::vector<TColumn> FColumns;
  Integer FNewestGroup;
  std::vector<TGroupSpan> FGroupSpans;
  TY40ReadImage TRecord::*FImage;
};

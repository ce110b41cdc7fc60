#pragma once
// The column model of the data-aware grid: one TssColumn per grid column, each with its
// TColumnTitle, in the collection TssDBGridColumns that the grid owns. A column binds a field
// of the grid's dataset by name; every attribute not set explicitly follows a default taken
// from the field or the grid. Column sets are saved to and loaded from streams and files as
// the component stream of a TColumnsWrapper.
//
// A column stream is read as data, never as a recipe: it must hold a TColumnsWrapper and
// nothing else, at most MaxStreamColumns columns whose texts are at most MaxStreamText
// characters; the reader creates only the collection's own column class. Any other stream is
// refused with EReadError.

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

class TField;
class TssCustomDBGrid;
class TssColumn;
class TssDBGridColumns;

enum TColumnValue {
  cvColor,
  cvWidth,
  cvFont,
  cvAlignment,
  cvReadOnly,
  cvTitleColor,
  cvTitleCaption,
  cvTitleAlignment,
  cvTitleFont,
  cvImeMode,
  cvImeName
};
using TColumnValues = TSet<TColumnValue>;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

enum TDBGridColumnsState { csDefault, csCustomized };

// The class of the columns a collection makes.
using TssColumnClass = std::function<std::unique_ptr<TssColumn>(TssDBGridColumns* Columns)>;

constexpr Integer MaxStreamColumns = 4096;
constexpr Integer MaxStreamText = 1024;

// The stream names of TImeMode's values, by ordinal.
const std::vector<String>& ImeModeNames();
// The session's default input method, "" when it has none.
String SystemDefaultIme();

class TColumnTitle : public TPersistent {
  CLASS_INFO(TColumnTitle, TPersistent)

 public:
  explicit TColumnTitle(TssColumn* Column);
  ~TColumnTitle() override;

  void Assign(const TPersistent* Source) override;

  TssColumn* Column() const { return FColumn; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  String Caption() const;
  virtual void SetCaption(const String& Value);
  TColor Color() const;
  void SetColor(TColor Value);
  // Refreshed from the default while the title font is not assigned.
  TFont* Font() const;
  void SetFont(const TFont* Value);

  TAlignment DefaultAlignment() const { return taLeftJustify; }
  TColor DefaultColor() const;
  const TFont* DefaultFont() const;
  String DefaultCaption() const;
  virtual void RestoreDefaults();

  bool IsAlignmentStored() const;
  bool IsCaptionStored() const;
  bool IsColorStored() const;
  bool IsFontStored() const;

 private:
  friend class TssColumn;
  friend class TssDBGridColumns;
  void FontChanged(TObject* Sender);
  void RefreshDefaultFont() const;
  bool Assigned(TColumnValue Value) const;

  TssColumn* FColumn;
  String FCaption;
  std::unique_ptr<TFont> FFont;
  TColor FColor = clBtnFace;
  TAlignment FAlignment = taLeftJustify;
};

class TssColumn : public TCollectionItem {
  CLASS_INFO(TssColumn, TCollectionItem)

 public:
  explicit TssColumn(TCollection* Collection);
  ~TssColumn() override;
  // Sets the title, made by CreateColumnTitle (a virtual call, so after construction).
  void CreateTitle();

  void Assign(const TPersistent* Source) override;

  TssCustomDBGrid* Grid() const;
  TColumnValues AssignedValues() const { return FAssignedValues; }
  bool Expandable() const;
  // Binds lazily: the grid's dataset's field named FieldName once the dataset can tell.
  TField* Field() const;
  virtual void SetField(TField* Value);
  TssColumn* ParentColumn() const;
  bool Showing() const;
  Integer Depth() const;

  TAlignment Alignment() const;
  virtual void SetAlignment(TAlignment Value);
  TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyle Value);
  TColor Color() const;
  void SetColor(TColor Value);
  Cardinal DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(Cardinal Value) { FDropDownRows = Value; }
  bool Expanded() const;
  void SetExpanded(bool Value);
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TFont* Font() const;
  void SetFont(const TFont* Value);
  TImeMode ImeMode() const;
  virtual void SetImeMode(TImeMode Value);
  String ImeName() const;
  virtual void SetImeName(const String& Value);
  // Made on first read.
  TStrings* PickList() const;
  void SetPickList(const TStrings* Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  bool ReadOnly() const;
  virtual void SetReadOnly(bool Value);
  TColumnTitle* Title() const { return FTitle.get(); }
  void SetTitle(const TColumnTitle* Value) { FTitle->Assign(Value); }
  Integer Width() const;
  virtual void SetWidth(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Moves a column: see the source for how automatic and user-defined columns differ.
  void SetIndex(Integer Value) override;

  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  const TFont* DefaultFont() const;
  TImeMode DefaultImeMode() const;
  String DefaultImeName() const;
  bool DefaultReadOnly() const;
  Integer DefaultWidth() const;
  virtual void RestoreDefaults();

  // True for a column defined by the user, False for one the grid adds for a field.
  bool IsStored() const { return FStored; }
  void SetStored(bool Value) { FStored = Value; }

  bool IsAlignmentStored() const { return FAssignedValues.Contains(cvAlignment); }
  bool IsColorStored() const { return FAssignedValues.Contains(cvColor); }
  bool IsFontStored() const { return FAssignedValues.Contains(cvFont); }
  bool IsImeModeStored() const { return FAssignedValues.Contains(cvImeMode); }
  bool IsImeNameStored() const { return FAssignedValues.Contains(cvImeName); }
  bool IsReadOnlyStored() const { return FAssignedValues.Contains(cvReadOnly); }
  bool IsWidthStored() const { return FAssignedValues.Contains(cvWidth); }
  bool IsButtonStyleStored() const { return FButtonStyle != cbsAuto; }
  bool IsDropDownRowsStored() const { return FDropDownRows != 7; }
  bool IsExpandedStored() const { return !FExpanded; }
  bool IsFieldNameStored() const { return !FFieldName.empty(); }
  bool IsVisibleStored() const { return !FVisible; }

 protected:
  friend class TColumnTitle;
  friend class TssCustomDBGrid;
  friend class TssDBGridColumns;
  virtual std::unique_ptr<TColumnTitle> CreateColumnTitle();
  void DefineProperties(TFiler* Filer) override;
  // Reports the change to the collection (the grid).
  void ColumnChanged(bool AllItems) { Changed(AllItems); }

 private:
  // Writes an attribute and marks it assigned; nothing when that value is already assigned.
  template <class T>
  void SetAssigned(T& Field, const T& Value, TColumnValue Flag) {
    if (FAssignedValues.Contains(Flag) && Value == Field) return;
    Field = Value;
    FAssignedValues.Include(Flag);
    Changed(false);
  }
  void FontChanged(TObject* Sender);
  void RefreshDefaultFont() const;
  bool StoredPickList() const { return FPickList && FPickList->Count() > 0; }

  mutable TField* FField = nullptr;
  String FFieldName;
  TColor FColor = clWindow;
  Integer FWidth = 0;
  std::unique_ptr<TColumnTitle> FTitle;
  std::unique_ptr<TFont> FFont;
  TImeMode FImeMode = imDontCare;
  String FImeName;
  mutable std::unique_ptr<TStringList> FPickList;
  TPopupMenu* FPopupMenu = nullptr;
  Cardinal FDropDownRows = 7;
  TColumnButtonStyle FButtonStyle = cbsAuto;
  TAlignment FAlignment = taLeftJustify;
  bool FReadonly = false;
  TColumnValues FAssignedValues;
  bool FVisible = true;
  bool FExpanded = true;
  bool FStored = true;
};

class TssDBGridColumns : public TOwnedCollection {
  CLASS_INFO(TssDBGridColumns, TOwnedCollection)

 public:
  TssDBGridColumns(TssCustomDBGrid* Grid, TssColumnClass ColumnClass);

  TssCustomDBGrid* Grid() const { return FGrid; }
  TssColumnClass ColumnClass() const { return FColumnClass; }
  TssColumn* Items(Integer Index) const { return GetColumn(Index); }
  TssColumn* GetColumn(Integer Index) const;
  void SetColumn(Integer Index, const TssColumn* Value);
  TssColumn* operator[](Integer Index) const { return GetColumn(Index); }
  TDBGridColumnsState State() const;
  void SetState(TDBGridColumnsState Value);

  // A user-defined column at the end.
  TssColumn* Add();
  // A column the grid adds for a field (not stored).
  TssColumn* AddAutomatic(Integer Index);
  void LoadFromFile(const String& FileName);
  void LoadFromStream(TStream& S);
  void SaveToFile(const String& FileName);
  void SaveToStream(TStream& S);
  void RebuildColumns();
  void RestoreDefaults();

  // The collection as a stream value (the "Columns" property of a form or a wrapper).
  void WriteColumns(TWriter& Writer) const;
  // Reads into this collection, cleared first; bounded as the unit's header says.
  void ReadColumns(TReader& Reader);

 protected:
  void Update(TCollectionItem* Item) override;
  void Deleting(TCollectionItem* Item) override;

 private:
  void MoveBlock(Integer First, Integer Last, Integer Value);
  friend class TssColumn;

  TssCustomDBGrid* FGrid;
  TssColumnClass FColumnClass;
};

// Carries a column collection through component streaming (its defined property "Columns").
class TColumnsWrapper : public TComponent {
  CLASS_INFO(TColumnsWrapper, TComponent)

 public:
  explicit TColumnsWrapper(TComponent* AOwner) : TComponent(AOwner) {}
  TssDBGridColumns* Columns() const { return FColumns; }
  void SetColumns(TssDBGridColumns* Value) { FColumns = Value; }

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  TssDBGridColumns* FColumns = nullptr;
};

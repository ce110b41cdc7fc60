#pragma once
// One row of the filing history (the attempts to file a client's year electronically): the
// fields that the national (ETRIREKI) and the municipal (ELRIREKI) tables share. Every setter
// stores the value and sets IsAlt only when it differs; texts have no limit on this side.
//
// The stamps are texts "yyyymmddhhnnss"; their display forms (the *_Str readers) show a stamp
// of exactly 14 characters in the era calendar with its hour and minute, "H27. 4. 1(12:34)",
// and anything else as the empty text. Date characters that are not digits raise the platform's
// conversion error.

#include <vector>

#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "platform/rtl/Types.h"

// The era display of a stamp, as the *_Str readers give it.
String RirekiStampToStr(const String& Stamp);

class TRirekiBase : public TY40ClassBase {
  CLASS_INFO(TRirekiBase, TY40ClassBase)
  friend class TRirekiDBCtrl;
  friend struct TRirekiColumns;

 public:
  TRirekiBase(const TRirekiBase&) = delete;
  TRirekiBase& operator=(const TRirekiBase&) = delete;

  bool IsAlt() const { return FIsAlt; }
  // The row number, 1 for the oldest row; null until the row is stored or read.
  const TQvNum& Id() const { return FId; }
  TRirekiProcessDiv ProcessDiv() const { return FProcessDiv; }
  void SetProcessDiv(TRirekiProcessDiv Value);
  TRirekiProcessState ProcessState() const { return FProcessState; }
  void SetProcessState(TRirekiProcessState Value);
  // The attempt's client-data backup, relative to the client's "Trn" folder.
  const String& RirekiPath() const { return FRirekiPath; }
  void SetRirekiPath(const String& Value);
  const String& StartDate() const { return FStartDate; }
  void SetStartDate(const String& Value);
  const String& XmlDate() const { return FXmlDate; }
  void SetXmlDate(const String& Value);
  const String& Uketsuke() const { return FUketsuke; }
  void SetUketsuke(const String& Value);
  const String& Jyushin() const { return FJyushin; }
  void SetJyushin(const String& Value);
  const String& UketsukeNo() const { return FUketsukeNo; }
  void SetUketsukeNo(const String& Value);

  // "", "新規" or "追加･訂正･無効".
  String ProcessDiv_Str() const;
  String StartDate_Str() const { return RirekiStampToStr(FStartDate); }
  String XmlDate_Str() const { return RirekiStampToStr(FXmlDate); }
  String Uketsuke_Str() const { return RirekiStampToStr(FUketsuke); }
  String Jyushin_Str() const { return RirekiStampToStr(FJyushin); }

 protected:
  TRirekiBase() = default;

  // IsAlt of Source; the row classes copy their columns by their column tables.
  void CopyIsAlt(const TRirekiBase& Source) { FIsAlt = Source.FIsAlt; }
  void MarkAlt() { FIsAlt = true; }
  // Stores Value and sets IsAlt when it differs.
  void SetText(String& Field, const String& Value);

  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;

 private:
  bool FIsAlt = false;
  TQvNum FId;
  TRirekiProcessDiv FProcessDiv = rpdInit;
  TRirekiProcessState FProcessState = rpsInit;
  String FRirekiPath;
  String FStartDate;
  String FXmlDate;
  String FUketsuke;
  String FJyushin;
  String FUketsukeNo;
};

// The columns that both history tables share, in table order, for a row class TRow derived from
// TRirekiBase. Every column is read and written by name; the text widths are those of the test
// databases, since the setters check none.
struct TRirekiColumns {
  template <class TRow>
  static std::vector<TY40Column<TRow>> Shared() {
    using C = TY40Columns<TRow>;
    using B = TRirekiBase;
    return {
        C::template Int<&B::FId>(u"ID"),
        C::template Code<&B::FProcessDiv, rpdInit>(u"PROCESS_DIV"),
        C::template Code<&B::FProcessState, rpsInit>(u"PROCESS_STATE"),
        C::template Text<&B::FRirekiPath>(u"RIREKI_PATH", 255),
        C::template Text<&B::FStartDate>(u"START_DATE", 20),
        C::template Text<&B::FXmlDate>(u"XML_DATE", 20),
        C::template Text<&B::FUketsuke>(u"UKETSUKE", 20),
        C::template Text<&B::FJyushin>(u"JYUSHIN", 20),
        C::template Text<&B::FUketsukeNo>(u"UKETSUKE_NO", 30),
    };
  }
};

#pragma once
// The tests of the record classes: values for the records' setters (numbers as the records hold
// them and dates of the Western calendar), and the fixture of a record table's tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "foundation/QvNum.h"
#include "foundation/ssDate.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Types.h"
#include "tests/fixtures/TestDatabase.h"

namespace dbclass_test {

inline TQvNum Int(Integer value) {
  TQvNum num;
  num.SetAsInteger(value);
  return num;
}

// An amount given in ten-thousandths, the currency's own unit.
inline TQvNum CurrRaw(Int64 raw) {
  TQvNum num;
  num.SetAsCurrency(Currency::FromRaw(raw));
  return num;
}

// An amount of whole yen.
inline TQvNum Yen(Integer yen) {
  TQvNum num;
  num.SetAsCurrency(Currency::FromInteger(yen));
  return num;
}

inline std::unique_ptr<TssDate> Ymd(Integer y, Integer m, Integer d) {
  return TssDate::CreateFromSeireki(y, m, d);
}

// A fresh year database with the tables of a fixture script added, and a client whose year
// database it is; statements of the test itself on connections of their own.
class TRecordTableTest : public ::testing::Test {
 public:
  explicit TRecordTableTest(const std::string& script) {
    fixtures::RunFixtureScript(db.Path(), script);
    kanyo.SetDBPath(db.DataPath() + u"\\Trn");
  }

  void Exec(const String& sql) { fixtures::ExecSql(db.Path(), sql); }
  String Select(const String& sql) {
    return fixtures::SelectText(db.Path(), sql).value_or(u"no row");
  }
  Integer Number(const String& sql) { return fixtures::SelectInteger(db.Path(), sql); }
  Integer Rows(const String& table, const String& where = u"1 = 1") {
    return Number(u"select count(*) from " + table + u" where " + where);
  }

  fixtures::TTestDatabase db;
  TKanyo kanyo;
};

// A controller whose view can also be fetched whole, as a plain query of the same text and
// parameters: what its view, reached by key, must show at every position.
template <class Ctrl>
class TWholeFetchCtrl : public Ctrl {
 public:
  using Ctrl::Ctrl;

  // The view's keys from List at each position, taken from the last back so that no row is
  // reached by fetching.
  std::vector<Integer> ListedKeys() {
    std::vector<Integer> keys(static_cast<std::size_t>(this->Count()));
    for (Integer i = this->Count() - 1; i >= 0; --i) {
      this->List(i);
      keys[static_cast<std::size_t>(i)] = this->qryView().FieldByName(this->KeyColumn()).AsInteger();
    }
    return keys;
  }

  // The keys of a whole fetch of the view's text.
  std::vector<Integer> WholeFetchKeys() {
    this->Count();
    TFDQuery& view = this->qryView();
    auto query = this->FBConnect().CreateTmpQuery();
    query->FetchOptions().SetMode(TFDFetchMode::fmAll);
    query->SQL().SetText(view.SQL().Text());
    for (Integer i = 0; i < view.Params().Count(); ++i) {
      query->ParamByName(view.Params()[i].Name()).SetValue(view.Params()[i].Value());
    }
    query->Open();
    std::vector<Integer> keys;
    for (; !query->Eof(); query->Next()) {
      keys.push_back(query->FieldByName(this->KeyColumn()).AsInteger());
    }
    return keys;
  }
};

// Names the cases of a typed suite by their record's class: the type's own, or its Record's.
struct TRecordClassName {
  template <class T>
  static std::string GetName(int) {
    if constexpr (requires { typename T::Record; }) {
      return T::Record::StaticClass()->Name;
    } else {
      return T::StaticClass()->Name;
    }
  }
};

}  // namespace dbclass_test

#pragma once
// The record window's rules as a table of cases, run over any dataset of 20 records whose
// field ID holds 1 to 20 in order, seen through a link of 5 buffers; and a link that writes
// down what it hears.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/DB.h"
#include "platform/db/DataSource.h"

class TRecordingLink : public TDataLink {
 public:
  std::vector<std::string> Events;

  // The IDs of the link's window, read by switching ActiveRecord, which is put back.
  std::vector<Integer> WindowIds() {
    std::vector<Integer> ids;
    const Integer active = ActiveRecord();
    for (Integer i = 0; i < RecordCount(); ++i) {
      SetActiveRecord(i);
      ids.push_back(DataSet()->FieldByName(u"ID").AsInteger());
    }
    SetActiveRecord(active);
    return ids;
  }

 protected:
  void ActiveChanged() override { Events.push_back(Active() ? "ActiveChanged(on)" : "ActiveChanged(off)"); }
  void DataSetChanged() override { Events.push_back("DataSetChanged"); }
  void DataSetScrolled(Integer distance) override {
    Events.push_back("DataSetScrolled(" + std::to_string(distance) + ")");
  }
  void EditingChanged() override { Events.push_back(Editing() ? "EditingChanged(on)" : "EditingChanged(off)"); }
  void RecordChanged(TField* field) override {
    Events.push_back(field == nullptr ? "RecordChanged" : "RecordChanged(field)");
  }
  void UpdateData() override { Events.push_back("UpdateData"); }
  void LayoutChanged() override { Events.push_back("LayoutChanged"); }
};

struct TWindowCase {
  const char* Name;
  std::function<void(TDataSet&)> Steps;
  Integer RecNo;
  Integer ActiveRecord;
  // The event that the last step sent.
  std::string LastEvent;
  bool Bof = false;
  bool Eof = false;
};

inline std::vector<TWindowCase> WindowCases() {
  return {
      {"next inside the window", [](TDataSet& d) { d.Next(); }, 2, 1, "DataSetScrolled(0)"},
      {"to the window's last row", [](TDataSet& d) { d.MoveBy(4); }, 5, 4, "DataSetScrolled(0)"},
      {"one past the window's end", [](TDataSet& d) { d.MoveBy(5); }, 6, 4, "DataSetScrolled(1)"},
      {"far past the end", [](TDataSet& d) { d.MoveBy(12); }, 13, 4, "DataSetScrolled(8)"},
      {"beyond the last record", [](TDataSet& d) { d.MoveBy(100); }, 20, 4, "DataSetScrolled(15)",
       false, true},
      {"last", [](TDataSet& d) { d.Last(); }, 20, 4, "DataSetChanged", false, true},
      {"back inside the window from the last",
       [](TDataSet& d) {
         d.Last();
         d.MoveBy(-4);
       },
       16, 0, "DataSetScrolled(0)"},
      {"one before the window's start",
       [](TDataSet& d) {
         d.Last();
         d.MoveBy(-5);
       },
       15, 0, "DataSetScrolled(-1)"},
      {"before the first record",
       [](TDataSet& d) {
         d.Last();
         d.MoveBy(-100);
       },
       1, 0, "DataSetScrolled(-15)", true, false},
      {"a record number inside the window", [](TDataSet& d) { d.SetRecNo(3); }, 3, 2,
       "DataSetScrolled(0)"},
      {"a record number outside: centred", [](TDataSet& d) { d.SetRecNo(12); }, 12, 2,
       "DataSetChanged"},
      {"a record number near the end", [](TDataSet& d) { d.SetRecNo(19); }, 19, 3,
       "DataSetChanged"},
      {"prior at the first record moves nothing", [](TDataSet& d) { d.Prior(); }, 1, 0, "", true,
       false},
      {"the current record switched by the link, then next",
       [](TDataSet& d) {
         d.SetActiveRecord(3);
         d.Next();
       },
       5, 4, "DataSetScrolled(0)"},
  };
}

// A recording link with a window of five rows over a dataset, through a data source of its
// own; the link lets the source go when the scope ends.
struct TFiveRowWindow {
  explicit TFiveRowWindow(TDataSet& dataSet) {
    Source.SetDataSet(&dataSet);
    Link.SetBufferCount(5);
    Link.SetDataSource(&Source);
  }
  ~TFiveRowWindow() { Link.SetDataSource(nullptr); }
  TFiveRowWindow(const TFiveRowWindow&) = delete;
  TFiveRowWindow& operator=(const TFiveRowWindow&) = delete;

  TDataSource Source;
  TRecordingLink Link;
};

// Runs every case from the first record; open makes the dataset open with its 20 records.
inline void ExpectWindowCases(TDataSet& dataSet) {
  TFiveRowWindow window(dataSet);
  TRecordingLink& link = window.Link;
  for (const TWindowCase& c : WindowCases()) {
    SCOPED_TRACE(c.Name);
    dataSet.First();
    link.Events.clear();
    c.Steps(dataSet);
    EXPECT_EQ(dataSet.RecNo(), c.RecNo);
    EXPECT_EQ(link.ActiveRecord(), c.ActiveRecord);
    EXPECT_EQ(link.RecordCount(), 5);
    EXPECT_EQ(link.Events.empty() ? std::string() : link.Events.back(), c.LastEvent);
    EXPECT_EQ(dataSet.Bof(), c.Bof);
    EXPECT_EQ(dataSet.Eof(), c.Eof);
    std::vector<Integer> expected;
    for (Integer id = c.RecNo - c.ActiveRecord; id < c.RecNo - c.ActiveRecord + 5; ++id) {
      expected.push_back(id);
    }
    EXPECT_EQ(link.WindowIds(), expected) << "the window holds the records around the current one";
    EXPECT_EQ(dataSet.FieldByName(u"ID").AsInteger(), c.RecNo) << "fields read the current record";
  }
}

#pragma once
// TssUIConfig, the process-wide settings of the user interface: the background colour of an
// edit field while it is active for input. Callers read it each time; nothing is notified of
// a change.

#include <memory>

#include "platform/rtl/Object.h"
#include "platform/vcl/Colors.h"

class TssUIConfig : public TObject {
  CLASS_INFO(TssUIConfig, TObject)

 public:
  // A new settings object of the class, its colour set to that class's default (a
  // constructor cannot ask a descendant's virtual default, so this does it once the object
  // is whole).
  template <class T = TssUIConfig>
  static std::unique_ptr<T> Create() {
    std::unique_ptr<T> config(new T);
    TssUIConfig* base = config.get();
    base->FActiveEditBackColor = base->GetDefaultActiveEditBackColor();
    return config;
  }

  // The single instance of the process, made on the first call and freed at exit.
  static TssUIConfig* GetInstance();

  TColor ActiveEditBackColor() const { return GetActiveEditBackColor(); }
  // Stores the value; there is nobody to tell.
  virtual void SetActiveEditBackColor(TColor Value);
  TColor DefaultActiveEditBackColor() const { return GetDefaultActiveEditBackColor(); }

 protected:
  TssUIConfig() = default;
  virtual TColor GetActiveEditBackColor() const;
  // A pale yellow, $AAFFFF.
  virtual TColor GetDefaultActiveEditBackColor() const;

  TColor FActiveEditBackColor = 0;
};

#pragma once
// The check that every writable published property reads back what was written, over an
// instance of every class the program registers (the class itself or a descendant), and the
// makers of those instances for the platform, foundation and screen classes. A property is
// given a value of its kind other than the one it holds, read back, and given its own value
// again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/aaAppIf.h"
#include "foundation/ssDir.h"
#include "foundation/ssDll.h"
#include "foundation/ssDrive.h"
#include "foundation/ssFileIf.h"
#include "foundation/ssFileOpe.h"
#include "foundation/sslha32.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "screen/SSFORMBASE.h"
#include "screen/ssAnimat.h"
#include "screen/ssBtnD3.h"
#include "screen/ssButton.h"
#include "screen/ssCombo.h"
#include "screen/ssDlgBase.h"
#include "screen/ssDrvCbBox.h"
#include "screen/ssLabel.h"
#include "screen/ssMainBase.h"
#include "screen/ssMsgDlg.h"
#include "screen/ssMsgLbl.h"
#include "screen/ssPanel.h"
#include "screen/ssRect.h"
#include "screen/ssSysMenu.h"
#include "screen/ssZoomFontEditor.h"

namespace published_test {

// An object to check, and what keeps it alive beyond the host form.
struct TInstance {
  std::shared_ptr<void> Keep;
  TObject* Object = nullptr;
};
// Makes an instance on a host form, which owns it when it is a component.
using TMaker = std::function<TInstance(TForm& Host)>;

// A component of the host, parented to it when it is a control.
template <class T>
TMaker Component() {
  return [](TForm& host) {
    T* component = NewComponent<T>(&host);
    if constexpr (std::is_base_of_v<TControl, T>) component->SetParent(&host);
    return TInstance{nullptr, component};
  };
}

// A form of the host, made without design.
template <class T>
TMaker Form() {
  return [](TForm& host) { return TInstance{nullptr, NewComponent<T>(&host, CreateNewForm)}; };
}

// A persistent object that belongs to a control, here the host.
template <class T>
TMaker OfControl() {
  return [](TForm& host) {
    auto object = std::make_shared<T>(&host);
    return TInstance{object, object.get()};
  };
}

// The platform's, foundation's and screen's registered classes, or descendants of them.
inline std::vector<TMaker> ScreenMakers() {
  return {
      Component<TButton>(),          Component<TLabel>(),           Component<TPanel>(),
      Component<TImage>(),           Component<TPaintBox>(),        Component<TTimer>(),
      Form<TForm>(),                 Component<TFrame>(),           Component<TFDQuery>(),
      Component<TaaAppInfo>(),       Component<TssDirectory>(),     Component<TssDirWalk>(),
      Component<TssDll>(),           Component<TssDrive>(),         Component<TssDriveWalk>(),
      Component<TssFileInfo>(),      Component<TssFileOperation>(), Component<TssLHA32>(),
      Component<TssAnimate>(),       Component<TssButton>(),        Component<TssLabel>(),
      Component<TssMessageDialog>(), Component<TssMessageLabel>(),  Component<TssOrgBitButton>(),
      Component<TssPanel>(),         Component<TssSystemMenu>(),    OfControl<TssRect>(),
      OfControl<TssAutoZoomFont>(),  Form<TssFormFmBase>(),         Form<TssDlgFmBase>(),
      Form<TssMainFmBase>(),         Component<TssComboBox>(),      Component<TssDriveComboBox>(),
  };
}

namespace detail {

// Properties that read back another form of what was written, and why.
struct TNormalised {
  const char* Class;
  const char16_t* Property;
  const char* Why;
};
inline constexpr TNormalised Normalised[] = {
    {"TssDirectory", u"DirName", "keeps the full path of the name written"},
    {"TssColumn", u"Expanded", "reads True only for a column with sub-columns"},
};

inline bool IsNormalised(const TObject& object, const TPropInfo& info) {
  for (const TNormalised& n : Normalised) {
    if (info.Name != n.Property) continue;
    for (const TClass* c = object.ClassType(); c != nullptr; c = c->Parent) {
      if (std::string(c->Name) == n.Class) return true;
    }
  }
  return false;
}

// Writes a value other than the one the property holds, expects it back, and writes the old
// one again. An object property is checked through the object's own properties instead: its
// setter copies into the object the owner keeps.
inline void ExpectReadsBack(TObject& object, const TPropInfo& info, const std::string& where) {
  const std::string name = where + StringToUtf8(info.Name);
  if (info.Kind == tkString) {
    const String old = info.GetStr(&object);
    const String other = old + u"x";
    info.SetStr(&object, other);
    EXPECT_EQ(StringToUtf8(info.GetStr(&object)), StringToUtf8(other)) << name;
    info.SetStr(&object, old);
    return;
  }
  if (info.Kind != tkInteger && info.Kind != tkEnumeration && info.Kind != tkSet) return;
  const Int64 old = info.GetOrd(&object);
  // Down rather than up: a position such as TabOrder cannot pass the last one.
  Int64 other = old > 0 ? old - 1 : old + 1;
  if (info.Kind == tkSet) {
    // Without its element count a stream could give the set elements its type lacks.
    EXPECT_GT(info.SetElements, 0) << name << " does not say how many elements its set holds";
    other = old ^ 1;
  }
  if (info.Kind == tkEnumeration) {
    other = (old + 1) % std::max<Int64>(2, static_cast<Int64>(info.EnumNames.size()));
  }
  info.SetOrd(&object, other);
  EXPECT_EQ(info.GetOrd(&object), other) << name;
  info.SetOrd(&object, old);
}

inline void ExpectObjectReadsBack(TObject& object, const std::string& where, std::set<const TObject*>& seen) {
  if (!seen.insert(&object).second) return;
  const std::string prefix = where + object.ClassType()->Name + ".";
  for (const TPropInfo* info : GetPropList(object.ClassType())) {
    if (info->Kind == tkClass) {
      if (TObject* part = info->GetObj(&object)) {
        ExpectObjectReadsBack(*part, prefix + StringToUtf8(info->Name) + ": ", seen);
      }
      continue;
    }
    if (info->IsWritable() && !IsNormalised(object, *info)) ExpectReadsBack(object, *info, prefix);
  }
}

}  // namespace detail

// Every writable property of every instance and of the objects its object properties hold
// reads back; and every registered class has an instance of itself or of a descendant.
inline void ExpectEveryWritablePropertyReadsBack(const std::vector<TMaker>& makers) {
  TComponentPtr<TForm> host = MakeComponent<TForm>(nullptr, CreateNewForm);
  std::vector<TInstance> instances;
  for (const TMaker& make : makers) instances.push_back(make(*host));
  std::set<const TObject*> seen;
  for (const TInstance& instance : instances) detail::ExpectObjectReadsBack(*instance.Object, "", seen);
  for (const TClass* cls : GetPublishedClasses()) {
    const bool covered =
        std::any_of(seen.begin(), seen.end(), [cls](const TObject* object) { return object->InheritsFrom(cls); });
    EXPECT_TRUE(covered) << cls->Name << " has no instance to check";
  }
}

}  // namespace published_test

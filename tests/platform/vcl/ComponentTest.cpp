/*
 * Follows components and forms through their lives and reaches their published properties by name.
 * TWatcher writes its notifications, loading and destruction into a TEventLog that the test owns,
 * and the tests compare the exact order of the lines; they often clear the log first to drop what
 * building the objects wrote. The form tests add DoCreate and DoDestroy to that order. The
 * property tests register records for a form class and then find, read and write them as ordinals,
 * strings, objects or text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

struct TEventLog {
  std::vector<String> Lines;
};

// Records what it is told and when it dies.
class TWatcher : public TComponent {
  CLASS_INFO(TWatcher, TComponent)

 public:
  // While the base constructor runs, virtual calls on this object still reach TComponent's
  // versions, so FLog isn't read before it is set.
  TWatcher(TComponent* owner, TEventLog* log) : TComponent(owner), FLog(log) {}
  // Writes through FLog at the very end of the object's life, so the log must be declared before
  // the components that use it.
  ~TWatcher() override { FLog->Lines.push_back(Name() + u" destroyed"); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    // The base call comes first and passes the notice on to the owned components. Their lines
    // therefore stand before the owner's own.
    TComponent::Notification(component, operation);
    FLog->Lines.push_back(Name() + (operation == opInsert ? u" +" : u" -") + component->Name());
  }
  void Loaded() override {
    TComponent::Loaded();
    FLog->Lines.push_back(Name() + u" loaded");
  }

 private:
  TEventLog* FLog;
};

TEST(ComponentTest, AnOwnerDestroysWhatItOwnsAndForgetsWhatIsFreed) {
  TEventLog log;
  TComponentPtr<TWatcher> owner = MakeComponent<TWatcher>(nullptr, &log);
  owner->SetName(u"Owner");
  auto* first = NewComponent<TWatcher>(owner.get(), &log);
  first->SetName(u"First");
  auto* second = NewComponent<TWatcher>(owner.get(), &log);
  second->SetName(u"Second");
  // Names are compared without regard to case, here in the search and below where "first" clashes
  // with "First".
  EXPECT_EQ(owner->FindComponent(u"SECOND"), second);
  EXPECT_EQ(second->ComponentIndex(), 1);
  EXPECT_THROW(second->SetName(u"first"), EComponentError);
  // A name has to be an identifier, so it can't begin with a digit.
  EXPECT_THROW(second->SetName(u"9lives"), EComponentError);

  // Freeing a component takes it out of its owner's list, and the ones behind it move up: the
  // second goes from index 1 to 0.
  first->Free();
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), second);
  EXPECT_EQ(second->ComponentIndex(), 0);
  log.Lines.clear();
  owner.reset();
  // The owner's line comes first because the body of its own destructor runs before that of
  // TComponent, which destroys the owned components.
  EXPECT_EQ(log.Lines, (std::vector<String>{u"Owner destroyed", u"Second destroyed"}));
}

TEST(ComponentTest, NotificationsReachTheOwnerItsComponentsAndFreeNotifiedOnes) {
  TEventLog log;
  TComponentPtr<TWatcher> owner = MakeComponent<TWatcher>(nullptr, &log);
  owner->SetName(u"Owner");
  auto* sibling = NewComponent<TWatcher>(owner.get(), &log);
  sibling->SetName(u"Sibling");
  TComponentPtr<TWatcher> stranger = MakeComponent<TWatcher>(nullptr, &log);
  stranger->SetName(u"Stranger");
  TComponentPtr<TWatcher> observer = MakeComponent<TWatcher>(nullptr, &log);
  observer->SetName(u"Observer");
  log.Lines.clear();

  owner->InsertComponent(stranger.get());
  EXPECT_EQ(log.Lines, (std::vector<String>{u"Sibling +Stranger", u"Stranger +Stranger", u"Owner +Stranger"}));
  // Takes the component back out of the owner, as it still belongs to the TComponentPtr above.
  // Otherwise two holders would destroy it.
  owner->RemoveComponent(stranger.get());

  // Asks for the observer to be told when the sibling is freed, although neither owns the other.
  observer->FreeNotification(sibling);
  log.Lines.clear();
  sibling->Free();
  EXPECT_EQ(log.Lines,
            (std::vector<String>{u"Observer -Sibling", u"Sibling -Sibling", u"Owner -Sibling", u"Sibling destroyed"}));

  observer->FreeNotification(stranger.get());
  observer->RemoveFreeNotification(stranger.get());
  log.Lines.clear();
  // With the request withdrawn and no owner left to tell, nobody but the component itself writes a
  // line.
  stranger.reset();
  EXPECT_EQ(log.Lines, (std::vector<String>{u"Stranger destroyed"}));
}

// A designed form: its controls are built while it loads; DoCreate comes after Loaded.
class TDesignedForm : public TForm {
  CLASS_INFO(TDesignedForm, TForm)

 public:
  TDesignedForm(TComponent* owner, TEventLog* log) : TForm(owner), FLog(log) {
    auto* watcher = NewComponent<TWatcher>(this, log);
    watcher->SetName(u"Part");
    // Read inside the constructor, where the form is still being loaded. Once MakeComponent
    // returns, the flag is gone from the state, so it has to be kept here.
    LoadingDuringDesign = watcher->ComponentState().Contains(csLoading);
  }
  bool LoadingDuringDesign = false;

 protected:
  void DoCreate() override {
    FLog->Lines.push_back(u"DoCreate");
    TForm::DoCreate();
  }
  void DoDestroy() override {
    FLog->Lines.push_back(u"DoDestroy");
    TForm::DoDestroy();
  }

 private:
  TEventLog* FLog;
};

class FormLifeTest : public VclTest {};

TEST_F(FormLifeTest, ADesignedFormLoadsThenCreatesAndRaisesOnDestroyBeforeItDies) {
  TEventLog log;
  TComponentPtr<TDesignedForm> form = MakeComponent<TDesignedForm>(nullptr, &log);
  EXPECT_TRUE(form->LoadingDuringDesign);
  EXPECT_FALSE(form->Components(0)->ComponentState().Contains(csLoading));
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
  // The parts are told that they are loaded before DoCreate runs, so code in OnCreate finds
  // finished controls.
  EXPECT_EQ(log.Lines, (std::vector<String>{u"Part loaded", u"DoCreate"}));

  log.Lines.clear();
  form.reset();
  // DoDestroy runs while the object is still a TDesignedForm: from TForm's destructor a virtual
  // call would no longer reach this override. The parts still exist at that point.
  EXPECT_EQ(log.Lines, (std::vector<String>{u"DoDestroy", u"Part destroyed"}));
}

TEST_F(FormLifeTest, AnExceptionOfOnCreateDestroysTheForm) {
  class TFailingForm : public TForm {
   public:
    TFailingForm(TComponent* owner, bool* destroyed) : TForm(owner, CreateNewForm), FDestroyed(destroyed) {
      // Set in the constructor but raised after it. An exception thrown by the constructor itself
      // would not run this class's destructor, and the flag would stay false.
      OnCreate = [](TObject*) { throw EAbort(u"no"); };
    }
    ~TFailingForm() override { *FDestroyed = true; }

   private:
    bool* FDestroyed;
  };
  bool destroyed = false;
  EXPECT_THROW(NewComponent<TFailingForm>(Application(), &destroyed), EAbort);
  EXPECT_TRUE(destroyed);
  // The failed form must also have left its owner's list, or Application would keep a pointer to a
  // destroyed object.
  EXPECT_EQ(Application()->ComponentCount(), 0);
}

// The marker properties that the system's form bases publish, looked up by name.
class TMarkedForm : public TForm {
  CLASS_INFO(TMarkedForm, TForm)

 public:
  explicit TMarkedForm(TComponent* owner) : TForm(owner, CreateNewForm) {}
  bool IdfMainBase() const { return FIdfMainBase; }
  void SetIdfMainBase(bool value) { FIdfMainBase = value; }
  bool ParentFormVisible() const { return FParentFormVisible; }
  void SetParentFormVisible(bool value) { FParentFormVisible = value; }

 private:
  bool FIdfMainBase = true;
  bool FParentFormVisible = false;
};

// Registers the properties when the program starts, before any test runs. A null setter makes
// IdfMainBase read-only, which a later test relies on.
const TPublishedProperties<TMarkedForm> registeredMarkedForm(
    {BoolProperty<TMarkedForm>(u"IdfMainBase", &TMarkedForm::IdfMainBase, nullptr),
     BoolProperty<TMarkedForm>(u"ParentFormVisible", &TMarkedForm::ParentFormVisible,
                               &TMarkedForm::SetParentFormVisible)});

// A form that publishes nothing of its own until a test registers it.
class TPlainForm : public TForm {
  CLASS_INFO(TPlainForm, TForm)
};

class TypInfoTest : public VclTest {};

TEST_F(TypInfoTest, PublishedPropertiesAreFoundByNameThroughTheAncestors) {
  TComponentPtr<TMarkedForm> form = MakeComponent<TMarkedForm>(nullptr);
  auto* label = NewComponent<TLabel>(form.get());
  auto* image = NewComponent<TImage>(form.get());
  auto* timer = NewComponent<TTimer>(form.get());

  struct Case {
    const TObject* Instance;
    const char16_t* Name;
    bool Published;
  };
  // Covers a property of the class itself, the same in another letter case, inherited ones such as
  // KeyPreview, and names that the class doesn't publish, such as Font on an image or a timer.
  const Case cases[] = {
      {form.get(), u"IdfMainBase", true}, {form.get(), u"idfmainbase", true}, {form.get(), u"KeyPreview", true},
      {form.get(), u"IdfDlgBase", false}, {form.get(), u"Name", true},        {label, u"Font", true},
      {label, u"ParentFont", true},       {label, u"WordWrap", true},         {image, u"Font", false},
      {image, u"Picture", true},          {timer, u"Font", false},            {timer, u"Interval", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPublishedProp(c.Instance, c.Name), c.Published) << StringToUtf8(c.Name);
  }
}

TEST_F(TypInfoTest, ValuesAreReadAndWrittenByNameAndAsText) {
  TComponentPtr<TMarkedForm> form = MakeComponent<TMarkedForm>(nullptr);
  auto* label = NewComponent<TLabel>(form.get());
  label->SetAlignment(taCenter);

  // A Boolean property reads as 0 or 1 through the ordinal functions and as "True" or "False"
  // through the text ones; enumerations use the names of their values.
  EXPECT_EQ(GetOrdProp(form.get(), u"IdfMainBase"), 1);
  SetPropValue(form.get(), u"ParentFormVisible", u"True");
  EXPECT_TRUE(form->ParentFormVisible());
  EXPECT_EQ(GetPropValue(form.get(), u"ParentFormVisible"), u"True");
  EXPECT_EQ(GetPropValue(label, u"Alignment"), u"taCenter");
  SetPropValue(label, u"Alignment", u"taRightJustify");
  EXPECT_EQ(label->Alignment(), taRightJustify);
  SetStrProp(label, u"Caption", u"見出し");
  EXPECT_EQ(label->Caption(), u"見出し");

  // The object itself is returned, not a copy, so the changes made through font below show up in
  // the label.
  EXPECT_EQ(GetObjectProp(label, u"Font"), label->Font());
  auto* font = static_cast<TFont*>(GetObjectProp(label, u"Font"));
  SetPropValue(font, u"Height", u"-16");
  SetPropValue(font, u"Name", u"ＭＳ ゴシック");
  EXPECT_EQ(label->Font()->Height(), -16);
  EXPECT_EQ(GetStrProp(font, u"Name"), u"ＭＳ ゴシック");
  EXPECT_FALSE(label->ParentFont()) << "a font changed through its properties is the label's own";

  EXPECT_THROW(GetOrdProp(form.get(), u"NoSuchProperty"), EPropertyError);
  // Writing without a setter, reading with a function of the wrong kind and naming an unknown
  // value all throw EPropertyError, as an unknown property does.
  EXPECT_THROW(SetOrdProp(form.get(), u"IdfMainBase", 0), EPropertyError) << "read-only";
  EXPECT_THROW(GetStrProp(form.get(), u"IdfMainBase"), EPropertyError) << "wrong kind";
  EXPECT_THROW(SetPropValue(label, u"Alignment", u"taNowhere"), EPropertyError);
}

// A record kept in a plain TPropInfo no longer shows its class to the compiler: the
// registration itself refuses one of a sibling, which would reach into another class's memory,
// and takes one of an ancestor.
TEST_F(TypInfoTest, ARegistrationTakesRecordsOfItsClassOrItsAncestorsOnly) {
  // TMarkedForm and TPlainForm both derive from TForm but not from each other. This getter would
  // read a TPlainForm as if it had TMarkedForm's fields.
  const TPropInfo sibling = BoolProperty<TMarkedForm>(u"IdfMainBase", &TMarkedForm::IdfMainBase, nullptr);
  EXPECT_THROW(TPublishedProperties<TPlainForm>({sibling}), EPropertyError);
  // The refused registration must leave no entry behind, so the size of 1 below comes from the
  // ancestor's record alone.
  EXPECT_TRUE(GetOwnPropInfos(TPlainForm::StaticClass()).empty());

  const TPropInfo ancestor = PublishedControlProperty(u"Hint");
  const TPublishedProperties<TPlainForm> registered({ancestor});
  ASSERT_EQ(GetOwnPropInfos(TPlainForm::StaticClass()).size(), 1u);
  EXPECT_EQ(GetOwnPropInfos(TPlainForm::StaticClass())[0].Name, u"Hint");
}

}  // namespace

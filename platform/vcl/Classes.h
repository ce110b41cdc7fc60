#pragma once
// The platform's persistent objects and components: assignment between persistent objects,
// and components with an owner, a name, an ownership tree (an owner destroys what it owns),
// notifications of insertion and removal, free notifications and the loading protocol.
//
// Two-phase creation: a component is made with NewComponent or MakeComponent, which run the
// C++ constructor and then the virtual AfterConstruction, where a derived class's overrides
// are reachable (a form runs Loaded and OnCreate there). Destruction goes through Free or the
// TComponentDeleter of MakeComponent's pointer, which run the virtual BeforeDestruction first
// (a form raises OnDestroy there); a plain delete skips that step.

#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Types.h"

RTL_EXCEPTION(EComponentError, Exception);

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// A key with its modifiers: the virtual-key code plus scShift, scCtrl and scAlt.
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TFiler;

class TPersistent : public TObject {
  CLASS_INFO(TPersistent, TObject)
  friend class TReader;
  friend class TWriter;

 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  // Takes over the source's contents. The default asks the source (AssignTo); a source that
  // cannot give itself to this class raises EConvertError "Cannot assign a X to a Y".
  virtual void Assign(const TPersistent* source);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
  // The properties stored beyond the published ones (see Filer.h); none by default.
  virtual void DefineProperties(TFiler* /*filer*/) {}
};

enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

class TComponent;

// Destroys a component the platform's way: BeforeDestruction, then delete.
struct TComponentDeleter {
  void operator()(TComponent* component) const;
};
template <class T>
using TComponentPtr = std::unique_ptr<T, TComponentDeleter>;

class TComponent : public TPersistent {
  CLASS_INFO(TComponent, TPersistent)
  friend class TReader;
  friend class TWriter;

 public:
  // Inserts the component into the owner's list; while the owner loads its design, the new
  // component loads too (csLoading) and gets Loaded when the owner ends its loading.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  // Second phase of creation, after the C++ constructor of the most derived class.
  virtual void AfterConstruction() {}
  // First phase of destruction: marks the component and what it owns as destroying.
  virtual void BeforeDestruction();
  // BeforeDestruction, then destruction; for a component that an owner or a plain pointer
  // holds (never for one held by a TComponentPtr).
  void Free();

  TComponent* Owner() const { return FOwner; }
  Integer ComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // EListError for an index out of range.
  TComponent* Components(Integer index) const;
  // Position in the owner's list, -1 without owner.
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer index);
  // The owned component of that name (case ignored), nullptr when none.
  TComponent* FindComponent(const String& name) const;

  // Takes ownership of a component (removing it from its previous owner first).
  void InsertComponent(TComponent* component);
  // Gives up ownership without destroying; the component is then unowned.
  void RemoveComponent(TComponent* component);
  // Destroys every owned component, last first.
  void DestroyComponents();

  const String& Name() const { return FName; }
  // An identifier (letters, digits, underscore, not starting with a digit) or empty; unique
  // among the owner's components. EComponentError otherwise.
  virtual void SetName(const String& name);
  Integer Tag() const { return FTag; }
  void SetTag(Integer tag) { FTag = tag; }

  TComponentState ComponentState() const { return FComponentState; }

  // Asks the component to tell this one (Notification opRemove) when it is destroyed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Whether a component is to hear of this one's end, or this one of another's.
  bool HasFreeNotifications() const { return !FFreeNotifies.empty(); }

  // Marks the component as loading; Loaded ends it.
  void BeginLoading();

 protected:
  // Told of components inserted into or removed from the owner, and of destroyed components
  // that asked for free notification. The default passes the news on to every owned
  // component and forgets a removed one's free notification.
  virtual void Notification(TComponent* component, TOperation operation);
  // After loading: clears csLoading.
  virtual void Loaded();
  // Ends the loading of every owned component that is loading, in component order.
  void LoadedOwned();

  void SetComponentStateFlag(TComponentStateItem item, bool on);
  void ValidateRename(TComponent* component, const String& currentName, const String& newName) const;

 private:
  void Insert(TComponent* component);
  std::unique_ptr<TComponent> Remove(TComponent* component);
  void NotifyRemoval();

  TComponent* FOwner = nullptr;
  std::vector<std::unique_ptr<TComponent>> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  String FName;
  Integer FTag = 0;
  TComponentState FComponentState;
  bool FRemovalNotified = false;
};

// Makes a component in two phases and hands back a pointer that the owner owns; a component
// made without owner belongs to the caller, who frees it with Free. An exception of
// AfterConstruction destroys the component and passes on.
template <class T, class... Args>
T* NewComponent(Args&&... args) {
  TComponentPtr<T> component(new T(std::forward<Args>(args)...));
  component->AfterConstruction();
  return component.release();
}

// Makes a component in two phases under the caller's control; when it has an owner too, the
// pointer must be released before the owner is destroyed.
template <class T, class... Args>
TComponentPtr<T> MakeComponent(Args&&... args) {
  TComponentPtr<T> component(new T(std::forward<Args>(args)...));
  component->AfterConstruction();
  return component;
}

bool IsValidIdent(const String& ident);

/*
 * Implements ownership between components and the links through which they learn of each other's
 * end. An owner holds its components in FComponents, and each of those points back through FOwner;
 * Insert and Remove change both sides together. Destruction runs from Free through
 * BeforeDestruction to NotifyRemoval, which tells the linked components and then the owner, and
 * the destructor finally frees what is still owned. Shortcut packing, identifier checks and the
 * fallback from Assign to AssignTo are here as well.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>

#include "platform/rtl/Convert.h"
#include "platform/vcl/TypInfo.h"

namespace {

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameText(const String& a, const String& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool IsIdentStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }

const TPublishedProperties<TComponent> registered(
    {StringProperty<TComponent>(u"Name", &TComponent::Name, &TComponent::SetName),
     IntegerProperty<TComponent>(u"Tag", &TComponent::Tag, &TComponent::SetTag)});

}  // namespace

TShortCut ShortCut(Word key, TShiftState shift) {
  // The mask keeps the key clear of the modifier bits: key 0x53 with Ctrl and Shift gives 0x53 +
  // 0x4000 + 0x2000 = 0x6053, which ShortCutToKey splits again. Mouse button states are dropped.
  TShortCut result = key & 0xFF;
  if (shift.Contains(ssShift)) result |= scShift;
  if (shift.Contains(ssCtrl)) result |= scCtrl;
  if (shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
  key = shortCut & static_cast<TShortCut>(~(scShift | scCtrl | scAlt));
  shift = TShiftState{};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

bool IsValidIdent(const String& ident) {
  if (ident.empty() || !IsIdentStart(ident[0])) return false;
  return std::all_of(ident.begin(), ident.end(), IsIdentChar);
}

// ---- TPersistent

void TPersistent::Assign(const TPersistent* source) {
  if (source != nullptr) return source->AssignTo(this);
  AssignError(nullptr);
}

// Reached when neither side knows the other: Assign asked the source, and the source hands the
// error to the destination, so the message names both classes.
void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  String sourceName = source != nullptr ? source->ClassName() : String(u"nil");
  throw EConvertError(u"Cannot assign a " + sourceName + u" to a " + ClassName());
}

// ---- TComponent

void TComponentDeleter::operator()(TComponent* component) const {
  if (component == nullptr) return;
  // Must run before delete: inside the destructors, virtual calls no longer reach the derived
  // class's overrides.
  component->BeforeDestruction();
  delete component;
}

TComponent::TComponent(TComponent* owner) {
  if (owner == nullptr) return;
  if (owner->FComponentState.Contains(csLoading)) {
    FComponentState.Include(csLoading);
  }
  // The owner's Notification runs during this constructor, when the derived parts of the new
  // component do not exist yet and its name is still empty.
  owner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState.Include(csDestroying);
  // Does its work here after a plain delete; after Free the flag FRemovalNotified makes it return
  // at once.
  NotifyRemoval();
  DestroyComponents();
}

void TComponent::BeforeDestruction() {
  SetComponentStateFlag(csDestroying, true);
  for (auto& component : FComponents) component->SetComponentStateFlag(csDestroying, true);
  NotifyRemoval();
}

void TComponent::NotifyRemoval() {
  if (FRemovalNotified) return;
  FRemovalNotified = true;
  // The list is read afresh each round because a Notification handler may change it; both ends of
  // the link are gone before the other component is told.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    std::erase(other->FFreeNotifies, this);
    other->Notification(this, opRemove);
  }
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::Free() { TComponentDeleter{}(this); }

TComponent* TComponent::Components(Integer index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return FComponents[static_cast<size_t>(index)].get();
}

Integer TComponent::ComponentIndex() const {
  if (FOwner == nullptr) return -1;
  auto& list = FOwner->FComponents;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<Integer>(i);
  }
  return -1;
}

void TComponent::SetComponentIndex(Integer index) {
  if (FOwner == nullptr) return;
  Integer current = ComponentIndex();
  auto& list = FOwner->FComponents;
  index = std::clamp(index, 0, static_cast<Integer>(list.size()) - 1);
  if (current < 0 || current == index) return;
  // The index counts in the list after removal: moving A from 0 to 2 in A B C D leaves B C D, then
  // gives B C A D.
  auto item = std::move(list[static_cast<size_t>(current)]);
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, std::move(item));
}

TComponent* TComponent::FindComponent(const String& name) const {
  if (name.empty()) return nullptr;
  for (auto& component : FComponents) {
    if (SameText(component->FName, name)) return component.get();
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // Checked before anything moves, so a name clash leaves the previous owner as it was.
  ValidateRename(component, String(), component->FName);
  if (component->FOwner != nullptr) {
    std::unique_ptr<TComponent> held = component->FOwner->Remove(component);
    held.release();  // the component changes hands, it is not destroyed
  }
  Insert(component);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  Notification(component, opRemove);
  std::unique_ptr<TComponent> held = Remove(component);
  held.release();  // ownership ends here; whoever destroys the component goes on doing so
}

void TComponent::DestroyComponents() {
  // The owner is going: its components leave without notifying one another.
  while (!FComponents.empty()) {
    // Remove clears FOwner first, so NotifyRemoval does not call back into this owner. Looking at
    // the back anew each time allows for a destructor that frees a sibling.
    TComponent* last = Remove(FComponents.back().get()).release();
    last->Free();
  }
}

void TComponent::Insert(TComponent* component) {
  FComponents.emplace_back(component);
  component->FOwner = this;
}

std::unique_ptr<TComponent> TComponent::Remove(TComponent* component) {
  auto found = std::find_if(FComponents.begin(), FComponents.end(), [component](auto& c) { return c.get() == component; });
  if (found == FComponents.end()) return nullptr;
  std::unique_ptr<TComponent> held = std::move(*found);
  FComponents.erase(found);
  component->FOwner = nullptr;
  return held;
}

void TComponent::SetName(const String& name) {
  if (name == FName) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(u"''" + name + u"'' is not a valid component name");
  if (FOwner != nullptr) FOwner->ValidateRename(this, FName, name);
  FName = name;
}

void TComponent::ValidateRename(TComponent* component, const String& currentName, const String& newName) const {
  // Changing just the case of a name is allowed: button1 may become Button1.
  if (newName.empty() || SameText(currentName, newName)) return;
  TComponent* existing = FindComponent(newName);
  if (existing != nullptr && existing != component) {
    throw EComponentError(u"A component named " + newName + u" already exists");
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    // Linked both ways, so whichever component goes first tells the other and takes itself off its
    // list.
    component->FFreeNotifies.push_back(this);
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  std::erase(FFreeNotifies, component);
  if (component != nullptr) std::erase(component->FFreeNotifies, this);
}

void TComponent::BeginLoading() { FComponentState.Include(csLoading); }

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr) RemoveFreeNotification(component);
  // Goes by index because a handler may add or remove components, which would invalidate
  // iterators.
  for (size_t i = 0; i < FComponents.size(); ++i) FComponents[i]->Notification(component, operation);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::LoadedOwned() {
  for (size_t i = 0; i < FComponents.size(); ++i) {
    TComponent* component = FComponents[i].get();
    // The state is tested when its turn comes, so a component whose loading has already ended is
    // not loaded twice.
    if (component->FComponentState.Contains(csLoading)) component->Loaded();
  }
}

void TComponent::SetComponentStateFlag(TComponentStateItem item, bool on) {
  if (on) {
    FComponentState.Include(item);
  } else {
    FComponentState.Exclude(item);
  }
}

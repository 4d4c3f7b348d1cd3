/*
 * Keeps a tree of objects in which each owner holds its components in one list, beside a symmetric
 * net of listeners that are told when a component dies. The constructor enters a component in its
 * owner's list; the destructor undoes the ties in a fixed order: owned components, then listeners,
 * then the owner. Both ends of a listener tie change together, so neither list keeps a destroyed
 * component.
 */
#include "platform/data/Component.h"

#include <algorithm>

namespace orv {

TComponent::TComponent(TComponent* owner) : FOwner(nullptr) {
  // The owner hears opInsert while only the TComponent part of this object exists, so its handler
  // cannot use what a descendant adds.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  // Each listener forgets this one before hearing of it, so it does not call back to remove.
  std::vector<TComponent*> listeners;
  listeners.swap(FFreeNotifies);
  for (TComponent* listener : listeners) {
    auto& theirs = listener->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    listener->Notification(this, opRemove);
  }
  if (FOwner) {
    TComponent* owner = FOwner;
    owner->ReleaseComponent(this).release();  // this object is being destroyed already
    owner->Notification(this, opRemove);
  }
}

void TComponent::DestroyComponents() {
  FComponentState |= csDestroying;
  while (!FComponents.empty()) {
    // Newest first; back() is read afresh each time because the deleted component shortens the
    // list.
    TComponent* last = FComponents.back().get();
    // The component's destructor releases it from this list and notifies this owner.
    delete last;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
    FFreeNotifies.push_back(component);
  auto& theirs = component->FFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                      FFreeNotifies.end());
  auto& theirs = component->FFreeNotifies;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::InsertComponent(TComponent* component) {
  FComponents.emplace_back(component);
  component->FOwner = this;
  Notification(component, opInsert);
}

std::unique_ptr<TComponent> TComponent::ReleaseComponent(TComponent* component) {
  auto it = std::find_if(FComponents.begin(), FComponents.end(),
                         [component](const auto& owned) { return owned.get() == component; });
  if (it == FComponents.end()) return nullptr;
  // Moved out before the erase, which would otherwise delete the component.
  std::unique_ptr<TComponent> released = std::move(*it);
  FComponents.erase(it);
  component->FOwner = nullptr;
  return released;
}

}  // namespace orv

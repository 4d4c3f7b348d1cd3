// TComponent: a named object that may own others. An owner destroys what it owns when it is
// destroyed; a component destroyed on its own leaves its owner's list first. A component that must
// know when another one goes away asks it for a free notification and hears `Notification(other,
// opRemove)` before the other is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv {

enum TOperation : uint8_t { opInsert, opRemove };

// The component-state flags this system uses.
enum TComponentStateFlag : uint8_t { csDestroying = 1 };

class TComponent {
public:
  // The owner, when given, takes ownership: it destroys this component with itself.
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& name) { FName = name; }
  TComponent* Owner() const { return FOwner; }

  // The components this one owns, in order of creation.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(index).get(); }

  // The state flags: csDestroying while the destructor runs (set before owned components and
  // listeners are told).
  uint8_t ComponentState() const { return FComponentState; }
  bool IsDestroying() const { return (FComponentState & csDestroying) != 0; }

  // `component` hears `Notification(this, opRemove)` when this one is destroyed. Mutual: this one
  // also hears of `component`'s destruction, so neither keeps a dangling entry.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

protected:
  // Called for the insertion and removal of owned components and for free notifications.
  virtual void Notification(TComponent* component, TOperation operation);
  // Sets csDestroying and destroys every owned component now; a descendant whose components
  // reach back into it calls this first in its own destructor.
  void DestroyComponents();

private:
  void InsertComponent(TComponent* component);
  std::unique_ptr<TComponent> ReleaseComponent(TComponent* component);

  std::string FName;
  TComponent* FOwner;
  std::vector<std::unique_ptr<TComponent>> FComponents;
  std::vector<TComponent*> FFreeNotifies;  // the components told of this one's destruction
  uint8_t FComponentState = 0;
};

}  // namespace orv

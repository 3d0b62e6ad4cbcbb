// Objects, components and events of the class library stand-in.
#pragma once

#include <functional>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component belongs to its owner, which destroys it with itself, the last
// created first, as the form's components are destroyed with the form.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* Owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

 protected:
  // Destroys the owned components now, the last created first.
  void DestroyComponents();

 private:
  void RemoveComponent(TComponent* component);

  TComponent* owner_;
  std::vector<TComponent*> components_;
};

// Binds a handler method to an event, the way a form description binds them by name.
template <typename Object, typename... Args>
auto Bind(Object* object, void (Object::*method)(Args...)) {
  return [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); };
}

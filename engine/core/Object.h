#pragma once
// Object: the root of every engine object (scene objects, components, assets).
//
// Each object has exactly one owner, which frees it when it is destroyed. Everyone
// else holds a weak handle, Ref<T>, that reads empty once the object is gone.
// Objects and handles belong to the main thread; the counts are not atomic.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class Object;

namespace detail {
// Shared between an object and the handles on it; outlives the object while
// handles remain.
struct Anchor {
  Object* object;
  uint32_t refs;
};
}  // namespace detail

// Frees the objects it owns when they are destroyed.
class ObjectOwner {
 public:
  virtual ~ObjectOwner() = default;
  // Deletes obj, which this owner owns. Called once per object.
  virtual void ReleaseOwned(Object* obj) = 0;
};

class Object {
 public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return id_; }
  // Components answer their object's name.
  virtual const std::string& name() const;
  virtual void set_name(std::string name);

  // Class name as scripts and logs show it ("GameObject", "Transform", "AppView").
  virtual std::string_view TypeName() const { return "Object"; }
  // "name (TypeName)".
  virtual std::string ToString() const;

  // Destroys obj at the end of the current frame (after a delay in seconds when
  // given). Absent objects and repeated requests are ignored.
  static void Destroy(Object* obj, float delaySeconds = 0.0f);
  // Destroys obj now: lifecycle hooks run, then its owner frees it.
  static void DestroyImmediate(Object* obj);

  bool destroyRequested() const { return destroyRequested_; }

  ObjectOwner* owner() const { return owner_; }
  void set_owner(ObjectOwner* owner) { owner_ = owner; }

  detail::Anchor* anchor() const;

 protected:
  // Runs the object's own teardown before its owner frees it (a scene object runs
  // OnDisable/OnDestroy here). Must not free the object.
  virtual void OnDestroying() {}

 private:
  // Kept small: components store no name of their own, and the frame loop walks
  // many of them.
  mutable detail::Anchor* anchor_ = nullptr;
  ObjectOwner* owner_ = nullptr;
  std::unique_ptr<std::string> name_;
  int id_;
  bool destroyRequested_ = false;
  bool destroying_ = false;
};

// Weak handle on an engine object. Empty when constructed from null or once the
// object has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) : anchor_(obj ? static_cast<const Object*>(obj)->anchor() : nullptr) { Retain(); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
  Ref(const Ref& other) : anchor_(other.anchor_) { Retain(); }
  Ref(Ref&& other) noexcept : anchor_(other.anchor_) { other.anchor_ = nullptr; }
  Ref& operator=(const Ref& other) {
    if (this != &other) {
      Drop();
      anchor_ = other.anchor_;
      Retain();
    }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      Drop();
      anchor_ = other.anchor_;
      other.anchor_ = nullptr;
    }
    return *this;
  }
  ~Ref() { Drop(); }

  T* get() const { return anchor_ && anchor_->object ? static_cast<T*>(anchor_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // True when the handle once pointed at an object that has since been destroyed.
  bool dead() const { return anchor_ && !anchor_->object; }
  void reset() {
    Drop();
    anchor_ = nullptr;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Ref;
  void Retain() {
    if (anchor_) ++anchor_->refs;
  }
  void Drop() {
    if (anchor_ && --anchor_->refs == 0 && !anchor_->object) delete anchor_;
  }
  detail::Anchor* anchor_ = nullptr;
};

// Owns objects that belong to no scene object or bundle: materials made at run
// time, textures created by code, and the like.
class ObjectStore final : public ObjectOwner {
 public:
  ObjectStore() = default;
  ~ObjectStore() override;

  template <class T, class... Args>
  T* Create(Args&&... args) {
    return static_cast<T*>(Adopt(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Object* Adopt(std::unique_ptr<Object> obj);
  void ReleaseOwned(Object* obj) override;
  size_t size() const { return objects_.size(); }
  // Destroys every object held.
  void Clear();

 private:
  std::unordered_map<Object*, std::unique_ptr<Object>> objects_;
};

}  // namespace engine

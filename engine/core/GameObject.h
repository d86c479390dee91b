#pragma once
// GameObject: a node of the scene tree. It owns its components (the transform
// first) and its child objects; a root object is owned by its scene.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeCast.h"
#include "engine/core/TypeName.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class GameObject final : public Object, public ObjectOwner {
  ENGINE_TYPE(GameObject)

 public:
  // Creates an active object under parent, or as a root of the active scene. The
  // transform is a plain Transform unless one is given.
  static GameObject* Create(std::string name, Transform* parent = nullptr,
                            std::unique_ptr<Transform> transform = nullptr);

  ~GameObject() override;

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Changing the flag runs the lifecycle of the whole subtree whose effective
  // state changes (Awake/OnEnable or OnDisable, routines stopped).
  void SetActive(bool active);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->set_callbacks(Component::CallbacksOf<T>());
    return static_cast<T*>(AddComponent(std::move(component)));
  }
  // Attaches component. On an active object its Awake and OnEnable run before
  // this returns; otherwise they wait for the object's activation.
  Component* AddComponent(std::unique_ptr<Component> component);
  // Replaces the transform by another kind of transform (a rectangle transform),
  // keeping the local placement and the hierarchy. Handles on the old one die.
  Transform* ReplaceTransform(std::unique_ptr<Transform> transform);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = TypeCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = TypeCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Visit(includeInactive, [&](const GameObject& go) {
      found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    Visit(includeInactive, [&](const GameObject& go) {
      for (T* t : go.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->parent_)
      if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Component class names joined with ","; "<missing>" for a slot whose class is
  // unknown; "<empty>" when there are none.
  std::string ComponentList() const;

  // Hierarchy (Transform offers the same through its own API).
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Names from the root down to this object, joined with "/".
  std::string Path() const;

  // Searches the loaded scenes. A name with "/" is a path from a root object
  // (a leading "/" is allowed); a bare name matches any object. Only active
  // objects are found.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Calls fn(object) depth first over this subtree, skipping inactive subtrees
  // unless includeInactive; stops when fn returns false. Returns false if stopped.
  template <class Fn>
  bool Visit(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (size_t i = 0; i < children_.size(); ++i)
      if (!children_[i]->Visit(includeInactive, fn)) return false;
    return true;
  }

  void ReleaseOwned(Object* obj) override;

 private:
  friend class Component;
  friend class Behaviour;
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class SceneLoader;

  explicit GameObject(std::string name);
  // Holds the component list steady while it is walked: removals leave a null
  // slot that is compacted once the outermost walk ends.
  struct WalkGuard {
    GameObject& go;
    explicit WalkGuard(GameObject& g) : go(g) { ++go.walking_; }
    ~WalkGuard() {
      if (--go.walking_ == 0) go.CompactComponents();
    }
  };
  // An object attached under parent (or to scene) whose lifecycle has not begun:
  // it counts as inactive until UpdateActiveState runs.
  static GameObject* CreateForLoader(std::string name, GameObject* parent, Scene* scene,
                                     std::unique_ptr<Transform> transform);

  void OnDestroying() override;
  // Re-evaluates the effective active state of this subtree below a parent
  // whose state is parentActive, running the lifecycle where it changes.
  void UpdateActiveState(bool parentActive);
  void ActivateComponents();
  void DeactivateComponents();
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c, bool objectDeactivated);
  void DestroyComponentNow(Component* c);
  // Runs one lifecycle call of c; what it throws is logged and goes no further.
  template <class Fn>
  void Contain(Component* c, std::string_view hook, Fn&& call) {
    try {
      call();
    } catch (...) {
      // A component that destroyed itself before throwing is reported unnamed.
      Component::ReportFailure(Owns(c) ? c : nullptr, hook);
    }
  }
  bool Owns(const Component* c) const;
  void TearDown();
  template <class Fn>
  void ForEachChild(Fn&& fn);
  void CompactComponents();
  void SetScene(Scene* scene);
  // Moves ownership of this object to newParent's child list (or a scene root).
  std::unique_ptr<GameObject> Detach();
  void AttachTo(GameObject* newParent, Scene* scene, std::unique_ptr<GameObject> self, int index = -1);

  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  Transform* transform_ = nullptr;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  int walking_ = 0;  // >0 while the component list is being walked
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine

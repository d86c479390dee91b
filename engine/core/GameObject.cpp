/*
 * Builds the scene tree, carries active state down it and runs the components' lifecycle calls. A
 * new object is linked into its parent or scene while it still counts as inactive;
 * UpdateActiveState then compares its effective state with the stored one and starts or stops the
 * components before moving on to the children. The flags awoken_ and enabledCalled_ record which
 * calls a component has had, so OnDestroy follows only an Awake and OnDisable only an OnEnable.
 * Callbacks may change the tree, so component walks hold a WalkGuard and child walks use a
 * snapshot. Destruction is split: OnDestroying makes the callbacks, ReleaseOwned frees the memory.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() {
  // Children first, so a child never outlives the transform it hangs under;
  // then the components newest first, the transform last.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent, std::unique_ptr<Transform> transform) {
  GameObject* parentGo = parent ? parent->gameObject() : nullptr;
  GameObject* raw =
      CreateForLoader(std::move(name), parentGo, &Engine::Current().scenes().activeScene(), std::move(transform));
  // The object starts with activeSelf_ true and activeInHierarchy_ false, so as a root or under an
  // active parent this sees a change and wakes the transform. Under an inactive parent it returns
  // at once.
  raw->UpdateActiveState(parentGo ? parentGo->activeInHierarchy_ : true);
  return raw;
}

GameObject* GameObject::CreateForLoader(std::string name, GameObject* parent, Scene* scene,
                                        std::unique_ptr<Transform> transform) {
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
  GameObject* raw = go.get();
  if (!transform) transform = std::make_unique<Transform>();
  transform->set_callbacks(0);
  transform->gameObject_ = raw;
  transform->set_owner(raw);
  raw->transform_ = transform.get();
  // The transform must take slot 0: ReplaceTransform overwrites that slot, and the backward walks
  // rely on it to come last.
  raw->components_.push_back(std::move(transform));
  // A parent's own scene wins over the scene argument, which counts only for roots.
  raw->AttachTo(parent, parent ? parent->scene_ : scene, std::move(go));
  return raw;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  raw->set_owner(this);
  components_.push_back(std::move(component));
  // The component is already in the list here, so GetComponent and Owns find it from inside its
  // first callback.
  if (activeInHierarchy_) ActivateComponent(raw);
  return raw;
}

Transform* GameObject::ReplaceTransform(std::unique_ptr<Transform> transform) {
  Transform* old = transform_;
  // The placement has to be copied while the old transform still exists; the assignment to slot 0
  // below destroys it.
  transform->CopyFrom(*old);
  transform->gameObject_ = this;
  transform->set_owner(this);
  transform->set_callbacks(0);
  Transform* raw = transform.get();
  transform_ = raw;
  components_[0] = std::move(transform);  // frees the old transform
  // Children cached their world placement through the old transform.
  for (auto& child : children_)
    if (child->transform_) child->transform_->OnParentLinkChanged();
  if (activeInHierarchy_) ActivateComponent(raw);
  return raw;
}

std::string GameObject::ComponentList() const {
  std::string out;
  for (const auto& c : components_) {
    if (!c) continue;
    if (!out.empty()) out += ",";
    out += std::string(c->TypeName());
  }
  return out.empty() ? "<empty>" : out;
}

// Prepends each ancestor in turn: for C under B under A the text grows from "C" to "B/C" to
// "A/B/C".
std::string GameObject::Path() const {
  std::string path = name();
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name() + "/" + path;
  return path;
}

// Below an inactive parent only activeSelf_ changes: the effective state stays false, so no
// lifecycle call runs until the parent becomes active.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveState(parent_ ? parent_->activeInHierarchy_ : true);
}

template <class Fn>
void GameObject::ForEachChild(Fn&& fn) {
  // A callback may destroy, add or move children while they are walked: walk
  // the children of the moment, skipping those destroyed or moved away since.
  std::vector<Ref<GameObject>> snapshot;
  snapshot.reserve(children_.size());
  for (const auto& child : children_) snapshot.emplace_back(child.get());
  for (const Ref<GameObject>& ref : snapshot) {
    GameObject* child = ref.get();
    if (child && child->parent_ == this) fn(*child);
  }
}

void GameObject::UpdateActiveState(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // Stopping here also skips the children, whose state depends on this object only through
  // activeInHierarchy_.
  if (now == activeInHierarchy_) return;
  // Stored before any callback runs, so a SetActive from inside one compares against the new
  // state, and the loops below can notice that it flipped.
  activeInHierarchy_ = now;
  if (now) {
    ActivateComponents();
  } else {
    DeactivateComponents();
  }
  // A callback may have flipped this object again; children follow the state
  // that holds now.
  ForEachChild([this](GameObject& child) { child.UpdateActiveState(activeInHierarchy_); });
}

void GameObject::ActivateComponents() {
  WalkGuard guard(*this);
  // The size is read again on each pass because a callback may add components. Those were
  // activated by AddComponent already, so their flags make the second visit do nothing. The walk
  // ends early if a callback deactivates the object.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    if (Component* c = components_[i].get()) ActivateComponent(c);
  }
}

void GameObject::DeactivateComponents() {
  WalkGuard guard(*this);
  for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
    if (Component* c = components_[i].get()) DeactivateComponent(c, true);
  }
}

void GameObject::ActivateComponent(Component* c) {
  if (!c->awoken_) {
    // Set before the call, so that a nested activation from within Awake cannot run Awake twice.
    c->awoken_ = true;
    Contain(c, "Awake", [c] { c->Awake(); });
    // Awake may have deactivated the object or asked for the component's destruction; OnEnable
    // must not follow then.
    if (!activeInHierarchy_ || c->destroyRequested()) return;
  }
  if (c->enabledFlag() && !c->enabledCalled_) {
    // Flag and registration precede OnEnable, so if that callback deactivates the object,
    // DeactivateComponent finds both in place and undoes them.
    c->enabledCalled_ = true;
    Engine::Current().RegisterComponent(c);
    Contain(c, "OnEnable", [c] { c->OnEnable(); });
  }
}

void GameObject::DeactivateComponent(Component* c, bool objectDeactivated) {
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    Engine::Current().UnregisterComponent(c);
    Contain(c, "OnDisable", [c] { c->OnDisable(); });
  }
  // Routines end only when the object itself goes inactive, even for a component that was not
  // enabled; with objectDeactivated false they keep running.
  if (objectDeactivated) c->StopAllRoutines();
}

// Runs the closing callbacks, OnDisable before OnDestroy, but leaves the component in the list;
// ReleaseOwned takes it out.
void GameObject::DestroyComponentNow(Component* c) {
  if (c == transform_) return;
  if (c->enabledCalled_) DeactivateComponent(c, true);
  c->StopAllRoutines();
  if (c->awoken_) {
    c->awoken_ = false;
    Contain(c, "OnDestroy", [c] { c->OnDestroy(); });
  }
  // OnDestroy may have started routines of its own.
  c->StopAllRoutines();
}

void GameObject::ReleaseOwned(Object* obj) {
  if (obj == transform_) {
    Log::Error("Destroying the transform component is not permitted. Destroy the game object instead.");
    return;
  }
  if (auto* child = dynamic_cast<GameObject*>(obj)) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
    if (it == children_.end()) return;
    // Taken out of the list before it is destroyed, so code run by the destructors sees a list
    // without it.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    children_.erase(it);
    doomed.reset();
    return;
  }
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == obj; });
  if (it == components_.end()) return;
  // Erasing during a walk would shift later components under the walker's index. The slot is only
  // emptied, and the outermost WalkGuard compacts the list.
  if (walking_ > 0) {
    it->reset();
  } else {
    std::unique_ptr<Component> doomed = std::move(*it);
    components_.erase(it);
    doomed.reset();
  }
}

// Compares addresses without dereferencing c, so Contain may ask about a component that has since
// been freed.
bool GameObject::Owns(const Component* c) const {
  return std::any_of(components_.begin(), components_.end(), [&](const auto& p) { return p.get() == c; });
}

void GameObject::CompactComponents() {
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
}

void GameObject::OnDestroying() {
  // Everything below goes inactive first (OnDisable), then every awoken
  // component gets OnDestroy, this object's before its children's.
  if (activeInHierarchy_) {
    // With activeSelf_ lowered, the effective state comes out false whatever the parent's state.
    // The old value is put back so that activeSelf() still reports it.
    bool keep = activeSelf_;
    activeSelf_ = false;
    UpdateActiveState(false);
    activeSelf_ = keep;
  }
  TearDown();
}

void GameObject::TearDown() {
  {
    // Newest first: a component is torn down before those it was added after
    // (and may rely on), the transform last.
    WalkGuard guard(*this);
    // The test happens before the decrement, so three components are visited as 2, 1, 0 and the
    // unsigned index never serves below zero. The guard keeps the slots in place meanwhile.
    for (size_t i = components_.size(); i-- > 0;) {
      Component* c = components_[i].get();
      if (!c) continue;
      c->StopAllRoutines();
      if (c->awoken_) {
        c->awoken_ = false;
        Contain(c, "OnDestroy", [c] { c->OnDestroy(); });
      }
      c->StopAllRoutines();
    }
  }
  ForEachChild([](GameObject& child) { child.TearDown(); });
}

// Every object stores its scene, so a move has to update the whole subtree.
void GameObject::SetScene(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->SetScene(scene);
}

// Hands ownership to the caller, who must keep the result or the object is destroyed. The result
// is null if no list held it. scene_ keeps its old value until AttachTo sets it.
std::unique_ptr<GameObject> GameObject::Detach() {
  std::unique_ptr<GameObject> self;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    if (it != list.end()) {
      self = std::move(*it);
      list.erase(it);
    }
  };
  if (parent_) {
    take(parent_->children_);
  } else if (scene_) {
    take(scene_->roots_);
  }
  parent_ = nullptr;
  return self;
}

void GameObject::AttachTo(GameObject* newParent, Scene* scene, std::unique_ptr<GameObject> self, int index) {
  parent_ = newParent;
  // Needs the new parent_ already in place, since the transform is told here that its link
  // changed.
  if (transform_) transform_->OnParentLinkChanged();
  SetScene(scene);
  set_owner(newParent ? static_cast<ObjectOwner*>(newParent) : static_cast<ObjectOwner*>(scene));
  auto& list = newParent ? newParent->children_ : scene->roots_;
  // A negative index or one at or past the end appends: in a list of three, 1 inserts as the
  // second entry and 3 appends.
  if (index < 0 || index >= static_cast<int>(list.size())) {
    list.push_back(std::move(self));
  } else {
    list.insert(list.begin() + index, std::move(self));
  }
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  SceneManager& scenes = Engine::Current().scenes();
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  if (isPath) {
    std::string_view path = nameOrPath;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    // "/World/Tank/Gun" gives the root name "World" and the rest "Tank/Gun".
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Scene* scene : scenes.loadedScenes()) {
      for (auto& root : scene->roots_) {
        if (root->name() != rootName) continue;
        Transform* t = root->transform()->Find(rest);
        // An inactive hit does not end the search; another root of the same name, or another
        // scene, may still hold an active one.
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
      }
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  for (Scene* scene : scenes.loadedScenes()) {
    for (auto& root : scene->roots_) {
      root->Visit(false, [&](const GameObject& go) {
        // Visit hands out const references, hence the cast; returning false stops the walk at the
        // first match.
        if (go.name() == nameOrPath) found = const_cast<GameObject*>(&go);
        return found == nullptr;
      });
      if (found) return found;
    }
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Scene* scene : Engine::Current().scenes().loadedScenes()) {
    for (auto& root : scene->roots_) {
      root->Visit(false, [&](const GameObject& go) {
        if (go.tag_ == tag) out.push_back(const_cast<GameObject*>(&go));
        return true;
      });
    }
  }
  return out;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (Scene* scene : Engine::Current().scenes().loadedScenes()) {
    for (auto& root : scene->roots_) {
      GameObject* found = nullptr;
      root->Visit(false, [&](const GameObject& go) {
        if (go.tag_ == tag) found = const_cast<GameObject*>(&go);
        return found == nullptr;
      });
      if (found) return found;
    }
  }
  return nullptr;
}

}  // namespace engine

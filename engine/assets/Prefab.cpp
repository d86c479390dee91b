/*
 * Holds a scene node as JSON together with the assets it refers to, and creates game objects from
 * it. Collect resolves each reference once and writes its index in references_ into the node under
 * kSlot. While Instantiate runs, t_instantiating names the prefab, so that ResolveForInstance can
 * turn such an index back into the object.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/AssetKinds.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneLoader.h"

namespace engine {
namespace {
// The key the loader adds to a reference: its index in references().
constexpr const char* kSlot = "$slot";
thread_local const Prefab* t_instantiating = nullptr;
}  // namespace

Prefab::Prefab(std::string name, nlohmann::json node) : Object(std::move(name)), node_(std::move(node)) {
  Collect(node_, nullptr);
}

// Walks with its own stack: a node built in code may nest any depth.
void Prefab::Collect(nlohmann::json& root, AssetSource* source) {
  std::vector<nlohmann::json*> stack{&root};
  std::vector<nlohmann::json*> children;
  while (!stack.empty()) {
    nlohmann::json& value = *stack.back();
    stack.pop_back();
    children.clear();
    if (value.is_object()) {
      if (auto it = value.find("asset"); it != value.end() && it->is_string()) {
        Object* target = source ? source->Resolve(value) : Assets::Resolve(value, nullptr);
        // The size before the append is the new reference's index. A target that resolved to null
        // takes a slot too, which keeps the numbering aligned. The object's children are not
        // walked, so nothing on the stack points into the object changed here.
        value[kSlot] = references_.size();
        references_.emplace_back(target);
        continue;
      }
      for (auto& [key, child] : value.items()) children.push_back(&child);
    } else if (value.is_array()) {
      for (auto& child : value) children.push_back(&child);
    }
    // Reversed onto the stack so that references keep their order of appearance.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
}

GameObject* Prefab::Instantiate(Transform* parent) const {
  Assets::InstallSceneResolver();
  // Saved and put back because building one prefab may instantiate another on the same thread.
  const Prefab* outer = t_instantiating;
  t_instantiating = this;
  GameObject* go = SceneLoader::Instantiate(node_, parent);
  t_instantiating = outer;
  return go;
}

bool Prefab::ResolveForInstance(const nlohmann::json& value, Object** out) {
  if (!t_instantiating || !value.is_object()) return false;
  auto it = value.find(kSlot);
  // False means the value is not a numbered reference of a running instantiation. A slot out of
  // range still returns true, with a null object.
  if (it == value.end() || !it->is_number_unsigned()) return false;
  size_t slot = it->get<size_t>();
  const auto& refs = t_instantiating->references_;
  *out = slot < refs.size() ? refs[slot].get() : nullptr;
  return true;
}

std::unique_ptr<Object> Prefab::Load(AssetSource& source) {
  std::string error;
  nlohmann::json node = SceneLoader::Parse(source.bytes(), &error);
  if (node.is_discarded() || !node.is_object()) {
    source.Fail(error.empty() ? "the payload is not a scene node" : "the payload is not a scene node: " + error);
    return nullptr;
  }
  // Starts from an empty object so that the constructor's Collect finds nothing; the real node is
  // then collected with source, which resolves its references.
  auto prefab = std::make_unique<Prefab>(source.name(), nlohmann::json::object());
  prefab->node_ = std::move(node);
  prefab->Collect(prefab->node_, &source);
  return prefab;
}

}  // namespace engine

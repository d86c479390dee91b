#pragma once
// Prefab: a template of scene objects, one node of the scene file format
// (engine/core/SceneLoader.h). Instantiate builds a new tree from it.
//
// The references to other assets inside the node ({"asset": ...}) are resolved
// when the prefab is loaded, through the bundles open at that moment, and held
// by the prefab, so they stay valid for every instance, even after the bundles
// are closed without destroying their assets.

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetSource;
class GameObject;
class Transform;

class Prefab final : public Object {
  ENGINE_TYPE(Prefab)

 public:
  // node is a scene node; its references are resolved against the open bundles.
  Prefab(std::string name, nlohmann::json node);

  const nlohmann::json& node() const { return node_; }
  // The assets the node refers to, in the order they appear (empty handles for
  // references that did not resolve).
  const std::vector<Ref<Object>>& references() const { return references_; }

  // Builds a new object tree under parent (a root of the active scene when null).
  GameObject* Instantiate(Transform* parent = nullptr) const;

  // The instantiating prefab's reference for a field value, when it is one of
  // its resolved references.
  static bool ResolveForInstance(const nlohmann::json& value, Object** out);

  // Loader of kind "Prefab": the payload is the node as JSON.
  static std::unique_ptr<Object> Load(AssetSource& source);

 private:
  void Collect(nlohmann::json& value, AssetSource* source);

  nlohmann::json node_;
  std::vector<Ref<Object>> references_;
};

}  // namespace engine

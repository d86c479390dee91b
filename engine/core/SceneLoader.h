#pragma once
// Builds scene objects from the scene file format:
//
//   {"name": "Canvas", "tag": "Canvas", "layer": "UI", "active": true,
//    "transform": {"type": "RectTransform", "sizeDelta": [100, 50]},
//    "components": [{"type": "Canvas", "enabled": true, "sortingOrder": 2}],
//    "children": [ ...nodes... ]}
//
// A scene file is {"name": ..., "objects": [nodes]}; a prefab is one node.
// Objects are built inactive, their fields are set once every object of the file
// exists (so references between them resolve), and only then activated: Awake
// and OnEnable see fully set fields.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

class SceneLoader {
 public:
  // Builds nodes (an array, or one node) under parent, or as roots of scene when
  // parent is null (the active scene when both are null). Problems that do not
  // stop the build (unknown fields, bad values) are appended to *warnings.
  static std::vector<GameObject*> Build(const nlohmann::json& nodes, Transform* parent, Scene* scene,
                                        std::string* warnings = nullptr);
  // Builds one prefab node; null when node is not an object.
  static GameObject* Instantiate(const nlohmann::json& node, Transform* parent = nullptr,
                                 std::string* warnings = nullptr);

 private:
  struct BuildState;
  static GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, Scene* scene, bool forceInactive,
                               BuildState& state);
};

}  // namespace engine

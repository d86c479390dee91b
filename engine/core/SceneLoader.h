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
//
// Hostile or damaged files cost only their damaged parts: a field of the wrong
// type is reported with the object's path and ignored, a component entry that
// is not an object is skipped, and objects nested deeper than kMaxDepth are
// left out. A build that fails midway (out of memory) destroys what it built.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

class SceneLoader {
 public:
  // How deep a scene file may nest: JSON arrays and objects when parsing,
  // objects inside objects when building.
  static constexpr int kMaxDepth = 500;

  // Parses a scene or prefab file; a discarded value and *error ("not valid
  // JSON", "nested deeper than 500 levels") when it is not JSON or nests
  // deeper than kMaxDepth (checked while parsing, so a hostile file never
  // builds a deep tree).
  static nlohmann::json Parse(std::string_view text, std::string* error);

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
  static GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, Scene* scene, int depth,
                               BuildState& state);
};

}  // namespace engine

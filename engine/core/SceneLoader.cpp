#include "engine/core/SceneLoader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

namespace engine {
namespace {

int LayerOf(const nlohmann::json& node) {
  auto it = node.find("layer");
  if (it == node.end()) return 0;
  if (it->is_number_integer()) return it->get<int>();
  if (it->is_string()) {
    int layer = LayerMask::NameToLayer(it->get<std::string>());
    return layer < 0 ? 0 : layer;
  }
  return 0;
}

}  // namespace

struct SceneLoader::BuildState {
  struct PendingFields {
    Component* component;
    const nlohmann::json* fields;
  };
  std::vector<PendingFields> pending;
  std::string warnings;
  void Warn(const std::string& text) {
    if (!warnings.empty()) warnings += "\n";
    warnings += text;
  }
};

// Builds one node and its subtree, inactive when asked (the roots of a build).
GameObject* SceneLoader::BuildNode(const nlohmann::json& node, GameObject* parent, Scene* scene, bool forceInactive,
                                   BuildState& state) {
  ComponentRegistry& registry = ComponentRegistry::Instance();
  std::string name = node.value("name", std::string("GameObject"));

  std::unique_ptr<Transform> transform;
  const nlohmann::json* transformFields = nullptr;
  if (auto t = node.find("transform"); t != node.end() && t->is_object()) {
    std::string type = t->value("type", std::string("Transform"));
    std::unique_ptr<Component> created = registry.Create(type);
    if (auto* asTransform = dynamic_cast<Transform*>(created.get())) {
      created.release();
      transform.reset(asTransform);
    } else {
      state.Warn(fmt::format("{}: unknown transform type '{}'", name, type));
    }
    transformFields = &*t;
  }

  // Built through the scene loader's access to the object's insides so that no
  // lifecycle hook runs before the fields are set.
  GameObject* go = GameObject::CreateForLoader(std::move(name), parent, scene, std::move(transform));
  bool active = node.value("active", true);
  go->activeSelf_ = forceInactive ? false : active;
  if (auto tag = node.find("tag"); tag != node.end() && tag->is_string()) go->set_tag(tag->get<std::string>());
  go->set_layer(LayerOf(node));
  if (transformFields) state.pending.push_back({go->transform(), transformFields});

  if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    for (const auto& entry : *comps) {
      std::string type = entry.value("type", std::string());
      std::unique_ptr<Component> component = registry.Create(type);
      if (!component) {
        state.Warn(fmt::format("{}: the component class '{}' is missing", go->Path(), type));
        go->AddComponent(std::make_unique<MissingComponent>(type));
        continue;
      }
      if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
        behaviour->set_enabled(entry.value("enabled", true));
      }
      Component* added = go->AddComponent(std::move(component));
      state.pending.push_back({added, &entry});
    }
  }

  if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
    for (const auto& child : *kids)
      if (child.is_object()) BuildNode(child, go, scene, false, state);
  }
  return go;
}

std::vector<GameObject*> SceneLoader::Build(const nlohmann::json& nodes, Transform* parent, Scene* scene,
                                            std::string* warnings) {
  GameObject* parentGo = parent ? parent->gameObject() : nullptr;
  if (!scene) scene = parentGo ? parentGo->scene() : &Engine::Current().scenes().activeScene();

  std::vector<const nlohmann::json*> list;
  if (nodes.is_array()) {
    for (const auto& n : nodes)
      if (n.is_object()) list.push_back(&n);
  } else if (nodes.is_object()) {
    list.push_back(&nodes);
  }

  BuildState state;
  std::vector<GameObject*> roots;
  for (const auto* node : list) roots.push_back(BuildNode(*node, parentGo, scene, true, state));

  SceneContext ctx(roots);
  ComponentRegistry& registry = ComponentRegistry::Instance();
  for (const auto& p : state.pending) {
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
      const std::string& key = it.key();
      if (key == "type" || key == "enabled") continue;
      try {
        if (!registry.SetField(*p.component, p.component->TypeName(), key, it.value(), ctx)) {
          state.Warn(
              fmt::format("{}: {} has no field '{}'", p.component->gameObject()->Path(), p.component->TypeName(), key));
        }
      } catch (const std::exception& e) {
        state.Warn(fmt::format("{}: bad value for {}.{}: {}", p.component->gameObject()->Path(),
                               p.component->TypeName(), key, e.what()));
      }
    }
  }

  for (size_t i = 0; i < roots.size(); ++i) {
    if (list[i]->value("active", true)) roots[i]->SetActive(true);
  }
  if (!state.warnings.empty()) {
    if (warnings) {
      *warnings = state.warnings;
    } else {
      Log::Warning(state.warnings);
    }
  }
  return roots;
}

GameObject* SceneLoader::Instantiate(const nlohmann::json& node, Transform* parent, std::string* warnings) {
  if (!node.is_object()) return nullptr;
  auto roots = Build(node, parent, nullptr, warnings);
  return roots.empty() ? nullptr : roots.front();
}

}  // namespace engine

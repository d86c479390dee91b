/*
 * Turns JSON nodes into game objects in three steps. BuildNode creates the objects and components
 * recursively, with the roots inactive, and notes which JSON holds the fields of each component.
 * Build then sets those fields through the component registry, and last activates the roots that
 * want it. Fields wait until the whole tree exists, so the context they are resolved with covers
 * all the roots. Bad input mostly costs only the part concerned and a warning line; an exception
 * while the tree is being built undoes the whole build.
 */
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

// Shared by the whole recursion of one Build call. The fields pointers lead into the caller's
// JSON, which must stay unchanged until that call returns.
struct SceneLoader::BuildState {
  struct PendingFields {
    Component* component;
    const nlohmann::json* fields;
  };
  std::vector<PendingFields> pending;
  // Needed beside Build's own list of roots: when a subtree throws, BuildNode has not returned its
  // root yet, and only this list still knows it.
  std::vector<GameObject*> started;  // roots as soon as they exist
  std::string warnings;
  void Warn(const std::string& text) {
    if (!warnings.empty()) warnings += "\n";
    warnings += text;
  }
};

namespace {

const char* KindOf(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::discarded: return "nothing";
    // JSON numbers come as signed, unsigned or floating values; all three share this wording.
    default: return "a number";
  }
}

// The optional member key of object when it has the wanted type; otherwise
// null, and a member that is present but of another type is reported (where:
// the object's path and the member's place).
template <class Check>
const nlohmann::json* Member(const nlohmann::json& object, const char* key, Check isWanted, const char* wanted,
                             const std::string& where, std::string& warnings) {
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  if (isWanted(*it)) return &*it;
  if (!warnings.empty()) warnings += "\n";
  // For example, "Root/Lamp: 'active' is a string, not a bool (ignored)".
  warnings += fmt::format("{}: '{}' is {}, not {} (ignored)", where, key, KindOf(*it), wanted);
  return nullptr;
}

std::string StringMember(const nlohmann::json& object, const char* key, std::string fallback, const std::string& where,
                         std::string& warnings) {
  auto* v = Member(
      object, key, [](const nlohmann::json& j) { return j.is_string(); }, "a string", where, warnings);
  return v ? v->get<std::string>() : std::move(fallback);
}

bool BoolMember(const nlohmann::json& object, const char* key, bool fallback, const std::string& where,
                std::string& warnings) {
  auto* v = Member(
      object, key, [](const nlohmann::json& j) { return j.is_boolean(); }, "a bool", where, warnings);
  return v ? v->get<bool>() : fallback;
}

int LayerOf(const nlohmann::json& node, const std::string& where, std::string& warnings) {
  auto* v = Member(
      node, "layer", [](const nlohmann::json& j) { return j.is_string() || j.is_number_integer(); },
      "a layer name or number", where, warnings);
  if (!v) return 0;
  if (v->is_string()) {
    int layer = LayerMask::NameToLayer(v->get<std::string>());
    // A name that gives a negative number falls back to layer 0, with no warning from here.
    return layer < 0 ? 0 : layer;
  }
  int64_t layer = v->is_number_unsigned() ? -1 : v->get<int64_t>();
  if (layer >= 0 && layer < 32) return static_cast<int>(layer);
  if (!warnings.empty()) warnings += "\n";
  warnings += fmt::format("{}: layer {} is out of range (ignored)", where, v->dump());
  return 0;
}

}  // namespace

nlohmann::json SceneLoader::Parse(std::string_view text, std::string* error) {
  bool tooDeep = false;
  // The callback sees each value's depth before it is built; refusing the
  // deep ones keeps the tree (and every recursive walk of it) shallow.
  nlohmann::json doc = nlohmann::json::parse(
      text,
      [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth < kMaxDepth) return true;
        tooDeep = true;
        return false;
      },
      false);
  // A refused value is merely left out of the tree while parsing goes on, so the flag is what
  // turns a shortened document into a failure. It is tested first so that the caller gets the more
  // exact message.
  if (tooDeep) {
    if (error) *error = fmt::format("nested deeper than {} levels", kMaxDepth);
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  // Syntax errors arrive as a discarded value because exceptions are off. On success error is left
  // untouched.
  if (doc.is_discarded() && error) *error = "not valid JSON";
  return doc;
}

// Builds one node and its subtree; the roots of a build (depth 0) are built
// inactive and activated once every field is set.
GameObject* SceneLoader::BuildNode(const nlohmann::json& node, GameObject* parent, Scene* scene, int depth,
                                   BuildState& state) {
  ComponentRegistry& registry = ComponentRegistry::Instance();
  std::string& warnings = state.warnings;
  // Used only in messages. A bad name is reported under the parent's path with a placeholder, as
  // the node's own path is not known yet.
  std::string parentPath = parent ? parent->Path() + "/" : std::string();
  std::string name = StringMember(node, "name", "GameObject", parentPath + "<object>", warnings);
  std::string path = parentPath + name;

  std::unique_ptr<Transform> transform;
  const nlohmann::json* transformFields = nullptr;
  if (auto* t = Member(
          node, "transform", [](const nlohmann::json& j) { return j.is_object(); }, "an object", path, warnings)) {
    std::string type = StringMember(*t, "type", "Transform", path + " transform", warnings);
    std::unique_ptr<Component> created = registry.Create(type);
    // Ownership changes hands only once the cast has succeeded; a component that is not a
    // Transform is freed with created, and transform stays null.
    if (auto* asTransform = dynamic_cast<Transform*>(created.get())) {
      created.release();
      transform.reset(asTransform);
    } else {
      state.Warn(fmt::format("{}: unknown transform type '{}'", path, type));
    }
    // Kept even when the type was unknown: the fields are then tried on whichever transform the
    // object ends up with.
    transformFields = t;
  }
  bool active = BoolMember(node, "active", true, path, warnings);
  const nlohmann::json* tag = Member(
      node, "tag", [](const nlohmann::json& j) { return j.is_string(); }, "a string", path, warnings);
  int layer = LayerOf(node, path, warnings);

  // Built through the scene loader's access to the object's insides so that no
  // lifecycle hook runs before the fields are set.
  GameObject* go = GameObject::CreateForLoader(std::move(name), parent, scene, std::move(transform));
  // Recorded before components and children are added, so that a throw from any of them still
  // finds this root.
  if (depth == 0) state.started.push_back(go);
  // The flag is written directly rather than through SetActive. A child keeps its own setting
  // under the inactive root; a root's setting is read again by Build.
  go->activeSelf_ = depth == 0 ? false : active;
  if (tag) go->set_tag(tag->get<std::string>());
  go->set_layer(layer);
  // Queued ahead of the components and children, so an object's transform fields are set before
  // the fields of anything on or below it.
  if (transformFields) state.pending.push_back({go->transform(), transformFields});

  if (auto* comps = Member(
          node, "components", [](const nlohmann::json& j) { return j.is_array(); }, "an array", path, warnings)) {
    for (size_t i = 0; i < comps->size(); ++i) {
      const nlohmann::json& entry = (*comps)[i];
      std::string where = fmt::format("{} components[{}]", path, i);
      if (!entry.is_object()) {
        state.Warn(fmt::format("{}: is {}, not an object (skipped)", where, KindOf(entry)));
        continue;
      }
      auto type = entry.find("type");
      if (type == entry.end() || !type->is_string()) {
        state.Warn(fmt::format("{}: 'type' is {}, not a string (skipped)", where,
                               type == entry.end() ? "missing" : KindOf(*type)));
        continue;
      }
      const std::string& typeName = type->get_ref<const std::string&>();
      std::unique_ptr<Component> component = registry.Create(typeName);
      if (!component) {
        state.Warn(fmt::format("{}: the component class '{}' is missing", path, typeName));
        // A placeholder carrying the class name takes the component's place. Its fields are not
        // queued, so they cause no further warnings.
        go->AddComponent(std::make_unique<MissingComponent>(typeName));
        continue;
      }
      // Set before the component is attached. For a component that is not a Behaviour, "enabled"
      // has no effect, and Build skips the key either way.
      if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
        behaviour->set_enabled(BoolMember(entry, "enabled", true, where, warnings));
      }
      Component* added = go->AddComponent(std::move(component));
      state.pending.push_back({added, &entry});
    }
  }

  if (auto* kids = Member(
          node, "children", [](const nlohmann::json& j) { return j.is_array(); }, "an array", path, warnings)) {
    // A node at depth kMaxDepth - 1 is the last that may exist, and an empty array there raises no
    // warning. Each generation takes two JSON levels, an array and an object, so a document from
    // Parse meets that function's limit sooner; this one bounds the recursion for JSON made in
    // other ways.
    if (depth + 1 >= kMaxDepth && !kids->empty()) {
      state.Warn(fmt::format("{}: children nested deeper than {} levels (skipped)", path, kMaxDepth));
    } else {
      for (size_t i = 0; i < kids->size(); ++i) {
        const nlohmann::json& child = (*kids)[i];
        if (child.is_object()) {
          BuildNode(child, go, scene, depth + 1, state);
        } else {
          state.Warn(fmt::format("{} children[{}]: is {}, not an object (skipped)", path, i, KindOf(child)));
        }
      }
    }
  }
  return go;
}

// Takes an array of nodes or a single node; anything else builds nothing. Elements of the array
// that are not objects are passed over without a warning.
std::vector<GameObject*> SceneLoader::Build(const nlohmann::json& nodes, Transform* parent, Scene* scene,
                                            std::string* warnings) {
  GameObject* parentGo = parent ? parent->gameObject() : nullptr;
  // A given scene wins; otherwise the parent's scene is used, and without a parent the active one.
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
  // Runs parallel to roots and holds the state each one should end in, since all are built
  // inactive.
  std::vector<bool> activate;
  try {
    for (const auto* node : list) {
      roots.push_back(BuildNode(*node, parentGo, scene, 0, state));
      auto active = node->find("active");
      // A missing or mistyped flag counts as true, the same default as in BuildNode, which has
      // already reported a wrong type.
      activate.push_back(active == node->end() || !active->is_boolean() || active->get<bool>());
    }
  } catch (const std::exception& e) {
    // Nothing half-built stays behind: the objects were never activated, so
    // no script has seen them.
    for (GameObject* go : state.started) Object::DestroyImmediate(go);
    state.Warn(fmt::format("the build failed and was undone: {}", e.what()));
    // Both lists point at destroyed objects by now. Emptied, they make the loops below do nothing,
    // so only the warnings are delivered.
    roots.clear();
    state.pending.clear();
  }

  SceneContext ctx(roots);
  ComponentRegistry& registry = ComponentRegistry::Instance();
  for (const auto& p : state.pending) {
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
      const std::string& key = it.key();
      // These keys were used up while the component was created and are not fields.
      if (key == "type" || key == "enabled") continue;
      // One try per field: a value that throws costs only that field, and the object with its
      // other fields stays. A false result means the class has no such field.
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

  // Runs after every field of every root is set, so a script woken by the first root does not meet
  // a later one half filled.
  for (size_t i = 0; i < roots.size(); ++i) {
    if (activate[i]) roots[i]->SetActive(true);
  }
  if (!state.warnings.empty()) {
    // The caller's string is written only when there is something to report; without one the text
    // goes to the log.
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
  // Null here means the build failed and was undone; the reason is in the warnings.
  return roots.empty() ? nullptr : roots.front();
}

}  // namespace engine

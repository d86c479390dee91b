/*
 * Turns names and JSON values from scene files into components, field writes and object
 * references. A type is found by name, its create function makes the component, and SetField then
 * looks for a setter along the chain of base names and runs it with a SceneContext, which resolves
 * the references in the value. The registry and the asset resolver are each a single instance for
 * the process. SetField does not consult FieldKind::Accepts, so a value of the wrong shape reaches
 * the setter, whose conversion may throw.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {
// A function-local static is built on first use, so the resolver can be installed during static
// initialisation of another source file.
SceneContext::AssetResolver& Resolver() {
  static SceneContext::AssetResolver resolver;
  return resolver;
}
}  // namespace

const FieldSetter* ComponentType::FindField(std::string_view field) const {
  auto it = fields.find(std::string(field));
  return it == fields.end() ? nullptr : &it->second;
}

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

ComponentRegistry::ComponentRegistry() {
  // Called on this object directly: going through Instance here would re-enter the initialisation
  // of its own static.
  Register<Transform>()
      .Field("localPosition", &Transform::set_localPosition)
      .Field("localEulerAngles", &Transform::set_localEulerAngles)
      .Field("localScale", &Transform::set_localScale);
}

// The pointer stays valid while further types are registered, since an unordered_map does not move
// its elements when it grows.
const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
  std::vector<const ComponentType*> all;
  for (const auto& [name, type] : types_) all.push_back(&type);
  // The map has no defined order, so sorting makes the result the same from run to run.
  std::sort(all.begin(), all.end(), [](const ComponentType* a, const ComponentType* b) { return a->name < b->name; });
  return all;
}

const FieldKind* ComponentRegistry::FindFieldKind(std::string_view typeName, std::string_view field) const {
  // Walks from the type to its bases, so a field registered again on a derived type hides the one
  // of its base. The walk ends at an empty base name or at a base that is not registered.
  for (const ComponentType* type = Find(typeName); type;
       type = type->baseName.empty() ? nullptr : Find(type->baseName)) {
    auto it = type->kinds.find(std::string(field));
    if (it != type->kinds.end()) return &it->second;
  }
  return nullptr;
}

bool FieldKind::Accepts(const nlohmann::json& v) const {
  auto numbers = [&](int min, int max) {
    // Both limits are inclusive: with 3 and 4, arrays of three or four numbers pass.
    if (!v.is_array() || static_cast<int>(v.size()) < min || static_cast<int>(v.size()) > max) return false;
    return std::all_of(v.begin(), v.end(), [](const nlohmann::json& n) { return n.is_number(); });
  };
  switch (shape) {
    case Shape::Any: return true;
    case Shape::Bool: return v.is_boolean();
    // Integer fields accept fractions too, because the conversion cuts them toward zero: 2.7 is
    // stored as 2.
    case Shape::Integer:
    case Shape::Number: return v.is_number();
    case Shape::String: return v.is_string();
    case Shape::Numbers: return numbers(minCount, maxCount);
    case Shape::Colour: return numbers(3, 4) || (v.is_string() && v.get_ref<const std::string&>().starts_with("#"));
    case Shape::ObjectRef: return v.is_null() || v.is_string() || (v.is_object() && v.contains("ref"));
    case Shape::AssetRef: return v.is_null() || (v.is_object() && v.contains("asset"));
  }
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  const ComponentType* type = Find(name);
  return type && type->create ? type->create() : nullptr;
}

bool ComponentRegistry::SetField(Component& component, std::string_view typeName, const std::string& field,
                                 const nlohmann::json& value, SceneContext& ctx) const {
  for (const ComponentType* type = Find(typeName); type;
       type = type->baseName.empty() ? nullptr : Find(type->baseName)) {
    // The first setter found wins. An exception from its conversion goes on to the caller; false
    // means only that the field is unknown.
    if (const FieldSetter* setter = type->FindField(field)) {
      (*setter)(component, value, ctx);
      return true;
    }
  }
  return false;
}

Component* ComponentRegistry::GetComponent(const GameObject& go, std::string_view typeName) const {
  const ComponentType* type = Find(typeName);
  if (!type) return nullptr;
  for (const auto& c : go.components())
    if (c && type->isInstance(c.get())) return c.get();
  return nullptr;
}

std::vector<Component*> ComponentRegistry::GetComponentsInChildren(const GameObject& go, std::string_view typeName,
                                                                   bool includeInactive) const {
  std::vector<Component*> out;
  const ComponentType* type = Find(typeName);
  if (!type) return out;
  go.Visit(includeInactive, [&](const GameObject& node) {
    // Slots can be null, hence the check. One object may add several components, as derived types
    // match as well.
    for (const auto& c : node.components())
      if (c && type->isInstance(c.get())) out.push_back(c.get());
    return true;
  });
  return out;
}

GameObject* SceneContext::ResolveObject(std::string_view path) const {
  std::string_view p = path;
  // One leading slash is optional. "/UI/Panel/Button" gives the first name "UI" and the rest
  // "Panel/Button"; plain "UI" leaves the rest empty.
  if (!p.empty() && p.front() == '/') p.remove_prefix(1);
  size_t slash = p.find('/');
  std::string_view first = p.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
  // The roots being built come first, so a reference inside a new tree finds its own objects
  // before those of the same name in loaded scenes. Root names may repeat: when the rest is not
  // found under one, the next is tried.
  for (GameObject* root : roots_) {
    if (root->name() != first) continue;
    if (Transform* t = root->transform()->Find(rest)) return t->gameObject();
  }
  for (Scene* scene : Engine::Current().scenes().loadedScenes()) {
    for (GameObject* root : scene->GetRootGameObjects()) {
      if (root->name() != first) continue;
      if (Transform* t = root->transform()->Find(rest)) return t->gameObject();
    }
  }
  return nullptr;
}

Object* SceneContext::ResolveAsset(const nlohmann::json& value) const {
  auto& resolver = Resolver();
  // Until the asset layer has installed a resolver, asset references resolve to null.
  return resolver ? resolver(value) : nullptr;
}

void SceneContext::SetAssetResolver(AssetResolver resolver) { Resolver() = std::move(resolver); }

Color FieldValue<Color>::From(const nlohmann::json& j, SceneContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    // Six digits carry no alpha, so the value moves up a byte and gets an opaque one: "#FF8000"
    // becomes 0xFF8000FF, that is 255, 128, 0, 255.
    if (s.size() == 6) v = (v << 8) | 0xFF;
    return Color32(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v))
        .ToColor();
  }
  // Fewer than three elements make at() throw; a missing fourth means opaque.
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}

GameObject* FieldValue<GameObject*>::From(const nlohmann::json& j, SceneContext& ctx) {
  if (j.is_null()) return nullptr;
  if (j.is_string()) return ctx.ResolveObject(j.get<std::string>());
  // An object without "ref" throws here, while a path that leads nowhere gives null.
  return ctx.ResolveObject(j.at("ref").get<std::string>());
}

}  // namespace engine

#pragma once
// Component types by name: how scene files and scripts create components and
// set their fields. The system's layer registers its own types at start-up.
//
//   ComponentRegistry::Instance().Register<Image>()
//       .Base<Graphic>()
//       .Field("fillAmount", &Image::set_fillAmount);

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/FieldKind.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class SceneContext;

using FieldSetter = std::function<void(Component&, const nlohmann::json&, SceneContext&)>;

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::function<bool(const Component*)> isInstance;
  std::unordered_map<std::string, FieldSetter> fields;
  std::map<std::string, FieldKind> kinds;  // what each field takes, by field name
  std::string baseName;

  const FieldSetter* FindField(std::string_view field) const;
};

// Converts a scene-file value to a field's type. References are objects of the
// form {"ref": "Root/Child/Path"} (scene objects) or {"ref": ..., "component":
// "Type"}; assets are {"asset": ...} and resolved by the asset layer.
template <class V>
struct FieldValue;

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  template <class T>
  class Builder {
   public:
    explicit Builder(ComponentType& type) : type_(type) {}
    Builder& Field(const std::string& name, FieldSetter setter, FieldKind kind = {}) {
      type_.fields[name] = std::move(setter);
      type_.kinds[name] = std::move(kind);
      return *this;
    }
    Builder& Field(const std::string& name, std::pair<FieldSetter, FieldKind> typed) {
      return Field(name, std::move(typed.first), std::move(typed.second));
    }
    template <class V, class C>
    Builder& Field(const std::string& name, void (C::*setter)(V)) {
      using Arg = std::remove_cvref_t<V>;
      return Field(
          name,
          [setter](Component& c, const nlohmann::json& j, SceneContext& ctx) {
            (static_cast<T&>(c).*setter)(FieldValue<Arg>::From(j, ctx));
          },
          FieldKindOf<Arg>());
    }
    template <class V, class C>
    Builder& Field(const std::string& name, V C::*member) {
      return Field(
          name,
          [member](Component& c, const nlohmann::json& j, SceneContext& ctx) {
            static_cast<T&>(c).*member = FieldValue<V>::From(j, ctx);
          },
          FieldKindOf<V>());
    }
    // Inherits the fields registered for B (B must be registered first).
    template <class B>
    Builder& Base() {
      type_.baseName = std::string(B::StaticTypeName());
      return *this;
    }

   private:
    ComponentType& type_;
  };

  // Registers T under its type name; registering again returns the same entry.
  template <class T>
  Builder<T> Register(std::string name = std::string(T::StaticTypeName())) {
    ComponentType& type = types_[name];
    type.name = name;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      type.create = [] {
        auto c = std::make_unique<T>();
        c->set_callbacks(Component::CallbacksOf<T>());
        return std::unique_ptr<Component>(std::move(c));
      };
    }
    type.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    return Builder<T>(type);
  }

  const ComponentType* Find(std::string_view name) const;
  // Every registered type, by name.
  std::vector<const ComponentType*> All() const;
  // What the named field of the type (or of a base) takes; null when no type knows it.
  const FieldKind* FindFieldKind(std::string_view typeName, std::string_view field) const;
  // A new component of the named type, or null when unknown or abstract.
  std::unique_ptr<Component> Create(std::string_view name) const;
  // Sets a field, searching the type and its bases; false when no type knows it.
  bool SetField(Component& component, std::string_view typeName, const std::string& field, const nlohmann::json& value,
                SceneContext& ctx) const;
  // First component of go that is of the named type or derives from it.
  Component* GetComponent(const GameObject& go, std::string_view typeName) const;
  std::vector<Component*> GetComponentsInChildren(const GameObject& go, std::string_view typeName,
                                                  bool includeInactive) const;

 private:
  ComponentRegistry();
  std::unordered_map<std::string, ComponentType> types_;
};

// Where a component slot names a class this build does not know.
class MissingComponent final : public Component {
 public:
  explicit MissingComponent(std::string typeName) : typeName_(std::move(typeName)) {}
  std::string_view TypeName() const override { return "<missing>"; }
  const std::string& missingType() const { return typeName_; }

 private:
  std::string typeName_;
};

// Resolves references while a tree of objects is built from a file.
class SceneContext {
 public:
  using AssetResolver = std::function<Object*(const nlohmann::json&)>;

  explicit SceneContext(std::vector<GameObject*> roots) : roots_(std::move(roots)) {}

  // A path whose first name is one of the roots being built is resolved inside
  // them (inactive objects included), otherwise through the loaded scenes.
  GameObject* ResolveObject(std::string_view path) const;
  Object* ResolveAsset(const nlohmann::json& value) const;

  // The asset layer installs the resolver for {"asset": ...} values.
  static void SetAssetResolver(AssetResolver resolver);

 private:
  std::vector<GameObject*> roots_;
};

// ---- field value conversions ----

// An integer field takes an integer, or a number with a fraction that is cut
// toward zero; out of the type's range (1e40) is a bad value, never a wrapped one.
template <class I>
I IntegerFieldValue(const nlohmann::json& j) {
  using Limits = std::numeric_limits<I>;
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v <= static_cast<uint64_t>(Limits::max())) return static_cast<I>(v);
  } else if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v >= static_cast<int64_t>(Limits::min()) && (v < 0 || static_cast<uint64_t>(v) <= uint64_t{Limits::max()}))
      return static_cast<I>(v);
  } else if (j.is_number_float()) {
    double v = j.get<double>();
    // Both bounds are exact powers of two, so the comparison is exact.
    if (v > static_cast<double>(Limits::min()) - 1.0 && v < 2.0 * static_cast<double>(Limits::max() / 2 + 1))
      return static_cast<I>(v);
  } else {
    return j.get<I>();  // throws the usual type error
  }
  throw std::out_of_range("number " + j.dump() + " out of range");
}

template <class V>
struct FieldValue {
  static V From(const nlohmann::json& j, SceneContext&) {
    if constexpr (std::is_enum_v<V>) {
      return static_cast<V>(IntegerFieldValue<std::underlying_type_t<V>>(j));
    } else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
      return IntegerFieldValue<V>(j);
    } else {
      return j.get<V>();
    }
  }
};

template <>
struct FieldValue<Vector2> {
  static Vector2 From(const nlohmann::json& j, SceneContext&) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }
};
template <>
struct FieldValue<Vector3> {
  static Vector3 From(const nlohmann::json& j, SceneContext&) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.size() > 2 ? j.at(2).get<float>() : 0.0f};
  }
};
template <>
struct FieldValue<Vector4> {
  static Vector4 From(const nlohmann::json& j, SceneContext&) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
  }
};
template <>
struct FieldValue<Quaternion> {
  // Written as Euler angles in degrees.
  static Quaternion From(const nlohmann::json& j, SceneContext&) {
    return Quaternion::Euler(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>());
  }
};
template <>
struct FieldValue<Color> {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
  static Color From(const nlohmann::json& j, SceneContext&);
};
template <>
struct FieldValue<Rect> {
  static Rect From(const nlohmann::json& j, SceneContext&) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
  }
};
template <>
struct FieldValue<GameObject*> {
  static GameObject* From(const nlohmann::json& j, SceneContext& ctx);
};
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldValue<T*> {
  static T* From(const nlohmann::json& j, SceneContext& ctx) {
    GameObject* go = FieldValue<GameObject*>::From(j, ctx);
    return go ? go->GetComponent<T>() : nullptr;
  }
};
template <class T>
struct FieldValue<Ref<T>> {
  static Ref<T> From(const nlohmann::json& j, SceneContext& ctx) {
    if constexpr (std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject>) {
      return Ref<T>(FieldValue<T*>::From(j, ctx));
    } else {
      return Ref<T>(dynamic_cast<T*>(ctx.ResolveAsset(j)));
    }
  }
};

}  // namespace engine

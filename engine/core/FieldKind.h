#pragma once
// What a component field takes in a scene file, for the tools that check files
// before they ship and for the format's reference. Shapes are coarse on purpose:
// the field's own conversion still has the last word when a file is built.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>

namespace engine {

class GameObject;

struct FieldKind {
  enum class Shape { Any, Bool, Integer, Number, String, Numbers, Colour, ObjectRef, AssetRef };
  Shape shape = Shape::Any;
  int minCount = 0;  // Numbers: how many numbers the array holds
  int maxCount = 0;
  std::string text = "value";  // for people: "bool", "[x, y]", "asset {\"asset\": name} (Sprite)"

  // Whether a scene-file value has this shape (null is accepted for references).
  bool Accepts(const nlohmann::json& value) const;

  static FieldKind Numbers(int min, int max, std::string text) { return {Shape::Numbers, min, max, std::move(text)}; }
  static FieldKind Asset(std::string_view typeName) {
    return {Shape::AssetRef, 0, 0, "asset {\"asset\": name} (" + std::string(typeName) + ")"};
  }
  static FieldKind Integer(std::string text = "integer") { return {Shape::Integer, 0, 0, std::move(text)}; }
};

namespace field_kind_detail {
template <class V>
struct RefTarget {
  using type = void;
};
template <class T>
struct RefTarget<Ref<T>> {
  using type = T;
};
}  // namespace field_kind_detail

// The engine type name of T, or a plain word for an abstract base without one.
template <class T>
std::string FieldTypeNameOf() {
  if constexpr (requires { T::StaticTypeName(); })
    return std::string(T::StaticTypeName());
  else
    return std::is_base_of_v<Component, T> ? "component" : "asset";
}

// The kind of a field of C++ type V, as the scene loader converts it.
template <class V>
FieldKind FieldKindOf() {
  using Shape = FieldKind::Shape;
  if constexpr (std::is_same_v<V, bool>) {
    return {Shape::Bool, 0, 0, "bool"};
  } else if constexpr (std::is_enum_v<V>) {
    return FieldKind::Integer("integer (an enumeration value)");
  } else if constexpr (std::is_integral_v<V>) {
    return FieldKind::Integer();
  } else if constexpr (std::is_floating_point_v<V>) {
    return {Shape::Number, 0, 0, "number"};
  } else if constexpr (std::is_same_v<V, std::string>) {
    return {Shape::String, 0, 0, "string"};
  } else if constexpr (std::is_same_v<V, Vector2>) {
    return FieldKind::Numbers(2, 2, "[x, y]");
  } else if constexpr (std::is_same_v<V, Vector3>) {
    return FieldKind::Numbers(2, 3, "[x, y, z] (z may be left out)");
  } else if constexpr (std::is_same_v<V, Vector4>) {
    return FieldKind::Numbers(4, 4, "[x, y, z, w]");
  } else if constexpr (std::is_same_v<V, Quaternion>) {
    return FieldKind::Numbers(3, 3, "[x, y, z] (Euler angles in degrees)");
  } else if constexpr (std::is_same_v<V, Rect>) {
    return FieldKind::Numbers(4, 4, "[x, y, width, height]");
  } else if constexpr (std::is_same_v<V, Color>) {
    return {Shape::Colour, 0, 0, "colour: [r, g, b] or [r, g, b, a] in 0..1, or \"#RRGGBB\" / \"#RRGGBBAA\""};
  } else if constexpr (std::is_same_v<V, GameObject*> || std::is_same_v<V, Ref<GameObject>>) {
    return {Shape::ObjectRef, 0, 0, "object {\"ref\": path}"};
  } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<Component, std::remove_pointer_t<V>>) {
    return {Shape::ObjectRef, 0, 0, "component {\"ref\": path} (" + FieldTypeNameOf<std::remove_pointer_t<V>>() + ")"};
  } else if constexpr (!std::is_void_v<typename field_kind_detail::RefTarget<V>::type>) {
    using T = typename field_kind_detail::RefTarget<V>::type;
    if constexpr (std::is_base_of_v<Component, T>)
      return {Shape::ObjectRef, 0, 0, "component {\"ref\": path} (" + FieldTypeNameOf<T>() + ")"};
    else
      return FieldKind::Asset(FieldTypeNameOf<T>());
  } else {
    return {};
  }
}

}  // namespace engine

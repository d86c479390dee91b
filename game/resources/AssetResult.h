#pragma once
// What an asynchronous asset request hands its callback: nothing, one object,
// or an array with one element per asked name (empty elements for assets that
// were missing or of another kind). The array is only borrowed for the call: a
// callback that keeps it copies it.

#include "engine/core/Object.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace LuaFramework {

struct AssetResult {
  enum class Shape { Nothing, Single, Array };

  Shape shape = Shape::Nothing;
  engine::Object* object = nullptr;        // Single: the asset, or null
  std::span<engine::Object* const> array;  // Array
  // Type name of the kind the serving routine loaded ("Prefab", "Sprite", ...):
  // the binding layer makes typed arrays from it.
  std::string_view elementType;

  static AssetResult Nothing() { return {}; }
  static AssetResult Single(engine::Object* obj, std::string_view type) {
    return AssetResult{Shape::Single, obj, {}, type};
  }
  static AssetResult Array(std::span<engine::Object* const> items, std::string_view type) {
    return AssetResult{Shape::Array, nullptr, items, type};
  }

  bool isNothing() const { return shape == Shape::Nothing; }
  bool isArray() const { return shape == Shape::Array; }

  // The single object as T; null for nothing, an array, or another kind.
  template <class T>
  T* As() const {
    return shape == Shape::Single ? dynamic_cast<T*>(object) : nullptr;
  }
  // The array with each element as T (null where it is another kind); nothing
  // when the result is not an array.
  template <class T>
  std::optional<std::vector<T*>> ArrayOf() const {
    if (shape != Shape::Array) return std::nullopt;
    std::vector<T*> out;
    out.reserve(array.size());
    for (engine::Object* o : array) out.push_back(dynamic_cast<T*>(o));
    return out;
  }
};

}  // namespace LuaFramework

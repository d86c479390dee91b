#pragma once
// Shader: a named program the renderers draw with. Only the built-in shaders
// exist in this engine; bundles refer to them by name.

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Shader final : public Object {
  ENGINE_TYPE(Shader)

 public:
  explicit Shader(std::string name) : Object(std::move(name)) {}

  // The built-in shader of that name ("Unlit/Transparent", "Sprites/Default",
  // "UI/Default", ...), or null.
  static Shader* Find(std::string_view name);
  static std::vector<std::string> BuiltinNames();

  bool isSupported() const { return true; }
};

}  // namespace engine

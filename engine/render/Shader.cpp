/*
 * Resolves shader names to Shader objects. Find looks in a process-wide table first, then in the
 * fixed list of built-in names, creating a shader the first time its name is asked for.
 */
#include "engine/render/Shader.h"

#include "engine/render/BuiltinStore.h"

#include <array>
#include <unordered_map>

namespace engine {
namespace {

constexpr std::array<std::string_view, 12> kBuiltins = {
    "Unlit/Transparent",
    "Unlit/Texture",
    "Unlit/Color",
    "Unlit/Transparent Cutout",
    "Sprites/Default",
    "Sprites/Mask",
    "UI/Default",
    "UI/DefaultFont",
    "UI/Unlit/Transparent",
    "Particles/Additive",
    "Particles/Alpha Blended",
    "Hidden/Stencil",
};

// Holds only the shaders already requested, so repeated lookups of a name share one object.
std::unordered_map<std::string, Ref<Shader>>& Table() {
  static std::unordered_map<std::string, Ref<Shader>> table;
  return table;
}

}  // namespace

Shader* Shader::Find(std::string_view name) {
  auto& table = Table();
  auto it = table.find(std::string(name));
  if (it != table.end()) return it->second.get();
  for (std::string_view b : kBuiltins) {
    // The match is exact, including case; an unlisted name yields null and leaves the table
    // unchanged.
    if (b != name) continue;
    Shader* shader = BuiltinStore().Create<Shader>(std::string(name));
    table.emplace(std::string(name), Ref<Shader>(shader));
    return shader;
  }
  return nullptr;
}

std::vector<std::string> Shader::BuiltinNames() { return {kBuiltins.begin(), kBuiltins.end()}; }

}  // namespace engine

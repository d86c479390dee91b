/*
 * Keeps overrides in four maps, one per value type. Lookups do not insert, so reading an absent
 * name leaves isEmpty unchanged, and the Has methods can tell a stored zero or null from a missing
 * entry.
 */
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {
namespace {
template <class Map, class V>
V Lookup(const Map& map, const std::string& name, V fallback) {
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

float MaterialPropertyBlock::GetFloat(const std::string& name) const { return Lookup(floats_, name, 0.0f); }
Color MaterialPropertyBlock::GetColor(const std::string& name) const { return Lookup(colors_, name, Color::clear()); }
Vector4 MaterialPropertyBlock::GetVector(const std::string& name) const { return Lookup(vectors_, name, Vector4()); }
// The map holds Ref<Texture> while callers get a raw pointer, so this unwraps the entry itself
// instead of using Lookup.
Texture* MaterialPropertyBlock::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

void MaterialPropertyBlock::Clear() {
  floats_.clear();
  colors_.clear();
  vectors_.clear();
  textures_.clear();
}

}  // namespace engine

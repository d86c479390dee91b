/*
 * Stores a shader reference, a keyword list and four maps from property name to value, one map per
 * value type. Getters search with find and fall back to a default, so reading an unset name does
 * not create it. One name can sit in several maps at once, and HasProperty looks through all four.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

Material::Material(Shader* shader, std::string name) : Object(std::move(name)), shader_(shader) {}

Material::Material(const Material& source, std::string name)
    : Object(name.empty() ? source.name() : std::move(name)), shader_(source.shader_) {
  CopyPropertiesFromMaterial(source);
  // Copied separately because CopyPropertiesFromMaterial leaves the queue alone.
  renderQueue = source.renderQueue;
}

float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  if (it != colors_.end()) return it->second;
  return name == "_Color" ? Color::white() : Color::clear();
}

Vector4 Material::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4() : it->second;
}

Texture* Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  // Null also comes back for a name that was set to null; HasProperty tells the two cases apart.
  return it == textures_.end() ? nullptr : it->second.get();
}

bool Material::HasProperty(const std::string& name) const {
  return floats_.count(name) || colors_.count(name) || vectors_.count(name) || textures_.count(name);
}

void Material::EnableKeyword(const std::string& k) {
  // The check keeps a keyword in the list once, however often it is enabled.
  if (!IsKeywordEnabled(k)) keywords_.push_back(k);
}

void Material::DisableKeyword(const std::string& k) { std::erase(keywords_, k); }

bool Material::IsKeywordEnabled(const std::string& k) const {
  return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
  // Whole maps are replaced, not merged, so a name set only on this material is gone afterwards.
  floats_ = other.floats_;
  colors_ = other.colors_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
  keywords_ = other.keywords_;
}

}  // namespace engine

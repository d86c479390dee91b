#pragma once
// Per-renderer overrides of material properties (named floats, colours,
// vectors and textures), applied on top of the renderer's materials without
// copying them.

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "engine/render/Texture.h"

#include <map>
#include <string>

namespace engine {

class MaterialPropertyBlock {
 public:
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  void SetColor(const std::string& name, Color value) { colors_[name] = value; }
  void SetVector(const std::string& name, Vector4 value) { vectors_[name] = value; }
  void SetTexture(const std::string& name, Texture* value) { textures_[name] = Ref<Texture>(value); }
  // 0 / clear / zero / null when the block does not hold the property.
  float GetFloat(const std::string& name) const;
  Color GetColor(const std::string& name) const;
  Vector4 GetVector(const std::string& name) const;
  Texture* GetTexture(const std::string& name) const;
  bool HasFloat(const std::string& name) const { return floats_.count(name) > 0; }
  bool HasTexture(const std::string& name) const { return textures_.count(name) > 0; }
  bool isEmpty() const { return floats_.empty() && colors_.empty() && vectors_.empty() && textures_.empty(); }
  void Clear();

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, Ref<Texture>> textures_;
};

}  // namespace engine

#pragma once
// Material: a shader plus the values it draws with: the main texture and
// colour, and named float, colour, vector and texture properties. "_MainTex"
// and "_Color" are the main texture and colour under their property names.

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

class Material final : public Object {
  ENGINE_TYPE(Material)

 public:
  // A material drawing with shader (may be null: it then draws with nothing).
  explicit Material(Shader* shader, std::string name = {});
  // A copy of source's shader and properties, named like it unless named.
  explicit Material(const Material& source, std::string name);

  Shader* shader() const { return shader_.get(); }
  void set_shader(Shader* shader) { shader_ = shader; }

  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void set_mainTexture(Texture* t) { SetTexture("_MainTex", t); }
  Color color() const { return GetColor("_Color"); }
  void set_color(Color c) { SetColor("_Color", c); }
  int renderQueue = 3000;

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  void SetInt(const std::string& name, int v) { floats_[name] = static_cast<float>(v); }
  void SetColor(const std::string& name, Color c) { colors_[name] = c; }
  void SetVector(const std::string& name, Vector4 v) { vectors_[name] = v; }
  void SetTexture(const std::string& name, Texture* t) { textures_[name] = Ref<Texture>(t); }
  // 0 / white for "_Color", clear otherwise / zero / null when unset.
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
  Color GetColor(const std::string& name) const;
  Vector4 GetVector(const std::string& name) const;
  Texture* GetTexture(const std::string& name) const;
  bool HasProperty(const std::string& name) const;

  void EnableKeyword(const std::string& k);
  void DisableKeyword(const std::string& k);
  bool IsKeywordEnabled(const std::string& k) const;

  // Copies every property of other (not the shader).
  void CopyPropertiesFromMaterial(const Material& other);

 private:
  Ref<Shader> shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, Ref<Texture>> textures_;
  std::vector<std::string> keywords_;
};

}  // namespace engine

#pragma once
// ShaderVariantCollection: the shader variants (a shader and a set of keywords)
// a game wants ready before its first frames. Warming it up builds every
// variant once; this engine's programs are built in, so warming up only records
// that it happened.
//
// Payload (kind "ShaderVariantCollection"):
//   {"variants": [{"shader": "UI/Default", "keywords": ["GRAY"]}, ...]}

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShaderVariant {
  std::string shader;
  std::vector<std::string> keywords;
  friend bool operator==(const ShaderVariant&, const ShaderVariant&) = default;
};

class ShaderVariantCollection final : public Object {
  ENGINE_TYPE(ShaderVariantCollection)

 public:
  explicit ShaderVariantCollection(std::string name = {}) : Object(std::move(name)) {}

  // Adds a variant; false when it is there already.
  bool Add(ShaderVariant variant);
  bool Contains(const ShaderVariant& variant) const;
  const std::vector<ShaderVariant>& variants() const { return variants_; }
  int variantCount() const { return static_cast<int>(variants_.size()); }
  // Distinct shaders among the variants.
  int shaderCount() const;

  bool isWarmedUp() const { return warmedUp_; }
  void WarmUp() { warmedUp_ = true; }

  // Null with *error set when json is not a collection.
  static std::unique_ptr<ShaderVariantCollection> FromJson(std::string name, std::string_view json, std::string* error);

 private:
  std::vector<ShaderVariant> variants_;
  bool warmedUp_ = false;
};

}  // namespace engine

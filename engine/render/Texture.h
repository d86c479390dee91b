#pragma once
// Texture: the common part of images the renderers sample (2D textures and
// render targets): a size and a filtering/wrapping description.

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

#include <string>

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture : public Object {
 public:
  std::string_view TypeName() const override { return "Texture"; }

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

 protected:
  Texture(std::string name, int width, int height) : Object(std::move(name)), width_(width), height_(height) {}
  int width_;
  int height_;
};

}  // namespace engine

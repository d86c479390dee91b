#pragma once
// RenderTexture: an off-screen colour target a camera or a video player draws
// into. Its storage exists between Create() and Release().

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

#include <vector>

namespace engine {

class RenderTexture final : public Texture {
  ENGINE_TYPE(RenderTexture)

 public:
  RenderTexture(int width, int height, int depth = 0, std::string name = {});

  int depth() const { return depth_; }
  std::string_view formatName() const { return "ARGB32"; }
  // Allocates the storage (cleared to transparent black); true once created.
  bool Create();
  bool IsCreated() const { return created_; }
  void Release();
  // The target's pixels while created (bottom row first), else empty.
  std::vector<Color32>& pixels() { return pixels_; }

 private:
  int depth_;
  bool created_ = false;
  std::vector<Color32> pixels_;
};

}  // namespace engine

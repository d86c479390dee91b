#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on its object.

#include "engine/core/TypeName.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer final : public Renderer {
  ENGINE_TYPE(MeshRenderer)

 public:
  MeshRenderer() = default;
  MeshFilter* filter() const;
};

}  // namespace engine

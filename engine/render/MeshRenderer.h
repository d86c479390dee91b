#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on its object. Renderers that
// make their mesh every frame (particles) derive from it.

#include "engine/core/TypeName.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public Renderer {
  ENGINE_TYPE(MeshRenderer)

 public:
  MeshRenderer() = default;
  MeshFilter* filter() const;
};

}  // namespace engine

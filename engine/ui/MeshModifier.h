#pragma once
// Implemented by components that edit a graphic's mesh after the graphic has
// built it and before it reaches the canvas renderer (outlines, spacing,
// underlines). Modifiers run in the order of the object's components.

namespace engine {

class VertexHelper;

class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

}  // namespace engine

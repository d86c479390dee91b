#pragma once
// MeshFilter: holds the mesh a mesh renderer on the same object draws.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter final : public Component {
  ENGINE_TYPE(MeshFilter)

 public:
  Mesh* sharedMesh() const { return mesh_.get(); }
  void set_sharedMesh(Mesh* mesh) { mesh_ = mesh; }
  // The mesh, created empty (a loose object) when there is none yet.
  Mesh* mesh();
  void set_mesh(Mesh* m) { mesh_ = m; }

 private:
  Ref<Mesh> mesh_;
};

}  // namespace engine

#include "engine/ui/CanvasMesh.h"

namespace engine {

// The mesh belongs to no owner: it lives and dies with this renderer.
CanvasMesh::CanvasMesh() : mesh_(std::make_unique<Mesh>("CanvasMesh")) {}

CanvasMesh::~CanvasMesh() = default;

void CanvasMesh::SetMaterial(Material* material, Texture* texture) {
  material_ = material;
  texture_ = texture;
}

void CanvasMesh::Clear() {
  mesh_->Clear();
  material_.reset();
  texture_.reset();
  depth_ = -1;
}

}  // namespace engine

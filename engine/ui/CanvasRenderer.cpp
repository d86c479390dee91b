#include "engine/ui/CanvasRenderer.h"

namespace engine {

// The mesh belongs to no owner: it lives and dies with this renderer.
CanvasRenderer::CanvasRenderer() : mesh_(std::make_unique<Mesh>("CanvasMesh")) {}

CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::SetMaterial(Material* material, Texture* texture) {
  material_ = material;
  texture_ = texture;
}

void CanvasRenderer::Clear() {
  mesh_->Clear();
  material_.reset();
  texture_.reset();
  depth_ = -1;
}

}  // namespace engine

#include "engine/render/MeshFilter.h"

#include "engine/core/Engine.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  if (!mesh_) mesh_ = Engine::Current().objects().Create<Mesh>(objectName() + " Instance");
  return mesh_.get();
}

}  // namespace engine

/*
 * Creates a mesh when none is set, then keeps returning that one.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/Engine.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  if (!mesh_) mesh_ = Engine::Current().objects().Create<Mesh>(name() + " Instance");
  return mesh_.get();
}

}  // namespace engine

/*
 * Joins both sets of corners into one vertex list, outer first because kTriangles indexes them so,
 * and replaces whatever the mesh held.
 */
#include "engine/ui/StencilFrame.h"

#include "engine/render/Mesh.h"

#include <vector>

namespace engine {

void StencilFrame::Build(Mesh& mesh, const std::array<Vector3, 4>& outer, const std::array<Vector3, 4>& inner) {
  std::vector<Vector3> vertices(outer.begin(), outer.end());
  vertices.insert(vertices.end(), inner.begin(), inner.end());
  mesh.Clear();
  mesh.SetVertices(std::move(vertices));
  mesh.SetTriangles(std::vector<uint32_t>(kTriangles.begin(), kTriangles.end()));
}

}  // namespace engine

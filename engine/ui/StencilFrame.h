#pragma once
// StencilFrame: the mesh of a rectangular frame, the band between an outer
// and an inner rectangle, for drawing a stencil around a UI rectangle.
// Vertices 0-3 are the outer corners, 4-7 the inner ones, each in the order
// bottom-left, top-left, top-right, bottom-right; eight triangles cover the
// band.

#include "engine/core/Vector.h"

#include <array>

namespace engine {

class Mesh;

class StencilFrame {
 public:
  static constexpr std::array<int, 24> kTriangles = {0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6,
                                                     2, 3, 6, 6, 3, 7, 3, 0, 4, 4, 7, 3};
  // Fills mesh with the frame (positions as given, in the mesh's space).
  static void Build(Mesh& mesh, const std::array<Vector3, 4>& outer, const std::array<Vector3, 4>& inner);
};

}  // namespace engine

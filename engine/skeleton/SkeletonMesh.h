#pragma once
// SkeletonMesh: the triangles that draw a posed skeleton: one textured quad per
// slot showing a region attachment, in draw order, coloured by the skeleton's
// colour times the slot's times the attachment's. Positions are skeleton units
// times scale, in the space of the skeleton's object. Scratch arrays are kept
// between builds.

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/skeleton/Skeleton.h"

#include <cstdint>
#include <vector>

namespace engine {
class Mesh;
}

namespace engine::skeleton {

class SkeletonMesh {
 public:
  // Fills mesh with what skeleton shows; false (mesh emptied) when nothing.
  bool Build(const Skeleton& skeleton, float scale, Mesh& mesh);

 private:
  std::vector<Vector3> vertices_;
  std::vector<Color32> colors_;
  std::vector<Vector2> uv_;
  std::vector<uint32_t> triangles_;
};

}  // namespace engine::skeleton

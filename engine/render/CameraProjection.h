#pragma once
// CameraProjection: turns world-space triangles into frame pixels as a camera
// sees them (orthographic or perspective, its pixel rect inside the frame).
// Triangles are clipped at the near plane, so geometry reaching behind the
// camera is cut instead of folding over the screen; those wholly beyond the far
// plane are dropped.

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "engine/render/Rasterizer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Camera;

class CameraProjection {
 public:
  explicit CameraProjection(const Camera& camera);

  // Appends the triangles of a mesh placed by model: positions with optional
  // per-vertex colours and uvs (empty spans give white and (0, 0)), each colour
  // multiplied by tint. Indices out of range are skipped.
  void AppendTriangles(const Matrix4x4& model, std::span<const Vector3> positions, std::span<const Color32> colors,
                       std::span<const Vector2> uvs, std::span<const uint32_t> indices, Color tint,
                       std::vector<RasterVertex>& outVertices, std::vector<uint32_t>& outIndices) const;
  // Distance in front of the camera of a world point.
  float Depth(Vector3 world) const { return view_.MultiplyPoint3x4(world).z; }
  // The camera's pixel rect within the frame, rounded to whole pixels.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

 private:
  struct ViewVertex {
    Vector3 p;  // camera space: x right, y up, z forward
    Color color;
    Vector2 uv;
  };
  RasterVertex Project(const ViewVertex& v) const;

  Matrix4x4 view_;
  Rect pixelRect_;
  bool orthographic_ = true;
  float halfW_ = 1, halfH_ = 1;  // orthographic half extents, or tangents for perspective
  float near_ = 0.3f, far_ = 1000.0f;
};

}  // namespace engine

#pragma once
// Mesh: vertex positions, colours, texture coordinates and 32-bit triangle
// indices, as filled by code (UI graphics, map chunks) and read by renderers.
// Arrays are assigned whole; SetTriangles checks the indices against the
// vertices it has, so a renderer never reads past them.

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Mesh final : public Object {
  ENGINE_TYPE(Mesh)

 public:
  explicit Mesh(std::string name = {}) : Object(std::move(name)) {}

  // Empties every array (the mesh keeps its name).
  void Clear();

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Color32>& colors32() const { return colors_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Vector2>& uv2() const { return uv2_; }
  const std::vector<uint32_t>& triangles() const { return triangles_; }

  void SetVertices(std::vector<Vector3> vertices);
  // Colour, uv arrays must be empty or as long as the vertex array; others are
  // refused (false) and leave the mesh unchanged.
  bool SetColors(std::vector<Color32> colors);
  bool SetColors(std::span<const Color> colors);
  bool SetUVs(std::vector<Vector2> uv);
  bool SetUV2(std::vector<Vector2> uv);
  // Indices must come in threes and stay below vertexCount().
  bool SetTriangles(std::vector<uint32_t> triangles);

  // Replaces every array at once, reusing this mesh's storage (for meshes
  // rebuilt every frame). Arrays other than positions and indices may be empty;
  // false (mesh unchanged) when lengths disagree or an index is out of range.
  bool Assign(std::span<const Vector3> vertices, std::span<const Color32> colors, std::span<const Vector2> uv,
              std::span<const Vector2> uv2, std::span<const uint32_t> triangles);

  // Axis-aligned bounds of the vertices (zero size when empty).
  Rect bounds2D() const;
  // Counts assignments, so readers can tell the mesh changed.
  uint32_t version() const { return version_; }

 private:
  std::vector<Vector3> vertices_;
  std::vector<Color32> colors_;
  std::vector<Vector2> uv_;
  std::vector<Vector2> uv2_;
  std::vector<uint32_t> triangles_;
  uint32_t version_ = 0;
};

}  // namespace engine

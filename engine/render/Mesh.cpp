/*
 * Guards a set of per-vertex arrays and the triangle indices into them. The setters that return
 * bool validate before they write, so a refused call leaves both the data and version_ as they
 * were. With the separate setters, vertices go first, because colours, uvs and indices are checked
 * against the vertices already held. Assign checks its arguments against each other instead and
 * counts as one change.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

void Mesh::Clear() {
  vertices_.clear();
  colors_.clear();
  uv_.clear();
  uv2_.clear();
  triangles_.clear();
  ++version_;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  // Indices that no longer fit would point past the vertices.
  if (std::any_of(triangles_.begin(), triangles_.end(), [&](uint32_t i) { return i >= vertices_.size(); }))
    triangles_.clear();
  ++version_;
}

bool Mesh::SetColors(std::vector<Color32> colors) {
  // An empty array passes for any vertex count and removes the colours.
  if (!colors.empty() && colors.size() != vertices_.size()) return false;
  colors_ = std::move(colors);
  ++version_;
  return true;
}

bool Mesh::SetColors(std::span<const Color> colors) {
  std::vector<Color32> out;
  out.reserve(colors.size());
  for (const Color& c : colors) out.push_back(Color32::From(c));
  // The other overload makes the length check, after the conversion.
  return SetColors(std::move(out));
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
  if (!uv.empty() && uv.size() != vertices_.size()) return false;
  uv_ = std::move(uv);
  ++version_;
  return true;
}

bool Mesh::SetUV2(std::vector<Vector2> uv) {
  if (!uv.empty() && uv.size() != vertices_.size()) return false;
  uv2_ = std::move(uv);
  ++version_;
  return true;
}

bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
  if (triangles.size() % 3 != 0) return false;
  // With 4 vertices, indices 0 to 3 pass and a single 4 refuses the whole list.
  for (uint32_t i : triangles)
    if (i >= vertices_.size()) return false;
  triangles_ = std::move(triangles);
  ++version_;
  return true;
}

bool Mesh::Assign(std::span<const Vector3> vertices, std::span<const Color32> colors, std::span<const Vector2> uv,
                  std::span<const Vector2> uv2, std::span<const uint32_t> triangles) {
  size_t n = vertices.size();
  if ((!colors.empty() && colors.size() != n) || (!uv.empty() && uv.size() != n) || (!uv2.empty() && uv2.size() != n) ||
      triangles.size() % 3 != 0)
    return false;
  for (uint32_t i : triangles)
    if (i >= n) return false;
  // Nothing is written before this point, so a failed check keeps the old mesh. The spans must not
  // view this mesh's own arrays, since vector::assign forbids a source range inside the vector.
  vertices_.assign(vertices.begin(), vertices.end());
  colors_.assign(colors.begin(), colors.end());
  uv_.assign(uv.begin(), uv.end());
  uv2_.assign(uv2.begin(), uv2.end());
  triangles_.assign(triangles.begin(), triangles.end());
  ++version_;
  return true;
}

Rect Mesh::bounds2D() const {
  if (vertices_.empty()) return {};
  // Starting from the first vertex instead of 0 keeps the origin out of the bounds of a mesh that
  // lies away from it. The z values are ignored.
  float x0 = vertices_[0].x, x1 = x0, y0 = vertices_[0].y, y1 = y0;
  for (const Vector3& v : vertices_) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

}  // namespace engine

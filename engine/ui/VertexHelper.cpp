/*
 * Builds and edits a triangle mesh as two parallel lists, vertices and the indices into them, then
 * copies both into a Mesh. The methods that add triangles keep one rule, that each stored index
 * names an existing vertex, and the reading methods depend on it.
 */
#include "engine/ui/VertexHelper.h"

#include "engine/render/Mesh.h"

namespace engine {

void VertexHelper::Clear() {
  verts_.clear();
  indices_.clear();
}

void VertexHelper::AddTriangle(int a, int b, int c) {
  int n = currentVertCount();
  // A bad index drops the whole triangle, so the index count stays a multiple of three.
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return;
  indices_.push_back(static_cast<uint32_t>(a));
  indices_.push_back(static_cast<uint32_t>(b));
  indices_.push_back(static_cast<uint32_t>(c));
}

void VertexHelper::AddVertexQuad(std::span<const UIVertex> quad) {
  if (quad.size() < 4) return;
  int start = currentVertCount();
  for (int i = 0; i < 4; ++i) verts_.push_back(quad[i]);
  // With 4 vertices already present, the new triangles are (4, 5, 6) and (6, 7, 4).
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(std::span<const UIVertex> stream) {
  // Leftover vertices are cut off: a stream of 8 gives 6, or two triangles.
  size_t whole = stream.size() - stream.size() % 3;
  int start = currentVertCount();
  for (size_t i = 0; i < whole; ++i) verts_.push_back(stream[i]);
  for (size_t i = 0; i < whole; ++i) indices_.push_back(static_cast<uint32_t>(start + i));
}

void VertexHelper::AddUIVertexStream(std::span<const UIVertex> verts, std::span<const int> indices) {
  // verts must not view this object's own list, which is emptied before the copy.
  Clear();
  verts_.assign(verts.begin(), verts.end());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
}

void VertexHelper::PopulateUIVertex(UIVertex& v, int i) const {
  if (i >= 0 && i < currentVertCount()) v = verts_[i];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
  if (i >= 0 && i < currentVertCount()) verts_[i] = v;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(indices_.size());
  for (uint32_t i : indices_) stream.push_back(verts_[i]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
  // Scratch arrays keep their capacity between fills (main thread only).
  static std::vector<Vector3> positions;
  static std::vector<Color32> colors;
  static std::vector<Vector2> uv0, uv1;
  positions.clear();
  colors.clear();
  uv0.clear();
  uv1.clear();
  for (const UIVertex& v : verts_) {
    positions.push_back(v.position);
    colors.push_back(v.color);
    uv0.push_back(v.uv0);
    uv1.push_back(v.uv1);
  }
  mesh.Assign(positions, colors, uv0, uv1, indices_);
}

}  // namespace engine

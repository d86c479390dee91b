#pragma once
// VertexHelper: the editable vertex and index lists a UI graphic builds its
// mesh in, and that mesh modifiers edit before it reaches the canvas renderer.
//
// A quad added with AddVertexQuad gets the triangles (0, 1, 2) and (2, 3, 0) of
// its four vertices, so in the triangle-list stream form (GetUIVertexStream) a
// quad's six entries are its corners 0, 1, 2, 2, 3, 0.

#include "engine/ui/UIVertex.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Mesh;

class VertexHelper {
 public:
  VertexHelper() = default;

  void Clear();
  int currentVertCount() const { return static_cast<int>(verts_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const UIVertex& v) { verts_.push_back(v); }
  void AddVert(Vector3 position, Color32 color, Vector2 uv0) { verts_.push_back(UIVertex::Make(position, color, uv0)); }
  // Indices past the current vertex count are ignored.
  void AddTriangle(int a, int b, int c);
  void AddVertexQuad(std::span<const UIVertex> quad);
  // Appends a triangle list: every three vertices make one triangle.
  void AddUIVertexTriangleStream(std::span<const UIVertex> stream);
  // Replaces everything with the given vertices and indices (indices beyond
  // the vertices are dropped with their triangle).
  void AddUIVertexStream(std::span<const UIVertex> verts, std::span<const int> indices);

  // Copies vertex i into v; leaves v unchanged for an index out of range.
  void PopulateUIVertex(UIVertex& v, int i) const;
  void SetUIVertex(const UIVertex& v, int i);
  // The mesh as a triangle list, one entry per index.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;

  const std::vector<UIVertex>& vertices() const { return verts_; }
  const std::vector<uint32_t>& indices() const { return indices_; }

  // Writes the lists into mesh (positions, colours, uv0, uv1, triangles).
  void FillMesh(Mesh& mesh) const;

 private:
  std::vector<UIVertex> verts_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine

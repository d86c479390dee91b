/*
 * Turns a string and its styling into a mesh, lazily. The setters store a value and raise dirty_,
 * and mesh() runs Rebuild only when that flag is up, so several changes between two reads cost one
 * layout. Rebuild passes the settings to the generator, then copies its vertices into the arrays
 * of the single Mesh owned here, so the reference mesh() returns still names the same object after
 * a rebuild.
 */
#include "engine/ui/TextMesh.h"

namespace engine {

TextMesh::TextMesh() : mesh_(std::make_unique<Mesh>("TextMesh")), generator_(TextGenerator::Create()) {}

TextMesh::~TextMesh() = default;

void TextMesh::set_text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  dirty_ = true;
}

void TextMesh::set_fontSize(int s) {
  if (s == fontSize_) return;
  fontSize_ = s;
  dirty_ = true;
}

void TextMesh::set_font(Font* f) {
  font_ = f;
  dirty_ = true;
}

void TextMesh::set_color(Color c) {
  color_ = c;
  dirty_ = true;
}

void TextMesh::set_anchor(TextAnchor a) {
  anchor_ = a;
  dirty_ = true;
}

void TextMesh::set_characterSize(float s) {
  characterSize_ = s;
  dirty_ = true;
}

const Mesh& TextMesh::mesh() {
  if (dirty_) Rebuild();
  return *mesh_;
}

void TextMesh::Rebuild() {
  dirty_ = false;
  TextGenerationSettings s;
  s.font = font();
  // Zero and negative sizes both fall back to the font's own size.
  s.fontSize = fontSize_ > 0 ? fontSize_ : font()->fontSize;
  s.color = color_;
  s.textAnchor = anchor_;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  generator_->Populate(text_, s);
  // With zero extents the anchor picks the point of the text that sits at the
  // object's position (upper-left corner, centre, ...).
  float unit = 0.1f * characterSize_;
  std::vector<Vector3> positions;
  std::vector<Color32> colors;
  std::vector<Vector2> uv;
  std::vector<uint32_t> tris;
  const auto& verts = generator_->verts();
  for (size_t i = 0; i < verts.size(); ++i) {
    // At characterSize 1 a vertex 25 pixels right of the pivot lands at x = 2.5.
    positions.push_back({verts[i].position.x * unit, verts[i].position.y * unit, 0});
    colors.push_back(verts[i].color);
    uv.push_back(verts[i].uv0);
  }
  // Quad 1 (q = 4) yields triangles 4,5,6 and 6,7,4. Adding 3 on the left keeps the unsigned test
  // correct for empty text.
  for (uint32_t q = 0; q + 3 < positions.size(); q += 4)
    for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) tris.push_back(q + k);
  mesh_->Clear();
  mesh_->SetVertices(std::move(positions));
  mesh_->SetColors(std::move(colors));
  mesh_->SetUVs(std::move(uv));
  mesh_->SetTriangles(std::move(tris));
}

}  // namespace engine

/*
 * Appends one flat quad per laid-out line behind the glyph quads of a text mesh. ModifyMesh lays
 * out a block glyph for a solid texture point, then walks the line starts to take each bar's ends
 * from existing glyph vertices, and AddBar emits the geometry.
 */
#include "game/ui/widgets/Underline.h"

#include "engine/core/GameObject.h"
#include "engine/ui/VertexHelper.h"

#include <algorithm>

engine::Text* Underline::Text() {
  if (!_text && gameObject()) _text = gameObject()->GetComponent<engine::Text>();
  return _text.get();
}

void Underline::ModifyMesh(engine::VertexHelper& vh) {
  engine::Text* text = Text();
  if (!isActiveAndEnabled() || !text || vh.currentVertCount() == 0) return;
  engine::TextGenerator& layout = text->cachedTextGeneratorForLayout();
  // Zero extents, so the glyph must overflow them rather than be truncated.
  engine::TextGenerationSettings settings = text->GetGenerationSettings({0, 0});
  settings.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  settings.verticalOverflow = engine::VerticalWrapMode::Overflow;
  if (!layout.Populate("\u2589", settings) || layout.vertexCount() < 4) return;
  const auto& glyph = layout.verts();
  // The bounds start inverted, so the first corner replaces them.
  engine::Vector2 lo{1, 1}, hi{0, 0};
  for (int k = 0; k < 4; ++k) {
    lo = {std::min(lo.x, glyph[k].uv0.x), std::min(lo.y, glyph[k].uv0.y)};
    hi = {std::max(hi.x, glyph[k].uv0.x), std::max(hi.y, glyph[k].uv0.y)};
  }
  engine::Vector2 uv{lo.x + (hi.x - lo.x) * 0.5f, lo.y + (hi.y - lo.y) * 0.5f};
  // The block glyph's vertices, copied: laying out again must not move them.
  engine::UIVertex block[4] = {glyph[0], glyph[1], glyph[2], glyph[3]};

  const auto& lines = text->cachedTextGenerator().lines();
  // Read before any bar is added: AddBar raises the count, and n - 2 must still mean the last
  // glyph's bottom-right vertex.
  int n = vh.currentVertCount();
  engine::UIVertex left, right;
  vh.PopulateUIVertex(left, 3);
  for (size_t i = 1; i < lines.size(); ++i) {
    int s = lines[i].startCharIdx;
    // The previous character's bottom-right is 4 * (s - 1) + 2. For s = 5 the bar ends at vertex
    // 18 and the next one begins at vertex 23.
    vh.PopulateUIVertex(right, 4 * s - 2);
    AddBar(vh, left, right, block, uv);
    vh.PopulateUIVertex(left, 4 * s + 3);
  }
  vh.PopulateUIVertex(right, n - 2);
  AddBar(vh, left, right, block, uv);
}

void Underline::AddBar(engine::VertexHelper& vh, const engine::UIVertex& l, const engine::UIVertex& r,
                       const engine::UIVertex* block, engine::Vector2 uv) const {
  int first = vh.currentVertCount();
  const float y = l.position.y + _offset.y;
  // Clockwise from the top left, with y as the top edge. The default offset of -2 and thickness of
  // 2 make the bar span 2 to 4 units below the left end.
  const engine::Vector3 pos[4] = {{l.position.x + _offset.x, y, l.position.z},
                                  {r.position.x + _offset.x, y, r.position.z},
                                  {r.position.x + _offset.x, y - _thick, r.position.z},
                                  {l.position.x + _offset.x, y - _thick, l.position.z}};
  const engine::Color32 colors[4] = {l.color, r.color, r.color, l.color};
  for (int k = 0; k < 4; ++k) {
    // Starting from the block's vertex keeps the attributes not overwritten below.
    engine::UIVertex v = block[k];
    v.position = pos[k];
    v.color = _useColor ? _color : colors[k];
    v.uv0 = uv;
    vh.AddVert(v);
  }
  vh.AddTriangle(first, first + 1, first + 2);
  vh.AddTriangle(first + 2, first + 3, first);
}

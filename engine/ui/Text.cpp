/*
 * Holds the text settings and turns them into mesh quads and preferred sizes. A setter that really
 * changes something marks the vertices and layout dirty; OnPopulateMesh and the size queries then
 * collect the settings afresh through GetGenerationSettings. The generators answer in pixels, so
 * results are divided by pixelsPerUnit to return to canvas units.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Text::Text() : generator_(TextGenerator::Create()), layoutGenerator_(TextGenerator::Create()) {}

Text::~Text() = default;

void Text::Changed() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::set_text(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  Changed();
}

Font* Text::font() const { return font_ ? font_.get() : Font::builtin(); }

void Text::set_font(Font* f) {
  if (font_.get() == f) return;
  font_ = f;
  Changed();
  // The texture comes from the font, so a new font affects the material as well as the mesh.
  SetMaterialDirty();
}

void Text::set_fontSize(int size) { Change(fontSize_, size); }

void Text::set_fontStyle(FontStyle s) { Change(fontStyle_, s); }

void Text::set_lineSpacing(float v) { Change(lineSpacing_, v); }

void Text::set_supportRichText(bool v) { Change(richText_, v); }

void Text::set_alignment(TextAnchor a) { Change(alignment_, a); }

void Text::set_alignByGeometry(bool v) { Change(alignByGeometry_, v); }

void Text::set_horizontalOverflow(HorizontalWrapMode m) { Change(horizontalOverflow_, m); }

void Text::set_verticalOverflow(VerticalWrapMode m) { Change(verticalOverflow_, m); }

void Text::set_resizeTextForBestFit(bool v) { Change(bestFit_, v); }

float Text::pixelsPerUnit() const {
  Canvas* c = canvas();
  return c ? c->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
  TextGenerationSettings s;
  // Passed unscaled, because the generator multiplies the extents by scaleFactor itself.
  s.generationExtents = extents;
  s.font = font();
  s.fontSize = fontSize_;
  s.fontStyle = fontStyle_;
  s.color = color_;
  s.lineSpacing = lineSpacing_;
  s.richText = richText_;
  s.scaleFactor = pixelsPerUnit();
  s.textAnchor = alignment_;
  s.alignByGeometry = alignByGeometry_;
  s.resizeTextForBestFit = bestFit_;
  s.resizeTextMinSize = resizeTextMinSize;
  s.resizeTextMaxSize = resizeTextMaxSize;
  s.verticalOverflow = verticalOverflow_;
  s.horizontalOverflow = horizontalOverflow_;
  if (RectTransform* rt = rectTransform()) s.pivot = rt->pivot();
  return s;
}

Texture* Text::mainTexture() const { return font()->texture(); }

float Text::preferredWidth() const {
  // Zero extents will do, since GetPreferredWidth turns wrapping off and only line breaks end a
  // line.
  auto settings = GetGenerationSettings({0, 0});
  return layoutGenerator_->GetPreferredWidth(text_, settings) / pixelsPerUnit();
}

float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  // In Wrap mode the height depends on the current width, so the width must be settled before this
  // is asked. A width of 0 means no wrapping.
  float width = rt ? rt->rect().width : 0;
  auto settings = GetGenerationSettings({width, 0});
  return layoutGenerator_->GetPreferredHeight(text_, settings) / pixelsPerUnit();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  auto settings = GetGenerationSettings(r.size());
  generator_->Populate(text_, settings);
  const auto& verts = generator_->verts();
  float unit = 1.0f / pixelsPerUnit();
  // The generator lays out around the pivot; the rectangle's origin is the pivot too.
  UIVertex quad[4];
  // Takes whole groups of four vertices. At a scale factor of 2, a vertex at pixel x 30 lands at
  // 15 canvas units.
  for (size_t i = 0; i + 3 < verts.size(); i += 4) {
    for (int k = 0; k < 4; ++k) {
      quad[k] = verts[i + k];
      quad[k].position = quad[k].position * unit;
    }
    vh.AddVertexQuad(quad);
  }
}

}  // namespace engine

/*
 * Turns the drawn sprite into vertices, texture coordinates and layout sizes. The setters compare
 * first and mark the graphic dirty only on a real change. The mesh build in OnPopulateMesh then
 * takes its corners from GetDrawingDimensions and its texture coordinates from the sprite's outer
 * UV, narrowed by uvRect.
 */
#include "game/ui/widgets/CustomImage.h"

#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

#include <cmath>

void CustomImage::set_sprite(engine::Sprite* s) {
  if (m_Sprite.get() == s) return;
  m_Sprite = s;
  // Needed even while an override hides this sprite, because pixelsPerUnit and so the preferred
  // size still follow m_Sprite.
  SetAllDirty();
}

void CustomImage::set_overrideSprite(engine::Sprite* s) {
  if (m_OverrideSprite.get() == s) return;
  m_OverrideSprite = s;
  SetAllDirty();
}

void CustomImage::set_preserveAspect(bool v) {
  if (m_PreserveAspect == v) return;
  m_PreserveAspect = v;
  SetVerticesDirty();
}

void CustomImage::set_uvRect(engine::Rect r) {
  if (r.x == m_UVRect.x && r.y == m_UVRect.y && r.width == m_UVRect.width && r.height == m_UVRect.height) return;
  m_UVRect = r;
  SetVerticesDirty();
}

engine::Texture* CustomImage::mainTexture() const {
  engine::Sprite* s = overrideSprite();
  if (s && s->texture()) return s->texture();
  return engine::Texture2D::whiteTexture();
}

float CustomImage::pixelsPerUnit() const { return engine::SpritePixelsPerUnit(m_Sprite.get(), canvas()); }

void CustomImage::SetNativeSize() {
  engine::Sprite* s = overrideSprite();
  engine::RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  float ppu = pixelsPerUnit();
  // With both anchors at one point the size delta is the size itself; with stretched anchors it
  // would be added to the span between them.
  rt->set_anchorMax(rt->anchorMin());
  rt->set_sizeDelta({s->rect().width / ppu, s->rect().height / ppu});
  SetAllDirty();
}

float CustomImage::preferredWidth() const {
  engine::Sprite* s = overrideSprite();
  return s ? s->rect().width / pixelsPerUnit() : 0;
}

float CustomImage::preferredHeight() const {
  engine::Sprite* s = overrideSprite();
  return s ? s->rect().height / pixelsPerUnit() : 0;
}

// Fits the rectangle to the aspect first, then insets it by the sprite's padding. A 100x50 sprite
// in a 200x200 rectangle has aspect 2, so the height becomes 100 and a pivot of 0.5 moves y up by
// 50; a left padding of 10 then insets x by 10 / 100 * 200 = 20.
engine::Vector4 CustomImage::GetDrawingDimensions(bool shouldPreserveAspect) const {
  engine::Sprite* s = overrideSprite();
  engine::Vector4 pad = s ? s->padding() : engine::Vector4();
  engine::Vector2 size = s ? s->rect().size() : engine::Vector2();
  engine::Rect r = GetPixelAdjustedRect();
  const float sw = std::nearbyint(size.x), sh = std::nearbyint(size.y);  // halves to even
  if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0) {
    float a = size.x / size.y;
    engine::Vector2 pivot = rectTransform() ? rectTransform()->pivot() : engine::Vector2{0.5f, 0.5f};
    if (a > r.width / r.height) {
      float h = r.width * (1 / a);
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      float w = r.height * a;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  // No sprite, or a side that rounds to 0, would divide by zero below, so padding is ignored.
  if (sw == 0 || sh == 0) return {r.x, r.y, r.x + r.width, r.y + r.height};
  return {r.x + pad.x / sw * r.width, r.y + pad.y / sh * r.height, r.x + (sw - pad.z) / sw * r.width,
          r.y + (sh - pad.w) / sh * r.height};
}

void CustomImage::OnPopulateMesh(engine::VertexHelper& vh) {
  engine::Sprite* s = overrideSprite();
  if (!s) {
    engine::Graphic::OnPopulateMesh(vh);
    return;
  }
  engine::Vector4 d = GetDrawingDimensions(m_PreserveAspect);
  engine::Vector4 uv = s->outerUV();
  float du = uv.z - uv.x, dv = uv.w - uv.y;
  const engine::Rect& u = m_UVRect;
  engine::Color32 c = engine::Color32::From(color());
  vh.Clear();
  // With outer UV x from 0.25 to 0.75, a uvRect x of 0.5 and width of 0.5 give 0.5 on the left and
  // 0.75 on the right.
  vh.AddVert({d.x, d.y, 0}, c, {uv.x + du * u.x, uv.y + dv * u.y});
  vh.AddVert({d.x, d.w, 0}, c, {uv.x + du * u.x, uv.y + dv * (u.y + u.height)});
  vh.AddVert({d.z, d.w, 0}, c, {uv.x + du * (u.x + u.width), uv.y + dv * (u.y + u.height)});
  vh.AddVert({d.z, d.y, 0}, c, {uv.x + du * (u.x + u.width), uv.y + dv * u.y});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

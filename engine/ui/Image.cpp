/*
 * Builds the mesh for a sprite in one of four ways and answers size and hit queries from the same
 * sprite. OnPopulateMesh clears the helper and picks the builder; without a sprite the base class
 * draws a plain rectangle. Simple and Filled work in DrawingRect, which applies aspect and sprite
 * padding, while Sliced and Tiled use the whole pixel-adjusted rectangle. Setters that only affect
 * the shape mark the vertices dirty, but a new sprite marks everything, since texture and
 * preferred size change with it.
 */
#include "engine/ui/Image.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::set_sprite(Sprite* s) {
  if (sprite_.get() == s) return;
  sprite_ = s;
  SetAllDirty();
}

void Image::set_overrideSprite(Sprite* s) {
  if (override_.get() == s) return;
  override_ = s;
  SetAllDirty();
}

void Image::set_type(Type t) { Change(type_, t); }

void Image::set_fillMethod(FillMethod m) {
  if (fillMethod_ == m) return;
  fillMethod_ = m;
  // An origin only has meaning within its method: 1 is the right edge for Horizontal but the left
  // edge midpoint for Radial180. A caller must therefore set the method before the origin.
  fillOrigin_ = 0;
  SetVerticesDirty();
}

void Image::set_fillAmount(float v) {
  v = Mathf::Clamp01(v);
  if (fillAmount_ == v) return;
  fillAmount_ = v;
  SetVerticesDirty();
}

void Image::set_fillClockwise(bool v) { Change(fillClockwise_, v); }

void Image::set_fillOrigin(int v) { Change(fillOrigin_, v); }

void Image::set_preserveAspect(bool v) { Change(preserveAspect_, v); }

void Image::set_fillCenter(bool v) { Change(fillCenter_, v); }

Texture* Image::mainTexture() const {
  Sprite* s = overrideSprite();
  if (s && s->texture()) return s->texture();
  return Graphic::mainTexture();
}

float SpritePixelsPerUnit(const Sprite* sprite, const Canvas* canvas) {
  float spritePpu = sprite ? sprite->pixelsPerUnit() : 100.0f;
  float ref = canvas ? canvas->referencePixelsPerUnit() : 100.0f;
  // A sprite at 200 pixels per unit on a canvas with reference 100 gives 2, so 64 sprite pixels
  // cover 32 canvas units.
  return ref > 0 ? spritePpu / ref : spritePpu / 100.0f;
}

float Image::pixelsPerUnit() const { return SpritePixelsPerUnit(sprite_.get(), canvas()); }

void Image::SetNativeSize() {
  Sprite* s = overrideSprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  float ppu = pixelsPerUnit();
  // Brings both anchors to one point, so that sizeDelta is the full size and not an addition to a
  // stretched span.
  rt->set_anchorMax(rt->anchorMin());
  rt->set_sizeDelta({s->rect().width / ppu, s->rect().height / ppu});
  SetAllDirty();
}

float Image::preferredWidth() const {
  Sprite* s = overrideSprite();
  return s ? s->rect().width / pixelsPerUnit() : 0;
}

float Image::preferredHeight() const {
  Sprite* s = overrideSprite();
  return s ? s->rect().height / pixelsPerUnit() : 0;
}

Rect Image::DrawingRect() const {
  Rect r = GetPixelAdjustedRect();
  Sprite* s = overrideSprite();
  if (!s) return r;
  Vector4 pad = s->padding();
  Vector2 size = s->rect().size();
  if (preserveAspect_ && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
    RectTransform* rt = rectTransform();
    Vector2 pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
    float aspect = size.x / size.y;
    // The sprite is wider than the rectangle, so the height shrinks and the pivot shares out the
    // spare space. A 200 x 100 sprite in a 100 x 100 rectangle gets height 50, moved up by 25 with
    // the pivot at 0.5.
    if (aspect > r.width / r.height) {
      float h = r.width / aspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      float w = r.height * aspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  // Padding is taken as a fraction of the sprite size and scaled to the rectangle: 10 of 100
  // pixels on the left inset a 50 wide rectangle by 5. The fallback of 1 avoids dividing by zero.
  float sw = size.x > 0 ? size.x : 1, sh = size.y > 0 ? size.y : 1;
  return Rect::MinMax(r.x + pad.x / sw * r.width, r.y + pad.y / sh * r.height, r.x + (sw - pad.z) / sw * r.width,
                      r.y + (sh - pad.w) / sh * r.height);
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  Sprite* s = overrideSprite();
  vh.Clear();
  if (!s) {
    Graphic::OnPopulateMesh(vh);
    return;
  }
  switch (type_) {
    case Type::Sliced:
      // Without any border there is nothing to slice, so one stretched quad gives the result.
      if (s->border().x + s->border().y + s->border().z + s->border().w > 0) {
        Sliced(vh, s);
        return;
      }
      Simple(vh, s);
      return;
    case Type::Filled: Filled(vh, s); return;
    case Type::Tiled: Tiled(vh, s); return;
    case Type::Simple: Simple(vh, s); return;
  }
}

void Image::Simple(VertexHelper& vh, Sprite* s) {
  Rect r = DrawingRect();
  Vector4 uv = s->outerUV();
  Color32 c = Color32::From(color_);
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {uv.x, uv.y});
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {uv.x, uv.w});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {uv.z, uv.w});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {uv.z, uv.y});
  // The fixed indices rely on the helper being empty on entry, which OnPopulateMesh ensures.
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

void Image::Tiled(VertexHelper& vh, Sprite* s) {
  Rect r = GetPixelAdjustedRect();
  Vector4 uv = s->outerUV();
  float ppu = pixelsPerUnit();
  float tw = ppu > 0 ? s->rect().width / ppu : 0, th = ppu > 0 ? s->rect().height / ppu : 0;
  // A degenerate tile, or more tiles than a mesh can index, draws stretched.
  constexpr float kMaxTiles = 16000;
  // The size checks come first so that the tile count never divides by zero. At the limit, 16000
  // tiles take 64000 vertices, four for each.
  if (tw <= 0 || th <= 0 || (r.width / tw) * (r.height / th) > kMaxTiles) {
    Simple(vh, s);
    return;
  }
  Color32 c = Color32::From(color_);
  // Tiles start at the bottom-left corner; the last ones are cut by the rect.
  for (float y0 = r.yMin(); y0 < r.yMax() - 1e-4f; y0 += th) {
    float y1 = std::min(y0 + th, r.yMax());
    float v1 = uv.y + (uv.w - uv.y) * (y1 - y0) / th;
    for (float x0 = r.xMin(); x0 < r.xMax() - 1e-4f; x0 += tw) {
      float x1 = std::min(x0 + tw, r.xMax());
      // A cut tile shows only the matching part of the sprite. With tiles 100 wide in a rectangle
      // of 250, the third is 50 wide and its u stops halfway.
      float u1 = uv.x + (uv.z - uv.x) * (x1 - x0) / tw;
      int start = vh.currentVertCount();
      vh.AddVert({x0, y0, 0}, c, {uv.x, uv.y});
      vh.AddVert({x0, y1, 0}, c, {uv.x, v1});
      vh.AddVert({x1, y1, 0}, c, {u1, v1});
      vh.AddVert({x1, y0, 0}, c, {u1, uv.y});
      vh.AddTriangle(start, start + 1, start + 2);
      vh.AddTriangle(start + 2, start + 3, start);
    }
  }
}

void Image::Sliced(VertexHelper& vh, Sprite* s) {
  Rect r = GetPixelAdjustedRect();
  Vector4 outer = s->outerUV();
  Vector4 b = s->border();
  float ppu = pixelsPerUnit();
  Texture2D* tex = s->texture();
  float tw = tex && tex->width() ? static_cast<float>(tex->width()) : s->rect().width;
  float th = tex && tex->height() ? static_cast<float>(tex->height()) : s->rect().height;
  // Borders shrink evenly when the rectangle is smaller than both together.
  float bl = b.x / ppu, bb = b.y / ppu, br = b.z / ppu, bt = b.w / ppu;
  if (bl + br > r.width && bl + br > 0) {
    // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and meet without
    // overlapping.
    float k = r.width / (bl + br);
    bl *= k;
    br *= k;
  }
  if (bb + bt > r.height && bb + bt > 0) {
    float k = r.height / (bb + bt);
    bb *= k;
    bt *= k;
  }
  float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
  float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
  // The texture coordinates use the full border in pixels even when the drawn border was shrunk,
  // so its picture is squeezed rather than cropped.
  float us[4] = {outer.x, outer.x + b.x / tw, outer.z - b.z / tw, outer.z};
  float vs[4] = {outer.y, outer.y + b.y / th, outer.w - b.w / th, outer.w};
  Color32 c = Color32::From(color_);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      if (!fillCenter_ && x == 1 && y == 1) continue;
      // Each cell has its own four vertices, so skipping the centre leaves the indices of the
      // others intact.
      int start = vh.currentVertCount();
      vh.AddVert({xs[x], ys[y], 0}, c, {us[x], vs[y]});
      vh.AddVert({xs[x], ys[y + 1], 0}, c, {us[x], vs[y + 1]});
      vh.AddVert({xs[x + 1], ys[y + 1], 0}, c, {us[x + 1], vs[y + 1]});
      vh.AddVert({xs[x + 1], ys[y], 0}, c, {us[x + 1], vs[y]});
      vh.AddTriangle(start, start + 1, start + 2);
      vh.AddTriangle(start + 2, start + 3, start);
    }
  }
}

void Image::Filled(VertexHelper& vh, Sprite* s) {
  // The helper is already cleared, so an amount of zero leaves an empty mesh.
  if (fillAmount_ <= 0) return;
  Rect r = DrawingRect();
  Vector4 uv = s->outerUV();
  Color32 c = Color32::From(color_);
  // Derives texture coordinates from the position in the full rectangle, so a partial fill crops
  // the sprite instead of squeezing it.
  auto uvAt = [&](float x, float y) {
    float fx = r.width != 0 ? (x - r.x) / r.width : 0;
    float fy = r.height != 0 ? (y - r.y) / r.height : 0;
    return Vector2(uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy);
  };
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();
    if (fillMethod_ == FillMethod::Horizontal) {
      // At amount 0.25 a width of 200 keeps 50 units, held at the right edge for origin 1 and at
      // the left for other values.
      float w = r.width * fillAmount_;
      if (fillOrigin_ == 1)
        x0 = x1 - w;
      else
        x1 = x0 + w;
    } else {
      float h = r.height * fillAmount_;
      if (fillOrigin_ == 1)
        y0 = y1 - h;
      else
        y1 = y0 + h;
    }
    vh.AddVert({x0, y0, 0}, c, uvAt(x0, y0));
    vh.AddVert({x0, y1, 0}, c, uvAt(x0, y1));
    vh.AddVert({x1, y1, 0}, c, uvAt(x1, y1));
    vh.AddVert({x1, y0, 0}, c, uvAt(x1, y0));
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
    return;
  }
  // Radial fills: a fan around a centre (the middle, an edge midpoint or a
  // corner) sweeping from the origin's direction.
  Vector2 center;
  float start = 0, sweep = 360;
  // Keeps the table index within 0 to 3 for any origin value.
  int o = fillOrigin_ & 3;
  if (fillMethod_ == FillMethod::Radial360) {
    center = r.center();
    // Angles are in degrees, counterclockwise from the positive x axis, so origin 0 starts
    // straight down.
    static const float kStart[] = {-90, 0, 90, 180};
    start = kStart[o];
  } else if (fillMethod_ == FillMethod::Radial180) {
    sweep = 180;
    const Vector2 centers[] = {
        {r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
    static const float kStart[] = {180, 90, 0, -90};
    center = centers[o];
    start = kStart[o];
  } else {
    sweep = 90;
    const Vector2 centers[] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    static const float kStart[] = {90, 0, -90, 180};
    center = centers[o];
    start = kStart[o];
  }
  float dir = fillClockwise_ ? -1.0f : 1.0f;
  // The tables hold the start of a clockwise sweep. A counterclockwise one starts at the other end
  // to cover the same area: from the bottom-left corner it runs 0 to 90 instead of 90 to 0. A full
  // turn needs no shift.
  if (!fillClockwise_ && sweep < 360) start -= sweep;
  float amount = sweep * fillAmount_;
  // Follows a ray from the centre to the nearest side of the rectangle. The small thresholds
  // matter when the centre lies on a side: the cosine of 90 degrees comes out slightly off zero,
  // and counting that side would give t = 0 and collapse the point onto the centre.
  auto boundary = [&](float deg) {
    float a = deg * Mathf::Deg2Rad;
    Vector2 d{std::cos(a), std::sin(a)};
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - center.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.xMin() - center.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - center.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.yMin() - center.y) / d.y);
    if (t > 1e29f) t = 0;
    return center + d * t;
  };
  std::vector<std::pair<float, Vector2>> points;  // (angle along the sweep, point)
  points.push_back({0, boundary(start)});
  const Vector2 corners[] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  for (const Vector2& k : corners) {
    Vector2 d = k - center;
    // In a 90 degree fill the centre is itself a corner and has no direction.
    if (d.sqrMagnitude() < 1e-10f) continue;
    float deg = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    // The angle travelled from the start in the fill direction. For a clockwise 360 fill of a
    // square from the bottom at amount 0.5, the bottom-left corner lies at 45 and the top-left at
    // 135, both kept; the top-right at 225 is past 180 and dropped.
    float phi = Mathf::Repeat((deg - start) * dir, 360.0f);
    if (phi > 1e-4f && phi < amount - 1e-4f) points.push_back({phi, k});
  }
  points.push_back({amount, boundary(start + dir * amount)});
  // Corners were added in a fixed order, but the fan needs its points in sweep order.
  std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  vh.AddVert({center.x, center.y, 0}, c, uvAt(center.x, center.y));
  for (const auto& [phi, p] : points) vh.AddVert({p.x, p.y, 0}, c, uvAt(p.x, p.y));
  for (int i = 1; i + 1 < vh.currentVertCount(); ++i) {
    // Keep every triangle's winding the same whichever way the fill runs.
    if (fillClockwise_) {
      vh.AddTriangle(0, i, i + 1);
    } else {
      vh.AddTriangle(0, i + 1, i);
    }
  }
}

bool Image::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) {
  if (alphaHitTestMinimumThreshold <= 0) return true;
  if (alphaHitTestMinimumThreshold > 1) return false;
  Sprite* s = overrideSprite();
  // With no texture there is no alpha to test, so the point is accepted.
  if (!s || !s->texture()) return true;
  Vector2 local;
  if (!RectUtil::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, local)) return false;
  Rect r = DrawingRect();
  // Also protects the divisions below from a zero size.
  if (r.width <= 0 || r.height <= 0) return false;
  Vector4 uv = s->outerUV();
  float u = uv.x + (uv.z - uv.x) * (local.x - r.x) / r.width;
  float v = uv.y + (uv.w - uv.y) * (local.y - r.y) / r.height;
  return s->texture()->GetPixelBilinear(u, v).a >= alphaHitTestMinimumThreshold;
}

}  // namespace engine

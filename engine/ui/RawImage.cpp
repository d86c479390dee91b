/*
 * Draws one quad whose corners take their texture coordinates from uvRect. The setters dirty only
 * what they affect: a new uv rectangle needs new vertices, a new texture also a new material.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

void RawImage::set_texture(Texture* t) {
  if (texture_.get() == t) return;
  texture_ = t;
  SetVerticesDirty();
  SetMaterialDirty();
}

void RawImage::set_uvRect(Rect r) {
  if (r == uvRect_) return;
  uvRect_ = r;
  SetVerticesDirty();
}

Texture* RawImage::mainTexture() const { return texture_ ? texture_.get() : Graphic::mainTexture(); }

void RawImage::SetNativeSize() {
  Texture* t = texture_.get();
  RectTransform* rt = rectTransform();
  if (!t || !rt) return;
  // With both anchors at one point the parent's size drops out and sizeDelta is the size itself. A
  // 256 by 128 texture with a uv rect 0.5 wide and 1 high gives 128 by 128.
  rt->set_anchorMax(rt->anchorMin());
  rt->set_sizeDelta({std::round(t->width() * uvRect_.width), std::round(t->height() * uvRect_.height)});
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  Rect r = GetPixelAdjustedRect();
  Color32 c = Color32::From(color_);
  const Rect& uv = uvRect_;
  vh.Clear();
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {uv.xMin(), uv.yMin()});
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {uv.xMin(), uv.yMax()});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {uv.xMax(), uv.yMin()});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

}  // namespace engine

/*
 * Draws a canvas's graphics in one pass while keeping a stack of the masks that enclose the
 * current one. For each graphic, Paint first pops the masks it has left, then projects its mesh
 * into scratch arrays, derives clip and stencil settings from the stack and rasterizes. A graphic
 * carrying an enabled mask is pushed afterwards, either as a clip rectangle or as a stencil layer
 * that PopMask later draws again to undo. The projected arrays are shared state: Project must run
 * before AsClipRect or a draw, and its result lasts only until the next graphic.
 */
#include "engine/ui/CanvasPainter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The walk starts at the parent, so an object is not below itself and a null object is below
// nothing.
bool IsBelow(const GameObject* object, const GameObject* ancestor) {
  for (const GameObject* p = object ? object->parent() : nullptr; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace

void CanvasPainter::Project(const Graphic& graphic, const CanvasMesh& cr, Color tint) {
  vertices_.clear();
  indices_.clear();
  const Mesh& mesh = cr.mesh();
  Matrix4x4 model = graphic.transform()->localToWorldMatrix();
  if (projection_) {
    projection_->AppendTriangles(model, mesh.vertices(), mesh.colors32(), mesh.uv(), mesh.triangles(), tint, vertices_,
                                 indices_);
    return;
  }
  const auto& pos = mesh.vertices();
  const auto& colors = mesh.colors32();
  const auto& uv = mesh.uv();
  vertices_.resize(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    Vector3 p = model.MultiplyPoint3x4(pos[i]);
    RasterVertex& v = vertices_[i];
    v.x = p.x;
    v.y = p.y;
    // Colours or texture coordinates that don't match the vertex count are ignored as a whole:
    // white and a zero coordinate stand in.
    v.color = (colors.size() == pos.size() ? colors[i].ToColor() : Color::white()) * tint;
    v.uv = uv.size() == pos.size() ? uv[i] : Vector2();
  }
  indices_.assign(mesh.triangles().begin(), mesh.triangles().end());
}

bool CanvasPainter::AsClipRect(const Texture* texture, MaskEntry& entry) const {
  if (texture && texture != Texture2D::whiteTexture()) return false;
  if (vertices_.size() != 4 || indices_.size() != 6) return false;
  float minX = vertices_[0].x, maxX = minX, minY = vertices_[0].y, maxY = minY;
  for (const RasterVertex& v : vertices_) {
    // A single fully transparent corner rules out the rectangle shortcut, leaving the mask to the
    // stencil.
    if (v.color.a <= 0) return false;
    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
  }
  // Each corner must lie exactly on an extreme of both axes, so a rotated or skewed quad fails
  // here.
  for (const RasterVertex& v : vertices_)
    if ((v.x != minX && v.x != maxX) || (v.y != minY && v.y != maxY)) return false;
  // The pixels the rasterizer's fill rule gives that rectangle: left and top
  // edges own the centres on them.
  entry.clipX0 = static_cast<int>(std::ceil(minX - 0.5f));
  entry.clipX1 = static_cast<int>(std::ceil(maxX - 0.5f));
  // The upper bounds are exclusive. Edges at 10.5 and 20.5 give columns 10 to 19 but rows 11 to
  // 20, because a centre on the left or top edge counts as inside.
  entry.clipY0 = static_cast<int>(std::floor(minY - 0.5f)) + 1;
  entry.clipY1 = static_cast<int>(std::floor(maxY - 0.5f)) + 1;
  return true;
}

// Rectangles intersect into one clip, while stencil masks only add to the nesting level: two of
// them around a graphic make it draw where the stencil equals 2.
RasterState CanvasPainter::StateForDepth(RasterState state) const {
  int level = 0;
  for (const MaskEntry& m : masks_) {
    if (m.stencil) {
      ++level;
      continue;
    }
    if (!state.clip) {
      state.clip = true;
      state.clipX0 = m.clipX0, state.clipY0 = m.clipY0, state.clipX1 = m.clipX1, state.clipY1 = m.clipY1;
    } else {
      state.clipX0 = std::max(state.clipX0, m.clipX0), state.clipY0 = std::max(state.clipY0, m.clipY0);
      state.clipX1 = std::min(state.clipX1, m.clipX1), state.clipY1 = std::min(state.clipY1, m.clipY1);
    }
  }
  if (level > 0) {
    state.stencil = StencilMode::Equal;
    state.stencilRef = static_cast<uint8_t>(level);
  }
  return state;
}

void CanvasPainter::PopMask(FrameBuffer& target, Rasterizer& raster) {
  // The entry leaves the stack first, so the state and the count below describe only the masks
  // that remain.
  MaskEntry top = std::move(masks_.back());
  masks_.pop_back();
  if (!top.stencil) return;
  RasterState state = StateForDepth({});
  state.texture = top.texture;
  // White, since the saved vertices already carry the tint from Project.
  state.tint = top.tint;
  state.colorWrite = false;
  state.stencil = StencilMode::Decrement;
  state.stencilRef =
      static_cast<uint8_t>(std::count_if(masks_.begin(), masks_.end(), [](auto& m) { return m.stencil; }));
  raster.DrawTriangles(target, top.vertices, top.indices, state);
}

void CanvasPainter::Paint(Canvas& canvas, const Camera* camera, FrameBuffer& target, Rasterizer& raster) {
  projection_.reset();
  if (camera) projection_.emplace(*camera);
  graphics_.clear();
  masks_.clear();
  // Nesting levels are counted from zero, so values left by an earlier canvas would break the
  // Equal tests.
  target.ClearStencil();
  UiSystem::CollectGraphics(&canvas, graphics_);
  RasterState base;
  if (projection_) {
    base.clip = true;
    base.clipX0 = projection_->x0, base.clipY0 = projection_->y0;
    base.clipX1 = projection_->x1, base.clipY1 = projection_->y1;
  }
  for (Graphic* graphic : graphics_) {
    const GameObject* object = graphic->gameObject();
    while (!masks_.empty() && !IsBelow(object, masks_.back().owner)) PopMask(target, raster);
    CanvasMesh* cr = graphic->canvasMesh();
    if (!cr || cr->cull() || cr->mesh().vertexCount() == 0) continue;
    if (cr->cullTransparentMesh() && cr->GetAlpha() <= 0) continue;
    Material* material = cr->GetMaterial();
    const Texture* texture = cr->texture();
    if (!texture && material) texture = material->mainTexture();
    Color tint = cr->GetColor() * (material ? material->color() : Color::white());
    Project(*graphic, *cr, tint);

    auto* maskable = dynamic_cast<MaskableGraphic*>(graphic);
    // A graphic that opts out of masking keeps just the camera's clip.
    RasterState state = maskable && !maskable->maskable() ? base : StateForDepth(base);
    state.texture = texture;
    state.blend = CameraRenderer::BlendFor(material ? material->shader() : nullptr);

    Mask* mask = graphic->GetComponent<Mask>();
    if (!mask || !mask->MaskEnabled()) {
      raster.DrawTriangles(target, vertices_, indices_, state);
      continue;
    }
    MaskEntry entry{object, true, 0, 0, 0, 0, {}, {}, texture, Color::white()};
    if (AsClipRect(texture, entry)) {
      entry.stencil = false;
      if (mask->showMaskGraphic()) raster.DrawTriangles(target, vertices_, indices_, state);
    } else {
      state.stencil = StencilMode::Increment;
      state.colorWrite = mask->showMaskGraphic();
      raster.DrawTriangles(target, vertices_, indices_, state);
      // Copied because the next Project call overwrites the scratch arrays, and PopMask needs this
      // same geometry.
      entry.vertices = vertices_;
      entry.indices = indices_;
    }
    // Pushed only after its own draw, so a mask clips what lies below it and not itself.
    masks_.push_back(std::move(entry));
  }
  while (!masks_.empty()) PopMask(target, raster);
}

}  // namespace engine

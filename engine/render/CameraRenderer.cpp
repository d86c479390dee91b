/*
 * Draws the loaded scenes through one camera. Render fills the background, collects the visible
 * renderers as items and sorts them, then Draw turns each item into triangles for the rasterizer.
 * The frame has no depth plane, so what covers what between renderers rests on the sorted order.
 * The item, vertex and index arrays are shared scratch state, so one instance can run only one
 * Render at a time.
 */
#include "engine/render/CameraRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraProjection.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <array>

namespace engine {

// Compares the whole name, case included; a null shader or an unlisted name gives Alpha.
BlendMode CameraRenderer::BlendFor(const Shader* shader) {
  if (!shader) return BlendMode::Alpha;
  const std::string& name = shader->name();
  if (name == "Unlit/Texture" || name == "Unlit/Color") return BlendMode::Opaque;
  if (name == "Particles/Additive") return BlendMode::Additive;
  return BlendMode::Alpha;
}

void CameraRenderer::Render(const Camera& camera, FrameBuffer& target, Rasterizer& raster) {
  CameraProjection projection(camera);
  // Skybox fills with the background colour just as SolidColor does. Depth and Nothing keep the
  // pixels, so a camera can draw over an earlier one's picture.
  if (camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox) {
    Color32 bg = Color32::From(camera.backgroundColor);
    raster.Fill(target, projection.x0, projection.y0, projection.x1, projection.y1, bg);
  }

  items_.clear();
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  for (Scene* scene : engine->scenes().loadedScenes()) {
    if (!scene) continue;
    for (GameObject* root : scene->GetRootGameObjects()) {
      root->Visit(false, [&](const GameObject& go) {
        // Layer 5 passes when bit 5 of the mask is set, as in mask 32; mask -1 passes every layer.
        // A masked object returns the same true as a drawn one, so the walk goes on alike for
        // both.
        if (((camera.cullingMask >> (go.layer() & 31)) & 1) == 0) return true;
        for (const auto& c : go.components()) {
          auto* r = dynamic_cast<Renderer*>(c.get());
          if (!r || !r->isVisible()) continue;
          // The item count before the push serves as the sequence number, so it rises in visiting
          // order and is unique.
          items_.push_back({r, SortingLayer::GetLayerValueFromID(r->sortingLayerID()), r->sortingOrder(),
                            projection.Depth(go.transform()->position()), items_.size()});
        }
        return true;
      });
    }
  }
  // With equal layer and order, depth 10 is drawn before depth 4, so the nearer one lands on top.
  // Depth is measured at the object's position, not at its nearest vertex.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.sequence < b.sequence;
  });
  for (const Item& item : items_) Draw(*item.renderer, projection, target, raster);
}

void CameraRenderer::Draw(Renderer& renderer, const CameraProjection& projection, FrameBuffer& target,
                          Rasterizer& raster) {
  vertices_.clear();
  indices_.clear();
  Material* material = renderer.sharedMaterial();
  RasterState state;
  // Keeps triangles inside the camera's pixel rect, so a camera covering part of the frame leaves
  // the rest alone.
  state.clip = true;
  state.clipX0 = projection.x0;
  state.clipY0 = projection.y0;
  state.clipX1 = projection.x1;
  state.clipY1 = projection.y1;
  state.tint = material ? material->color() : Color::white();
  state.blend = BlendFor(material ? material->shader() : nullptr);
  Matrix4x4 model = renderer.transform()->localToWorldMatrix();

  if (auto* sprite = dynamic_cast<SpriteRenderer*>(&renderer)) {
    Sprite* s = sprite->sprite();
    if (!s) return;
    Rect r = s->rect();
    Vector2 pivot = s->pivot();
    // A zero or negative value would divide by zero or mirror the sprite, so 100 is used instead.
    float ppu = s->pixelsPerUnit() > 0 ? s->pixelsPerUnit() : 100.0f;
    // Puts the pivot at the local origin: width 200, pivot.x 50 and ppu 100 give x0 = -0.5 and x1
    // = 1.5. With flipX these become 0.5 and -1.5.
    float x0 = -pivot.x / ppu, x1 = (r.width - pivot.x) / ppu;
    float y0 = -pivot.y / ppu, y1 = (r.height - pivot.y) / ppu;
    // Mirroring about the pivot: the corners keep their texture coordinates.
    if (sprite->flipX) x0 = -x0, x1 = -x1;
    if (sprite->flipY) y0 = -y0, y1 = -y1;
    Vector4 uv = s->outerUV();
    // Corners, uvs and indices must keep the same order: (x0, y0), (x0, y1), (x1, y1), (x1, y0),
    // with two triangles sharing the diagonal from 0 to 2.
    std::array<Vector3, 4> pos{Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)};
    std::array<Vector2, 4> uvs{Vector2(uv.x, uv.y), Vector2(uv.x, uv.w), Vector2(uv.z, uv.w), Vector2(uv.z, uv.y)};
    std::array<uint32_t, 6> tris{0, 1, 2, 2, 3, 0};
    state.texture = s->texture();
    projection.AppendTriangles(model, pos, {}, uvs, tris, sprite->color(), vertices_, indices_);
  } else if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(&renderer)) {
    MeshFilter* filter = meshRenderer->filter();
    Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh) return;
    // A mesh takes its texture from the material, while a sprite brings its own.
    state.texture = material ? material->mainTexture() : nullptr;
    projection.AppendTriangles(model, mesh->vertices(), mesh->colors32(), mesh->uv(), mesh->triangles(), Color::white(),
                               vertices_, indices_);
  } else {
    return;
  }
  raster.DrawTriangles(target, vertices_, indices_, state);
}

}  // namespace engine

// Software drawing of a 1280 x 720 frame against pixman compositing the same
// pixels: a UI of 200 graphics (sliced panels, radial fills and texts with real
// glyphs) and a tile-map-like grid of 40 x 25 textured quads through an
// orthographic camera. Ours runs on 1 and on 4 threads; pixman (single
// threaded) gets each draw's rectangles with the same texture, filter, tint
// and blending, and fills the frame once before them. Also: FrameBuffer::Clear
// against memset of the same bytes, and the screenshot PNG encoding.
//
// pixman is a benchmark peer only; the client never links it.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraProjection.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasMesh.h"
#include "engine/ui/FramePainter.h"
#include "engine/ui/FreeTypeFont.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// These size the pixman frame and the Clear and memset buffers. RunOurs and the screenshot
// benchmark pass a default-built FrameBuffer instead, so changing these values alone would leave
// the two sides drawing different frames.
constexpr int kWidth = 1280, kHeight = 720;

// A gradient that stops short of full scale: at w = 32 the last column's red is 31 * 255 / 32 =
// 247. Alpha 230 keeps the texels translucent, so drawing them has to blend with what lies
// beneath.
std::vector<Color32> Pattern(int w, int h) {
  std::vector<Color32> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] =
          Color32(static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 128, 230);
  return px;
}

// One draw as the painters hand it to the rasterizer.
struct Draw {
  // Positions are already in frame pixels; PixmanPeer applies no further transform to them.
  std::vector<RasterVertex> vertices;
  // Three per triangle. PixmanPeer::Add recognises a rectangle only when its two triangles follow
  // one another here.
  std::vector<uint32_t> indices;
  // Borrowed from the scene, which has to outlive the draw. Null is allowed and is drawn from a
  // plain white source.
  const Texture2D* texture = nullptr;
};

// Builds the canvas once in its constructor, and both painters then take the same meshes from it:
// ours through the running engine, pixman's through Draws(). The members at the end are
// initialised before the constructor body runs, so the engine and the sprite exist by the time the
// graphics are created.
struct UiScene {
  UiScene() {
    std::string font = FreeTypeFont::FindSystemFont();
    if (!font.empty()) FreeTypeFont::InstallAsDefault(font);
    canvas = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 200; ++i) {
      GameObject* go = GameObject::Create("G", canvas->transform(), std::make_unique<RectTransform>());
      auto* rt = static_cast<RectTransform*>(go->transform());
      // The multipliers scatter the graphics repeatably, so each run gets the same overlaps. For i
      // = 12, x is 1164 % 1100 - 550 = -486 and y is 636 % 620 - 310 = -294.
      rt->set_anchoredPosition({static_cast<float>((i * 97) % 1100 - 550), static_cast<float>((i * 53) % 620 - 310)});
      // The remainder of i by 4 picks the kind: 3 is a text, 2 a radial fill, 0 and 1 a sliced
      // panel. That makes 50 texts, 50 fills and 100 panels.
      if (i % 4 == 3) {
        rt->set_sizeDelta({220, 40});
        auto* t = go->AddComponent<Text>();
        t->set_text("物品 " + std::to_string(i) + " Item");
        t->set_fontSize(22);
      } else {
        // Widths run from 60 to 220 and heights from 40 to 100. For i = 9 the size is 60 + 4 * 40
        // = 220 by 40 + 0 * 30 = 40.
        rt->set_sizeDelta({static_cast<float>(60 + i % 5 * 40), static_cast<float>(40 + i % 3 * 30)});
        auto* img = go->AddComponent<Image>();
        img->set_sprite(&sliced);
        img->set_type(i % 4 == 2 ? Image::Type::Filled : Image::Type::Sliced);
        // The comma keeps both calls under the one condition. A sweep of 0.7 of a turn ends on a
        // slanted edge, which gives PixmanPeer work for its triangle path.
        if (i % 4 == 2) img->set_fillMethod(Image::FillMethod::Radial360), img->set_fillAmount(0.7f);
      }
    }
    // Has to come after all graphics are set up and before Draws(), which reads the finished
    // canvas meshes and builds none itself.
    UiSystem::Current().PerformUpdate();
  }
  // The resolver is static state of Font and would outlive this scene, so an empty one is put
  // back.
  ~UiScene() { Font::SetResolver({}); }

  // The overlay canvas's draws: mesh corners placed in frame pixels.
  std::vector<Draw> Draws() const {
    std::vector<Graphic*> graphics;
    // The collected order is kept through to the pixman operations, because overlapping
    // translucent draws give other pixels in another order.
    UiSystem::CollectGraphics(canvas->GetComponent<Canvas>(), graphics);
    std::vector<Draw> out;
    for (Graphic* g : graphics) {
      CanvasMesh* cr = g->canvasMesh();
      if (!cr || cr->cull() || cr->mesh().vertexCount() == 0) continue;
      Material* material = cr->GetMaterial();
      // The canvas mesh's own texture wins, and the material's main texture is the fallback. If
      // both are missing the draw stays untextured.
      const Texture* texture = cr->texture();
      if (!texture && material) texture = material->mainTexture();
      Color tint = cr->GetColor() * (material ? material->color() : Color::white());
      const Mesh& mesh = cr->mesh();
      Matrix4x4 model = g->transform()->localToWorldMatrix();
      Draw d;
      // A texture of another type turns into null here and is then treated like a missing one.
      d.texture = dynamic_cast<const Texture2D*>(texture);
      for (size_t i = 0; i < mesh.vertices().size(); ++i) {
        Vector3 p = model.MultiplyPoint3x4(mesh.vertices()[i]);
        RasterVertex v;
        v.x = p.x, v.y = p.y;
        // The colour and coordinate arrays count only when they are as long as the vertex array.
        // Otherwise the vertex gets white times the tint, or a zero texture coordinate, so a short
        // array is not indexed.
        v.color =
            (mesh.colors32().size() == mesh.vertices().size() ? mesh.colors32()[i].ToColor() : Color::white()) * tint;
        v.uv = mesh.uv().size() == mesh.vertices().size() ? mesh.uv()[i] : Vector2();
        d.vertices.push_back(v);
      }
      d.indices.assign(mesh.triangles().begin(), mesh.triangles().end());
      out.push_back(std::move(d));
    }
    return out;
  }

  bench::TempEngine engine;
  Texture2D tex{32, 32, Pattern(32, 32)};
  Sprite sliced{&tex, Rect(0, 0, 32, 32), {0.5f, 0.5f}, 100, {8, 8, 8, 8}};
  GameObject* canvas = nullptr;
};

// A single mesh of 1,000 separate quads, so 4,000 vertices and 6,000 indices in one draw. The
// engine is declared first, so it is up before the shader lookup that initialises the material and
// goes down after the other members.
struct TileScene {
  TileScene() {
    material.set_mainTexture(&atlas);
    // One mesh of 40 x 25 unit tiles, each showing a quarter of the atlas.
    std::vector<Vector3> pos;
    std::vector<Vector2> uv;
    std::vector<uint32_t> tris;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 40; ++c) {
        // Read before the four corners are added, so it is the index of this tile's first corner.
        // The second tile has base 4 and the indices 4, 5, 6, 4, 6, 7. Tiles don't share corners,
        // since neighbours need different texture coordinates at the same point.
        auto base = static_cast<uint32_t>(pos.size());
        float x = static_cast<float>(c), y = static_cast<float>(r);
        pos.insert(pos.end(), {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
        // The column and row parities choose the quarter. Tile c = 3, r = 1 gets u = 4 % 2 * 0.5 =
        // 0 and v = 0.5, and the row below starts with the other half in u.
        float u = (c + r) % 2 * 0.5f, v = r % 2 * 0.5f;
        uv.insert(uv.end(), {{u, v}, {u + 0.5f, v}, {u + 0.5f, v + 0.5f}, {u, v + 0.5f}});
        // Both triangles of a tile stay adjacent in the list so that PixmanPeer can merge them
        // into one rectangle.
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
    mesh.SetVertices(pos);
    mesh.SetUVs(uv);
    mesh.SetTriangles(tris);
    map = GameObject::Create("Map");
    map->AddComponent<MeshFilter>()->set_sharedMesh(&mesh);
    map->AddComponent<MeshRenderer>()->set_sharedMaterial(&material);
    GameObject* camGo = GameObject::Create("Camera");
    // The middle of the 40 x 25 grid, so the map is centred in the view.
    camGo->transform()->set_position({20, 12.5f, -10});
    camera = camGo->AddComponent<Camera>();
    camera->orthographic = true;
    // The size is half the visible height. On 720 pixels a tile is 720 / 25 = 28.8 pixels wide, so
    // most tile edges fall between pixels and the rounding in PixmanPeer::Add matters.
    camera->orthographicSize = 12.5f;  // 25 rows high; 40 columns fill 16:9 less a sliver
    camera->clearFlags = CameraClearFlags::SolidColor;
  }

  // Puts the mesh through the camera's projection, so the vertices come out in frame pixels as in
  // the UI scene. The returned draw points at the atlas member and must not outlive the scene.
  std::vector<Draw> Draws() const {
    CameraProjection projection(*camera);
    Draw d;
    d.texture = &atlas;
    projection.AppendTriangles(map->transform()->localToWorldMatrix(), mesh.vertices(), mesh.colors32(), mesh.uv(),
                               mesh.triangles(), Color::white(), d.vertices, d.indices);
    return {d};
  }

  bench::TempEngine engine;
  Texture2D atlas{64, 64, Pattern(64, 64)};
  Material material{Shader::Find("Unlit/Transparent")};
  Mesh mesh;
  GameObject* map = nullptr;
  Camera* camera = nullptr;
};

// The same draws through pixman: each axis-aligned rectangle one composite
// with a scaling transform, other triangles through pixman's triangle path.
class PixmanPeer {
 public:
  // Translates all draws into ready operations up front, so the timed Paint() does nothing but
  // replay them.
  explicit PixmanPeer(const std::vector<Draw>& draws) {
    // Sized once, before the image below takes its address. Resizing it later could move the
    // storage and leave dst_ pointing at freed memory.
    frame_.resize(static_cast<size_t>(kWidth) * kHeight);
    // The row stride is in bytes here, 1280 * 4 = 5120. On a little-endian machine this format
    // lies in memory as red, green, blue, alpha.
    dst_ = pixman_image_create_bits(PIXMAN_a8b8g8r8, kWidth, kHeight, frame_.data(), kWidth * 4);
    for (const Draw& d : draws) Add(d);
  }
  // Masks belong to their operations, while source images are shared between operations and
  // released once through images_ and white_. Releasing op.src here as well would drop references
  // the peer doesn't hold.
  ~PixmanPeer() {
    for (Op& op : ops_)
      if (op.mask) pixman_image_unref(op.mask);
    for (auto& [tex, img] : images_) pixman_image_unref(img);
    pixman_image_unref(white_);
    pixman_image_unref(dst_);
  }

  void Paint() {
    // Opaque black over the whole frame, so no pass blends onto the previous one. Unlike the image
    // constructor, pixman_fill takes the stride in 32-bit words, hence plain kWidth.
    pixman_fill(frame_.data(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF000000u);
    for (const Op& op : ops_) {
      // Transform and filter are state of the source image, and operations on the same texture
      // share that image. They have to be set again before each composite.
      pixman_image_set_transform(op.src, &op.transform);
      pixman_image_set_filter(op.src, op.filter, nullptr, 0);
      // The source origin equals the destination origin, so the transform receives frame pixel
      // coordinates, which is what Add() built it for.
      if (op.triangles.empty())
        pixman_image_composite32(PIXMAN_OP_OVER, op.src, op.mask, dst_, op.x, op.y, 0, 0, op.x, op.y, op.w, op.h);
      else
        pixman_composite_triangles(PIXMAN_OP_OVER, op.src, dst_, PIXMAN_a8, 0, 0, 0, 0,
                                   static_cast<int>(op.triangles.size()), op.triangles.data());
    }
  }
  const std::vector<uint32_t>& frame() const { return frame_; }

 private:
  struct Op {
    // Not owned: it points at white_ or at an image held by images_.
    pixman_image_t* src = nullptr;
    // Owned, and released by hand because Op has no destructor. Null stands for an untinted draw.
    pixman_image_t* mask = nullptr;
    pixman_transform_t transform{};
    pixman_filter_t filter = PIXMAN_FILTER_BILINEAR;
    int x = 0, y = 0, w = 0, h = 0;
    // Empty marks a rectangle, drawn from x, y, w and h; otherwise those four stay unused.
    std::vector<pixman_triangle_t> triangles;
  };

  // Makes one pixman image per texture and reuses it, keyed by the texture's address.
  pixman_image_t* Source(const Texture2D* tex) {
    if (!tex) return white_;
    auto it = images_.find(tex);
    if (it != images_.end()) return it->second;
    // pixman keeps this pointer and doesn't copy the pixels, so they must stay in place as long as
    // the image lives. The cast drops const because the API wants it; these images serve only as
    // sources.
    auto* bits = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(tex->GetPixels32().data()));
    pixman_image_t* img =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, tex->width(), tex->height(), bits, tex->width() * 4);
    // Any mode other than Repeat extends the edge texels outwards.
    pixman_image_set_repeat(img, tex->wrapMode == TextureWrapMode::Repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
    images_[tex] = img;
    return img;
  }

  // Destination pixel centre to texel: texel = a * x + b, c * y + d.
  static pixman_transform_t Affine(double a, double b, double c, double d, double e, double f) {
    pixman_transform_t t;
    // The identity supplies the bottom row 0, 0, 1, which keeps the mapping affine. The rows above
    // become u = a * x + b * y + c and v = d * x + e * y + f.
    pixman_transform_init_identity(&t);
    // Coefficients become 16.16 fixed point, so 0.1 is stored as 6553 / 65536. The error per pixel
    // is below 1 / 65536, which adds up to less than 0.02 texel over 1280 pixels.
    t.matrix[0][0] = pixman_double_to_fixed(a);
    t.matrix[0][1] = pixman_double_to_fixed(b);
    t.matrix[0][2] = pixman_double_to_fixed(c);
    t.matrix[1][0] = pixman_double_to_fixed(d);
    t.matrix[1][1] = pixman_double_to_fixed(e);
    t.matrix[1][2] = pixman_double_to_fixed(f);
    return t;
  }

  // Looks at six indices at a time: if they form an axis-aligned rectangle all six become one
  // operation, otherwise the first three become a triangle and the next look starts at the
  // following one.
  void Add(const Draw& d) {
    if (d.vertices.empty()) return;
    pixman_image_t* src = Source(d.texture);
    double tw = d.texture ? d.texture->width() : 1, th = d.texture ? d.texture->height() : 1;
    pixman_filter_t filter =
        d.texture && d.texture->filterMode == FilterMode::Point ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR;
    // The step is made in the body, 6 or 3, and has to happen before each continue or the loop
    // would not end. One or two leftover indices are ignored.
    for (size_t t = 0; t + 2 < d.indices.size();) {
      const RasterVertex* v[6] = {};
      // With 9 indices the first look has a pair (5 < 9); at t = 6 it has not (11 < 9 fails), and
      // the last triangle is handled alone.
      bool pair = t + 5 < d.indices.size();
      for (int k = 0; k < (pair ? 6 : 3); ++k) v[k] = &d.vertices[d.indices[t + static_cast<size_t>(k)]];
      float minX = v[0]->x, maxX = minX, minY = v[0]->y, maxY = minY;
      for (int k = 0; k < (pair ? 6 : 3); ++k)
        minX = std::min(minX, v[k]->x), maxX = std::max(maxX, v[k]->x), minY = std::min(minY, v[k]->y),
        maxY = std::max(maxY, v[k]->y);
      // The strict comparisons also rule out a zero width or height, by which the scale below
      // divides.
      bool rect = pair && maxX > minX && maxY > minY;
      // Exact comparison is intended: each of the six vertices must lie on a corner of the
      // bounding box. A slightly rotated quad fails and goes through as two triangles.
      for (int k = 0; rect && k < 6; ++k)
        rect = (v[k]->x == minX || v[k]->x == maxX) && (v[k]->y == minY || v[k]->y == maxY);
      Op op;
      op.src = src;
      op.filter = filter;
      // The first vertex's colour stands for the whole piece.
      Color c = v[0]->color;
      if (!(c == Color::white())) {
        pixman_color_t pc{static_cast<uint16_t>(c.r * 65535), static_cast<uint16_t>(c.g * 65535),
                          static_cast<uint16_t>(c.b * 65535), static_cast<uint16_t>(c.a * 65535)};
        op.mask = pixman_image_create_solid_fill(&pc);
      }
      if (rect) {
        // Corners' texture coordinates: the one at (minX, minY) and the far one.
        const RasterVertex *lo = v[0], *hi = v[0];
        // The corners are found by position and not by index order, so a mirrored texture simply
        // yields a negative scale.
        for (int k = 0; k < 6; ++k) {
          if (v[k]->x == minX && v[k]->y == minY) lo = v[k];
          if (v[k]->x == maxX && v[k]->y == maxY) hi = v[k];
        }
        // Texels per frame pixel. Half of a 64 texel atlas across a 28.8 pixel tile gives 32 /
        // 28.8 = 1.11.
        double a = (hi->uv.x - lo->uv.x) * tw / (maxX - minX), e = (hi->uv.y - lo->uv.y) * th / (maxY - minY);
        // The offset makes minX land on the low corner's texel. With a = 1, minX = 100 and u = 0
        // it is -100, so x = 100 maps to 0. pixman samples at pixel centres itself, so no half
        // pixel is added.
        op.transform = Affine(a, 0, lo->uv.x * tw - a * minX, 0, e, lo->uv.y * th - e * minY);
        // A pixel belongs to the rectangle when its centre lies inside. Edges at 10.6 and 20.4
        // give x = 11 and an end of 20, so 9 pixels. Rectangles sharing an edge round it alike and
        // neither overlap nor leave a gap.
        op.x = static_cast<int>(std::ceil(minX - 0.5f));
        op.y = static_cast<int>(std::ceil(minY - 0.5f));
        op.w = static_cast<int>(std::ceil(maxX - 0.5f)) - op.x;
        op.h = static_cast<int>(std::ceil(maxY - 0.5f)) - op.y;
        op.x = std::max(op.x, 0), op.y = std::max(op.y, 0);
        op.w = std::min(op.w, kWidth - op.x), op.h = std::min(op.h, kHeight - op.y);
        t += 6;
        // Nothing is left when the rectangle holds no pixel centre or lies off the frame. The mask
        // is released here because the destructor sees only operations that were stored.
        if (op.w <= 0 || op.h <= 0) {
          if (op.mask) pixman_image_unref(op.mask);
          continue;
        }
      } else {
        // A triangle: its texture plane as the transform, its corners as the shape.
        double x[3] = {v[0]->x, v[1]->x, v[2]->x}, y[3] = {v[0]->y, v[1]->y, v[2]->y};
        // Twice the signed area. The sign follows the winding and cancels in the divisions below,
        // so both windings give the same plane; zero means the corners lie on one line and no
        // plane exists.
        double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        t += 3;
        if (area == 0) {
          if (op.mask) pixman_image_unref(op.mask);
          continue;
        }
        // Finds f = dx * x + dy * y + base through the three corners. For corners (0,0), (10,0),
        // (0,10) with values 0, 32, 0 the area is 100, so dx = 32 * 10 / 100 = 3.2 and dy and base
        // are 0.
        auto plane = [&](double f0, double f1, double f2, double& dx, double& dy, double& base) {
          double d1 = f1 - f0, d2 = f2 - f0;
          dx = (d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) / area;
          dy = (d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) / area;
          base = f0 - dx * x[0] - dy * y[0];
        };
        double ux, uy, ub, vx, vy, vb;
        plane(v[0]->uv.x * tw, v[1]->uv.x * tw, v[2]->uv.x * tw, ux, uy, ub);
        plane(v[0]->uv.y * th, v[1]->uv.y * th, v[2]->uv.y * th, vx, vy, vb);
        op.transform = Affine(ux, uy, ub, vx, vy, vb);
        pixman_triangle_t tri;
        tri.p1 = {pixman_double_to_fixed(x[0]), pixman_double_to_fixed(y[0])};
        tri.p2 = {pixman_double_to_fixed(x[1]), pixman_double_to_fixed(y[1])};
        tri.p3 = {pixman_double_to_fixed(x[2]), pixman_double_to_fixed(y[2])};
        // One triangle per operation, since each has its own texture transform.
        op.triangles.push_back(tri);
      }
      ops_.push_back(std::move(op));
    }
  }

  std::vector<uint32_t> frame_;
  pixman_image_t* dst_ = nullptr;
  // Must be declared before white_, whose initialiser reads it. Both are ready before the
  // constructor body, where Add() may already hand out white_.
  pixman_color_t whiteColor_{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_image_t* white_ = pixman_image_create_solid_fill(&whiteColor_);
  std::map<const Texture2D*, pixman_image_t*> images_;
  std::vector<Op> ops_;
};

// Times whole frames of our painter. The scene isn't passed to the painter; it only has to exist
// while Paint runs.
template <class Scene>
void RunOurs(benchmark::State& state) {
  Scene scene;
  FramePainter painter;
  painter.rasterizer().set_threads(static_cast<int>(state.range(0)));
  FrameBuffer frame;
  // The counter keeps running across paints, so the difference around one paint is the pixels of a
  // single frame. That paint also keeps first-time setup out of the timed loop.
  uint64_t before = painter.rasterizer().pixelsDrawn();
  painter.Paint(frame);
  state.counters["px"] = static_cast<double>(painter.rasterizer().pixelsDrawn() - before);
  for (auto _ : state) {
    painter.Paint(frame);
    benchmark::DoNotOptimize(frame.pixels().data());
  }
  // One item is one frame, so the rates main() compares are frames per second.
  state.SetItemsProcessed(state.iterations());
}

// The scene is declared before the peer and so destroyed after it, which the peer's borrowed
// texture pixels need. The draws themselves are temporary; the peer keeps nothing of their
// vertices.
template <class Scene>
void RunPixman(benchmark::State& state) {
  Scene scene;
  PixmanPeer peer(scene.Draws());
  for (auto _ : state) {
    peer.Paint();
    benchmark::DoNotOptimize(peer.frame().data());
  }
  state.SetItemsProcessed(state.iterations());
}

// These wrappers give the benchmarks plain names, which main() looks up as strings. Rename both
// together.
void BM_DrawUi200Graphics(benchmark::State& state) { RunOurs<UiScene>(state); }
void BM_PixmanUi200Graphics(benchmark::State& state) { RunPixman<UiScene>(state); }
void BM_DrawTileGrid40x25(benchmark::State& state) { RunOurs<TileScene>(state); }
void BM_PixmanTileGrid40x25(benchmark::State& state) { RunPixman<TileScene>(state); }

void BM_Clear1280x720(benchmark::State& state) {
  FrameBuffer frame(kWidth, kHeight);
  uint8_t shade = 0;
  for (auto _ : state) {
    // The shade changes each time and wraps after 255, so successive clears write different
    // pixels.
    frame.Clear(Color32(shade++, 0, 0, 255));
    benchmark::DoNotOptimize(frame.pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Memset1280x720(benchmark::State& state) {
  FrameBuffer frame(kWidth, kHeight);
  int shade = 0;
  for (auto _ : state) {
    // Covers the same 1280 * 720 pixels as the Clear benchmark, but repeats one byte through all
    // channels, alpha included.
    std::memset(static_cast<void*>(frame.pixels().data()), shade++ & 255, frame.pixels().size() * sizeof(Color32));
    benchmark::DoNotOptimize(frame.pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// A drawn UI frame as the screenshot writer encodes it.
void BM_ScreenshotPng1280x720(benchmark::State& state) {
  UiScene scene;
  FramePainter painter;
  FrameBuffer frame;
  // Painted once outside the loop, so only the encoding is timed and each pass encodes the same
  // pixels.
  painter.Paint(frame);
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> png = PngCodec::Encode(frame.width(), frame.height(), frame.pixels(), PngCodec::Speed::Fast);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Arg adds /1 or /4 to the name and UseRealTime adds /real_time, and the lookups in main() rely on
// both. Wall time is needed because CPU time of the main thread would leave out the work of other
// threads.
BENCHMARK(BM_DrawUi200Graphics)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanUi200Graphics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawTileGrid40x25)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanTileGrid40x25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clear1280x720)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Memset1280x720)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ScreenshotPng1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    // Ours divided by the peer, so above 1 means ours is faster: 60 against 100 frames per second
    // prints 0.60. The goal is printed text and isn't checked. A pair lacking a positive rate is
    // left out, which also avoids a division by zero.
    auto ratio = [&](const char* label, const std::string& ours, const std::string& peer, const char* goal) {
      double a = r.rate(ours), b = r.rate(peer);
      if (a > 0 && b > 0) std::printf("%s: ratio %.2f (goal >= %s)\n", label, a / b, goal);
    };
    ratio("UI 200 graphics, 1 thread vs pixman", "BM_DrawUi200Graphics/1/real_time", "BM_PixmanUi200Graphics/real_time",
          "0.5");
    ratio("UI 200 graphics, 4 threads vs pixman", "BM_DrawUi200Graphics/4/real_time",
          "BM_PixmanUi200Graphics/real_time", "1");
    ratio("tile grid 40x25, 1 thread vs pixman", "BM_DrawTileGrid40x25/1/real_time", "BM_PixmanTileGrid40x25/real_time",
          "0.5");
    ratio("tile grid 40x25, 4 threads vs pixman", "BM_DrawTileGrid40x25/4/real_time",
          "BM_PixmanTileGrid40x25/real_time", "1");
    ratio("Clear vs memset", "BM_Clear1280x720/real_time", "BM_Memset1280x720/real_time", "0.8");
    // Turns frames per second into milliseconds per frame: a rate of 100 prints 10.0 ms.
    if (double png = r.rate("BM_ScreenshotPng1280x720/real_time"); png > 0)
      std::printf("Screenshot PNG 1280x720: %.1f ms (goal < 15)\n", 1000.0 / png);
  });
}

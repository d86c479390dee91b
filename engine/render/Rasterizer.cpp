/*
 * Fills triangles by testing pixel centres against three integer edge functions and shading those
 * inside. For each index triple, DrawTriangles snaps the corners to fixed point, puts them in
 * counter-clockwise order, and builds the edges and one plane per attribute, then steps these over
 * the part of the bounding box inside the frame and clip. A covered pixel goes through texture and
 * tint, the stencil test, the pixel count and the blend, in that order. Triangles are drawn in
 * index order, so later ones blend over earlier ones.
 */
#include "engine/render/Rasterizer.h"

#include "engine/render/TextureSampler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;
constexpr int64_t kHalf = kSub / 2;

// Rounds to the nearest 1/256 pixel: 10.5 becomes 2688. At the 1e6 limit set by usable the result
// is 2.56e8, which fits a 32-bit long.
int64_t Snap(float v) { return static_cast<int64_t>(std::lround(static_cast<double>(v) * kSub)); }

// Floor division for the pixel bounds of negative coordinates.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

uint8_t ToByte(float v) {
  // Clamping comes before the cast, because converting an out-of-range float to uint8_t is
  // undefined. Adding 0.5 below rounds to nearest, so 0.5 gives 128.
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// One interpolated value across the triangle: value = base + dx * x + dy * y.
struct Plane {
  float base = 0, dx = 0, dy = 0;
  float At(float x, float y) const { return base + dx * x + dy * y; }
};

// Solves for the plane through three corner values. Here area is twice the signed triangle area
// and must not be 0. For corners (0,0), (4,0), (0,4) with values 0, 1, 0 it is 16, dx is 1 * 4 /
// 16 = 0.25 and dy is 0, so x = 4 gives 1 again.
Plane MakePlane(const float* x, const float* y, const float* f, float area) {
  float d1 = f[1] - f[0], d2 = f[2] - f[0];
  Plane p;
  p.dx = (d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) / area;
  p.dy = (d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) / area;
  p.base = f[0] - p.dx * x[0] - p.dy * y[0];
  return p;
}

}  // namespace

void Rasterizer::DrawTriangles(FrameBuffer& target, std::span<const RasterVertex> vertices,
                               std::span<const uint32_t> indices, const RasterState& state) {
  int fw = target.width(), fh = target.height();
  if (fw <= 0 || fh <= 0) return;
  int cx0 = 0, cy0 = 0, cx1 = fw, cy1 = fh;
  if (state.clip) {
    cx0 = std::max(cx0, state.clipX0);
    cy0 = std::max(cy0, state.clipY0);
    cx1 = std::min(cx1, state.clipX1);
    cy1 = std::min(cy1, state.clipY1);
  }
  // An empty or inverted clip rectangle draws nothing.
  if (cx0 >= cx1 || cy0 >= cy1) return;

  TextureSampler sampler(state.texture);
  const bool textured = !sampler.isWhite();
  const float* byteToFloat = TextureSampler::ByteToFloat();
  const Color tint = state.tint;
  const size_t count = vertices.size();

  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 >= count || i1 >= count || i2 >= count) continue;
    const RasterVertex* v[3] = {&vertices[i0], &vertices[i1], &vertices[i2]};
    // Far off-frame or broken positions would overflow the fixed-point edges.
    auto usable = [](const RasterVertex* p) {
      // Below 1e6, snapped differences stay under about 5.12e8 and their products under about
      // 2.7e17, well within 64 bits. NaN and infinity have no usable fixed-point value.
      return std::isfinite(p->x) && std::isfinite(p->y) && std::fabs(p->x) < 1e6f && std::fabs(p->y) < 1e6f;
    };
    if (!usable(v[0]) || !usable(v[1]) || !usable(v[2])) continue;
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
      X[k] = Snap(v[k]->x);
      Y[k] = Snap(v[k]->y);
    }
    {
      // The cross product is twice the area in 1/65536 square pixels; its sign gives the winding.
      int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
      // Collinear or repeated corners cover nothing, and MakePlane would divide by zero.
      if (area == 0) continue;
      if (area < 0) {
        // The vertex pointers swap along with the coordinates, so each corner keeps its own
        // colour, uv and invW. Afterwards the inside is the positive side of all three edges.
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
      }
      int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
      int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
      // Pixels whose centres (p * kSub + kHalf) fall inside the bounds.
      int64_t px0 = std::max<int64_t>(cx0, FloorDiv(minX - kHalf + kSub - 1, kSub));
      // Lower bounds round up and upper bounds round down. For x from 640 to 1024 (2.5 to 4.0
      // pixels) px0 is 767 / 256 = 2 and px1 is 896 / 256 = 3, whose centres are 2.5 and 3.5. The
      // clip limits keep both inside the frame.
      int64_t px1 = std::min<int64_t>(cx1 - 1, FloorDiv(maxX - kHalf, kSub));
      int64_t py0 = std::max<int64_t>(cy0, FloorDiv(minY - kHalf + kSub - 1, kSub));
      int64_t py1 = std::min<int64_t>(cy1 - 1, FloorDiv(maxY - kHalf, kSub));
      if (px0 > px1 || py0 > py1) continue;

      // Edge k runs from vertex k+1 to k+2 and weighs vertex k.
      int64_t e0[3], stepX[3], stepY[3];
      for (int k = 0; k < 3; ++k) {
        int a = (k + 1) % 3, b = (k + 2) % 3;
        int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // In counter-clockwise order with y up, a left edge runs downwards and a flat top edge
        // runs to the left.
        bool topLeft = dy < 0 || (dy == 0 && dx < 0);
        int64_t sx = px0 * kSub + kHalf, sy = py0 * kSub + kHalf;
        // The edge value at the centre of the first pixel. The -1 makes an exact 0 fail on edges
        // that are neither top nor left, while a value of 1 becomes 0 and still passes.
        e0[k] = dx * (sy - Y[a]) - dy * (sx - X[a]) + (topLeft ? 0 : -1);
        stepX[k] = -dy * kSub;
        stepY[k] = dx * kSub;
      }

      float fx[3], fy[3];
      for (int k = 0; k < 3; ++k) {
        // The planes use the snapped positions, so the attributes match the coverage.
        fx[k] = static_cast<float>(X[k]) / kSub;
        fy[k] = static_cast<float>(Y[k]) / kSub;
      }
      float farea = static_cast<float>(area) / (kSub * kSub);
      // With equal invW at all corners the multiplication and later division would cancel, so both
      // are skipped.
      bool perspective = v[0]->invW != v[1]->invW || v[0]->invW != v[2]->invW;
      auto plane = [&](auto get) {
        float f[3];
        // An attribute times 1/w is linear on screen, while the attribute itself is not. Halfway
        // between u = 0 with invW 1 and u = 1 with invW 0.5, the planes give 0.25 and 0.75, so u
        // is 1/3 and not 1/2.
        for (int k = 0; k < 3; ++k) f[k] = get(*v[k]) * (perspective ? v[k]->invW : 1.0f);
        return MakePlane(fx, fy, f, farea);
      };
      Plane pr = plane([](const RasterVertex& p) { return p.color.r; });
      Plane pg = plane([](const RasterVertex& p) { return p.color.g; });
      Plane pb = plane([](const RasterVertex& p) { return p.color.b; });
      Plane pa = plane([](const RasterVertex& p) { return p.color.a; });
      Plane pu = plane([](const RasterVertex& p) { return p.uv.x; });
      Plane pv = plane([](const RasterVertex& p) { return p.uv.y; });
      Plane pq = perspective ? MakePlane(fx, fy, std::array<float, 3>{v[0]->invW, v[1]->invW, v[2]->invW}.data(), farea)
                             : Plane{1, 0, 0};

      // Flat-coloured triangles (the usual UI and tile case) skip the colour planes.
      bool flat = !perspective && v[0]->color == v[1]->color && v[0]->color == v[2]->color;
      // The tint is applied here once for the triangle; the per-pixel tint below skips flat
      // triangles so they are not tinted twice.
      const Color flatColor = v[0]->color * tint;
      const bool tinted = !(tint == Color::white());
      for (int64_t py = py0; py <= py1; ++py) {
        int64_t w0 = e0[0], w1 = e0[1], w2 = e0[2];
        const float cy = static_cast<float>(py) + 0.5f;
        const float x0f = static_cast<float>(px0) + 0.5f;
        // Attribute values at the row's first pixel, stepped along the row.
        float r = pr.At(x0f, cy), g = pg.At(x0f, cy), b = pb.At(x0f, cy), al = pa.At(x0f, cy);
        float u = pu.At(x0f, cy), vv = pv.At(x0f, cy), qq = pq.At(x0f, cy);
        // All stepping sits in the loop header so that each continue in the body still advances
        // the edges and attributes.
        for (int64_t px = px0; px <= px1; ++px, w0 += stepX[0], w1 += stepX[1], w2 += stepX[2], r += pr.dx, g += pg.dx,
                     b += pb.dx, al += pa.dx, u += pu.dx, vv += pv.dx, qq += pq.dx) {
          // The OR has its sign bit set when at least one weight is negative, so one test covers
          // three edges.
          if ((w0 | w1 | w2) < 0) continue;
          float q = perspective ? 1.0f / qq : 1.0f;
          Color c = flat ? flatColor : Color{r * q, g * q, b * q, al * q};
          if (textured) c = c * sampler.Sample(u * q, vv * q);
          if (!flat && tinted) c = c * tint;
          int ix = static_cast<int>(px), iy = static_cast<int>(py);
          // Inside this switch, continue rejects the pixel and break accepts it. The test follows
          // shading because Increment and Decrement need the final alpha.
          switch (state.stencil) {
            case StencilMode::Off: break;
            case StencilMode::Equal:
              if (target.Stencil(ix, iy) != state.stencilRef) continue;
              break;
            case StencilMode::Increment:
              if (target.Stencil(ix, iy) != state.stencilRef || c.a <= 0) continue;
              // The cast wraps 255 + 1 to 0; Decrement compares with the same cast, so the two
              // still match.
              target.Stencil(ix, iy) = static_cast<uint8_t>(state.stencilRef + 1);
              break;
            case StencilMode::Decrement:
              if (target.Stencil(ix, iy) != static_cast<uint8_t>(state.stencilRef + 1) || c.a <= 0) continue;
              target.Stencil(ix, iy) = state.stencilRef;
              break;
          }
          // Counts pixels that pass coverage and stencil, even if colorWrite or zero alpha then
          // leaves the colour alone.
          ++pixelsDrawn_;
          if (!state.colorWrite) continue;
          Color32& d = target.Pixel(ix, iy);
          float a = c.a < 0 ? 0 : (c.a > 1 ? 1 : c.a);
          switch (state.blend) {
            case BlendMode::Opaque: d = Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(a)); break;
            case BlendMode::Alpha: {
              if (a <= 0) break;
              if (a >= 1) {
                d = Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), 255);
                break;
              }
              float k = 1 - a;
              // Source-over with unpremultiplied colour: red 1 at alpha 0.25 over black gives
              // 0.25, stored as 64.
              d = Color32(ToByte(c.r * a + byteToFloat[d.r] * k), ToByte(c.g * a + byteToFloat[d.g] * k),
                          ToByte(c.b * a + byteToFloat[d.b] * k), ToByte(a + byteToFloat[d.a] * k));
              break;
            }
            case BlendMode::Additive:
              // Alpha scales the added light and ToByte caps the sum: 0.8 + 0.6 * 0.5 = 1.1 is
              // stored as 255.
              d = Color32(ToByte(byteToFloat[d.r] + c.r * a), ToByte(byteToFloat[d.g] + c.g * a),
                          ToByte(byteToFloat[d.b] + c.b * a), ToByte(byteToFloat[d.a] + a));
              break;
          }
        }
        // e0 holds the values at the row's first pixel. Integer steps add no rounding error, so
        // shared edges stay exact down the triangle.
        e0[0] += stepY[0];
        e0[1] += stepY[1];
        e0[2] += stepY[2];
      }
    }
  }
}

}  // namespace engine

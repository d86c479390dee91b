#include "engine/render/Rasterizer.h"

#include "engine/render/RasterPixel.h"
#include "engine/render/RasterWorkers.h"
#include "engine/render/TextureSampler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace engine {

using raster::Filter;
using raster::Span;
using raster::SpanFn;
using raster::Texels;

namespace {

constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;
constexpr int64_t kHalf = kSub / 2;
constexpr int kBandRows = 16;
// Below this many pixels a draw is not worth waking the other threads for.
constexpr int64_t kParallelPixels = 12000;
// 16.16 texture coordinates stay inside this range; beyond it a span is drawn
// pixel by pixel with each coordinate brought back into range.
constexpr int64_t kCoordLimit = int64_t{1} << 30;

// Rounds to the nearest 1/256 pixel: 10.5 becomes 2688. At the 1e6 limit set by usable the result
// is 2.56e8, which fits a 32-bit long.
int64_t Snap(float v) { return static_cast<int64_t>(std::lround(static_cast<double>(v) * kSub)); }

// Floor division for the pixel bounds of negative coordinates.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

uint8_t ToByte(float v) {
  // Clamping comes before the cast, because converting an out-of-range float to uint8_t is
  // undefined. Adding 0.5 below rounds to nearest, so 0.5 gives 128.
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

uint32_t ToPacked(const Color& c) { return raster::Pack(Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a))); }

// One interpolated value across a triangle: value = base + dx * x + dy * y.
struct Plane {
  double base = 0, dx = 0, dy = 0;
  double At(double x, double y) const { return base + dx * x + dy * y; }
};

Plane MakePlane(const double* x, const double* y, const double* f, double area) {
  double d1 = f[1] - f[0], d2 = f[2] - f[0];
  Plane p;
  p.dx = (d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) / area;
  p.dy = (d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) / area;
  p.base = f[0] - p.dx * x[0] - p.dy * y[0];
  return p;
}

bool Usable(const RasterVertex& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e6f && std::fabs(p.y) < 1e6f;
}

bool SameShading(const RasterVertex& a, const RasterVertex& b) { return a.color == b.color && a.invW == b.invW; }

const raster::SpanKernels& KernelsFor(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx2: return raster::Avx2Kernels();
    case SimdLevel::Sse2: return raster::Sse2Kernels();
    case SimdLevel::Scalar: break;
  }
  return raster::ScalarKernels();
}

}  // namespace

// A triangle or an axis-aligned rectangle, clipped, ready to be drawn a row at
// a time. Texture coordinates are planes over pixel indices in 16.16 texel
// units (the pixel centre's offset and the bilinear half texel folded in).
struct Rasterizer::Prim {
  int y0 = 0, y1 = 0;  // rows, inclusive
  int x0 = 0, x1 = 0;  // columns [x0, x1): the rectangle, or the clipped bounds of a triangle
  bool rect = false;
  int shading = -1;  // index into shading_ when colours or depth vary per pixel
  // Triangle edge k covers pixel (px, py) when eA[k] * px + eC[k] * py + eB[k] >= 0.
  int64_t eA[3] = {}, eB[3] = {}, eC[3] = {};
  Plane s, t;
  int64_t ds = 0, dt = 0;  // the planes' steps along a row, rounded
  uint32_t color = 0xFFFFFFFFu;
};

// Colour and depth planes of a primitive shaded per pixel.
struct Rasterizer::Shading {
  Plane r, g, b, a, u, v, q;
  bool perspective = false;
};

// One DrawTriangles call: its primitives and how they are drawn.
struct Rasterizer::Batch {
  Texels texels;
  SpanFn kernel = nullptr;
  Color tint;
  StencilMode stencil = StencilMode::Off;
  uint8_t stencilRef = 0;
  bool colorWrite = true;
  size_t begin = 0, end = 0;  // range of prims_
};

struct Rasterizer::Job {
  Rasterizer* self = nullptr;
  FrameBuffer* target = nullptr;
  std::atomic<uint64_t> drawn{0};
};

namespace {

// The coordinate at a span's pixel, brought into range: repeated coordinates
// into [0, wrap), clamped ones to the limit (which samples the same edge texel).
int32_t Reduce(int64_t v, bool repeat, int32_t wrap) {
  if (repeat) {
    v %= wrap;
    return static_cast<int32_t>(v < 0 ? v + wrap : v);
  }
  return static_cast<int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// A plane's value as a 16.16 coordinate; broken values sample texel 0.
int64_t ToFixed(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int64_t>(std::floor(std::clamp(v, -4e18, 4e18)));
}

}  // namespace

Rasterizer::Rasterizer()
    : threads_(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, kMaxThreads)) {
  simd_ = BestSimd();
}

Rasterizer::~Rasterizer() { Flush(); }

void Rasterizer::set_threads(int n) { threads_ = std::clamp(n, 1, kMaxThreads); }

SimdLevel Rasterizer::BestSimd() {
#if defined(__x86_64__) || defined(__i386__)
  static const SimdLevel best = [] {
    if (raster::Avx2Kernels().fn[0][0][0] && __builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
    if (raster::Sse2Kernels().fn[0][0][0]) return SimdLevel::Sse2;
    return SimdLevel::Scalar;
  }();
  return best;
#else
  return SimdLevel::Scalar;
#endif
}

void Rasterizer::set_simd(SimdLevel level) { simd_ = std::min(level, BestSimd()); }

// One row of a primitive: its span from the edges, then whole runs through
// the kernel, or pixel by pixel where stencil writes, colours varying per
// pixel or far coordinates need it. Returns the pixels that passed.
uint64_t Rasterizer::DrawRow(const Batch& state, const Prim& p, int py, Color32* row, uint8_t* stencil) const {
  const Texels& tx = state.texels;
  const bool textured = tx.filter != Filter::White;
  uint64_t drawn = 0;
  int64_t lo = p.x0, hi = p.x1 - 1;
  if (!p.rect) {
    for (int k = 0; k < 3; ++k) {
      int64_t a = p.eA[k], b = p.eB[k] + p.eC[k] * py;
      if (a > 0)
        lo = std::max(lo, CeilDiv(-b, a));
      else if (a < 0)
        hi = std::min(hi, FloorDiv(b, -a));
      else if (b < 0)
        hi = lo - 1;
    }
  }
  if (lo > hi) return 0;
  const int xa = static_cast<int>(lo), n = static_cast<int>(hi - lo + 1);

  // Coordinates and colour of the span's j-th pixel.
  int64_t s0 = 0, t0 = 0, ds = 0, dt = 0;
  if (textured && p.shading < 0) {
    s0 = ToFixed(p.s.At(xa, py));
    t0 = ToFixed(p.t.At(xa, py));
    ds = p.ds;
    dt = p.dt;
    if (tx.repeat) {
      int64_t rs = s0 % tx.wrapS, rt = t0 % tx.wrapT;
      rs += rs < 0 ? tx.wrapS : 0;
      rt += rt < 0 ? tx.wrapT : 0;
      s0 = rs, t0 = rt;
    }
  }
  auto pixel = [&](int j, int32_t& s, int32_t& t, uint32_t& k) {
    if (p.shading < 0) {
      k = p.color;
      if (textured) {
        s = Reduce(s0 + ds * j, tx.repeat, tx.wrapS);
        t = Reduce(t0 + dt * j, tx.repeat, tx.wrapT);
      }
      return;
    }
    const Shading& sh = shading_[static_cast<size_t>(p.shading)];
    double x = xa + j + 0.5, y = py + 0.5;
    double q = sh.perspective ? 1.0 / sh.q.At(x, y) : 1.0;
    Color c{static_cast<float>(sh.r.At(x, y) * q), static_cast<float>(sh.g.At(x, y) * q),
            static_cast<float>(sh.b.At(x, y) * q), static_cast<float>(sh.a.At(x, y) * q)};
    k = ToPacked(c * state.tint);
    if (textured) {
      double u = sh.u.At(x, y) * q, v = sh.v.At(x, y) * q;
      double off = tx.filter == Filter::Bilinear ? 0.5 : 0.0;
      s = Reduce(ToFixed((u * tx.width - off) * 65536.0), tx.repeat, tx.wrapS);
      t = Reduce(ToFixed((v * tx.height - off) * 65536.0), tx.repeat, tx.wrapT);
    }
  };

  // Whole runs go to the kernel when the coordinates stay in range.
  bool runs = p.shading < 0 && state.stencil != StencilMode::Increment && state.stencil != StencilMode::Decrement;
  if (runs && textured) {
    int64_t end = n - 1;
    auto fits = [&](int64_t v0, int64_t d, int32_t wrap) {
      if (tx.repeat) return std::abs(d) < wrap;
      int64_t v1 = v0 + d * end;
      return std::abs(v0) < kCoordLimit && std::abs(v1) < kCoordLimit;
    };
    runs = fits(s0, ds, tx.wrapS) && fits(t0, dt, tx.wrapT);
  }
  if (runs) {
    auto emit = [&](int j, int count) {
      drawn += static_cast<uint64_t>(count);
      if (!state.colorWrite) return;
      Span sp;
      sp.dst = row + xa + j;
      sp.count = count;
      pixel(j, sp.s, sp.t, sp.color);
      sp.ds = static_cast<int32_t>(ds);
      sp.dt = static_cast<int32_t>(dt);
      state.kernel(tx, sp);
    };
    if (state.stencil == StencilMode::Off) {
      emit(0, n);
      return drawn;
    }
    const uint8_t ref = state.stencilRef;
    const uint8_t* st = stencil + xa;
    for (int j = 0; j < n;) {
      while (j < n && st[j] != ref) ++j;
      int start = j;
      while (j < n && st[j] == ref) ++j;
      if (j > start) emit(start, j - start);
    }
    return drawn;
  }
  // Pixel by pixel: stencil writes, varying colours, far coordinates.
  for (int j = 0; j < n; ++j) {
    Span sp;
    sp.dst = row + xa + j;
    sp.count = 1;
    pixel(j, sp.s, sp.t, sp.color);
    uint8_t& sv = stencil[xa + j];
    switch (state.stencil) {
      case StencilMode::Off: break;
      case StencilMode::Equal:
        if (sv != state.stencilRef) continue;
        break;
      case StencilMode::Increment:
        if (sv != state.stencilRef || raster::AlphaOf(raster::SampleColor(tx, sp.s, sp.t, sp.color)) == 0) continue;
        sv = static_cast<uint8_t>(state.stencilRef + 1);
        break;
      case StencilMode::Decrement:
        if (sv != static_cast<uint8_t>(state.stencilRef + 1) ||
            raster::AlphaOf(raster::SampleColor(tx, sp.s, sp.t, sp.color)) == 0)
          continue;
        sv = state.stencilRef;
        break;
    }
    ++drawn;
    if (state.colorWrite) state.kernel(tx, sp);
  }
  return drawn;
}

void Rasterizer::RunBand(void* context, int band) {
  auto& job = *static_cast<Job*>(context);
  const Rasterizer& self = *job.self;
  FrameBuffer& target = *job.target;
  Color32* const pixels = target.pixels_.data();
  uint8_t* const stencils = target.stencil_.data();
  const size_t width = static_cast<size_t>(target.width_);
  uint64_t drawn = 0;
  for (const Batch& batch : self.batches_)
    for (size_t i = batch.begin; i < batch.end; ++i) {
      const Prim& p = self.prims_[i];
      int ya = p.y0, yb = p.y1;
      if (band >= 0) ya = std::max(ya, band * kBandRows), yb = std::min(yb, band * kBandRows + kBandRows - 1);
      for (int py = ya; py <= yb; ++py) {
        size_t at = width * static_cast<size_t>(py);
        drawn += self.DrawRow(batch, p, py, pixels + at, stencils + at);
      }
    }
  job.drawn.fetch_add(drawn, std::memory_order_relaxed);
}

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
  if (cx0 >= cx1 || cy0 >= cy1) return;

  if (target_ != &target) {
    Flush();
    target_ = &target;
  }
  // Anything else the target holds goes first.
  if (target.pending_ && target.pending_ != this) target.Sync();
  target.pending_ = this;

  TextureSampler sampler(state.texture);
  Batch batch;
  batch.tint = state.tint;
  batch.stencil = state.stencil;
  batch.stencilRef = state.stencilRef;
  batch.colorWrite = state.colorWrite;
  batch.begin = prims_.size();
  Texels& tx = batch.texels;
  if (!sampler.isWhite()) {
    tx.pixels = sampler.pixels();
    tx.width = sampler.width();
    tx.height = sampler.height();
    tx.filter = sampler.bilinear() ? Filter::Bilinear : Filter::Nearest;
    tx.repeat = sampler.repeat();
    tx.wrapS = tx.width << 16;
    tx.wrapT = tx.height << 16;
  }
  batch.kernel = KernelsFor(simd_).Get(tx.filter, tx.repeat, state.blend);
  const bool textured = tx.filter != Filter::White;
  const double texelOffset = tx.filter == Filter::Bilinear ? 0.5 : 0.0;

  int64_t area = 0;
  const size_t count = vertices.size();
  auto valid = [&](uint32_t i) { return i < count && Usable(vertices[i]); };

  // Texture planes over pixel indices from three vertices at snapped positions.
  auto texturePlanes = [&](Prim& p, const RasterVertex* const* v, const int64_t* X, const int64_t* Y) {
    if (!textured) return;
    double x[3], y[3], u[3], w[3];
    for (int k = 0; k < 3; ++k) {
      x[k] = static_cast<double>(X[k]) / kSub;
      y[k] = static_cast<double>(Y[k]) / kSub;
      u[k] = v[k]->uv.x;
      w[k] = v[k]->uv.y;
    }
    double a = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    auto fixed = [&](Plane pl, int size) {
      // Value at pixel (px, py) is the plane at its centre (px + 0.5, py + 0.5).
      double scale = static_cast<double>(size) * 65536.0;
      Plane f;
      f.dx = pl.dx * scale;
      f.dy = pl.dy * scale;
      f.base = (pl.base + 0.5 * pl.dx + 0.5 * pl.dy) * scale - texelOffset * 65536.0;
      return f;
    };
    p.s = fixed(MakePlane(x, y, u, a), tx.width);
    p.t = fixed(MakePlane(x, y, w, a), tx.height);
    p.ds = ToFixed(p.s.dx + 0.5);
    p.dt = ToFixed(p.t.dx + 0.5);
  };

  // Two triangles that tile an axis-aligned rectangle with one texture
  // mapping and one colour: the rows are plain spans.
  auto tryRect = [&](size_t t) -> bool {
    if (t + 5 >= indices.size()) return false;
    uint32_t id[6];
    for (int k = 0; k < 6; ++k) {
      id[k] = indices[t + static_cast<size_t>(k)];
      if (!valid(id[k])) return false;
    }
    const RasterVertex& v0 = vertices[id[0]];
    int64_t X[6], Y[6];
    for (int k = 0; k < 6; ++k) {
      const RasterVertex& v = vertices[id[k]];
      if (!SameShading(v, v0)) return false;
      X[k] = Snap(v.x);
      Y[k] = Snap(v.y);
    }
    int64_t minX = *std::min_element(X, X + 6), maxX = *std::max_element(X, X + 6);
    int64_t minY = *std::min_element(Y, Y + 6), maxY = *std::max_element(Y, Y + 6);
    if (minX == maxX || minY == maxY) return false;
    // Corner of each vertex (bit 0: right, bit 1: top), and the one each triangle lacks.
    const RasterVertex* corner[4] = {};
    int missing[2];
    for (int tri = 0; tri < 2; ++tri) {
      int seen = 0;
      for (int k = tri * 3; k < tri * 3 + 3; ++k) {
        if ((X[k] != minX && X[k] != maxX) || (Y[k] != minY && Y[k] != maxY)) return false;
        int c = (X[k] == maxX ? 1 : 0) | (Y[k] == maxY ? 2 : 0);
        if (seen & (1 << c)) return false;
        seen |= 1 << c;
        const RasterVertex* v = &vertices[id[k]];
        if (corner[c] && corner[c]->uv != v->uv) return false;
        corner[c] = v;
      }
      missing[tri] = __builtin_ctz(~seen & 15);
    }
    // The triangles must lack opposite corners, so they meet on a diagonal.
    if ((missing[0] ^ missing[1]) != 3) return false;
    // One affine mapping: the diagonals' texture coordinates sum alike.
    Vector2 d1 = corner[0]->uv + corner[3]->uv, d2 = corner[1]->uv + corner[2]->uv;
    if (std::fabs(d1.x - d2.x) > 1e-6f || std::fabs(d1.y - d2.y) > 1e-6f) return false;

    // Centres on the left and top edges belong to the rectangle.
    Prim p;
    p.rect = true;
    p.x0 = static_cast<int>(std::max<int64_t>(cx0, CeilDiv(minX - kHalf, kSub)));
    p.x1 = static_cast<int>(std::min<int64_t>(cx1, CeilDiv(maxX - kHalf, kSub)));
    p.y0 = static_cast<int>(std::max<int64_t>(cy0, FloorDiv(minY - kHalf, kSub) + 1));
    p.y1 = static_cast<int>(std::min<int64_t>(cy1 - 1, FloorDiv(maxY - kHalf, kSub)));
    if (p.x0 < p.x1 && p.y0 <= p.y1) {
      p.color = ToPacked(v0.color * state.tint);
      const RasterVertex* pv[3] = {corner[0], corner[1], corner[2]};
      int64_t px[3] = {minX, maxX, minX}, py[3] = {minY, minY, maxY};
      texturePlanes(p, pv, px, py);
      area += static_cast<int64_t>(p.x1 - p.x0) * (p.y1 - p.y0 + 1);
      prims_.push_back(p);
    }
    return true;
  };

  for (size_t t = 0; t + 2 < indices.size();) {
    if (tryRect(t)) {
      t += 6;
      continue;
    }
    uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    t += 3;
    if (!valid(i0) || !valid(i1) || !valid(i2)) continue;
    const RasterVertex* v[3] = {&vertices[i0], &vertices[i1], &vertices[i2]};
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
      X[k] = Snap(v[k]->x);
      Y[k] = Snap(v[k]->y);
    }
    int64_t twice = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (twice == 0) continue;
    if (twice < 0) {
      std::swap(v[1], v[2]);
      std::swap(X[1], X[2]);
      std::swap(Y[1], Y[2]);
    }
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    // Pixels whose centres (p * kSub + kHalf) fall inside the bounds.
    Prim p;
    p.x0 = static_cast<int>(std::max<int64_t>(cx0, FloorDiv(minX - kHalf + kSub - 1, kSub)));
    p.x1 = static_cast<int>(std::min<int64_t>(cx1 - 1, FloorDiv(maxX - kHalf, kSub))) + 1;
    p.y0 = static_cast<int>(std::max<int64_t>(cy0, FloorDiv(minY - kHalf + kSub - 1, kSub)));
    p.y1 = static_cast<int>(std::min<int64_t>(cy1 - 1, FloorDiv(maxY - kHalf, kSub)));
    if (p.x0 >= p.x1 || p.y0 > p.y1) continue;
    // Edge k runs from vertex k+1 to k+2; centres exactly on it count only
    // for top and left edges.
    for (int k = 0; k < 3; ++k) {
      int a = (k + 1) % 3, b = (k + 2) % 3;
      int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
      bool topLeft = dy < 0 || (dy == 0 && dx < 0);
      p.eA[k] = -dy * kSub;
      p.eC[k] = dx * kSub;
      p.eB[k] = dx * (kHalf - Y[a]) - dy * (kHalf - X[a]) + (topLeft ? 0 : -1);
    }
    bool perspective = v[0]->invW != v[1]->invW || v[0]->invW != v[2]->invW;
    if (perspective || !SameShading(*v[0], *v[1]) || !SameShading(*v[0], *v[2])) {
      double x[3], y[3];
      for (int k = 0; k < 3; ++k) {
        x[k] = static_cast<double>(X[k]) / kSub;
        y[k] = static_cast<double>(Y[k]) / kSub;
      }
      double a = static_cast<double>(std::abs(twice)) / (kSub * kSub);
      auto plane = [&](auto get) {
        double f[3];
        for (int k = 0; k < 3; ++k) f[k] = static_cast<double>(get(*v[k])) * (perspective ? v[k]->invW : 1.0);
        return MakePlane(x, y, f, a);
      };
      Shading sh;
      sh.perspective = perspective;
      sh.r = plane([](const RasterVertex& q) { return q.color.r; });
      sh.g = plane([](const RasterVertex& q) { return q.color.g; });
      sh.b = plane([](const RasterVertex& q) { return q.color.b; });
      sh.a = plane([](const RasterVertex& q) { return q.color.a; });
      sh.u = plane([](const RasterVertex& q) { return q.uv.x; });
      sh.v = plane([](const RasterVertex& q) { return q.uv.y; });
      if (perspective) {
        double f[3] = {v[0]->invW, v[1]->invW, v[2]->invW};
        sh.q = MakePlane(x, y, f, a);
      }
      p.shading = static_cast<int>(shading_.size());
      shading_.push_back(sh);
    } else {
      p.color = ToPacked(v[0]->color * state.tint);
      texturePlanes(p, v, X, Y);
    }
    area += static_cast<int64_t>(p.x1 - p.x0) * (p.y1 - p.y0 + 1);
    prims_.push_back(p);
  }
  batch.end = prims_.size();
  if (batch.end > batch.begin) batches_.push_back(batch);
  pendingArea_ += area;
}

void Rasterizer::Fill(FrameBuffer& target, int x0, int y0, int x1, int y1, Color32 c) {
  x0 = std::max(0, x0), y0 = std::max(0, y0);
  x1 = std::min(target.width(), x1), y1 = std::min(target.height(), y1);
  if (x0 >= x1 || y0 >= y1) return;
  // Whole-pixel corners: the rectangle rule gives exactly these pixels.
  RasterVertex v[4];
  const float xs[4] = {static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(x1), static_cast<float>(x0)};
  const float ys[4] = {static_cast<float>(y0), static_cast<float>(y0), static_cast<float>(y1), static_cast<float>(y1)};
  for (int k = 0; k < 4; ++k) {
    v[k].x = xs[k];
    v[k].y = ys[k];
    v[k].color = c.ToColor();
  }
  const uint32_t idx[6] = {0, 1, 2, 2, 3, 0};
  RasterState state;
  state.blend = BlendMode::Opaque;
  DrawTriangles(target, v, idx, state);
}

void Rasterizer::Flush() {
  FrameBuffer* target = target_;
  target_ = nullptr;
  if (!target) return;
  if (target->pending_ == this) target->pending_ = nullptr;
  if (!batches_.empty()) {
    Job job;
    job.self = this;
    job.target = target;
    // Band b is rows [16 b, 16 b + 16); band -1 is every row.
    if (threads_ > 1 && pendingArea_ >= kParallelPixels) {
      if (!workers_) workers_ = std::make_unique<RasterWorkers>();
      workers_->Run((target->height_ + kBandRows - 1) / kBandRows, threads_ - 1, &Rasterizer::RunBand, &job);
    } else {
      RunBand(&job, -1);
    }
    pixelsDrawn_ += job.drawn.load(std::memory_order_relaxed);
  }
  batches_.clear();
  prims_.clear();
  shading_.clear();
  pendingArea_ = 0;
}

}  // namespace engine

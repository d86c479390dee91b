#pragma once
// The rasterizer's per-pixel arithmetic in 8-bit fixed point, and the span
// kernels that apply it along a row. Every kernel (scalar, SSE2, AVX2) does
// exactly this arithmetic, so the picture is the same whichever one runs.
//
// Texture coordinates are 16.16 fixed texel units: for nearest sampling the
// texel is s >> 16; for bilinear s is already offset by half a texel, the
// texel pair starts at s >> 16 and the weight of the second is (s >> 8) & 255.

#include "engine/core/Color.h"
#include "engine/render/Rasterizer.h"

#include <cstdint>
#include <cstring>

// The helpers have internal linkage: each kernel file (built for its own
// instruction set) keeps its own copies instead of sharing one at link time.

namespace engine::raster {

enum class Filter : uint8_t { White, Nearest, Bilinear };

struct Texels {
  const Color32* pixels = nullptr;  // null samples opaque white
  int width = 0, height = 0;
  Filter filter = Filter::White;
  bool repeat = false;
  int32_t wrapS = 0, wrapT = 0;  // width and height in 16.16 units
};

// One run of pixels along a row.
struct Span {
  Color32* dst = nullptr;
  int count = 0;
  int32_t s = 0, t = 0;          // at the first pixel
  int32_t ds = 0, dt = 0;        // per pixel to the right
  uint32_t color = 0xFFFFFFFFu;  // multiplies the sample (RGBA bytes in memory order)
};

using SpanFn = void (*)(const Texels&, const Span&);

// Kernels by filter, wrap (clamp, repeat) and blend mode.
struct SpanKernels {
  SpanFn fn[3][2][3];
  SpanFn Get(Filter f, bool repeat, BlendMode b) const {
    return fn[static_cast<int>(f)][repeat ? 1 : 0][static_cast<int>(b)];
  }
};

const SpanKernels& ScalarKernels();
const SpanKernels& Sse2Kernels();  // null entries where SSE2 is not built
const SpanKernels& Avx2Kernels();

static inline uint32_t Pack(Color32 c) {
  uint32_t v;
  std::memcpy(&v, &c, 4);
  return v;
}
static inline Color32 Unpack(uint32_t v) {
  Color32 c;
  std::memcpy(static_cast<void*>(&c), &v, 4);
  return c;
}

// Rounded x / 255 for x in [0, 65025].
static inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

static inline int ClampIndex(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

// Repeating coordinates stay in [0, wrap) as they step; a step is less than
// one wrap (the rasterizer takes care of that).
static inline int32_t StepRepeat(int32_t s, int32_t ds, int32_t wrap) {
  s += ds;
  if (s >= wrap) s -= wrap;
  if (s < 0) s += wrap;
  return s;
}

template <bool Repeat>
static inline uint32_t FetchNearest(const Texels& tx, int32_t s, int32_t t) {
  int x = s >> 16, y = t >> 16;
  if constexpr (!Repeat) {
    x = ClampIndex(x, tx.width);
    y = ClampIndex(y, tx.height);
  }
  return Pack(tx.pixels[static_cast<size_t>(y) * tx.width + x]);
}

// Texel pair (x, x + 1) of a bilinear sample.
template <bool Repeat>
static inline void PairIndex(int32_t s, int size, int& i0, int& i1) {
  int i = s >> 16;
  if constexpr (Repeat) {
    i0 = i;
    i1 = i + 1 == size ? 0 : i + 1;
  } else {
    i0 = ClampIndex(i, size);
    i1 = ClampIndex(i + 1, size);
  }
}

static inline uint32_t Lerp8(uint32_t p, uint32_t q, uint32_t w) { return (p * (256 - w) + q * w + 128) >> 8; }

template <bool Repeat>
static inline uint32_t FetchBilinear(const Texels& tx, int32_t s, int32_t t) {
  int x0, x1, y0, y1;
  PairIndex<Repeat>(s, tx.width, x0, x1);
  PairIndex<Repeat>(t, tx.height, y0, y1);
  uint32_t fx = (static_cast<uint32_t>(s) >> 8) & 255, fy = (static_cast<uint32_t>(t) >> 8) & 255;
  const Color32* r0 = tx.pixels + static_cast<size_t>(y0) * tx.width;
  const Color32* r1 = tx.pixels + static_cast<size_t>(y1) * tx.width;
  uint32_t a = Pack(r0[x0]), b = Pack(r0[x1]), c = Pack(r1[x0]), d = Pack(r1[x1]);
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t l = Lerp8((a >> sh) & 255, (c >> sh) & 255, fy), r = Lerp8((b >> sh) & 255, (d >> sh) & 255, fy);
    out |= Lerp8(l, r, fx) << sh;
  }
  return out;
}

static inline uint32_t Modulate(uint32_t c, uint32_t k) {
  if (k == 0xFFFFFFFFu) return c;
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) out |= Div255(((c >> sh) & 255) * ((k >> sh) & 255)) << sh;
  return out;
}

static inline uint32_t AlphaOf(uint32_t c) { return c >> 24; }

// Source over destination, the source not premultiplied; alpha 0 leaves the
// destination as it was.
static inline uint32_t BlendAlpha(uint32_t c, uint32_t d) {
  uint32_t a = AlphaOf(c), ia = 255 - a;
  c |= 0xFF000000u;
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) out |= Div255(((c >> sh) & 255) * a + ((d >> sh) & 255) * ia) << sh;
  return out;
}

static inline uint32_t BlendAdditive(uint32_t c, uint32_t d) {
  uint32_t a = AlphaOf(c);
  c |= 0xFF000000u;
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t v = ((d >> sh) & 255) + Div255(((c >> sh) & 255) * a);
    out |= (v > 255 ? 255 : v) << sh;
  }
  return out;
}

template <BlendMode B>
static inline uint32_t Blend(uint32_t c, uint32_t d) {
  if constexpr (B == BlendMode::Opaque) return c;
  if constexpr (B == BlendMode::Alpha) return BlendAlpha(c, d);
  if constexpr (B == BlendMode::Additive) return BlendAdditive(c, d);
}

template <Filter F, bool Repeat>
static inline uint32_t Fetch(const Texels& tx, int32_t s, int32_t t) {
  if constexpr (F == Filter::White) return 0xFFFFFFFFu;
  if constexpr (F == Filter::Nearest) return FetchNearest<Repeat>(tx, s, t);
  if constexpr (F == Filter::Bilinear) return FetchBilinear<Repeat>(tx, s, t);
}

// One pixel of a span and the step to the next: the scalar kernels and the
// SIMD kernels' ends both use it.
template <Filter F, bool Repeat, BlendMode B>
static inline void ScalarPixel(const Texels& tx, Color32* dst, int32_t& s, int32_t& t, int32_t ds, int32_t dt,
                               uint32_t k) {
  uint32_t c = Modulate(Fetch<F, Repeat>(tx, s, t), k);
  uint32_t d;
  std::memcpy(&d, dst, 4);
  d = Blend<B>(c, d);
  std::memcpy(static_cast<void*>(dst), &d, 4);
  if constexpr (F != Filter::White) {
    if constexpr (Repeat) {
      s = StepRepeat(s, ds, tx.wrapS);
      t = StepRepeat(t, dt, tx.wrapT);
    } else {
      s += ds;
      t += dt;
    }
  }
}

// The colour a span's pixel gets before blending (for stencil-writing draws).
uint32_t SampleColor(const Texels& tx, int32_t s, int32_t t, uint32_t k);

}  // namespace engine::raster

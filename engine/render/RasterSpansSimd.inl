// The span kernels in SSE2 intrinsics: four pixels a step, channels in 16-bit
// lanes, the same arithmetic as RasterPixel.h. Included once per instruction
// set, each time in its own namespace (RASTER_SIMD_NS), so the AVX2 build of
// these templates never stands in for the SSE2 one at link time.

#include "engine/render/RasterPixel.h"

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace engine::raster::RASTER_SIMD_NS {
namespace {

inline __m128i Div255x(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// (p * (256 - w) + q * w + 128) >> 8 with the weights given as vectors.
inline __m128i Lerp8x(__m128i p, __m128i q, __m128i wp, __m128i wq) {
  __m128i v = _mm_add_epi16(_mm_mullo_epi16(p, wp), _mm_mullo_epi16(q, wq));
  return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(128)), 8);
}

// One bilinear pixel's texels and weights.
struct Quad {
  uint32_t a, b, c, d;
  int fx, fy;
};

template <bool Repeat>
inline Quad LoadQuad(const Texels& tx, int32_t s, int32_t t) {
  int x0, x1, y0, y1;
  PairIndex<Repeat>(s, tx.width, x0, x1);
  PairIndex<Repeat>(t, tx.height, y0, y1);
  const Color32* r0 = tx.pixels + static_cast<size_t>(y0) * tx.width;
  const Color32* r1 = tx.pixels + static_cast<size_t>(y1) * tx.width;
  return {Pack(r0[x0]),
          Pack(r0[x1]),
          Pack(r1[x0]),
          Pack(r1[x1]),
          static_cast<int>((static_cast<uint32_t>(s) >> 8) & 255),
          static_cast<int>((static_cast<uint32_t>(t) >> 8) & 255)};
}

// Two bilinear pixels in 16-bit lanes (pixel 0 in lanes 0-3).
inline __m128i Bilinear2(const Quad& q0, const Quad& q1) {
  const __m128i zero = _mm_setzero_si128();
  __m128i top =
      _mm_set_epi32(static_cast<int>(q1.b), static_cast<int>(q1.a), static_cast<int>(q0.b), static_cast<int>(q0.a));
  __m128i bot =
      _mm_set_epi32(static_cast<int>(q1.d), static_cast<int>(q1.c), static_cast<int>(q0.d), static_cast<int>(q0.c));
  __m128i v0 = Lerp8x(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bot, zero),
                      _mm_set1_epi16(static_cast<short>(256 - q0.fy)), _mm_set1_epi16(static_cast<short>(q0.fy)));
  __m128i v1 = Lerp8x(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bot, zero),
                      _mm_set1_epi16(static_cast<short>(256 - q1.fy)), _mm_set1_epi16(static_cast<short>(q1.fy)));
  auto wx = [](int f) {
    auto l = static_cast<short>(256 - f), r = static_cast<short>(f);
    return _mm_set_epi16(r, r, r, r, l, l, l, l);
  };
  __m128i h0 = _mm_mullo_epi16(v0, wx(q0.fx));
  __m128i h1 = _mm_mullo_epi16(v1, wx(q1.fx));
  h0 = _mm_add_epi16(h0, _mm_srli_si128(h0, 8));
  h1 = _mm_add_epi16(h1, _mm_srli_si128(h1, 8));
  return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(h0, h1), _mm_set1_epi16(128)), 8);
}

// Blends two 16-bit-lane pixel pairs over four destination pixels.
template <BlendMode B>
inline __m128i Blend4(__m128i lo, __m128i hi, __m128i dst) {
  if constexpr (B == BlendMode::Opaque) {
    (void)dst;
    return _mm_packus_epi16(lo, hi);
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
    __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
    lo = _mm_or_si128(_mm_and_si128(lo, rgb), alpha255);
    hi = _mm_or_si128(_mm_and_si128(hi, rgb), alpha255);
    if constexpr (B == BlendMode::Alpha) {
      const __m128i ff = _mm_set1_epi16(255);
      __m128i dlo = _mm_unpacklo_epi8(dst, zero), dhi = _mm_unpackhi_epi8(dst, zero);
      lo = Div255x(_mm_add_epi16(_mm_mullo_epi16(lo, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(ff, alo))));
      hi = Div255x(_mm_add_epi16(_mm_mullo_epi16(hi, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(ff, ahi))));
      return _mm_packus_epi16(lo, hi);
    } else {
      lo = Div255x(_mm_mullo_epi16(lo, alo));
      hi = Div255x(_mm_mullo_epi16(hi, ahi));
      return _mm_adds_epu8(dst, _mm_packus_epi16(lo, hi));
    }
  }
}

template <bool Repeat>
inline void Advance(const Texels& tx, int32_t& s, int32_t& t, int32_t ds, int32_t dt) {
  if constexpr (Repeat) {
    s = StepRepeat(s, ds, tx.wrapS);
    t = StepRepeat(t, dt, tx.wrapT);
  } else {
    s += ds;
    t += dt;
  }
}

#if defined(__AVX2__)
// The AVX2 build draws eight pixels a step where it can, four pixels per
// 256-bit register; the arithmetic is the SSE2 one.
inline __m256i Div255y(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

template <BlendMode B>
inline __m256i Blend4y(__m256i c, __m256i d) {
  if constexpr (B == BlendMode::Opaque) {
    (void)d;
    return c;
  } else {
    const __m256i alpha255 = _mm256_set1_epi64x(static_cast<int64_t>(0x00FF000000000000ull));
    const __m256i rgb = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
    c = _mm256_or_si256(_mm256_and_si256(c, rgb), alpha255);
    if constexpr (B == BlendMode::Alpha) {
      __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
      return Div255y(_mm256_add_epi16(_mm256_mullo_epi16(c, a), _mm256_mullo_epi16(d, ia)));
    } else {
      return Div255y(_mm256_mullo_epi16(c, a));
    }
  }
}

// Eight pixels given as two registers of four (16-bit lanes), modulated,
// blended and stored.
template <BlendMode B>
inline void Finish8(__m256i a, __m256i b, __m256i k16, bool tinted, Color32* dst) {
  if (tinted) {
    a = Div255y(_mm256_mullo_epi16(a, k16));
    b = Div255y(_mm256_mullo_epi16(b, k16));
  }
  auto* p = reinterpret_cast<__m256i*>(dst);
  __m256i d = B == BlendMode::Opaque ? _mm256_setzero_si256() : _mm256_loadu_si256(p);
  __m256i da = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(d)),
          db = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(d, 1));
  __m256i out;
  if constexpr (B == BlendMode::Additive) {
    __m256i add = _mm256_permute4x64_epi64(_mm256_packus_epi16(Blend4y<B>(a, da), Blend4y<B>(b, db)), 0xD8);
    out = _mm256_adds_epu8(d, add);
  } else {
    out = _mm256_permute4x64_epi64(_mm256_packus_epi16(Blend4y<B>(a, da), Blend4y<B>(b, db)), 0xD8);
  }
  _mm256_storeu_si256(p, out);
}
#endif

// Texel columns a row-aligned bilinear span may touch for the column cache.
constexpr int kMaxColumns = 1024;

// Modulates and blends four pixels given in 16-bit lanes, then stores them.
template <BlendMode B>
inline void Finish4(__m128i lo, __m128i hi, __m128i k16, bool tinted, Color32* dst) {
  if (tinted) {
    lo = Div255x(_mm_mullo_epi16(lo, k16));
    hi = Div255x(_mm_mullo_epi16(hi, k16));
  }
  auto* p = reinterpret_cast<__m128i*>(dst);
  __m128i d = B == BlendMode::Opaque ? _mm_setzero_si128() : _mm_loadu_si128(p);
  _mm_storeu_si128(p, Blend4<B>(lo, hi, d));
}

// A bilinear span along a texture row (dt == 0): the two texel rows are
// blended once per column into a cache, then each pixel blends two cached
// columns. Same arithmetic as FetchBilinear: (p * (256 - w) + q * w) equals
// (p << 8) + (q - p) * w, computed modulo 2^16 where the result fits.
// False when the span touches too many columns; the caller then goes on.
template <bool Repeat, BlendMode B>
bool BilinearRowSpan(const Texels& tx, const Span& sp) {
  int64_t first = sp.s, last = sp.s + static_cast<int64_t>(sp.ds) * (sp.count - 1);
  int lo = static_cast<int>(std::min(first, last) >> 16), hi = static_cast<int>((std::max(first, last) >> 16) + 1);
  if (hi - lo + 1 > kMaxColumns) return false;
  int y0, y1;
  PairIndex<Repeat>(sp.t, tx.height, y0, y1);
  const Color32* r0 = tx.pixels + static_cast<size_t>(y0) * tx.width;
  const Color32* r1 = tx.pixels + static_cast<size_t>(y1) * tx.width;
  const __m128i fy = _mm_set1_epi16(static_cast<short>((static_cast<uint32_t>(sp.t) >> 8) & 255));
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
  alignas(16) uint64_t cols[kMaxColumns + 2];
  auto vertical = [&](__m128i top, __m128i bot) {
    __m128i v = _mm_add_epi16(_mm_slli_epi16(top, 8), _mm_mullo_epi16(_mm_sub_epi16(bot, top), fy));
    return _mm_srli_epi16(_mm_add_epi16(v, round), 8);
  };
  auto column = [&](int c) {
    int x = c;
    if constexpr (Repeat) {
      x %= tx.width;
      x += x < 0 ? tx.width : 0;
    } else {
      x = ClampIndex(x, tx.width);
    }
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(Pack(r0[x])));
    __m128i b = _mm_cvtsi32_si128(static_cast<int>(Pack(r1[x])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cols + (c - lo)),
                     vertical(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
  };
  // Columns inside the texture four at a time, those outside one by one.
  int c = lo;
  for (; c <= hi && c < 0; ++c) column(c);
#if defined(__AVX2__)
  {
    const __m256i fyy = _mm256_broadcastsi128_si256(fy), roundy = _mm256_set1_epi16(128);
    for (; c + 4 <= hi + 1 && c + 4 <= tx.width; c += 4) {
      __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + c)));
      __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + c)));
      __m256i v = _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), fyy));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cols + (c - lo)),
                          _mm256_srli_epi16(_mm256_add_epi16(v, roundy), 8));
    }
  }
#endif
  for (; c + 4 <= hi + 1 && c + 4 <= tx.width; c += 4) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + c));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + c));
    auto* out = reinterpret_cast<__m128i*>(cols + (c - lo));
    _mm_storeu_si128(out, vertical(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
    _mm_storeu_si128(out + 1, vertical(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
  }
  for (; c <= hi; ++c) column(c);
  // Pixels: the column pair at s >> 16, weighted by (s >> 8) & 255.
  const __m128i k16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(sp.color)), zero);
  const bool tinted = sp.color != 0xFFFFFFFFu;
  const int32_t base = lo << 16;
  int32_t s = sp.s - base;  // never negative: lo is the smallest column
  auto two = [&](int32_t s0, int32_t s1) {
    __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + (s0 >> 16)));
    __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + (s1 >> 16)));
    __m128i l = _mm_unpacklo_epi64(p0, p1), r = _mm_unpackhi_epi64(p0, p1);
    __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>((s0 >> 8) & 255)),
                                   _mm_set1_epi16(static_cast<short>((s1 >> 8) & 255)));
    __m128i v = _mm_add_epi16(_mm_slli_epi16(l, 8), _mm_mullo_epi16(_mm_sub_epi16(r, l), w));
    return _mm_srli_epi16(_mm_add_epi16(v, round), 8);
  };
  int i = 0;
  const int32_t ds = sp.ds;
#if defined(__AVX2__)
  {
    const __m256i k16y = _mm256_broadcastsi128_si256(k16);
    const __m256i roundy = _mm256_set1_epi16(128);
    auto weight = [](int32_t v) { return static_cast<int64_t>(((v >> 8) & 255) * 0x0001000100010001ull); };
    auto four = [&](int32_t s0) {
      int32_t s1 = s0 + ds, s2 = s1 + ds, s3 = s2 + ds;
      auto col = [&](int32_t v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + (v >> 16))); };
      __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(col(s0)), col(s2), 1);
      __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(col(s1)), col(s3), 1);
      __m256i l = _mm256_unpacklo_epi64(a, b), r = _mm256_unpackhi_epi64(a, b);
      __m256i w = _mm256_setr_epi64x(weight(s0), weight(s1), weight(s2), weight(s3));
      __m256i v = _mm256_add_epi16(_mm256_slli_epi16(l, 8), _mm256_mullo_epi16(_mm256_sub_epi16(r, l), w));
      return _mm256_srli_epi16(_mm256_add_epi16(v, roundy), 8);
    };
    for (; i + 8 <= sp.count; i += 8, s += 8 * ds) Finish8<B>(four(s), four(s + 4 * ds), k16y, tinted, sp.dst + i);
  }
#endif
  for (; i + 4 <= sp.count; i += 4, s += 4 * ds) {
    __m128i a = two(s, s + ds), b = two(s + 2 * ds, s + 3 * ds);
    Finish4<B>(a, b, k16, tinted, sp.dst + i);
  }
  for (; i < sp.count; ++i, s += ds) {
    __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cols + (s >> 16)));
    __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cols + (s >> 16) + 1));
    __m128i w = _mm_set1_epi16(static_cast<short>((s >> 8) & 255));
    __m128i v = _mm_add_epi16(_mm_slli_epi16(p, 8), _mm_mullo_epi16(_mm_sub_epi16(q, p), w));
    v = _mm_srli_epi16(_mm_add_epi16(v, round), 8);
    if (tinted) v = Div255x(_mm_mullo_epi16(v, k16));
    uint32_t d;
    std::memcpy(&d, sp.dst + i, 4);
    __m128i out = Blend4<B>(v, zero, _mm_cvtsi32_si128(static_cast<int>(d)));
    d = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
    std::memcpy(static_cast<void*>(sp.dst + i), &d, 4);
  }
  return true;
}

template <Filter F, bool Repeat, BlendMode B>
void SimdSpan(const Texels& tx, const Span& sp) {
  if constexpr (F == Filter::Bilinear) {
    if (sp.dt == 0 && sp.count >= 4 && BilinearRowSpan<Repeat, B>(tx, sp)) return;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i k8 = _mm_set1_epi32(static_cast<int>(sp.color));
  const __m128i k16 = _mm_unpacklo_epi8(k8, zero);
  const bool tinted = sp.color != 0xFFFFFFFFu;
  int32_t s = sp.s, t = sp.t;
  Color32* dst = sp.dst;
  int i = 0;
  for (; i + 4 <= sp.count; i += 4) {
    __m128i lo, hi;
    if constexpr (F == Filter::White) {
      lo = hi = k16;
    } else {
      if constexpr (F == Filter::Nearest) {
        uint32_t p[4];
        for (uint32_t& v : p) {
          v = FetchNearest<Repeat>(tx, s, t);
          Advance<Repeat>(tx, s, t, sp.ds, sp.dt);
        }
        __m128i v = _mm_set_epi32(static_cast<int>(p[3]), static_cast<int>(p[2]), static_cast<int>(p[1]),
                                  static_cast<int>(p[0]));
        lo = _mm_unpacklo_epi8(v, zero);
        hi = _mm_unpackhi_epi8(v, zero);
      } else {
        Quad q[4];
        for (Quad& v : q) {
          v = LoadQuad<Repeat>(tx, s, t);
          Advance<Repeat>(tx, s, t, sp.ds, sp.dt);
        }
        lo = Bilinear2(q[0], q[1]);
        hi = Bilinear2(q[2], q[3]);
      }
      if (tinted) {
        lo = Div255x(_mm_mullo_epi16(lo, k16));
        hi = Div255x(_mm_mullo_epi16(hi, k16));
      }
    }
    auto* p = reinterpret_cast<__m128i*>(dst + i);
    __m128i d = B == BlendMode::Opaque ? zero : _mm_loadu_si128(p);
    _mm_storeu_si128(p, Blend4<B>(lo, hi, d));
  }
  for (; i < sp.count; ++i) ScalarPixel<F, Repeat, B>(tx, dst + i, s, t, sp.ds, sp.dt, sp.color);
}

template <Filter F, bool Repeat>
void FillBlends(SpanKernels& k) {
  k.fn[static_cast<int>(F)][Repeat][static_cast<int>(BlendMode::Alpha)] = SimdSpan<F, Repeat, BlendMode::Alpha>;
  k.fn[static_cast<int>(F)][Repeat][static_cast<int>(BlendMode::Opaque)] = SimdSpan<F, Repeat, BlendMode::Opaque>;
  k.fn[static_cast<int>(F)][Repeat][static_cast<int>(BlendMode::Additive)] = SimdSpan<F, Repeat, BlendMode::Additive>;
}

}  // namespace

const SpanKernels& Kernels() {
  static const SpanKernels kernels = [] {
    SpanKernels k{};
    FillBlends<Filter::White, false>(k);
    FillBlends<Filter::White, true>(k);
    FillBlends<Filter::Nearest, false>(k);
    FillBlends<Filter::Nearest, true>(k);
    FillBlends<Filter::Bilinear, false>(k);
    FillBlends<Filter::Bilinear, true>(k);
    return k;
  }();
  return kernels;
}

}  // namespace engine::raster::RASTER_SIMD_NS

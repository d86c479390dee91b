/*
 * Instantiates the scalar span loop for each filter, wrap and blend mode and serves them as one
 * table of 3 * 2 * 3 = 18 functions. Those choices are fixed at compile time, so the loop does not
 * test them per pixel. SampleColor picks filter and wrap at run time instead, for one pixel
 * without blending.
 */
#include "engine/render/RasterPixel.h"

namespace engine::raster {
namespace {

template <Filter F, bool Repeat, BlendMode B>
void ScalarSpan(const Texels& tx, const Span& sp) {
  // Local copies, because ScalarPixel advances both by reference.
  int32_t s = sp.s, t = sp.t;
  for (int i = 0; i < sp.count; ++i) ScalarPixel<F, Repeat, B>(tx, sp.dst + i, s, t, sp.ds, sp.dt, sp.color);
}

template <Filter F, bool Repeat>
void FillBlends(SpanKernels& k) {
  // Indices follow SpanKernels::Get, with Repeat as 0 or 1.
  k.fn[static_cast<int>(F)][Repeat][static_cast<int>(BlendMode::Alpha)] = ScalarSpan<F, Repeat, BlendMode::Alpha>;
  k.fn[static_cast<int>(F)][Repeat][static_cast<int>(BlendMode::Opaque)] = ScalarSpan<F, Repeat, BlendMode::Opaque>;
  k.fn[static_cast<int>(F)][Repeat][static_cast<int>(BlendMode::Additive)] = ScalarSpan<F, Repeat, BlendMode::Additive>;
}

}  // namespace

const SpanKernels& ScalarKernels() {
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

uint32_t SampleColor(const Texels& tx, int32_t s, int32_t t, uint32_t k) {
  uint32_t c = 0xFFFFFFFFu;
  switch (tx.filter) {
    // Leaves white without reading tx.pixels, which may be null here.
    case Filter::White: break;
    case Filter::Nearest: c = tx.repeat ? FetchNearest<true>(tx, s, t) : FetchNearest<false>(tx, s, t); break;
    case Filter::Bilinear: c = tx.repeat ? FetchBilinear<true>(tx, s, t) : FetchBilinear<false>(tx, s, t); break;
  }
  return Modulate(c, k);
}

}  // namespace engine::raster

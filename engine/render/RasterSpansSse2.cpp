// SSE2 span kernels (every x86-64 processor has SSE2).
#include "engine/render/RasterPixel.h"

#if defined(__SSE2__)
#define RASTER_SIMD_NS sse2
#include "engine/render/RasterSpansSimd.inl"
#endif

namespace engine::raster {

const SpanKernels& Sse2Kernels() {
#if defined(__SSE2__)
  return sse2::Kernels();
#else
  static const SpanKernels none{};
  return none;
#endif
}

}  // namespace engine::raster

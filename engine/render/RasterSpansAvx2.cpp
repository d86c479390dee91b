// The span kernels built for AVX2 processors (three-operand encodings, wider
// integer units); chosen at run time only where the processor has AVX2. The
// build gives this file -mavx2.
#include "engine/render/RasterPixel.h"

#if defined(__AVX2__)
#define RASTER_SIMD_NS avx2
#include "engine/render/RasterSpansSimd.inl"
#endif

namespace engine::raster {

const SpanKernels& Avx2Kernels() {
#if defined(__AVX2__)
  return avx2::Kernels();
#else
  static const SpanKernels none{};
  return none;
#endif
}

}  // namespace engine::raster

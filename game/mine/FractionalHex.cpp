#include "game/mine/FractionalHex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mine {

Hex FractionalHex::HexRound(FractionalHex h) {
  // nearbyint in the default rounding mode sends halves to the even neighbour.
  double q = std::nearbyint(h.q);
  double r = std::nearbyint(h.r);
  double s = std::nearbyint(h.s);
  double dq = std::fabs(q - h.q);
  double dr = std::fabs(r - h.r);
  double ds = std::fabs(s - h.s);
  if (dq > dr && dq > ds) {
    q = -r - s;
  } else if (dr > ds) {
    r = -q - s;
  } else {
    s = -q - r;
  }
  return {static_cast<int32_t>(q), static_cast<int32_t>(r), static_cast<int32_t>(s)};
}

std::optional<Hex> FractionalHex::TryHexRound(FractionalHex h) {
  // Below 2^29 per component the recomputed one (the sum of two) still fits.
  constexpr double kLimit = 1 << 29;
  for (double v : {h.q, h.r, h.s})
    if (!std::isfinite(v) || std::fabs(v) > kLimit) return std::nullopt;
  Hex hex = HexRound(h);
  int64_t id = static_cast<int64_t>(hex.q) + 1000 * static_cast<int64_t>(hex.r);
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return hex;
}

FractionalHex FractionalHex::HexLerp(FractionalHex a, FractionalHex b, double t) {
  return {a.q * (1 - t) + b.q * t, a.r * (1 - t) + b.r * t, a.s * (1 - t) + b.s * t};
}

std::vector<Hex> FractionalHex::HexLinedraw(Hex a, Hex b) {
  int32_t n = Hex::Distance(a, b);
  double step = 1.0 / std::max(n, 1);
  // Nudged off the cell edges so points exactly between two cells round the
  // same way along the whole line.
  FractionalHex from(a.q + 1e-6, a.r + 1e-6, a.s - 2e-6);
  FractionalHex to(b.q + 1e-6, b.r + 1e-6, b.s - 2e-6);
  std::vector<Hex> out;
  out.reserve(static_cast<size_t>(n) + 1);
  for (int32_t i = 0; i <= n; ++i) out.push_back(HexRound(HexLerp(from, to, step * i)));
  return out;
}

}  // namespace Mine

/*
 * Maps layer indexes to names and back through one shared table of 32 strings, built on first use.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Mine";
    return n;
  }();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  auto& names = Names();
  for (int i = 0; i < 32; ++i)
    if (!names[i].empty() && names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int layer = NameToLayer(n);
    // Names that match no layer add no bit; {"UI", "Mine"} gives (1 << 5) | (1 << 8) = 288.
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}

void LayerMask::Define(int layer, std::string name) {
  // Any other index is ignored silently. An empty name makes the slot unnamed again.
  if (layer >= 8 && layer < 32) Names()[layer] = std::move(name);
}

}  // namespace engine

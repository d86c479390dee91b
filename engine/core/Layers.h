#pragma once
// The render layer table: 32 layers, some named. A layer mask has bit n set for
// layer n.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  static int GetMask(std::initializer_list<std::string_view> names);
  // Names a layer (user layers are 8..31; the built-in ones are fixed).
  static void Define(int layer, std::string name);
};

}  // namespace engine

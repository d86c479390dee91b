#pragma once
// HexObject: a record scripts' data may attach to a cell; the map only creates
// the container and never interprets it.

#include <cstdint>
#include <vector>

namespace Mine {

class HexObject {
 public:
  int32_t id = 0;
  std::vector<int32_t> relative;
};

}  // namespace Mine

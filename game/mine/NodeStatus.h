#pragma once
// The status of a mine cell; it picks the cell's quarter of the atlas.

#include <cstdint>

namespace Mine {

enum class NodeStatus : int32_t { Untapped = 0, Walked = 1, Stand = 2, Around = 3 };

}  // namespace Mine

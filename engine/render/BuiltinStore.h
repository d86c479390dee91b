#pragma once
// Owner of the process-wide built-in render objects (shaders, the white
// texture, the default UI material). They outlive every engine instance, so a
// handle on them never dies while the process runs.

#include "engine/core/Object.h"

namespace engine {

ObjectStore& BuiltinStore();

}  // namespace engine

#pragma once
// Bootstrap component of the first scene: creates the SDK host object and the
// managers' host object, and starts the facade.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"

namespace LuaFramework {

class GlobalGenerator : public engine::Behaviour {
  ENGINE_TYPE(GlobalGenerator)

 public:
  void Awake() override;
};

// The other bootstrap component: starts the facade on its first frame.
class Main : public engine::Behaviour {
  ENGINE_TYPE(Main)

 public:
  void Start() override;
};

}  // namespace LuaFramework

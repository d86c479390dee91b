#pragma once
// ContentImmediate: answers the size an object's content needs right now,
// rebuilding its layout at once instead of waiting for the frame's rebuild.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"

namespace LuaFramework {

class ContentImmediate : public engine::Behaviour {
  ENGINE_TYPE(ContentImmediate)

 public:
  // Per axis: the minimum layout size when the object's content size fitter
  // fits that axis to its minimum, else the preferred size. Zero for a
  // transform that is not a rectangle.
  engine::Vector2 GetPreferredSize();
  // The component of tr's object (added when missing) asked at once; zero for
  // an absent tr.
  static engine::Vector2 SizeOf(engine::Transform* tr);
};

}  // namespace LuaFramework

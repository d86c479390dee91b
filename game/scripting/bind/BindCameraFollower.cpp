// CameraFollower: ScreenToLocalPoint returns the point's x and y as two values.

#include "engine/core/Transform.h"
#include "engine/script/ScriptClass.h"
#include "game/battle/CameraFollower.h"
#include "game/scripting/bind/LuaBinder.h"

#include <tuple>

namespace LuaFramework {

// Exposes the camera follower to scripts as a Behaviour. Most entries bind native members
// directly, with smooth and _offset tied to the fields themselves; only the point conversion needs
// a lambda to reshape its result.
void BindCameraFollower(engine::script::ScriptVM& vm) {
  vm.Class<CameraFollower>("CameraFollower")
      .Base<engine::Behaviour>()
      .Method("SetTarget", &CameraFollower::SetTarget)
      .Method("SetBound", &CameraFollower::SetBound)
      .Method("ScreenToLocalPoint",
              [](CameraFollower& c, engine::Transform* tr, float x, float y) {
                engine::Vector2 p = c.ScreenToLocalPoint(tr, x, y);
                // The tuple becomes two Lua results, as in local x, y = c:ScreenToLocalPoint(tr,
                // 10, 20).
                return std::tuple<float, float>(p.x, p.y);
              })
      .Method("SetCullingMask", &CameraFollower::SetCullingMask)
      .Field("smooth", &CameraFollower::smooth)
      .Field("_offset", &CameraFollower::_offset);
}

}  // namespace LuaFramework

// PolygonBoundImage: its per-point hit test, callable by scripts.

#include "engine/render/Camera.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/widgets/PolygonBoundImage.h"

namespace LuaFramework {

// Lets scripts ask a PolygonBoundImage whether a screen point counts as a hit, by forwarding the
// point and the camera and returning the answer.
void BindPolygonBoundImage(engine::script::ScriptVM& vm) {
  vm.Class<PolygonBoundImage>("PolygonBoundImage")
      .Base<engine::Behaviour>()
      .Method("IsRaycastLocationValid", [](PolygonBoundImage& i, engine::Vector2 screen, engine::Camera* cam) {
        // The camera pointer is handed on exactly as received.
        return i.IsRaycastLocationValid(screen, cam);
      });
}

}  // namespace LuaFramework

/*
 * Registers cameras, the render textures they can draw into and the clear flag names. Plain
 * settings are bound as fields, which name the member alone, while targetTexture goes through a
 * getter and a setter. The pixel sizes and aspect have only a getter. The main camera and the
 * camera list are static, so scripts read them from the class and not from an instance.
 */
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"

namespace engine::script {

void BindCamera(ScriptVM& vm) {
  vm.Class<RenderTexture>("Engine.RenderTexture").Doc("A texture cameras draw into.").Base<Texture>();
  vm.Class<Camera>("Engine.Camera")
      .Doc("Draws what it sees of the scene.")
      .Base<Behaviour>()
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("rect", &Camera::rect)
      .Property("targetTexture", &Camera::targetTexture, &Camera::set_targetTexture)
      .Property("pixelWidth", &Camera::pixelWidth)
      .Property("pixelHeight", &Camera::pixelHeight)
      .Property("pixelRect", &Camera::pixelRect)
      .Property("aspect", &Camera::aspect)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      .StaticProperty("main", &Camera::main)
      .Doc("The first enabled camera tagged MainCamera.")
      .StaticProperty("allCameras", &Camera::allCameras);
  // Scripts see just the names listed here, so a new C++ enumerator needs its own Value line
  // before they can use it by name.
  vm.Enum<CameraClearFlags>("Engine.CameraClearFlags")
      .Value("Skybox", CameraClearFlags::Skybox)
      .Value("SolidColor", CameraClearFlags::SolidColor)
      .Value("Depth", CameraClearFlags::Depth)
      .Value("Nothing", CameraClearFlags::Nothing);
}

}  // namespace engine::script

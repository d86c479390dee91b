/*
 * Registers the canvas component and the names of its render modes. Most settings go through
 * getter and setter pairs, so a change from a script runs the same C++ setter as a change from
 * native code; overrideSorting and pixelPerfect are bound as fields. The root canvas properties
 * and rectTransform have no setter.
 */
#include "engine/render/Camera.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::script {

void BindCanvas(ScriptVM& vm) {
  vm.Class<Canvas>("Engine.Canvas")
      .Doc("The root of a UI tree.")
      .Base<Behaviour>()
      .Property("renderMode", &Canvas::renderMode, &Canvas::set_renderMode)
      .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::set_sortingOrder)
      .Property("worldCamera", &Canvas::worldCamera, &Canvas::set_worldCamera)
      .Property("planeDistance", &Canvas::planeDistance, &Canvas::set_planeDistance)
      .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::set_scaleFactor)
      .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::set_referencePixelsPerUnit)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("pixelPerfect", &Canvas::pixelPerfect)
      .Property("isRootCanvas", &Canvas::isRootCanvas)
      .Property("rootCanvas", &Canvas::rootCanvas)
      .Property("rectTransform", &Canvas::rectTransform);
  // The script names match the C++ enumerators one for one and have to be extended by hand with
  // them.
  vm.Enum<RenderMode>("Engine.RenderMode")
      .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
      .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
      .Value("WorldSpace", RenderMode::WorldSpace);
}

}  // namespace engine::script

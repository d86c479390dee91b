/*
 * Exposes CanvasScaler to scripts: one class with its scaling settings as read-write properties,
 * and the two enums nested in it.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/CanvasScaler.h"

namespace engine::script {

void BindCanvasScaler(ScriptVM& vm) {
  using S = CanvasScaler;
  // Each setting goes through its set_ function rather than a plain field, so a script write runs
  // the same code as a C++ call of that setter.
  vm.Class<S>("Engine.CanvasScaler")
      .Doc("How a canvas scales with the screen.")
      .Base<Behaviour>()
      .Property("uiScaleMode", &S::uiScaleMode, &S::set_uiScaleMode)
      .Property("scaleFactor", &S::scaleFactor, &S::set_scaleFactor)
      .Property("referenceResolution", &S::referenceResolution, &S::set_referenceResolution)
      .Property("screenMatchMode", &S::screenMatchMode, &S::set_screenMatchMode)
      .Property("matchWidthOrHeight", &S::matchWidthOrHeight, &S::set_matchWidthOrHeight)
      .Property("referencePixelsPerUnit", &S::referencePixelsPerUnit, &S::set_referencePixelsPerUnit);
  // The script name of a value is a string written by hand beside the C++ constant, so a constant
  // that is added or renamed needs its line here changed as well.
  vm.Enum<S::ScaleMode>("Engine.CanvasScaler.ScaleMode")
      .Value("ConstantPixelSize", S::ScaleMode::ConstantPixelSize)
      .Value("ScaleWithScreenSize", S::ScaleMode::ScaleWithScreenSize)
      .Value("ConstantPhysicalSize", S::ScaleMode::ConstantPhysicalSize);
  vm.Enum<S::ScreenMatchMode>("Engine.CanvasScaler.ScreenMatchMode")
      .Value("MatchWidthOrHeight", S::ScreenMatchMode::MatchWidthOrHeight)
      .Value("Expand", S::ScreenMatchMode::Expand)
      .Value("Shrink", S::ScreenMatchMode::Shrink);
}

}  // namespace engine::script

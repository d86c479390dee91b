/*
 * Exposes Mask to scripts with one writable setting, showMaskGraphic, and read-only access to its
 * rectangle and graphic.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine::script {

void BindMask(ScriptVM& vm) {
  // MaskEnabled is bound as a method, so a script has to call it rather than read it like a
  // property.
  vm.Class<Mask>("Engine.Mask")
      .Doc("Clips its children to its graphic.")
      .Base<Behaviour>()
      .Property("showMaskGraphic", &Mask::showMaskGraphic, &Mask::set_showMaskGraphic)
      .Property("rectTransform", &Mask::rectTransform)
      .Property("graphic", &Mask::graphic)
      .Method("MaskEnabled", &Mask::MaskEnabled);
}

}  // namespace engine::script

/*
 * Exposes Graphic to scripts and, on top of it, MaskableGraphic. Graphic carries the drawing
 * settings, the objects it is tied to and the calls that mark it dirty; MaskableGraphic adds the
 * maskable switch and takes the rest through its base.
 */
#include "engine/render/Material.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::script {

void BindGraphic(ScriptVM& vm) {
  // raycastPadding is a public data member, so a lambda reads it, while writes still go through
  // set_raycastPadding. mainTexture, rectTransform, canvas and depth are given no setter: scripts
  // can read them but not assign them.
  vm.Class<Graphic>("Engine.Graphic")
      .Doc("A UI element that draws: colour, material, raycast target.")
      .Base<Behaviour>()
      .Property("color", &Graphic::color, &Graphic::set_color)
      .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::set_raycastTarget)
      .Doc("Whether pointers hit it.")
      .Property(
          "raycastPadding", [](const Graphic& g) { return g.raycastPadding; }, &Graphic::set_raycastPadding)
      .Property("material", &Graphic::material, &Graphic::set_material)
      .Property("mainTexture", &Graphic::mainTexture)
      .Property("rectTransform", &Graphic::rectTransform)
      .Property("canvas", &Graphic::canvas)
      .Property("depth", &Graphic::depth)
      .Method("SetAllDirty", &Graphic::SetAllDirty)
      .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
      .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
      .Method("SetLayoutDirty", &Graphic::SetLayoutDirty);
  vm.Class<MaskableGraphic>("Engine.MaskableGraphic")
      .Doc("A graphic a mask can clip.")
      .Base<Graphic>()
      .Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::set_maskable);
}

}  // namespace engine::script

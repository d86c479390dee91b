/*
 * Exposes Image to scripts as a MaskableGraphic that shows a sprite, with its draw type, its fill
 * settings and two enums. Colour, material and raycast settings are not repeated here, since they
 * come from the Graphic binding through the chain of bases.
 */
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/Image.h"

namespace engine::script {

void BindImage(ScriptVM& vm) {
  // alphaHitTestMinimumThreshold is the one member bound as a Field, so a script write lands
  // straight in it and no set_ function runs, unlike the other settings. A Doc describes the entry
  // registered just before it, so a new entry must not be put between a member and its Doc.
  vm.Class<Image>("Engine.Image")
      .Doc("A UI image showing a sprite, simple, sliced, tiled or filled.")
      .Base<MaskableGraphic>()
      .Property("sprite", &Image::sprite, &Image::set_sprite)
      .Doc("A loaded sprite asset (nil shows none).")
      .Property("overrideSprite", &Image::overrideSprite, &Image::set_overrideSprite)
      .Property("type", &Image::type, &Image::set_type)
      .Property("fillMethod", &Image::fillMethod, &Image::set_fillMethod)
      .Property("fillAmount", &Image::fillAmount, &Image::set_fillAmount)
      .Property("fillClockwise", &Image::fillClockwise, &Image::set_fillClockwise)
      .Property("fillOrigin", &Image::fillOrigin, &Image::set_fillOrigin)
      .Property("fillCenter", &Image::fillCenter, &Image::set_fillCenter)
      .Property("preserveAspect", &Image::preserveAspect, &Image::set_preserveAspect)
      .Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
      .Method("SetNativeSize", &Image::SetNativeSize)
      .Doc("Sizes the rectangle to the sprite's pixels.");
  vm.Enum<Image::Type>("Engine.Image.Type")
      .Value("Simple", Image::Type::Simple)
      .Value("Sliced", Image::Type::Sliced)
      .Value("Tiled", Image::Type::Tiled)
      .Value("Filled", Image::Type::Filled);
  // Registered for fillMethod; fillOrigin gets no enum of its own here.
  vm.Enum<Image::FillMethod>("Engine.Image.FillMethod")
      .Value("Horizontal", Image::FillMethod::Horizontal)
      .Value("Vertical", Image::FillMethod::Vertical)
      .Value("Radial90", Image::FillMethod::Radial90)
      .Value("Radial180", Image::FillMethod::Radial180)
      .Value("Radial360", Image::FillMethod::Radial360);
}

}  // namespace engine::script

/*
 * Exposes RawImage to scripts as a MaskableGraphic that shows a texture.
 */
#include "engine/render/Texture.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/ui/RawImage.h"

namespace engine::script {

void BindRawImage(ScriptVM& vm) {
  // It takes a texture and a uvRect where Image takes a sprite; the two classes share no binding
  // below MaskableGraphic.
  vm.Class<RawImage>("Engine.RawImage")
      .Doc("A UI image showing a texture.")
      .Base<MaskableGraphic>()
      .Property("texture", &RawImage::texture, &RawImage::set_texture)
      .Property("uvRect", &RawImage::uvRect, &RawImage::set_uvRect)
      .Method("SetNativeSize", &RawImage::SetNativeSize);
}

}  // namespace engine::script

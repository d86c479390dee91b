#pragma once
// MaskableGraphic: a graphic that masks above it can clip (images, raw images,
// texts). Clipping applies to drawing; pointer hits are clipped by the masks'
// raycast filters whatever this flag says.

#include "engine/core/TypeName.h"
#include "engine/ui/Graphic.h"

namespace engine {

class MaskableGraphic : public Graphic {
  ENGINE_TYPE(MaskableGraphic)

 public:
  bool maskable() const { return maskable_; }
  void set_maskable(bool v);
  // Set on the graphic a Mask draws its stencil with.
  bool isMaskingGraphic = false;

 protected:
  MaskableGraphic() = default;

 private:
  bool maskable_ = true;
};

}  // namespace engine

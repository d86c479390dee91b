#pragma once
// RawImage: draws any texture (a 2D texture or a render target) stretched over
// its rectangle, showing the part of it given by uvRect.

#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

class RawImage final : public MaskableGraphic {
  ENGINE_TYPE(RawImage)

 public:
  RawImage() = default;

  Texture* texture() const { return texture_.get(); }
  void set_texture(Texture* t);
  Rect uvRect() const { return uvRect_; }
  void set_uvRect(Rect r);
  Texture* mainTexture() const override;
  // Sizes the rectangle to the texture's pixel size times the uv rect.
  void SetNativeSize();

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine

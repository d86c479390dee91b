#pragma once
// CustomImage: draws one sprite as a single quad like a simple image, with a
// texture sub-rectangle (uvRect, fractions of the sprite's area) stretched
// over the quad. It can keep the sprite's aspect inside its rectangle,
// reports the sprite's size as its preferred size and accepts every touch on
// its rectangle.

#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Sprite.h"
#include "engine/ui/LayoutProvider.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RaycastFilter.h"

class CustomImage final : public engine::MaskableGraphic, public engine::LayoutProvider, public engine::RaycastFilter {
  ENGINE_TYPE(CustomImage)

 public:
  CustomImage() = default;

  engine::Sprite* sprite() const { return m_Sprite.get(); }
  void set_sprite(engine::Sprite* s);
  // The drawn sprite: the override when set.
  engine::Sprite* overrideSprite() const { return m_OverrideSprite ? m_OverrideSprite.get() : m_Sprite.get(); }
  void set_overrideSprite(engine::Sprite* s);
  bool preserveAspect() const { return m_PreserveAspect; }
  void set_preserveAspect(bool v);
  engine::Rect uvRect() const { return m_UVRect; }
  void set_uvRect(engine::Rect r);

  engine::Texture* mainTexture() const override;
  // Sprite pixels per canvas unit; follows m_Sprite even with an override.
  float pixelsPerUnit() const;
  void SetNativeSize();
  // (x0, y0, x1, y1) of the drawn quad.
  engine::Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

  bool IsRaycastLocationValid(engine::Vector2, engine::Camera*) override { return true; }

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  engine::Ref<engine::Sprite> m_Sprite;
  engine::Ref<engine::Sprite> m_OverrideSprite;
  bool m_PreserveAspect = false;
  engine::Rect m_UVRect{0, 0, 1, 1};
};

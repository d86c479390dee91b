#pragma once
// Image: draws a sprite (or a plain rectangle in its colour without one):
// stretched (Simple), nine-sliced by the sprite border (Sliced), repeated at
// the sprite's own size (Tiled), or partly filled (Filled, horizontally,
// vertically or radially by fillAmount). It reports the sprite's size as its
// preferred layout size.

#include "engine/core/TypeName.h"
#include "engine/render/Sprite.h"
#include "engine/ui/LayoutProvider.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RaycastFilter.h"

namespace engine {

class Canvas;

// Canvas units per sprite pixel, as every sprite-drawing graphic sizes itself: the sprite's
// pixels per unit (100 without a sprite) over the canvas's reference pixels per unit (100
// without a canvas, or when the canvas's is not positive, so a size never divides by zero).
float SpritePixelsPerUnit(const Sprite* sprite, const Canvas* canvas);

class Image : public MaskableGraphic, public LayoutProvider, public RaycastFilter {
  ENGINE_TYPE(Image)

 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Image() = default;

  Sprite* sprite() const { return sprite_.get(); }
  void set_sprite(Sprite* s);
  // Drawn instead of sprite while set.
  Sprite* overrideSprite() const { return override_ ? override_.get() : sprite_.get(); }
  void set_overrideSprite(Sprite* s);
  Type type() const { return type_; }
  void set_type(Type t);
  FillMethod fillMethod() const { return fillMethod_; }
  void set_fillMethod(FillMethod m);
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void set_fillAmount(float v);
  bool fillClockwise() const { return fillClockwise_; }
  void set_fillClockwise(bool v);
  int fillOrigin() const { return fillOrigin_; }
  void set_fillOrigin(int v);
  bool preserveAspect() const { return preserveAspect_; }
  void set_preserveAspect(bool v);
  bool fillCenter() const { return fillCenter_; }
  void set_fillCenter(bool v);
  // Pointer hits need a texture alpha at or above this (0: every point hits).
  float alphaHitTestMinimumThreshold = 0;

  Texture* mainTexture() const override;
  // Sprite pixels per canvas unit.
  float pixelsPerUnit() const;
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

  bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  template <class V>
  void Change(V& field, V value) {
    if (field == value) return;
    field = value;
    SetVerticesDirty();
  }
  Rect DrawingRect() const;
  void Simple(VertexHelper& vh, Sprite* s);
  void Sliced(VertexHelper& vh, Sprite* s);
  // The whole sprite repeated at its own size from the bottom-left corner.
  void Tiled(VertexHelper& vh, Sprite* s);
  void Filled(VertexHelper& vh, Sprite* s);

  Ref<Sprite> sprite_;
  Ref<Sprite> override_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1;
  bool fillClockwise_ = true;
  int fillOrigin_ = 0;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
};

}  // namespace engine

#pragma once
// Mask: clips what its object's children draw and accept to its own
// rectangle. Pointer hits on graphics below it count only inside the
// rectangle; its own graphic is shown unless showMaskGraphic is off.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectDimensionsListener.h"

namespace engine {

class Graphic;
class RectTransform;

class Mask : public Behaviour, public RaycastFilter, public RectDimensionsListener {
  ENGINE_TYPE(Mask)

 public:
  Mask() = default;

  bool showMaskGraphic() const { return showMaskGraphic_; }
  void set_showMaskGraphic(bool v);
  RectTransform* rectTransform() const;
  Graphic* graphic() const;
  // A mask clips only while it has a graphic to clip with.
  bool MaskEnabled() const;

  bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override {}

 private:
  void Refresh();
  bool showMaskGraphic_ = true;
};

}  // namespace engine

#pragma once
// MyMask: a UI mask that also clips world-space effects under it: it hands
// its world rectangle to their materials as "_MinX", "_MinY", "_MaxX" and
// "_MaxY" through one property block shared by every mask (the values a
// renderer holds are those of the mask that rebuilt it last). The effects
// are the renderers of the active particle systems under the given transform.

#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

#include <array>

class MyMask final : public engine::Mask {
  ENGINE_TYPE(MyMask)

 public:
  MyMask() = default;

  engine::RectTransform* rt();
  static engine::MaterialPropertyBlock& block();
  static std::array<engine::Vector3, 4> corners;

  void RebuildMats(engine::Transform* tr);

  void OnEnable() override;
  void OnRectTransformDimensionsChange() override;

 private:
  engine::Ref<engine::RectTransform> _rt;
};

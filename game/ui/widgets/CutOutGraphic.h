#pragma once
// CutOutGraphic: the tutorial overlay. It fills its rectangle with its colour
// except for a rectangular hole, its child "Mask" (which must exist). In
// through mode touches inside the hole reach the UI underneath and the rest
// is blocked; in not-through mode everything is blocked and a tap (press and
// release inside the hole, at most 5 pixels apart) calls the script function
// NewbieExPanel.OnClickMaskNotThrough. The mesh is rebuilt when the hole moves
// or is resized (checked once per frame). Main thread only.

#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Camera.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>

class CutOutGraphic final : public engine::MaskableGraphic, public engine::RaycastFilter {
  ENGINE_TYPE(CutOutGraphic)

 public:
  CutOutGraphic() = default;

  engine::RectTransform* mask();
  engine::Camera* cam();
  engine::RectTransform* rect() { return rectTransform(); }

  engine::Vector3 lastPos{0, 0, 0};
  engine::Vector3 lastSize{1, 1, 1};
  bool isThrough = true;
  bool maskMouseDownNotThrough = false;
  bool maskMouseUpNotThrough = false;
  engine::Vector3 maskMouseDownPosNotThrough;
  engine::Vector3 maskMouseUpPosNotThrough;

  // Through mode on for 1, off for any other value.
  void SetMaskThrough(int32_t through) { isThrough = through == 1; }
  // Moves and sizes the hole at once (duration <= 0) or animated.
  void SetMaskPosAndSizeDelta(float x, float y, float xSize, float ySize, float duration);
  void ResetMaskSizeZero();

  // Whether a point of this graphic's local space lies in the hole, edges in.
  bool IsPointInMask(engine::Vector2 local);
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;

  void Awake() override;
  void Update() override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void Init();
  // Whether the pointer at screen lies in the hole, in not-through mode with
  // the hole active; false otherwise.
  bool PressInHole(engine::Vector2 screen);

  engine::Ref<engine::RectTransform> _mask;
  engine::Ref<engine::Camera> _cam;
};

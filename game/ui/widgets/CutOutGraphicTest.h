#pragma once
// CutOutGraphicTest: an overlay with two holes, its children "Mask01" and
// "Mask02" (created when missing). It stretches over its parent, fills its
// rectangle minus both holes (whatever their placement, overlapping or not),
// and lets touches inside either hole through. Main thread only.

#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIVertex.h"

#include <array>
#include <cstdint>
#include <vector>

class CutOutGraphicTest final : public engine::MaskableGraphic, public engine::RaycastFilter {
  ENGINE_TYPE(CutOutGraphicTest)

 public:
  CutOutGraphicTest() = default;

  engine::Ref<engine::RectTransform> m_one, m_two;
  engine::Vector3 m_onePos, m_twoPos;
  engine::Vector2 m_oneSize, m_twoSize;
  // Bit 1: hole one below hole two; bit 2: hole one not left of hole two.
  int32_t m_layout = 0;
  bool isOverlap = false;
  std::vector<engine::UIVertex> verts;
  std::array<float, 8> pos{};
  float temp = 0, tempX = 0, tempY = 0;

  // Whether the two holes overlap (also stored in isOverlap).
  bool JudgeOverlap();
  bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;

  void Awake() override;
  void Update() override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  engine::RectTransform* Hole(const char* name);
  void Record();
};

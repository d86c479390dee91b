#pragma once
// ContentSizeFitter: sizes its own rectangle to the minimum or preferred
// layout size of its object, per axis, during layout rebuilds.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/RectDimensionsListener.h"

namespace engine {

class ContentSizeFitter final : public Behaviour, public LayoutController, public RectDimensionsListener {
  ENGINE_TYPE(ContentSizeFitter)

 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

  FitMode horizontalFit() const { return horizontal_; }
  void set_horizontalFit(FitMode m);
  FitMode verticalFit() const { return vertical_; }
  void set_verticalFit(FitMode m);

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnRectTransformDimensionsChange() override { SetDirty(); }

 private:
  void Fit(int axis);
  void SetDirty();

  FitMode horizontal_ = FitMode::Unconstrained;
  FitMode vertical_ = FitMode::Unconstrained;
};

}  // namespace engine

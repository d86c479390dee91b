#pragma once
// Implemented by components that react when the rectangle of their object's
// RectTransform changes size or shape (graphics re-mesh, layouts re-run).

namespace engine {

class RectDimensionsListener {
 public:
  virtual ~RectDimensionsListener() = default;
  virtual void OnRectTransformDimensionsChange() = 0;
};

}  // namespace engine

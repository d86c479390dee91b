#pragma once
// MaskExtension: hides world-space effects drawn by mesh renderers outside
// this UI rectangle by drawing a stencil frame around it: a hidden child
// "Stencil" whose mesh covers the band between the root UI rectangle and this
// one, drawn with the shared "Stencil" material of bundle "sharemats" at the
// sorting order of the nearest canvas. The frame is rebuilt when this
// rectangle changes size; the child goes with this component.

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/RectDimensionsListener.h"

#include <vector>

class MaskExtension final : public engine::Behaviour, public engine::RectDimensionsListener {
  ENGINE_TYPE(MaskExtension)

 public:
  MaskExtension() = default;

  engine::Ref<engine::GameObject> _go;
  engine::Ref<engine::MeshFilter> _filter;
  static const std::vector<int> triangles;
  // Loaded once for every mask through the resource manager; null while the
  // bundle is not loaded (tried again at the next use).
  static engine::Material* Stencil();

  // How many times the frame mesh was built.
  int frameBuilds() const { return builds_; }

  void Start() override;
  void OnRectTransformDimensionsChange() override;
  void OnDestroy() override;

 private:
  void BuildFrame();
  int builds_ = 0;
};

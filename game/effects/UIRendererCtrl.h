/*
 * Showing and hiding switch the mesh's cull flag and leave the object's active state alone; the
 * mesh is found on first use and then kept in a Ref.
 */
#pragma once
// UIRendererCtrl: shows, hides and tints the canvas renderer on its object.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/ui/CanvasMesh.h"

class UIRendererCtrl final : public engine::Behaviour {
  ENGINE_TYPE(UIRendererCtrl)

 public:
  void CanvasRender();
  void CanvasCull();
  void SetCanvasAlpha(float alpha);
  void SetCanvasColor(engine::Color colour);

  engine::Color _canvasColor = engine::Color(1, 1, 1, 1);

 private:
  engine::CanvasMesh* Renderer();
  engine::Ref<engine::CanvasMesh> _renderer;
};

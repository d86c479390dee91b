/*
 * Every call goes through Renderer(), which looks the component up on first need and again
 * whenever the Ref is empty; without a CanvasMesh the call does nothing.
 */
#include "game/effects/UIRendererCtrl.h"

#include "engine/core/GameObject.h"

engine::CanvasMesh* UIRendererCtrl::Renderer() {
  if (!_renderer) _renderer = GetComponent<engine::CanvasMesh>();
  return _renderer.get();
}

void UIRendererCtrl::CanvasRender() {
  if (auto* r = Renderer()) r->set_cull(false);
}
void UIRendererCtrl::CanvasCull() {
  if (auto* r = Renderer()) r->set_cull(true);
}
void UIRendererCtrl::SetCanvasAlpha(float alpha) {
  if (auto* r = Renderer()) r->SetAlpha(alpha);
}
void UIRendererCtrl::SetCanvasColor(engine::Color colour) {
  if (auto* r = Renderer()) r->SetColor(colour);
}
